// The routing of a caller's number against a real main window, with a
// stand-in order screen in its MDI area, and the waiting-call and log
// windows over the run's log and queue.
#include "callerid/calls.h"
#include "callerid/install.h"
#include "callerid/routing.h"
#include "callerid/ui/frmseeidlist.h"
#include "callerid/ui/frmseeidstanbylist.h"
#include "callerid/ui/seeidwindows.h"
#include "common/appstate.h"
#include "common/ui/formctrl.h"
#include "common/ui/formlayout.h"
#include "common/ui/formregistry.h"
#include "grid/inputbox.h"
#include "platform/desktopopener.h"
#include "platform/messagebox.h"
#include "platform/settingsstore.h"
#include "shell/ui/frmmain.h"
#include "support/qtext.h"
#include "support/settingsfolder.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

using namespace callerid;

namespace {

// Bound, in milliseconds, on the waits for activation and window state; each wait ends as soon as
// its condition holds.
constexpr int kWaitMs = 20000;

// The order screen as far as the routing sees it: its public operation,
// called by name. An empty number takes the oldest waiting call, as the
// real screen's F12 does.
class StandInOrderScreen : public QWidget {
    Q_OBJECT
public:
    // Take accepts any non-empty number, Refuse declines, and Fail throws after recording what it
    // was offered.
    enum class Answer { Take, Refuse, Fail };
    explicit StandInOrderScreen(Answer answer) : m_answer(answer) {}

    Q_INVOKABLE bool InputFromSeeID(const QString &Telno)
    {
        QString number = Telno;
        // An empty number pulls the oldest waiting call from the main window's queue, which may
        // itself come back empty.
        if (number.isEmpty())
            number = frmMain::current()->PopStanbyTelno();
        // Recorded before the answer, so a Fail case still shows the number as offered.
        offered << number;
        if (m_answer == Answer::Fail)
            throw std::runtime_error("order screen failed");
        return m_answer == Answer::Take && !number.isEmpty();
    }
    void F12() { InputFromSeeID(QString()); }

    // Every number this screen saw, in order, including empty ones popped from an empty queue.
    QStringList offered;

private:
    Answer m_answer;
};

// Destroys widgets waiting on deleteLater without running an event loop, so QPointer checks and
// loaded-window lookups see them gone.
void flushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Closes a window as its title bar's close button does: through the
// platform window, so the widget sees a close event from the window system.
void closeAsUser(QWidget *w)
{
    // A widget has a platform window only once it is created, for example by being shown.
    ASSERT_TRUE(w->windowHandle());
    QCloseEvent close;
    QCoreApplication::sendEvent(w->windowHandle(), &close);
}

QStringList linesOf(const QListWidget *list)
{
    QStringList lines;
    for (int i = 0; i < list->count(); ++i)
        lines << list->item(i)->text();
    return lines;
}

// Activation is asynchronous on many window systems, so the call waits until Qt reports the widget
// as the active window.
void activate(QWidget *w)
{
    w->show();
    w->raise();
    w->activateWindow();
    QApplication::setActiveWindow(w);
    ASSERT_TRUE(QTest::qWaitFor([w] { return QApplication::activeWindow() == w; }, kWaitMs));
}

class CallerIdWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_sAppTitle = "FennaroVadidezu";
        callerid::install();
        // The main window starts active, so by default the program and the main window count as
        // active to the routing.
        main = new frmMain;
        main->resize(800, 600);
        activate(main);
    }
    void TearDown() override
    {
        // The answerer set by a test may capture that test's locals; clearing it keeps it from
        // outliving them.
        SetInputBoxAnswerer({});
        // The window may already be gone; closing asks for confirmation, so Yes is queued first.
        if (main) {
            boxes->answerNext(platform::IdYes);
            main->close();
        }
        // Windows deleted on close are destroyed here, before the next test starts.
        flushDeletes();
        // Both kinds are unregistered, so a later case that never registers the order screen finds
        // none loaded.
        for (const char *kind : {"fSSale", "fBCust_Admin"})
            FormRegistry::instance().unregisterKind(kind);
    }

    StandInOrderScreen *loadOrderScreen(StandInOrderScreen::Answer answer)
    {
        // The factory makes the screen with the chosen answer; FormFocus loads it into the MDI
        // area and makes it the active child.
        FormRegistry::instance().registerKind("fSSale", [answer] { return new StandInOrderScreen(answer); });
        EXPECT_TRUE(FormFocus(QStringLiteral("fSSale")));
        return qobject_cast<StandInOrderScreen *>(FormRegistry::instance().loaded("fSSale"));
    }

    QStringList logLines() const
    {
        // The log ends in CRLF, so splitting leaves a final empty piece: a CRLF b CRLF gives a, b
        // and an empty string, and the last is dropped.
        QStringList lines = Calls().logText().split("\r\n");
        lines.removeLast(); // after the last line's break
        return lines;
    }
    static QStringList numbersOf(const QStringList &lines)
    {
        // Keeps the text before the first blank: a stamped line gives its number, and an empty
        // line gives an empty string.
        QStringList numbers;
        for (const QString &line : lines)
            numbers << line.section(' ', 0, 0);
        return numbers;
    }

    ScopedSettingsFolder settings;
    platform::ScopedMessageRecorder boxes;
    QPointer<frmMain> main;
};

