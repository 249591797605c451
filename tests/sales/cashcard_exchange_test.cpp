/*
 * Runs whole cash-card exchanges against LoopbackLineServer. Each case points CashCardScope at a
 * server, fills the request globals, calls CashCardRequest, then checks the bytes the server
 * received, the reply split into gCashRes, the recorded boxes and the log lines. fill clears the
 * request record first, so approval fields are set only after it. The time limit passed to pointAt
 * bounds each wait. Elapsed-time checks then show whether the reply's length, the server's close
 * or that limit ended the exchange. The fixed clock supplies both the request time field and the
 * log stamps.
 */
#include "sales/cashcard.h"

#include "platform/clock.h"
#include "platform/cp949.h"
#include "platform/messagebox.h"
#include "sales/ui/form1.h"
#include "cashcard_fixture.h"
#include "support/loopbacklineserver.h"
#include "support/qtext.h"
#include "support/settingsfolder.h"
#include "support/whenmodal.h"

#include <QDate>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTcpServer>
#include <QTest>

#include <gtest/gtest.h>

// Whole exchanges against a loopback approval server: the request on the
// wire, the reply cut into gCashRes, the boxes, the two log lines and the
// ends of the wait.
class CashCardExchangeTest : public ::testing::Test {
protected:
    // The sixteen-digit card every case sends unless it supplies another.
    static constexpr const char *kCard = "1234567812345678";
    // Longer than any exchange here takes; an exchange that runs into it
    // missed the end it should have seen.
    static constexpr int kLongLimitSeconds = 120;

    // The request and reply globals are cleared around every test, so none sees fields left by an
    // earlier one.
    void SetUp() override { ClearCashCardRec(); }
    void TearDown() override { ClearCashCardRec(); }

    // The request fields the order screen fills.
    static void fill(double amount, const char *card = kCard)
    {
        // Clearing here means anything set before fill is lost; cancel fields must follow it.
        ClearCashCardRec();
        // A negative amount leaves the amount field unset, which the inquiry case sends as eight
        // blanks.
        if (amount >= 0) {
            ASSERT_TRUE(SetCashCardAmount(amount));
        }
        ASSERT_TRUE(SetCashCardNumber(QString::fromLatin1(card)));
        // Takes the request time from the fixed clock, which appears as the 14-digit field of
        // every expected request.
        SetCashCardTime();
    }
    // A server that reads the whole request before it answers: one that
    // answered at once could see its reply end the exchange, and the
    // socket dropped, before the request went out.
    static void answerAfterRequest(LoopbackLineServer &server)
    {
        server.setAnswerAfterBytes(kCashCardRequestBytes);
    }
    // The server has read the whole request.
    static QByteArray request(const LoopbackLineServer &server)
    {
        // The server reads asynchronously, so this waits up to 20 s for a full request. On a
        // timeout it still returns what arrived and lets the caller's size check fail.
        EXPECT_TRUE(QTest::qWaitFor([&] { return server.received().size() >= kCashCardRequestBytes; }, 20000));
        return server.received();
    }
    // Binding port 0 has the system choose a free port; closing the probe leaves nothing listening
    // there, so a connect to it is refused.
    static quint16 refusedPort()
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        const quint16 port = probe.serverPort();
        probe.close();
        return port;
    }
    // The box text for a failed exchange; the server's message follows the colon and is empty when
    // there is none.
    QString notApproved(const QString &message = QString()) const
    {
        return q("정상적으로 승인받지 못했습니다\r\n오류메세지 : ") + message;
    }

    ScopedSettingsFolder settings;
    platform::ScopedMessageRecorder boxes;
    platform::clock::ScopedFixedClock clock{QDateTime(QDate(2009, 1, 13), QTime(14, 5, 9))};
    // Through this the tests read the log lines the exchange wrote and re-point the link between
    // cases.
    CashCardScope link;
};

