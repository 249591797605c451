/*
 * Tests the layout store, which keeps each form's window place and its grids' column widths, font
 * size and row height in a per-form ini file, along with the ini reader and writer beneath it.
 * Files are read and written here in the cp949 code page, like the store's own files. LayoutTest
 * wipes the layout folder before and after each test, so each test starts with no file. Results
 * are read back from the fTest_Admin file, the default form name of TestListForm. Window values
 * are stored in twips, 15 to a pixel, as the numbers below show.
 */
#include "grid/formini.h"
#include "grid/privateprofile.h"
#include "gridtestsupport.h"

#include "platform/cp949.h"
#include "platform/messagebox.h"
#include "platform/userpaths.h"

#include <QDir>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <tuple>

using namespace spread;

namespace {

// Returns an empty string when the file cannot be opened, so a missing file compares as empty
// text.
QString readFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return platform::cp949::decode(f.readAll());
}

void writeFile(const QString &path, const QString &text)
{
    // Creates the parent folder first, since some tests write into the layout folder that SetUp
    // has just removed.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(platform::cp949::encode(text));
}

// Every test starts without a layout folder.
class LayoutTest : public ::testing::Test {
protected:
    void SetUp() override { QDir(FormIniFolder()).removeRecursively(); }
    void TearDown() override { QDir(FormIniFolder()).removeRecursively(); }

    // Reads a key of the FormPosition section, where the window place and state are kept.
    static QString ini(const QString &key) { return privateprofile::getString(path(), "FormPosition", key); }
    static QString path() { return FormIniPath("fTest_Admin"); }
};

} // namespace

TEST(PrivateProfile, KeysAreFoundWithoutCaseAndOtherLinesStay)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("x.ini");
    // Lines end in CRLF and a comment line leads. The FontSize line has spaces around its value
    // and its key.
    writeFile(file, "; kept\r\n[FormPosition]\r\nLeft=100\r\n\r\n[spList_General]\r\nFontSize = 12 \r\n");
    // Section and key names match regardless of case.
    EXPECT_EQ(privateprofile::getString(file, "formposition", "LEFT"), "100");
    EXPECT_EQ(privateprofile::getString(file, "spList_General", "FontSize"), "12");
    // A missing key gives back the default passed in.
    EXPECT_EQ(privateprofile::getString(file, "spList_General", "RowHeight", "none"), "none");
    // The last argument limits the length read, so a limit of 1 cuts 12 to its first character.
    EXPECT_EQ(privateprofile::getString(file, "spList_General", "FontSize", "", 1), "1");

    // Writing an existing key replaces its line in place and takes the new spelling of the key. A
    // new key goes after the last key of its section, before the blank line, and a new section is
    // appended at the end. Every other line stays as it was.
    ASSERT_TRUE(privateprofile::writeString(file, "FORMPOSITION", "left", "200"));
    ASSERT_TRUE(privateprofile::writeString(file, "FormPosition", "Top", "300"));
    ASSERT_TRUE(privateprofile::writeString(file, "spList_ColsWidth", "1", "8.5"));
    EXPECT_EQ(readFile(file), "; kept\r\n[FormPosition]\r\nleft=200\r\nTop=300\r\n\r\n[spList_General]\r\n"
                              "FontSize = 12 \r\n[spList_ColsWidth]\r\n1=8.5\r\n");
}

TEST(PrivateProfile, AFileThatCannotBeWrittenReportsFailure)
{
    QTemporaryDir dir;
    // The writer does not create missing folders, so a path under one fails.
    EXPECT_FALSE(privateprofile::writeString(dir.filePath("missing/x.ini"), "s", "k", "v"));
}

TEST(FormIniPath, OnlyPlainNamesMakeAFileInTheLayoutFolder)
{
    EXPECT_EQ(FormIniPath("fBCust_Admin"), QDir(platform::paths::userDataFolder()).filePath("FormIni/fBCust_Admin.ini"));
    // Empty or blank names, dot names, path separators of either kind and a drive-style colon all
    // give an empty path, so only plain names map into the layout folder.
    for (const char *bad : {"", " ", "..", ".", "../fBCust_Admin", "a/b", "a\\b", "C:x"})
        EXPECT_EQ(FormIniPath(QString::fromUtf8(bad)), "") << bad;
}

