/*
 * Tests the single-pick zip-code dialog frmZipcode and SearchZipCode against a copy of the real
 * zip-code file and the demo database that ZipRunWithDb opens before each case. Each case counts
 * its expected hits straight from the file with countRows, then compares them with what InitForm
 * puts in the grid, what SearchZipCode returns and which message boxes the recorder caught.
 * InitForm returns 0, 1 or 2 by hit count, or NotRead when the branch's areas cannot be read;
 * g_iLOfficeCode picks the branch whose specialzip rows confine the search. Interactive cases
 * drive the shown dialog with key and mouse events, and whenModal answers the dialog that
 * SearchZipCode opens.
 */
#include "zipfixture.h"

#include "common/ui/zipcodeinput.h"
#include "controls/spread/spreadgrid.h"
#include "database/lockretry.h"
#include "support/modalscript.h"
#include "support/unreadablepath.h"
#include "zipcode/ui/frmzipcode.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace ziptest;

namespace {

class ZipLookupTest : public ZipRunWithDb {
protected:
    // Reads column 1 of each grid row from row 1 to maxRows, so the list keeps the order the
    // dialog shows; it is empty when the grid has no rows.
    QStringList zipsShown(frmZipcode &f)
    {
        QStringList out;
        for (int r = 1; r <= f.spList()->sheet()->maxRows(); ++r)
            out << f.spList()->sheet()->text(1, r);
        return out;
    }
};

// Maps a hit count to the value InitForm should return: 0 for none, 1 for exactly one, 2 for
// several, so 5 hits give 2.
int expectedResult(int hits)
{
    return hits == 0 ? 0 : hits == 1 ? 1 : 2;
}

} // namespace

