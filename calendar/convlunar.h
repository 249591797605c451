#pragma once

#include <QString>

// Converts dates between the Gregorian calendar and the lunisolar calendar of
// the month-code table (lunar years 1841 to 2043). Results are texts in one of
// thirteen shapes; a date the table cannot convert gives an empty text.
class Convlunar {
public:
    Convlunar() = default;

    // The shape used when a conversion is given 0 as its shape.
    int OutputFormat() const { return m_outputFormat; }
    void setOutputFormat(int value) { m_outputFormat = value; }

    // Gregorian leap year.
    static bool IsYoon(int ChkYear);

    // Lunar date of a solar date. A day past its month's end counts on into
    // the next months (mm may be 13); solar dates before 1841-01-23 or after
    // 2044-01-29 give an empty text. A day in a leap month carries no mark.
    QString Sol2Lun(int yy, int mm, int dd, int OutFormat = 0) const;

    // Solar date of a lunar date; the month always names the regular month.
    // A day past its month's end counts on. Lunar years outside 1841 to 2043
    // give an empty text.
    QString Lun2Sol(int yy, int mm, int dd, int OutFormat = 0) const;

    // Year, month and day in the given shape; unknown shapes give the first.
    static QString formatDate(qint64 year, int month, int day, int shape);

private:
    int m_outputFormat = 1;
};
