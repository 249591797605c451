/*
 * Drives the send window against the fixture's logged gateway and recorders that capture message
 * boxes, dialogs, pages, browser opens and clock sets. Every test opens a fresh frmMain, acts on
 * its controls or calls its handlers directly, then checks the boxes recorded, the fn_x_submit
 * fields logged (list, count, seq, time and others) and the window's state. SetUp stores the
 * sender number the window copies into its callback field. TearDown deletes any window still alive
 * through a QPointer, so tests that close or delete the window themselves leave it null. Some
 * tests reset the fixture's recorders or the gateway log between cases, because those accumulate
 * across one window's lifetime.
 */
#include "gatewayfixture.h"

#include "messaging/loginsettings.h"
#include "messaging/messagesender.h"
#include "messaging/messagestore.h"
#include "messaging/modzintaro.h"
#include "messaging/ui/frmlogin.h"
#include "messaging/ui/frmmain.h"
#include "messaging/ui/textboxtext.h"
#include "messaging/ui/servicepageopener.h"
#include "platform/commondialogs.h"
#include "platform/desktopopener.h"
#include "platform/cp949.h"
#include "support/loopbacklineserver.h"
#include "support/modalscript.h"
#include "support/scopedtimezone.h"

#include <QAction>
#include <QBuffer>
#include <QFocusEvent>
#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <thread>

#include "platform/settingsstore.h"

namespace messaging::testing {
namespace {

class SendWindowTest : public GatewayTest {
protected:
    void SetUp() override
    {
        GatewayTest::SetUp();
        // Sender number that the first activation copies into txtCallback when the account is
        // cleared.
        g_sUserInfo4 = QStringLiteral("0212345678");
    }
    void TearDown() override
    {
        // The QPointer is null if the window already closed and destroyed itself, and deleting
        // null does nothing.
        delete window.data();
        GatewayTest::TearDown();
    }

    frmMain *open()
    {
        window = new frmMain;
        window->show();
        // Made active and given two event passes, so that events posted while the first pass
        // handles activation have also run before the test inspects the window.
        QApplication::setActiveWindow(window);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        return window;
    }

    void setRecipients(const QStringList &numbers)
    {
        window->lstTelNo->clear();
        window->lstTelNo->addItems(numbers);
    }

