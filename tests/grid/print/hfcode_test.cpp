/*
 * Checks the header and footer code strings in both directions. BuildPrintHeader and
 * BuildPrintFooter put a block of five numbered font definitions first, then refer to those fonts
 * by /f1 to /f5. ParseHeaderFooter turns such a string back into lines of left and centre runs,
 * each with its resolved font. The read tests parse the builders' own output, so both sides must
 * agree on every code. Odd input must still give lines and not stop the parse.
 */
#include "grid/print/hfcode.h"

#include <gtest/gtest.h>

using namespace printing;

namespace {
// The definitions are read in order: /fn, /fz, /fb and /fu set the name, size, bold and underline,
// and /fsN keeps that state as font N. So /f1 later means the 16-point bold font and /f5 the
// 9-point plain one.
const QString F = QStringLiteral("/fn\"굴림체\"/fz\"16\"/fb1/fu0/fs1/fn\"굴림체\"/fz\"10\"/fb1/fu0/fs2/fn\"굴림체\"/fz\"10\"/fb0/fu0/fs3"
                                 "/fn\"굴림체\"/fz\"10\"/fb1/fu0/fs4/fn\"굴림체\"/fz\"9\"/fb0/fu0/fs5");
}

TEST(HeaderFooterBuild, HeaderAndFooterTexts)
{
    EXPECT_EQ(PrintFontDefinitions(), F);
    // The title is centred in font 1 and followed by an empty line. The left text (font 2) and the
    // centre text (font 4) then share one line.
    EXPECT_EQ(BuildPrintHeader("고객관리", "본사", "중앙"), F + "/f1/c고객관리/n/n/f2/l본사/f4/c중앙/n");

    const QDate day(2026, 3, 7);
    struct Case {
        QString text;
        bool foot;
        QString expected;
    } cases[] = {
        {"", false, ""},
        {"A\r\nB", false, "A/nB"},
        {"A\r\nB", true, "A/nB" + F + "/n/f3/lPage:/p/f5/c출력일:2026.03.07/"},
        {"", true, F + "/n/f3/lPage:/p/f5/c출력일:2026.03.07/"},
    };
    // The texts show the rules: "\r\n" becomes "/n", and without the footer flag the text is
    // returned with nothing added. With the flag, the definitions and the page/date line are
    // appended, even after an empty text.
    for (const Case &c : cases)
        EXPECT_EQ(BuildPrintFooter(c.text, c.foot, day), c.expected) << c.text.toStdString();
}

TEST(HeaderFooterRead, ServiceHeaderGivesTitleLineAndFonts)
{
    const auto lines = ParseHeaderFooter(BuildPrintHeader("제목", "왼쪽", "가운데"));
    ASSERT_EQ(lines.size(), 4u); // title, empty, left+centre, the empty line the closing "/n" starts
    ASSERT_EQ(lines[0].parts[HfCenter].size(), 1u);
    const HfRun &title = lines[0].parts[HfCenter][0];
    EXPECT_EQ(title.text, "제목");
    EXPECT_EQ(title.font, (HfFont{"굴림체", 16, true, false, false, false}));
    EXPECT_TRUE(lines[1].isEmpty());
    EXPECT_EQ(lines[2].plainText(HfLeft, 1), "왼쪽");
    EXPECT_EQ(lines[2].parts[HfLeft][0].font.size, 10);
    EXPECT_TRUE(lines[2].parts[HfLeft][0].font.bold);
    EXPECT_EQ(lines[2].plainText(HfCenter, 1), "가운데");
}

TEST(HeaderFooterRead, FooterPageLineNumbersEachPage)
{
    const auto lines = ParseHeaderFooter(BuildPrintFooter("", true, QDate(2026, 12, 1)));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].plainText(HfLeft, 7), "Page:7");
    EXPECT_EQ(lines[1].plainText(HfCenter, 7), "출력일:2026.12.01"); // the closing slash only ends the text
    EXPECT_EQ(lines[1].parts[HfLeft][0].font.size, 10);
    EXPECT_FALSE(lines[1].parts[HfLeft][0].font.bold);
    EXPECT_EQ(lines[1].parts[HfCenter][0].font.size, 9);
}

TEST(HeaderFooterRead, OddInputStillEnds)
{
    // In "a/title/b", the "/t" is taken as an unknown code and skipped, "itle" continues the left
    // text and "/b" adds nothing, which leaves "aitle".
    struct Case {
        QString code;
        QString left;
    } cases[] = {
        {"abc", "abc"},                    // text without codes
        {"/x/lA", "A"},                    // unknown code skipped
        {"/fn\"Arial/lA", ""},             // unclosed font name takes the rest
        {"/fz\"huge\"/lA", "A"},           // a size that is no number keeps the size
        {"/fsX/lA", "A"},                  // a keep without a digit
        {"a/title/b", "aitle"},            // a slash in a caller's title begins a code
        {"/", ""},
    };
    for (const Case &c : cases) {
        const auto lines = ParseHeaderFooter(c.code);
        ASSERT_FALSE(lines.empty()) << c.code.toStdString();
        EXPECT_EQ(lines[0].plainText(HfLeft, 1), c.left) << c.code.toStdString();
    }
    // Only a completely empty string gives no lines; a lone "/" still gives one empty line.
    EXPECT_TRUE(ParseHeaderFooter("").empty());
}
