/*
 * Drives the window that lists point movements by store, shown for real against a test database,
 * through its store search field, F5 query, F8 export, point reclaim, saved layout and lost
 * database paths. LedgerWindowTest points the user data folder at a temporary directory, installs
 * the store picker windows for search kind 2 and builds a fresh window in each test. load() shows
 * and activates that window. Tests type into the store field, read grid rows through listRow, and
 * check the recorded message boxes and the database. LedgerLostTest reconnects through a relay
 * that cuts or silences the path at a chosen statement, and expectLostF5 checks that one box and
 * an empty grid follow.
 */
#include "ledger_fixture.h"

#include "common/ui/formlayout.h"
#include "common/ui/workprogress.h"
#include "controls/date/periodfield.h"
#include "controls/spread/spreadgrid.h"
#include "grid/formini.h"
#include "organisation/ui/fboffice2_save.h"
#include "organisation/ui/fboffice2_search.h"
#include "platform/desktopopener.h"
#include "platform/userpaths.h"
#include "sales/ui/frpoint_office.h"
#include "shell/searchorregister.h"
#include "support/commitcut.h"
#include "support/connecteddb.h"
#include "support/modalscript.h"
#include "support/silentpath.h"
#include "support/repaintwatch.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <memory>

namespace {

// The real store picker and dialog behind search kind 2, as the program
// installs them, so the search keeps to the login's scope as it does there.
class LedgerWindowTest : public LedgerDbTest {
protected:
    // Runs the base fixture's setup first. It saves the current user data folder and the search
    // kind 2 windows, so TearDown can put both back.
    void SetUp() override
    {
        LedgerDbTest::SetUp();
        // A fatal failure in the base setup stops here, so no window is built over a fixture that
        // did not come up.
        if (HasFatalFailure())
            return;
        m_previousData = platform::paths::userDataFolder();
        // Layout files written when the window closes land in a folder that starts empty in each
        // test; LayoutIsStoredOnlyWhenTheWindowWasResized depends on the file not existing at
        // first.
        platform::paths::setUserDataFolder(m_data.path());
        // RegisterSearchKind hands back the windows it replaces, which TearDown registers again.
        m_previousKind = RegisterSearchKind(2, {[] { return std::make_unique<fBOffice2_Search>(); },
                                                [] { return std::make_unique<fBOffice2_Save>(); }});
        // The window is built only after the folder and search kind are in place, so its
        // construction already sees them.
        m_frm = std::make_unique<fRPoint_Office>();
    }
    void TearDown() override
    {
        // The window goes first, while the test's folder, search kind and database are still
        // current, so anything it does on the way out still reaches them.
        m_frm.reset();
        RegisterSearchKind(2, m_previousKind);
        // A null saved folder is not set back.
        if (!m_previousData.isNull())
            platform::paths::setUserDataFolder(m_previousData);
        LedgerDbTest::TearDown();
    }

    fRPoint_Office &load()
    {
        // Showing and activating the window lets focus changes and key clicks reach its widgets;
        // the focus waits in the tests rely on this.
        m_frm->show();
        QApplication::setActiveWindow(m_frm.get());
        return *m_frm;
    }
    QLineEdit *field() { return m_frm->htField(1); }
    spread::SpreadModel *list() { return m_frm->spList()->sheet(); }

    // Key presses that carry the characters (QTest's own take ASCII only).
    void typeText(const QString &text)
    {
        // Each character goes in as its own key click carrying that character as text, with no key
        // code, so the field receives the same text a keyboard would type.
        for (const QChar ch : text)
            QTest::sendKeyEvent(QTest::Click, field(), Qt::Key_unknown, QString(ch), Qt::NoModifier);
    }
    // Types the text into the empty store field and presses Enter there.
    void searchStore(const QString &text)
    {
        // Clearing first leaves only the new text in the field for the search to use.
        field()->clear();
        typeText(text);
        // Enter in the field is what runs the store search.
        QTest::keyClick(field(), Qt::Key_Return);
    }
    QStringList listRow(int row)
    {
        QStringList texts;
        // Row 0 holds the headers, as the first test shows, so data rows start at 1 and columns
        // run from 1 to 5.
        for (int c = 1; c <= 5; ++c)
            texts << list()->text(c, row);
        return texts;
    }