    // Becomes null once the window is destroyed; the late-callback test relies on this after
    // close().
    QPointer<frmMain> window;
};

TEST_F(SendWindowTest, FirstActivationSelectsFaxAndFillsTheSender)
{
    frmMain *w = open();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Pallux v1.00"));
    // Fax is the type chosen on first activation; its text box stays disabled and the side button
    // offers file attachment instead.
    EXPECT_EQ(w->selectedType(), MessageType::Fax);
    EXPECT_TRUE(w->txtText->toPlainText().isEmpty());
    EXPECT_FALSE(w->txtText->isEnabled());
    EXPECT_EQ(w->cmdTypeSubProc->text(), QStringLiteral("파일첨부"));
    // The limit label shows the fax limit of 1024 bytes.
    EXPECT_EQ(w->lblLimit->text(), QStringLiteral(" /1024Byte"));
    EXPECT_EQ(w->txtCallback->text(), QStringLiteral("0212345678"));
    EXPECT_TRUE(w->cmdSubmit->isEnabled());
    EXPECT_FALSE(w->optType[0]->isVisible());
}

TEST_F(SendWindowTest, AccountNotClearedLeavesSendingOff)
{
    // With g_nPartnerStatus at 3 the account counts as not cleared: submit stays disabled and no
    // sender number is filled in.
    g_nPartnerStatus = 3;
    frmMain *w = open();
    EXPECT_FALSE(w->cmdSubmit->isEnabled());
    EXPECT_TRUE(w->txtCallback->text().isEmpty());
}

TEST_F(SendWindowTest, CommandLineFilesFillListAndVoiceText)
{
    const QString to = m_dir.filePath(QStringLiteral("to.txt"));
    const QString msg = m_dir.filePath(QStringLiteral("msg.txt"));
    QFile t(to), m(msg);
    ASSERT_TRUE(t.open(QIODevice::WriteOnly) && m.open(QIODevice::WriteOnly));
    // Recipient file holds CP949 lines of name,number; the dashes and spaces inside the numbers
    // are expected to be stripped.
    t.write(platform::cp949::encode(QStringLiteral("가,02-111-2222\r\n나,031 333 4444\r\n")));
    // Longer than the text type's 80 bytes: it must survive whole as voice.
    const QString text = QString(50, u'가') + QStringLiteral("\r\n") + QString(30, u'a');
    // In CP949 this is 50 Hangul at 2 bytes each, 2 for CRLF and 30 ASCII: 100 + 2 + 30 = 132
    // bytes, which is what the counter must show.
    m.write(platform::cp949::encode(text));
    t.close();
    m.close();
    // These paths are read when the window opens, so they must be set before open().
    g_sTelNoFile = QFile::encodeName(to);
    g_sMsgFile = QFile::encodeName(msg);

    frmMain *w = open();
    EXPECT_EQ(w->recipients(), (QStringList{QStringLiteral("021112222"), QStringLiteral("0313334444")}));
    EXPECT_EQ(w->lblCountTelNo->text(), QStringLiteral("2명"));
    EXPECT_EQ(w->selectedType(), MessageType::Voice);
    EXPECT_EQ(boxText(w->txtText), text);
    EXPECT_EQ(w->lblCountByte->text(), QStringLiteral("132"));
}

TEST_F(SendWindowTest, ByteLimitsCutBeforeAHalvedCharacter)
{
    frmMain *w = open();
    // Type 1 allows 1024 bytes: 1023 'a' leave one byte, so the two-byte '가' is dropped whole; 512
    // Hangul fill 1024 exactly, so 'x' goes. Type 0 allows 80: 79 + 2 is too many, and 41 Hangul
    // are 82 bytes, so 40 stay.
    const struct {
        int type;
        QString pasted;
        QString kept;
    } cases[] = {
        {1, QString(1023, u'a') + QStringLiteral("가나"), QString(1023, u'a')},
        {1, QString(512, u'가') + QStringLiteral("x"), QString(512, u'가')},
        {0, QString(79, u'a') + QStringLiteral("가"), QString(79, u'a')},
        {0, QString(41, u'가'), QString(40, u'가')},
    };
    for (const auto &c : cases) {
        w->optType_Click(c.type);
        w->txtText->setPlainText(c.pasted);
        EXPECT_EQ(w->txtText->toPlainText(), c.kept) << c.type;
        EXPECT_EQ(w->lblCountByte->text(), QString::number(platform::cp949::byteLength(c.kept)));
        // After a cut the cursor sits at the end of the kept text.
        EXPECT_EQ(w->txtText->textCursor().position(), c.kept.size());
    }
}

TEST_F(SendWindowTest, TypeSwitchKeepsOrEmptiesTheText)
{
    frmMain *w = open();
    platform::ScopedDialogRecorder dialogs;
    // Only one answer is queued, so the second click gets none and counts as a cancelled dialog.
    dialogs->fileAnswers.push_back(QStringLiteral("/tmp/견적.hwp"));
    w->cmdTypeSubProc_Click();
    EXPECT_EQ(w->txtText->toPlainText(), QStringLiteral("/tmp/견적.hwp"));
    EXPECT_EQ(dialogs->fileRequests.value(0).title, QStringLiteral("팩스로 보낼 파일 선택"));
    w->cmdTypeSubProc_Click(); // cancelled: the path stays
    EXPECT_EQ(w->txtText->toPlainText(), QStringLiteral("/tmp/견적.hwp"));

    // Moving from fax to voice keeps the path as text and relabels the side button for preview.
    w->optType_Click(1);
    EXPECT_EQ(w->txtText->toPlainText(), QStringLiteral("/tmp/견적.hwp"));
    EXPECT_EQ(w->cmdTypeSubProc->text(), QStringLiteral("미리듣기"));
    // Switching to fax, type 2, empties the box.
    w->optType_Click(2);
    EXPECT_TRUE(w->txtText->toPlainText().isEmpty());
}

TEST_F(SendWindowTest, RecipientEntryAndRemoval)
{
    frmMain *w = open();
    w->txtDestAddr->setFocus();
    w->txtDestAddr->clear();
    // Letters and '-' are refused by the number box, so nothing gets in.
    QTest::keyClicks(w->txtDestAddr, QStringLiteral("ab-"));
    EXPECT_TRUE(w->txtDestAddr->text().isEmpty());
    // Return adds the typed number to the list, duplicates included; focus is set back each round
    // because Return moves it to the list.
    for (int i = 0; i < 3; ++i) {
        QTest::keyClicks(w->txtDestAddr, i == 2 ? QStringLiteral("0313") : QStringLiteral("0212"));
        QTest::keyClick(w->txtDestAddr, Qt::Key_Return);
        w->txtDestAddr->setFocus();
    }
    EXPECT_EQ(w->recipients(), (QStringList{QStringLiteral("0212"), QStringLiteral("0212"), QStringLiteral("0313")}));
    EXPECT_EQ(w->lblCountTelNo->text(), QStringLiteral("3명"));

    w->lstTelNo->setCurrentRow(2);
    // Delete removes the current row; removing the last row makes the one before it current.
    QTest::keyClick(w->lstTelNo, Qt::Key_Delete);
    EXPECT_EQ(w->lstTelNo->count(), 2);
    EXPECT_EQ(w->lstTelNo->currentRow(), 1);
    EXPECT_EQ(w->lblCountTelNo->text(), QStringLiteral("2명"));
}

// Fax cannot reach mobile numbers: the send asks, and Yes removes them.
TEST_F(SendWindowTest, FaxMobileNumberQuestion)
{
    frmMain *w = open();
    w->txtText->setEnabled(true);
    w->txtText->setPlainText(QStringLiteral("/tmp/a.txt"));
    // The number at index 1 starts with 010 and is mobile.
    const QStringList mixed{QStringLiteral("0212345678"), QStringLiteral("01012345678"), QStringLiteral("0311112222")};

    setRecipients(mixed);
    // No keeps the whole list, selects the first mobile number and submits nothing.
    boxes->answerNext(platform::IdNo);
    w->cmdSubmit_Click();
    EXPECT_EQ(boxes->shown.first().icon, platform::MsgIcon::Question);
    EXPECT_TRUE(boxes->shown.first().text.contains(QStringLiteral("핸드폰 전화번호")));
    EXPECT_EQ(w->lstTelNo->currentRow(), 1);
    EXPECT_EQ(w->recipients(), mixed);
    EXPECT_TRUE(calls(QStringLiteral("fn_x_submit")).isEmpty());

    // Yes removes mobile numbers and submits the rest in one list, each written as unknown:number
    // followed by ';'.
    boxes->answerNext(platform::IdYes);
    w->cmdSubmit_Click();
    const auto submits = calls(QStringLiteral("fn_x_submit"));
    ASSERT_EQ(submits.size(), 1);
    EXPECT_EQ(submits[0].fields.value(QStringLiteral("list")),
              QStringLiteral("unknown:0212345678;unknown:0311112222;"));
    EXPECT_EQ(boxes->lastText(), QStringLiteral("2건이 전송되었습니다."));
    EXPECT_TRUE(w->txtText->toPlainText().isEmpty());
    EXPECT_TRUE(w->cmdSubmit->isEnabled());

    // All mobile: Yes empties the list and nothing more is said or sent.
    w->txtText->setPlainText(QStringLiteral("/tmp/a.txt"));
    // Both numbers begin with 01 and so are mobile.
    setRecipients({QStringLiteral("0101"), QStringLiteral("0119")});
    boxes->shown.clear();
    boxes->answerNext(platform::IdYes);
    w->cmdSubmit_Click();
    // Only the question is shown: with no numbers left there is no count box and no second submit,
    // so the log still holds one.
    EXPECT_EQ(boxes->shown.size(), 1);
    EXPECT_EQ(w->lstTelNo->count(), 0);
    EXPECT_EQ(calls(QStringLiteral("fn_x_submit")).size(), 1);
}

TEST_F(SendWindowTest, ChecksBeforeSending)
{
    frmMain *w = open();
    // Checks run in order: fax needs a file, then voice needs text, then a recipient is required.
    w->cmdSubmit_Click();
    EXPECT_EQ(boxes->lastText(), QStringLiteral("보낼 파일을 선택하세요."));
    w->optType_Click(1);
    w->cmdSubmit_Click();
    EXPECT_EQ(boxes->lastText(), QStringLiteral("메시지를 입력하세요."));
    w->txtText->setPlainText(QStringLiteral("음성"));
    w->cmdSubmit_Click();
    EXPECT_EQ(boxes->lastText(), QStringLiteral("받는 사람을 입력하세요."));
    // A number still typed in the entry box counts.
    w->txtDestAddr->setText(QStringLiteral("01099998888"));
    w->cmdSubmit_Click();
    EXPECT_EQ(boxes->lastText(), QStringLiteral("1건이 전송되었습니다."));
}

TEST_F(SendWindowTest, MenuCancelsAutomaticLoginAndKeepsOwnMessages)
{
    frmMain *w = open();
    // Builds a fresh menu on each call, so its entries follow the current auto-login setting;
    // separators are skipped.
    auto entries = [&] {
        QStringList out;
        const auto menu = w->buildMenu();
        for (QAction *a : menu->actions())
            if (!a->isSeparator())
                out << a->text();
        return out;
    };
    LoginSettings::setAutoLogin(true);
    // With auto-login on there are eight entries and the cancel entry is at index 5; without
    // auto-login the menu has seven.
    EXPECT_EQ(entries().size(), 8);
    EXPECT_EQ(entries().at(5), QStringLiteral("자동로그인 취소"));
    w->runMenuCommand(frmMain::CancelAutoLogin);
    EXPECT_FALSE(LoginSettings::autoLogin());
    EXPECT_EQ(entries().size(), 7);
    EXPECT_FALSE(entries().contains(QStringLiteral("자동로그인 취소")));

    // Keeping to the own-message box with an empty text only asks for text first.
    w->runMenuCommand(frmMain::AddToMine);
    EXPECT_EQ(boxes->lastText(), QStringLiteral("메시지를 먼저 입력하세요."));
}

// Voice counts as sent at once; the service's later error, from a thread of
// the library, reaches an open window as a box, and a closed one not at all.
TEST_F(SendWindowTest, LateCallbackErrorShownOnlyWhileTheWindowIsOpen)
{
    // The gateway is configured not to call back by itself, so the test invokes SubmitCallback
    // directly.
    writeConfig(QStringLiteral("submit_callback=never\nreport_callback=never"));
    for (bool closeFirst : {false, true}) {
        SCOPED_TRACE(closeFirst ? "closed first" : "open");
        frmMain *w = open();
        w->optType_Click(1);
        w->txtText->setPlainText(QStringLiteral("음성"));
        setRecipients({QStringLiteral("0212")});
        boxes->shown.clear();
        w->cmdSubmit_Click();
        EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("1건이 전송되었습니다.")});
        if (closeFirst) {
            w->close();
            QCoreApplication::processEvents();
            EXPECT_TRUE(window.isNull());
        }
        // Once the callback has returned, any box it posted is queued.
        int returned = -1;
        // Called from a separate std::thread, as the library would call it; join() makes sure it
        // returned, and processEvents then delivers anything it posted to the GUI thread.
        std::thread library([&] { returned = SubmitCallback(1, 1, 2, 7, 0, 0); });
        library.join();
        QCoreApplication::processEvents();
        EXPECT_EQ(returned, 0);
        // The callback returns 0 in both rounds, but the box naming error 7 appears only while the
        // window still exists.
        EXPECT_EQ(boxes->texts().contains(QStringLiteral("callback err: 7")), !closeFirst);
        // Removes the still-open window before the next round; in the closed round the pointer is
        // already null.
        delete window.data();
    }
}

} // namespace
} // namespace messaging::testing