// facts is what ObserveRoutingFacts must see after arrange; offered says the screen received the
// number, taken that it did not stay queued.
struct RouteCase {
    const char *name;
    std::function<void(CallerIdWindowTest &, frmMain &)> arrange;
    RoutingFacts facts; // as observed when the number arrives
    bool offered;
    bool taken;
};
// Lets gtest print a case by its name instead of its raw bytes.
void PrintTo(const RouteCase &c, std::ostream *os)
{
    *os << c.name;
}

// The using declaration makes loadOrderScreen public, so the case lambdas, which are not members,
// can call it through a cast.
class RoutingConditionTest : public CallerIdWindowTest, public ::testing::WithParamInterface<RouteCase> {
public:
    using CallerIdWindowTest::loadOrderScreen;
};

using Answer = StandInOrderScreen::Answer;

// Only the first three cases offer the number; a refusal or a throw still leaves it queued, and
// every other case queues it unoffered.
const RouteCase kRouteCases[] = {
    {"OrderScreenActiveAndAccepting",
     [](CallerIdWindowTest &t, frmMain &) { static_cast<RoutingConditionTest &>(t).loadOrderScreen(Answer::Take); },
     {true, true, true, false}, true, true},
    {"OrderScreenRefuses",
     [](CallerIdWindowTest &t, frmMain &) { static_cast<RoutingConditionTest &>(t).loadOrderScreen(Answer::Refuse); },
     {true, true, true, false}, true, false},
    {"OrderScreenFails",
     [](CallerIdWindowTest &t, frmMain &) { static_cast<RoutingConditionTest &>(t).loadOrderScreen(Answer::Fail); },
     {true, true, true, false}, true, false},
    {"OrderScreenMinimised",
     [](CallerIdWindowTest &t, frmMain &m) {
         static_cast<RoutingConditionTest &>(t).loadOrderScreen(Answer::Take);
         // The active sub-window is the order screen just focused; minimised, it stays the active
         // child.
         m.mdiArea()->activeSubWindow()->showMinimized();
     },
     {true, true, true, true}, false, false},
    {"AnotherChildActive",
     [](CallerIdWindowTest &t, frmMain &) {
         static_cast<RoutingConditionTest &>(t).loadOrderScreen(Answer::Take);
         // A plain widget under another kind; focusing it makes it the active child in place of
         // the order screen.
         FormRegistry::instance().registerKind("fBCust_Admin", [] { return new QWidget; });
         FormFocus(QStringLiteral("fBCust_Admin"));
     },
     {true, true, false, false}, false, false},
    {"OrderScreenNotLoaded", [](CallerIdWindowTest &, frmMain &) {}, {true, true, false, false}, false, false},
    {"ProgramNotActive",
     [](CallerIdWindowTest &t, frmMain &) {
         static_cast<RoutingConditionTest &>(t).loadOrderScreen(Answer::Take);
         // No window of the program is active, so neither the program nor the main window counts
         // as active.
         QApplication::setActiveWindow(nullptr);
         ASSERT_TRUE(QTest::qWaitFor([] { return !QApplication::activeWindow(); }, kWaitMs));
     },
     {false, false, true, false}, false, false},
    {"LogWindowActive",
     [](CallerIdWindowTest &t, frmMain &) {
         static_cast<RoutingConditionTest &>(t).loadOrderScreen(Answer::Take);
         // The waiting-call window's button loads the log window, which is then made the active
         // top-level window.
         Windows().stanbyWindow()->btnAllList->click();
         activate(Windows().loadedLogWindow());
     },
     {true, false, true, false}, false, false},
    {"ModalDialogOpen",
     [](CallerIdWindowTest &t, frmMain &m) {
         static_cast<RoutingConditionTest &>(t).loadOrderScreen(Answer::Take);
         // A modal child of the main window; while it is active, the main window is not.
         auto *dialog = new QDialog(&m);
         dialog->setAttribute(Qt::WA_DeleteOnClose);
         dialog->setModal(true);
         activate(dialog);
     },
     {true, false, true, false}, false, false},
};

} // namespace