    std::unique_ptr<fRPoint_Office> m_frm;

private:
    QTemporaryDir m_data;
    QString m_previousData;
    SearchKindWindows m_previousKind;
};

} // namespace

// A purchase exists, yet the grid has no rows, which shows that opening the window runs no query.
// The period opens from the first of the month through 2009-03-12.
TEST_F(LedgerWindowTest, OpensWithAnEmptyGridOfFiveColumnsAndRunsNoQuery)
{
    addPurchase(kGangnam, "2009-03-02", 100);
    fRPoint_Office &w = load();

    EXPECT_EQ(w.windowTitle(), q("가맹점별 포인트현황"));
    EXPECT_EQ(list()->maxRows(), 0);
    EXPECT_EQ(list()->maxCols(), 5);
    const QStringList heads{q("구분"), q("내용"), q("추가된포인트"), q("차감된포인트"), q("잔여포인트")};
    for (int c = 1; c <= 5; ++c)
        EXPECT_EQ(list()->text(c, 0), heads[c - 1]);
    EXPECT_EQ(w.htDate()->firstDay(), "2009-03-01");
    EXPECT_EQ(w.htDate()->lastDay(), "2009-03-12");
    EXPECT_TRUE(field()->text().isEmpty());
    EXPECT_TRUE(w.storeTag().isEmpty());
    EXPECT_TRUE(boxes->shown.isEmpty());
    EXPECT_TRUE(notices().isEmpty());
}

TEST_F(LedgerWindowTest, TheStoreFieldSearchesOnlyWhileNoStoreIsChosen)
{
    fRPoint_Office &w = load();
    typeText(q("강남"));
    // Typing alone chooses nothing; only Enter runs the search.
    EXPECT_TRUE(w.storeTag().isEmpty());
    QTest::keyClick(field(), Qt::Key_Return);
    // One match: the field takes the store's full name and the tag becomes its code, 2.
    EXPECT_EQ(field()->text(), q("강남점"));
    EXPECT_EQ(w.storeTag(), "2");

    // A search now would bring the new name; neither Enter nor the button runs one.
    exec("UPDATE office SET mname = '" + k("강남본점") + "' WHERE code = 2");
    QTest::keyClick(field(), Qt::Key_Return);
    QTest::mouseClick(w.btnCharge(1), Qt::LeftButton);
    EXPECT_EQ(field()->text(), q("강남점"));
    EXPECT_EQ(w.storeTag(), "2");

    // One letter less: the tag is gone and Enter searches again.
    QTest::keyClick(field(), Qt::Key_Backspace);
    EXPECT_TRUE(w.storeTag().isEmpty());
    QTest::keyClick(field(), Qt::Key_Return);
    EXPECT_EQ(field()->text(), q("강남본점"));
    EXPECT_EQ(w.storeTag(), "2");

    EXPECT_TRUE(boxes->shown.isEmpty()) << boxes->lastText().toStdString();
}

