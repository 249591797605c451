/*
 * Drives MessageSender against the gateway fixture. Each test builds a SendRequest, sends it, then
 * checks the fn_x_bind, fn_x_submit and fn_x_unbind calls the fixture logged, the message boxes it
 * recorded and the count in MessageStore's recent section. writeConfig lines such as
 * refuse_submit_to, submit_error and submit_callback set how the fixture answers. The second
 * namespace block swaps in CursorAtBoxes to see, for each box, whether an override cursor was up
 * when it appeared.
 */
#include "cursoratboxes.h"
#include "gatewayfixture.h"

#include "messaging/messagesender.h"
#include "messaging/messagestore.h"
#include "platform/clock.h"
#include "platform/settingsstore.h"

#include <QGuiApplication>

namespace messaging::testing {
namespace {

// Builds n distinct numbers, each the prefix plus the index padded with zeros to seven digits:
// numbers(3) gives 020000000, 020000001 and 020000002, and n of 0 gives an empty list.
QStringList numbers(int n, const QString &prefix = QStringLiteral("02"))
{
    QStringList out;
    for (int i = 0; i < n; ++i)
        out << prefix + QStringLiteral("%1").arg(i, 7, 10, QLatin1Char('0'));
    return out;
}

class MessageSenderTest : public GatewayTest {
protected:
    // The recent section is cleared after the base set-up, so every count check sees only what
    // this test stored.
    void SetUp() override
    {
        GatewayTest::SetUp();
        platform::settings::remove(kAppTitle, MessageStore::kRecentSection);
    }

    // Voice type, a two-line text and a callback number; tests change the type or text where they
    // need to.
    SendRequest voice(const QStringList &to) const
    {
        SendRequest r;
        r.type = MessageType::Voice;
        r.text = QStringLiteral("안녕하세요\r\n내일 뵙겠습니다");
        r.callbackNo = QStringLiteral("0212345678");
        r.recipients = to;
        return r;
    }
};

TEST_F(MessageSenderTest, BatchesOfAHundredWithSequenceOneThenTwo)
{
    // With the clock fixed, the time field reads 2026-12-14 09:08:07 as yyyyMMddhhmmss, which is
    // 20261214090807.
    platform::clock::ScopedFixedClock fixed(QDateTime(QDate(2026, 12, 14), QTime(9, 8, 7)));
    const QStringList to = numbers(201);
    MessageSender sender;
    EXPECT_EQ(sender.send(voice(to)), SendOutcome::Sent);

    const QList<LoggedCall> submits = calls(QStringLiteral("fn_x_submit"));
    ASSERT_EQ(submits.size(), 3);
    // 201 recipients go in at most 100 per batch, so 100, 100 and 1; seq is "1" on the first batch
    // and "2" on every later one.
    const int counts[] = {100, 100, 1};
    const char *seqs[] = {"1", "2", "2"};
    for (int b = 0; b < 3; ++b) {
        const auto &f = submits[b].fields;
        EXPECT_EQ(f.value(QStringLiteral("count")).toInt(), counts[b]);
        EXPECT_EQ(f.value(QStringLiteral("seq")), QLatin1String(seqs[b]));
        QString list;
        // Each batch's list field is that batch's slice of recipients, each written as "unknown:"
        // plus the number plus ';'.
        for (int i = b * 100; i < b * 100 + counts[b]; ++i)
            list += QStringLiteral("unknown:") + to[i] + u';';
        EXPECT_EQ(f.value(QStringLiteral("list")), list) << b;
        // A voice send carries type "2", attach "0" and an empty file field.
        EXPECT_EQ(f.value(QStringLiteral("type")), QStringLiteral("2"));
        EXPECT_EQ(f.value(QStringLiteral("subject")), QStringLiteral("Zintaro 문자메시지"));
        EXPECT_EQ(f.value(QStringLiteral("time")), QStringLiteral("20261214090807"));
        EXPECT_EQ(f.value(QStringLiteral("callback")), QStringLiteral("0212345678"));
        EXPECT_EQ(f.value(QStringLiteral("message")), QStringLiteral("안녕하세요\r\n내일 뵙겠습니다"));
        EXPECT_EQ(f.value(QStringLiteral("attach")), QStringLiteral("0"));
        EXPECT_EQ(f.value(QStringLiteral("file")), QString());
    }
    // Each batch binds and unbinds.
    EXPECT_EQ(calls(QStringLiteral("fn_x_bind")).size(), 3);
    // An unbind follows every bind, one pair per batch.
    EXPECT_EQ(calls(QStringLiteral("fn_x_unbind")).size(), 3);
    // One closing message for the whole list, one entry in the recent box.
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("201건이 전송되었습니다.")});
    EXPECT_EQ(MessageStore::count(MessageStore::kRecentSection), 1);
}

