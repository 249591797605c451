/*
 * Holds the table of the 13 import fields, each with its label, header text, column name, byte
 * limit and a flag. It also matches a field's label to a column choice, builds the log line for an
 * over-long value and cuts such a value to its limit.
 */
#include "records/importfields.h"

#include "common/bytetext.h"

namespace {

// Only plain spaces go; tabs and other blanks stay.
QString impWithoutBlanks(QString s)
{
    return s.remove(QLatin1Char(' '));
}

} // namespace

const std::array<ImportField, kImportFieldCount> &ImportFields()
{
    // Built once, on first use. The field's index is its place here, the number is its byte limit,
    // and the flag is true only for the five phone fields.
    static const std::array<ImportField, kImportFieldCount> fields{{
        {QStringLiteral("카드번호:"), QStringLiteral("카드번호"), QStringLiteral("cardid"), 20, false},
        {QStringLiteral("성명:"), QStringLiteral("성명"), QStringLiteral("name"), 30, false},
        {QStringLiteral("약칭:"), QStringLiteral("약칭"), QStringLiteral("nickname"), 30, false},
        {QStringLiteral("핸드폰:"), QStringLiteral("핸드폰"), QStringLiteral("hp"), 20, true},
        {QStringLiteral("전화번호1:"), QStringLiteral("전화번호1"), QStringLiteral("tel1"), 20, true},
        {QStringLiteral("전화번호2:"), QStringLiteral("전화번호2"), QStringLiteral("tel2"), 20, true},
        {QStringLiteral("전화번호3:"), QStringLiteral("전화번호3"), QStringLiteral("tel3"), 20, true},
        {QStringLiteral("전화번호4:"), QStringLiteral("전화번호4"), QStringLiteral("tel4"), 20, true},
        {QStringLiteral("우편번호:"), QStringLiteral("우편번호"), QStringLiteral("zipcode"), 7, false},
        {QStringLiteral("주소일반:"), QStringLiteral("주소일반"), QStringLiteral("addr1"), 100, false},
        {QStringLiteral("주소상세:"), QStringLiteral("주소상세"), QStringLiteral("addr2"), 100, false},
        {QStringLiteral("메일주소:"), QStringLiteral("메일"), QStringLiteral("email"), 50, false},
        {QStringLiteral("메모:"), QStringLiteral("메모"), QStringLiteral("bigo"), 200, false},
    }};
    return fields;
}

int AutoMatchPosition(const QString &label, const QStringList &items)
{
    // The label's last character (the colon) is dropped, so "전화번호1:" is compared as "전화번호1". Gives
    // the first match, or 0 ("*") when no item matches.
    const QString key = impWithoutBlanks(label.left(label.size() - 1));
    for (int i = 0; i < items.size(); ++i)
        if (impWithoutBlanks(items[i]) == key)
            return i;
    return 0;
}

QString FieldLengthLogLine(const QString &sValue, int iMaxBytes, const QString &sName, int lRow)
{
    // Row 5, 성명, limit 30 gives "5행의 성명 길이가 너무 깁니다.(최대 30자) 길이만큼 자동으로 짤립니다. -> " followed by the
    // value.
    return QString::number(lRow) + QStringLiteral("행의 ") + sName + QStringLiteral(" 길이가 너무 깁니다.(최대 ")
           + QString::number(iMaxBytes) + QStringLiteral("자) 길이만큼 자동으로 짤립니다.") + QStringLiteral(" -> ")
           + sValue;
}

// With a limit of 20, a 10-character value passes at once, since 10 × 2 ≤ 20.
QString CutToFieldLength(const QString &sValue, int iMaxBytes)
{
    // No character takes more than two bytes: a short value needs no count.
    if (sValue.size() * 2 <= iMaxBytes || LenH(sValue) <= iMaxBytes)
        return sValue;
    // The blank LeftH puts in place of a split character goes with the trim.
    return LeftH(sValue, iMaxBytes).trimmed();
}