namespace messaging::testing {
namespace {

TEST_F(SendWindowTest, PartnerPagesNeedAClearedAccount)
{
    g_nPartnerStatus = 3;
    frmMain *w = open();
    ScopedPageRecorder pages;
    platform::ScopedOpenRecorder browser;
    // Service pages are refused with a box before any page opens, while the home page still goes
    // to the desktop browser.
    w->runMenuCommand(frmMain::TransResult);
    EXPECT_TRUE(pages->shown.isEmpty());
    EXPECT_EQ(boxes->lastText(), QStringLiteral("Zintaro 인증과정을 거쳐야 합니다."));
    w->runMenuCommand(frmMain::MakerHome);
    EXPECT_EQ(browser->urls.size(), 1);

    // Changing the status while the window is open is enough; the next command opens the page.
    g_nPartnerStatus = 0;
    w->runMenuCommand(frmMain::UserInfo);
    ASSERT_EQ(pages->shown.size(), 1);
    EXPECT_EQ(pages->shown[0].caption, QStringLiteral("Zintaro 가입자 정보 변경"));
}

} // namespace
} // namespace messaging::testing

namespace messaging::testing {
namespace {

TEST_F(SendWindowTest, ScheduledTimeBoxesCheckTheirRange)
{
    frmMain *w = open();
    // Ticking the reserve box enables the time boxes.
    w->chkReserve->click();
    ASSERT_TRUE(w->TxtTime[0]->isEnabled());
    // A time box is checked when focus leaves it. An out-of-range value keeps its text and the
    // focus, a single digit is padded to two, and an empty box becomes 00.
    const struct {
        int box;
        QString typed;
        QString message; // empty: accepted
        QString shown;
    } cases[] = {
        {0, QStringLiteral("24"), QStringLiteral("00~23 사이의 값을 입력하세요."), QStringLiteral("24")},
        {1, QStringLiteral("60"), QStringLiteral("00~59 사이의 값을 입력하세요."), QStringLiteral("60")},
        {1, QStringLiteral("5"), QString(), QStringLiteral("05")},
        {0, QString(), QString(), QStringLiteral("00")},
    };
    for (const auto &c : cases) {
        boxes->shown.clear();
        w->TxtTime[c.box]->setFocus();
        w->TxtTime[c.box]->setText(c.typed);
        w->txtCallback->setFocus();
        QCoreApplication::processEvents();
        EXPECT_EQ(boxes->texts(), c.message.isEmpty() ? QStringList() : QStringList{c.message}) << c.box;
        EXPECT_EQ(w->TxtTime[c.box]->text(), c.shown);
        if (!c.message.isEmpty()) {
            EXPECT_TRUE(w->TxtTime[c.box]->hasFocus());
            // A valid value is put back so the next case's focus change does not raise this box's
            // error again.
            w->TxtTime[c.box]->setText(QStringLiteral("1"));
        }
    }
}

} // namespace
} // namespace messaging::testing

