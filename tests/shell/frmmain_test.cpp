/*
 * Tests the main window frmMain against a demo database opened through DBInit. The fixture sets
 * the globals that feed the title and status bar. It installs hooks that log DestroyApp and the
 * caller-ID open and close into an events list. Message boxes, launched processes and opened URLs
 * are recorded instead of shown or run. load() writes one role's user globals and calls Load(),
 * after which tests reach menu items, toolbar buttons and status panels by name, key or index.
 * Window kinds are registered in FormRegistry with factories that log "made <kind>", so tests can
 * see which work windows the main window creates.
 */
#include "shell/ui/frmmain.h"
#include "shell/ui/frmmsgbackup.h"

#include "controls/label/fittedlabel.h"

#include "database/modmysqlfunc.h"
#include "platform/clock.h"
#include "platform/desktopopener.h"
#include "platform/messagebox.h"
#include "platform/processlauncher.h"
#include "platform/settingsstore.h"
#include "common/appstate.h"
#include "common/ui/backup.h"
#include "common/dateentry.h"
#include "common/ui/formctrl.h"
#include "common/ui/formregistry.h"
#include "support/testdb.h"
#include "support/qtext.h"

#include <QAction>
#include <QApplication>
#include <QFontMetricsF>
#include <QStatusBar>
#include <QTest>
#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QToolBar>

#include <gtest/gtest.h>

namespace {

// One login role: the user globals that setUser writes, plus the user name and user-panel text
// expected on screen.
struct Role {
    const char *what;
    int userCode, officeCode, lOfficeCode;
    const char *userName;
    const char *panel;
};
const Role kAdmin{"administrator", 1, 1, 1, "관리자", "관리자"};
const Role kBranch{"branch user", 2, 1, 2, "김영수", "서울지사(000001)"};
const Role kStore{"store user", 4, 2, 2, "최지은", "강남점(010001)"};

// Must run before the window is built or redrawn, since the role's menus and panels are taken from
// these globals.
void setUser(const Role &r)
{
    g_iUserCode = r.userCode;
    g_iOfficeCode = r.officeCode;
    g_iLOfficeCode = r.lOfficeCode;
    g_sUserName = q(r.userName);
}

// Runs pending deleteLater calls, so closed windows are really gone before the next check.
void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        VDZ_REQUIRE_DB(db);
        ASSERT_TRUE(DBInit(TestDatabase::host(), TestDatabase::user(), TestDatabase::password(), db.name(), QString(),
                           false, TestDatabase::port()));
        g_sAppTitle = "FennaroVadidezu";
        g_sDBHost = "db.example.lan";
        g_sLoginID = "TEST";
        ResetBackUpState();
        // setHooks takes three callbacks: login-user info by id, relogin, and DestroyApp. Only the
        // third is set here, and it logs its call.
        frmMain::setHooks({nullptr, nullptr, [this] { events << "DestroyApp"; }});
        // The first two caller-ID hooks log open and close. Close also logs the loaded-form count
        // minus one, leaving the main window out.
        frmMain::setCallerIdHooks({[this](frmMain &m) {
                                       events << QStringLiteral("OpenSeeID visible=%1").arg(m.isVisible());
                                   },
                                   [this](frmMain &) {
                                       events << QStringLiteral("CloseSeeID others=%1")
                                                     .arg(FormRegistry::instance().loadedForms().size() - 1);
                                   },
                                   nullptr, nullptr, nullptr});
    }
    void TearDown() override
    {
        if (main) {
            // A live main window asks before closing, so Yes is queued first.
            boxes->answerNext(platform::IdYes);
            main->close();
        }
        flushDeletes();
        // Unregisters every kind a test may add, so the registry is back as it was for the next
        // test.
        for (const char *kind : {"fBCust_Admin", "fSSale", "fSpoint"})
            FormRegistry::instance().unregisterKind(kind);
        frmMain::setHooks({});
        frmMain::setCallerIdHooks({});
        ResetBackUpState();
        DBClose();
    }

    frmMain *load(const Role &r)
    {
        setUser(r);
        main = new frmMain;
        main->Load();
        return main;
    }

    void registerKind(const char *kind)
    {
        // Each creation logs "made <kind>" and returns a plain QWidget.
        FormRegistry::instance().registerKind(kind, [this, kind] {
            events << QStringLiteral("made %1").arg(kind);
            return new QWidget;
        });
    }

    TestDatabase db{TestDatabase::WithDemoData};
    platform::ScopedMessageRecorder boxes;
    platform::ScopedLaunchRecorder launcher;
    platform::ScopedOpenRecorder opener;
    // Goes null when the window deletes itself on close, which tests check after flushing deletes.
    QPointer<frmMain> main;
    QStringList events;
};
} // namespace

