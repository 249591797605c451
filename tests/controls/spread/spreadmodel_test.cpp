/*
 * Tests for SpreadModel, a grid model whose cells are addressed as (column, row). Rows and columns
 * from 1 are data, column 0 holds row-header text, and row 0 and negative rows such as -999 are
 * column-header rows. All stands for every column or every row. Each test builds its own model,
 * usually setting MaxCols and MaxRows first, and covers one of: addressing, settings precedence,
 * insert and delete, bulk row fill, number cells, SUM formulas, sorting, search, layout, or the Qt
 * item-model contract. The helpers fillList and column build a name/amount list and read one data
 * column back.
 */
#include "controls/spread/spreadmodel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>

using namespace spread;

namespace {

// A list of n rows: column 1 a name, column 2 an amount (number cell).
void fillList(SpreadModel &m, const std::vector<std::pair<QString, QString>> &rows)
{
    // Four columns leave columns 3 and 4 free, which later tests use for totals and extra text;
    // the row count equals the pair count, so column() reads exactly these rows.
    m.setMaxCols(4);
    m.setMaxRows(static_cast<int>(rows.size()));
    // The type and decimals are set before any text, so amounts are stored and read as numbers
    // with no fraction: "25" stays "25", and sorting and SUM work by value.
    m.setCellType(2, All, CellType::Number);
    m.setTypeNumberDecPlaces(2, All, 0);
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        // Pair r lands in data row r+1, because data rows start at 1.
        m.setText(1, r + 1, rows[r].first);
        m.setText(2, r + 1, rows[r].second);
    }
}

QStringList column(const SpreadModel &m, int col)
{
    QStringList out;
    // Reading rows 1 to maxRows leaves out the header rows at 0 and below.
    for (int r = 1; r <= m.maxRows(); ++r)
        out << m.text(col, r);
    return out;
}

} // namespace

TEST(SpreadModelAddressing, HeaderRowsRowHeaderAndWholeSheetForms)
{
    SpreadModel m;
    m.setMaxCols(3);
    m.setMaxRows(2);
    m.setColHeaderRows(2);
    m.setText(1, 0, "first");
    m.setText(1, -999, "second");
    m.setText(0, 0, "No");
    m.setText(0, 2, "tagged");
    EXPECT_EQ(m.text(1, HeaderRowBase), "first"); // row 0 is the first header row
    EXPECT_EQ(m.text(1, -999), "second");
    EXPECT_EQ(m.text(0, 0), "No");
    EXPECT_EQ(m.text(0, 2), "tagged");
    EXPECT_EQ(m.headerDisplayText(0, 1), "1"); // row header shows the row number

    m.setText(All, 1, "x"); // every column of row 1
    EXPECT_EQ(m.rowTexts(1), QStringList({"x", "x", "x"}));
    m.setText(2, All, "y"); // every row of column 2
    EXPECT_EQ(column(m, 2), QStringList({"y", "y"}));
    EXPECT_EQ(m.text(1, 0), "first"); // the header is no data row

    // getText fails for column 4 (past MaxCols 3) and for row 3 (past MaxRows 2), clears the
    // output string, and accepts nullptr when no text is wanted.
    QString out = "stale";
    EXPECT_FALSE(m.getText(4, 1, &out));
    EXPECT_TRUE(out.isEmpty());
    EXPECT_FALSE(m.getText(1, 3, nullptr));
    EXPECT_FALSE(m.getText(1, -998, nullptr)); // only two header rows
    // The cell (3,2) is empty yet gives true, so the result reports whether the address is in
    // range, not whether the cell has content.
    EXPECT_TRUE(m.getText(3, 2, &out));
}

