// The key sweep over the small windows: the payment window, the cash-card
// wait window, the date-range picker and its calendar, the report-column
// dialog, the preview with its print dialog, page setup and header/footer
// editor, the find window and the two login windows.
#include "keysweep.h"

#include "calendar/ui/frmcalendar.h"
#include "calendar/ui/frmeasydate.h"
#include "calendar/ui/updowncontrol.h"
#include "controls/date/datemaskedit.h"
#include "grid/formini.h"
#include "grid/ui/frmfindinspread.h"
#include "grid/ui/frmsprrptcol.h"
#include "platform/portmap.h"
#include "platform/settingsstore.h"
#include "sales/cashcard.h"
#include "sales/ui/fsreceipt.h"
#include "shell/modmain.h"
#include "shell/ui/frmlogin.h"
#include "support/loopbacklineserver.h"

#include <QCheckBox>
#include <QLineEdit>

using namespace keysweep;

namespace {

const QString kPageSetup = q("FrmSPPrint_PageSetup: Setup");
const QString kHeaderFooter = q("FrmSPPrint_HeaderFooter: Change Header/Footer Attributes");
const QString kMismatchBox = q("box: 유저명과 암호가 일치하지 않습니다.");

class DialogKeys : public KeySweepTest {
protected:
    // An unpaid order of today at 해운대점 for 김민준 (a member).
    int unpaidOrder()
    {
        // The order is dated today so the payment window, opened by code, gets a current order.
        const QByteArray day = today().toLatin1();
        exec("INSERT INTO t_sale (mdate, mtime, c_office, c_customer) VALUES ('" + day + "', '10:00:00', 4, 6)");
        // The highest code is taken as the sale just inserted.
        const QByteArray code = db.value("SELECT MAX(code) FROM t_sale");
        // One line of 16000, the amount the F2 row expects to find paid.
        exec("INSERT INTO t_saledetail (mtime, c_sale, c_product, sprice, qnt, mamount) VALUES "
             "('10:00:05', " + code + ", 12, 16000, 1, 16000)");
        return code.toInt();
    }
};

// Shown as a small dialog, the payment window saves on F2 once (a second
// save would meet its own unchanged row and say so), and Esc leaves it.
TEST_F(DialogKeys, PaymentWindow)
{
    login("HAEUNDAE");
    // Each run pays an order of its own.
    auto order = std::make_shared<int>(0);
    // Each row's arrange inserts a new order, so a run never pays an order an earlier run already
    // paid.
    const auto newOrder = [this, order] { *order = unpaidOrder(); };
    // No receipt printer: the receipt says so in a box of its own.
    platform::settings::set(platform::ports::kSettingsApp, platform::ports::kSettingsSection, QStringLiteral("COM1"),
                            QStringLiteral("/nonexistent/ttyVDZ"));
    // Reads the order's mcash as a number: 0 while unpaid, 16000 once paid.
    const auto paid = [this, order] { return count("SELECT mcash FROM t_sale WHERE code = " + QByteArray::number(*order)); };
    const auto show = [order] {
        fSReceipt w;
        // The order is taken from the shared pointer when the window is shown, that is, after
        // arrange has filled it.
        w.SetFormMode(2, false, nullptr, *order);
        w.exec();
        // exec returns only once the window is gone.
        EXPECT_FALSE(w.isVisible());
    };
    runRows({
        {.name = "Esc in the cash field: the window gone, nothing paid, nothing asked",
         .act = show,
         .visits = {{pressOn("htField_2", Qt::Key_Escape), closedByNow()}},
         .opened = {q("fSReceipt: 입금등록")},
         .arrange = newOrder,
         .check = [&] { EXPECT_EQ(paid(), 0); }},
        {.name = "F2 in the cash field: paid once, the receipt's box once, the window gone",
         .act = show,
         .visits = {{pressOn("htField_2", Qt::Key_F2), closedByNow()}, {modal::releaseKey(Qt::Key_F2), ok()[0]}},
         .opened = {q("fSReceipt: 입금등록"), q("box: ")},
         .arrange = newOrder,
         .check =
             [&] {
                 EXPECT_EQ(paid(), 16000);
                 // The save's notice must be the only one, shown exactly once.
                 EXPECT_EQ(notices(), QStringList{q("자료가 저장되었습니다.")});
             }},
    });
}

// The cash-card wait window over an approval server that never answers.
TEST_F(DialogKeys, CashCardWaitWindow)
{
    // Accepts connections and never answers, so the cash-card request waits until it is given up.
    LoopbackLineServer server;
    const auto set = [](const char *key, const QString &value) {
        platform::settings::set(g_sAppTitle, QStringLiteral("Config"), QString::fromLatin1(key), value);
    };
    set("CashCardHost", server.host());
    set("CashCardPort", QString::number(server.port()));
    set("CashCardTimeout", QStringLiteral("600"));
    const auto inquiry = [] {
        ClearCashCardRec();
        // Without an answer the request must fail, whichever key ended the wait.
        EXPECT_FALSE(CashCardRequest(CashCardInquiry));
    };
    // The connections of each run, counted from its start.
    auto before = std::make_shared<int>(0);
    // Counts are taken from each run's start, since the server stays up across both rows.
    const auto fromHere = [&server, before] { *before = server.connections(); };
    // A step that waits until at least n connections have been made since the run began, so keys
    // are pressed only once an attempt is underway.
    const auto connections = [&server, before](int n) {
        return modal::run([&server, n, before](QWidget *) {
            EXPECT_TRUE(QTest::qWaitFor([&] { return server.connections() - *before >= n; }, kWaitMs)) << n;
        });
    };
    const QString notApproved = q("box: 정상적으로 승인받지 못했습니다");
    runRows({
        {.name = "Esc: the wait given up, not approved said once",
         .act = inquiry,
         .visits = {{connections(1), pressHere(Qt::Key_Escape), closedByNow()}, ok()},
         .opened = {q("Form1: Form1"), notApproved},
         .arrange = fromHere,
         .check = [&] { EXPECT_EQ(server.connections() - *before, 1); }},
        {.name = "Enter on the connect button: one attempt more; Esc then gives up, said once",
         .act = inquiry,
         .visits = {{connections(1), pressOn("Command1", Qt::Key_Return), connections(2),
                     modal::run([](QWidget *w) {
                         // After the connect button the window must be waiting on the new attempt,
                         // with the button's text changed to the waiting word.
                         EXPECT_EQ(w->findChild<QPushButton *>(QStringLiteral("Command1"))->text(), q("대기"));
                     }),
                     pressHere(Qt::Key_Escape), closedByNow()},
                    ok()},
         .opened = {q("Form1: Form1"), notApproved},
         .arrange = fromHere,
         .check = [&] { EXPECT_EQ(server.connections() - *before, 2); }},
    });
}

// The date-range picker and the calendar it opens: a key meant for the
// calendar never reaches the picker beneath it.
TEST_F(DialogKeys, DateRangeAndCalendar)
{
    const auto show = [] {
        FrmEasyDate w;
        w.setText1(QStringLiteral("2024-03-05"));
        w.setText2(QStringLiteral("2024-03-09"));
        w.exec();
        // Every row ends with Esc, so the picker must never report OK.
        EXPECT_FALSE(w.OK());
    };
    // Gives the start (0) or end (1) date field of the open picker.
    const auto field = [](int i) {
        return [i](QWidget *w) -> QWidget * { return qobject_cast<FrmEasyDate *>(w)->meDate[i]; };
    };
    const auto calendarButton = [](int i) {
        return modal::run([i](QWidget *w) {
            QTest::mouseClick(qobject_cast<FrmEasyDate *>(w)->cmdCaln[i], Qt::LeftButton);
        });
    };
    const QString easyDate = q("FrmEasyDate: 기간 간편설정");
    const QString calendar = q("FrmCalendar: 날짜 선택");
    runRows({
        {.name = "Enter in the start field moves on one control",
         .act = show,
         .visits = {{pressOn("meDate_0", Qt::Key_Return),
                     expectFocus([](QWidget *w) -> QWidget * { return qobject_cast<FrmEasyDate *>(w)->udMvDay[0]; }),
                     pressHere(Qt::Key_Escape), closedByNow()}},
         .opened = {easyDate}},
        {.name = "the calendar button, Enter in the calendar: the day taken, the focus back in its field",
         .act = show,
         .visits = {{calendarButton(1), expectFocus(field(1)),
                     modal::run([](QWidget *w) {
                         // While the calendar is up, field 1 still shows the date set before the
                         // picker opened.
                         EXPECT_EQ(qobject_cast<FrmEasyDate *>(w)->meDate[1]->text(), QStringLiteral("2024-03-09"));
                     }),
                     pressHere(Qt::Key_Escape), closedByNow()},
                    {pressHere(Qt::Key_Return), closedByNow()}},
         .opened = {easyDate, calendar}},
        {.name = "Esc in the calendar closes the calendar alone",
         .act = show,
         .visits = {{calendarButton(0), expectFocus(field(0)), pressHere(Qt::Key_Escape), closedByNow()},
                    {pressHere(Qt::Key_Escape), closedByNow()}},
         .opened = {easyDate, calendar}},
    });
}

TEST_F(DialogKeys, ReportColumns)
{
    auto *list = qobject_cast<RecordListBase *>(open("fBCust_Admin"));
    ASSERT_NE(list, nullptr);
    const auto show = [list] {
        FrmSprRPTCol w(list);
        w.SetParam(list, list->spList());
        // The dialog edits the column setup of the open list's grid.
        w.exec();
    };
    const QString dialog = q("FrmSprRPTCol: 보고서용 컬럼설정");
    const QString unsaved = q("box: 수정된 내용이 저장되지 않았습니다. 그래도, 닫으시겠습니까?");
    runRows({
        {.name = "Esc right after opening: closed, nothing asked",
         .act = show,
         .visits = {{pressOn("List1", Qt::Key_Escape), closedByNow()}},
         .opened = {dialog}},
        {.name = "a change, then Esc: asked once, No keeps it; Esc again, Yes closes it",
         .act = show,
         .visits = {{clickOn("chkAll"), pressOn("List1", Qt::Key_Escape),
                     modal::run([](QWidget *w) { EXPECT_TRUE(w->isVisible()); }), pressOn("List1", Qt::Key_Escape),
                     closedByNow()},
                    {modal::releaseKey(Qt::Key_Escape), no()[0]},
                    {modal::releaseKey(Qt::Key_Escape), yes()[0]}},
         .opened = {dialog, unsaved, unsaved}},
        {.name = "a change saved with a click: told once, closed",
         .act = show,
         .visits = {{clickOn("chkAll"), clickOn("cmdSave"), closedByNow()}, ok()},
         .opened = {dialog, q("box: 저장을 완료하였습니다.")},
         .check = [] {
             // Saving writes the list's column setup to a file named after the list in the form
             // ini folder.
             EXPECT_TRUE(QFileInfo::exists(FormIniFolder() + QStringLiteral("/fBCust_Admin.ini")));
         }},
    });
}

// The preview's tool row, then the print dialog, the page setup and the
// header/footer editor each take Enter and Esc for themselves.
TEST_F(DialogKeys, PreviewAndItsDialogs)
{
    auto *list = qobject_cast<RecordListBase *>(open("fBCust_Admin"));
    ASSERT_NE(list, nullptr);
    const auto grid = [list] { return list->spList(); };
    // Each row must end with the preview closed and its single instance gone.
    const auto gone = [] { EXPECT_EQ(FrmSPPrint_Preview::instance(), nullptr); };
    runRows({
        {.name = "Setup in the preview, Esc in the page setup closes it alone, Esc closes the preview",
         .at = grid,
         .key = Qt::Key_F7,
         .visits = {{previewTool(kPreviewSetup), expectFocus([](QWidget *w) { return w; }), pressHere(Qt::Key_Escape),
                     closedByNow()},
                    {pressHere(Qt::Key_Escape), closedByNow()}},
         .opened = {kPreview, kPageSetup},
         .check = gone},
        {.name = "the print dialog's page setup: Enter applies and closes it alone; Esc closes the print dialog alone",
         .at = grid,
         .key = Qt::Key_F7,
         .visits = {{previewTool(kPreviewPrint), expectFocus([](QWidget *w) { return w; }), pressHere(Qt::Key_Escape),
                     closedByNow()},
                    {modal::click(q("세부설정")), expectFocus([](QWidget *w) { return w; }), pressHere(Qt::Key_Escape),
                     closedByNow()},
                    {pressHere(Qt::Key_Return), closedByNow()}},
         .opened = {kPreview, kPrintDialog, kPageSetup},
         .check = gone},
        {.name = "the header/footer editor from the page setup: Esc closes it alone",
         .at = grid,
         .key = Qt::Key_F7,
         .visits = {{previewTool(kPreviewSetup), pressHere(Qt::Key_Escape), closedByNow()},
                    {modal::click(q("머릿말/꼬릿말 변경")), expectFocus([](QWidget *w) { return w; }),
                     pressHere(Qt::Key_Escape), closedByNow()},
                    {pressHere(Qt::Key_Escape), closedByNow()}},
         .opened = {kPreview, kPageSetup, kHeaderFooter},
         .check = gone},
        {.name = "Enter in the print dialog: printed once, the dialog and the preview gone",
         .at = grid,
         .key = Qt::Key_F7,
         .visits = {{printToFile(printFile()), previewTool(kPreviewPrint), closedByNow()},
                    {pressHere(Qt::Key_Return), closedByNow()}},
         .opened = {kPreview, kPrintDialog},
         .check =
             [this, gone] {
                 // The printout is written to a file rather than a printer, and exactly one must
                 // come out.
                 EXPECT_EQ(takePrintout(), 1);
                 gone();
             }},
    });
}

// Enter in the find window finds the next match once; the grid's two
// marked cells tell one find from two.
TEST_F(DialogKeys, FindWindow)
{
    auto *list = qobject_cast<RecordListBase *>(open("fBCust_Admin"));
    ASSERT_NE(list, nullptr);
    spread::SpreadGrid *g = list->spList();
    // There must be rows beyond row 5, since the second marked cell lies in row 5.
    ASSERT_GT(g->sheet()->maxRows(), 5);
    const auto find = [](const QString &text) {
        return Visit{typeInto("txtFindWd", text), pressOn("txtFindWd", Qt::Key_Return)};
    };
    // Puts the marks at column 2 of rows 3 and 5, as the check below bears out: one find from cell
    // (1,1) stops at row 3, and a second find would go on to row 5.
    const auto fromTheTop = [g] {
        // Clears what the find window remembers from an earlier run, so each run finds from the
        // start.
        FrmFindInSpread::ResetRemembered();
        g->sheet()->setText(2, 3, QStringLiteral("KEYFIND"));
        g->sheet()->setText(2, 5, QStringLiteral("KEYFIND"));
        g->setActiveCell(1, 1);
    };
    const QString findWindow = q("FrmFindInSpread: 찾기");
    runRows({
        {.name = "Enter in the text: the next match once; Esc closes",
         .at = [g] { return g; },
         .key = Qt::Key_F,
         .modifiers = Qt::ControlModifier,
         .visits = {[&] {
             Visit v = find(QStringLiteral("KEYFIND"));
             // After a find, the focus stays in the text field, ready for the next Enter.
             v.push_back(expectFocus([](QWidget *w) { return w->findChild<QWidget *>(QStringLiteral("txtFindWd")); }));
             v.push_back(pressHere(Qt::Key_Escape));
             v.push_back(closedByNow());
             return v;
         }()},
         .opened = {findWindow},
         .arrange = fromTheTop,
         .check =
             [g] {
                 EXPECT_EQ(g->activeRow(), 3);
                 EXPECT_EQ(g->activeCol(), 2);
             }},
        {.name = "Enter with a text nowhere: not found said once",
         .at = [g] { return g; },
         .key = Qt::Key_F,
         .modifiers = Qt::ControlModifier,
         .visits = {[&] {
                        Visit v = find(QStringLiteral("zzzz"));
                        v.push_back(pressHere(Qt::Key_Escape));
                        v.push_back(closedByNow());
                        return v;
                    }(),
                    {modal::releaseKey(Qt::Key_Return), ok()[0]}},
         .opened = {findWindow, q("box: 일치하는 데이터가 없습니다.")},
         .arrange = fromTheTop,
         .check = [g] { EXPECT_EQ(g->activeRow(), 1); }},
    });
}

// The login window, never logged in here (a login opens the program); a
// third failure ends the program, so a row that fails a login gets a fresh
// window each run.
TEST_F(DialogKeys, LoginWindow)
{
    // The lambdas share one pointer, so a window replaced by fresh is the one that later steps
    // find.
    auto w = std::make_shared<QPointer<FrmLogin>>();
    const auto fresh = [w] {
        // Gone without closing: a closed login window ends the program.
        delete w->data();
        *w = new FrmLogin;
        (*w)->show();
        // A new window must be active, or the keys of the run would not reach it.
        QApplication::setActiveWindow(*w);
    };
    fresh();
    const auto field = [w](const char *name) {
        // The field is looked up on each call, so it always belongs to the current window.
        return [w, name]() -> QLineEdit * { return (*w)->findChild<QLineEdit *>(QString::fromLatin1(name)); };
    };
    const auto user = field("txtUser");
    const auto password = field("txtPass");
    ASSERT_NE(user(), nullptr);
    ASSERT_NE(password(), nullptr);
    const auto wrongPassword = [fresh, user, password] {
        // A new window on each run, so three wrong passwords never pile up on one window and end
        // the program.
        fresh();
        user()->setText(QStringLiteral("MAPO"));
        password()->setText(QStringLiteral("wrong"));
    };
    const auto stays = [w, password] {
        ASSERT_FALSE(w->isNull());
        EXPECT_TRUE((*w)->isVisible());
        // After a failed login the focus must be back in the password field.
        EXPECT_EQ((*w)->focusWidget(), password()) << (*w)->focusWidget()->objectName().toStdString();
    };
    // The move is a Tab (or Shift+Tab) the window posts to itself; it lands
    // where that key lands.
    const auto movedAsBy = [w, user](int tab) {
        return [w, user, tab] {
            // Waits until the focus has left the id field, that is, until the move has taken
            // place.
            EXPECT_TRUE(QTest::qWaitFor([user] { return !user()->hasFocus(); }, kWaitMs));
            // Delivers the Tab the window posts to itself, so the focus has settled before it is
            // read.
            QCoreApplication::sendPostedEvents();
            QWidget *moved = QApplication::focusWidget();
            // Back in the id field, the real Tab or Shift+Tab is pressed, and it must land on the
            // same widget as the key under test.
            giveFocus(user());
            QTest::keyClick(user(), Qt::Key(tab));
            EXPECT_EQ(moved, QApplication::focusWidget())
                << (moved ? moved->objectName().toStdString() : "nothing") << " is not "
                << QApplication::focusWidget()->objectName().toStdString();
        };
    };
    runRows({
        {.name = "Enter in the id field: to the password field, one control on",
         .at = user,
         .key = Qt::Key_Return,
         .check =
             [user, password] {
                 EXPECT_TRUE(QTest::qWaitFor([user] { return !user()->hasFocus(); }, kWaitMs));
                 QCoreApplication::sendPostedEvents();
                 EXPECT_EQ(QApplication::focusWidget(), password())
                     << QApplication::focusWidget()->metaObject()->className() << " "
                     << QApplication::focusWidget()->objectName().toStdString();
             }},
        {.name = "Down in the id field: one control on, as Tab",
         .at = user,
         .key = Qt::Key_Down,
         .check = movedAsBy(Qt::Key_Tab)},
        {.name = "Up in the id field: one control back, as Shift+Tab",
         .at = user,
         .key = Qt::Key_Up,
         .check = movedAsBy(Qt::Key_Backtab)},
        {.name = "Esc in the password field: the exit question once, No keeps the window",
         .at = password,
         .key = Qt::Key_Escape,
         .visits = {no()},
         .opened = {q("box: 프로그램을 종료하시겠습니까?")},
         .check = [w] { EXPECT_TRUE(*w && (*w)->isVisible()); }},
        {.name = "Enter in the password field, a wrong password: told once, the window stays",
         .at = password,
         .key = Qt::Key_Return,
         .visits = {ok()},
         .opened = {kMismatchBox},
         .arrange = wrongPassword,
         .check = stays},
        {.name = "the login button clicked from the password field, a wrong password: told once",
         .at = password,
         .act = [w] { QTest::mouseClick((*w)->findChild<QPushButton *>(QStringLiteral("btnLogin")), Qt::LeftButton); },
         .visits = {ok()},
         .opened = {kMismatchBox},
         .arrange = wrongPassword,
         .check = stays},
    });
    // Deleted without closing, since closing a login window would end the program.
    delete w->data();
}

TEST_F(DialogKeys, ReLoginWindow)
{
    // The user panel opens the window through the hooks start-up installs.
    InstallMainWindowHooks();
    // Clears the hooks when the test ends, even when an ASSERT returns early.
    struct Uninstall {
        ~Uninstall() { frmMain::setHooks({}); }
    } uninstall;
    // Panel 4 of the status bar opens the window for logging in with another id.
    const auto show = [this] { main->StatusBar1_PanelClick(4); };
    const QString window = q("FrmReLogin: 다른 ID로 로그인");
    const auto typeId = modal::run([](QWidget *w) {
        auto *combo = w->findChild<QComboBox *>(QStringLiteral("cmbUser"));
        ASSERT_NE(combo, nullptr);
        giveFocus(combo);
        // Selecting first makes the typed id replace whatever the box held.
        combo->lineEdit()->selectAll();
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("MAPO"));
    });
    // Enter in the id box moves on by a Tab the window posts to itself.
    const auto posted = modal::run([](QWidget *) { QCoreApplication::sendPostedEvents(); });
    const auto inPassword = expectFocus([](QWidget *w) { return w->findChild<QWidget *>(QStringLiteral("txtPass")); });
    runRows({
        {.name = "Enter in the id box: to the password box, one control on; Esc closes",
         .act = show,
         .visits = {{typeId, pressOn("cmbUser", Qt::Key_Return), posted, inPassword, pressHere(Qt::Key_Escape), closedByNow()}},
         .opened = {window},
         .check = [] { EXPECT_EQ(g_sLoginID, QStringLiteral("ADMIN")); }},
        {.name = "Enter in the password box, a wrong password: told once, the window stays; Esc closes",
         .act = show,
         .visits = {{typeId, typeInto("txtPass", QStringLiteral("wrong")), pressOn("txtPass", Qt::Key_Return),
                     inPassword, pressHere(Qt::Key_Escape), closedByNow()},
                    {modal::releaseKey(Qt::Key_Return), ok()[0]}},
         .opened = {window, kMismatchBox},
         .check = [] { EXPECT_EQ(g_sLoginID, QStringLiteral("ADMIN")); }},
        {.name = "Enter in the password box, the right one: switched once, closed",
         .act = show,
         .visits = {{typeId, typeInto("txtPass", QStringLiteral("mapo1234")), pressOn("txtPass", Qt::Key_Return),
                     closedByNow()}},
         .opened = {window},
         .check =
             [this] {
                 // The right password for MAPO switches the session to that id.
                 EXPECT_EQ(g_sLoginID, QStringLiteral("MAPO"));
                 // The switch reports itself exactly once, and nothing else is shown.
                 EXPECT_EQ(notices(), QStringList{q("새사용자로 로그인하였습니다.")});
             }},
    });
}

} // namespace