TEST_F(CashCardExchangeTest, EachKindSendsItsSixtySixBytes)
{
    // The request is 66 bytes: an 8-byte amount, a 10-byte field, the 16-byte card, the 14-byte
    // time, a 2-byte kind, an 8-byte approval number and an 8-byte approval date. That is
    // 8+10+16+14+2+8+8 = 66. The approval number is right-aligned in blanks, so "4321" becomes
    // four blanks then 4321.
    struct Case {
        const char *name;
        int kind;
        double amount; // below 0: none
        const char *approvalNo;
        const char *expected;
    } cases[] = {
        {"approval of 15000", CashCardApproval, 15000, nullptr,
         "00015000" "1234567890" "1234567812345678" "20090113140509" "00" "        " "        "},
        {"balance inquiry", CashCardInquiry, -1, nullptr,
         "        " "1234567890" "1234567812345678" "20090113140509" "11" "        " "        "},
        {"cancel of an approval", CashCardCancellation, 15000, "87654321",
         "00015000" "1234567890" "1234567812345678" "20090113140509" "01" "87654321" "20090110"},
        {"short approval number right-aligned", CashCardCancellation, 15000, "4321",
         "00015000" "1234567890" "1234567812345678" "20090113140509" "01" "    4321" "20090110"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh server with one valid reply, so the exchange succeeds and only
        // the request bytes differ.
        LoopbackLineServer server({CashCardReplyBytes("11112222", "00012000", "00")});
        answerAfterRequest(server);
        CashCardScope::pointAt(server.host(), server.port());
        fill(c.amount);
        if (c.approvalNo) {
            // The approval date travels as yyyyMMdd in the request's last eight bytes.
            ASSERT_TRUE(SetCashCardApproval(QString::fromLatin1(c.approvalNo), QDate(2009, 1, 10)));
        }
        EXPECT_TRUE(CashCardRequest(c.kind));
        const QByteArray sent = request(server);
        EXPECT_EQ(sent.size(), kCashCardRequestBytes);
        EXPECT_EQ(sent, QByteArray(c.expected));
        EXPECT_TRUE(boxes->shown.isEmpty());
    }
}

TEST_F(CashCardExchangeTest, TheReplyIsCutByteForByteWhateverPiecesItComesIn)
{
    const QByteArray reply = CashCardReplyBytes("11112222", "00012000", "00", "승인되었습니다");
    struct Case {
        const char *name;
        QList<QByteArray> pieces;
    } cases[] = {
        {"one piece", {reply}},
        // The second cut falls inside the message's first double-byte character.
        {"three pieces", {reply.left(20), reply.mid(20, 31), reply.mid(51)}},
        {"byte by byte at the end", {reply.left(79), reply.mid(79, 1), reply.mid(80, 1), reply.mid(81)}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // With the connection left open, only receiving the full reply length can end the exchange
        // before the limit.
        LoopbackLineServer server(c.pieces, false); // stays open: the 82nd byte ends the wait
        CashCardScope::pointAt(server.host(), server.port(), kLongLimitSeconds);
        fill(15000);
        QElapsedTimer elapsed;
        elapsed.start();
        EXPECT_TRUE(CashCardRequest(CashCardApproval));
        // Half the limit is far beyond a normal exchange, so passing this shows the last reply
        // byte ended the wait.
        EXPECT_LT(elapsed.elapsed(), kLongLimitSeconds * 1000 / 2); // not ended by the time limit
        EXPECT_EQ(gCashRes.head, QStringLiteral("20090113140510"));
        EXPECT_EQ(gCashRes.approvalNo, QStringLiteral("11112222"));
        EXPECT_EQ(gCashRes.reserved1, QStringLiteral("TERMINAL01"));
        EXPECT_EQ(gCashRes.reserved2, QStringLiteral("20090113"));
        EXPECT_EQ(gCashRes.balance, QStringLiteral("00012000"));
        EXPECT_EQ(gCashRes.resultCode, QStringLiteral("00"));
        // The message field is 16 bytes. The seven two-byte characters fill 14 of them, and the
        // remaining two come back as blanks.
        EXPECT_EQ(gCashRes.message, q("승인되었습니다  "));
        // reserved3 was sent as blanks and is read back byte for byte.
        EXPECT_EQ(gCashRes.reserved3, QString(16, QLatin1Char(' ')));
        EXPECT_TRUE(boxes->shown.isEmpty());
    }
}

TEST_F(CashCardExchangeTest, RepliesThatAreNotApprovedShowTheirMessage)
{
    struct Case {
        const char *name;
        QList<QByteArray> pieces;
        const char *message; // in the box
        const char *approvalNo;
        const char *balance;
    } cases[] = {
        {"other result code, split inside the message",
         {CashCardReplyBytes("00000000", "00000300", "51", "잔액부족").left(51),
          CashCardReplyBytes("00000000", "00000300", "51", "잔액부족").mid(51)},
         "잔액부족        ", "00000000", "00000300"},
        // The server closes after 40 bytes: the later fields stay empty.
        {"short reply", {CashCardReplyBytes("11112222", "00012000", "00").left(40)}, "", "11112222", ""},
        {"closed without a word", {QByteArray()}, "", "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Without false the server closes after its pieces, so the close itself ends these
        // exchanges.
        LoopbackLineServer server(c.pieces);
        CashCardScope::pointAt(server.host(), server.port(), kLongLimitSeconds);
        fill(15000);
        // Cleared after fill, so only the box from the exchange is counted.
        boxes->shown.clear();
        QElapsedTimer elapsed;
        elapsed.start();
        EXPECT_FALSE(CashCardRequest(CashCardApproval));
        EXPECT_LT(elapsed.elapsed(), kLongLimitSeconds * 1000 / 2); // the server's close ended it
        // A short or empty reply fills only the fields its bytes reached; the rest stay empty.
        EXPECT_EQ(gCashRes.approvalNo, QString::fromLatin1(c.approvalNo));
        EXPECT_EQ(gCashRes.balance, QString::fromLatin1(c.balance));
        ASSERT_EQ(boxes->shown.size(), 1);
        // A refused reply is shown with the Information icon.
        EXPECT_EQ(boxes->shown[0].icon, platform::MsgIcon::Information);
        EXPECT_EQ(boxes->lastText(), notApproved(q(c.message)));
    }
}

TEST_F(CashCardExchangeTest, TheTimeLimitEndsAWaitThatGetsNoReply)
{
    struct Case {
        const char *name;
        bool listening; // false: the connection is refused
    } cases[] = {{"server that never answers", true}, {"connection refused", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Constructed with no pieces, the server accepts connections but never writes or closes.
        LoopbackLineServer silent; // no pieces: never answers, never closes
        // A one-second limit; the refused case aims at a port where nothing listens.
        CashCardScope::pointAt(silent.host(), c.listening ? silent.port() : refusedPort(), 1);
        fill(15000);
        boxes->shown.clear();
        QElapsedTimer elapsed;
        elapsed.start();
        EXPECT_FALSE(CashCardRequest(CashCardApproval));
        // The window from 0.9 s to 15 s shows the one-second limit ended the wait, not an
        // immediate failure or the default limit.
        EXPECT_GE(elapsed.elapsed(), 900);
        EXPECT_LT(elapsed.elapsed(), 15000);
        if (c.listening) {
            // Even with no reply, the listening server received the full request.
            EXPECT_EQ(request(silent).size(), kCashCardRequestBytes);
        }
        EXPECT_EQ(gCashRes.approvalNo, QString());
        EXPECT_EQ(boxes->texts(), QStringList{notApproved()});
        // The second log line ends right after " OUT:", recording that nothing came back.
        EXPECT_TRUE(link.logLines().constLast().endsWith(QStringLiteral(" OUT:")))
            << link.logLines().constLast().toStdString();
    }
}

TEST_F(CashCardExchangeTest, WithoutHostOrPortNoConnectionIsTriedAndTheLimitEndsTheWait)
{
    LoopbackLineServer server({CashCardReplyBytes("11112222", "00012000", "00")});
    // An empty host makes CashCardRequest skip connecting, so only the time limit ends it.
    CashCardScope::pointAt(QString(), server.port(), 1);
    fill(15000);
    EXPECT_FALSE(CashCardRequest(CashCardApproval));
    // No connection reached the server at all.
    EXPECT_EQ(server.connections(), 0);
    EXPECT_EQ(boxes->texts(), QStringList{notApproved()});
}

TEST_F(CashCardExchangeTest, ALaterRequestDoesNotReuseAnEarlierReply)
{
    LoopbackLineServer answering({CashCardReplyBytes("11112222", "00012000", "00")});
    CashCardScope::pointAt(answering.host(), answering.port());
    fill(15000);
    ASSERT_TRUE(CashCardRequest(CashCardApproval));
    ASSERT_EQ(gCashRes.approvalNo, QStringLiteral("11112222"));

    LoopbackLineServer silent;
    CashCardScope::pointAt(silent.host(), silent.port(), 1);
    fill(15000);
    EXPECT_FALSE(CashCardRequest(CashCardApproval));
    // gCashRes is cleared when a request starts, so the earlier approval number does not survive
    // the silent exchange.
    EXPECT_EQ(gCashRes.approvalNo, QString());
    EXPECT_EQ(gCashRes.resultCode, QString());
    EXPECT_TRUE(link.logLines().constLast().endsWith(QStringLiteral(" OUT:")));
}

TEST_F(CashCardExchangeTest, EachRequestLogsTwoLinesWithTheCardMasked)
{
    // The reply's last field echoes the card.
    const QByteArray reply = CashCardReplyBytes("11112222", "00012000", "00").left(66) + kCard;
    // Bytes past the reply length are sent on an open connection; the OUT line below shows they
    // are not logged.
    LoopbackLineServer server({reply + "TRAILING BYTES"}, false);
    answerAfterRequest(server);
    CashCardScope::pointAt(server.host(), server.port(), kLongLimitSeconds);
    fill(15000);
    ASSERT_TRUE(CashCardRequest(CashCardApproval));
    // Offset 18 is where the card starts, after the 8-byte amount and the 10-byte field; the
    // server gets it unmasked.
    EXPECT_EQ(request(server).mid(18, 16), QByteArray(kCard)); // the server gets the whole number

    // Stamps use the twelve-hour clock with the system locale's pm marker.
    const QString stamp = QStringLiteral("2009-01-13 ") + QLocale::system().pmText() + QStringLiteral(" 02:05:09 ");
    // The IN line masks the card in the request as sent and keeps its two blank 8-byte fields. The
    // OUT line is the first 66 reply bytes plus the echoed card masked, 82 bytes in all.
    EXPECT_EQ(link.logLines(),
              QStringList({stamp + QStringLiteral("IN:00015000" "1234567890" "123456******5678" "20090113140509" "00")
                               + QString(16, QLatin1Char(' ')),
                           stamp + QStringLiteral("OUT:") + QString::fromLatin1(reply.left(66))
                               + QStringLiteral("123456******5678")}));
}

TEST_F(CashCardExchangeTest, AReplyThatEchoesTheCardCutAndBreaksLinesStaysOneMaskedLine)
{
    // The message field echoes the card with dashes, cut after 13 digits;
    // the last field tries to start a line of its own.
    const QByteArray reply = CashCardReplyBytes("11112222", "00012000", "00").left(50) + "1234-5678-1234-5"
                             + "\r\n2009 IN:xy\x1b[2J";
    // The reply must be exactly one reply length, so the line break and escape bytes fall inside
    // the fields that are read.
    ASSERT_EQ(reply.size(), kCashCardReplyBytes);
    LoopbackLineServer server({reply}, false);
    CashCardScope::pointAt(server.host(), server.port(), kLongLimitSeconds);
    fill(15000);
    ASSERT_TRUE(CashCardRequest(CashCardApproval));
    // gCashRes keeps the echoed digits as received; masking applies only to the log.
    EXPECT_EQ(gCashRes.message, QStringLiteral("1234-5678-1234-5")); // the reply itself is not touched

    const QStringList lines = link.logLines();
    // The CR LF inside the reply is escaped, so it cannot start a third line.
    ASSERT_EQ(lines.size(), 2);
    // Thirteen digits are masked with only the first six and the last digit shown. The escape byte
    // is written as \x1B, so it reaches the log as text.
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral("00") + QStringLiteral("1234-56**-****-5")
                                  + QStringLiteral("\\r\\n2009 IN:xy\\x1B[2J")))
        << lines[1].toStdString();
}

TEST_F(CashCardExchangeTest, ACardEchoedWithOtherSeparatorsOrFullWidthIsLoggedMasked)
{
    // The echo takes the reply's first 32 bytes (fields not used); the
    // result code stays "00".
    struct Case {
        const char *name;
        QByteArray echo;
        QString logged; // as the log line writes it
        const char *card = kCard;
    } cases[] = {
        {"dots", "1234.5678.1234.5678", QStringLiteral("1234.56**.****.5678")},
        {"slashes", "1234/5678/1234/5678", QStringLiteral("1234/56**/****/5678")},
        {"NUL between the digits", QByteArray("1\0" "2\0" "3\0" "4\0" "5\0" "6\0" "7\0" "8\0" "1\0" "2\0" "3\0"
                                              "4\0" "5\0" "6\0" "7\0" "8", 31),
         QStringLiteral("1\\x002\\x003\\x004\\x005\\x006\\x00*\\x00*\\x00*\\x00*\\x00*\\x00*\\x005\\x006\\x007\\x008")},
        {"CP949 full-width digits",
         "\xA3\xB1\xA3\xB2\xA3\xB3\xA3\xB4\xA3\xB5\xA3\xB6\xA3\xB7\xA3\xB8"
         "\xA3\xB1\xA3\xB2\xA3\xB3\xA3\xB4\xA3\xB5\xA3\xB6\xA3\xB7\xA3\xB8",
         platform::cp949::decode(QByteArray("\xA3\xB1\xA3\xB2\xA3\xB3\xA3\xB4\xA3\xB5\xA3\xB6\xA3\xAA\xA3\xAA"
                                            "\xA3\xAA\xA3\xAA\xA3\xAA\xA3\xAA\xA3\xB5\xA3\xB6\xA3\xB7\xA3\xB8"))},
        // Two bytes between the groups, line breaks, any grouping.
        {"two colons", "9410::1234::5678::9012", QStringLiteral("9410::12**::****::9012"), "9410123456789012"},
        {"a dot and a slash", "9410./1234./5678./9012", QStringLiteral("9410./12**./****./9012"), "9410123456789012"},
        {"line breaks", "9410\r\n1234\r\n5678\r\n9012", QStringLiteral("9410\\r\\n12**\\r\\n****\\r\\n9012"),
         "9410123456789012"},
        {"line breaks in groups of five, five and six", "94101\r\n23456\r\n789012",
         QStringLiteral("94101\\r\\n2****\\r\\n**9012"), "9410123456789012"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray rest = CashCardReplyBytes("11112222", "00012000", "00").mid(32);
        // Each echo is padded with blanks to 32 bytes and joined to the rest of a valid reply from
        // byte 32, keeping the reply length and the result code.
        const QByteArray reply = c.echo.leftJustified(32, ' ') + rest;
        ASSERT_EQ(reply.size(), kCashCardReplyBytes);
        LoopbackLineServer server({reply}, false);
        CashCardScope::pointAt(server.host(), server.port(), kLongLimitSeconds);
        // The last four cases use a card whose digits match their echo.
        fill(15000, c.card);
        ASSERT_TRUE(CashCardRequest(CashCardApproval));
        const QString out = link.logLines().constLast();
        // The masked echo starts five characters after the found " OUT:".
        const int at = static_cast<int>(out.indexOf(QStringLiteral(" OUT:")));
        ASSERT_GE(at, 0);
        EXPECT_TRUE(out.mid(at + 5).startsWith(c.logged)) << out.toStdString();
    }
}

TEST_F(CashCardExchangeTest, ConnectTriesAgainAfterARefusedConnection)
{
    LoopbackLineServer server({CashCardReplyBytes("11112222", "00012000", "00")});
    answerAfterRequest(server);
    // The first connection attempt is refused, which makes CashCardRequest show Form1 modally.
    CashCardScope::pointAt(server.host(), refusedPort(), kLongLimitSeconds);
    fill(15000);
    QString captionBefore;
    QString captionAfter;
    bool finished = false;
    // whenModal runs this while Form1 is showing. The button reads "연결" before the click and "대기"
    // after it.
    whenModal<Form1>([&](Form1 *form) {
        captionBefore = form->Command1()->text();
        // The link is re-pointed at the live server before the click, so the retry connects.
        CashCardScope::pointAt(server.host(), server.port(), kLongLimitSeconds);
        QTest::mouseClick(form->Command1(), Qt::LeftButton);
        captionAfter = form->Command1()->text();
        // Waits for the form to close itself once the exchange finishes.
        finished = QTest::qWaitFor([form] { return !form->isVisible(); }, 20000);
    });
    EXPECT_TRUE(CashCardRequest(CashCardApproval));
    EXPECT_TRUE(finished);
    EXPECT_EQ(captionBefore, q("연결"));
    EXPECT_EQ(captionAfter, q("대기"));
    EXPECT_EQ(gCashRes.approvalNo, QStringLiteral("11112222"));
    EXPECT_EQ(request(server).size(), kCashCardRequestBytes);
}