TEST(SpreadModelAddressing, LatestSettingWinsAcrossSheetColumnRowAndCell)
{
    SpreadModel m;
    m.setMaxCols(3);
    m.setMaxRows(3);
    m.setLock(All, All, true);
    m.setLock(2, All, false);
    EXPECT_TRUE(m.lock(1, 1));
    EXPECT_FALSE(m.lock(2, 3));
    m.setLock(All, 2, true); // a row setting after the column one wins in that row
    EXPECT_TRUE(m.lock(2, 2));
    EXPECT_FALSE(m.lock(2, 1));
    m.setLock(All, All, false); // the whole sheet again overrides all of it
    for (int c = 1; c <= 3; ++c)
        for (int r = 1; r <= 3; ++r)
            EXPECT_FALSE(m.lock(c, r)) << c << "," << r;
    // isEditable combines the lock with protection and the cell type: a locked cell is editable
    // once protection is off, but a StaticText cell is not editable even then.
    EXPECT_TRUE(m.isEditable(1, 1));
    m.setLock(1, 1, true);
    EXPECT_FALSE(m.isEditable(1, 1));
    m.setProtect(false);
    EXPECT_TRUE(m.isEditable(1, 1));
    m.setCellType(3, 3, CellType::StaticText);
    EXPECT_FALSE(m.isEditable(3, 3));
}

TEST(SpreadModelShape, InsertAndDeleteKeepTheRowCountAndCarryRowState)
{
    SpreadModel m;
    fillList(m, {{"a", "1"}, {"b", "2"}, {"c", "3"}});
    m.setRowHidden(2, true);
    // Column 0 carries row state; this tag and the hidden flag should move with the row.
    m.setCellTag(0, 2, "subtot");

    // Inserting one row at 1 keeps maxRows at 3. Rows shift down, "c" falls off the end, and the
    // hidden, tagged row 2 becomes row 3.
    m.insertRows(1, 1);
    EXPECT_EQ(m.maxRows(), 3);
    EXPECT_EQ(column(m, 1), QStringList({"", "a", "b"})); // "c" pushed past the end
    EXPECT_TRUE(m.rowHidden(3));
    EXPECT_EQ(m.cellTag(0, 3), "subtot");

    // Deleting rows 1 and 2 drops "" and "a". "b" moves up with its hidden flag, the end is
    // refilled with empty rows, and only one row still holds data.
    m.deleteRows(1, 2);
    EXPECT_EQ(m.maxRows(), 3);
    EXPECT_EQ(column(m, 1), QStringList({"b", "", ""}));
    EXPECT_TRUE(m.rowHidden(1));
    EXPECT_EQ(m.dataRowCnt(), 1);

    m.setMaxCols(3);
    // MaxCols is first cut from 4 to 3. The insert at column 1 shifts the Number type of column 2
    // into column 3 and keeps the count at 3.
    m.insertCols(1, 1);
    EXPECT_EQ(m.maxCols(), 3);
    EXPECT_EQ(m.text(2, 1), "b");
    EXPECT_EQ(m.cellType(3, 1), CellType::Number); // the number column moved right
    m.deleteCols(1, 1);
    EXPECT_EQ(m.text(1, 1), "b");
}

