#pragma once

#include <string>
#include <utility>
#include <vector>

// One line per call into the stand-in: the operation, then tab-separated
// name=value fields. Texts are written as the caller's CP949 bytes with
// backslash, tab, CR and LF escaped, so a message of several lines stays on
// one line. Passwords never reach the file.
namespace msggate {

using Fields = std::vector<std::pair<std::string, std::string>>;

void logCall(const std::string &logPath, const std::string &operation, const Fields &fields);

// What stands in the log for a password.
inline const char *kMaskedPassword = "****";

} // namespace msggate