TEST_F(MainWindowTest, MenusToolbarAndPanelByRole)
{
    // shown for administrator, branch user, store user
    struct Row {
        const char *name;
        bool admin, branch, store;
    };
    const Row items[] = {
        {"mnuBase_Office", true, false, false},   {"mnuBase_Office2", true, true, true},
        {"mnuBase_User", true, true, true},       {"mnuBase_Bar10", true, true, false},
        {"mnuBase_Customer", true, false, false}, {"mnuBase_Product", true, false, true},
        {"mnuBase_Bar20", true, true, true},      {"mnuBase_Customer_Ex", true, true, true},
        {"mnuTrade_Buy", true, true, false},      {"mnuTrade_Sale", true, false, true},
        {"mnuTrade_Bar10", false, true, false},   {"mnuTrade_Zip", false, true, false},
        {"mnuRpt_PointTotal", true, true, true},  {"mnuRpt_Buy", true, true, true},
        {"mnuRpt_Sale", true, true, true},        {"mnuETCRoot_Backup", false, false, false},
        {"mnuSupport", false, false, false},      {"mnuHomePage", false, false, false},
        {"mnuETCRoot_Calc", true, true, true},    {"mnuExit", true, true, true},
    };
    const Row buttons[] = {
        {"LOffice", true, false, false}, {"Office", true, true, true},  {"User", true, true, false},
        {"Customer", true, false, false}, {"Product", true, false, true}, {"Sale", true, false, true},
        {"Point", true, true, false},
    };
    for (const Role *role : {&kAdmin, &kBranch, &kStore}) {
        SCOPED_TRACE(role->what);
        frmMain *w = load(*role);
        // Picks the row's column for the current role by comparing the role's address with the
        // three constants.
        auto shown = [role](const Row &r) { return role == &kAdmin ? r.admin : role == &kBranch ? r.branch : r.store; };
        for (const Row &r : items) {
            ASSERT_TRUE(w->menuItem(r.name)) << r.name;
            EXPECT_EQ(w->menuItem(r.name)->isVisible(), shown(r)) << r.name;
        }
        for (const Row &r : buttons)
            EXPECT_EQ(w->toolButtonByKey(r.name)->isVisible(), shown(r)) << r.name;
        EXPECT_EQ(w->pnlUserName()->text(), q(role->panel));
        EXPECT_EQ(w->statusPanel(4)->text(), q(role->userName));
        // Closing asks first; Yes is queued and deletes are flushed so the next role gets a fresh
        // window.
        boxes->answerNext(platform::IdYes);
        w->close();
        flushDeletes();
    }
    // No box with "Error" in its text appeared for any role.
    EXPECT_TRUE(boxes->texts().filter("Error").isEmpty());
}