namespace messaging::testing {
namespace {

// The window's own fields make the submit: 101 numbers in two batches, the
// picker's date and the typed hour and minute.
TEST_F(SendWindowTest, ScheduledVoiceToAHundredAndOneGoesInTwoBatches)
{
    // Recent section cleared so that the final check sees only this send's message.
    platform::settings::remove(kAppTitle, MessageStore::kRecentSection);
    frmMain *w = open();
    w->optType[1]->click();
    w->txtText->setPlainText(QStringLiteral("내일 오전 회의"));
    QStringList to;
    for (int i = 0; i < 101; ++i)
        to << QStringLiteral("02%1").arg(i, 8, 10, QLatin1Char('0'));
    setRecipients(to);
    w->chkReserve->click();
    w->DTPicker1->setDate(QDate(2027, 3, 4));
    w->TxtTime[0]->setText(QStringLiteral("7"));
    w->TxtTime[1]->setText(QStringLiteral("5"));

    // Numbers go in batches of 100: the first submit has count 100 and seq 1, the second count 1
    // and seq 2.
    w->cmdSubmit_Click();

    const QList<LoggedCall> submits = calls(QStringLiteral("fn_x_submit"));
    ASSERT_EQ(submits.size(), 2);
    QString first;
    for (int i = 0; i < 100; ++i)
        first += QStringLiteral("unknown:") + to[i] + u';';
    const struct {
        QString count, seq, list;
    } batches[] = {
        {QStringLiteral("100"), QStringLiteral("1"), first},
        {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("unknown:") + to[100] + u';'},
    };
    for (int b = 0; b < 2; ++b) {
        const auto &f = submits[b].fields;
        EXPECT_EQ(f.value(QStringLiteral("count")), batches[b].count) << b;
        EXPECT_EQ(f.value(QStringLiteral("seq")), batches[b].seq) << b;
        EXPECT_EQ(f.value(QStringLiteral("list")), batches[b].list) << b;
        // time is the picker's date followed by hour 07, minute 05 and seconds 00; single digits
        // are padded.
        EXPECT_EQ(f.value(QStringLiteral("time")), QStringLiteral("20270304070500")) << b;
        // The voice option is submitted as type 2.
        EXPECT_EQ(f.value(QStringLiteral("type")), QStringLiteral("2")) << b;
        EXPECT_EQ(f.value(QStringLiteral("callback")), QStringLiteral("0212345678")) << b;
        EXPECT_EQ(f.value(QStringLiteral("message")), QStringLiteral("내일 오전 회의")) << b;
    }
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("101건이 예약발송되었습니다.")});
    EXPECT_TRUE(w->txtText->toPlainText().isEmpty());
    // After a scheduled send the list stays, the text box empties and the message is saved as
    // recent.
    EXPECT_EQ(w->lstTelNo->count(), 101);
    EXPECT_EQ(MessageStore::listed(MessageStore::kRecentSection), QStringList{QStringLiteral("내일 오전 회의")});
}