TEST_F(ZipLookupTest, FindsByNeighbourhoodPrefixAndByCodeWithOrWithoutTheDash)
{
    VDZ_REQUIRE_ZIP_FILE();
    struct Case {
        const char *name;
        QString text;
        // The row filter that counts hits by hand; the short-number filter passes no row, because
        // "12" is searched as a code and matches nothing.
        std::function<bool(const MdbTableData &, int)> pass;
    } cases[] = {
        {"prefix", QStringLiteral("개포"),
         [](const MdbTableData &t, int r) { return cell(t, r, "DONG").startsWith(QStringLiteral("개포")); }},
        {"code", QStringLiteral("791-941"),
         [](const MdbTableData &t, int r) { return cell(t, r, "ZIPCODE") == QStringLiteral("791-941"); }},
        {"code without dash", QStringLiteral("791941"),
         [](const MdbTableData &t, int r) { return cell(t, r, "ZIPCODE") == QStringLiteral("791-941"); }},
        {"single code", QStringLiteral("135080"),
         [](const MdbTableData &t, int r) { return cell(t, r, "ZIPCODE") == QStringLiteral("135-080"); }},
        {"short number", QStringLiteral("12"), [](const MdbTableData &, int) { return false; }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Counted from the file itself, so the expected count does not depend on the dialog's own
        // query.
        const int hits = countRows(c.pass);
        // A fresh dialog for each case, so no grid rows carry over from the one before.
        frmZipcode f;
        EXPECT_EQ(f.InitForm(c.text), expectedResult(hits));
        EXPECT_EQ(f.spList()->sheet()->maxRows(), hits);
        QStringList zips = zipsShown(f);
        QStringList sorted = zips;
        std::sort(sorted.begin(), sorted.end());
        // Comparing with a sorted copy requires the grid to list its hits in ascending zip order.
        EXPECT_EQ(zips, sorted);
        if (hits == 1) {
            // Of these cases only "single code" has exactly one hit, and Post then gives the code
            // in its dashed form.
            EXPECT_EQ(f.Post(), QStringLiteral("135-080"));
        }
    }
    // Proves the code cases cover several rows, so the dashed and bare inputs are not passing on a
    // single row.
    EXPECT_GT(countRows([](const MdbTableData &t, int r) { return cell(t, r, "ZIPCODE") == QStringLiteral("791-941"); }), 1);
    // A name that merely contains the text further on is not found.
    EXPECT_GT(countRows([](const MdbTableData &t, int r) {
                  const QString d = cell(t, r, "DONG");
                  // Such rows exist in the file, so the prefix case's count shows they were left
                  // out rather than absent.
                  return d.contains(QStringLiteral("개포")) && !d.startsWith(QStringLiteral("개포"));
              }),
              0);
    // None of the searches above may have raised a box.
    EXPECT_TRUE(boxTexts().isEmpty()) << boxTexts().join(QLatin1Char('|')).toStdString();
}

TEST_F(ZipLookupTest, ABranchWithSpecialAreasFindsOnlyThem)
{
    VDZ_REQUIRE_ZIP_FILE();
    g_iLOfficeCode = 3; // 부산지사: 우1동 (three rows) and 좌동
    frmZipcode several;
    // Three rows match inside the branch's areas, so InitForm reports several hits, and only those
    // rows show, in zip order.
    EXPECT_EQ(several.InitForm(QStringLiteral("우")), 2);
    EXPECT_EQ(zipsShown(several), (QStringList{"612-818", "612-819", "612-820"}));

    QString zip, addr;
    // A single hit returns true without showing the dialog and fills the zip and the address
    // joined by spaces.
    EXPECT_TRUE(SearchZipCode(QStringLiteral("좌"), zip, addr));
    EXPECT_EQ(zip, QStringLiteral("612-835"));
    EXPECT_EQ(addr, QStringLiteral("부산 해운대구 좌동"));

    // In Post, but outside the areas.
    EXPECT_FALSE(SearchZipCode(QStringLiteral("135-080"), zip, addr));
    // The not-found box is the only one raised by the failed search.
    EXPECT_EQ(boxTexts(), QStringList{QStringLiteral("해당 주소를 찾을 수 없습니다.")});
    EXPECT_EQ(boxes->shown.last().title, QStringLiteral("Vadidezu"));
}

TEST_F(ZipLookupTest, UnreadableAreasShowNothingRatherThanEverything)
{
    VDZ_REQUIRE_ZIP_FILE();
    g_iLOfficeCode = 3;
    // Without the specialzip table the branch's area query fails.
    ASSERT_TRUE(db.exec("DROP TABLE specialzip"));
    frmZipcode f;
    // The search is not run on the whole file when the areas cannot be read: InitForm reports
    // NotRead and the grid stays empty.
    EXPECT_EQ(f.InitForm(QStringLiteral("135-080")), ZipcodePicker::NotRead);
    EXPECT_EQ(f.spList()->sheet()->maxRows(), 0);
    ASSERT_EQ(boxTexts().size(), 1); // the database layer's box alone
}

// The branch's areas cannot be read (the path to the server broke or went
// silent there, and stays down): the search was not made, so no box says
// the address was not found, from the fields' zip button or in the shown
// window; the layer's box says it once. Once the path is back it finds.
TEST_F(ZipLookupTest, AreasThatCannotBeReadAreNoAddressNotFound)
{
    VDZ_REQUIRE_ZIP_FILE();
    g_iLOfficeCode = 3; // 부산지사: 좌동 among its areas
    // Connection 0 is reopened through this path so that a chosen query can be cut or left
    // unanswered while the others pass.
    UnreadablePath path(TestDatabase::port());
    ASSERT_NE(path.port(), 0);
    DBClose();
    ASSERT_TRUE(connectTestDatabase(db, *boxes, path.port()));
    // The one box each failure may raise, as the script records it.
    const QStringList notRead{QStringLiteral("box: ") + LostConnectionNotReadText()};
    const QByteArray areas = "SELECT zipseq FROM specialzip";
    for (const UnreadablePath::How how : {UnreadablePath::Cut, UnreadablePath::Silent}) {
        SCOPED_TRACE(UnreadablePath::name(how));
        QString zip, addr;
        {
            // Real boxes, so the script can click 확인 and record the box's text.
            modal::ScopedRealMessageBoxes real;
            modal::Script script;
            script.then({modal::click(QStringLiteral("확인"))});
            // Arms the failure for the next area query only.
            path.at(how, areas);
            EXPECT_FALSE(SearchZipCode(QStringLiteral("좌"), zip, addr));
            EXPECT_EQ(script.opened(), notRead);
        }
        // The failed search leaves the zip unset.
        EXPECT_TRUE(zip.isEmpty());
        // Restores the path so the dialog can load and search.
        path.passAgain();

        frmZipcode f;
        // With no text InitForm returns 2, the value under which the dialog is shown.
        ASSERT_EQ(f.InitForm(), 2);
        f.show();
        f.txtinput()->setText(QStringLiteral("좌"));
        f.txtinput()->setFocus();
        QTest::keyClick(f.txtinput(), Qt::Key_Return);
        // One hit through the working path shows the dialog searches before the failure is armed.
        ASSERT_EQ(f.spList()->sheet()->maxRows(), 1);
        f.txtinput()->setFocus();
        {
            modal::ScopedRealMessageBoxes real;
            modal::Script script;
            // The script first releases the Return that modal::press pressed, then clicks 확인 on
            // the box.
            script.then({modal::releaseKey(Qt::Key_Return), modal::click(QStringLiteral("확인"))});
            path.at(how, areas);
            modal::press(f.txtinput(), Qt::Key_Return);
            EXPECT_EQ(script.opened(), notRead);
            // Every scripted step ran.
            EXPECT_EQ(script.unused(), 0);
        }
        // The failed search clears the earlier hit from the grid instead of keeping it.
        EXPECT_EQ(f.spList()->sheet()->maxRows(), 0);
        EXPECT_TRUE(f.isVisible());
        path.passAgain();

        QTest::keyClick(f.txtinput(), Qt::Key_Return);
        // The same key press finds the row again once the path passes.
        EXPECT_EQ(f.spList()->sheet()->maxRows(), 1);
        EXPECT_TRUE(boxTexts().isEmpty()) << boxTexts().join(QLatin1Char('|')).toStdString();
    }
}

TEST_F(ZipLookupTest, ZipButtonsInARowReadTheFileOnce)
{
    VDZ_REQUIRE_ZIP_FILE();
    QString zip, addr;
    // The first search opens the zip connection while the file is still whole.
    ASSERT_TRUE(SearchZipCode(QStringLiteral("135-080"), zip, addr));
    // The file changes under the run: the connection of the first search
    // answers from what it read.
    {
        QFile f(zipcode::ZipFilePath());
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // Overwrites the file with as many 'x' bytes as it holds, so reopening it could not read
        // the table.
        f.write(QByteArray(static_cast<int>(f.size()), 'x'));
    }
    // Two searches in a row, both with the bare digits, must still find the code.
    for (int i = 0; i < 2; ++i) {
        zip.clear();
        EXPECT_TRUE(SearchZipCode(QStringLiteral("135080"), zip, addr));
        EXPECT_EQ(zip, QStringLiteral("135-080"));
    }
    EXPECT_TRUE(boxTexts().isEmpty()) << boxTexts().join(QLatin1Char('|')).toStdString();
}

// What a user sees, search by search (the README tells it): the file's
// path once a run, then on every search the failed query and the search's
// own "not found".
TEST_F(ZipLookupTest, AMissingFileIsToldOnceARun)
{
    QString zip, addr;
    const QString warning = QStringLiteral("우편번호 DB를 찾을 수 없습니다.\r\n") + zipcode::ZipFilePath();
    const QString notFound = QStringLiteral("해당 주소를 찾을 수 없습니다.");
    // Three searches in one run: only the first shows the file's path warning.
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // Each pass looks only at the boxes its own search raised.
        boxes->shown.clear();
        EXPECT_FALSE(SearchZipCode(QStringLiteral("135-080"), zip, addr));
        QStringList seen;
        for (const platform::MessageBoxRequest &b : boxes->shown)
            seen << b.title + QLatin1Char(':') + b.text.section(QLatin1Char('\r'), 0, 0);
        QStringList expected{QStringLiteral("MDB 오류:Data Base MDB가 선언되지 않았습니다."),
                             QStringLiteral("Vadidezu:") + notFound};
        if (i == 0)
            expected.prepend(QStringLiteral("Vadidezu:우편번호 DB를 찾을 수 없습니다."));
        EXPECT_EQ(seen, expected) << seen.join(QLatin1Char('|')).toStdString();
        if (i == 0 && !boxes->shown.isEmpty()) {
            // The first box carries the full path after its line break, as a warning.
            EXPECT_EQ(boxes->shown.first().text, warning);
            EXPECT_EQ(boxes->shown.first().icon, platform::MsgIcon::Warning);
        }
        // The failed query's own text follows its line.
        if (boxes->shown.size() >= 2) {
            // The second-last box is the database error, whose text holds the failed SELECT.
            EXPECT_TRUE(boxes->shown[boxes->shown.size() - 2].text.contains(QStringLiteral("SELECT")));
        }
    }
}