// The fast fill takes a window's row lists as they are; wherever the rows
// land, and whatever the sheet does with its columns afterwards, the cells
// must read as if written one by one.
TEST(SpreadModelCells, HandedOverRowsReadAsIfWrittenCellByCell)
{
    // Each case acts on a fresh 3-column, 2-row sheet; row1 and row2 are the expected rowTexts,
    // rowHeader1 the expected column-0 text of row 1, and dataCols the expected dataColCnt.
    struct Case {
        const char *name;
        std::function<void(SpreadModel &)> act;
        QStringList row1;
        QStringList row2;
        QString rowHeader1;
        int dataCols;
    };
    const Case cases[] = {
        {"into an empty list",
         [](SpreadModel &m) { m.setRows(1, {{"a", "b", "c"}, {"d"}}); },
         {"a", "b", "c"}, {"d", "", ""}, "", 3},
        {"a row longer than MaxCols is cut",
         [](SpreadModel &m) {
             // The fourth item is dropped rather than held back: raising MaxCols to 4 afterwards
             // shows an empty column 4.
             m.setRows(1, {{"a", "b", "c", "d"}});
             m.setMaxCols(4);
         },
         {"a", "b", "c", ""}, {"", "", "", ""}, "", 3},
        {"from the second column on",
         [](SpreadModel &m) {
             m.setRowTexts(1, {"x", "y", "z"});
             // The third argument starts the rows at column 2, so the "x" in column 1 stays.
             m.setRows(1, {{"p", "q"}}, 2);
         },
         {"x", "p", "q"}, {"", "", ""}, "", 3},
        {"a shorter row over a longer one keeps its tail",
         [](SpreadModel &m) {
             m.setRowTexts(1, {"x", "y", "z"});
             // A row writes only as many cells as it has items, so "y" and "z" remain.
             m.setRows(1, {{"p"}});
         },
         {"p", "y", "z"}, {"", "", ""}, "", 3},
        {"the row-header text stays through inserted and deleted columns",
         [](SpreadModel &m) {
             m.setText(0, 1, "h");
             m.setRows(1, {{"a", "b", "c"}, {"d", "e"}});
             // Trace: the rows a,b,c and d,e become a,"",b and d,"",e after the insert, with c
             // pushed out. "n" fills (2,2). Deleting column 1 leaves "",b,"" and n,e,"", so two
             // columns hold data and the row header "h" is untouched.
             m.insertCols(2, 1);
             m.setText(2, 2, "n");
             m.deleteCols(1, 1);
         },
         {"", "b", ""}, {"n", "e", ""}, "h", 2},
        {"cleared and shrunk",
         [](SpreadModel &m) {
             m.setRows(1, {{"a", "b", "c"}, {"d", "e", "f"}});
             // This clears columns 2 to 3 of rows 1 to 2. Shrinking to 2 columns and growing back
             // to 3 brings nothing back, so only column 1 holds data.
             m.clearRange(2, 1, 3, 2, true);
             m.setMaxCols(2);
             m.setMaxCols(3);
         },
         {"a", "", ""}, {"d", "", ""}, "", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        SpreadModel m;
        m.setMaxCols(3);
        m.setMaxRows(2);
        c.act(m);
        EXPECT_EQ(m.rowTexts(1), c.row1);
        EXPECT_EQ(m.rowTexts(2), c.row2);
        EXPECT_EQ(m.text(0, 1), c.rowHeader1);
        EXPECT_EQ(m.dataColCnt(), c.dataCols);
    }
}

TEST(SpreadModelCells, AListTheWindowKeptIsNotChangedByTheSheet)
{
    const QStringList kept{"a", "1", "x"};
    SpreadModel m;
    m.setMaxCols(3);
    m.setMaxRows(1);
    // The test asserts that later writes and the column insert leave the caller's list as it was.
    m.setRows(1, {kept});
    m.setText(1, 1, "b");
    m.insertCols(1, 1);
    EXPECT_EQ(kept, QStringList({"a", "1", "x"}));
    // The row reads b,1,x before the insert; shifting right by one drops "x".
    EXPECT_EQ(m.rowTexts(1), QStringList({"", "b", "1"}));
}

TEST(SpreadModelCells, NumberCellsKeepTheValueAndShowTheFormat)
{
    // text is the stored value padded to the given decimals, and shown adds the thousands
    // separator when sep is set. For example, "1,234.5" with 2 decimals is stored as "1234.50" and
    // shown as "1,234.50"; "abc" stores nothing.
    struct Case {
        QString typed;
        int decimals;
        bool sep;
        QString text;
        QString shown;
    };
    const std::vector<Case> cases = {
        {"1234567", 0, true, "1234567", "1,234,567"},
        {"1,234.5", 2, true, "1234.50", "1,234.50"},
        {"-1500", 0, true, "-1500", "-1,500"},
        {" 42 ", 1, false, "42.0", "42.0"},
        {"abc", 0, true, "", ""},
        {"", 0, true, "", ""},
        {"999999999999", 0, true, "999999999999", "999,999,999,999"},
    };
    for (const auto &c : cases) {
        SpreadModel m;
        m.setMaxCols(1);
        m.setMaxRows(1);
        m.setText(1, 1, c.typed); // the type may come after the text
        m.setCellType(1, All, CellType::Number);
        m.setTypeNumberDecPlaces(1, All, c.decimals);
        m.setTypeNumberShowSep(1, All, c.sep);
        EXPECT_EQ(m.text(1, 1), c.text) << c.typed.toStdString();
        EXPECT_EQ(m.displayText(1, 1), c.shown) << c.typed.toStdString();
    }
}

TEST(SpreadModelCells, UserEditOfANumberCellRefusesTextAndValuesOutOfBounds)
{
    SpreadModel m;
    m.setMaxCols(1);
    m.setMaxRows(1);
    m.setCellType(1, All, CellType::Number);
    m.setTypeNumberDecPlaces(1, All, 0);
    m.setTypeNumberMax(1, All, 999999999999.0);
    m.setTypeNumberMin(1, All, -999999999999.0);
    QSignalSpy changed(&m, &SpreadModel::cellChanged);
    // Qt's index(0,0) is the model's cell (1,1), because Qt rows and columns are 0-based while the
    // model's start at 1.
    const QModelIndex i = m.index(0, 0);
    // setData with EditRole takes the user-edit path: separators are accepted, a value above
    // setTypeNumberMax or a non-number is refused, and the stored text keeps its last good value.
    EXPECT_TRUE(m.setData(i, "1,000", Qt::EditRole));
    EXPECT_EQ(m.text(1, 1), "1000");
    EXPECT_FALSE(m.setData(i, "1000000000000", Qt::EditRole));
    EXPECT_FALSE(m.setData(i, "ten", Qt::EditRole));
    EXPECT_EQ(m.text(1, 1), "1000");
    EXPECT_EQ(changed.count(), 1);
    // Writing an equal value reports success but emits no cellChanged.
    EXPECT_TRUE(m.setData(i, "1000", Qt::EditRole)); // same value: no change
    EXPECT_EQ(changed.count(), 1);
}

TEST(SpreadModelTotals, ColumnSumFollowsEditsSortsInsertsAndDeletes)
{
    SpreadModel m;
    fillList(m, {{"b", "10"}, {"a", "20"}, {"c", "30"}});
    QSignalSpy changed(&m, &SpreadModel::cellChanged);
    // The sum is computed at once, 10+20+30=60, and cellChanged fires once with the total's
    // (column, row).
    ASSERT_TRUE(m.setFormula(4, 1, "SUM(R1C2:R3C2)"));
    EXPECT_EQ(m.formula(4, 1), "SUM(R1C2:R3C2)");
    EXPECT_EQ(m.text(4, 1), "60");
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.takeFirst(), QList<QVariant>({4, 1}));

    // Qt index(1,1) is cell (2,2), the amount 20; as 25 the total is 10+25+30=65, and both that
    // cell and the total signal.
    m.setData(m.index(1, 1), "25", Qt::EditRole); // user edit
    EXPECT_EQ(m.text(4, 1), "65");
    EXPECT_EQ(changed.count(), 2); // the edited cell and the total

    // A program write recomputes too: row 3 goes from 30 to -5, giving 10+25-5=30.
    m.setText(2, 3, "-5"); // the program writes
    EXPECT_EQ(m.text(4, 1), "30");

    // Sorting moves the data rows, but the formula stays at (4,1) with its range unchanged, and
    // (4,2) stays empty.
    m.sortRows(1, Qt::AscendingOrder);
    EXPECT_EQ(column(m, 1), QStringList({"a", "b", "c"}));
    EXPECT_EQ(m.text(4, 1), "30"); // the total stays in row 1
    EXPECT_EQ(m.formula(4, 1), "SUM(R1C2:R3C2)");
    EXPECT_TRUE(m.text(4, 2).isEmpty());

    // Header rows copied in for an export and removed again leave the total
    // where it was.
    m.setMaxRows(5);
    // Inserting two rows at 1 moves the formula to row 3 and shifts its range from R1–R3 to R3–R5;
    // deleting those rows shifts it back.
    m.insertRows(1, 2);
    EXPECT_EQ(m.formula(4, 3), "SUM(R3C2:R5C2)");
    m.setText(All, 1, "title");
    m.deleteRows(1, 2);
    m.setMaxRows(3);
    EXPECT_EQ(m.formula(4, 1), "SUM(R1C2:R3C2)");
    EXPECT_EQ(m.text(4, 1), "30");

    // Deleting row 3 shrinks the range to R1–R2, so the total is 10+25=35.
    m.deleteRows(3, 1); // the -5 row
    EXPECT_EQ(m.formula(4, 1), "SUM(R1C2:R2C2)");
    EXPECT_EQ(m.text(4, 1), "35");

    EXPECT_TRUE(m.setFormula(4, All, QString())); // clearing the column removes it
    EXPECT_TRUE(m.formula(4, 1).isEmpty());
    EXPECT_TRUE(m.text(4, 1).isEmpty());
    EXPECT_FALSE(m.setFormula(4, 1, "AVG(R1C2:R2C2)"));
}

