/*
 * Checks the window that keeps a branch's special zip areas against a test database: its listing,
 * adding areas through the picker dialog, deleting with a question, printing and export, its
 * registration, and reads that fail when the path to the server breaks or goes silent. The fixture
 * works as branch 3 and opens a fresh window per test through open(), which TearDown destroys
 * before the base fixture's own teardown. Message boxes land in the fixture's box recorder,
 * started programs in `launches` and opened files in `opened`, and the helpers read the grid and
 * the table directly so each check compares the window against the stored rows.
 */
#include "zipfixture.h"

#include "common/popupnote.h"
#include "common/ui/formregistry.h"
#include "controls/spread/spreadgrid.h"
#include "grid/formini.h"
#include "grid/print/cfppreview.h"
#include "grid/print/frmspprint_preview.h"
#include "grid/print/printjob.h"
#include "platform/desktopopener.h"
#include "platform/processlauncher.h"
#include "database/lockretry.h"
#include "support/modalscript.h"
#include "support/noticetexts.h"
#include "support/unreadablepath.h"
#include "zipcode/ui/fbspecialzip.h"
#include "zipcode/ui/frmzipcode.h"
#include "zipcode/ui/frmzipcodesp.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <memory>
#include <vector>

using namespace ziptest;

namespace {

// 부산지사 (code 3) keeps 우1동 (SEQ 8452 to 8454) and 좌동 (8525).
class SpecialZipTest : public ZipRunWithDb {
protected:
    // The notice program is marked present in the launch recorder, whose started notices notices()
    // reads back.
    void SetUp() override
    {
        ZipRunWithDb::SetUp();
        g_iLOfficeCode = 3;
        ResetPopupNoteState();
        launches->present.insert(NoticeProgramPath());
    }
    void TearDown() override
    {
        // The window goes first, before the base fixture tears down what it was using.
        frm.reset();
        ZipRunWithDb::TearDown();
    }

    // Replaces any earlier window; the reference holds until the next open() or TearDown.
    fBSpecialZip &open()
    {
        frm = std::make_unique<fBSpecialZip>();
        frm->show();
        return *frm;
    }

    spread::SpreadModel &sheet() { return *frm->spList()->sheet(); }

    // Grid rows count from 1; an empty grid gives an empty list.
    QStringList column(int col)
    {
        QStringList out;
        for (int r = 1; r <= sheet().maxRows(); ++r)
            out << sheet().text(col, r);
        return out;
    }

    // Reads the table itself, not the grid, sorted and space-joined: four rows give "8452 8453
    // 8454 8525".
    QByteArray branchSeqs(int branch = 3)
    {
        QByteArray out;
        for (const auto &row : db.rows("SELECT zipseq FROM specialzip WHERE c_loffice = " + QByteArray::number(branch)
                                       + " ORDER BY zipseq"))
            out += row.value(0) + ' ';
        return out.trimmed();
    }

    QStringList notices()
    {
        return startedNoticeTexts(*launches);
    }

    platform::ScopedLaunchRecorder launches;
    platform::ScopedOpenRecorder opened;
    std::unique_ptr<fBSpecialZip> frm;
};

} // namespace

TEST_F(SpecialZipTest, ListsTheBranchAreasByZipCodeAndLeavesOutVanishedRows)
{
    VDZ_REQUIRE_ZIP_FILE();
    // 999999 has no area in the zip file and the branch 2 row belongs to another branch, so
    // neither is listed.
    ASSERT_TRUE(db.exec("INSERT INTO specialzip (c_loffice, zipseq) VALUES (3, 999999), (2, 1)"));
    fBSpecialZip &w = open();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("특수지역우편번호 등록"));
    EXPECT_EQ(column(1), (QStringList{"612-818", "612-819", "612-820", "612-835"}));
    EXPECT_EQ(column(6), (QStringList{"8452", "8453", "8454", "8525"}));
    EXPECT_EQ(sheet().text(4, 4), QStringLiteral("좌동"));
    EXPECT_TRUE(sheet().colHidden(6));
    // The last of the four rows is active after the listing.
    EXPECT_EQ(w.spList()->activeRow(), 4);
    EXPECT_EQ(w.spList()->activeCol(), 1);
    EXPECT_EQ(w.cmbSearch()->currentText(), QStringLiteral("전체"));
    EXPECT_TRUE(boxTexts().isEmpty()) << boxTexts().join(QLatin1Char('|')).toStdString();
    // The vanished entry stays in the table.
    EXPECT_EQ(branchSeqs(), QByteArray("8452 8453 8454 8525 999999"));
}

