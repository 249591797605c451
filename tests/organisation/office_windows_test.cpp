/*
 * Drives the branch and store windows through their widgets against a test database. It covers the
 * list windows, their add and edit dialogs, the pickers, zip lookups, field layout on focus
 * changes, role restrictions, reference-checked deletes, and saves whose commit a relay cuts.
 * OfficeWindowTest installs ZipPickerStandIn through the zip picker factory for each test and
 * restores the previous factory afterwards. The fixture owns the list windows in unique_ptrs, and
 * dialogs are shown without going modal so the test can type and click into them. Message boxes go
 * to the fixture's boxes, which record their texts and can be given the next answer.
 */
#include "officefixture.h"

#include "organisation/install.h"
#include "organisation/ui/fboffice2_admin.h"
#include "organisation/ui/fboffice2_save.h"
#include "organisation/ui/fboffice2_search.h"
#include "organisation/ui/fboffice_admin.h"
#include "organisation/ui/fboffice_save.h"
#include "organisation/ui/fboffice_search.h"

#include "common/zipcodepicker.h"
#include "controls/date/datefield.h"
#include "controls/spread/spreadgrid.h"
#include "controls/spread/spreadmodel.h"
#include "grid/spreadhelpers.h"
#include "shell/searchorregister.h"
#include "database/lockretry.h"
#include "support/commitcut.h"
#include "support/connecteddb.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

using namespace officetest;

namespace {

QStringList comboItems(const QComboBox *cmb)
{
    QStringList out;
    for (int i = 0; i < cmb->count(); ++i)
        out << cmb->itemText(i);
    return out;
}

// Rows run from 1 to maxRows; col is the sheet's 1-based column.
QStringList gridColumn(spread::SpreadGrid *grid, int col)
{
    QStringList out;
    for (int r = 1; r <= grid->sheet()->maxRows(); ++r)
        out << grid->sheet()->text(col, r);
    return out;
}

// Counts the modal windows that open while fn runs and closes each one, so a
// window that should not open never hangs the test.
int modalsDuring(const std::function<void()> &fn)
{
    int seen = 0;
    // The timer only fires while fn spins an event loop, such as a modal window's exec; each tick
    // closes the visible active modal, which lets that exec return and fn go on.
    QTimer timer;
    timer.setInterval(5);
    QObject::connect(&timer, &QTimer::timeout, [&seen] {
        if (QWidget *w = QApplication::activeModalWidget(); w && w->isVisible()) {
            ++seen;
            w->close();
        }
    });
    timer.start();
    fn();
    // The QTimer is destroyed at return, which stops it, so no tick outlives fn.
    return seen;
}

void pressKey(QWidget *w, Qt::Key key)
{
    QTest::keyClick(w, key);
}

// The zip-code window as the dialogs meet it: answers every search with its
// fixed result and notes what it was asked.
struct ZipStandIn {
    // The value InitForm returns; OneFound also marks the pick as made.
    quint8 result = ZipcodePicker::OneFound;
    QString post = QStringLiteral("135-080");
    QString addr = QString::fromUtf8("서울 강남구 역삼동");
    // Every search text InitForm received, in order.
    QStringList searched;
};

class ZipPickerStandIn : public ZipcodePicker {
public:
    // Holds a reference, so the ZipStandIn must outlive the picker; the fixture's zip member does.
    explicit ZipPickerStandIn(ZipStandIn &books) : m_books(books) {}
    quint8 InitForm(const QString &sData) override
    {
        m_books.searched << sData;
        // Only OneFound picks at once; PickNeeded waits for ShowModal, and NotFound leaves Post
        // and Addr empty.
        if (m_books.result == OneFound)
            m_picked = true;
        return m_books.result;
    }
    // Stands for the user choosing an entry, without opening any window.
    void ShowModal(QWidget *) override { m_picked = true; }
    QString Post() const override { return m_picked ? m_books.post : QString(); }
    QString Addr() const override { return m_picked ? m_books.addr : QString(); }

private:
    ZipStandIn &m_books;
    bool m_picked = false;
};

class OfficeWindowTest : public OfficeDbTest {
protected:
    void SetUp() override
    {
        OfficeDbTest::SetUp();
        m_previousZip = SetZipcodePickerFactory([this] { return std::make_unique<ZipPickerStandIn>(zip); });
    }
    void TearDown() override
    {
        // The windows are destroyed first, before the factory is restored and before the base
        // fixture tears down.
        branchList.reset();
        storeList.reset();
        SetZipcodePickerFactory(std::move(m_previousZip));
        OfficeDbTest::TearDown();
    }