TEST(SpreadModelTotals, CellByCellWritesUnderAnExistingTotalKeepItExact)
{
    SpreadModel m;
    m.setMaxCols(3);
    m.setMaxRows(1000);
    m.setCellType(3, 1, CellType::Number);
    m.setTypeNumberDecPlaces(3, 1, 1);
    m.setFormula(3, 1, "SUM(R1C2:R1000C2)");
    double expected = 0;
    // The values cycle through 0.0 to 0.6, and the expected total is formatted with formatNumber
    // at 1 decimal with no separator, as the cell would be.
    for (int r = 1; r <= 1000; ++r) {
        m.setText(2, r, QString::number(r % 7 * 0.1, 'f', 1));
        expected += r % 7 * 0.1;
    }
    EXPECT_EQ(m.text(3, 1), SpreadModel::formatNumber(expected, 1, false));
    // Trace: row 7 held 7%7*0.1=0.0, row 1 held 0.1 and row 2 held 0.2, so the total changes by
    // +1000-0.1-0.2.
    m.setText(2, 7, "1,000"); // was 0.0
    m.setText(2, 1, ""); // was 0.1
    m.setText(2, 2, "abc"); // was 0.2: no number counts nothing
    expected += 1000 - 0.1 - 0.2;
    EXPECT_EQ(m.text(3, 1), SpreadModel::formatNumber(expected, 1, false));
    // The cell keeps its Number type and 1 decimal, so "5" reads back as "5.0".
    m.setText(3, 1, "5"); // writing the cell replaces its formula
    EXPECT_TRUE(m.formula(3, 1).isEmpty());
    EXPECT_EQ(m.text(3, 1), "5.0");
}