TEST_F(SpecialZipTest, ABranchWithoutEntriesListsNothingAndHasNothingToDelete)
{
    g_iLOfficeCode = 2;
    fBSpecialZip &w = open(); // no file needed: nothing is looked up
    EXPECT_EQ(sheet().maxRows(), 0);
    // With no rows, F3 asks nothing about deleting and F4 only says a row must be chosen first.
    QTest::keyClick(w.spList(), Qt::Key_F3);
    EXPECT_TRUE(boxTexts().filter(QStringLiteral("삭제")).isEmpty());
    QTest::keyClick(w.spList(), Qt::Key_F4);
    EXPECT_EQ(boxes->lastText(), QStringLiteral("먼저 그리드에서 삭제할 자료를 선택하세요."));
    EXPECT_EQ(boxes->shown.last().title, QStringLiteral("FennaroVadidezu"));
}

TEST_F(SpecialZipTest, PickedRowsAreAddedAtTheEndAndListedOnesSkippedSilently)
{
    VDZ_REQUIRE_ZIP_FILE();
    fBSpecialZip &w = open();
    QStringList picked, pickedZips;
    // Rows are added in the picker's row order, not click order: they are clicked bottom first,
    // yet `picked`, gathered top down, is what the grid must end with.
    whenModal<frmZipcodeSP>([&](frmZipcodeSP *dlg) {
        EXPECT_EQ(dlg->cmbSearch()->currentText(), QStringLiteral("동/면"));
        dlg->txtinput()->setText(QStringLiteral("우"));
        QTest::keyClick(dlg->txtinput(), Qt::Key_Return);
        spread::SpreadGrid *grid = dlg->spList();
        // 우1동 8452 is listed already; two rows that are not, clicked bottom first.
        QList<int> rows, fresh;
        for (int r = 1; r <= grid->sheet()->maxRows(); ++r) {
            const int seq = grid->sheet()->text(6, r).toInt();
            if (seq == 8452)
                rows << r;
            else if (seq != 8453 && seq != 8454 && seq != 8525 && fresh.size() < 2)
                fresh << r;
        }
        rows += fresh;
        ASSERT_EQ(rows.size(), 3);
        for (int i = rows.size() - 1; i >= 0; --i)
            grid->setSelModeSelected(rows[i], true);
        for (int r : rows)
            if (grid->sheet()->text(6, r) != QStringLiteral("8452")) {
                picked << grid->sheet()->text(6, r);
                pickedZips << grid->sheet()->text(1, r);
            }
        QTest::mouseClick(dlg->btnSel(), Qt::LeftButton);
    });
    QTest::keyClick(w.spList(), Qt::Key_F2);
    ASSERT_EQ(picked.size(), 2);
    EXPECT_EQ(column(6), (QStringList{"8452", "8453", "8454", "8525"} + picked));
    EXPECT_TRUE(boxTexts().isEmpty()) << boxTexts().join(QLatin1Char('|')).toStdString();
    // Four listed plus two picked; the already listed 8452 added no row and no box.
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM specialzip WHERE c_loffice = 3"), "6");

    // The same row again: nothing added, nothing said.
    whenModal<frmZipcodeSP>([&](frmZipcodeSP *dlg) {
        // A code search on the zip's digits, even with the second search kind chosen.
        dlg->cmbSearch()->setCurrentIndex(1); // 구/군, which a code search ignores
        dlg->txtinput()->setText(QString(pickedZips.first()).remove(QLatin1Char('-')));
        QTest::keyClick(dlg->txtinput(), Qt::Key_F5);
        spread::SpreadGrid *grid = dlg->spList();
        for (int r = 1; r <= grid->sheet()->maxRows(); ++r)
            if (grid->sheet()->text(6, r) == picked.first())
                grid->setSelModeSelected(r, true);
        QTest::mouseClick(dlg->btnSel(), Qt::LeftButton);
    });
    QTest::mouseClick(w.btnRecAdd(), Qt::LeftButton);
    EXPECT_EQ(sheet().maxRows(), 6);
    EXPECT_TRUE(boxTexts().isEmpty());
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM specialzip WHERE c_loffice = 3"), "6");

    // The next listing puts them in their place by zip code.
    QTest::keyClick(w.spList(), Qt::Key_F5);
    QStringList zips = column(1);
    QStringList sorted = zips;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(zips, sorted);
}