TEST_P(RoutingConditionTest, NumberIsLoggedThenTakenOrQueued)
{
    const RouteCase &c = GetParam();
    c.arrange(*this, *main);
    // The facts are checked before the number arrives, as the routing sees them on arrival.
    const RoutingFacts seen = ObserveRoutingFacts(*main);
    EXPECT_EQ(seen.programActive, c.facts.programActive);
    EXPECT_EQ(seen.mainWindowActive, c.facts.mainWindowActive);
    EXPECT_EQ(seen.orderScreenActive, c.facts.orderScreenActive);
    EXPECT_EQ(seen.orderScreenMinimised, c.facts.orderScreenMinimised);

    main->InputFromSeeID("010-2345-6789", "1", true);

    auto *order = qobject_cast<StandInOrderScreen *>(FormRegistry::instance().loaded("fSSale"));
    // No order screen exists in the not-loaded case, so nothing can have been offered.
    EXPECT_EQ(order ? order->offered : QStringList(), c.offered ? QStringList{"010-2345-6789"} : QStringList());
    // Every case logs the number exactly once, whatever happens to it next.
    EXPECT_EQ(numbersOf(logLines()), QStringList{"010-2345-6789"});
    EXPECT_EQ(numbersOf(Calls().queue()), c.taken ? QStringList() : QStringList{"010-2345-6789"});
    // The log window is made at the first number, hidden; the waiting-call
    // window when a number waits.
    ASSERT_TRUE(Windows().loadedLogWindow());
    // The waiting-call window exists exactly when the number waits; only the first case takes it.
    EXPECT_EQ(Windows().loadedStanbyWindow() != nullptr, !c.taken || c.name == std::string("LogWindowActive"));
    if (!c.taken) {
        // A queued number does not by itself show the waiting-call window.
        EXPECT_FALSE(Windows().loadedStanbyWindow()->isVisible());
    }
}

INSTANTIATE_TEST_SUITE_P(Conditions, RoutingConditionTest, ::testing::ValuesIn(kRouteCases),
                         [](const ::testing::TestParamInfo<RouteCase> &info) { return info.param.name; });

TEST_F(CallerIdWindowTest, LogHoldsEveryNumberOnceInOrderOfArrival)
{
    StandInOrderScreen *order = loadOrderScreen(Answer::Take);
    main->InputFromSeeID("0101"); // taken
    // With no window active, the second number cannot be offered and waits.
    QApplication::setActiveWindow(nullptr);
    ASSERT_TRUE(QTest::qWaitFor([] { return !QApplication::activeWindow(); }, kWaitMs));
    main->InputFromSeeID("0102"); // queued
    activate(main);
    main->InputFromSeeID("0103"); // taken
    // Only 0101 and 0103 reach the screen; the log still holds all three in order of arrival.
    EXPECT_EQ(order->offered, (QStringList{"0101", "0103"}));
    EXPECT_EQ(numbersOf(logLines()), (QStringList{"0101", "0102", "0103"}));
    EXPECT_EQ(numbersOf(Calls().queue()), QStringList{"0102"});
    FrmSeeidList *log = Windows().loadedLogWindow();
    // The window's text, split on newlines with empty pieces dropped, matches the log line for
    // line.
    EXPECT_EQ(log->txtMsg->toPlainText().split('\n', Qt::SkipEmptyParts), logLines());
    EXPECT_TRUE(log->txtMsg->isReadOnly());
}