TEST(ReadIniNumber, TakesWholeNumberTextsOnly)
{
    struct Case {
        const char *text;
        bool ok;
        double value;
    };
    // Surrounding spaces, a sign and an exponent are accepted. Empty text, trailing letters,
    // infinity and not-a-number are refused.
    const Case cases[] = {{"12000", true, 12000}, {" 8.5 ", true, 8.5}, {"-30", true, -30}, {"1e3", true, 1000},
                          {"", false, 0},          {"abc", false, 0},   {"12abc", false, 0}, {"inf", false, 0},
                          {"nan", false, 0}};
    for (const Case &c : cases) {
        // Preset to -1; the value is compared only when the text is accepted.
        double v = -1;
        EXPECT_EQ(ReadIniNumber(c.text, &v), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(v, c.value) << c.text;
        }
    }
}

TEST_F(LayoutTest, AWindowInTheMainWindowComesBackWhereAndHowItWasLeft)
{
    QMdiArea area;
    area.resize(1200, 900);
    area.show();
    // Geometry is only dependable once the area is on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&area, 20000));
    // Each opening is a fresh form in a 200-by-200 sub-window, so any restored place must come
    // from the file. The form is released to the area, which then owns it.
    auto open = [&area] {
        TestListForm f;
        QMdiSubWindow *sub = area.addSubWindow(f.form.release());
        sub->setGeometry(0, 0, 200, 200);
        return sub;
    };
    QMdiSubWindow *sub = open();
    sub->setGeometry(30, 40, 400, 300);
    sub->show();
    EXPECT_FALSE(QDir(FormIniFolder()).exists()) << "nothing written before the first save";
    // The sub-window's place is stored, not the inner form's. 30 px becomes 450 twips, 40 becomes
    // 600, 400 becomes 6000 and 300 becomes 4500. State 0 is the normal state.
    ASSERT_TRUE(SaveFormIni(sub->widget()));
    EXPECT_EQ(ini("WindowState"), "0");
    EXPECT_EQ(ini("Left"), "450");
    EXPECT_EQ(ini("Top"), "600");
    EXPECT_EQ(ini("Width"), "6000");
    EXPECT_EQ(ini("Height"), "4500");
    delete sub;

    sub = open();
    // Loading runs before the window is shown, and it moves the sub-window back to 30,40 at 400 by
    // 300.
    LoadFormIni(sub->widget());
    sub->show();
    EXPECT_EQ(sub->geometry(), QRect(30, 40, 400, 300));

    // Closed while maximized: the state is stored, the normal place kept.
    sub->showMaximized();
    // State 2 marks a maximized window, while Left and Width still hold the normal place rather
    // than the maximized one.
    ASSERT_TRUE(SaveFormIni(sub->widget()));
    EXPECT_EQ(ini("WindowState"), "2");
    EXPECT_EQ(ini("Left"), "450");
    EXPECT_EQ(ini("Width"), "6000");
    delete sub;

    sub = open();
    LoadFormIni(sub->widget());
    sub->show();
    EXPECT_TRUE(sub->isMaximized());
    // Leaving the maximized state must return to the stored normal place.
    sub->showNormal();
    EXPECT_EQ(sub->geometry(), QRect(30, 40, 400, 300));
    delete sub;
}

TEST_F(LayoutTest, HiddenOrMinimizedWindowsStoreNothing)
{
    TestListForm hidden;
    // Saving a hidden or a minimized form still reports success but writes no file.
    EXPECT_TRUE(SaveFormIni(hidden.form.get()));
    EXPECT_FALSE(QFile::exists(path()));

    TestListForm shown;
    shown.form->show();
    shown.form->setWindowState(Qt::WindowMinimized);
    EXPECT_TRUE(SaveFormIni(shown.form.get()));
    EXPECT_FALSE(QFile::exists(path()));
}