TEST_F(SpecialZipTest, PickedRowsWhoseFieldsHoldSeparatorsAddTheirOwnSeq)
{
    VDZ_REQUIRE_ZIP_FILE();
    fBSpecialZip &w = open();
    QStringList seqs;
    whenModal<frmZipcodeSP>([&](frmZipcodeSP *dlg) {
        dlg->txtinput()->setText(QStringLiteral("좌"));
        QTest::keyClick(dlg->txtinput(), Qt::Key_Return);
        spread::SpreadModel *rows = dlg->spList()->sheet();
        // Two rows not on the list yet, as a zip-code file might hold them:
        // BUNJI "1;5" and "산|3". A SEQ as small as 5 is another row of Post.
        QList<int> fresh;
        // The first two rows other than 8525; editing their fifth column shows the add stores each
        // row's own text and SEQ even when the text holds ';' or '|'.
        for (int r = 1; r <= rows->maxRows() && fresh.size() < 2; ++r) {
            if (rows->text(6, r) != QStringLiteral("8525"))
                fresh << r;
        }
        ASSERT_EQ(fresh.size(), 2);
        rows->setText(5, fresh[0], QStringLiteral("1;5"));
        rows->setText(5, fresh[1], QStringLiteral("산|3"));
        for (int r : fresh) {
            seqs << rows->text(6, r);
            dlg->spList()->setSelModeSelected(r, true);
        }
        QTest::mouseClick(dlg->btnSel(), Qt::LeftButton);
    });
    QTest::mouseClick(w.btnRecAdd(), Qt::LeftButton);
    ASSERT_EQ(seqs.size(), 2);
    EXPECT_EQ(column(6), (QStringList{"8452", "8453", "8454", "8525"} + seqs));
    EXPECT_EQ(column(5).mid(4), (QStringList{QStringLiteral("1;5"), QStringLiteral("산|3")}));
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM specialzip WHERE c_loffice = 3 AND zipseq IN (" + seqs.join(',').toLatin1()
                       + ")"),
              "2");
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM specialzip WHERE c_loffice = 3"), "6");
    EXPECT_TRUE(boxTexts().isEmpty()) << boxTexts().join(QLatin1Char('|')).toStdString();
}