TEST_F(MainWindowTest, CaptionsAndStatusBar)
{
    // The version and a fixed clock feed the title and the weekday and time panels; 15:05 shows as
    // 3:05.
    QCoreApplication::setApplicationVersion("1.2.3");
    platform::clock::ScopedFixedClock day(QDateTime(QDate(2026, 12, 14), QTime(15, 5)));
    frmMain *w = load(kAdmin);
    EXPECT_EQ(w->windowTitle(), "Fennaro Ver.1.2.3");
    EXPECT_TRUE(w->isMaximized());
    EXPECT_EQ(w->statusPanel(1)->text(), GetWeekdayName(QDate(2026, 12, 14), true));
    EXPECT_TRUE(w->statusPanel(2)->text().contains("3:05"));
    EXPECT_EQ(w->statusPanel(3)->text(), "DB: db.example.lan");
    EXPECT_EQ(w->statusPanel(4)->objectName(), "username");
    EXPECT_EQ(w->statusPanel(5)->text(), q("CID(기본)"));
    EXPECT_EQ(w->statusPanel(6)->text(), q("CID(확장)"));

    EXPECT_EQ(w->menu("mnuBase")->title(), q("기초등록(&B)"));
    EXPECT_EQ(w->menuItem("mnuBase_Office2")->text(), q("가  맹  점       관리     (&O)"));
    EXPECT_EQ(w->menuItem("mnuTrade_Zip")->text(), q("우편번호        등록     (&Z)"));
    EXPECT_EQ(w->menuItem("mnuETCRoot_Calc")->text(), q("계산기              (&C)"));
    EXPECT_EQ(w->menuItem("mnuHelp_AS")->text(), q("A/S발생시      (&A)"));
    EXPECT_TRUE(w->menuItem("mnu_SeeIDEnabled")->isChecked());
    // Fourteen toolbar slots; an empty caption marks a separator.
    const QStringList captions = {q("지점관리"), q("가맹점"), q("사용자"), q("고객"), q("상품"), QString(),
                                  q("매출등록"), q("포인트"), QString(), q("계 산 기"), q("백업"), QString(),
                                  q("종료"), QString()};
    for (int i = 1; i <= 14; ++i) {
        EXPECT_EQ(w->toolButton(i)->isSeparator(), captions[i - 1].isEmpty()) << i;
        EXPECT_EQ(w->toolButton(i)->text(), captions[i - 1]) << i;
    }
    // Caller ID opens once the window shows; the administrator gets no work window.
    EXPECT_EQ(events, QStringList{"OpenSeeID visible=1"});
}

// A user name wider than its status-bar panel shows shortened, its '…'
// inside the panel, never cut at the panel's edge.
TEST_F(MainWindowTest, ALongUserNameShowsShortenedInsideItsPanel)
{
    // A name far wider than the user panel of a 700-pixel window.
    const Role longName{"store user", 4, 2, 2, "김수한무 거북이와 두루미 삼천갑자 동방삭 치치카포 사리사리센타",
                        "강남점(010001)"};
    frmMain *w = load(longName);
    w->showNormal();
    w->resize(700, 500);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w, 20000));
    // Lets the status bar lay out, so that the panel has fitted its shown text.
    QApplication::processEvents();
    auto *panel = qobject_cast<FittedLabel *>(w->statusPanel(4));
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->text(), q(longName.userName));
    // text() keeps the full name, while shownText() is the shortened one. That text ends in U+2026
    // and is no wider than the panel's contents.
    const QString shown = panel->shownText();
    EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
    EXPECT_TRUE(shown.startsWith(q("김수한무")));
    EXPECT_LE(QFontMetricsF(panel->font(), panel).horizontalAdvance(shown), panel->contentsRect().width());
    EXPECT_TRUE(w->statusBar()->rect().contains(panel->geometry())) << "the panel lies inside the bar";
}

namespace {
// The menu bar as the user meets it: one line per entry, "name caption",
// submenus indented by two blanks. The bar's two hidden items (remote
// support, home page) are not on it: they would take Alt+E and Alt+H.
void listMenu(const QList<QAction *> &actions, const QString &indent, QStringList &out)
{
    // Depth first, each action comes before its submenu's entries, so the list follows the
    // on-screen order. Separators print as "-", and unnamed actions show their caption alone.
    for (QAction *a : actions) {
        const QString caption = a->isSeparator() ? QStringLiteral("-") : a->text();
        out << indent + (a->objectName().isEmpty() ? caption : a->objectName() + ' ' + caption);
        if (a->menu())
            listMenu(a->menu()->actions(), indent + "  ", out);
    }
}
} // namespace

