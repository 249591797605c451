#pragma once

#include <QString>
#include <QStringList>

#include <array>

// The 13 customer fields a sheet column can be assigned to, in the order of
// the import window's labels and lists (the index is the control index).
struct ImportField {
    QString label;   // caption of the label on the window, colon included
    QString logName; // name in the log lines
    QString column;  // column of t_customer
    int maxBytes;    // CP949 bytes kept
    bool phone;      // laid out with FormatTelNo before it is trimmed
};

inline constexpr int kImportFieldCount = 13;
// The one field that must be assigned before an import.
inline constexpr int kImportNameField = 1;

const std::array<ImportField, kImportFieldCount> &ImportFields();

// The position (from 0) of the first list item whose text without blanks
// equals the label without its last character (the colon) and without
// blanks, case and all; 0 ("*") when none does.
int AutoMatchPosition(const QString &label, const QStringList &items);

// The log line of a value longer than maxBytes at grid row lRow:
// row + "행의 " + name + " 길이가 너무 깁니다.(최대 " + max + "자) 길이만큼
// 자동으로 짤립니다." + " -> " + the whole value.
QString FieldLengthLogLine(const QString &sValue, int iMaxBytes, const QString &sName, int lRow);
// The value cut to maxBytes at a character boundary (a double-byte character
// the limit would split is dropped) and trimmed; a value that fits is kept.
QString CutToFieldLength(const QString &sValue, int iMaxBytes);