// Opening the window asks the time server; closing it before the answer
// drops the connection and leaves the clock alone.
TEST_F(SendWindowTest, OpeningSyncsTheClockAndClosingFirstAbortsIt)
{
    // Away from UTC, where reading the reply as UTC would show.
    ScopedSeoulTime seoul;
    // Confirms the scoped zone is in effect, so that the UTC check below differs from the local
    // reading.
    ASSERT_EQ(ScopedTimeZone::offsetOn(QDate(2005, 4, 8)), ScopedSeoulTime::kOffsetSeconds);
    {
        // The server sends one complete time line.
        LoopbackLineServer server({"Fri Apr  8 14:11:55 2005\r\n"});
        FrmSyncTime::setServer(QStringLiteral("127.0.0.1"), server.port());
        open();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !clockSets->set.isEmpty(); }, 20000));
        EXPECT_EQ(clockSets->set, QList<QDateTime>{QDateTime(QDate(2005, 4, 8), QTime(14, 11, 55), Qt::LocalTime)});
        // The reply is read as local time: at nine hours ahead of UTC, 14:11:55 local is 05:11:55
        // UTC.
        EXPECT_EQ(clockSets->set.value(0).toUTC(), QDateTime(QDate(2005, 4, 8), QTime(5, 11, 55), Qt::UTC));
        delete window.data();
    }
    clockSets->set.clear();
    // Only part of a line is sent and the connection is kept open, so the reply never completes by
    // itself.
    LoopbackLineServer server({"Fri Apr 08 "}, /*closeAfter=*/false);
    FrmSyncTime::setServer(QStringLiteral("127.0.0.1"), server.port());
    frmMain *w = open();
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.piecesSent() == 1; }, 20000));
    // Closing the window must drop the connection, which the server sees as a client gone.
    w->close();
    // The server saw the line dropped: no reply can complete any more.
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.clientsGone() == 1; }, 20000));
    QCoreApplication::processEvents();
    EXPECT_TRUE(clockSets->set.isEmpty());
    // No clock set and no box after the aborted sync.
    EXPECT_TRUE(boxes->shown.isEmpty());
}

// Enter and Down go to the next field, Up to the one before; any other key
// leaves the focus where it is.
TEST_F(SendWindowTest, EnterDownAndUpMoveBetweenFields)
{
    frmMain *w = open();
    // Reserve is ticked so that the date picker and time boxes are enabled and take part in the
    // field order.
    w->chkReserve->click();
    const struct {
        QWidget *from;
        int key;
        QWidget *to;
    } cases[] = {
        {w->txtCallback, Qt::Key_Return, w->DTPicker1},
        {w->txtCallback, Qt::Key_Down, w->DTPicker1},
        {w->txtCallback, Qt::Key_Up, w->lstTelNo},
        {w->txtCallback, Qt::Key_Right, w->txtCallback},
        {w->txtCallback, Qt::Key_X, w->txtCallback},
        {w->TxtTime[0], Qt::Key_Return, w->TxtTime[1]},
        {w->TxtTime[1], Qt::Key_Up, w->TxtTime[0]},
        {w->TxtTime[1], Qt::Key_Down, w->cmdSubmit},
        {w->TxtTime[0], Qt::Key_Left, w->TxtTime[0]},
    };
    for (const auto &c : cases) {
        c.from->setFocus();
        ASSERT_TRUE(c.from->hasFocus());
        QTest::keyClick(c.from, static_cast<Qt::Key>(c.key));
        QWidget *now = QApplication::focusWidget();
        // Focus may land on a widget's inner editor, whose parent is the expected field.
        EXPECT_TRUE(now == c.to || (now && now->parentWidget() == c.to))
            << c.from->metaObject()->className() << " key " << c.key;
    }
}

} // namespace
} // namespace messaging::testing