TEST_F(MainWindowTest, MenuTreeInOrderWithItsCaptions)
{
    frmMain *w = load(kBranch);
    QStringList tree;
    listMenu(w->menuBar()->actions(), QString(), tree);
    const QStringList expected = {
        q("mnuBase 기초등록(&B)"),
        q("  mnuBase_Office 지       점       관리     (&L)"),
        q("  mnuBase_Office2 가  맹  점       관리     (&O)"),
        q("  mnuBase_User 사  용  자       관리     (&U)"),
        q("  mnuBase_Bar10 -"),
        q("  mnuBase_Customer 고       객       관리     (&C)"),
        q("  mnuBase_Product 상       품       관리     (&P)"),
        q("  mnuBase_Bar20 -"),
        q("  mnuBase_Customer_Ex 고객정보 엑셀가져오기"),
        q("mnuTrade 업무처리(&T)"),
        q("  mnuTrade_Buy 포  인  트       등록     (&P)"),
        q("  mnuTrade_Sale 매       출       등록     (&S)"),
        q("  mnuTrade_Bar10 -"),
        q("  mnuTrade_Zip 우편번호        등록     (&Z)"),
        q("mnuRpt 보고서/현황(&R)"),
        q("  mnuRpt_PointTotal 포  인  터       집계     (&T)"),
        q("  mnuRpt_Buy 포  인  트       현황     (&B)"),
        q("  mnuRpt_Sale 매       출       현황     (&P)"),
        q("mnuETCRoot 보조관리(&S)"),
        q("  mnuETCRoot_Backup 데이터백업        (&B)"),
        q("  mnu_SeeIDSetUp 발신번호 환경설정(&S)"),
        q("    mnu_SeeIDEnabled 자동 발신번호 사용"),
        q("    mnu_SeeIDComPort 사용 COM포트 설정"),
        q("  -"),
        q("  mnuETCRoot_Calc 계산기              (&C)"),
        q("  -"),
        q("  mnuTool_bgsetup_root 바탕화면 설정"),
        q("    mnuTool_bgsetup1 Logo 타일형 배치"),
        q("    mnuTool_bgsetup2 Logo 가운데 배치"),
        q("    -"),
        q("    mnuTool_bgsetup3 Logo 이미지 변경"),
        q("    mnuTool_bgsetup4 Logo 없애기"),
        q("    mnuTool_bgsetup5 Logo 기본 이미지"),
        q("    -"),
        q("    mnuTool_bgsetup6 배경색 변경"),
        q("    mnuTool_bgsetup7 기본 배경색"),
        q("  -"),
        q("  mnuETCRoot_Install 프로그램 자동 재설치"),
        q("mnuWindow 창(&W)"),
        q("  mnuWindow_AllClose 모든 창 닫기(&C)"),
        q("mnuHelp 도움말(&H)"),
        q("  mnuHelp_AS A/S발생시      (&A)"),
        q("  -"),
        q("  mnuHelp_instruction 프로그램 안내 (&G)"),
        q("mnuExit 종료(&X)"),
    };
    // Compared as one joined string, so a mismatch prints the whole tree.
    EXPECT_EQ(tree.join('\n').toStdString(), expected.join('\n').toStdString());

    // A branch user sees both separators of the first menu, one after the other.
    QMenu *base = w->menu("mnuBase");
    // actionGeometry is empty for an action that is not laid out, so a non-empty rectangle shows
    // that each separator is drawn.
    for (const char *bar : {"mnuBase_Bar10", "mnuBase_Bar20"})
        EXPECT_FALSE(base->actionGeometry(w->menuItem(bar)).isEmpty()) << bar;
}

