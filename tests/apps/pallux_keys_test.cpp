// The key sweep over Pallux: the login window, the send window, its
// message box and the about box, with the desktop's own message boxes.
#include "messaging/gatewayfixture.h"

#include "messaging/messagestore.h"
#include "messaging/ui/frmabout.h"
#include "messaging/ui/frmlogin.h"
#include "messaging/ui/frmmain.h"
#include "messaging/ui/frmrecentmsgs.h"
#include "messaging/ui/textboxtext.h"
#include "platform/settingsstore.h"
#include "support/keyrows.h"
#include "support/modalscript.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>

using namespace keysweep;

namespace messaging::testing {
namespace {

// Fixture for the key rows: each test opens a login or send window, runs its rows on it, and
// TearDown deletes whatever window is still alive; the realBoxes member keeps real message boxes
// for the whole test.
class PalluxKeys : public GatewayTest {
protected:
    void SetUp() override
    {
        // The base setup runs first; then the user value is fixed and the saved login, recent and
        // own messages are removed, so every test starts from empty settings.
        GatewayTest::SetUp();
        g_sUserInfo4 = QStringLiteral("0212345678");
        platform::settings::remove(kAppTitle, QStringLiteral("Login"));
        platform::settings::remove(kAppTitle, MessageStore::kRecentSection);
        platform::settings::remove(kAppTitle, MessageStore::kMineSection);
    }
    void TearDown() override
    {
        // A QPointer reads null once its window has been destroyed (for example after Esc closed
        // it), so deleting data() is then a no-op rather than a double delete.
        delete sendWindow.data();
        delete loginWindow.data();
        GatewayTest::TearDown();
    }

    frmMain *openSendWindow()
    {
        sendWindow = new frmMain;
        sendWindow->show();
        QApplication::setActiveWindow(sendWindow);
        // Its first activation sets the type; the rows start after it.
        EXPECT_TRUE(QTest::qWaitFor([this] { return QApplication::activeWindow() == sendWindow.data(); }, kWaitMs));
        // Lets the handling of that first activation finish before any row's key reaches the
        // window.
        QCoreApplication::processEvents();
        return sendWindow;
    }

    // The calls the gateway logged whose fields name the number.
    int sendsTo(const QString &number) const
    {
        // Counts matching fields, not calls: one call naming the number in two fields adds 2, so
        // callers compare with at-least checks.
        int n = 0;
        for (const LoggedCall &call : calls())
            for (const QString &value : call.fields)
                n += value.contains(number) ? 1 : 0;
        return n;
    }