namespace messaging::testing {
namespace {

// A library may hand its confirmation to the window thread's queue: the
// text send's wait keeps that queue moving, so the answer counts in time.
TEST_F(SendWindowTest, TextSendTakesAConfirmationQueuedToTheWindowThread)
{
    writeConfig(QStringLiteral("submit_callback=never\nreport_callback=never"));
    frmMain *w = open();
    w->optType_Click(0);
    w->txtText->setPlainText(QStringLiteral("문자"));
    setRecipients({QStringLiteral("01012345678")});
    boxes->shown.clear();
    // The wait is made long enough to include the confirmation queued 300 ms later.
    w->sender().setConfirmationTimeout(20000);
    int confirmed = -1;
    // The timer fires on the window's thread while cmdSubmit_Click is still waiting, so it can
    // only run if that wait processes events.
    QTimer::singleShot(300, w, [&] { confirmed = SubmitCallback(1, 1, 1, 0, 0, 0); });

    w->cmdSubmit_Click();

    // The callback returned 1 to the send that was waiting for it, and the send then reported
    // success.
    EXPECT_EQ(confirmed, 1);
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("1건이 전송되었습니다.")});
    EXPECT_TRUE(w->txtText->toPlainText().isEmpty());
}

} // namespace
} // namespace messaging::testing

namespace messaging::testing {
namespace {

TEST_F(SendWindowTest, PlaceholderEnterAddsNothingAndTheOnlyEntryLeavesNoSelection)
{
    frmMain *w = open();
    w->txtDestAddr->setFocus();
    // On focus the box shows kNumberPlaceholder; Return on the placeholder alone adds nothing but
    // still moves focus to the list.
    ASSERT_EQ(w->txtDestAddr->text(), frmMain::kNumberPlaceholder);
    QTest::keyClick(w->txtDestAddr, Qt::Key_Return);
    EXPECT_EQ(w->lstTelNo->count(), 0);
    EXPECT_EQ(QApplication::focusWidget(), w->lstTelNo);

    setRecipients({QStringLiteral("0212")});
    w->lstTelNo->setCurrentRow(0);
    QTest::keyClick(w->lstTelNo, Qt::Key_Delete);
    EXPECT_EQ(w->lstTelNo->count(), 0);
    // Deleting the only entry leaves no current row and no selection.
    EXPECT_EQ(w->lstTelNo->currentRow(), -1);
    EXPECT_TRUE(w->lstTelNo->selectedItems().isEmpty());
    EXPECT_EQ(w->lblCountTelNo->text(), QStringLiteral("0명"));
}

} // namespace
} // namespace messaging::testing

