/*
 * Tests for fixed-size binary records. parseSeeIDRecord reads the number and line from one
 * kSeeIDRecordSize-byte record, and SeeIDRecordFramer finds records in a byte stream by their
 * start byte. The helper seeIDRecord builds records with a chosen length byte and padding, so
 * cases can make the length lie or fill the unread bytes with start bytes.
 */
#include "callerid/seeidrecord.h"

#include "platform/cp949.h"
#include "support/qtext.h"

#include <gtest/gtest.h>

using callerid::parseSeeIDRecord;
using callerid::SeeIDRecordFramer;

namespace {

// A 256-byte record as a kind-1 unit sends it: STX, line id, kind, eleven
// bytes of the unit's own, the length byte, the number, padding.
QByteArray seeIDRecord(char line, char kind, const QByteArray &number, int lengthByte = -1, char fill = ' ')
{
    // Layout: start byte at 0, line at 1, kind at 2, eleven fixed bytes at 3 to 13, length at 14,
    // number from 15. For example, "01012345678" fills 15 to 25.
    QByteArray r(callerid::kSeeIDRecordSize, fill);
    r[0] = callerid::kSeeIDRecordStart;
    r[1] = line;
    r[2] = kind;
    r.replace(3, 11, "1214093059 ");
    // -1 writes the number's true size; other values let a case state a length the number does not
    // have.
    r[14] = char(lengthByte < 0 ? number.size() : lengthByte);
    r.replace(15, number.size(), number);
    // Keeps the result at exactly the record size whatever replace did.
    return r.left(callerid::kSeeIDRecordSize);
}

} // namespace

// Only kind 'C' in upper case is read, with length 1 to 241. The line byte comes back as sPortNum
// text and the number is decoded from CP949.
TEST(SeeIDRecordTest, ReadsOnlyCallerRecordsWhoseNumberFitsTheRecord)
{
    // 15 + 241 = 256, the last length that still ends inside the record; 242 would end at 257.
    const QByteArray longNumber(241, '7');
    const QByteArray hangul = platform::cp949::encode(q("국번없이 똠방각하"));
    QByteArray tenDigitsThenMore = seeIDRecord('2', 'C', "0212345678");
    // The number fills 15 to 24, so overwriting from 25 must not change what is read.
    tenDigitsThenMore.replace(25, 5, "99999"); // beyond the number: not read

    struct Case {
        const char *name;
        QByteArray record;
        bool read;
        QString telNum;
        QString sPortNum;
    } const cases[] = {
        {"good", seeIDRecord('1', 'C', "01012345678"), true, "01012345678", "1"},
        {"ten digits, bytes after position 25 not read", tenDigitsThenMore, true, "0212345678", "2"},
        {"one digit", seeIDRecord('3', 'C', "5"), true, "5", "3"},
        {"length 241 reaches position 256", seeIDRecord('4', 'C', longNumber), true, QString(241, u'7'), "4"},
        {"CP949 text in the number", seeIDRecord('1', 'C', hangul), true, q("국번없이 똠방각하"), "1"},
        {"length byte 0", seeIDRecord('1', 'C', "0101234", 0), false, {}, {}},
        {"length byte 242 runs past the record", seeIDRecord('1', 'C', "0101234", 242), false, {}, {}},
        {"length byte 255", seeIDRecord('1', 'C', "0101234", 255), false, {}, {}},
        {"kind H", seeIDRecord('1', 'H', "01012345678"), false, {}, {}},
        {"kind h", seeIDRecord('1', 'h', "01012345678"), false, {}, {}},
        {"kind c in lower case", seeIDRecord('1', 'c', "01012345678"), false, {}, {}},
        {"short record", seeIDRecord('1', 'C', "01012345678").left(255), false, {}, {}},
        {"empty", QByteArray(), false, {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto call = parseSeeIDRecord(c.record);
        ASSERT_EQ(call.has_value(), c.read);
        if (call) {
            EXPECT_EQ(call->telNum, c.telNum);
            EXPECT_EQ(call->sPortNum, c.sPortNum);
        }
    }
}

// The framer takes a full record from each start byte it accepts, so start bytes inside a record
// are not treated as new records.
TEST(SeeIDRecordTest, FramerFindsEachRecordsStartHoweverTheBytesArrive)
{
    const QByteArray a = seeIDRecord('1', 'C', "0311112222");
    const QByteArray b = seeIDRecord('2', 'C', "0533334444");
    // An STX in the unread bytes of a record must not start another.
    const QByteArray stxInside = seeIDRecord('1', 'C', "0255556666", -1, char(0x02));

    struct Case {
        const char *name;
        QList<QByteArray> writes;
        QList<QByteArray> records;
        qsizetype pendingAfter;
    } const cases[] = {
        {"one record, one write", {a}, {a}, 0},
        {"two records in one write", {a + b}, {a, b}, 0},
        {"one record over three writes", {a.left(1), a.mid(1, 100), a.mid(101)}, {a}, 0},
        {"record split right after its STX", {a.left(1), a.mid(1)}, {a}, 0},
        {"garbage without STX before", {QByteArray("\r\nNOISE\xff\x00", 9) + a}, {a}, 0},
        {"STX followed by non-printables is noise", {QByteArray("\x02\x01\x7f\x02\x0a", 5) + a + b}, {a, b}, 0},
        {"garbage between records", {a + QByteArray("zz\x02\x02", 4), b}, {a, b}, 0},
        {"STX bytes inside a record", {stxInside + a}, {stxInside, a}, 0},
        {"incomplete record waits", {a + b.left(40)}, {a}, 40},
        {"garbage alone is dropped", {QByteArray("abc\r\n")}, {}, 0},
    };
    // A start byte followed by a non-printable byte is dropped as noise. In "zz\x02\x02" followed
    // by b, each stray 0x02 is followed by another 0x02 and is skipped until b's start is followed
    // by '2'. After a whole record plus 40 bytes of the next, those 40 bytes stay pending; garbage
    // with no start is not kept.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SeeIDRecordFramer framer;
        QList<QByteArray> records;
        for (const QByteArray &w : c.writes)
            records += framer.feed(w);
        EXPECT_EQ(records, c.records);
        EXPECT_EQ(framer.pending(), c.pendingAfter);
    }
}