TEST_F(LedgerWindowTest, TheButtonSearchesWithTheTypedNameWhenTheFocusGoesToIt)
{
    // A click on the search button moves the focus onto it first, as Tab
    // does; the name typed into the field still is what it searches for.
    struct Case {
        const char *name;
        std::function<void(fRPoint_Office &)> press;
    };
    // Both ways of pressing the button move the focus off the field before the search runs.
    const Case cases[] = {
        {"mouse click", [](fRPoint_Office &w) { QTest::mouseClick(w.btnCharge(1), Qt::LeftButton); }},
        {"Tab, then Space on the button",
         [this](fRPoint_Office &w) {
             QTest::keyClick(field(), Qt::Key_Tab);
             // Focus moves through events, so the test waits for it instead of checking at once.
             ASSERT_TRUE(QTest::qWaitFor([&w] { return w.btnCharge(1)->hasFocus(); }, 20000));
             QTest::keyClick(w.btnCharge(1), Qt::Key_Space);
         }},
    };
    fRPoint_Office &w = load();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        field()->clear();
        field()->setFocus(Qt::OtherFocusReason);
        ASSERT_TRUE(QTest::qWaitFor([this] { return field()->hasFocus(); }, 20000));
        typeText(q("마포"));
        c.press(w);
        EXPECT_EQ(field()->text(), q("마포점"));
        EXPECT_EQ(w.storeTag(), "3");
        EXPECT_TRUE(boxes->shown.isEmpty()) << boxes->lastText().toStdString();
    }

    // Leaving the button for another control with a name not searched is
    // leaving the field: the name goes.
    field()->clear();
    field()->setFocus(Qt::OtherFocusReason);
    ASSERT_TRUE(QTest::qWaitFor([this] { return field()->hasFocus(); }, 20000));
    typeText(q("마포"));
    // Tab alone runs no search and keeps the text; the name is emptied only when focus leaves the
    // button for another control.
    QTest::keyClick(field(), Qt::Key_Tab);
    ASSERT_TRUE(QTest::qWaitFor([&w] { return w.btnCharge(1)->hasFocus(); }, 20000));
    EXPECT_EQ(field()->text(), q("마포"));
    w.spList()->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY_WITH_TIMEOUT(field()->text().isEmpty(), 20000);
}

TEST_F(LedgerWindowTest, LeavingTheFieldWithATypedNameNotSearchedEmptiesIt)
{
    fRPoint_Office &w = load();
    field()->setFocus(Qt::OtherFocusReason);
    QTRY_VERIFY_WITH_TIMEOUT(field()->hasFocus(), 20000);
    typeText(q("강남"));
    // Focus leaves with typed text but no chosen store, so the field empties.
    w.spList()->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY_WITH_TIMEOUT(field()->text().isEmpty(), 20000);

    // A chosen store stays when the focus moves on.
    field()->setFocus(Qt::OtherFocusReason);
    QTRY_VERIFY_WITH_TIMEOUT(field()->hasFocus(), 20000);
    // This time a store is chosen before the focus moves, so name and tag stay.
    searchStore(q("강남"));
    w.spList()->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY_WITH_TIMEOUT(w.spList()->hasFocus(), 20000);
    EXPECT_EQ(field()->text(), q("강남점"));
    EXPECT_EQ(w.storeTag(), "2");
}

TEST_F(LedgerWindowTest, TheStoreSearchKeepsToTheLoginsScope)
{
    struct Case {
        const char *name;
        Login login;
        const char *typed;
        const char *found; // "": not offered, the question to add one answered No
        const char *tag;
    };
    // An empty found means no store matched within the scope. The box that asks whether to add one
    // is answered No, and the tag ends as 1 rather than empty.
    const Case cases[] = {
        {"administrator: any store", kAdmin, "해운대", "해운대점", "4"},
        {"branch: a store of its branch", kSeoulStaff, "마포", "마포점", "3"},
        {"branch: not another branch's", kSeoulStaff, "해운대", "", "1"},
        {"store: its own", kGangnamStaff, "강남", "강남점", "2"},
        {"store: not another of its branch", kGangnamStaff, "마포", "", "1"},
    };
    fRPoint_Office &w = load();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The login changes between cases on one open window, so the scope comes into effect at
        // search time.
        loginAs(c.login);
        boxes->shown.clear();
        // offered is false for exactly the cases whose found is empty; those expect the single add
        // question.
        const bool offered = *c.found != 0;
        if (!offered)
            boxes->answerNext(platform::IdNo);
        searchStore(q(c.typed));
        EXPECT_EQ(field()->text(), q(c.found));
        EXPECT_EQ(w.storeTag(), QString::fromLatin1(c.tag));
        EXPECT_EQ(boxes->shown.size(), offered ? 0 : 1);
    }
}