namespace messaging::testing {
namespace {

// An hour above 23 or a minute above 59 stops the send with its box, said
// once also when the click on the button is what left the box.
TEST_F(SendWindowTest, ScheduledTimeOutOfRangeSendsNothing)
{
    const struct {
        const char *name;
        int box;
        QString value;
        QString message;
    } cases[] = {
        {"hour 24", 0, QStringLiteral("24"), QStringLiteral("00~23 사이의 값을 입력하세요.")},
        {"minute 99", 1, QStringLiteral("99"), QStringLiteral("00~59 사이의 값을 입력하세요.")},
    };
    for (const auto &c : cases) {
        // A direct call and a real click made while the box has focus must each show exactly one
        // box; the focus leaving on the click must not add a second one.
        for (bool clickFromTheBox : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (clickFromTheBox ? " clicked from the box" : " pressed"));
            frmMain *w = open();
            w->optType_Click(1);
            w->txtText->setPlainText(QStringLiteral("내일 회의"));
            setRecipients({QStringLiteral("0212")});
            w->chkReserve->click();
            w->TxtTime[c.box]->setText(c.value);
            boxes->shown.clear();
            if (clickFromTheBox) {
                w->TxtTime[c.box]->setFocus();
                ASSERT_TRUE(w->TxtTime[c.box]->hasFocus());
                QTest::mouseClick(w->cmdSubmit, Qt::LeftButton);
            } else {
                w->cmdSubmit_Click();
            }
            EXPECT_EQ(boxes->texts(), QStringList{c.message});
            EXPECT_TRUE(calls(QStringLiteral("fn_x_submit")).isEmpty());
            // Focus returns to the offending box, possibly only after queued events, hence the
            // wait.
            EXPECT_TRUE(QTest::qWaitFor([&] { return w->TxtTime[c.box]->hasFocus(); }, 20000));
            delete window.data();
        }
    }
}

// A number half typed stays in the box while the user only looks at another
// program or a menu; moving to another field of the window adds it.
TEST_F(SendWindowTest, OnlyLeavingForAnotherFieldAddsAPendingNumber)
{
    frmMain *w = open();
    const struct {
        const char *name;
        Qt::FocusReason reason;
        bool added;
    } cases[] = {
        {"another program", Qt::ActiveWindowFocusReason, false},
        {"a menu", Qt::PopupFocusReason, false},
        {"Tab", Qt::TabFocusReason, true},
        {"a click", Qt::MouseFocusReason, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        setRecipients({});
        w->txtDestAddr->setText(QStringLiteral("0212"));
        // Synthetic focus-out with a chosen reason: switching windows or opening a popup keeps the
        // number pending, Tab or a mouse click adds it and clears the box.
        QFocusEvent out(QEvent::FocusOut, c.reason);
        QApplication::sendEvent(w->txtDestAddr, &out);
        EXPECT_EQ(w->lstTelNo->count(), c.added ? 1 : 0);
        EXPECT_EQ(w->txtDestAddr->text(), c.added ? QString() : QStringLiteral("0212"));
    }
}

// The type options are coloured buttons: the face carries the colour.
TEST_F(SendWindowTest, TypeOptionsShowTheirColourOnTheFace)
{
    frmMain *w = open();
    // Expected face colour of each of the three type options.
    const QColor colours[3] = {QColor(0xC0, 0xC0, 0x00), QColor(0xC0, 0xC0, 0xFF), QColor(0xFF, 0x80, 0x80)};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const QImage face = w->optType[i]->grab().toImage();
        // Samples a pixel near the left edge, half way down, inside the button face.
        const QColor seen = face.pixelColor(4, face.height() / 2);
        // Within the style's shading of the face; a grey face is far off.
        EXPECT_LE(std::abs(seen.red() - colours[i].red()), 64) << seen.name().toStdString();
        EXPECT_LE(std::abs(seen.green() - colours[i].green()), 64) << seen.name().toStdString();
        EXPECT_LE(std::abs(seen.blue() - colours[i].blue()), 64) << seen.name().toStdString();
    }
}

// The login's pages and the send window's go to the program's one opener,
// so one web window serves them all.
TEST_F(SendWindowTest, LoginAndSendWindowShareOneWebWindow)
{
    // Stored Login settings are removed before the login form is built.
    platform::settings::remove(kAppTitle, QStringLiteral("Login"));
    ScopedPageRecorder pages;
    {
        frmLogin login;
        login.openPage(1);
    }
    frmMain *w = open();
    w->runMenuCommand(frmMain::UserInfo);
    ASSERT_EQ(pages->shown.size(), 2);
    EXPECT_EQ(pages->shown[0].caption, QStringLiteral("Zintaro 신규 가입"));
    EXPECT_EQ(pages->shown[1].caption, QStringLiteral("Zintaro 가입자 정보 변경"));
    // servicePages() must return the very recorder installed by the test.
    EXPECT_EQ(&servicePages(), &*pages);
}

// Gives one line, then fails as a disk would.
class FailingAfterOneLine : public QIODevice {
public:
    // Never reports its end, so readers keep calling readData and meet the failure instead of a
    // normal end.
    bool atEnd() const override { return false; }
    bool isSequential() const override { return true; }

protected:
    // Hands out the CP949 line in pieces of at most maxSize bytes, then returns -1 with an error
    // string once it is used up.
    qint64 readData(char *data, qint64 maxSize) override
    {
        if (m_rest.isEmpty()) {
            setErrorString(QStringLiteral("read failed"));
            return -1;
        }
        const qint64 n = qMin<qint64>(maxSize, m_rest.size());
        memcpy(data, m_rest.constData(), n);
        m_rest.remove(0, n);
        return n;
    }
    // Read-only device: every write fails.
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray m_rest = platform::cp949::encode(QStringLiteral("첫 줄\r\n"));
};

TEST_F(SendWindowTest, MessageFileFailingPartWayKeepsWhatWasRead)
{
    frmMain *w = open();
    w->optType_Click(1);
    FailingAfterOneLine file;
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The line read before the failure must stay in the text box, and one critical box must report
    // the device's error string.
    w->ReadMsgFromFile(file);
    EXPECT_EQ(boxText(w->txtText), QStringLiteral("첫 줄"));
    ASSERT_EQ(boxes->shown.size(), 1);
    EXPECT_EQ(boxes->shown[0].icon, platform::MsgIcon::Critical);
    EXPECT_EQ(boxes->shown[0].text,
              QStringLiteral("Error 62 (read failed) in procedure ReadMsgFromFile of Form frmMain"));
}

// A desktop without a browser it can start.
class NoBrowser : public platform::DesktopOpener {
public:
    // Records each URL and reports failure, so every caller must show its own warning.
    bool openUrl(const QUrl &url) override
    {
        asked.append(url);
        return false;
    }
    bool openFile(const QString &) override { return false; }
    QList<QUrl> asked;
};

TEST_F(SendWindowTest, PagesOfTheDesktopBrowserSayWhenNoneStarts)
{
    frmMain *w = open();
    auto installed = std::make_unique<NoBrowser>();
    NoBrowser *browser = installed.get();
    // Installs this opener and keeps the previous one, which is restored at the end.
    auto previous = platform::setDesktopOpener(std::move(installed));
    const struct {
        const char *name;
        std::function<void()> command;
    } cases[] = {
        {"voice preview", [&] {
             w->optType_Click(1);
             w->cmdTypeSubProc_Click();
         }},
        {"maker's home page", [&] { w->runMenuCommand(frmMain::MakerHome); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        boxes->shown.clear();
        browser->asked.clear();
        c.command();
        ASSERT_EQ(browser->asked.size(), 1);
        ASSERT_EQ(boxes->shown.size(), 1);
        EXPECT_EQ(boxes->shown[0].icon, platform::MsgIcon::Warning);
        // The warning ends with the failed URL after a CRLF.
        EXPECT_EQ(boxes->shown[0].text,
                  QStringLiteral("웹 브라우저를 실행할 수 없어 페이지를 열지 못했습니다.\r\n")
                      + browser->asked[0].toString());
    }
    platform::setDesktopOpener(std::move(previous));
}

} // namespace
} // namespace messaging::testing

namespace messaging::testing {
namespace {

// Key presses that carry any text (QTest's own carry ASCII only).
void typeText(QWidget *control, const QString &text)
{
    // Walks the text by UTF-16 units, sending a surrogate pair as one key event so that an emoji
    // arrives whole.
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype units = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        QTest::sendKeyEvent(QTest::Click, control, Qt::Key_unknown, text.mid(i, units), Qt::NoModifier);
        // Skips the second unit of a pair; the loop's ++i adds the other step.
        i += units - 1;
    }
}

// The gateway takes CP949 only: a fax file whose name holds é, or a voice
// text with an emoji, would reach it with '?' in their place (a file that is
// not there, a '?' read out). Refused with one box naming it, and nothing
// goes to the gateway; Hangul goes as before. The byte counter counts what
// would be sent.
TEST_F(SendWindowTest, WhatTheGatewayCannotCarryIsRefusedBeforeAnythingGoes)
{
    // One character outside the BMP, two UTF-16 units long.
    const QString emoji = QString::fromUcs4(U"\U0001F600");
    // Counted bytes: 안녕 is 4 and '!' is 1, so 5 with the emoji adding nothing; 내일 회의 is 4 Hangul,
    // 8 bytes, plus a space, so 9.
    const struct {
        const char *name;
        int type;         // 1 voice, 2 fax
        QString content;  // typed (voice) or the chosen file's name (fax)
        QString counted;  // the byte counter while typed
        QString box;      // the one box the send opens
        bool sent;
    } cases[] = {
        {"a fax file named with é", 2, QStringLiteral("café.txt"), QString(),
         QStringLiteral("파일 이름에 팩스로 보낼 수 없는 문자(é, U+00E9)가 포함되어 있습니다.\r\ncafé.txt"), false},
        {"a voice text with an emoji", 1, QStringLiteral("안녕") + emoji + QStringLiteral("!"), QStringLiteral("5"),
         QStringLiteral("메시지에 보낼 수 없는 문자(") + emoji + QStringLiteral(", U+1F600)가 포함되어 있습니다."), false},
        {"a fax file named in Hangul", 2, QStringLiteral("견적서 최종.txt"), QString(),
         QStringLiteral("1건이 전송되었습니다."), true},
        {"a voice text in Hangul", 1, QStringLiteral("내일 회의"), QStringLiteral("9"),
         QStringLiteral("1건이 전송되었습니다."), true},
    };
    // Real message boxes answered by a modal script, so each box must really open and be clicked.
    modal::ScopedRealMessageBoxes realBoxes;
    platform::ScopedDialogRecorder dialogs;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Gateway log removed so that calls() sees only this case.
        QFile::remove(logPath());
        frmMain *w = open();
        QString path;
        if (c.type == 2) {
            path = m_dir.filePath(c.content);
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("fax");
            file.close();
            dialogs->fileAnswers.push_back(path);
            QTest::mouseClick(w->cmdTypeSubProc, Qt::LeftButton);
            EXPECT_EQ(boxText(w->txtText), path);
        } else {
            QTest::mouseClick(w->optType[1], Qt::LeftButton);
            QTest::mouseClick(w->txtText->viewport(), Qt::LeftButton);
            typeText(w->txtText, c.content);
            EXPECT_EQ(boxText(w->txtText), c.content);
            EXPECT_EQ(w->lblCountByte->text(), c.counted);
        }
        // Into the number box, whose placeholder is selected to be typed over.
        w->txtDestAddr->setFocus();
        // The placeholder is selected after queued events, and typing then replaces it.
        ASSERT_TRUE(QTest::qWaitFor([w] { return w->txtDestAddr->selectedText() == frmMain::kNumberPlaceholder; },
                                    20000));
        QTest::keyClicks(w->txtDestAddr, QStringLiteral("0212345678"));
        QTest::keyClick(w->txtDestAddr, Qt::Key_Return);
        ASSERT_EQ(w->recipients(), QStringList{QStringLiteral("0212345678")});

        modal::Script script;
        script.then({modal::click(QStringLiteral("확인"))});
        QTest::mouseClick(w->cmdSubmit, Qt::LeftButton);
        // Exactly one box opened, and it carried the expected text.
        EXPECT_EQ(script.opened(), QStringList{QStringLiteral("box: ") + c.box});

        const QList<LoggedCall> submits = calls(QStringLiteral("fn_x_submit"));
        if (c.sent) {
            ASSERT_EQ(submits.size(), 1);
            EXPECT_EQ(submits[0].fields.value(QStringLiteral("message")), c.type == 2 ? path : c.content);
            EXPECT_EQ(submits[0].fields.value(QStringLiteral("file")), c.type == 2 ? path : QString());
            EXPECT_TRUE(w->txtText->toPlainText().isEmpty());
        } else {
            // Not even a bind: the gateway saw nothing of it.
            EXPECT_TRUE(calls().isEmpty()) << rawLog().toStdString();
            EXPECT_EQ(boxText(w->txtText), c.type == 2 ? path : c.content);
            EXPECT_EQ(w->recipients(), QStringList{QStringLiteral("0212345678")});
            // Where the user mends it: another file, or the character.
            if (c.type == 2) {
                // A refused fax leaves focus on the file button, ready to pick another file.
                EXPECT_EQ(w->focusWidget(), w->cmdTypeSubProc);
            } else {
                EXPECT_EQ(w->focusWidget(), w->txtText);
                // Cursor at 2, just after the two Hangul and before the emoji.
                EXPECT_EQ(w->txtText->textCursor().position(), 2);
            }
        }
        // Each case closes its window so that the next starts fresh.
        delete window.data();
    }
}

} // namespace
} // namespace messaging::testing
