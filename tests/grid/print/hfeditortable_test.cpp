/*
 * Checks HeaderFooterTable, the grid of cells (column, row) behind the header/footer editor. parse
 * fills cells from a code string: columns 1 and 3 take left and centre text, and each line fills
 * one table row. build writes the cells back with every font spelled out inline (/fn, /fz, /fb,
 * /fi, /fu, /fk), not with numbered definitions. A table keeps its cell fonts from one parse to
 * the next while texts and page-number flags are reset. When one table reads several strings, the
 * earlier ones therefore decide the fonts of the later ones.
 */
#include "grid/print/hfcode.h"
#include "grid/print/hfeditortable.h"

#include <gtest/gtest.h>

using namespace printing;

namespace {
// This matches the service's font 1 and font 2 definitions. After parsing, the /fi and /fk flags
// that the service never sets read as off.
const HfCellFont kTitleFont{"굴림체", 16, true, false, false, false};
const HfCellFont kLeftFont{"굴림체", 10, true, false, false, false};
} // namespace

TEST(HeaderFooterTable, ServiceHeaderLoadsAndSavesWithoutFontDefinitions)
{
    HeaderFooterTable t;
    ASSERT_EQ(t.parse(BuildPrintHeader("T", "K", "")), HeaderFooterTable::ParseResult::Done);
    // cell takes the column first: cell(3, 1) is the centre of the first line, where the title
    // goes.
    EXPECT_EQ(t.cell(3, 1).text, "T");
    EXPECT_EQ(t.cell(3, 1).font, kTitleFont);
    for (int c = 1; c <= kHfCols; ++c)
        EXPECT_TRUE(t.cell(c, 2).text.isEmpty());
    EXPECT_EQ(t.cell(1, 3).text, "K");
    EXPECT_EQ(t.cell(1, 3).font, kLeftFont);
    EXPECT_TRUE(t.cell(3, 3).text.isEmpty());

    // Each non-empty cell is preceded by all of its font codes, and the empty second row stays a
    // bare "/n". The empty centre cell of row 3 writes nothing.
    EXPECT_EQ(t.build(), "/fn\"굴림체\"/fz\"16\"/fb1/fi0/fu0/fk0/cT/n"
                         "/n"
                         "/fn\"굴림체\"/fz\"10\"/fb1/fi0/fu0/fk0/lK/n");
}

TEST(HeaderFooterTable, ServiceFooterShowsPageNumberCellAndDate)
{
    HeaderFooterTable t;
    t.parse(BuildPrintFooter("", true, QDate(2026, 5, 4)));
    for (int c = 1; c <= kHfCols; ++c)
        EXPECT_TRUE(t.cell(c, 1).text.isEmpty());
    EXPECT_TRUE(t.cell(1, 2).pageNumber);
    EXPECT_EQ(t.cell(1, 2).text, kPageNumberText); // "Page:" is replaced
    EXPECT_EQ(t.cell(3, 2).text, "출력일:2026.05.04");
    EXPECT_EQ(t.cell(3, 2).font.size, 9);
    // Saved back: "/p" in place of the page-number cell.
    EXPECT_EQ(t.build(), "/n/fn\"굴림체\"/fz\"10\"/fb0/fi0/fu0/fk0/l/p/fn\"굴림체\"/fz\"9\"/fb0/fi0/fu0/fk0/c출력일:2026.05.04/n");
}