TEST_F(LedgerWindowTest, TheQueryWantsAStoreFirst)
{
    fRPoint_Office &w = load();
    struct Case {
        const char *name;
        const char *typed; // searched first when not null
    };
    const Case cases[] = {{"nothing searched", nullptr}, {"a search that chose nothing", "없는가맹점"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.typed) {
            boxes->answerNext(platform::IdNo);
            searchStore(q(c.typed));
            // A search that found nothing also leaves tag 1, and the query treats that the same as
            // no search at all.
            ASSERT_EQ(w.storeTag(), "1");
        }
        // Focus goes to the grid first, so the later check that the query sends it back to the
        // field is meaningful.
        w.spList()->setFocus(Qt::OtherFocusReason);
        boxes->shown.clear();
        w.btnQuery()->click();
        ASSERT_EQ(boxes->shown.size(), 1);
        EXPECT_EQ(boxes->shown[0].text, q("우선 가맹점을 선택해 주십시요."));
        EXPECT_EQ(boxes->shown[0].title, g_sAppTitle);
        QTRY_VERIFY_WITH_TIMEOUT(field()->hasFocus(), 20000);
        EXPECT_EQ(list()->maxRows(), 0);
    }
}

// The balance column carries a running total. Rows before 2009-03-01 give an opening balance of
// 930 (1430 less the 500 earned on 03-10). The unpaid sale on 03-11 moves nothing and keeps 1430.
TEST_F(LedgerWindowTest, F5ListsThePeriodWithTheBalanceAfterEachMovement)
{
    addPurchase(kGangnam, "2009-02-20", 1000);
    addSale(kGangnam, kMember, "2009-02-25", 0, 50, 20);
    addPurchase(kGangnam, "2009-03-10", 500);
    addSale(kGangnam, kGuest, "2009-03-11", 0, 0, 0); // not paid yet
    fRPoint_Office &w = load();
    searchStore(q("강남"));

    QTest::keyClick(field(), Qt::Key_F5);
    ASSERT_EQ(list()->maxRows(), 2);
    EXPECT_EQ(listRow(1), (QStringList{"2009-03-10 09:00:00", q("적립"), "500", "0", "1430"}));
    EXPECT_EQ(listRow(2), (QStringList{"2009-03-11 12:00:00", q("사용"), "0", "0", "1430"}));
    // The text is the raw number, while the displayed text groups the thousands.
    EXPECT_EQ(list()->displayText(5, 1), "1,430");
    EXPECT_TRUE(notices().isEmpty());

    // A period without movements: an empty grid and the notice.
    ASSERT_TRUE(w.htDate()->setPeriod("2009-01-01", "2009-01-31"));
    QTest::keyClick(field(), Qt::Key_F5);
    EXPECT_EQ(list()->maxRows(), 0);
    EXPECT_EQ(notices(), QStringList{q("검색된 결과가 없습니다.")});
    EXPECT_TRUE(boxes->shown.isEmpty()) << boxes->lastText().toStdString();
}

TEST_F(LedgerWindowTest, F8ExportsTheGrid)
{
    load();
    // An empty grid stops the export at its first box.
    QTest::keyClick(field(), Qt::Key_F8);
    ASSERT_EQ(boxes->shown.size(), 1);
    EXPECT_TRUE(boxes->shown[0].text.startsWith(q("엑셀로 보낼 데이터가 없습니다."))) << boxes->lastText().toStdString();
}

TEST_F(LedgerWindowTest, F8OrTheButtonWhileTheExportWritesDoesNothing)
{
    // A zero delay shows the progress window at once, so the script can act inside it while the
    // export writes.
    WorkProgress::ScopedShowDelay atOnce(0); // as long as an export that shows its window
    addPurchase(kGangnam, "2009-03-10", 500);
    fRPoint_Office &w = load();
    searchStore(q("강남"));
    QTest::keyClick(field(), Qt::Key_F5);
    ASSERT_EQ(list()->maxRows(), 1);
    platform::ScopedOpenRecorder opened;
    modal::ScopedRealMessageBoxes realBoxes;
    modal::Script script;
    // The first scripted window answers Yes to the export question. The second is the progress
    // window, and inside it F8 and the Excel button are pressed again; only these two windows and
    // one opened workbook are expected.
    script.then({modal::click(q("예(&Y)"))}).then({modal::run([&](QWidget *) {
        QTest::keyClick(field(), Qt::Key_F8);
        QTest::mouseClick(w.btnExcel(), Qt::LeftButton);
    })});

    QTest::keyClick(field(), Qt::Key_F8);

    const QStringList windows = script.opened();
    ASSERT_EQ(windows.size(), 2) << windows.join(" | ").toStdString();
    EXPECT_TRUE(windows[0].startsWith(q("box: 엑셀로 자료를 내보내기 하시겠습니까?"))) << windows[0].toStdString();
    EXPECT_EQ(windows[1], q("WorkProgress: 엑셀로 내보내기"));
    EXPECT_EQ(opened->files.size(), 1) << "one workbook";
}