TEST_F(MessageSenderTest, BatchCountsAndListText)
{
    // batchCount rounds up to whole hundreds: 100 gives 1, 101 gives 2, 201 gives 3.
    const struct { int recipients, batches; } cases[] = {{1, 1}, {100, 1}, {101, 2}, {200, 2}, {201, 3}};
    for (const auto &c : cases)
        EXPECT_EQ(MessageSender::batchCount(c.recipients), c.batches) << c.recipients;
    int count = 0;
    // Starting at index 1, only "022" is formatted, and count receives the one entry written.
    EXPECT_EQ(MessageSender::recipientListText({QStringLiteral("011"), QStringLiteral("022")}, 1, &count),
              QStringLiteral("unknown:022;"));
    EXPECT_EQ(count, 1);
}

TEST_F(MessageSenderTest, ScheduledFaxCarriesDateHourMinuteAndTheFile)
{
    SendRequest r;
    r.type = MessageType::Fax;
    r.text = QStringLiteral("/home/user/문서/견적서.hwp");
    r.recipients = {QStringLiteral("0311234567"), QStringLiteral("0319876543")};
    // With reserve set, time is built from date, hour and minute, with seconds "00": 2027-03-04
    // 07:05 becomes 20270304070500.
    r.reserve = true;
    r.date = QDate(2027, 3, 4);
    r.hour = 7;
    r.minute = 5;
    MessageSender sender;
    EXPECT_EQ(sender.send(r), SendOutcome::Sent);
    const auto f = calls(QStringLiteral("fn_x_submit")).value(0).fields;
    EXPECT_EQ(f.value(QStringLiteral("time")), QStringLiteral("20270304070500"));
    // A fax carries type "5" and attach "1", and the text is sent both as the file path and as the
    // message; callback stays empty because no callback number was set.
    EXPECT_EQ(f.value(QStringLiteral("type")), QStringLiteral("5"));
    EXPECT_EQ(f.value(QStringLiteral("attach")), QStringLiteral("1"));
    EXPECT_EQ(f.value(QStringLiteral("file")), r.text);
    EXPECT_EQ(f.value(QStringLiteral("message")), r.text);
    EXPECT_EQ(f.value(QStringLiteral("callback")), QString());
    EXPECT_EQ(boxes->texts(), QStringList{QStringLiteral("2건이 예약발송되었습니다.")});
}

TEST_F(MessageSenderTest, RefusedSecondBatchSaysHowManyWereHandedOver)
{
    const QStringList to = numbers(150);
    // Index 120 lies in the second batch (indices 100 to 149), so the first batch of 100 has
    // already been handed over when the refusal comes.
    writeConfig(QStringLiteral("refuse_submit_to=") + to[120] + QStringLiteral("\nsubmit_error=-3"));
    MessageSender sender;
    EXPECT_EQ(sender.send(voice(to)), SendOutcome::BatchFailed);
    EXPECT_EQ(sender.m_iSubmitResult, -3);
    ASSERT_EQ(boxes->shown.size(), 2);
    EXPECT_EQ(boxes->shown[0].text, QStringLiteral("ErrCode:-3 전송을 실패하였습니다."));
    // The error box comes first, then a box saying how many had already been sent; nothing goes
    // into the recent section.
    EXPECT_TRUE(boxes->shown[1].text.startsWith(QStringLiteral("100명에게는 이미 전송되었습니다.")));
    EXPECT_EQ(MessageStore::count(MessageStore::kRecentSection), 0);
    // The refused batch still unbinds, giving two unbinds for two batches.
    EXPECT_EQ(calls(QStringLiteral("fn_x_unbind")).size(), 2);
}

TEST_F(MessageSenderTest, RefusedBindSubmitsNothingAndSaysNothing)
{
    // A refused bind stops the batch before any submit yet still unbinds once, and no box is
    // shown.
    writeConfig(QStringLiteral("bind=refuse"));
    MessageSender sender;
    EXPECT_EQ(sender.send(voice(numbers(3))), SendOutcome::BatchFailed);
    EXPECT_TRUE(calls(QStringLiteral("fn_x_submit")).isEmpty());
    EXPECT_EQ(calls(QStringLiteral("fn_x_unbind")).size(), 1);
    EXPECT_TRUE(boxes->shown.isEmpty());
    EXPECT_EQ(g_nSendSeq, 2);
}

