/*
 * Turns a double into display text: GetDecFormat builds a pattern and applyPattern reads it back,
 * taking only the number of places, whether thousands are grouped and whether a zero units digit
 * shows. The rounding is done in roundedDigits on the decimal digits of the scientific form, not
 * on the binary value. Those digits are then laid out around the point and grouped by threes. A
 * minus sign is added only when the rounded text holds a nonzero digit.
 */
#include "common/numberformat.h"

#include <QRegularExpression>

#include <cmath>

namespace {

// |value| rounded to `places` decimals as plain digits with a point, working
// on the decimal digits the value is written with, not on its binary form.
QString roundedDigits(double value, int places)
{
    // Fourteen places after the point give 15 significant digits; 1.005 becomes
    // "1.00500000000000e+00", so digits is "100500000000000" and exponent is 0.
    const QString e = QString::number(std::fabs(value), 'e', 14); // d.dddddddddddddde+XX
    const qsizetype ePos = e.indexOf(QLatin1Char('e'));
    QString digits = e.left(ePos);
    digits.remove(QLatin1Char('.'));
    int exponent = e.mid(ePos + 1).toInt();
    if (value == 0)
        exponent = 0;

    // digits d1 d2 ... d15 stand for 0.d1d2... x 10^(exponent + 1)
    int intDigits = exponent + 1;
    // keep is the count of digits left before the cut; for 1.005 at 2 places intDigits is 1 and
    // keep is 3, digits.at(3) is '5', so "100" rounds up to "101" and the result is "1.01".
    const int keep = intDigits + places;
    // Below zero every digit lies past the last place and none can round up; 0.0004 at 2 places
    // has intDigits -3 and keep -1, giving "0.00". At keep 0, 0.005 still rounds up to "0.01".
    if (keep < 0) {
        digits.clear();
    } else if (keep < digits.size()) {
        const bool up = digits.at(keep) >= QLatin1Char('5');
        digits.truncate(keep);
        if (up) {
            qsizetype i = digits.size() - 1;
            while (i >= 0 && digits.at(i) == QLatin1Char('9'))
                digits[i--] = QLatin1Char('0');
            if (i >= 0) {
                digits[i] = QChar(digits.at(i).unicode() + 1);
            } else {
                // Every kept digit was 9, so the carry adds a digit; 9.995 at 2 places turns "999"
                // into "000", prepends "1" and gives "10.00".
                digits.prepend(QLatin1Char('1'));
                ++intDigits;
            }
        }
    }
    // Lay the digits out around the point, with zeros where none are written.
    QString whole, fraction;
    // When intDigits is zero or less this loop never runs and whole becomes "0" below; past the
    // written digits zeros fill in, so 1e20 gets its 21 integer digits.
    for (int pos = qMin(intDigits, 0); pos < intDigits; ++pos)
        whole += pos >= 0 && pos < digits.size() ? digits.at(pos) : QLatin1Char('0');
    for (int k = 0; k < places; ++k) {
        const int pos = intDigits + k;
        fraction += pos >= 0 && pos < digits.size() ? digits.at(pos) : QLatin1Char('0');
    }
    while (whole.size() > 1 && whole.startsWith(QLatin1Char('0')))
        whole.remove(0, 1);
    if (whole.isEmpty())
        whole = QStringLiteral("0");
    return places > 0 ? whole + QLatin1Char('.') + fraction : whole;
}

// A comma goes before each digit that has a multiple of three digits after it: "1234567" becomes
// "1,234,567".
QString grouped(const QString &whole)
{
    QString out;
    for (qsizetype i = 0; i < whole.size(); ++i) {
        if (i > 0 && (whole.size() - i) % 3 == 0)
            out += QLatin1Char(',');
        out += whole.at(i);
    }
    return out;
}

// Formats with a pattern GetDecFormat builds.
QString applyPattern(double value, const QString &pattern)
{
    if (!std::isfinite(value))
        return QString::number(value);
    const qsizetype point = pattern.indexOf(QLatin1Char('.'));
    const int places = point < 0 ? 0 : static_cast<int>(pattern.size() - point - 1);
    const QString intPart = point < 0 ? pattern : pattern.left(point);
    const bool thousands = intPart.contains(QLatin1Char(','));
    // Only patterns whose units place is "0" ("0", "#,##0", "#,##0.00") print a zero integer part;
    // "#" and "#,###" leave it blank.
    const bool unitShown = intPart.endsWith(QLatin1Char('0'));

    const QString text = roundedDigits(value, places);
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    QString whole = dot < 0 ? text : text.left(dot);
    const QString rest = dot < 0 ? QString() : text.mid(dot);
    // The test runs on the rounded text, so -0.004 at 2 places shows "0.00" with no minus.
    const bool isZero = !text.contains(QRegularExpression(QStringLiteral("[1-9]")));

    // With no decimals and bShowZero false, 0.3 rounds to "0" under the pattern "#" and FormatNum
    // returns "".
    if (whole == QLatin1String("0") && !unitShown)
        whole.clear(); // a lone "#" shows nothing
    if (thousands)
        whole = grouped(whole);
    const QString sign = value < 0 && !isZero ? QStringLiteral("-") : QString();
    return sign + whole + rest;
}

} // namespace

QString GetDecFormat(int iDecimals, bool bThousands, bool bShowZero)
{
    // The units digit becomes "0" whenever decimals are asked for, so "#.00" never occurs: (2,
    // true, false) gives "#,##0.00" and (0, true, false) gives "#,###".
    const QString unit = bShowZero || iDecimals > 0 ? QStringLiteral("0") : QStringLiteral("#");
    QString pattern = bThousands ? QStringLiteral("#,##") + unit : unit;
    if (iDecimals > 0)
        pattern += QLatin1Char('.') + QString(iDecimals, QLatin1Char('0'));
    return pattern;
}

QString FormatNum(double dValue, int iDecimals, bool bThousands, bool bShowZero)
{
    if (dValue == 0 && !bShowZero)
        return QString();
    // 12.0 with 2 decimals shows "12", while 12.5 shows "12.50".
    const int places = std::trunc(dValue) == dValue ? 0 : iDecimals;
    return applyPattern(dValue, GetDecFormat(places, bThousands, bShowZero));
}
