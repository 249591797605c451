/*
 * Checks that ReceiptLines turns a ReceiptContent into the exact text rows of a receipt, with
 * widths counted in CP949 bytes as platform::cp949::byteLength measures them. Each test starts
 * from memberReceipt, changes one part, and compares the texts of the resulting lines, or their
 * wide flags and byte lengths. Cases cover a full member receipt, the non-member block, cutting of
 * long item names, an order with no lines, a missing store reported through the error callback,
 * and control characters in typed text.
 */
#include "sales/receipt.h"

#include "platform/cp949.h"

#include <gtest/gtest.h>

namespace {

// Builds the padding the expected rows use: n ASCII blanks, each one CP949 byte.
QString blanks(int n)
{
    return QString(n, QLatin1Char(' '));
}

// A member's order of two lines at a store with every header field set.
ReceiptContent memberReceipt()
{
    ReceiptContent c;
    c.store = ReceiptStore{QStringLiteral("강남점"), QStringLiteral("김대표"), QStringLiteral("123-45-67890"),
                           QStringLiteral("02-555-1234"), QStringLiteral("서울 강남구 역삼동 1"),
                           QStringLiteral("2층")};
    // Each item gives a name, a quantity and the amount printed in its 합계 column; 13,500 plus
    // 1,500 matches the 15,000 total.
    c.items = {{QStringLiteral("후라이드치킨"), 3, 13500}, {QStringLiteral("콜라"), 1, 1500}};
    c.payment.saleCode = 7;
    c.payment.total = 15000;
    c.payment.usedPoints = 1000;
    c.payment.cash = 14000;
    c.payment.balanceAfter = 1480;
    c.payment.member = true;
    c.repoint = 90;
    c.printedAt = QDateTime(QDate(2026, 3, 5), QTime(9, 7, 3));
    c.webAddress = QStringLiteral("www.point.example");
    return c;
}

// Drops the wide flags so whole receipts can be compared as string lists.
QStringList texts(const QList<ReceiptLine> &lines)
{
    QStringList out;
    for (const ReceiptLine &l : lines)
        out << l.text;
    return out;
}

// Separator of 43 dashes; the loop below lets rule rows run this one byte past the 42 bytes
// allowed for other rows.
const QString kRule = QString(43, QLatin1Char('-'));

} // namespace

TEST(ReceiptLayout, MemberReceiptLineByLine)
{
    const QList<ReceiptLine> lines = ReceiptLines(memberReceipt());
    // The address continuation is indented 11 blanks, the byte width of "*주    소: ", so 2층 lines
    // up under the address. Item rows are a name padded to 22 bytes, a quantity right-aligned in 5
    // and an amount in 15: 12+10, 4+1 and 9+6 make 42.
    const QStringList expected = {
        QStringLiteral("*상    호: 강남점"),
        QStringLiteral("*대 표 명: 김대표(123-45-67890)"),
        QStringLiteral("*전화번호: 02-555-1234"),
        QStringLiteral("*주    소: 서울 강남구 역삼동 1"),
        blanks(11) + QStringLiteral("2층"),
        QStringLiteral("*일    자: 2026년 03월 05일 09:07:03"),
        kRule,
        QStringLiteral("메뉴                   수량         합계"),
        kRule,
        QStringLiteral("후라이드치킨") + blanks(10) + blanks(4) + "3" + blanks(9) + "13,500",
        QStringLiteral("콜라") + blanks(18) + blanks(4) + "1" + blanks(10) + "1,500",
        kRule,
        QStringLiteral("합  계:") + blanks(8) + "15,000",
        QStringLiteral("포인트:") + blanks(9) + "1,000",
        kRule,
        QStringLiteral("현  금:") + blanks(8) + "14,000",
        " ",
        QStringLiteral("누적포인트:") + blanks(25) + "1,480",
        " ",
        QStringLiteral("음식점 별로 쿠폰을 모을 필요가 없습니다."),
        QStringLiteral("통합포인트로 홈페이지에서 현금으로 교환이"),
        QStringLiteral("가능하며, 가맹점에서 현금처럼 사용이 가능"),
        QStringLiteral("합니다. 영수증에서 현재누적포인트를 확인"),
        QStringLiteral("하실 수 있습니다."),
        QStringLiteral("홈페이지:www.point.example"),
        QStringLiteral("-이용해 주셔서 감사합니다.-"),
        " ", " ", " ", " ", " ", " ", " ",
    };
    EXPECT_EQ(texts(lines), expected);

    // Double width only for the three amounts; 21 bytes fill those, 42 the rest.
    for (int i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(lines[i].text.toStdString());
        // Indices 12, 13 and 15 are the 합계, 포인트 and 현금 rows; each is a 7-byte label, blanks and
        // the amount, e.g. 7+8+6 for 15,000.
        const bool amount = i == 12 || i == 13 || i == 15;
        EXPECT_EQ(lines[i].wide, amount);
        const bool rule = lines[i].text == kRule;
        EXPECT_LE(platform::cp949::byteLength(lines[i].text), amount ? 21 : rule ? 43 : 42);
    }
    EXPECT_EQ(platform::cp949::byteLength(lines[9].text), 42);
    EXPECT_EQ(platform::cp949::byteLength(lines[12].text), 21);
    // 누적포인트: is 11 bytes, plus 25 blanks and 1,480, so this row ends one byte short of 42.
    EXPECT_EQ(platform::cp949::byteLength(lines[17].text), 41);
    EXPECT_EQ(platform::cp949::byteLength(PrintRuleLine()), 43);
}

