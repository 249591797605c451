/*
 * Turns short typed dates and times into "YYYY-MM-DD" and "HH:MM". builtDate expands a date by its
 * length, using today's date from platform::clock, and datetext::readWrittenDate then decides
 * whether the result is a date. builtTime inserts the colon, and isTime checks the ranges. When a
 * text is refused, a box listing the accepted forms appears through MsgPlain and the argument
 * keeps its typed text. GetWeekdayName takes its names from the Korean locale.
 */
#include "common/dateentry.h"

#include "controls/date/datetext.h"
#include "platform/clock.h"
#include "common/msgbox.h"

#include <QLocale>
#include <QRegularExpression>
#include <QStringList>

namespace {

bool nonEmptyDigits(const QString &s)
{
    // Only the ASCII digits 0 to 9 count, and an empty text is false.
    if (s.isEmpty())
        return false;
    for (QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

QString twoDigits(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

// The digits laid into a pattern of zeros and dashes, like "00-00-00".
QString layDigits(const QString &digits, const QString &pattern)
{
    // The digits are left-padded with zeros to fill the zero places; for example "101" laid into
    // "-00-00" becomes "0101" and then "-01-01".
    const qsizetype places = pattern.count(QLatin1Char('0'));
    QString padded = digits;
    while (padded.size() < places)
        padded.prepend(QLatin1Char('0'));
    QString out;
    qsizetype i = 0;
    for (QChar p : pattern)
        out += p == QLatin1Char('0') ? padded.at(i++) : p;
    return out;
}

// Leading zeros dropped the way a number is read, then laid out again.
QString layNumber(const QString &digits, const QString &pattern)
{
    QString n = digits;
    // Leading zeros are dropped while keeping one digit, so "0101" becomes "101" and "0" stays
    // "0".
    while (n.size() > 1 && n.startsWith(QLatin1Char('0')))
        n.remove(0, 1);
    const qsizetype places = pattern.count(QLatin1Char('0'));
    if (n.size() > places)
        return digits; // does not fit the pattern; the date test refuses it
    return layDigits(n, pattern);
}

QString builtDate(const QString &typed)
{
    const QDate today = platform::clock::today();
    const qsizetype len = typed.size();
    // Non-digit text of length 1 to 4, 6 or 8 goes unchanged to the written-date reader, so "4/1"
    // is read as written rather than expanded.
    if (len >= 1 && len <= 8 && len != 5 && len != 7 && !nonEmptyDigits(typed))
        return typed;
    switch (len) {
    case 1:
    case 2: {
        const int day = typed.toInt();
        QDate month(today.year(), today.month(), 1);
        // For example, typing "28" on the 3rd gives last month's 28th, while typing "3" gives this
        // month's 03. The day is not range-checked here; the date reader decides.
        if (day >= 25 && today.day() <= 5)
            month = month.addMonths(-1);
        return month.toString(QStringLiteral("yyyy-MM-")) + twoDigits(day);
    }
    case 3:
    case 4:
        // "1225" gives "-12-25" after the current year, and "101" gives "-01-01".
        return QString::number(today.year()) + layNumber(typed, QStringLiteral("-00-00"));
    case 6:
        // "040101" becomes "2004-01-01"; six digits always fall in the 2000s.
        return QStringLiteral("20") + layNumber(typed, QStringLiteral("00-00-00"));
    case 8:
        return layNumber(typed, QStringLiteral("0000-00-00"));
    default:
        return typed;
    }
}

QString builtTime(const QString &typed)
{
    // MyFormatTime passes only lengths 1 to 5, so the default case is length 5 and at(2) exists.
    switch (typed.size()) {
    case 1:
    case 2:
        // "9" becomes "09:00". Non-digit text is kept as typed plus ":00", and isTime refuses it.
        return (nonEmptyDigits(typed) ? twoDigits(typed.toInt()) : typed) + QStringLiteral(":00");
    case 3:
        // "105" becomes "01:05".
        return QLatin1Char('0') + typed.left(1) + QLatin1Char(':') + typed.right(2);
    case 4:
        return typed.left(2) + QLatin1Char(':') + typed.right(2);
    default:
        if (typed.at(2) == QLatin1Char(':'))
            return typed;
        // Any fifth-character separator is replaced: "14.25" becomes "14:25".
        return typed.left(2) + QLatin1Char(':') + typed.right(2);
    }
}

bool isTime(const QString &text)
{
    static const QRegularExpression form(QStringLiteral("^(\\d{2}):(\\d{2})$"));
    const QRegularExpressionMatch m = form.match(text);
    // Hours 00 to 23 and minutes 00 to 59 are accepted, so "24:00" and "12:60" are refused.
    return m.hasMatch() && m.captured(1).toInt() < 24 && m.captured(2).toInt() < 60;
}

} // namespace

bool MyFormatDate(QString &sDate)
{
    const QDate d = datetext::readWrittenDate(builtDate(sDate));
    if (d.isValid()) {
        sDate = d.toString(QStringLiteral("yyyy-MM-dd"));
        return true;
    }
    // The box quotes the text as typed, not the expanded form.
    const QStringList lines = {
        QStringLiteral("[") + sDate + QStringLiteral("]는 날짜형식이 아닙니다.") + QString(13, QLatin1Char(' ')),
        QString(),
        QStringLiteral(" 가능한 형식은 아래와 같습니다."),
        QString(),
        QStringLiteral("   * 2004-01-01"),
        QStringLiteral("   * 20040101"),
        QStringLiteral("   * 040101"),
        QStringLiteral("   * 0101"),
        QStringLiteral("   * 101 (※10월1일은 1001)"),
        QStringLiteral("   * 1 (당월의 일자지정시)"),
    };
    MsgPlain(lines.join(QStringLiteral("\r\n")), platform::MsgIcon::Information);
    return false;
}

bool MyFormatTime(QString &sTime, const QString &)
{
    // These return without a box and leave sTime unchanged.
    if (sTime.isEmpty() || sTime.size() > 5)
        return false;
    const QString built = builtTime(sTime);
    if (isTime(built)) {
        sTime = built;
        return true;
    }
    // Unlike the date box, this one quotes the built form, e.g. "9x:00".
    const QStringList lines = {
        QStringLiteral("[") + built + QStringLiteral("]는 시간형식이 아닙니다."),
        QStringLiteral("시:분 방식으로 입력하세요."),
        QStringLiteral("예) 14:25 또는 1425"),
        QStringLiteral("     01:05 또는 0105 또는 105"),
    };
    MsgPlain(lines.join(QStringLiteral("\r\n")), platform::MsgIcon::Information);
    return false;
}

QString GetWeekdayName(const QDate &dDate, bool bAbbreviate)
{
    // dayOfWeek gives 1 for Monday through 7 for Sunday, the numbering QLocale::dayName takes.
    return QLocale(QLocale::Korean, QLocale::SouthKorea)
        .dayName(dDate.dayOfWeek(), bAbbreviate ? QLocale::ShortFormat : QLocale::LongFormat);
}