    fBOffice_Admin &openBranchList()
    {
        branchList = std::make_unique<fBOffice_Admin>();
        branchList->show();
        return *branchList;
    }
    fBOffice2_Admin &openStoreList()
    {
        storeList = std::make_unique<fBOffice2_Admin>();
        storeList->show();
        return *storeList;
    }
    // A dialog as Add or Edit leaves it just before it goes modal, shown.
    template <typename Dialog>
    Dialog &shown(RecordDialogBase *dlg, int mode, QWidget *caller, int code = 0)
    {
        // Dialog must be the real type of dlg, because static_cast does not check it.
        auto *d = static_cast<Dialog *>(dlg);
        // Mode 1 opens the dialog for a new record and mode 2 for editing code, as the titles
        // checked below show; caller is the window that takes the saved row.
        d->SetFormMode(mode, caller, code);
        d->show();
        // Activation is needed by the tests that wait for a field to get focus.
        d->activateWindow();
        return *d;
    }
    QString storeValue(const char *column, int code)
    {
        // column goes into the SQL unquoted, so an expression such as COUNT(*) works as well.
        return value(QString("SELECT %1 FROM office WHERE code = %2").arg(column).arg(code));
    }

    ZipStandIn zip;
    std::unique_ptr<fBOffice_Admin> branchList;
    std::unique_ptr<fBOffice2_Admin> storeList;

private:
    ZipcodePickerFactory m_previousZip;
};

TEST_F(OfficeWindowTest, BranchAddedFromTheListKeepsAddingAndAppendsRows)
{
    fBOffice_Admin &w = openBranchList();
    EXPECT_EQ(w.windowTitle(), q("지점관리"));
    EXPECT_EQ(gridColumn(w.spList(), 2), (QStringList{q("서울지사"), q("부산지사")}));
    EXPECT_EQ(comboItems(w.cmbSearch()),
              (QStringList{q("전체"), q("지사명"), q("대표자명"), q("사업자번호"), q("전화번호"), q("메모")}));

    // A new-record dialog starts with automatic code on, so the code field is read-only, and both
    // point fields start at 0.
    auto &d = shown<fBOffice_Save>(w.dialog(), 1, &w);
    EXPECT_EQ(d.windowTitle(), q("지사등록 - 『신규등록』"));
    EXPECT_TRUE(d.chkAuto()->isChecked());
    EXPECT_TRUE(d.htField(0)->isReadOnly());
    // chkCun is visible here because the list window is the caller; the solo dialog and the picker
    // dialogs in the next test keep it hidden.
    ASSERT_FALSE(d.chkCun()->isHidden());
    EXPECT_EQ(d.htField(11)->text(), q("0"));
    EXPECT_EQ(d.htField(12)->text(), q("0"));

    const char *names[] = {"대구지사", "광주지사"};
    for (const char *name : names) {
        SCOPED_TRACE(name);
        d.htField(1)->setText(q(name));
        d.htField(8)->setText(q("주소1"));
        d.htField(9)->setText(q("주소2"));
        d.htField(11)->setText(q("1,000"));
        // After each save from the list, the dialog stays open with its fields cleared, and the
        // list gains the new row as its last and active row.
        d.btnSave_Click();
        ASSERT_TRUE(boxes->shown.isEmpty()) << boxes->lastText().toStdString();
        EXPECT_TRUE(d.isVisible()) << "keeps adding";
        EXPECT_EQ(d.htField(1)->text(), QString()) << "cleared for the next";
        const int row = w.spList()->sheet()->maxRows();
        EXPECT_EQ(w.spList()->activeRow(), row);
        EXPECT_EQ(w.spList()->sheet()->text(2, row), q(name));
        // Grid column 8 joins the two address lines with a blank, column 10 holds the row's code,
        // and column 1 holds its mcode.
        EXPECT_EQ(w.spList()->sheet()->text(8, row), q("주소1 주소2"));
        const QString code = w.spList()->sheet()->text(10, row);
        EXPECT_EQ(value("SELECT mname FROM local_office WHERE code = " + code), q(name));
        // The typed 1,000 is stored as 1000.
        EXPECT_EQ(value("SELECT repoint FROM local_office WHERE code = " + code), q("1000"));
        EXPECT_EQ(w.spList()->sheet()->text(1, row), value("SELECT mcode FROM local_office WHERE code = " + code));
    }
    // The demo data already holds 000001 and 000002, so the two automatic codes are 000003 and
    // 000004.
    EXPECT_EQ(gridColumn(w.spList(), 1).mid(2), (QStringList{q("000003"), q("000004")}));
    EXPECT_EQ(notices(), (QStringList{q("자료가 저장되었습니다."), q("자료가 저장되었습니다.")}));
    d.close();

    // Editing one of them closes the dialog after the save, the row in place.
    w.spList()->setActiveCell(1, 3);
    // Row 3 is the first branch added above, and GetSelCode gives its code.
    auto &e = shown<fBOffice_Save>(w.dialog(), 2, &w, w.GetSelCode());
    EXPECT_EQ(e.windowTitle(), q("지사등록 - 『수정』"));
    EXPECT_FALSE(e.chkAuto()->isEnabled());
    EXPECT_TRUE(e.htField(0)->isReadOnly());
    EXPECT_EQ(e.htField(1)->text(), q("대구지사"));
    // On edit, the stored point value is shown with its separator again.
    EXPECT_EQ(e.htField(11)->text(), q("1,000"));
    e.htField(1)->setText(q("대구경북지사"));
    e.btnSave_Click();
    EXPECT_FALSE(e.isVisible());
    // Still four rows: an edit replaces row 3 in place instead of appending a row.
    EXPECT_EQ(w.spList()->sheet()->maxRows(), 4);
    EXPECT_EQ(w.spList()->sheet()->text(2, 3), q("대구경북지사"));
}

TEST_F(OfficeWindowTest, DialogsWithoutTheListCallerCloseAfterTheSave)
{
    // No caller: saved, noticed, closed, nothing called back.
    fBOffice_Save solo;
    // Given only the mode, the dialog has no caller.
    solo.SetFormMode(1);
    solo.show();
    EXPECT_TRUE(solo.chkCun()->isHidden());
    solo.htField(1)->setText(q("제주지사"));
    solo.btnSave_Click();
    EXPECT_FALSE(solo.isVisible());
    // The demo codes are 2 and 3, so any new row's code is above 3.
    EXPECT_GT(solo.g_iCode, 3);
    EXPECT_EQ(g_sSelName, QString());

    // From the pickers: the saved record is the search result.
    fBOffice_Search branchPicker;
    fBOffice2_Search storePicker;
    for (RecordPickerBase *picker : {static_cast<RecordPickerBase *>(&branchPicker),
                                      static_cast<RecordPickerBase *>(&storePicker)}) {
        SCOPED_TRACE(picker->objectName().toStdString());
        const bool store = picker == &storePicker;
        // Fills the picker's sheet with no search text and no condition, so the row count before
        // the save is known.
        picker->Refresh_sheet(QString(), QString());
        const int before = picker->spList()->sheet()->maxRows();
        RecordDialogBase *d = picker->dialog();
        d->SetFormMode(1, picker, 0);
        EXPECT_TRUE(d->chkCun()->isHidden());
        d->htField(1)->setText(store ? q("신규점") : q("신규지사"));
        if (store)
            static_cast<fBOffice2_Save *>(d)->cmbOffice()->setCurrentIndex(0);
        // The globals are reset so that only this save can meet the expectations below.
        g_sSelName.clear();
        g_iSelCode = 0;
        d->btnSave_Click();
        ASSERT_TRUE(boxes->shown.isEmpty()) << boxes->lastText().toStdString();
        EXPECT_EQ(g_sSelName, store ? q("신규점") : q("신규지사"));
        EXPECT_EQ(g_iSelCode, d->g_iCode) << "the record's code, not its management code";
        spread::SpreadModel *m = picker->spList()->sheet();
        ASSERT_EQ(m->maxRows(), before + 1);
        EXPECT_EQ(picker->spList()->activeRow(), before + 1);
        EXPECT_EQ(m->text(picker->ColName(), before + 1), g_sSelName);
        // ColName and ColCode are the picker's own columns for name and code.
        EXPECT_EQ(m->text(picker->ColCode(), before + 1), QString::number(g_iSelCode));
        if (store) {
            EXPECT_EQ(m->text(2, before + 1), QString()) << "the branch cell stays empty";
        }
    }
}

// The connection breaks at the commit of a new branch with a typed code:
// the server keeps nothing, and the dialog says so where it said it was
// stored.
TEST_F(OfficeWindowTest, ANewBranchLostAtItsCommitIsNotReportedStored)
{
    // The relay forwards to the test server, so reconnecting through its port puts every statement
    // of this test on a connection the relay can cut.
    CommitCutRelay relay(TestDatabase::port());
    DBClose();
    ASSERT_TRUE(connectTestDatabase(db, *boxes, relay.port()));
    fBOffice_Admin &w = openBranchList();
    const int rows = w.spList()->sheet()->maxRows();
    auto &d = shown<fBOffice_Save>(w.dialog(), 1, &w);
    // Unchecking automatic code makes field 0 editable, so 000009 can be typed into it.
    QTest::mouseClick(d.chkAuto(), Qt::LeftButton);
    ASSERT_FALSE(d.chkAuto()->isChecked());
    d.htField(0)->setFocus();
    QTest::keyClicks(d.htField(0), QStringLiteral("000009"));
    d.htField(1)->setFocus();
    QTest::keyClicks(d.htField(1), QStringLiteral("JEJU"));
    // The next commit is dropped before the server sees it, so the server keeps nothing.
    relay.cutAtNextCommit();
    QTest::mouseClick(d.btnSave(), Qt::LeftButton);
    EXPECT_EQ(relay.cuts(), 1);
    // The server asked once the lost session is gone: one box, in Korean.
    EXPECT_EQ(boxes->texts(), QStringList{LostConnectionNotSavedText()});
    EXPECT_TRUE(notices().isEmpty());
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(d.htField(1)->text(), QStringLiteral("JEJU")) << "kept for another try";
    EXPECT_EQ(w.spList()->sheet()->maxRows(), rows);
    // No row with the typed code exists, which matches the box saying nothing was saved.
    EXPECT_EQ(value("SELECT COUNT(*) FROM local_office WHERE mcode = '000009'"), q("0"));
    d.close();
}

// A store's rate typed with more decimals than its column keeps, saved
// through a path that loses the commit's answer after the server kept it:
// the row holds the rate rounded as the column keeps it, and the save is
// told stored.
TEST_F(OfficeWindowTest, AStoreRateItsColumnRoundsIsToldStoredWhenTheCommitsAnswerIsLost)
{
    CommitCutRelay relay(TestDatabase::port());
    DBClose();
    ASSERT_TRUE(connectTestDatabase(db, *boxes, relay.port()));
    fBOffice2_Admin &w = openStoreList();
    auto &d = shown<fBOffice2_Save>(w.dialog(), 2, &w, 2);
    ASSERT_EQ(d.htField(1)->text(), q("강남점"));
    d.htField(14)->setFocus();
    // Ctrl+A selects the existing rate so the typed text replaces it.
    QTest::keyClick(d.htField(14), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(d.htField(14), QStringLiteral("3.333"));
    ASSERT_EQ(d.htField(14)->text(), QStringLiteral("3.333"));
    // Forwarded lets the commit reach the server and loses only its reply, so the update is kept.
    relay.cutAtNextCommit(CommitCutRelay::Forwarded, "UPDATE office");
    QTest::mouseClick(d.btnSave(), Qt::LeftButton);
    EXPECT_EQ(relay.cuts(), 1);
    EXPECT_TRUE(boxes->shown.isEmpty()) << boxes->lastText().toStdString();
    EXPECT_EQ(notices(), QStringList{q("자료가 저장되었습니다.")});
    // The rate column keeps two decimals, as 5.50 and 100.00 elsewhere show, so 3.333 is stored as
    // 3.33; the save is still reported as stored.
    EXPECT_EQ(storeValue("orate", 2), q("3.33"));
}

TEST_F(OfficeWindowTest, StoreDialogPerRole)
{
    struct Case {
        Role role;
        QStringList branches;
        const char *selected;
        bool readOnly;
    };
    // The administrator gets every branch with none selected, a branch login gets only its own
    // branch preselected, and a store login gets its branch with the dialog read-only.
    const Case cases[] = {
        {kAdmin, {q("서울지사"), q("부산지사")}, "", false},
        {kSeoul, {q("서울지사")}, "서울지사", false},
        {kBusan, {q("부산지사")}, "부산지사", false},
        {kGangnam, {q("서울지사")}, "서울지사", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.role.name);
        loginAs(c.role);
        fBOffice2_Save d;
        d.SetFormMode(1);
        d.show();
        EXPECT_EQ(comboItems(d.cmbOffice()), c.branches);
        EXPECT_EQ(d.cmbOffice()->currentText(), q(c.selected));
        // New stores start with 6, 4 and 4 in fields 14, 15 and 17, 0 in field 16, and no opening
        // date.
        EXPECT_EQ(d.htField(14)->text(), q("6"));
        EXPECT_EQ(d.htField(15)->text(), q("4"));
        EXPECT_EQ(d.htField(17)->text(), q("4"));
        EXPECT_EQ(d.htField(16)->text(), q("0"));
        EXPECT_EQ(d.hdField(0)->dateText(), QString());
        // For a read-only role the main panel is disabled, Close stays usable, and the four rate
        // fields are hidden.
        EXPECT_EQ(d.pnlMain()->isEnabled(), !c.readOnly);
        EXPECT_TRUE(d.btnClose()->isEnabled());
        for (int i : {14, 15, 16, 17})
            EXPECT_EQ(d.htField(i)->isVisible(), !c.readOnly) << i;
        int hiddenCaptions = 0;
        for (QWidget *label : d.findChildren<QWidget *>())
            if ((label->objectName() == QLatin1String("pnlLabel") || label->objectName() == QLatin1String("lblField"))
                && label->isHidden())
                ++hiddenCaptions;
        EXPECT_EQ(hiddenCaptions, c.readOnly ? 7 : 0) << "four captions and three % labels";
        d.close();
    }
}

TEST_F(OfficeWindowTest, StoreLoginSeesItsStoreAndSavesNothing)
{
    loginAs(kGangnam);
    fBOffice2_Admin &w = openStoreList();
    EXPECT_EQ(gridColumn(w.spList(), 3), QStringList{q("강남점")});
    // A store login can neither add nor delete, and neither F2 nor F4 opens a modal window.
    EXPECT_FALSE(w.btnRecAdd()->isEnabled());
    EXPECT_FALSE(w.btnRecDel()->isEnabled());
    EXPECT_EQ(modalsDuring([&] { pressKey(&w, Qt::Key_F2); }), 0);
    EXPECT_EQ(modalsDuring([&] { pressKey(&w, Qt::Key_F4); }), 0);
    EXPECT_TRUE(boxes->shown.isEmpty()) << "F4 asks nothing";

    auto &d = shown<fBOffice2_Save>(w.dialog(), 2, &w, w.GetSelCode());
    EXPECT_EQ(d.htField(1)->text(), q("강남점"));
    EXPECT_EQ(d.cmbOffice()->currentText(), q("서울지사"));
    EXPECT_EQ(d.hdField(0)->dateText(), q("2025-03-15"));
    EXPECT_FALSE(d.htField(14)->isVisible());
    // The stamp is read before the save attempt, so an unchanged value proves nothing was written.
    const QString stamp = storeValue("updatechk", 2);
    d.htField(1)->setText(q("바뀐이름"));
    // Neither F2 nor btnSave_Click saves for a store login; the dialog stays open and gives no
    // notice.
    pressKey(&d, Qt::Key_F2);
    d.btnSave_Click();
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(storeValue("mname", 2), q("강남점"));
    EXPECT_EQ(storeValue("updatechk", 2), stamp);
    EXPECT_TRUE(notices().isEmpty());
    // Escape closes the dialog.
    pressKey(&d, Qt::Key_Escape);
    EXPECT_FALSE(d.isVisible());
}

TEST_F(OfficeWindowTest, StoreListPerRole)
{
    struct Case {
        Role role;
        QStringList stores;
        bool canAdd;
    };
    const Case cases[] = {
        {kAdmin, {q("강남점"), q("마포점"), q("해운대점")}, true},
        {kSeoul, {q("강남점"), q("마포점")}, true},
        {kBusan, {q("해운대점")}, true},
        {kHaeundae, {q("해운대점")}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.role.name);
        loginAs(c.role);
        fBOffice2_Admin &w = openStoreList();
        EXPECT_EQ(w.windowTitle(), q("가맹점관리"));
        EXPECT_EQ(gridColumn(w.spList(), 3), c.stores);
        EXPECT_EQ(w.btnRecAdd()->isEnabled(), c.canAdd);
        EXPECT_EQ(w.btnRecDel()->isEnabled(), c.canAdd);
        w.close();
        // Dropping the window before the next loginAs makes each role open a fresh list.
        storeList.reset();
    }
}

TEST_F(OfficeWindowTest, StoreAddedWithItsBranchsCodeSeries)
{
    loginAs(kSeoul);
    fBOffice2_Admin &w = openStoreList();
    auto &d = shown<fBOffice2_Save>(w.dialog(), 1, &w);
    d.htField(1)->setText(q("신촌점"));
    d.htField(3)->setText(q("2148112346"));
    d.htField(14)->setText(q("5.5"));
    d.hdField(0)->setDateText(q("2025-07-01"));
    d.btnSave_Click();
    ASSERT_TRUE(boxes->shown.isEmpty()) << boxes->lastText().toStdString();
    // A Seoul login sees the demo's two Seoul stores, so the new store is row 3.
    const int row = w.spList()->sheet()->maxRows();
    ASSERT_EQ(row, 3);
    EXPECT_EQ(w.spList()->sheet()->text(1, row), q("010003")) << "서울지사 000001 gives the series 01";
    EXPECT_EQ(w.spList()->sheet()->text(2, row), q("서울지사"));
    const int code = w.spList()->sheet()->text(11, row).toInt();
    EXPECT_EQ(storeValue("c_loffice", code), q("2"));
    // orate comes back with two decimals; crate was never typed and keeps its default of 4.
    EXPECT_EQ(storeValue("orate", code), q("5.50"));
    EXPECT_EQ(storeValue("crate", code), q("4.00"));
    EXPECT_EQ(storeValue("opendate", code), q("2025-07-01"));

    // Saving without a branch is refused by name.
    d.cmbOffice()->setCurrentIndex(-1);
    // With index -1 no branch is selected, and the save is refused with a box naming the required
    // field.
    d.htField(1)->setText(q("무소속점"));
    d.btnSave_Click();
    EXPECT_EQ(boxes->lastText(), q("[담당지사]은(는) 필수 입력 사항입니다."));
    EXPECT_EQ(w.spList()->sheet()->maxRows(), 3);
}

TEST_F(OfficeWindowTest, DeletesAreReferenceChecked)
{
    // A store with no references, so only the broken count below can stop its delete.
    ASSERT_TRUE(db.exec("INSERT INTO office (code, mcode, c_loffice, mname) VALUES (9, '010009', 2, 'free')"));
    fBOffice2_Admin &w = openStoreList();
    const auto selectStore = [&w](const QString &name) {
        // Sheet rows are 1-based, so the 0-based list index is increased by one; a name that is
        // missing gives row 0.
        const int row = static_cast<int>(gridColumn(w.spList(), 3).indexOf(name)) + 1;
        w.spList()->setActiveCell(1, row);
        return row;
    };
    struct Case {
        const char *name;
        const char *store;
        const char *box;
    };
    const Case refused[] = {
        {"store with users and products", "강남점", "해당자료가 다른곳에 사용되고 있어 삭제할 수 없습니다."},
    };
    for (const Case &c : refused) {
        SCOPED_TRACE(c.name);
        boxes->shown.clear();
        selectStore(q(c.store));
        w.RecDelete();
        EXPECT_EQ(boxes->texts(), QStringList{q(c.box)});
    }
    // The refused delete left all four stores in the list, the added one included.
    EXPECT_EQ(gridColumn(w.spList(), 3).size(), 4);

    // A count that fails refuses: the box names the procedure, nothing asked.
    ASSERT_TRUE(db.exec("RENAME TABLE t_point TO t_point_gone"));
    boxes->shown.clear();
    selectStore(q("free"));
    w.RecDelete();
    ASSERT_FALSE(boxes->shown.isEmpty());
    EXPECT_TRUE(boxes->lastText().contains(q("in procedure RecDelete of Form fBOffice2_Admin")))
        << boxes->lastText().toStdString();
    for (const auto &box : boxes->shown)
        EXPECT_NE(box.text, q("선택된 자료를 정말로 삭제 하시겠습니까?"));
    // Store 9 is still in the table.
    EXPECT_EQ(storeValue("COUNT(*)", 9), q("1"));
    ASSERT_TRUE(db.exec("RENAME TABLE t_point_gone TO t_point"));

    // A free store goes after the question.
    boxes->shown.clear();
    // Queues a yes for the delete question.
    boxes->answerNext(platform::IdYes);
    selectStore(q("free"));
    w.RecDelete();
    EXPECT_EQ(boxes->texts(), QStringList{q("선택된 자료를 정말로 삭제 하시겠습니까?")});
    EXPECT_EQ(value("SELECT COUNT(*) FROM office WHERE code = 9"), q("0"));
    // The list no longer shows the deleted row.
    EXPECT_EQ(gridColumn(w.spList(), 3), (QStringList{q("강남점"), q("마포점"), q("해운대점")}));

    // Branches: one still holding stores is refused.
    fBOffice_Admin &b = openBranchList();
    boxes->shown.clear();
    // Row 1 is the branch holding the demo's Seoul stores.
    b.spList()->setActiveCell(1, 1);
    b.RecDelete();
    EXPECT_EQ(boxes->texts(), QStringList{q("해당자료가 다른곳에 사용되고 있어 삭제할 수 없습니다.")});
}

TEST_F(OfficeWindowTest, ZipButtonsFillZipAndAddress)
{
    struct Case {
        const char *name;
        bool store;
        int zipField;
        const char *typed;
        quint8 result;
        const char *searched;
        bool filled;
    };
    // Six digits are searched as ###-###, and other text is searched as typed; NotFound fills
    // nothing and shows the not-found box.
    const Case cases[] = {
        {"branch, six digits searched as ###-###", false, 7, "135080", ZipcodePicker::OneFound, "135-080", true},
        {"branch, a town name as typed", false, 7, "역삼", ZipcodePicker::PickNeeded, "역삼", true},
        {"store, one found", true, 10, "135080", ZipcodePicker::OneFound, "135-080", true},
        {"store, nothing found", true, 10, "999999", ZipcodePicker::NotFound, "999-999", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        zip.result = c.result;
        zip.searched.clear();
        boxes->shown.clear();
        std::unique_ptr<RecordDialogBase> d;
        if (c.store)
            d = std::make_unique<fBOffice2_Save>();
        else
            d = std::make_unique<fBOffice_Save>();
        d->SetFormMode(1);
        d->show();
        d->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(d.get(), 20000));
        QLineEdit *zipField = d->htField(c.zipField);
        // The address is set before the zip so the change rule can be seen clearing it.
        d->htField(c.zipField + 1)->setText(q("지워질 주소"));
        zipField->setText(q(c.typed));
        EXPECT_EQ(d->htField(c.zipField + 1)->text(), QString()) << "a changed zip code empties the address";
        // Each dialog type is cast to reach its own btnCharge.
        QPushButton *button = c.store ? static_cast<fBOffice2_Save *>(d.get())->btnCharge()
                                      : static_cast<fBOffice_Save *>(d.get())->btnCharge();
        button->click();
        EXPECT_EQ(zip.searched, QStringList{q(c.searched)});
        if (c.filled) {
            EXPECT_EQ(zipField->text(), q("135-080"));
            EXPECT_EQ(d->htField(c.zipField + 1)->text(), q("서울 강남구 역삼동")) << "the pick survives the change rule";
            // On a pick, focus moves two fields on, past the address.
            EXPECT_TRUE(QTest::qWaitFor([&] { return d->htField(c.zipField + 2)->hasFocus(); }, 20000));
        } else {
            EXPECT_EQ(boxes->lastText(), q("해당 주소를 찾을 수 없습니다."));
            EXPECT_EQ(zipField->text(), q(c.typed));
            // When nothing is found, focus returns to the zip field.
            EXPECT_TRUE(QTest::qWaitFor([&] { return zipField->hasFocus(); }, 20000));
        }
        d->close();
    }
}

TEST_F(OfficeWindowTest, EnterInTheZipFieldLooksUpOnlyWithoutAnAddress)
{
    fBOffice_Save d;
    d.SetFormMode(1);
    d.show();
    d.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d, 20000));
    // Field 7 is the zip code and field 8 is the address.
    d.htField(7)->setText(q("135080"));
    d.htField(7)->setFocus();
    pressKey(d.htField(7), Qt::Key_Return);
    EXPECT_EQ(zip.searched, QStringList{q("135-080")});
    EXPECT_EQ(d.htField(8)->text(), q("서울 강남구 역삼동"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return d.htField(9)->hasFocus(); }, 20000));

    // Now that the address is filled, Enter only moves focus on, here to field 10.
    d.htField(7)->setFocus();
    pressKey(d.htField(7), Qt::Key_Return);
    EXPECT_EQ(zip.searched.size(), 1) << "the address is filled: no lookup";
    EXPECT_TRUE(QTest::qWaitFor([&] { return d.htField(10)->hasFocus(); }, 20000));
}