TEST_F(LedgerWindowTest, TheReclaimAsksFirstAndLeavesTheShownLedgerAsItWas)
{
    loginAs(kSeoulStaff);
    // With the server time fixed at 2009-06-30, the 2009-03-05 sale is 117 days old, past the 90
    // days the question mentions.
    fixServerNow("2009-06-30 10:00:00");
    const QByteArray sale = QByteArray::number(addSale(kGangnam, kGuest, "2009-03-05", 0, 30, 0));
    addSale(kHaeundae, kOtherGuest, "2009-03-06", 0, 20, 0); // another branch's store
    fRPoint_Office &w = load();
    searchStore(q("강남"));
    w.btnQuery()->click();
    ASSERT_EQ(list()->maxRows(), 1);
    const QStringList shown{"2009-03-05 12:00:00", q("사용"), "0", "30", "-30"};
    ASSERT_EQ(listRow(1), shown);

    struct Case {
        const char *name;
        int answer;
        double spointAfter;
        double otherBranchAfter;
    };
    // No leaves both sales' points. Yes takes points from both, including the sale of the store in
    // another branch.
    const Case cases[] = {{"No keeps everything", platform::IdNo, 30, 20}, {"Yes reclaims", platform::IdYes, 0, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        boxes->shown.clear();
        boxes->answerNext(c.answer);
        QTest::mouseClick(w.btnRePoint(), Qt::LeftButton);
        ASSERT_EQ(boxes->shown.size(), 1) << boxes->lastText().toStdString();
        EXPECT_TRUE(boxes->shown[0].text.contains(q("90일"))) << boxes->shown[0].text.toStdString();
        EXPECT_EQ(boxes->shown[0].buttons, platform::MsgButtons::YesNo);
        EXPECT_EQ(boxes->shown[0].defaultButton, 2);
        EXPECT_DOUBLE_EQ(num("SELECT spoint FROM t_sale WHERE code = " + sale), c.spointAfter);
        EXPECT_DOUBLE_EQ(num("SELECT spoint FROM t_sale WHERE c_office = 4"), c.otherBranchAfter);
        // The reclaim changes the database but not the grid on screen; only the next query shows
        // the change.
        EXPECT_EQ(listRow(1), shown);
    }

    // The next query shows the sale without its points.
    w.btnQuery()->click();
    EXPECT_EQ(listRow(1), (QStringList{"2009-03-05 12:00:00", q("사용"), "0", "0", "0"}));
}

TEST_F(LedgerWindowTest, NoReclaimForABranchWithoutDaysOrWithoutARow)
{
    fixServerNow("2009-06-30 10:00:00");
    addSale(kGangnam, kGuest, "2001-01-01", 0, 30, 0);
    struct Case {
        const char *name;
        int lofficeCode;
    };
    const Case cases[] = {{"branch that never reclaims", kBusan}, {"no branch row", 42}};
    fRPoint_Office &w = load();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The branch code is set directly. A branch with no reclaim days and a code with no branch
        // row both get the same single box, and the old sale keeps its 30 points.
        g_iLOfficeCode = c.lofficeCode;
        boxes->shown.clear();
        QTest::mouseClick(w.btnRePoint(), Qt::LeftButton);
        EXPECT_EQ(boxes->texts(), QStringList{q("포인트 회수 되지 않는 지사입니다.")});
        EXPECT_DOUBLE_EQ(num("SELECT spoint FROM t_sale WHERE c_customer = 3"), 30);
    }
}