TEST_F(SpecialZipTest, DeleteAsksWithYesAsDefaultAndWarnsWhenTheRowIsGone)
{
    VDZ_REQUIRE_ZIP_FILE();
    fBSpecialZip &w = open();
    // Column 1, row 2 is 8453; the first F4 answered No keeps all four rows.
    w.spList()->setActiveCell(1, 2);
    boxes->answerNext(platform::IdNo);
    QTest::keyClick(w.spList(), Qt::Key_F4);
    EXPECT_EQ(sheet().maxRows(), 4);

    QTest::keyClick(w.spList(), Qt::Key_F4); // Enter's answer: the default
    ASSERT_EQ(boxes->shown.size(), 2);
    EXPECT_EQ(boxes->lastText(), QStringLiteral("선택된 자료를 정말로 삭제 하시겠습니까?"));
    EXPECT_EQ(boxes->shown.last().title, QStringLiteral("삭제"));
    // Button 1 is the default, so a press without an answer deletes 8453, leaving three rows and
    // one notice.
    EXPECT_EQ(boxes->shown.last().defaultButton, 1);
    EXPECT_EQ(column(6), (QStringList{"8452", "8454", "8525"}));
    EXPECT_EQ(branchSeqs(), QByteArray("8452 8454 8525"));
    EXPECT_EQ(notices(), QStringList{QStringLiteral("자료를 삭제하였습니다.")});

    // Another workstation deleted it meanwhile.
    ASSERT_TRUE(db.exec("DELETE FROM specialzip WHERE c_loffice = 3 AND zipseq = 8452"));
    w.spList()->setActiveCell(1, 1);
    QTest::keyClick(w.spList(), Qt::Key_F4);
    EXPECT_EQ(boxes->lastText(), QStringLiteral("코드[8452]에 해당하는 자료를 삭제 할 수 없습니다.\r\n\r\n"
                                                "이미 삭제되었거나, 삭제할 수 없는 경우가 발생했습니다."));
    EXPECT_EQ(boxes->shown.last().icon, platform::MsgIcon::Warning);
    // The failed delete only warns; the grid keeps its three rows.
    EXPECT_EQ(sheet().maxRows(), 3);
}

TEST_F(SpecialZipTest, PrintsLandscapeExportsAndKeepsItsLayout)
{
    VDZ_REQUIRE_ZIP_FILE();
    CreateSpreadPreview(g_sAppTitle);
    g_sPrintHeadLeft = QStringLiteral("부산지사");
    fBSpecialZip &w = open();
    bool previewShown = false;
    // Fires once the preview's modal loop is running, reads whether it is shown and closes it, so
    // F7 returns.
    QTimer::singleShot(0, [&] {
        FrmSPPrint_Preview *p = FrmSPPrint_Preview::instance();
        previewShown = p && p->isVisible();
        if (p)
            p->reject();
    });
    QTest::keyClick(w.spList(), Qt::Key_F7);
    ReleaseSpreadPreview();
    EXPECT_TRUE(previewShown);
    EXPECT_EQ(g_sPrintRegKey, QStringLiteral("fBSpecialZip"));
    const spread::PrintSettings &ps = sheet().printSettings();
    EXPECT_EQ(ps.orientation, 2);
    // Margins in twips: 0.3 inch is 432, 0.2 inch is 288.
    EXPECT_DOUBLE_EQ(ps.marginLeft, 0.3 * 1440);
    EXPECT_DOUBLE_EQ(ps.marginRight, 0.2 * 1440);
    EXPECT_TRUE(ps.header.contains(QStringLiteral("특수지역우편번호 등록")));

    boxes->answerNext(platform::IdYes);
    QTest::keyClick(w.spList(), Qt::Key_F8);
    ASSERT_EQ(opened->files.size(), 1);

    // The window's size changed, so closing it writes its layout file.
    w.resize(w.width() + 40, w.height() + 30);
    w.close();
    EXPECT_TRUE(QFileInfo::exists(FormIniPath(QStringLiteral("fBSpecialZip"))));
}

TEST_F(SpecialZipTest, InstallRegistersTheWindowAndThePicker)
{
    EXPECT_TRUE(FormRegistry::instance().isRegistered(QStringLiteral("fBSpecialZip")));
    const std::unique_ptr<ZipcodePicker> picker = NewZipcodePicker();
    EXPECT_NE(dynamic_cast<frmZipcode *>(picker.get()), nullptr);
}

