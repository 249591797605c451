/*
 * Finds 256-byte records in the kind-1 unit's byte stream and reads a caller's number out of one.
 * The framer keeps unfinished bytes between feeds, and parseSeeIDRecord works on each whole record
 * it returns, reading 1-based positions through recordByte.
 */
#include "callerid/seeidrecord.h"

#include "platform/cp949.h"

namespace callerid {

namespace {

constexpr int kRecordLineIdPos = 2; // positions count from 1, as the record is described
constexpr int kRecordKindPos = 3;
constexpr int kRecordLengthPos = 15;
constexpr int kRecordNumberPos = 16;
constexpr int kRecordMaxNumberLength = kSeeIDRecordSize - kRecordNumberPos + 1; // 241

char recordByte(const QByteArray &record, int position)
{
    return record.at(position - 1);
}

bool isRecordHeaderChar(char c)
{
    return c >= 0x21 && c <= 0x7E;
}

} // namespace

std::optional<SeeIDCall> parseSeeIDRecord(const QByteArray &record)
{
    if (record.size() != kSeeIDRecordSize || recordByte(record, kRecordKindPos) != 'C')
        return std::nullopt;
    // Read as unsigned, so a length byte of 0xC8 counts as 200, not as a negative value; with a
    // length of 11 the number is bytes 16..26.
    const int length = static_cast<unsigned char>(recordByte(record, kRecordLengthPos));
    if (length < 1 || length > kRecordMaxNumberLength)
        return std::nullopt;
    SeeIDCall call;
    call.telNum = platform::cp949::decode(record.mid(kRecordNumberPos - 1, length));
    call.sPortNum = platform::cp949::decode(record.mid(kRecordLineIdPos - 1, 1));
    return call;
}

QList<QByteArray> SeeIDRecordFramer::feed(const QByteArray &bytes)
{
    m_buffer.append(bytes);
    QList<QByteArray> records;
    for (;;) {
        const qsizetype start = m_buffer.indexOf(kSeeIDRecordStart);
        // With no STX left, nothing held can start a record, so all of it goes.
        if (start < 0) {
            m_buffer.clear();
            break;
        }
        m_buffer.remove(0, start);
        // The header's two characters decide whether this STX starts a record.
        if (m_buffer.size() >= kRecordKindPos
            && !(isRecordHeaderChar(recordByte(m_buffer, kRecordLineIdPos)) && isRecordHeaderChar(recordByte(m_buffer, kRecordKindPos)))) {
            m_buffer.remove(0, 1);
            continue;
        }
        if (m_buffer.size() < kSeeIDRecordSize)
            break;
        records.append(m_buffer.left(kSeeIDRecordSize));
        m_buffer.remove(0, kSeeIDRecordSize);
    }
    return records;
}

} // namespace callerid