// Text is stored only when the next code ends it, so "B" in "/lA/cB" never reaches a cell. Errors
// stop the reading but keep the cells read before them. Here a run of 100 characters gives
// TextTooLong while 99 pass, and an unclosed quote after /fn or /fz gives its own error.
TEST(HeaderFooterTable, EdgeCasesOfTheReading)
{
    struct Case {
        const char *name;
        QString code;
        HeaderFooterTable::ParseResult result;
        QString left1; // row 1, left
        QString centre1;
    } cases[] = {
        {"empty", "", HeaderFooterTable::ParseResult::Done, "", ""},
        {"text at the very end is not shown", "/lA/cB", HeaderFooterTable::ParseResult::Done, "A", ""},
        {"slash in a text starts a code", "/la/bc/n", HeaderFooterTable::ParseResult::Done, "c", ""},
        {"long text run stops silently", "/lA/c" + QString(100, 'x') + "/n", HeaderFooterTable::ParseResult::TextTooLong, "A", ""},
        {"99 characters pass", "/c" + QString(99, 'y') + "/n", HeaderFooterTable::ParseResult::Done, "", QString(99, 'y')},
        {"font name without a closing quote", "/lA/fn\"" + QString(120, 'n'), HeaderFooterTable::ParseResult::FontNameError, "A", ""},
        {"font size without a closing quote", "/lA/fz\"" + QString(120, '1'), HeaderFooterTable::ParseResult::FontSizeError, "A", ""},
        {"size that is no number", "/fz\"abc\"/lA/n", HeaderFooterTable::ParseResult::Done, "A", ""},
        {"keep without a digit", "/fsx/lA/n", HeaderFooterTable::ParseResult::Done, "A", ""},
    };
    for (const Case &c : cases) {
        HeaderFooterTable t;
        EXPECT_EQ(t.parse(c.code), c.result) << c.name;
        EXPECT_EQ(t.cell(1, 1).text, c.left1) << c.name;
        EXPECT_EQ(t.cell(3, 1).text, c.centre1) << c.name;
    }
}

// build writes the text unchanged. Reading back "/la/bc/n" takes "/b" as a code, so "a" is
// replaced by "c" in the same cell.
TEST(HeaderFooterTable, SlashInCellTextIsSavedButNotReadBack)
{
    HeaderFooterTable t;
    t.setText(1, 1, "a/bc");
    const QString saved = t.build();
    EXPECT_TRUE(saved.contains("/la/bc/n"));
    HeaderFooterTable again;
    again.parse(saved);
    EXPECT_EQ(again.cell(1, 1).text, "c"); // "/b" is taken as a code, "c" becomes the new text of the cell
}

// The second parse starts from the fonts the first one set per cell. Its "/l" line therefore picks
// up the 10-point bold left font, and the title cell keeps its 16-point font with no text.
TEST(HeaderFooterTable, FontStateCarriesOverBetweenParses)
{
    HeaderFooterTable t;
    t.parse(BuildPrintHeader("T", "K", ""));
    // A later text with a line code before any font code takes the last font.
    t.parse("/lX/n");
    EXPECT_EQ(t.cell(1, 1).text, "X");
    EXPECT_EQ(t.cell(1, 1).font.size, 10);
    EXPECT_TRUE(t.cell(1, 1).font.bold);
    // Texts are cleared, fonts stay.
    EXPECT_TRUE(t.cell(3, 1).text.isEmpty());
    EXPECT_EQ(t.cell(3, 1).font, kTitleFont);
}

// A new parse clears the page-number flag of every cell. The twelve-line loop below shows that
// rows past 9 are dropped, so lastDataRow stops at 9.
TEST(HeaderFooterTable, PageNumberCellsAndLinesBelowTheTable)
{
    HeaderFooterTable t;
    // A former page-number cell becomes typeable again after a new parse.
    t.parse("/l/p/n");
    EXPECT_TRUE(t.cell(1, 1).pageNumber);
    t.parse("/cA/n");
    EXPECT_FALSE(t.cell(1, 1).pageNumber);
    // Lines beyond the ninth are dropped, not written elsewhere.
    QString many;
    for (int i = 1; i <= 12; ++i)
        many += "/l" + QString::number(i) + "/n";
    t.parse(many);
    EXPECT_EQ(t.cell(1, 9).text, "9");
    EXPECT_EQ(t.lastDataRow(), 9);
    // Empty lines between used ones stay as "/n"; font sizes round halves to even.
    HeaderFooterTable b;
    b.setText(3, 3, "Z");
    // A size of 10.5 is written as 10: halves round to the even neighbour.
    b.setFont(3, 3, {"Arial", 10.5, false, true, true, true});
    // Only row 3 has text, so rows 1 and 2 come out as two bare "/n" before it.
    EXPECT_EQ(b.build(), "/n/n/fn\"Arial\"/fz\"10\"/fb0/fi1/fu1/fk1/cZ/n");
    // A table with no text at all builds an empty string, not a run of "/n".
    EXPECT_EQ(HeaderFooterTable().build(), "");
}