TEST(SpreadModelTotals, SuspendedSheetTellsTheNewTotalOnceOnResume)
{
    SpreadModel m;
    fillList(m, {{"a", "1"}, {"b", "2"}});
    m.setFormula(3, 1, "SUM(R1C2:R2C2)");
    QSignalSpy changed(&m, &SpreadModel::cellChanged);
    // While updates are suspended, writes emit no cellChanged; resuming recomputes 10+20=30 and
    // signals the total once.
    m.setUpdatesSuspended(true);
    m.setText(2, 1, "10");
    m.setText(2, 2, "20");
    EXPECT_EQ(changed.count(), 0);
    m.setUpdatesSuspended(false);
    EXPECT_EQ(m.text(3, 1), "30");
    EXPECT_EQ(changed.count(), 1);
}

TEST(SpreadModelTotals, SumOverAnotherSheetFollowsThatSheet)
{
    SpreadModel list, sum;
    fillList(list, {{"a", "1"}, {"b", "2"}});
    sum.setMaxCols(4);
    sum.setMaxRows(1);
    sum.setCellType(2, 1, CellType::Number);
    sum.setTypeNumberDecPlaces(2, 1, 0);
    // This ties cell (2,1) of sum to list's column 2 from row 1, with -1 as the end. Traced:
    // 1+2=3; growing list to 3 rows with 4 gives 7; shrinking it to 0 rows gives 0.
    sum.setColumnSum(2, 1, &list, 2, 1, -1);
    EXPECT_EQ(sum.text(2, 1), "3");
    QSignalSpy changed(&sum, &SpreadModel::cellChanged);
    list.setMaxRows(3);
    list.setText(2, 3, "4"); // the range follows the list's row count
    EXPECT_EQ(sum.text(2, 1), "7");
    EXPECT_GE(changed.count(), 1);
    list.setMaxRows(0);
    EXPECT_EQ(sum.text(2, 1), "0");
}

