// Rows handed over as a block (texts in a table, whole numbers as numbers)
// and the sheet's own text table: whatever form a cell is kept in, it must
// read back exactly as written.
#include "controls/spread/rowblock.h"
#include "controls/spread/spreadmodel.h"

#include <gtest/gtest.h>

#include <functional>

using namespace spread;

namespace {

QStringList columnTexts(const SpreadModel &m, int col)
{
    QStringList out;
    for (int r = 1; r <= m.maxRows(); ++r)
        out << m.text(col, r);
    return out;
}

// A block of rows given as lists, each cell put in as a text of its own.
RowBlock blockOf(int cols, const std::vector<QStringList> &rows)
{
    RowBlock b(cols);
    for (const QStringList &r : rows) {
        b.addRow();
        for (int c = 0; c < r.size(); ++c)
            b.setValue(c + 1, r[c]);
    }
    return b;
}

} // namespace

TEST(SpreadRowBlock, EveryTextReadsBackAsWrittenWhetherKeptAsNumberOrText)
{
    struct Case {
        const char *name;
        QString text;
        bool number;
    };
    const Case cases[] = {
        {"zero", "0", true},
        {"a whole amount", "1500", true},
        {"negative", "-42", true},
        {"the largest kept as number", "1073741823", true},
        {"one past it", "1073741824", false},
        {"the smallest kept as number", "-1073741824", true},
        {"one below it", "-1073741825", false},
        {"eleven digits", "12345678901", false},
        {"leading zeros, a code", "000123", false},
        {"minus zero", "-0", false},
        {"a plus sign", "+5", false},
        {"a fraction", "1.5", false},
        {"an exponent", "1e3", false},
        {"blanks around", " 5", false},
        {"separators", "1,000", false},
        {"a lone minus", "-", false},
        {"Korean", QStringLiteral("후라이드"), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RowBlock::numberCellOf(c.text) != 0, c.number);
        RowBlock b(2);
        b.addRow();
        b.setValue(1, c.text);
        b.setValue(2, QStringLiteral("x"));
        EXPECT_EQ(b.text(1, 1), c.text);
        SpreadModel m;
        m.setMaxCols(2);
        m.setRows(1, std::move(b));
        EXPECT_EQ(m.text(1, 1), c.text);
        m.setText(2, 1, c.text); // cell by cell the same
        EXPECT_EQ(m.text(2, 1), c.text);
        m.setRows(1, {QStringList{c.text, c.text}}); // and from a list
        EXPECT_EQ(m.rowTexts(1), QStringList({c.text, c.text}));
    }
}

TEST(SpreadRowBlock, NumbersAndSharedTextsOfABlock)
{
    RowBlock b(4);
    const int name = b.addText(QStringLiteral("강남점"));
    const int none = b.addText(QString());
    for (const qint64 v : {qint64(0), qint64(-7), qint64(1) << 40}) {
        b.addRow();
        b.setText(1, name);
        b.setText(2, none);
        b.setNumber(3, v);
    }
    b.setText(4, 99); // no such text: the cell stays empty
    ASSERT_EQ(b.rows(), 3);
    EXPECT_EQ(b.toLists(), (std::vector<QStringList>{{QStringLiteral("강남점"), "", "0", ""},
                                                      {QStringLiteral("강남점"), "", "-7", ""},
                                                      {QStringLiteral("강남점"), "", "1099511627776", ""}}));
}