TEST_F(CallerIdWindowTest, CallWithoutNumberIsLoggedAndNeitherOfferedNorQueued)
{
    StandInOrderScreen *order = loadOrderScreen(Answer::Take);
    QApplication::setActiveWindow(nullptr);
    ASSERT_TRUE(QTest::qWaitFor([] { return !QApplication::activeWindow(); }, kWaitMs));
    main->InputFromSeeID("0101"); // waits
    activate(main);
    // Offered, an empty number would take the waiting caller 0101.
    main->InputFromSeeID("");
    // A number of blanks only counts as no number as well.
    main->InputFromSeeID("  ");
    EXPECT_TRUE(order->offered.isEmpty()) << order->offered.join('|').toStdString();
    EXPECT_EQ(numbersOf(Calls().queue()), QStringList{"0101"});
    // Both empty calls are logged, each with an empty number.
    EXPECT_EQ(numbersOf(logLines()), (QStringList{"0101", "", ""}));
    EXPECT_EQ(Windows().loadedLogWindow()->txtMsg->toPlainText().split('\n', Qt::SkipEmptyParts), logLines());
}

TEST_F(CallerIdWindowTest, CallQueuedBeforeTheWindowsAreUnloadedIsTakenAfter)
{
    struct Case {
        const char *name;
        std::function<void(frmMain &)> unload;
    };
    const Case cases[] = {
        {"close all windows", [](frmMain &m) { m.menuItem("mnuWindow_AllClose")->trigger(); }},
        {"change of user", [](frmMain &m) { m.StatusBar1_PanelClick(4); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        callerid::install();
        QApplication::setActiveWindow(nullptr);
        ASSERT_TRUE(QTest::qWaitFor([] { return !QApplication::activeWindow(); }, kWaitMs));
        main->InputFromSeeID("010-1111-2222");
        main->InputFromSeeID("010-3333-4444");
        // A QPointer, so its deletion by the unload below can be checked.
        QPointer<FrmSeeIDStanbyList> before = Windows().loadedStanbyWindow();
        ASSERT_TRUE(before);

        // Either way the windows are destroyed, but the queue held by Calls() survives.
        c.unload(*main);
        flushDeletes();
        EXPECT_FALSE(before);
        EXPECT_FALSE(Windows().loadedLogWindow());

        activate(main);
        StandInOrderScreen *order = loadOrderScreen(Answer::Take);
        // F12 with an empty number takes the oldest waiting call, 010-1111-2222, leaving
        // 010-3333-4444.
        order->F12();
        EXPECT_EQ(order->offered, QStringList{"010-1111-2222"});
        // The window made again shows what still waits, and the log.
        EXPECT_EQ(numbersOf(linesOf(Windows().stanbyWindow()->List1)), QStringList{"010-3333-4444"});
        EXPECT_EQ(numbersOf(Windows().logWindow()->txtMsg->toPlainText().split('\n', Qt::SkipEmptyParts)),
                  (QStringList{"010-1111-2222", "010-3333-4444"}));
        // Unloads again so the next case starts with no windows.
        main->menuItem("mnuWindow_AllClose")->trigger();
        flushDeletes();
    }
}

TEST_F(CallerIdWindowTest, F12WithNothingWaitingGetsNoNumber)
{
    StandInOrderScreen *order = loadOrderScreen(Answer::Take);
    // Nothing waits, so the pop yields an empty string, and F12 offers just that.
    EXPECT_EQ(main->PopStanbyTelno(), "");
    order->F12();
    EXPECT_EQ(order->offered, QStringList{""});
    // Asking creates the waiting-call window, hidden.
    ASSERT_TRUE(Windows().loadedStanbyWindow());
    EXPECT_FALSE(Windows().loadedStanbyWindow()->isVisible());
}

TEST_F(CallerIdWindowTest, DeleteButtonRemovesTheSelectedLinesOrAsksForASelection)
{
    FrmSeeIDStanbyList *w = Windows().stanbyWindow();
    for (const char *line : {"A", "B", "C", "D", "E"})
        Calls().addQueueLine(QString::fromLatin1(line));

    // With no row selected, Delete shows an information box and leaves all five lines.
    w->btnDel->click();
    EXPECT_EQ(boxes->texts(), QStringList{q("삭제할 항목을 선택해 주세요.")});
    EXPECT_EQ(boxes->shown.last().title, "Vadidezu");
    EXPECT_EQ(boxes->shown.last().icon, platform::MsgIcon::Information);
    EXPECT_EQ(Calls().queue().size(), 5);

    // Rows 1 and 2 are B and C; removing them updates both the queue and the list, with no further
    // box.
    w->List1->item(1)->setSelected(true);
    w->List1->item(2)->setSelected(true);
    w->btnDel->click();
    EXPECT_EQ(boxes->shown.size(), 1);
    EXPECT_EQ(Calls().queue(), (QStringList{"A", "D", "E"}));
    EXPECT_EQ(linesOf(w->List1), (QStringList{"A", "D", "E"}));

    w->btnAllDel->click();
    EXPECT_TRUE(Calls().queue().isEmpty());
    EXPECT_EQ(w->List1->count(), 0);
}

TEST_F(CallerIdWindowTest, ClosingByHandHidesAndKeepsTheLines)
{
    for (const char *number : {"0101", "0102", "0103"})
        Calls().AddStanbyTelno(QString::fromLatin1(number));
    FrmSeeIDStanbyList *w = Windows().stanbyWindow();
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w, kWaitMs));
    w->btnAllList->click();
    FrmSeeidList *log = Windows().loadedLogWindow();
    ASSERT_TRUE(log && log->isVisible());

    // A close from the window system hides these windows instead of destroying them, so the same
    // objects stay loaded.
    closeAsUser(w);
    closeAsUser(log);
    flushDeletes();
    ASSERT_EQ(Windows().loadedStanbyWindow(), w);
    ASSERT_EQ(Windows().loadedLogWindow(), log);
    EXPECT_FALSE(w->isVisible());
    EXPECT_FALSE(log->isVisible());

    w->show();
    EXPECT_EQ(numbersOf(linesOf(w->List1)), (QStringList{"0101", "0102", "0103"}));
}