    // Declared first among the members, so it is destroyed after the window pointers and the
    // closing record.
    modal::ScopedRealMessageBoxes realBoxes;
    QPointer<frmMain> sendWindow;
    QPointer<frmLogin> loginWindow;
    // One entry per onClosed call, in call order; empty means the window has not closed.
    QList<bool> closedWith;
};

// Never logged in here: at most two refusals, as the third closes it.
TEST_F(PalluxKeys, LoginWindow)
{
    loginWindow = new frmLogin;
    frmLogin *w = loginWindow;
    // Records each close and its result, so the rows can tell a refusal (no entry) from a cancel
    // ({false}).
    w->setOnClosed([this](bool ok) { closedWith.append(ok); });
    w->show();
    QApplication::setActiveWindow(w);
    // Where Tab goes from the password field is where Enter goes.
    w->txtPassword->setFocus();
    QTest::keyClick(w->txtPassword, Qt::Key_Tab);
    QWidget *afterPassword = QApplication::focusWidget();
    ASSERT_NE(afterPassword, w->txtPassword);
    // Shared by both refusal rows: after a refused password the window must still be shown and
    // must not have reported a close.
    const auto refusedOnce = [this, w] {
        EXPECT_TRUE(w->isVisible());
        EXPECT_TRUE(closedWith.isEmpty());
    };
    // The rows run in order on the same window; the Esc row is last because it closes the window.
    runKeyRows({
        {.name = "Enter in the id field: to the password field, one control on",
         .at = [w] { return w->txtUserName; },
         .key = Qt::Key_Return,
         .arrange = [w] { w->txtUserName->setText(QStringLiteral("demo")); },
         .check = [w] { EXPECT_EQ(QApplication::focusWidget(), w->txtPassword); }},
        {.name = "Enter in the password field: one control on, as Tab",
         .at = [w] { return w->txtPassword; },
         .key = Qt::Key_Return,
         .arrange = [w] { w->txtPassword->setText(QStringLiteral("nope")); },
         .check = [afterPassword] { EXPECT_EQ(QApplication::focusWidget(), afterPassword); }},
        {.name = "Enter on the OK button, a wrong password: refused once, the window stays",
         .at = [w] { return w->cmdOK; },
         .key = Qt::Key_Return,
         .visits = {ok()},
         .opened = {QStringLiteral("box: ")},
         .check = refusedOnce,
         // A third refusal closes the window.
         .clicksOnly = true},
        {.name = "the OK button clicked from the password field, a wrong password: refused once",
         .at = [w] { return w->txtPassword; },
         .act = [w] { QTest::mouseClick(w->cmdOK, Qt::LeftButton); },
         .visits = {ok()},
         .opened = {QStringLiteral("box: ")},
         .check = refusedOnce,
         .clicksOnly = true},
        {.name = "Esc: closed once, without a login",
         .at = [w] { return w->txtPassword; },
         .key = Qt::Key_Escape,
         .check = [this] { EXPECT_EQ(closedWith, QList<bool>{false}); }},
    });
}

TEST_F(PalluxKeys, SendWindow)
{
    frmMain *w = openSendWindow();
    const QString number = QStringLiteral("01099998888");
    // Chooses type 1 with some text and empties the number list, so the send's only number is the
    // one the row types.
    const auto voiceMessage = [w] {
        w->optType_Click(1);
        w->txtText->setPlainText(QStringLiteral("voice"));
        w->lstTelNo->clear();
    };
    runKeyRows({
        {.name = "Enter in the number field with a number: added once, the field emptied",
         .at = [w] { return w->txtDestAddr; },
         .key = Qt::Key_Return,
         .arrange = [w, number] { w->txtDestAddr->setText(number); },
         .check =
             [w] {
                 // One entry proves the Enter added the number exactly once; the emptied field
                 // shows it was taken.
                 EXPECT_EQ(w->lstTelNo->count(), 1);
                 EXPECT_TRUE(w->txtDestAddr->text().isEmpty());
             }},
        {.name = "a number typed, the send button clicked with the mouse: sent to that number, told once",
         .at = [w] { return w->txtDestAddr; },
         .act =
             [w, number] {
                 QTest::keyClicks(w->txtDestAddr, number);
                 QTest::mouseClick(w->cmdSubmit, Qt::LeftButton);
             },
         .visits = {ok()},
         .opened = {QStringLiteral("box: 1건이 전송되었습니다.")},
         .arrange = voiceMessage,
         .check = [this, number] { EXPECT_GE(sendsTo(number), 1); }},
        {.name = "Esc in the text box: the window closed, nothing asked",
         .at = [w] { return w->txtText; },
         .key = Qt::Key_Escape,
         .check = [this] { EXPECT_TRUE(sendWindow.isNull() || !sendWindow->isVisible()); }},
    });
}

// The message box over the send window, opened with its button.
TEST_F(PalluxKeys, MessageBox)
{
    // One of the user's own, so the box opens without saying it is empty.
    MessageStore::addMine(QStringLiteral("mine"));
    // Two recent messages; the Enter row expects tile 0 to give "second", the later one saved.
    MessageStore::saveRecent(QStringLiteral("first"));
    MessageStore::saveRecent(QStringLiteral("second"));
    frmMain *w = openSendWindow();
    // Type 0 is set before the box button is clicked, as the box is opened for that type.
    w->optType_Click(0);
    const auto openBox = [w] { QTest::mouseClick(w->cmdTypeSubProc, Qt::LeftButton); };
    // Switches the box to its second option, clicks the first tile and expects it selected; an
    // ASSERT failing here leaves only this lambda, not the test.
    const auto chooseRecent = modal::run([](QWidget *box) {
        auto *recent = qobject_cast<FrmRecentMsgs *>(box);
        ASSERT_NE(recent, nullptr);
        QTest::mouseClick(recent->Option1[1], Qt::LeftButton);
        ASSERT_GT(recent->tileCount(), 0);
        QTest::mouseClick(recent->tile(0)->viewport(), Qt::LeftButton);
        EXPECT_EQ(recent->selected(), 0);
    });
    // The prefix each row expects for the opened window, so any title after it matches.
    const QString box = QStringLiteral("messaging::FrmRecentMsgs: ");
    runKeyRows({
        {.name = "Esc in the box: closed, nothing taken",
         .act = openBox,
         .visits = {{chooseRecent, pressHere(Qt::Key_Escape), closedByNow()}},
         .opened = {box},
         .arrange = [w] { w->txtText->clear(); },
         .check = [w] { EXPECT_TRUE(w->txtText->toPlainText().isEmpty()); }},
        {.name = "Enter on a chosen message: taken once, the box closed",
         .act = openBox,
         .visits = {{chooseRecent, pressHere(Qt::Key_Return), closedByNow()}},
         .opened = {box},
         .check = [w] { EXPECT_EQ(boxText(w->txtText), QStringLiteral("second")); }},
    });
}

TEST_F(PalluxKeys, AboutBox)
{
    frmMain *w = openSendWindow();
    // Each row calls this to open its own about box, since the previous row's key closed the last
    // one.
    const auto about = [w] { w->runMenuCommand(frmMain::About); };
    runKeyRows({
        {.name = "Enter closes it", .act = about, .visits = {{pressHere(Qt::Key_Return), closedByNow()}},
         .opened = {QStringLiteral("frmAbout: ")}},
        {.name = "Esc closes it", .act = about, .visits = {{pressHere(Qt::Key_Escape), closedByNow()}},
         .opened = {QStringLiteral("frmAbout: ")}},
    });
}

} // namespace
} // namespace messaging::testing