TEST_F(OfficeWindowTest, LeavingFieldsCompletesCodesAndLaysOutNumbers)
{
    fBOffice_Save d;
    d.SetFormMode(1);
    d.show();
    d.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d, 20000));
    // Turning automatic code off makes field 0 editable and gives it focus.
    d.chkAuto()->setChecked(false);
    EXPECT_FALSE(d.htField(0)->isReadOnly());
    ASSERT_TRUE(QTest::qWaitFor([&] { return d.htField(0)->hasFocus(); }, 20000));
    QTest::keyClicks(d.htField(0), QStringLiteral("ab"));
    // Typed letters are uppercased as they arrive.
    EXPECT_EQ(d.htField(0)->text(), q("AB"));
    // Leaving the code field asks a question; with a yes queued, the short code is completed to
    // AB0001.
    boxes->answerNext(platform::IdYes);
    d.htField(1)->setFocus();
    EXPECT_EQ(d.htField(0)->text(), q("AB0001"));

    struct Case {
        const char *name;
        const char *typed;
        const char *shown;
        bool refused;
    };
    // These cases mirror NormaliseComNo when field 3 is left: valid numbers are laid out, and an
    // invalid one is kept, with a box and with focus back on the field.
    const Case cases[] = {
        {"resident number gets its dash", "8001011234560", "800101-1234560", false},
        {"business number is laid out", "21-481-12346", "214-81-12346", false},
        {"an invalid number is refused and kept", "1234", "1234", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        boxes->shown.clear();
        d.htField(3)->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return d.htField(3)->hasFocus(); }, 20000));
        d.htField(3)->setText(q(c.typed));
        d.htField(4)->setFocus();
        EXPECT_EQ(d.htField(3)->text(), q(c.shown));
        if (c.refused) {
            EXPECT_EQ(boxes->lastText(), q("유효한 주민등록번호 또는 사업자등록 번호가 아닙니다."));
            EXPECT_TRUE(QTest::qWaitFor([&] { return d.htField(3)->hasFocus(); }, 20000));
        } else {
            EXPECT_TRUE(boxes->shown.isEmpty());
        }
    }
}