TEST_F(LedgerWindowTest, LayoutIsStoredOnlyWhenTheWindowWasResized)
{
    // Closing a window that was never resized writes no layout file.
    load().close();
    EXPECT_FALSE(QFile::exists(FormIniPath("fRPoint_Office")));
    m_frm = std::make_unique<fRPoint_Office>();
    fRPoint_Office &w = load();
    // The resize grows the window by 40 by 30 pixels, so the checks below see the layout follow
    // the change.
    w.resize(w.width() + 40, w.height() + 30);
    // The bars follow the width, the grid the height; the reclaim button
    // stays at the right.
    EXPECT_EQ(w.pnlTop(1)->width(), w.width());
    EXPECT_EQ(w.btnRePoint()->geometry().right(), w.btnClose()->geometry().right());
    // The grid is narrower than the lower bar by a fixed margin of 105 twips.
    EXPECT_EQ(w.spList()->width(), w.pnlTop(2)->width() - twips::toPixels(105));
    EXPECT_NEAR(w.pnlTop(2)->geometry().bottom() + 1, w.height(), 1);
    w.close();
    EXPECT_TRUE(QFile::exists(FormIniPath("fRPoint_Office")));
}

TEST_F(LedgerWindowTest, AReclaimThatFailsSaysThatNothingChanged)
{
    loginAs(kSeoulStaff);
    fixServerNow("2009-06-30 10:00:00");
    addSale(kGangnam, kGuest, "2009-01-05", 0, 30, 0);
    // The balance refresh, the reclaim's last step, cannot read the point log.
    exec("ALTER TABLE t_pointlog RENAME TO t_pointlog_gone");
    fRPoint_Office &w = load();
    boxes->answerNext(platform::IdYes);
    QTest::mouseClick(w.btnRePoint(), Qt::LeftButton);

    const QStringList texts = boxes->texts();
    // The boxes are the confirmation, then a database error naming the table, then the warning
    // that nothing changed; both point columns keep their values, so every earlier step was undone
    // as well.
    ASSERT_EQ(texts.size(), 3) << texts.join(" | ").toStdString();
    EXPECT_TRUE(texts[1].contains("t_pointlog")) << texts[1].toStdString();
    EXPECT_EQ(texts[2], q("포인트를 회수하지 못했습니다. 바뀐 자료는 없습니다."));
    EXPECT_EQ(boxes->shown[2].icon, platform::MsgIcon::Warning);
    EXPECT_DOUBLE_EQ(num("SELECT spoint FROM t_sale WHERE c_customer = 3"), 30);
    EXPECT_DOUBLE_EQ(num("SELECT rpoint FROM t_sale WHERE c_customer = 3"), 0);
}