TEST_F(MessageSenderTest, AccountNotCleared)
{
    // Partner status 3 stops the send before any bind, with a single box under the partner-status
    // title.
    g_nPartnerStatus = 3;
    MessageSender sender;
    EXPECT_EQ(sender.send(voice(numbers(1))), SendOutcome::BatchFailed);
    EXPECT_TRUE(calls(QStringLiteral("fn_x_bind")).isEmpty());
    ASSERT_EQ(boxes->shown.size(), 1);
    EXPECT_EQ(boxes->shown[0].title, QStringLiteral("Zintaro 프로/파트너 상태"));
    EXPECT_EQ(boxes->shown[0].text, QStringLiteral("Zintaro 인증과정을 거쳐야 합니다."));
}

// A text send counts only once the service confirms it, which the stand-in
// does from its own thread some time after the unbind.
TEST_F(MessageSenderTest, TextWaitsForTheCallback)
{
    const struct {
        const char *config;
        SendOutcome outcome;
        QStringList texts;
        // A short timeout keeps the never-confirmed case quick, because the whole wait runs out
        // before the send returns.
        int timeoutMs; // the wait a confirmation may take; the whole wait when none comes
    } cases[] = {
        {"callback_delay_ms=400", SendOutcome::Sent, {QStringLiteral("1건이 전송되었습니다.")}, 20000},
        {"submit_callback=error\nsubmit_callback_error=7\ncallback_delay_ms=0", SendOutcome::NotConfirmed,
         {QStringLiteral("callback err: 7"), QStringLiteral("전송을 실패하였습니다.")}, 3000},
        {"submit_callback=never", SendOutcome::NotConfirmed, {QStringLiteral("전송을 실패하였습니다.")}, 300},
    };
    for (const auto &c : cases) {
        // Report callbacks are turned off in every case, so only the submit confirmation decides
        // the outcome.
        writeConfig(QString::fromLatin1(c.config) + QStringLiteral("\nreport_callback=never"));
        // The recorder keeps boxes across loop passes, so it is emptied before each case.
        boxes->shown.clear();
        MessageSender sender;
        sender.setConfirmationTimeout(c.timeoutMs);
        SendRequest r = voice({QStringLiteral("01012345678")});
        r.type = MessageType::Text;
        r.text = QStringLiteral("문자");
        EXPECT_EQ(sender.send(r), c.outcome) << c.config;
        EXPECT_EQ(boxes->texts(), c.texts) << c.config;
        // A text send carries type "1" on its submit.
        EXPECT_EQ(calls(QStringLiteral("fn_x_submit")).last().fields.value(QStringLiteral("type")),
                  QStringLiteral("1"));
    }
}

} // namespace
} // namespace messaging::testing

namespace messaging::testing {
namespace {

// The hourglass covers the batches (a refused submit is told under it); the
// closing message comes with the normal pointer.
TEST_F(MessageSenderTest, HourglassOnlyWhileTheBatchesGo)
{
    const struct {
        const char *config;
        MessageType type;
        // Each entry pairs a box's text with whether the override cursor was up when it appeared;
        // only the refused-submit box is shown under the hourglass.
        QList<QPair<QString, bool>> boxes;
    } cases[] = {
        {"", MessageType::Voice, {{QStringLiteral("1건이 전송되었습니다."), false}}},
        {"refuse_submit_to=0200000000\nsubmit_error=-3", MessageType::Voice,
         {{QStringLiteral("ErrCode:-3 전송을 실패하였습니다."), true}}},
        {"submit_callback=never", MessageType::Text, {{QStringLiteral("전송을 실패하였습니다."), false}}},
    };
    for (const auto &c : cases) {
        writeConfig(QString::fromLatin1(c.config) + QStringLiteral("\nreport_callback=never"));
        auto service = std::make_unique<CursorAtBoxes>();
        CursorAtBoxes *boxesSeen = service.get();
        // setMessageBoxes hands back the service it replaces, which is put back after the send so
        // later passes and tests use the fixture's recorder.
        auto previous = platform::setMessageBoxes(std::move(service));
        MessageSender sender;
        sender.setConfirmationTimeout(300);
        SendRequest r = voice({QStringLiteral("0200000000")});
        r.type = c.type;
        sender.send(r);
        // ours holds the CursorAtBoxes that was swapped out, keeping boxesSeen valid for the
        // checks that follow.
        const auto ours = platform::setMessageBoxes(std::move(previous));
        EXPECT_EQ(boxesSeen->seen, c.boxes) << c.config;
        // After every outcome the override cursor has been taken down again.
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << c.config;
    }
}

} // namespace
} // namespace messaging::testing