TEST(SpreadModelSort, NumbersByValueEmptyFirstAndStable)
{
    SpreadModel m;
    fillList(m, {{"x", "9"}, {"y", "100"}, {"z", ""}, {"w", "9"}, {"v", "-3"}});
    m.setRowHidden(2, true); // "y" stays hidden wherever it goes
    // Ascending puts the empty amount first and then -3, 9, 9, 100. The two 9s keep their order (x
    // before w), and the hidden flag follows "y" to row 5.
    m.sortRows(2, Qt::AscendingOrder);
    EXPECT_EQ(column(m, 1), QStringList({"z", "v", "x", "w", "y"}));
    EXPECT_TRUE(m.rowHidden(5));
    EXPECT_FALSE(m.rowHidden(2));
    // Descending reverses the values but still keeps x before w, and the empty amount goes last.
    m.sortRows(2, Qt::DescendingOrder);
    EXPECT_EQ(column(m, 1), QStringList({"y", "x", "w", "v", "z"}));

    // Text columns compare as text.
    m.setText(3, 1, "10");
    m.setText(3, 2, "9");
    m.setText(3, 3, "9");
    m.setText(3, 4, "9");
    m.setText(3, 5, "9");
    // Column 3 holds no Number type, so "10" sorts before "9" as text.
    m.sortRows(3, Qt::AscendingOrder);
    EXPECT_EQ(m.text(3, 1), "10");
}