TEST_F(LayoutTest, StoredPlaceOfZeroIsNotTakenButAStoredWidthIs)
{
    // Left 0 and Top -15 are not taken, so the window keeps its place. Width 12000 twips becomes
    // 800 pixels. A Height that is no number and WindowState 7 are ignored.
    writeFile(path(), "[FormPosition]\r\nLeft=0\r\nTop=-15\r\nWidth=12000\r\nHeight=abc\r\nWindowState=7\r\n");
    TestListForm f;
    f.form->move(50, 60);
    f.form->resize(300, 200);
    LoadFormIni(f.form.get());
    EXPECT_EQ(f.form->pos(), QPoint(50, 60));
    EXPECT_EQ(f.form->width(), 800);
    EXPECT_EQ(f.form->height(), 200);
    EXPECT_EQ(f.form->windowState(), Qt::WindowNoState);

    // Position only: width, height and state are left alone.
    writeFile(path(), "[FormPosition]\r\nLeft=1500\r\nTop=3000\r\nWidth=3000\r\n");
    // The second argument restricts loading to the position. 1500 and 3000 twips become 100 and
    // 200 pixels, and Width 3000 is not applied.
    LoadFormIni(f.form.get(), true);
    EXPECT_EQ(f.form->pos(), QPoint(100, 200));
    EXPECT_EQ(f.form->width(), 800);
}

TEST_F(LayoutTest, GridWidthsFontAndRowHeightAreRestoredWithinTheGridsColumns)
{
    QString text = "[spList_ColsWidth]\r\n";
    // Twelve widths from 1.5 to 12.5 are stored for a grid of ten columns, plus a key 0 for the
    // row header column.
    for (int c = 1; c <= 12; ++c)
        text += QStringLiteral("%1=%2\r\n").arg(c).arg(c + 0.5);
    text += "0=40\r\n[spList_General]\r\nFontSize=11\r\nRowHeight=20\r\n"
            "[spSum_General]\r\nFontSize=0\r\nRowHeight=abc\r\n";
    writeFile(path(), text);

    TestListForm f;
    f.fill({{"a"}}, 10);
    // A second grid on the same form, spSum, whose own section holds a zero font size and a row
    // height that is no number.
    auto *sum = new SpreadGrid(f.form.get());
    sum->setObjectName("spSum");
    sum->sheet()->setMaxCols(10);
    // Design values are read before loading, so the comparison holds whatever the defaults are.
    const double sumFont = sum->sheet()->fontSize(1, 1);
    const double sumRow = sum->sheet()->rowHeight(-1);
    const double rowHeaderWidth = f.grid->sheet()->colWidth(0);
    LoadFormIni(f.form.get());

    SpreadModel *m = f.grid->sheet();
    for (int c = 1; c <= 10; ++c)
        EXPECT_EQ(m->colWidth(c), c + 0.5) << c;
    EXPECT_EQ(m->maxCols(), 10) << "stored columns 11 and 12 add nothing";
    // Key 0 is not applied, and the row header keeps its width.
    EXPECT_EQ(m->colWidth(0), rowHeaderWidth);
    EXPECT_EQ(m->fontSize(1, 1), 11);
    // The stored font size reaches the header cells of row 0 as well as the data cells. The row
    // height applies to data rows only, and row 0 stays at 22.
    EXPECT_EQ(m->fontSize(3, 0), 11);
    EXPECT_EQ(m->rowHeight(1), 20);
    EXPECT_EQ(m->rowHeight(0), 22);
    // Values of 0 or no number leave the other grid as designed.
    EXPECT_EQ(sum->sheet()->fontSize(1, 1), sumFont);
    EXPECT_EQ(sum->sheet()->rowHeight(-1), sumRow);
}

