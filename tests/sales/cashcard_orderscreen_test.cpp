/*
 * Tests the order screen's cash-card requests against a loopback server that stands in for the
 * card link. A peer struct reaches fSSale's private balance, approval, cancel and customer
 * display. The fixture gives customers 2 and 3 card numbers and redirects the data folder and link
 * settings through CashCardScope. The first test compares each call's fixed-width request byte for
 * byte and checks the reply field it returns. The second checks that a bad card, amount or date
 * opens one box, connects nothing and logs nothing.
 */
#include "sales/ui/fssale.h"

#include "sales/cashcard.h"
#include "cashcard_fixture.h"
#include "order_fixture.h"
#include "support/loopbacklineserver.h"

#include <QDate>
#include <QTest>
#include <QVariant>

#include <functional>

// The order screen's three private requests; no control starts them.
struct fSSaleCashCardPeer {
    // The test expects 12000.0 here when the reply's balance field is "00012000".
    static double balance(fSSale &f) { return f.CashCardBalance(); }
    static QString approve(fSSale &f, double amount) { return f.CashCardApprove(amount); }
    static QVariant cancel(fSSale &f, double amount, const QString &number, const QDate &date)
    {
        return f.CashCardCancel(amount, number, date);
    }
    // DispRec puts the customer with this code on the screen, and the requests then carry that
    // customer's card number.
    static void showCustomer(fSSale &f, int code) { f.DispRec(code); }
};

namespace {

using Peer = fSSaleCashCardPeer;

class OrderScreenCashCardTest : public OrderDbTest {
protected:
    void SetUp() override
    {
        OrderDbTest::SetUp();
        // If the base setup failed fatally, stop before writing to a database that may not be
        // there.
        if (HasFatalFailure())
            return;
        exec("UPDATE t_customer SET cardid = '1234-5678-9012-3456' WHERE code = 2");
        // Customer 3 gets a card number containing a letter, so the refusal cases have an invalid
        // card to show.
        exec("UPDATE t_customer SET cardid = '1234-56O8' WHERE code = 3"); // a letter O among the digits
        m_frm = std::make_unique<fSSale>();
    }
    void TearDown() override
    {
        // The screen is destroyed before the cash-card record is cleared and the base fixture
        // tears down.
        m_frm.reset();
        ClearCashCardRec();
        OrderDbTest::TearDown();
    }

    // As a member, the scope exists before SetUp runs and is destroyed after TearDown, so the
    // whole test uses the temporary data folder.
    CashCardScope link;
    std::unique_ptr<fSSale> m_frm;
};

TEST_F(OrderScreenCashCardTest, TheRequestsCarryTheCardOnTheScreenAndGiveTheirReplyField)
{
    // The reply gives approval number 11112222, balance 12000 and code 00.
    const QByteArray reply = CashCardReplyBytes("11112222", "00012000", "00");
    struct Case {
        const char *name;
        int customer; // 0: none on the card
        std::function<QVariant(fSSale &)> call;
        const char *request;
        QVariant result;
    } cases[] = {
        {"approval", kMember, [](fSSale &f) { return QVariant(Peer::approve(f, 15000)); },
         "00015000" "1234567890" "1234567890123456" "20090312140509" "00" "        " "        ",
         QStringLiteral("11112222")},
        {"cancel of the given approval", kMember,
         [](fSSale &f) { return Peer::cancel(f, 15000, QStringLiteral("87654321"), QDate(2009, 3, 10)); },
         "00015000" "1234567890" "1234567890123456" "20090312140509" "01" "87654321" "20090310",
         QStringLiteral("11112222")},
        {"balance", kMember, [](fSSale &f) { return QVariant(Peer::balance(f)); },
         "        " "1234567890" "1234567890123456" "20090312140509" "11" "        " "        ", QVariant(12000.0)},
        {"no customer on the card", 0, [](fSSale &f) { return QVariant(Peer::approve(f, 500)); },
         "00000500" "1234567890" "                " "20090312140509" "00" "        " "        ",
         QStringLiteral("11112222")},
    };
    // Request layout: amount in 8 digits, terminal, card digits without dashes, a timestamp, kind
    // (00 approve, 01 cancel, 11 balance), then approval number and date. Balance leaves the
    // amount blank, and with no customer the card field is blank. For example, 15000 becomes
    // "00015000".
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackLineServer server({reply});
        // It reads the request before it answers, as the real one does.
        server.setAnswerAfterBytes(kCashCardRequestBytes);
        CashCardScope::pointAt(server.host(), server.port());
        // A fresh screen is used so no earlier case's customer carries over.
        fSSale screen; // a fresh screen shows no customer
        if (c.customer)
            Peer::showCustomer(screen, c.customer);
        EXPECT_EQ(c.call(screen), c.result);
        // Waits up to 20 s for the whole request before comparing it.
        ASSERT_TRUE(QTest::qWaitFor([&] { return server.received().size() >= kCashCardRequestBytes; }, 20000));
        EXPECT_EQ(server.received(), QByteArray(c.request));
        EXPECT_TRUE(boxes->shown.isEmpty());
    }
}

TEST_F(OrderScreenCashCardTest, RefusedValuesSendNothing)
{
    struct Case {
        const char *name;
        int customer;
        std::function<QVariant(fSSale &)> call;
        const char *box;
    } cases[] = {
        {"card with a letter", kGuest, [](fSSale &f) { return QVariant(Peer::approve(f, 15000)); },
         "카드번호가 올바르지 않습니다."},
        {"card with a letter, balance", kGuest, [](fSSale &f) { return QVariant(QString::number(Peer::balance(f))); },
         "카드번호가 올바르지 않습니다."},
        {"fractional amount", kMember, [](fSSale &f) { return QVariant(Peer::approve(f, 150.5)); },
         "카드 결제 금액이 올바르지 않습니다."},
        {"negative cancel", kMember,
         [](fSSale &f) { return Peer::cancel(f, -15000, QStringLiteral("87654321"), QDate(2009, 3, 10)); },
         "카드 결제 금액이 올바르지 않습니다."},
        {"cancel without the approval's date", kMember,
         [](fSSale &f) { return Peer::cancel(f, 15000, QStringLiteral("87654321"), QDate()); },
         "취소할 승인일자가 올바르지 않습니다."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The server is up, so a refused request is shown only by its connection count staying 0.
        LoopbackLineServer server({CashCardReplyBytes("11112222", "00012000", "00")});
        CashCardScope::pointAt(server.host(), server.port());
        Peer::showCustomer(*m_frm, c.customer);
        boxes->shown.clear();
        const QString result = c.call(*m_frm).toString();
        // A refused approve or cancel gives an empty string, and a refused balance gives 0, which
        // converts to "0".
        EXPECT_TRUE(result.isEmpty() || result == QLatin1String("0")) << result.toStdString();
        ASSERT_EQ(boxes->shown.size(), 1);
        EXPECT_TRUE(boxes->lastText().startsWith(q(c.box))) << boxes->lastText().toStdString();
        EXPECT_EQ(server.connections(), 0);
        EXPECT_TRUE(link.logLines().isEmpty());
    }
}

} // namespace