TEST_F(MainWindowTest, WindowKindsAreOfferedOnceRegistered)
{
    frmMain *w = load(kAdmin);
    // With fBCust_Admin unregistered, its menu item and toolbar button are disabled; the
    // calculator needs no registered kind.
    EXPECT_FALSE(w->menuItem("mnuBase_Customer")->isEnabled());
    EXPECT_FALSE(w->toolButtonByKey("Customer")->isEnabled());
    EXPECT_TRUE(w->menuItem("mnuETCRoot_Calc")->isEnabled());

    registerKind("fBCust_Admin");
    // Enablement is refreshed when the menu is about to show, so the test emits that signal by
    // hand.
    emit w->menu("mnuBase")->aboutToShow();
    EXPECT_TRUE(w->menuItem("mnuBase_Customer")->isEnabled());
    EXPECT_TRUE(w->toolButtonByKey("Customer")->isEnabled());

    // Toolbar button 4 and the menu item ask for the same kind. The second request reuses the open
    // window, so the factory runs only once.
    w->Toolbar1_ButtonClick(4);
    w->menuItem("mnuBase_Customer")->trigger();
    EXPECT_EQ(events.filter("made").size(), 1);
    ASSERT_EQ(w->mdiArea()->subWindowList().size(), 1);

    // Close-all removes every sub-window but leaves the main window up.
    w->menuItem("mnuWindow_AllClose")->trigger();
    flushDeletes();
    EXPECT_TRUE(w->mdiArea()->subWindowList().isEmpty());
    EXPECT_TRUE(w->isVisible());
}

TEST_F(MainWindowTest, DisabledToolbarButtonsLookDisabled)
{
    frmMain *w = load(kAdmin);
    const int side = w->findChild<QToolBar *>(QStringLiteral("Toolbar1"))->iconSize().width();
    // The darkest pixel that still shows: a disabled icon has no dark outline left.
    const auto darkestShown = [](const QImage &image) {
        // Darkest gray value among pixels that are more than half opaque.
        int darkest = 255;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(image.pixel(x, y)) > 128)
                    darkest = std::min(darkest, qGray(image.pixel(x, y)));
        return darkest;
    };
    for (const char *key : {"User", "Customer"}) {
        SCOPED_TRACE(key);
        // User and Customer are disabled for the administrator while their kinds are unregistered.
        QAction *a = w->toolButtonByKey(key);
        ASSERT_FALSE(a->isEnabled());
        const QImage normal = a->icon().pixmap(side, QIcon::Normal).toImage();
        const QImage disabled = a->icon().pixmap(side, QIcon::Disabled).toImage();
        // The normal icon has a pixel darker than mid-gray; the disabled one has none.
        EXPECT_LT(darkestShown(normal), 128);
        EXPECT_GT(darkestShown(disabled), 128);
    }
}

TEST_F(MainWindowTest, FirstWorkWindowByRole)
{
    registerKind("fSSale");
    registerKind("fSpoint");
    load(kStore);
    // A store user's first work window is fSSale and a branch user's is fSpoint; each is created
    // once during Load.
    EXPECT_EQ(events.filter("made"), QStringList{"made fSSale"});
    EXPECT_EQ(main->mdiArea()->subWindowList().size(), 1);
    boxes->answerNext(platform::IdYes);
    main->close();
    flushDeletes();
    events.clear();
    load(kBranch);
    EXPECT_EQ(events.filter("made"), QStringList{"made fSpoint"});
}