TEST_F(LedgerWindowTest, TheReclaimShowsThatItWorksOverTheRepaintedWindowAndRunsOnce)
{
    // A zero delay shows the progress window at once, so the script can inspect it from inside.
    WorkProgress::ScopedShowDelay atOnce(0); // as long as a reclaim that shows its window
    loginAs(kSeoulStaff);
    fixServerNow("2009-06-30 10:00:00");
    addSale(kGangnam, kGuest, "2009-03-05", 0, 30, 0);
    addSale(kHaeundae, kOtherGuest, "2009-03-06", 0, 20, 0);
    fRPoint_Office &w = load();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
    modal::ScopedRealMessageBoxes realBoxes;
    RepaintWatch watch(&w);
    int paintsBeforeWork = -1;
    double pointsBeforeWork = -1;
    QString line;
    struct Seen {
        int value, total;
        QString line;
        bool operator==(const Seen &) const = default;
    };
    QList<Seen> seen;
    modal::Script script;
    script.then({modal::click(q("예(&Y)"))})
        .then({modal::run([&](QWidget *progress) {
            // Taken at the progress window's first run. A positive count means the window under
            // the closed confirmation was repainted before the work began.
            paintsBeforeWork = watch.paintsSinceBox();
            // Still 30 plus 20 at this moment, which shows the progress window appears before any
            // points are taken.
            pointsBeforeWork = num("SELECT SUM(spoint) FROM t_sale");
            auto *bar = progress->findChild<QProgressBar *>();
            auto *label = progress->findChild<QLabel *>();
            ASSERT_TRUE(bar && label);
            line = label->text();
            // Each bar value is logged together with its maximum and the label text, producing the
            // step sequence checked below.
            QObject::connect(bar, &QProgressBar::valueChanged, progress,
                             [&seen, bar, label](int value) { seen.append({value, bar->maximum(), label->text()}); });
            // The hand that clicked once more, and F8, while it works.
            QTest::mouseClick(w.btnRePoint(), Qt::LeftButton);
            QTest::keyClick(field(), Qt::Key_F8);
        })});

    QTest::mouseClick(w.btnRePoint(), Qt::LeftButton);

    const QStringList opened = script.opened();
    ASSERT_EQ(opened.size(), 2) << opened.join(" | ").toStdString();
    EXPECT_TRUE(opened[0].startsWith(q("box: 비회원 매출 중 90일"))) << opened[0].toStdString();
    EXPECT_EQ(opened[1], q("WorkProgress: 포인트회수"));
    EXPECT_EQ(watch.boxesClosed(), 1);
    EXPECT_GT(paintsBeforeWork, 0) << "the window under the answered box repainted before the work";
    EXPECT_DOUBLE_EQ(pointsBeforeWork, 50) << "shown before the work began";
    EXPECT_EQ(line, q("회수할 매출을 찾고 있습니다.\n잠시 기다려 주십시오."));
    // The plan's one range of sale codes read, then one scope a store, the
    // bar by scopes, the line by sales.
    const QString taking = q("포인트를 회수하고 있습니다.\n매출 ");
    // First the search phase runs on a bar of one step. Then the bar counts the two stores taken,
    // and the line counts the two sales.
    const QList<Seen> expected{
        {0, 1, line},
        {1, 1, line},
        {0, 2, taking + q("0 / 2건")},
        {1, 2, taking + q("1 / 2건")},
        {2, 2, taking + q("2 / 2건")},
    };
    ASSERT_EQ(seen.size(), expected.size());
    for (int i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].line.toStdString());
        EXPECT_EQ(seen[i], expected[i]);
    }
    EXPECT_DOUBLE_EQ(num("SELECT SUM(spoint) FROM t_sale"), 0);
    EXPECT_DOUBLE_EQ(num("SELECT SUM(rpoint) FROM t_sale"), 50) << "taken once";
    // After the work, no modal window stays open and the busy cursor is gone.
    EXPECT_FALSE(QApplication::activeModalWidget()) << "the progress window is gone";
    EXPECT_FALSE(QGuiApplication::overrideCursor());
}

// --- a path lost at the ledger's reads ---

namespace {

// Statement fragments the relays match on, to pick which read they break: the store picker's
// query, the opening balance sum and the ordered movements list.
const QByteArray kStorePickerRead = "INNER JOIN local_office ON local_office.code = office.c_loffice WHERE office.code <> 1";
const QByteArray kOpeningRead = "SELECT SUM(spoint) AS pt";
const QByteArray kMovementsRead = "ORDER BY mdate, mtime, src, code";

// The ledger grid as a box finds it: its rows, and whether it draws them.
struct LedgerShown {
    // The -1 value marks a grid state that was never captured under a box.
    int rows = -1;
    bool drawn = false;
    bool operator==(const LedgerShown &) const = default;
};
// Lets gtest print the captured grid state in failure messages.
void PrintTo(const LedgerShown &l, std::ostream *os)
{
    *os << "{rows " << l.rows << (l.drawn ? ", drawn}" : ", not drawn}");
}

} // namespace