// The branch's areas cannot be read at 조회, or the count that keeps a
// picked area from being added twice cannot be made (the path to the
// server broke or went silent there, and stays down): one box, the list
// empty rather than stale after a failed listing, nothing added after a
// failed count; 조회 once the path is back lists them again.
TEST_F(SpecialZipTest, AreasOrACountThatCannotBeReadListOrAddNothing)
{
    VDZ_REQUIRE_ZIP_FILE();
    // The program reconnects through the relays, so the test can break its path to the server at a
    // chosen statement.
    UnreadablePath path(TestDatabase::port());
    ASSERT_NE(path.port(), 0);
    DBClose();
    ASSERT_TRUE(connectTestDatabase(db, *boxes, path.port()));
    const QStringList listed{"8452", "8453", "8454", "8525"};
    // A picked 우 area the branch does not have yet.
    const auto pickOne = modal::run([](QWidget *window) {
        auto *dlg = qobject_cast<frmZipcodeSP *>(window);
        ASSERT_NE(dlg, nullptr);
        dlg->txtinput()->setText(QStringLiteral("우"));
        QTest::keyClick(dlg->txtinput(), Qt::Key_Return);
        spread::SpreadGrid *grid = dlg->spList();
        for (int r = 1; r <= grid->sheet()->maxRows(); ++r) {
            if (!QStringList{"8452", "8453", "8454", "8525"}.contains(grid->sheet()->text(6, r))) {
                grid->setSelModeSelected(r, true);
                break;
            }
        }
        QTest::mouseClick(dlg->btnSel(), Qt::LeftButton);
    });
    // Each case names the statement to fail, the key that runs it, the windows that key opens
    // first, the box expected and the grid left after.
    const struct {
        const char *name;
        QByteArray statement;
        int key;
        std::vector<modal::Step> before; // the windows the key opens first
        QString box;
        QStringList after;
    } cases[] = {
        {"the listing", "SELECT zipseq FROM specialzip", Qt::Key_F5, {}, LostConnectionNotReadText(), {}},
        // In the add's own scope, which has taken the branch's row shared.
        {"the count before an add", "SELECT COUNT(*) FROM specialzip", Qt::Key_F2, {pickOne},
         LostConnectionNotSavedText(), listed},
    };
    fBSpecialZip &w = open();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Both ways on every case, not only the ones ways() would pick.
        for (const UnreadablePath::How how : {UnreadablePath::Cut, UnreadablePath::Silent}) {
            SCOPED_TRACE(UnreadablePath::name(how));
            // Runs while the path still passes, so each round starts from a full listing, which
            // also shows the previous round's passAgain() restored the path.
            QTest::keyClick(w.spList(), Qt::Key_F5);
            ASSERT_EQ(column(6), listed);
            {
                // Real boxes, answered by the script, since the layer's box comes from a read that
                // failed; the box recorder must stay empty.
                modal::ScopedRealMessageBoxes real;
                modal::Script script;
                if (!c.before.empty())
                    script.then(c.before);
                script.then({modal::click(QStringLiteral("확인"))});
                path.at(how, c.statement);
                modal::press(w.spList(), c.key);
                // The windows opened first, then exactly one box.
                ASSERT_EQ(script.opened().size(), int(c.before.size()) + 1);
                EXPECT_EQ(script.opened().last(), QStringLiteral("box: ") + c.box);
                EXPECT_EQ(script.unused(), 0);
            }
            // A failed listing leaves the grid empty; a failed count leaves the four rows with
            // nothing added.
            EXPECT_EQ(column(6), c.after);
            // Neither failure changes the stored rows.
            EXPECT_EQ(branchSeqs(), QByteArray("8452 8453 8454 8525"));
            EXPECT_TRUE(boxTexts().isEmpty()) << boxTexts().join(QLatin1Char('|')).toStdString();
            path.passAgain();
        }
    }
}