TEST_F(ZipLookupTest, SearchAndSelectCommandsInTheShownDialog)
{
    VDZ_REQUIRE_ZIP_FILE();
    frmZipcode f;
    // Without text InitForm returns 2 and fills nothing.
    ASSERT_EQ(f.InitForm(), 2);
    f.show();
    EXPECT_TRUE(f.txtinput()->hasFocus() || !QApplication::focusWidget());

    // F5 with an empty input asks for a search word with an information box.
    QTest::keyClick(f.txtinput(), Qt::Key_F5);
    EXPECT_EQ(boxes->lastText(), QStringLiteral("검색어를 입력하세요."));
    EXPECT_EQ(boxes->shown.last().icon, platform::MsgIcon::Information);

    f.txtinput()->setText(QStringLiteral("없는동"));
    QTest::keyClick(f.txtinput(), Qt::Key_Return);
    // A name with no rows raises a not-found box quoting the typed text.
    EXPECT_EQ(boxes->lastText(), QStringLiteral("'없는동' 를 찾을 수 없습니다."));

    QTest::mouseClick(f.btnSel(), Qt::LeftButton);
    // Select with no rows asks for a pick from the list and leaves the dialog open.
    EXPECT_EQ(boxes->lastText(), QStringLiteral("리스트에서 선택하세요."));
    EXPECT_TRUE(f.isVisible());

    f.txtinput()->setText(QStringLiteral("개포1"));
    QTest::keyClick(f.txtinput(), Qt::Key_Return);
    ASSERT_GE(f.spList()->sheet()->maxRows(), 2);
    // The expected Post is row 2's zip, and the expected Addr joins columns 2 to 4 with single
    // spaces.
    const QString second = f.spList()->sheet()->text(1, 2);
    const QString addr = f.spList()->sheet()->text(2, 2) + QLatin1Char(' ') + f.spList()->sheet()->text(3, 2)
                         + QLatin1Char(' ') + f.spList()->sheet()->text(4, 2);
    f.spList()->setActiveCell(1, 2);
    // Return on the grid picks the active row, accepts the dialog and hides it.
    QTest::keyClick(f.spList(), Qt::Key_Return);
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(f.result(), QDialog::Accepted);
    EXPECT_EQ(f.Post(), second);
    EXPECT_EQ(f.Addr(), addr);
}

TEST_F(ZipLookupTest, SeveralHitsAreOfferedAndThePickComesBack)
{
    VDZ_REQUIRE_ZIP_FILE();
    QString picked;
    // whenModal runs the lambda once the dialog is open modally, while SearchZipCode waits on it.
    whenModal<frmZipcode>([&](frmZipcode *f) {
        picked = f->spList()->sheet()->text(1, 3);
        spread::SpreadGrid *grid = f->spList();
        // Model index (2, 1) is taken as the same row that text(1, 3) reads, so the double click
        // picks the zip noted above.
        const QRect cell = grid->visualRect(grid->sheet()->index(2, 1));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    });
    QString zip, addr;
    // Several hits open the dialog, and the pick comes back as the result.
    EXPECT_TRUE(SearchZipCode(QStringLiteral("개포"), zip, addr));
    EXPECT_EQ(zip, picked);

    // Closed without a pick.
    whenModal<frmZipcode>([](frmZipcode *f) { QTest::keyClick(f, Qt::Key_Escape); });
    zip.clear();
    // An empty search opens the dialog; closing it with Escape returns false and leaves zip empty.
    EXPECT_FALSE(SearchZipCode(QString(), zip, addr));
    EXPECT_TRUE(zip.isEmpty());
}
