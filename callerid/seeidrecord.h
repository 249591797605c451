#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace callerid {

// The kind-1 unit's record (the "2,4 line" delivery units).
//
// On the wire every message is one record of exactly 256 bytes; positions
// count from 1:
//
//   1        STX (0x02), the start of a record
//   2        line identifier, one printable ASCII character
//   3        message kind, one printable ASCII character: "C" = caller number
//   4..14    not read (the unit's own data)
//   15       length N of the number, a raw byte value 1..241
//   16..15+N the caller's number in CP949
//   rest     not read (padding up to position 256)
//
// Finding a record's start: bytes before an STX are skipped. An STX whose
// next two bytes are not printable ASCII (0x21..0x7E) was noise, not a
// start: it is dropped and the search goes on from the byte after it. Once a
// plausible start is found, the record is taken as the 256 bytes from it.
inline constexpr int kSeeIDRecordSize = 256;
inline constexpr char kSeeIDRecordStart = 0x02;

// What a "C" record hands over: the number and the line identifier.
struct SeeIDCall {
    QString telNum;
    QString sPortNum;
};

// ReadSeeIDMsg's reading of one record, on its bytes before any decoding:
// nothing for a record that is not 256 bytes long, whose kind is not "C",
// or whose length byte is 0 or above 241 (the number would run past the
// record). The number and the line identifier are decoded from CP949.
std::optional<SeeIDCall> parseSeeIDRecord(const QByteArray &record);

// Cuts the bytes a kind-1 unit sends into whole records, however the port
// hands them over (several in one read, one over several reads).
class SeeIDRecordFramer {
public:
    // The records completed by these bytes, oldest first, each 256 bytes.
    QList<QByteArray> feed(const QByteArray &bytes);
    // Bytes held towards the next record.
    qsizetype pending() const { return m_buffer.size(); }

private:
    QByteArray m_buffer;
};

} // namespace callerid