TEST_F(OfficeWindowTest, LargeNumbersSurviveTheirSeparators)
{
    // Shown with separators, the widest values must not be cut by the
    // field's length, or an edit would save a smaller number.
    ASSERT_TRUE(db.exec("UPDATE local_office SET repoint = 99999, pointunit = 1234567.5 WHERE code = 2"));
    // The store gets a 13-digit point value and the largest rate; the branch row above gets
    // five-digit and fractional point values.
    ASSERT_TRUE(db.exec("UPDATE office SET justpoint = 1234567890123, orate = 100 WHERE code = 2"));
    fBOffice_Save branch;
    // Edits code 2 with no caller.
    branch.SetFormMode(2, nullptr, 2);
    branch.show();
    EXPECT_EQ(branch.htField(11)->text(), q("99,999"));
    EXPECT_EQ(branch.htField(12)->text(), q("1,234,567.5"));
    // Saving without changes must write the same numbers back.
    branch.btnSave_Click();
    EXPECT_EQ(value("SELECT repoint FROM local_office WHERE code = 2"), q("99999"));
    EXPECT_EQ(value("SELECT pointunit FROM local_office WHERE code = 2"), q("1234567.5"));

    fBOffice2_Save store;
    store.SetFormMode(2, nullptr, 2);
    store.show();
    // Thirteen digits are shown as seventeen characters with their separators.
    EXPECT_EQ(store.htField(16)->text(), q("1,234,567,890,123"));
    EXPECT_EQ(store.htField(14)->text(), q("100"));
    store.btnSave_Click();
    EXPECT_EQ(storeValue("justpoint", 2), q("1234567890123"));
    EXPECT_EQ(storeValue("orate", 2), q("100.00"));
    EXPECT_TRUE(boxes->shown.isEmpty()) << boxes->lastText().toStdString();
}

TEST_F(OfficeWindowTest, SearchOrRegisterFindsThroughTheInstalledPickers)
{
    // install makes the pickers reachable through SearchOrRegister.
    organisation::install();
    struct Case {
        const char *name;
        Role role;
        int kind;
        const char *text;
        const char *where;
        const char *found;
        int code;
    };
    // Kind 3 searches branches and ignores any condition; kind 2 searches stores within the
    // login's scope, or within the caller's condition, which replaces that scope.
    const Case cases[] = {
        {"branch by its name", kGangnam, 3, "부산", "", "부산지사", 3},
        {"branch picker ignores the condition", kGangnam, 3, "서울", "code = 3", "서울지사", 2},
        {"store by its name within a branch login", kSeoul, 2, "마포", "", "마포점", 3},
        {"a caller's condition replaces the scope", kSeoul, 2, "", "c_loffice = 3", "해운대점", 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        loginAs(c.role);
        int code = 0;
        bool found = false;
        // On a find, the returned text is the found name, code receives the record's code, and
        // found is set.
        EXPECT_EQ(SearchOrRegister(c.kind, q(c.text), code, found, q(c.where)), q(c.found));
        EXPECT_TRUE(found);
        EXPECT_EQ(code, c.code);
    }
}

} // namespace