// Wherever a block lands and whatever the sheet held, the cells read as if
// written one by one; the texts of earlier fills stay theirs.
TEST(SpreadRowBlock, FillReadsAsIfWrittenCellByCell)
{
    struct Case {
        const char *name;
        std::function<void(SpreadModel &)> act;
        QStringList col1;
        QStringList col2;
        QStringList col3;
        int dataCols;
    };
    const Case cases[] = {
        {"into an empty sheet, MaxRows grown",
         [](SpreadModel &m) { m.setRows(1, blockOf(3, {{"a", "10", "c"}, {"d"}, {"", "", "f"}})); },
         {"a", "d", ""}, {"10", "", ""}, {"c", "", "f"}, 3},
        {"wider than MaxCols: cut",
         [](SpreadModel &m) { m.setRows(2, blockOf(5, {{"a", "b", "c", "d", "e"}})); },
         {"", "a", ""}, {"", "b", ""}, {"", "c", ""}, 3},
        {"from the second column on, the first kept",
         [](SpreadModel &m) {
             m.setRows(1, {{"x", "y", "z"}});
             m.setRows(1, blockOf(2, {{"p", "7"}}), 2);
         },
         {"x", "", ""}, {"p", "", ""}, {"7", "", ""}, 3},
        {"its empty cells clear what was there",
         [](SpreadModel &m) {
             m.setRows(1, {{"x", "y", "z"}});
             m.setRows(1, blockOf(3, {{"p"}}));
         },
         {"p", "", ""}, {"", "", ""}, {"", "", ""}, 1},
        {"after rows whose texts the sheet keeps",
         [](SpreadModel &m) {
             m.setRows(1, {{"x", "y"}});
             m.setRows(2, blockOf(2, {{"p", "q"}, {"r", "-3"}}));
         },
         {"x", "p", "r"}, {"y", "q", "-3"}, {"", "", ""}, 2},
        {"a second block over the first",
         [](SpreadModel &m) {
             m.setRows(1, blockOf(2, {{"a", "b"}, {"c", "d"}}));
             m.setRows(2, blockOf(2, {{"e", "f"}}));
         },
         {"a", "e", ""}, {"b", "f", ""}, {"", "", ""}, 2},
        {"columns inserted and deleted after",
         [](SpreadModel &m) {
             m.setRows(1, blockOf(3, {{"a", "b", "c"}, {"d", "e", "f"}}));
             m.insertCols(1, 1);
             m.setText(1, 3, "n");
             m.deleteCols(3, 1);
         },
         {"", "", "n"}, {"a", "d", ""}, {"", "", ""}, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SpreadModel m;
        m.setMaxCols(3);
        m.setMaxRows(3);
        c.act(m);
        EXPECT_EQ(columnTexts(m, 1), c.col1);
        EXPECT_EQ(columnTexts(m, 2), c.col2);
        EXPECT_EQ(columnTexts(m, 3), c.col3);
        EXPECT_EQ(m.dataColCnt(), c.dataCols);
    }
}

TEST(SpreadRowBlock, TotalsSortAndSearchSeeNumbersKeptAsNumbers)
{
    SpreadModel m;
    m.setMaxCols(3);
    m.setCellType(2, All, CellType::Number);
    m.setTypeNumberDecPlaces(2, All, 0);
    m.setTypeNumberShowSep(2, All, true);
    m.setRows(1, blockOf(2, {{"a", "1500"}, {"b", "-3"}, {"c", "2.5"}, {"d", "99999999999"}}));
    ASSERT_TRUE(m.setFormula(3, 1, "SUM(R1C2:R4C2)"));
    EXPECT_EQ(m.text(3, 1), "100000001498.5");
    EXPECT_EQ(m.displayText(2, 1), "1,500");
    EXPECT_EQ(m.searchCol(2, 0, -1, "1,500", SearchWhole), 1);
    m.sortRows(2, Qt::AscendingOrder);
    EXPECT_EQ(columnTexts(m, 1), QStringList({"b", "c", "a", "d"}));
    m.setData(m.index(0, 1), "10", Qt::EditRole); // -3 becomes 10
    EXPECT_EQ(m.text(3, 1), "100000001511.5");
}

// Texts no cell names any more are let go: a cell written over and over
// keeps the sheet small, and the texts still named read right after.
TEST(SpreadRowBlock, TextsWrittenOverAreLetGoAndTheRestReadRight)
{
    SpreadModel m;
    m.setMaxCols(2);
    RowBlock b(2);
    const int shared = b.addText(QStringLiteral("고객"));
    for (int r = 1; r <= 100; ++r) {
        b.addRow();
        b.setText(1, shared);
        b.setValue(2, QStringLiteral("name %1").arg(r));
    }
    m.setRows(1, std::move(b));
    // Rows no longer in the order their texts came.
    m.sortRows(2, Qt::DescendingOrder);
    QStringList names = columnTexts(m, 2);
    const std::size_t filled = m.memoryBytes();
    for (int i = 0; i < 50000; ++i)
        m.setText(2, 50, QStringLiteral("edit %1").arg(i));
    EXPECT_LT(m.memoryBytes(), filled + 600 * 1024); // not 50,000 texts kept
    names[49] = QStringLiteral("edit 49999");
    EXPECT_EQ(columnTexts(m, 2), names);
    EXPECT_EQ(columnTexts(m, 1), QStringList(100, QStringLiteral("고객")));

    // Fewer rows: the dropped rows' texts go, the kept ones stay.
    m.setMaxRows(10);
    EXPECT_EQ(columnTexts(m, 2), names.mid(0, 10));
    m.setMaxRows(0);
    m.setRows(1, blockOf(2, {{"again", "1"}}));
    EXPECT_EQ(m.rowTexts(1), QStringList({"again", "1"}));
    EXPECT_LT(m.memoryBytes(), filled);
}