TEST_F(CallerIdWindowTest, MinimisedWindowIsRestoredWhenActivated)
{
    FrmSeeIDStanbyList *w = Windows().stanbyWindow();
    w->showMinimized();
    ASSERT_TRUE(w->isMinimized());
    activate(w);
    EXPECT_TRUE(QTest::qWaitFor([w] { return !w->isMinimized(); }, kWaitMs));
}

TEST_F(CallerIdWindowTest, StoredPositionIsRestoredOnlyWhenBothValuesArePositive)
{
    // Where a window lands with nothing stored, taken once before the cases while the fixture's
    // settings folder holds no position.
    const QPoint unplaced = [] {
        FrmSeeIDStanbyList probe(Calls());
        return probe.pos();
    }();
    struct Case {
        const char *name;
        const char *x;
        const char *y;
        QPoint expected; // null: where the window system puts it
    };
    // A stored pair is used only when both values parse to positive numbers; 1500 and 3000 place
    // the window at 100 and 200, a factor of 15 on each axis.
    const Case cases[] = {
        {"nothing stored", nullptr, nullptr, {}},
        {"-1 stored", "-1", "-1", {}},
        {"x is 0", "0", "3000", {}},
        {"y is 0", "1500", "0", {}},
        {"not a number", "abc", "3000", {}},
        {"both positive", "1500", "3000", {100, 200}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The whole section is removed so each case starts with nothing stored.
        platform::settings::remove(g_sAppTitle, q("환경설정"));
        if (c.x) {
            platform::settings::set(g_sAppTitle, q("환경설정"), q("발신번호대기창x"), c.x);
            platform::settings::set(g_sAppTitle, q("환경설정"), q("발신번호대기창y"), c.y);
        }
        // The position is applied when the window is constructed, before it is shown.
        FrmSeeIDStanbyList w(Calls());
        EXPECT_EQ(w.pos(), c.expected.isNull() ? unplaced : c.expected);
    }
}

TEST_F(CallerIdWindowTest, PositionIsStoredAtUnloadUnlessMinimisedOrAtTheEdge)
{
    struct Case {
        const char *name;
        QPoint at;
        bool minimised;
        const char *storedX; // null: nothing stored
        const char *storedY;
    };
    // The reverse of the restore: 100 and 200 are stored as 1500 and 3000, while a minimised
    // window, an x of 0 or a negative y stores nothing.
    const Case cases[] = {
        {"normal", {100, 200}, false, "1500", "3000"},
        {"minimised", {100, 200}, true, nullptr, nullptr},
        {"at the left edge", {0, 200}, false, nullptr, nullptr},
        {"above the top", {100, -5}, false, nullptr, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        platform::settings::remove(g_sAppTitle, q("환경설정"));
        FrmSeeIDStanbyList *w = Windows().stanbyWindow();
        w->move(c.at);
        if (c.minimised)
            w->showMinimized();
        // Closing all windows unloads the waiting-call window, and that unload is where the
        // position is stored.
        main->menuItem("mnuWindow_AllClose")->trigger();
        flushDeletes();
        ASSERT_FALSE(Windows().loadedStanbyWindow());
        const QString x = platform::settings::get(g_sAppTitle, q("환경설정"), q("발신번호대기창x"), "none");
        const QString y = platform::settings::get(g_sAppTitle, q("환경설정"), q("발신번호대기창y"), "none");
        EXPECT_EQ(x, c.storedX ? QString(c.storedX) : QString("none"));
        EXPECT_EQ(y, c.storedY ? QString(c.storedY) : QString("none"));
    }
}

TEST_F(CallerIdWindowTest, HelpButtonFollowsTheHelpFile)
{
    const QString path = FrmSeeIDStanbyList::HelpFilePath();
    ASSERT_TRUE(path.startsWith(QCoreApplication::applicationDirPath()));
    ASSERT_TRUE(path.endsWith(q("/doc/발신번호안내.txt")));
    // With the file missing, a newly built window hides its help button.
    QFile::remove(path);
    {
        FrmSeeIDStanbyList missing(Calls());
        EXPECT_TRUE(missing.cmdHelp->isHidden());
    }

    // An empty file is enough; only its existence is checked.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // Collects each file the help button hands to the desktop opener.
    platform::ScopedOpenRecorder opener;
    FrmSeeIDStanbyList w(Calls());
    EXPECT_FALSE(w.cmdHelp->isHidden());
    w.cmdHelp->click();
    EXPECT_EQ(opener->files, QStringList{path});
    EXPECT_TRUE(boxes->shown.isEmpty());

    // Gone by the time it is pressed.
    QFile::remove(path);
    // The file is checked again at the press: a box shows the message, a CRLF and the path, titled
    // with g_sAppTitle, and nothing more is opened.
    w.cmdHelp->click();
    EXPECT_EQ(boxes->texts(), QStringList{q("도움말 파일을 찾을 수 없습니다.") + "\r\n" + path});
    EXPECT_EQ(boxes->shown.last().title, g_sAppTitle);
    EXPECT_EQ(opener->files.size(), 1);
}

TEST_F(CallerIdWindowTest, HiddenTestButtonQueuesTheTypedLine)
{
    FrmSeeIDStanbyList *w = Windows().stanbyWindow();
    // The button is hidden, but click() still fires it.
    EXPECT_TRUE(w->Command1->isHidden());
    QList<InputBoxRequest> asked;
    QStringList answers{"01099998888", ""};
    // Answers are handed out in order; the empty second answer is a cancel and queues nothing.
    SetInputBoxAnswerer([&](const InputBoxRequest &r) {
        asked << r;
        return answers.takeFirst();
    });
    w->Command1->click();
    w->Command1->click(); // cancelled
    ASSERT_EQ(asked.size(), 2);
    EXPECT_EQ(asked[0].prompt, "string");
    EXPECT_EQ(asked[0].title, "test");
    EXPECT_FALSE(asked[0].defaultText.isEmpty());
    EXPECT_EQ(Calls().queue(), QStringList{"01099998888"});
    // A line without a blank gives no number when taken.
    EXPECT_EQ(main->PopStanbyTelno(), "");
}

#include "routing_window_test.moc"