class LedgerLostTest : public LedgerWindowTest {
protected:
    // F5 with the path lost as lose() arms it: one box says nothing was
    // read, over an empty grid drawn so, and no "nothing found" follows.
    void expectLostF5(const std::function<void()> &lose)
    {
        // A successful query first leaves one row, so the check can tell that the lost read
        // emptied the grid rather than keeping old rows.
        QTest::keyClick(field(), Qt::Key_F5);
        ASSERT_EQ(list()->maxRows(), 1) << "the last query's row";
        ResetPopupNoteState();
        launcher->started.clear();
        LedgerShown underTheBox;
        {
            modal::ScopedRealMessageBoxes real;
            modal::Script script;
            script.then({modal::run([&](QWidget *) {
                             // Captured while the box is up: the grid must already be empty and
                             // still drawing, so the user never sees the last query's rows.
                             underTheBox = {list()->maxRows(), m_frm->spList()->updatesEnabled()};
                         }),
                         modal::click(QStringLiteral("확인"))});
            // The path is broken only after the good query, so the failure hits exactly the armed
            // read of the second F5.
            lose();
            modal::press(field(), Qt::Key_F5);
            EXPECT_EQ(script.opened(), QStringList{QStringLiteral("box: ") + LostConnectionNotReadText()});
        }
        EXPECT_EQ(underTheBox, (LedgerShown{0, true}));
        EXPECT_EQ(list()->maxRows(), 0);
        EXPECT_TRUE(notices().isEmpty()) << "no \"nothing found\" for a read that did not happen";
    }
};

// The path breaks at a read and stays broken. The store search asks
// nothing (not whether to add 강남점) and keeps the typed name; the
// ledger's reads leave an empty grid, never the last query's rows.
TEST_F(LedgerLostTest, OnABrokenPathEachReadIsToldOnceAndTakenForNothing)
{
    addPurchase(kGangnam, "2009-03-10", 500);
    // The relay sits between program and database; the connection is closed and opened again
    // through it, so every later statement passes the relay.
    CommitCutRelay relay(TestDatabase::port());
    DBClose();
    ASSERT_TRUE(connectTestDatabase(db, *boxes, relay.port()));
    fRPoint_Office &w = load();
    {
        modal::ScopedRealMessageBoxes real;
        modal::Script script;
        script.then({modal::click(QStringLiteral("확인"))});
        // Refusing new connections keeps the path broken, so a reconnect cannot rescue the search.
        relay.cutAtNextStatement(kStorePickerRead);
        relay.refuseConnections(true);
        field()->clear();
        typeText(q("강남점"));
        modal::press(field(), Qt::Key_Return);
        EXPECT_EQ(script.opened(), QStringList{QStringLiteral("box: ") + LostConnectionNotReadText()});
    }
    EXPECT_EQ(field()->text(), q("강남점")) << "kept for another search";
    EXPECT_TRUE(w.storeTag().isEmpty()) << "no store chosen";
    // With connections allowed again, the kept name is searched once more and a store is chosen.
    relay.refuseConnections(false);
    QTest::keyClick(field(), Qt::Key_Return);
    ASSERT_EQ(w.storeTag(), QStringLiteral("2"));

    // Each ledger read is broken in turn. The path is restored after each, so the next case starts
    // from a working query.
    for (const QByteArray &read : {kOpeningRead, kMovementsRead}) {
        SCOPED_TRACE(read.constData());
        expectLostF5([&] {
            relay.cutAtNextStatement(read);
            relay.refuseConnections(true);
        });
        relay.refuseConnections(false);
    }
    // Once the path is whole again, F5 lists the movement, so the lost reads left nothing behind.
    QTest::keyClick(field(), Qt::Key_F5);
    EXPECT_EQ(list()->maxRows(), 1);
}

TEST_F(LedgerLostTest, OnASilentPathAReadIsToldOnceAndTakenForNothing)
{
    addPurchase(kGangnam, "2009-03-10", 500);
    // The relay can stop all traffic at a statement without closing the socket, so the program has
    // to notice the silence on its own.
    SilentPathRelay relay(TestDatabase::port());
    DBClose();
    ASSERT_TRUE(connectTestDatabase(db, *boxes, relay.port()));
    load();
    searchStore(q("강남"));
    expectLostF5([&] { relay.pullCableAt(kOpeningRead); });
    relay.plugCable();
    // A zero count means the relay never ended the stall itself, so the box came from the
    // program's own detection.
    EXPECT_EQ(relay.gaveUp(), 0) << "the program gave up on the silent path itself";
    QTest::keyClick(field(), Qt::Key_F5);
    EXPECT_EQ(list()->maxRows(), 1);
}