TEST(ReceiptLayout, NonMemberGetsCodeAndReclaimNote)
{
    struct Case {
        const char *name;
        long repoint;
        QString noteLine;
    };
    // repoint fills the day count in the reclaim note; 0 is printed as is and the note is still
    // kept.
    const Case cases[] = {
        {"reclaimed after 90 days", 90, QStringLiteral("90일 이후 없어집니다. 회원가입을 하시면")},
        {"a branch that never reclaims still prints the note, with 0", 0,
         QStringLiteral("0일 이후 없어집니다. 회원가입을 하시면")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ReceiptContent content = memberReceipt();
        // A non-member gets five extra lines (code, blank, and three note lines) between the blank
        // after 누적포인트 and the promotion text.
        content.payment.member = false;
        content.payment.customerCode = QStringLiteral("0912-0002-0301-0003");
        content.repoint = c.repoint;
        const QStringList lines = texts(ReceiptLines(content));
        // indexOf gives -1 when the balance row is missing, so after becomes 0 and the assertion
        // stops the case before mid reads from the top.
        const int after = lines.indexOf(QStringLiteral("누적포인트:") + blanks(25) + "1,480") + 1;
        ASSERT_GT(after, 0);
        EXPECT_EQ(lines.mid(after, 7), (QStringList{" ", QStringLiteral("고객 코드:0912-0002-0301-0003"), " ",
                                                     QStringLiteral("현재 고객님께서는 비회원 이며, 포인트가"),
                                                     c.noteLine,
                                                     QStringLiteral("누적 포인트 혜택을 받으실 수 있습니다."),
                                                     QStringLiteral("음식점 별로 쿠폰을 모을 필요가 없습니다.")}));
        // The 33 lines of the member receipt plus the five inserted ones.
        EXPECT_EQ(lines.size(), 38);
    }
}

TEST(ReceiptLayout, ItemRowsAreCutAndPaddedInBytes)
{
    struct Case {
        const char *name;
        ReceiptItem item;
        QString row;
    };
    // Names are cut to 22 bytes. The first is 11 two-byte characters, exactly 22. In the second,
    // the leading A pushes 카 across byte 22, so it is replaced by one blank. The third keeps 22 of
    // its 26 letters.
    const Case cases[] = {
        {"name of 22 bytes fills its column", {QStringLiteral("가나다라마바사아자차카"), 1, 500},
         QStringLiteral("가나다라마바사아자차카") + blanks(4) + "1" + blanks(12) + "500"},
        {"a character halved at byte 22 becomes a blank", {QStringLiteral("A가나다라마바사아자차카"), 2, 1000},
         QStringLiteral("A가나다라마바사아자차 ") + blanks(4) + "2" + blanks(10) + "1,000"},
        {"ASCII name longer than 22 bytes is cut", {QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ"), 10, 0},
         QStringLiteral("ABCDEFGHIJKLMNOPQRSTUV") + blanks(3) + "10" + blanks(14) + "0"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ReceiptContent content = memberReceipt();
        content.items = {c.item};
        const QList<ReceiptLine> lines = ReceiptLines(content);
        ASSERT_GT(lines.size(), 9);
        // With a single item, row 9 is that item and row 10 is the closing rule.
        EXPECT_EQ(lines[9].text, c.row);
        EXPECT_EQ(platform::cp949::byteLength(lines[9].text), 42);
        EXPECT_EQ(lines[10].text, kRule);
    }
}

TEST(ReceiptLayout, OrderWithoutLinesGoesOnAfterTheHeader)
{
    ReceiptContent content = memberReceipt();
    content.items.clear();
    const QStringList lines = texts(ReceiptLines(content));
    // With no items, the closing rule follows the header's rule directly and the rest of the
    // receipt still follows.
    EXPECT_EQ(lines.mid(6, 4), (QStringList{kRule, QStringLiteral("메뉴                   수량         합계"), kRule, kRule}));
}

TEST(ReceiptLayout, MissingStoreLeavesTheHeaderOutEachWithItsError)
{
    ReceiptContent content = memberReceipt();
    // Removing the store leaves no value for the five header rows (four fields and the address
    // continuation); each is reported to the callback as error 3021 and left out.
    content.store.reset();
    QList<long> errors;
    const QStringList lines =
        texts(ReceiptLines(content, [&errors](const TrappedError &e) { errors.append(e.number); }));
    EXPECT_EQ(errors, (QList<long>{3021, 3021, 3021, 3021, 3021}));
    ASSERT_FALSE(lines.isEmpty());
    // The date row therefore becomes the first line.
    EXPECT_EQ(lines.first(), QStringLiteral("*일    자: 2026년 03월 05일 09:07:03"));
}

// A name typed with control characters must not reach the printer as a
// command (ESC i would cut the paper mid-receipt).
TEST(ReceiptLayout, ControlCharactersPrintAsBlanks)
{
    ReceiptContent content = memberReceipt();
    // ESC, CR, LF and BEL are placed in the store name, an item name and the web address.
    content.store->mname = QStringLiteral("강남\x1bi점");
    content.items = {{QStringLiteral("치킨\r\n\x1b!"), 1, 100}};
    content.webAddress = QStringLiteral("www.a\x07.example");
    for (const ReceiptLine &line : ReceiptLines(content)) {
        SCOPED_TRACE(line.text.toStdString());
        for (QChar ch : line.text)
            EXPECT_GE(ch.unicode(), 0x20);
    }
    const QStringList lines = texts(ReceiptLines(content));
    // Each control character becomes one blank and the characters after it stay, so ESC i reads as
    // " i".
    EXPECT_EQ(lines.first(), QStringLiteral("*상    호: 강남 i점"));
}
