/*
 * Appends one line per call to a log file: the operation name, then each field as a tab, the name,
 * '=' and the escaped value. An empty path turns logging off. The file is opened, written and
 * closed on each call, under one process-wide mutex so lines from several threads never
 * interleave.
 */
#include "calllog.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <mutex>

namespace msggate {
namespace {

std::string escaped(const std::string &s)
{
    std::string out;
    out.reserve(s.size());
    for (char c : s) {
        switch (c) {
        // The backslash is doubled first, so an escaped "\n" in the file can't be confused with a
        // literal backslash followed by n.
        case '\\': out += "\\\\"; break;
        case '\t': out += "\\t"; break;
        case '\r': out += "\\r"; break;
        case '\n': out += "\\n"; break;
        default: out += c;
        }
    }
    return out;
}

std::mutex &logMutex()
{
    static std::mutex m;
    return m;
}

} // namespace

void logCall(const std::string &logPath, const std::string &operation, const Fields &fields)
{
    if (logPath.empty())
        return;
    std::string line = operation;
    for (const auto &[name, value] : fields)
        line += '\t' + name + '=' + escaped(value);
    line += '\n';

    std::lock_guard lock(logMutex());
    // The log may sit in a shared temporary folder: never follow a link there
    // and never write into a file someone else owns.
    const int fd = ::open(logPath.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    struct stat st{};
    // Nothing is written unless the file belongs to the current user.
    if (::fstat(fd, &st) == 0 && st.st_uid == ::getuid()) {
        const char *p = line.data();
        size_t left = line.size();
        // write may take only part of the line; the loop continues from where it stopped, and
        // gives up silently on an error or zero.
        while (left > 0) {
            const ssize_t n = ::write(fd, p, left);
            if (n <= 0)
                break;
            p += n;
            left -= static_cast<size_t>(n);
        }
    }
    ::close(fd);
}

} // namespace msggate
