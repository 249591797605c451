/*
 * Table-driven tests of the line reader. parseSeeIDLine splits one line into an integer code and
 * the text after the first comma, or returns nothing. SeeIDLineFramer joins bytes from successive
 * writes and hands back each line ended by LF, with the line ending removed.
 */
#include "callerid/seeidlines.h"

#include "platform/cp949.h"
#include "support/qtext.h"

#include <gtest/gtest.h>

using callerid::parseSeeIDLine;
using callerid::SeeIDLineFramer;

TEST(SeeIDLinesTest, LineIsACodeAndTheTextAfterTheFirstComma)
{
    // When read is false the parser returns no value and code and text go unchecked.
    struct Case {
        const char *name;
        QByteArray line;
        bool read;
        int code;
        QString text;
    } const cases[] = {
        {"number", "1,01012345678", true, 1, "01012345678"},
        {"blanks kept in the text", "2, 0212345678 ", true, 2, " 0212345678 "},
        {"blanks around the code", " 12 ,031", true, 12, "031"},
        {"comma inside the text", "1,02,123", true, 1, "02,123"},
        {"negative code", "-3,x", true, -3, "x"},
        {"CP949 text", "1," + platform::cp949::encode(q("발신번호표시제한")), true, 1, q("발신번호표시제한")},
        {"empty text", "2,", true, 2, ""},
        {"no comma", "RING", false, 0, {}},
        {"code not a number", "S,1", false, 0, {}},
        {"empty code", ",0101234", false, 0, {}},
        {"code beyond 16 bits", "40000,0101234", false, 0, {}},
    };
    // Blanks around the code are allowed but the text is kept byte for byte. Code 40000 lies
    // outside the signed 16-bit range and is refused, while -3 is read. The text is decoded from
    // CP949.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const auto line = parseSeeIDLine(c.line);
        ASSERT_EQ(line.has_value(), c.read);
        if (line) {
            EXPECT_EQ(line->code, c.code);
            EXPECT_EQ(line->text, c.text);
        }
    }
}

TEST(SeeIDLinesTest, FramerCutsAtLineFeedsHoweverTheBytesArrive)
{
    // A line of exactly kSeeIDMaxLineLength bytes is still returned; one byte more drops it.
    const QByteArray longest(callerid::kSeeIDMaxLineLength, 'x');
    const QByteArray tooLong(callerid::kSeeIDMaxLineLength + 1, 'x');

    struct Case {
        const char *name;
        QList<QByteArray> writes;
        QList<QByteArray> lines;
        qsizetype pendingAfter;
    } const cases[] = {
        {"CR LF", {"1,0311\r\n"}, {"1,0311"}, 0},
        {"LF alone", {"1,0311\n"}, {"1,0311"}, 0},
        {"several in one write", {"1,a\r\n2,b\r\n1,c\r\n"}, {"1,a", "2,b", "1,c"}, 0},
        {"one over several writes", {"1,03", "11\r", "\n"}, {"1,0311"}, 0},
        {"unfinished line waits", {"1,a\r\n2,b"}, {"1,a"}, 3},
        {"empty line", {"\r\n"}, {""}, 0},
        {"longest line", {longest + "\r\n"}, {longest}, 0},
        {"too long a line is dropped up to its LF", {tooLong.left(100), tooLong.mid(100) + "\r\n1,a\r\n"}, {"1,a"}, 0},
        {"a very long line is dropped without holding it", {QByteArray(5000, 'y')}, {}, 0},
    };
    // A fresh framer per case; lines from all writes are joined before comparing. After
    // "1,a\r\n2,b" the three bytes "2,b" stay pending. An overlong line is thrown away up to its
    // LF and the next line is read. 5000 bytes with no LF leave nothing pending.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SeeIDLineFramer framer;
        QList<QByteArray> lines;
        for (const QByteArray &w : c.writes)
            lines += framer.feed(w);
        EXPECT_EQ(lines, c.lines);
        EXPECT_EQ(framer.pending(), c.pendingAfter);
    }
}