TEST_F(MainWindowTest, SwitchOfUserUnloadsWindowsThenAppliesTheNewRole)
{
    registerKind("fSpoint");
    // A hidden helper window tracked by the registry, which the user switch must unload.
    QPointer<QWidget> hidden = new QWidget; // a loaded, hidden helper window
    hidden->setObjectName("FrmSeeIDStanbyList");
    FormRegistry::instance().track(hidden);
    // The relogin hook logs the loaded-form count, then makes the administrator current and
    // redraws the user info.
    frmMain::setHooks({[this](const QString &id) { events << "GetLoginUserInfo " + id; },
                       [this](frmMain &owner) {
                           events << QStringLiteral("relogin with %1 windows")
                                         .arg(FormRegistry::instance().loadedForms().size());
                           g_sLoginID = "ADMIN";
                           setUser(kAdmin);
                           owner.DispLUserInfo();
                       },
                       nullptr});
    frmMain *w = load(kBranch);
    ASSERT_EQ(w->mdiArea()->subWindowList().size(), 1);
    EXPECT_FALSE(w->menuItem("mnuBase_Office")->isVisible());
    events.clear();

    // Panel 3 ignores clicks. Panel 4 runs relogin, then GetLoginUserInfo with the new login id.
    w->StatusBar1_PanelClick(3); // not the user panel: nothing
    EXPECT_TRUE(events.isEmpty());
    w->StatusBar1_PanelClick(4);
    // Relogin runs after the unload and sees a single loaded form.
    EXPECT_EQ(events, (QStringList{"relogin with 1 windows", "GetLoginUserInfo ADMIN"}));
    flushDeletes();
    // The hidden helper was deleted along with the work window.
    EXPECT_TRUE(hidden.isNull());
    EXPECT_TRUE(w->mdiArea()->subWindowList().isEmpty()); // and no first work window again
    EXPECT_TRUE(w->menuItem("mnuBase_Office")->isVisible());
    EXPECT_TRUE(w->toolButtonByKey("LOffice")->isVisible());
    EXPECT_FALSE(w->menuItem("mnuTrade_Zip")->isVisible());
    EXPECT_EQ(w->pnlUserName()->text(), q("관리자"));
    EXPECT_EQ(w->statusPanel(4)->text(), q("관리자"));
}

TEST_F(MainWindowTest, ExitAsksAndShutsDownInOrder)
{
    registerKind("fBCust_Admin");
    frmMain *w = load(kAdmin);
    // Focuses a loaded work window so that shutdown has another form to deal with.
    FormFocus("fBCust_Admin");
    events.clear();

    boxes->answerNext(platform::IdNo);
    // Toolbar button 13 is Exit. No keeps everything running and logs nothing.
    w->Toolbar1_ButtonClick(13);
    ASSERT_FALSE(main.isNull());
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(boxes->shown.last().text, q("프로그램을 종료하시겠습니까?"));
    EXPECT_EQ(boxes->shown.last().title, q("프로그램 종료"));
    EXPECT_EQ(boxes->shown.last().defaultButton, 1);
    EXPECT_TRUE(events.isEmpty());

    boxes->answerNext(platform::IdYes);
    w->menuItem("mnuExit")->trigger();
    flushDeletes();
    EXPECT_TRUE(main.isNull());
    // On Yes, caller ID closes first with no other form left loaded, then DestroyApp runs.
    EXPECT_EQ(events, (QStringList{"CloseSeeID others=0", "DestroyApp"}));
}

TEST_F(MainWindowTest, ReinstallClosesWithoutTheExitQuestion)
{
    frmMain *w = load(kAdmin);
    // The reinstall question is the only box: a No still closes the window without the exit
    // question and opens no URL.
    boxes->answerNext(platform::IdNo);
    w->menuItem("mnuETCRoot_Install")->trigger();
    flushDeletes();
    EXPECT_TRUE(main.isNull());
    ASSERT_EQ(boxes->shown.size(), 1);
    EXPECT_EQ(boxes->shown[0].text, q("프로그램을 재설치 하시겠습니까?"));
    EXPECT_TRUE(opener->urls.isEmpty());

    w = load(kAdmin);
    boxes->answerNext(platform::IdYes);
    // Yes opens one download URL, then closes the window.
    w->RunMenuItem("mnuETCRoot_Install");
    flushDeletes();
    EXPECT_TRUE(main.isNull());
    ASSERT_EQ(opener->urls.size(), 1);
    EXPECT_TRUE(opener->urls[0].toString().startsWith("https://"));
    EXPECT_TRUE(opener->urls[0].toString().endsWith("/download/brenk.exe"));
}

