/*
 * Builds the gateway's behaviour from an INI file: defaults first, then every key in [gateway] and
 * [user:<id>] sections. The path comes from MSGGATE_CONFIG, else the ini file beside the shared
 * library holding this code. A missing or unreadable file gives the defaults plus the demo
 * account; a readable file gives only the accounts it names. Nothing is cached, so each loadConfig
 * call reads the file again.
 */
#include "gateconfig.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

namespace msggate {
namespace {

std::string trim(const std::string &s)
{
    const auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos)
        return {};
    const auto e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

int toInt(const std::string &s, int fallback)
{
    try {
        // stoi takes a leading number and ignores the rest ("200ms" gives 200); no number or an
        // out-of-range one keeps the current value.
        return std::stoi(s);
    } catch (...) {
        return fallback;
    }
}

std::string besideLibrary(const char *name)
{
    Dl_info info{};
    // dladdr on a function of this library gives the path of the loaded file that contains it; if
    // that fails the path is empty, the open fails, and the demo account is used.
    if (dladdr(reinterpret_cast<void *>(&loadConfig), &info) == 0 || !info.dli_fname)
        return {};
    std::string path = info.dli_fname;
    const auto slash = path.rfind('/');
    // With no slash in the path, the bare name is used, which resolves against the working
    // directory.
    return slash == std::string::npos ? std::string(name) : path.substr(0, slash + 1) + name;
}

std::string defaultLogPath()
{
    const char *tmp = std::getenv("TMPDIR");
    // The user id in the file name keeps users sharing the temporary folder on separate logs.
    return std::string(tmp && *tmp ? tmp : "/tmp") + "/x_msggate_r-" + std::to_string(getuid()) + ".log";
}

UserAccount demoAccount()
{
    UserAccount a;
    a.password = "demo1234";
    a.name = "demo";
    a.company = "Demo";
    a.email = "demo@zintaro.example";
    a.sender = "0212345678";
    return a;
}

void apply(GateConfig &c, const std::string &section, const std::string &key, const std::string &value)
{
    if (section == "gateway") {
        // Only the exact value "refuse" refuses binds; any other value accepts. Unknown keys are
        // ignored.
        if (key == "log") c.logPath = value;
        else if (key == "bind") c.refuseBind = (value == "refuse");
        else if (key == "submit_error") c.submitError = toInt(value, c.submitError);
        else if (key == "refuse_submit_to") c.refuseSubmitTo = value;
        else if (key == "submit_callback") c.submitCallback = value;
        else if (key == "submit_callback_error") c.submitCallbackError = toInt(value, c.submitCallbackError);
        else if (key == "report_callback") c.reportCallback = value;
        else if (key == "report_error") c.reportError = toInt(value, c.reportError);
        else if (key == "callback_delay_ms") c.callbackDelayMs = toInt(value, c.callbackDelayMs);
        return;
    }
    // Keys in sections other than [gateway] and [user:...], and keys before any section header,
    // are dropped.
    if (section.rfind("user:", 0) != 0)
        return;
    // The id is the text after "user:" ("[user:shop1]" gives "shop1"); operator[] makes the
    // account with its defaults on its first key.
    UserAccount &u = c.users[section.substr(5)];
    if (key == "password") u.password = value;
    else if (key == "status") u.status = toInt(value, u.status);
    else if (key == "money_status") u.moneyStatusResult = toInt(value, u.moneyStatusResult);
    else if (key == "user_info") u.userInfoResult = toInt(value, u.userInfoResult);
    else if (key == "name") u.name = value;
    else if (key == "company") u.company = value;
    else if (key == "email") u.email = value;
    else if (key == "sender") u.sender = value;
}

} // namespace

const UserAccount *GateConfig::user(const std::string &id) const
{
    const auto it = users.find(id);
    // nullptr for an id with no account, so callers can tell an unknown user from one with
    // defaults.
    return it == users.end() ? nullptr : &it->second;
}

GateConfig loadConfig()
{
    GateConfig c;
    c.logPath = defaultLogPath();
    const char *env = std::getenv("MSGGATE_CONFIG");
    // An empty MSGGATE_CONFIG counts as unset.
    const std::string path = env && *env ? std::string(env) : besideLibrary("x_msggate_r.ini");
    std::ifstream in(path);
    if (!in) {
        c.users["demo"] = demoAccount();
        return c;
    }
    std::string line, section;
    while (std::getline(in, line)) {
        line = trim(line);
        // Lines starting with ';' or '#' after trimming are comments.
        if (line.empty() || line[0] == ';' || line[0] == '#')
            continue;
        if (line.front() == '[' && line.back() == ']') {
            // The section name is trimmed, so "[ gateway ]" matches "gateway".
            section = trim(line.substr(1, line.size() - 2));
            continue;
        }
        // The split is at the first '=', so a value may itself contain '='; a line without '=' is
        // skipped.
        const auto eq = line.find('=');
        if (eq != std::string::npos)
            apply(c, section, trim(line.substr(0, eq)), trim(line.substr(eq + 1)));
    }
    return c;
}

} // namespace msggate