// A damaged or hostile layout file: values beyond what a screen or a font can
// hold are skipped (values are read with room for 9 characters, so
// 99999999999 arrives as 999999999), the largest sane ones are taken.
TEST_F(LayoutTest, StoredValuesOutsideAScreenOrAFontAreSkipped)
{
    const struct {
        const char *name;
        const char *key;
        const char *value;
        int expected; // the window's pixels, or -1 when the value is skipped
    } windowCases[] = {
        {"width of 999999999 twips", "Width", "99999999999", -1},
        {"width 1e308", "Width", "1e308", -1},
        {"width one pixel over", "Width", "1500015", -1},
        {"width under a pixel", "Width", "7", -1},
        {"largest width", "Width", "1500000", 100000},
        {"height 1e308", "Height", "1e308", -1},
        {"height 1e9", "Height", "1e9", -1},
        {"largest height", "Height", "1500000", 100000},
        {"left 1e308", "Left", "1e308", -1},
        {"left one pixel over", "Left", "1500015", -1},
        {"largest left", "Left", "1500000", 100000},
        {"top 1e308", "Top", "1e308", -1},
        {"top 999999999", "Top", "999999999", -1},
    };
    // Each case writes a file holding one key and loads it into a fresh form placed at 50,60, size
    // 300 by 200.
    for (const auto &t : windowCases) {
        SCOPED_TRACE(t.name);
        // Limits follow from 15 twips per pixel. 1500000 is 100000 pixels and is taken. 1500015 is
        // one pixel more and is refused, and 7 twips is under one pixel and is refused too.
        writeFile(path(), QStringLiteral("[FormPosition]\r\n%1=%2\r\n").arg(t.key, t.value));
        TestListForm f;
        f.form->move(50, 60);
        f.form->resize(300, 200);
        auto place = [&f] { return std::make_tuple(f.form->x(), f.form->y(), f.form->width(), f.form->height()); };
        const auto before = place();
        LoadFormIni(f.form.get());
        const QString key = QLatin1String(t.key);
        const int got = key == "Width" ? f.form->width()
                        : key == "Height" ? f.form->height()
                        : key == "Left" ? f.form->x()
                                        : f.form->y();
        // A refused value must leave the whole place unchanged, not only the one coordinate it
        // names.
        if (t.expected < 0)
            EXPECT_EQ(place(), before);
        else
            EXPECT_EQ(got, t.expected);
    }

    const struct {
        const char *name;
        const char *section; // after "spList"
        const char *key;
        const char *value;
        bool taken;
    } gridCases[] = {
        {"column width 1e308", "_ColsWidth", "1", "1e308", false},
        {"column width 999999999", "_ColsWidth", "1", "99999999999", false},
        {"column width over 2000 characters", "_ColsWidth", "1", "2001", false},
        {"widest column", "_ColsWidth", "1", "2000", true},
        {"font size 1e308", "_General", "FontSize", "1e308", false},
        {"font size over 200 points", "_General", "FontSize", "201", false},
        {"font size under a point", "_General", "FontSize", "0.5", false},
        {"largest font size", "_General", "FontSize", "200", true},
        {"row height 1e308", "_General", "RowHeight", "1e308px", false},
        {"row height over 1000 points", "_General", "RowHeight", "1001", false},
        {"row height under a point", "_General", "RowHeight", "0.5", false},
        {"highest row", "_General", "RowHeight", "1000", true},
    };
    // The grid cases probe the limits: 2000 characters of column width, 1 to 200 points of font
    // size and 1 to 1000 points of row height, with the top values taken.
    for (const auto &t : gridCases) {
        SCOPED_TRACE(t.name);
        writeFile(path(), QStringLiteral("[spList%1]\r\n%2=%3\r\n").arg(t.section, t.key, t.value));
        TestListForm f;
        f.fill({{"a"}}, 2);
        SpreadModel *m = f.grid->sheet();
        auto state = [m] { return std::make_tuple(m->colWidth(1), m->fontSize(1, 1), m->rowHeight(1)); };
        // For taken values only a change is checked, so every value at a limit must differ from
        // the design value.
        const auto before = state();
        LoadFormIni(f.form.get());
        if (t.taken)
            EXPECT_NE(state(), before);
        else
            EXPECT_EQ(state(), before);
    }
}

