#pragma once

#include <QtGlobal>

#include <array>

// The month codes of the lunar years 1841 to 2043, twelve per year, month 1
// first. A code tells the regular month's length and the leap month after it:
//   1: 29 days   2: 30 days
//   3: 29 + leap 29   4: 29 + leap 30   5: 30 + leap 29   6: 30 + leap 30
namespace lunar {

constexpr int kFirstYear = 1841;
constexpr int kLastYear = 2043;
constexpr int kMonthCodeCount = (kLastYear - kFirstYear + 1) * 12; // 2436

extern const std::array<qint8, kMonthCodeCount> kMonthCodes;

// Days of the regular month of a code, and of its leap month (0 for none).
constexpr int regularDays(int code) { return (code == 2 || code == 5 || code == 6) ? 30 : 29; }
constexpr int leapDays(int code) { return code == 3 || code == 5 ? 29 : (code == 4 || code == 6 ? 30 : 0); }
constexpr int spanDays(int code) { return regularDays(code) + leapDays(code); }

} // namespace lunar