TEST(SpreadModelSearch, WholeOrPartialCaseInsensitiveAfterTheStart)
{
    SpreadModel m;
    fillList(m, {{"Apple", "1500"}, {"pineapple", "20"}, {"apple", "1500"}});
    m.setTypeNumberShowSep(2, All, true);
    struct Case {
        int col, after, end;
        QString text;
        int flags;
        int expected;
    };
    // Fields are column, after, end, text, flags and expected. The search starts after row
    // `after`; an end of -1 runs to the last row, while an end of 2 stops at row 2. In column 2 a
    // whole match succeeds against both the shown "1,500" and the stored "1500".
    const std::vector<Case> cases = {
        {1, 0, -1, "apple", SearchWhole, 1},
        {1, 1, -1, "apple", SearchWhole, 3},
        {1, 0, -1, "APPLE", SearchPartial, 1},
        {1, 1, -1, "APPLE", SearchPartial, 2},
        {1, 0, -1, "Apple", SearchWhole | SearchCaseSensitive, 1},
        {1, 1, -1, "Apple", SearchWhole | SearchCaseSensitive, -1},
        {1, 0, 2, "apple", SearchWhole, 1},
        {1, 1, 2, "apple", SearchWhole, -1},
        {2, 0, -1, "1,500", SearchWhole, 1}, // as shown
        {2, 1, -1, "1500", SearchWhole, 3}, // as stored
        {2, 0, -1, "nothing", SearchPartial, -1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(m.searchCol(c.col, c.after, c.end, c.text, c.flags), c.expected) << c.text.toStdString() << " after " << c.after;
    // searchRow scans the columns of one row: "20" is in column 2 of row 2. An after of 2 skips
    // columns 1 and 2, and an end of 1 stops before the 1500 in column 2.
    EXPECT_EQ(m.searchRow(2, 0, -1, "20", SearchWhole), 2);
    EXPECT_EQ(m.searchRow(2, 2, -1, "pine", SearchPartial), -1);
    EXPECT_EQ(m.searchRow(3, 0, 1, "1500", SearchWhole), -1);
}

TEST(SpreadModelLayout, SpansWidthsAndCopiedColumnLayout)
{
    SpreadModel list;
    list.setMaxCols(5);
    list.setColHeaderRows(2);
    // Per the assertions, any covered cell returns the span's anchor and size: (4,HeaderRowBase)
    // gives column 3 with three columns, and (1,-999) gives the anchor row HeaderRowBase. (2,-999)
    // is not covered.
    list.addCellSpan(1, HeaderRowBase, 1, 2); // one title over both header rows
    list.addCellSpan(3, 0, 3, 1); // a group title over three columns
    CellSpan s;
    ASSERT_TRUE(list.getCellSpan(4, HeaderRowBase, &s));
    EXPECT_EQ(s.col, 3);
    EXPECT_EQ(s.numCols, 3);
    ASSERT_TRUE(list.getCellSpan(1, -999, &s));
    EXPECT_EQ(s.row, HeaderRowBase);
    EXPECT_FALSE(list.getCellSpan(2, -999, nullptr));

    list.setColWidth(2, 16.12);
    list.setColWidth(0, 5);
    list.setColHidden(3, true);
    SpreadModel sum;
    // The copy brings maxCols, the widths including column 0, and the hidden flags; a width never
    // set reads DefaultColWidth.
    sum.copyColumnLayout(list);
    EXPECT_EQ(sum.maxCols(), 5);
    EXPECT_DOUBLE_EQ(sum.colWidth(2), 16.12);
    EXPECT_DOUBLE_EQ(sum.colWidth(0), 5);
    EXPECT_TRUE(sum.colHidden(3));
    EXPECT_DOUBLE_EQ(sum.colWidth(1), SpreadModel::DefaultColWidth);

    // The All height applies to data row 5, and the height set for row 0 reads back at header row
    // -999.
    list.setRowHeight(All, 20);
    list.setRowHeight(0, 22);
    EXPECT_DOUBLE_EQ(list.rowHeight(5), 20);
    EXPECT_DOUBLE_EQ(list.rowHeight(-999), 22);
}

TEST(SpreadModelQt, PassesTheItemModelTesterThroughEveryChange)
{
    SpreadModel m;
    // Fatal mode stops the test at the first breach of the item-model contract during any of the
    // changes below, ending with shrinking to 0 rows.
    QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::Fatal);
    fillList(m, {{"b", "2"}, {"a", "1"}, {"c", "3"}});
    m.setFormula(4, 1, "SUM(R1C2:R3C2)");
    m.sortRows(1, Qt::AscendingOrder);
    m.insertRows(2, 1);
    m.deleteRows(1, 1);
    m.insertCols(2, 1);
    m.deleteCols(1, 2);
    m.setRows(2, {QStringList{"p", "q"}, QStringList{"r"}, QStringList{"s", "t", "u"}});
    m.setUpdatesSuspended(true);
    m.setText(1, 1, "z");
    m.setUpdatesSuspended(false);
    m.setMaxCols(1);
    m.setMaxRows(0);
    EXPECT_EQ(m.rowCount(), 0);
}