TEST_F(LayoutTest, AGridInAnIndexedSetUsesItsIndexInTheSection)
{
    // Both sections are present, and the indexed one must win for a grid whose Index property is
    // 2.
    writeFile(path(), "[spList_2_ColsWidth]\r\n1=17\r\n[spList_ColsWidth]\r\n1=3\r\n");
    TestListForm f;
    f.fill({{"a"}}, 1);
    f.grid->setProperty("Index", 2);
    LoadFormIni(f.form.get());
    EXPECT_EQ(f.grid->sheet()->colWidth(1), 17);
}

TEST_F(LayoutTest, AColumnWidthIsStoredTheMomentItChangesButNotForAHiddenGrid)
{
    TestListForm f;
    f.fill({{"a", "b"}}, 2);
    f.grid->sheet()->setColWidth(2, 15.25);
    // The call reports success while the form is hidden, but nothing reaches the file.
    EXPECT_TRUE(SaveSpreadColWidth(f.form.get(), f.grid, 2));
    EXPECT_FALSE(QFile::exists(path())) << "the grid is not visible";

    f.form->show();
    EXPECT_TRUE(SaveSpreadColWidth(f.form.get(), f.grid, 2));
    EXPECT_EQ(privateprofile::getString(path(), "spList_ColsWidth", "2"), "15.25");
    // The last argument gives the index, so the width lands in spList_3_ColsWidth although this
    // grid has no Index property. The stored text is QString::number of the width.
    EXPECT_TRUE(SaveSpreadColWidth(f.form.get(), f.grid, 1, QString(), 3));
    EXPECT_EQ(privateprofile::getString(path(), "spList_3_ColsWidth", "1"),
              QString::number(f.grid->sheet()->colWidth(1)));

    // The next opening takes it back.
    TestListForm reopened;
    reopened.fill({{"a", "b"}}, 2);
    LoadFormIni(reopened.form.get());
    EXPECT_EQ(reopened.grid->sheet()->colWidth(2), 15.25);
}

TEST_F(LayoutTest, GeneralKeysAndDeletion)
{
    platform::ScopedMessageRecorder boxes;
    TestListForm f;
    // General keys go to the grid's _General section and are written even though the form was
    // never shown.
    SaveSpreadIni_Gn(f.form.get(), f.grid, "RowHeight", "20");
    EXPECT_EQ(privateprofile::getString(path(), "spList_General", "RowHeight"), "20");

    // Deleting removes the form's file. A second call on a missing file and a name with path parts
    // both pass without a message box.
    DelFormIni("fTest_Admin");
    EXPECT_FALSE(QFile::exists(path()));
    DelFormIni("fTest_Admin"); // no file: nothing happens
    DelFormIni("../FormIni/fTest_Admin");
    EXPECT_TRUE(boxes->shown.isEmpty());
}

TEST_F(LayoutTest, AFailedWriteOfAGeneralKeyShowsTheErrorBox)
{
    platform::ScopedMessageRecorder boxes;
    // A file where the folder should be: nothing can be written.
    writeFile(FormIniFolder() + "_blocker", "");
    QDir(FormIniFolder()).removeRecursively();
    QFile::rename(FormIniFolder() + "_blocker", FormIniFolder());
    TestListForm f;
    SaveSpreadIni_Gn(f.form.get(), f.grid, "FontSize", "12");
    // The blocker is removed before the asserts, since an ASSERT failure returns early and
    // TearDown removes only folders.
    QFile::remove(FormIniFolder());
    ASSERT_EQ(boxes->shown.size(), 1);
    EXPECT_EQ(boxes->shown[0].text, "Error 75 (Path/File access error) in procedure SaveSpreadIni_Gn of Module modFormIni");
}