TEST_F(MainWindowTest, BackupRunsOnceAndThenAsksToExit)
{
    frmMain *w = load(kAdmin);
    // Reports the backup program as present so that it can be started.
    launcher->present << BackUpProgramPath();
    // The first Yes starts the backup; the No answers the exit question that follows it.
    boxes->answerNext(platform::IdYes); // back up
    boxes->answerNext(platform::IdNo);  // but stay
    w->Toolbar1_ButtonClick(11);
    ASSERT_FALSE(main.isNull());
    ASSERT_EQ(launcher->started.size(), 1);
    EXPECT_TRUE(launcher->started[0].arguments.isEmpty());
    // The backup settings record the database host followed by a backslash.
    EXPECT_EQ(platform::settings::get("Backup", q("DB경로"), q("경로")), "db.example.lan\\");
    EXPECT_EQ(boxes->shown.size(), 2);
    EXPECT_EQ(boxes->shown[0].title, q("데이터 백업(하드)"));

    // A second backup in the same run shows no box and starts nothing. SetUp and TearDown clear
    // this state between tests.
    w->RunMenuItem("mnuETCRoot_Backup"); // the hidden item, same command: nothing now
    EXPECT_EQ(boxes->shown.size(), 2);
    EXPECT_EQ(launcher->started.size(), 1);
}

TEST_F(MainWindowTest, CalculatorSupportNoticeAndCallerIdSwitch)
{
    frmMain *w = load(kStore);
    // The calculator launch is made to fail, which shows the not-found box.
    launcher->failing << "gnome-calculator";
    w->Toolbar1_ButtonClick(10);
    EXPECT_EQ(boxes->lastText(), q("계산기 파일을 찾을 수 없습니다."));

    w->menuItem("mnuHelp_AS")->trigger();
    const QString notice = boxes->lastText();
    EXPECT_TRUE(notice.startsWith(q("DB관련 문제발생시\r\n\r\nC:\\Vardune\\DBS\\dbMain.mdb\r\n\r\n")));
    // The notice ends with a rule of 59 dashes and a sign-off.
    EXPECT_TRUE(notice.endsWith(QString(59, '-') + q("\r\n\r\nKeltrov 개발팀")));
    EXPECT_EQ(boxes->shown.last().title, "FennaroVadidezu");

    EXPECT_FALSE(w->menuItem("mnu_SeeIDComPort")->isEnabled()); // no options dialog yet
    events.clear();
    // Unticking caller ID closes it and ticking opens it again, as the logged events show.
    w->menuItem("mnu_SeeIDEnabled")->trigger();
    EXPECT_FALSE(w->menuItem("mnu_SeeIDEnabled")->isChecked());
    w->menuItem("mnu_SeeIDEnabled")->trigger();
    EXPECT_EQ(events, (QStringList{"CloseSeeID others=0", "OpenSeeID visible=1"}));
}

TEST(BackUpChoice, ButtonsGiveTheirIndex)
{
    // Each button sets its own index as the result.
    for (int i = 0; i < 4; ++i) {
        frmMsgBackUp dlg;
        // A fresh dialog reports 3.
        EXPECT_EQ(dlg.Result(), 3);
        dlg.show();
        dlg.cmdResult(i)->click();
        EXPECT_EQ(dlg.Result(), i);
    }
    frmMsgBackUp dlg;
    // Button 1 is the default.
    EXPECT_TRUE(dlg.cmdResult(1)->isDefault());
    dlg.show();
    // Rejecting leaves the result at 3.
    dlg.reject();
    EXPECT_EQ(dlg.Result(), 3);
}
