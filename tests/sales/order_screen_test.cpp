/*
 * Tests the order screen fSSale against the fixture's database by driving it the way a user would:
 * with clicks, keys, focus changes and direct handler calls. The tests then check its grids, info
 * panels, message boxes and stored rows. The payment window is replaced through
 * fSSale::setPaymentFactory with RecordingPayment, which logs each hand-over into the fixture's
 * m_payments and calls the screen back as a confirmation needs. SetUp installs the factory before
 * it builds the screen. TearDown destroys the screen before it clears the factory, the input-box
 * answerer and the base fixture. The second group of tests covers the customer dialog, stored
 * layout, destruction with focus in the list, and calls by name through FormRegistry.
 */
#include "sales/ui/fssale.h"

#include "common/msgbox.h"
#include "common/ui/formlayout.h"
#include "common/ui/formregistry.h"
#include "controls/date/datefield.h"
#include "controls/spread/spreadgrid.h"
#include "grid/formini.h"
#include "grid/inputbox.h"
#include "sales/install.h"
#include "shell/searchorregister.h"
#include "shell/ui/frmmain.h"
#include "order_fixture.h"
#include "support/whenmodal.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <deque>

namespace {

// The payment window as the confirmation drives it: records the hand-over
// and calls the screen back as the real one does, with fixed fields.
struct PaymentCall {
    // The Mode that SetFormMode received; every paid case expects 2.
    int mode = 0;
    bool bPoint = false;
    int sale = 0;
    // Stays -1 until AutoSave runs, so a value of -1 shows the callback never happened.
    double rowPaidAfterCallback = -1;
};

// SetFormMode must come before AutoSave, because AutoSave uses the form and the last record that
// SetFormMode stored.
class RecordingPayment : public SalePaymentWindow {
public:
    // The vector is not owned; it is the fixture's m_payments, which outlives every screen and so
    // every window.
    explicit RecordingPayment(std::vector<PaymentCall> *calls) : m_calls(calls) {}
    // iCode is recorded as the sale code; rowPaidAfterCallback keeps its -1 until AutoSave fills
    // it.
    void SetFormMode(int Mode, bool bPoint, QWidget *Frm, int iCode) override
    {
        m_frm = Frm;
        m_calls->push_back({Mode, bPoint, iCode});
    }
    void AutoSave() override
    {
        // Calls the screen's SyncUpdateReceipt by name, synchronously on this thread, so the row
        // is updated before the read below.
        QMetaObject::invokeMethod(m_frm, "SyncUpdateReceipt", Qt::DirectConnection, Q_ARG(int, 2));
        auto *screen = qobject_cast<fSSale *>(m_frm);
        double paid = -1;
        // Reads column 7 of the list's active row after the callback; the confirmation test
        // expects 1500 there.
        screen->spList()->sheet()->numberValue(7, screen->spList()->activeRow(), &paid);
        m_calls->back().rowPaidAfterCallback = paid;
    }
    // Fixed texts for field indexes 2 and 3, and "45" for any other index.
    QString htFieldText(int index) const override
    {
        return index == 2 ? QStringLiteral("1,000") : index == 3 ? QStringLiteral("500") : QStringLiteral("45");
    }

private:
    std::vector<PaymentCall> *m_calls;
    QWidget *m_frm = nullptr;
};

class OrderScreenTest : public OrderScreenDbTest {
protected:
    void SetUp() override
    {
        OrderScreenDbTest::SetUp();
        if (HasFatalFailure())
            return;
        // The lambda captures this, so each window the screen asks for records into this fixture's
        // m_payments.
        fSSale::setPaymentFactory([this] { return std::make_unique<RecordingPayment>(&m_payments); });
        m_frm = std::make_unique<fSSale>();
    }
    void TearDown() override
    {
        // The screen goes first, while the factory and answerer it was built with are still
        // installed.
        m_frm.reset();
        fSSale::setPaymentFactory({});
        SetInputBoxAnswerer({});
        OrderScreenDbTest::TearDown();
    }

    // Loading happens on show: the tests read the day's list, the card and the panels straight
    // after this call.
    fSSale &load()
    {
        m_frm->show();
        return *m_frm;
    }
    // list() is the top grid of the day's sales; lines() is the detail grid of the open sale.
    spread::SpreadModel *list() { return m_frm->spList()->sheet(); }
    spread::SpreadModel *lines() { return m_frm->spListD()->sheet(); }
    // Return in the customer field starts the customer search, which fills chosenCustomer.
    void search(const QString &text)
    {
        m_frm->htField(0)->setText(text);
        QTest::keyClick(m_frm->htField(0), Qt::Key_Return);
    }

    std::vector<PaymentCall> m_payments;
    // Declared after m_payments, so even without TearDown the screen is destroyed before the
    // vector it records into.
    std::unique_ptr<fSSale> m_frm;
};

TEST_F(OrderScreenTest, LoadShowsTheDaysSalesWithTheNewestSelected)
{
    // Two sales on one day at 09:00 and 10:00; the newest, b, ends up active on row 2.
    const int a = addSale(kMember, "2009-03-12", "09:00:00");
    addLine(a, kFried, 18000, 2);
    const int b = addSale(kGuest, "2009-03-12", "10:00:00");
    addLine(b, kPepperoni, 3500);
    addPurchase(12345);
    fSSale &w = load();

    EXPECT_EQ(w.windowTitle(), q("매출등록"));
    ASSERT_EQ(list()->maxRows(), 2);
    // The code is shown zero-padded to 13 digits: for example, b = 3 shows as "0000000000003".
    EXPECT_EQ(list()->text(1, 2), QString("%1").arg(b, 13, 10, QChar('0')));
    EXPECT_EQ(w.spList()->activeRow(), 2);
    EXPECT_EQ(w.openSale(), b);
    EXPECT_EQ(w.htField(0)->text(), q("박지훈"));
    EXPECT_EQ(w.chosenCustomer(), kGuest);
    EXPECT_EQ(w.pnlInfo(8)->text(), q(" 비회원"));
    ASSERT_EQ(lines()->maxRows(), 1);
    EXPECT_EQ(lines()->text(1, 1), q("페퍼로니"));
    EXPECT_EQ(w.pnlInfo(10)->text(), "3,500");
    // The day's total is 18,000 × 2 + 3,500 = 39,500.
    EXPECT_EQ(w.spSum()->sheet()->displayText(6, 1), "39,500");
    EXPECT_EQ(w.pnlInfo(13)->text(), q("사용가능포인트: ") + QString(7, ' ') + "12,345");
    EXPECT_EQ(w.justPoint(), 500);
    // Captions padded one blank per double-byte character.
    EXPECT_EQ(w.btnMenu(0)->text(), q("치킨  "));
    EXPECT_EQ(w.btnMenu(2)->text(), QString());
    EXPECT_EQ(w.btnProdCode(0), kFried);
    EXPECT_EQ(w.btnProdCode(2), 0);
    // Columns 8 to 15 are hidden; a failure names the column.
    for (int c = 8; c <= 15; ++c)
        EXPECT_TRUE(list()->colHidden(c)) << c;

    // Selecting the other row shows its customer, lines and total.
    w.spList()->setActiveCell(1, 1);
    EXPECT_EQ(w.openSale(), a);
    EXPECT_TRUE(w.isMember());
    EXPECT_EQ(w.pnlInfo(8)->text(), q(" 회  원(0912-0002-0301-0003)"));
    EXPECT_EQ(w.pnlInfo(9)->text(), "1,500");
    EXPECT_EQ(w.pnlInfo(10)->text(), "36,000");

    // Another day: the date alone does not reload; F5 does.
    w.hdField(0)->setDateText("2009-03-11");
    EXPECT_EQ(list()->maxRows(), 2);
    // F5 requeries with the new date; 2009-03-11 has no sales, so the list, the notice and the
    // total all show that.
    QTest::keyClick(w.spList(), Qt::Key_F5);
    EXPECT_EQ(list()->maxRows(), 0);
    EXPECT_EQ(notices(), QStringList{q("검색된 결과가 없습니다.")});
    EXPECT_EQ(w.spSum()->sheet()->displayText(6, 1), "0");
    // On failure this prints the last box's text.
    EXPECT_TRUE(boxes->shown.isEmpty()) << boxes->lastText().toStdString();
}

TEST_F(OrderScreenTest, SearchThenProductClicksOpenTheSaleAndChangeItsLines)
{
    fSSale &w = load();
    // With no customer chosen, a product click is refused and no sale row is added.
    w.btnProd(0)->click();
    EXPECT_EQ(boxTexts(), QStringList{q("고객정보가 등록되지 않아서 매출을 등록할수 없습니다.")});
    EXPECT_EQ(num("SELECT COUNT(*) FROM t_sale"), 1);
    boxes->shown.clear();

    search(q("박지훈"));
    EXPECT_EQ(w.chosenCustomer(), kGuest);
    EXPECT_EQ(w.cardCustomer(), kGuest);
    EXPECT_EQ(w.orderPhone(), QString());

    // The first click with a customer chosen stores a new sale with one line and opens it.
    w.btnProd(0)->click();
    const int sale = lastCode("t_sale");
    ASSERT_GT(sale, 1);
    EXPECT_EQ(w.openSale(), sale);
    ASSERT_EQ(list()->maxRows(), 1);
    EXPECT_EQ(list()->text(1, 1), QString("%1").arg(sale, 13, 10, QChar('0')));
    EXPECT_EQ(list()->text(5, 1), q("박지훈"));
    EXPECT_EQ(db.rows("SELECT c_customer, qnt, mamount FROM t_sale s JOIN t_saledetail d ON d.c_sale = s.code"),
              (QList<QList<QByteArray>>{{"3", "1", "18000"}}));
    EXPECT_EQ(w.pnlInfo(10)->text(), "18,000");

    // A second 후라이드 raises that line to quantity 2 (36,000); product 1 adds 19,000, so the total
    // is 55,000.
    w.btnProd(0)->click();
    w.btnProd(1)->click();
    ASSERT_EQ(lines()->maxRows(), 2);
    EXPECT_EQ(lines()->text(2, 1), "2");
    EXPECT_EQ(w.pnlInfo(10)->text(), "55,000");
    EXPECT_EQ(list()->displayText(6, 1), "55,000");
    EXPECT_EQ(w.spSum()->sheet()->displayText(6, 1), "55,000");

    // A double click takes one off the active line and deletes it at 0.
    w.spListD()->setActiveCell(1, 2);
    w.spListD_DblClick();
    EXPECT_EQ(lines()->maxRows(), 1);
    // The search's new order found no sale of the day before this one.
    EXPECT_EQ(notices(), (QStringList{q("검색된 결과가 없습니다."), q("자료를 삭제하였습니다.")}));
    EXPECT_EQ(w.pnlInfo(10)->text(), "36,000");
    EXPECT_EQ(num("SELECT SUM(mamount) FROM t_saledetail WHERE c_sale = " + n(sale)), 36000);

    // An empty button does nothing.
    w.btnProd(5)->click();
    EXPECT_EQ(lines()->maxRows(), 1);
    EXPECT_TRUE(boxes->shown.isEmpty()) << boxes->lastText().toStdString();

    // A paid sale's lines no longer change.
    exec("UPDATE t_sale SET mcash = 36000 WHERE code = " + n(sale));
    QTest::keyClick(w.spList(), Qt::Key_F5);
    w.btnProd(0)->click();
    EXPECT_EQ(boxTexts(), QStringList{q("주문확인된 매출은 수정할수 없습니다.")});
    EXPECT_EQ(num("SELECT SUM(qnt) FROM t_saledetail WHERE c_sale = " + n(sale)), 2);
}

// Another workstation deleted a product after its button was shown: the
// click stores no line and one box says the product is gone.
TEST_F(OrderScreenTest, AProductDeletedMeanwhileAddsNoLineWithOneBox)
{
    fSSale &w = load();
    search(q("박지훈"));
    QTest::mouseClick(w.btnProd(0), Qt::LeftButton);
    const int sale = lastCode("t_sale");
    ASSERT_EQ(lines()->maxRows(), 1);
    const int product = w.btnProdCode(1);
    ASSERT_GT(product, 1);
    // Removes the product behind the screen while its button still shows it.
    exec("DELETE FROM t_product WHERE code = " + n(product));
    boxes->shown.clear();

    QTest::mouseClick(w.btnProd(1), Qt::LeftButton);
    EXPECT_EQ(boxTexts(), QStringList{q("상품정보가 다른 곳에서 삭제되어 자료를 저장하지 않았습니다.")});
    EXPECT_EQ(lines()->maxRows(), 1);
    EXPECT_EQ(num("SELECT COUNT(*) FROM t_saledetail WHERE c_sale = " + n(sale)), 1);
}

TEST_F(OrderScreenTest, DoubleClickOnAnEmptyDetailGridWritesNothing)
{
    // A sale with one quantity-1 line: the first double click removes it silently, and the second
    // finds nothing to change.
    const int sale = addSale(kGuest);
    addLine(sale, kFried, 18000);
    fSSale &w = load();
    ASSERT_EQ(w.openSale(), sale);
    w.spListD_DblClick();
    EXPECT_EQ(lines()->maxRows(), 0);
    EXPECT_EQ(w.pnlInfo(10)->text(), "0");
    EXPECT_TRUE(boxes->shown.isEmpty()) << boxes->lastText().toStdString();
    w.spListD_DblClick();
    EXPECT_EQ(boxTexts(), QStringList{q("수정된 내용이 없거나, 자료저장을 실패하였습니다.")});
    EXPECT_EQ(num("SELECT COUNT(*) FROM t_saledetail"), 0);
    EXPECT_EQ(num("SELECT COUNT(*) FROM t_sale WHERE code = " + n(sale)), 1);
    // The sale stays open: a click adds to it again.
    w.btnProd(1)->click();
    EXPECT_EQ(num("SELECT COUNT(*) FROM t_saledetail WHERE c_sale = " + n(sale)), 1);
}

TEST_F(OrderScreenTest, NumberSearchRegistersTheCallerAndTheFirstClickKeepsThePhone)
{
    fSSale &w = load();
    // An unknown number registers a new customer; "01099998888" is formatted as "010-9999-8888".
    search("01099998888");
    const int customer = lastCode("t_customer");
    ASSERT_GT(customer, kGuest) << boxes->lastText().toStdString();
    EXPECT_EQ(w.chosenCustomer(), customer);
    EXPECT_EQ(w.orderPhone(), "010-9999-8888");
    w.btnProd(0)->click();
    EXPECT_EQ(text("SELECT nowtel FROM t_sale WHERE code = " + n(lastCode("t_sale"))), "010-9999-8888");

    // With a customer chosen the search button does nothing.
    const int sale = w.openSale();
    w.btnCharge(0)->click();
    EXPECT_EQ(w.openSale(), sale);

    // Typing forgets the customer; leaving the field empties it.
    w.htField(0)->setFocus();
    w.htField(0)->setText(q("다른"));
    EXPECT_EQ(w.chosenCustomer(), 0);
    w.spList()->setFocus();
    // Sends the focus-out directly so the field's leave handling runs without a window focus
    // change.
    QApplication::sendEvent(w.htField(0), new QFocusEvent(QEvent::FocusOut));
    EXPECT_EQ(w.htField(0)->text(), QString());
    w.btnCharge(0)->click();
    EXPECT_EQ(boxes->lastText(), q("검색어가 없어서 고객검색을 할수 없습니다."));
}

TEST_F(OrderScreenTest, ConfirmTestsTheStorePointsAndHandsTheSaleToPayment)
{
    struct Case {
        const char *name;
        int customer;
        double storePoints;
        int button;
        QStringList boxes;
        bool paid;
    };
    const QString refused = q("여분의 포인트가 없어 결제처리 할수 없습니다.");
    const QString low = q("현재 가맹점의 유효포인트가 부족합니다. 충전하시기 바랍니다.");
    // A member's 10,000 takes (5 % + 2 %) = 700 of the store's points.
    const std::vector<Case> cases{
        {"member, 699 points: refused", kMember, 699, 0, {refused}, false},
        {"member, 800 points: cash", kMember, 800, 0, {}, true},
        {"member, 800 points: points first", kMember, 800, 1, {}, true},
        {"non-member, 699 points", kGuest, 699, 1, {}, true},
        {"below the proper level: warned, then paid", kGuest, 400, 0, {low}, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        exec("DELETE FROM t_point");
        addPurchase(c.storePoints);
        const int sale = addSale(c.customer);
        addLine(sale, kPepperoni, 10000);
        m_payments.clear();
        boxes->shown.clear();
        // A fresh screen for each case, so it loads that case's sale and store points on show.
        m_frm = std::make_unique<fSSale>();
        fSSale &w = load();
        ASSERT_EQ(w.openSale(), sale);
        w.btnReceipt(c.button)->click();
        EXPECT_EQ(boxTexts(), c.boxes);
        if (c.paid) {
            ASSERT_EQ(m_payments.size(), 1u);
            EXPECT_EQ(m_payments[0].mode, 2);
            // The points flag is set only by button 1.
            EXPECT_EQ(m_payments[0].bPoint, c.button == 1);
            EXPECT_EQ(m_payments[0].sale, sale);
            EXPECT_EQ(m_payments[0].rowPaidAfterCallback, 1500);
            // A new order follows.
            EXPECT_EQ(w.openSale(), 0);
            EXPECT_EQ(w.chosenCustomer(), 0);
            EXPECT_EQ(w.pnlInfo(0)->text(), QString());
        } else {
            EXPECT_TRUE(m_payments.empty());
            EXPECT_EQ(w.openSale(), sale);
        }
        // Removes the lines so a later case's sale is the only one with lines.
        exec("DELETE FROM t_saledetail");
    }

    // Nothing to confirm.
    m_frm = std::make_unique<fSSale>();
    load();
    boxes->shown.clear();
    m_frm->btnReceipt(0)->click();
    EXPECT_EQ(boxTexts(), QStringList{q("먼저 그리드에서 입금할 자료를 선택하세요.")});
}

TEST_F(OrderScreenTest, ConfirmCopiesTheDeliveryAddressOnce)
{
    addPurchase(100000);
    // Customer 2's delivery fields are copied into the sale on confirmation and then emptied on
    // the customer, so a second confirmation finds nothing to copy.
    exec("UPDATE t_customer SET zipcode2 = '100-200', addr21 = 'B', addr22 = 'C' WHERE code = 2");
    const int first = addSale(kMember, "2009-03-12", "09:00:00");
    addLine(first, kFried, 18000);
    fSSale &w = load();
    w.btnReceipt(0)->click();
    EXPECT_EQ(db.rows("SELECT zipcode, addr1, addr2 FROM t_sale WHERE code = " + n(first)).value(0),
              (QList<QByteArray>{"100-200", "B", "C"}));
    EXPECT_EQ(db.rows("SELECT zipcode2, addr21, addr22 FROM t_customer WHERE code = 2").value(0),
              (QList<QByteArray>{"", "", ""}));
    EXPECT_EQ(m_payments.size(), 1u);
}

TEST_F(OrderScreenTest, DeleteAsksAndAlwaysEndsOnTheLastRow)
{
    const int a = addSale(kMember, "2009-03-12", "09:00:00");
    addLine(a, kFried, 18000);
    const int b = addSale(kGuest, "2009-03-12", "10:00:00");
    addLine(b, kPepperoni, 3500);
    fSSale &w = load();
    const QString question = q("선택된 자료를 정말로 삭제 하시겠습니까?");

    w.spList()->setActiveCell(1, 1);
    // The vbNo answer leaves both rows, and the active row returns to the last one, b.
    boxes->answerNext(vbNo);
    QTest::keyClick(w.spList(), Qt::Key_F4);
    ASSERT_EQ(boxes->shown.size(), 1);
    EXPECT_EQ(boxes->shown[0].text, question);
    EXPECT_EQ(boxes->shown[0].title, q("삭제"));
    EXPECT_EQ(list()->maxRows(), 2);
    EXPECT_EQ(w.openSale(), b);

    w.spList()->setActiveCell(1, 1);
    // The vbYes answer deletes sale a with its lines; b stays active, and the total drops to
    // 3,500.
    boxes->answerNext(vbYes);
    QTest::keyClick(w.spList(), Qt::Key_F4);
    EXPECT_EQ(list()->maxRows(), 1);
    EXPECT_EQ(num("SELECT COUNT(*) FROM t_sale WHERE code = " + n(a)), 0);
    EXPECT_EQ(num("SELECT COUNT(*) FROM t_saledetail WHERE c_sale = " + n(a)), 0);
    EXPECT_EQ(w.openSale(), b);
    EXPECT_EQ(w.spSum()->sheet()->displayText(6, 1), "3,500");

    // The row's sale went meanwhile: the warning, and the row stays.
    exec("DELETE FROM t_sale WHERE code = " + n(b));
    boxes->shown.clear();
    boxes->answerNext(vbYes);
    w.btnRecDel_Click();
    EXPECT_EQ(boxes->lastText(), q("코드[") + QString::number(b) + q("]에 해당하는 자료를 삭제 할 수 없습니다.\r\n\r\n"
                                                                   "이미 삭제되었거나, 삭제할 수 없는 경우가 발생했습니다."));
    EXPECT_EQ(list()->maxRows(), 1);

    // An empty list: the box, no sale open and the placeholder customer.
    QTest::keyClick(w.spList(), Qt::Key_F5);
    ASSERT_EQ(list()->maxRows(), 0);
    boxes->shown.clear();
    w.btnRecDel_Click();
    EXPECT_EQ(boxTexts(), QStringList{q("먼저 그리드에서 삭제할 자료를 선택하세요.")});
    EXPECT_EQ(w.openSale(), 0);
    EXPECT_EQ(w.chosenCustomer(), 0);
    EXPECT_EQ(lines()->maxRows(), 0);
}

TEST_F(OrderScreenTest, CallerIdAndF12StartAnOrderFromANumber)
{
    std::deque<QString> waiting;
    frmMain::CallerIdHooks hooks;
    // Hands out waiting numbers oldest first, or an empty string when none are left.
    hooks.PopStanbyTelno = [&waiting](frmMain &) {
        if (waiting.empty())
            return QString();
        QString first = waiting.front();
        waiting.pop_front();
        return first;
    };
    // The hooks are set before frmMain is built and cleared only after it is deleted.
    frmMain::setCallerIdHooks(hooks);
    auto *main = new frmMain;
    fSSale &w = load();

    struct Case {
        const char *name;
        bool viaF12;
        QString number;           // passed, or typed into the box
        std::vector<QString> queue;
        bool result;
        QString searched;         // the customer field afterwards
    };
    const std::vector<Case> cases{
        {"no number, nobody waiting", false, QString(), {}, false, QString()},
        {"a number", false, "0101112222", {}, true, q("일반고객")},
        {"no number: the oldest waiting call", false, QString(), {"0103334444", "0105556666"}, true, q("일반고객")},
        {"F12 with a typed number", true, "0107778888", {}, true, q("일반고객")},
        {"F12 without an answer: the waiting call", true, QString(), {"0105556666"}, true, q("일반고객")},
        {"F12 with nobody waiting: a new order only", true, QString(), {}, false, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        waiting.assign(c.queue.begin(), c.queue.end());
        QStringList prompts;
        // The answerer records each prompt and returns the case's number; an empty string stands
        // for no answer.
        SetInputBoxAnswerer([&](const InputBoxRequest &r) {
            prompts << r.prompt;
            return c.number;
        });
        const int before = lastCode("t_customer");
        bool result = false;
        if (c.viaF12) {
            QTest::keyClick(w.spList(), Qt::Key_F12);
            EXPECT_EQ(prompts, QStringList{q("테스트할 전화번호를 입력하세요")});
            // F12 returns nothing here, so success is judged by whether a new customer row
            // appeared.
            result = lastCode("t_customer") != before;
        } else {
            result = w.InputFromSeeID(c.number);
        }
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(w.htField(0)->text(), c.searched);
        EXPECT_EQ(w.openSale(), 0);
        if (c.result) {
            EXPECT_EQ(w.chosenCustomer(), lastCode("t_customer"));
            EXPECT_TRUE(w.orderPhone().startsWith("010-"));
        }
        // One waiting call was taken from the queue.
        if (!c.queue.empty()) {
            EXPECT_EQ(waiting.size(), c.queue.size() - 1);
        }
    }
    delete main;
    frmMain::setCallerIdHooks({});
}

} // namespace

namespace {

TEST_F(OrderScreenTest, CustomerDialogRefreshesTheCardAndTheProductListOpens)
{
    const int sale = addSale(kMember);
    addLine(sale, kFried, 18000);
    fSSale &w = load();
    ASSERT_EQ(w.cardCustomer(), kMember);

    bool shown = false;
    // Handles the customer dialog when it opens modally: renames customer 2 and saves.
    whenModal<QDialog>([&](QDialog *dlg) {
        auto *cust = dynamic_cast<RecordDialog *>(dlg);
        ASSERT_NE(cust, nullptr);
        shown = true;
        cust->htField(2)->setText(q("김민수"));
        cust->htField(3)->setText(q("민수"));
        cust->btnSave_Click();
    });
    w.btnRecCust()->click();
    EXPECT_TRUE(shown);
    EXPECT_EQ(text("SELECT name FROM t_customer WHERE code = 2"), q("김민수")) << boxes->lastText().toStdString();
    // The card follows the save; the field and the list keep what they showed.
    EXPECT_EQ(w.pnlInfo(0)->text(), q("김민수"));
    // The search field keeps the name it showed before the save.
    EXPECT_EQ(w.htField(0)->text(), q("김민준"));

    // After a new order is started, no row is selected, so editing a customer is refused.
    w.btnRecAdd()->click();
    boxes->shown.clear();
    w.btnRecCust()->click();
    EXPECT_EQ(boxTexts(), QStringList{q("먼저 그리드에서 수정할 자료를 선택하세요.")});

    w.btnRecProd()->click();
    // The product list is opened as a separate form; the test deletes it.
    QWidget *products = FormRegistry::instance().loaded("fBProd_Admin");
    ASSERT_NE(products, nullptr);
    delete products;
}

TEST_F(OrderScreenTest, LayoutIsStoredOnlyWhenTheWindowWasMovedOrResized)
{
    // Closing a window that was neither moved nor resized writes no layout file.
    load().close();
    EXPECT_FALSE(QFile::exists(FormIniPath("fSSale")));
    m_frm = std::make_unique<fSSale>();
    fSSale &w = load();
    w.resize(w.width() + 40, w.height() + 30);
    // The right-hand side follows the width, the lines the height.
    EXPECT_EQ(w.spList()->width(), w.pnlTop(2)->width() - twips::toPixels(105));
    EXPECT_EQ(w.spSum()->y(), w.spList()->geometry().bottom() + 1 + twips::toPixels(30));
    w.close();
    EXPECT_TRUE(QFile::exists(FormIniPath("fSSale")));
}

TEST_F(OrderScreenTest, DestroyedWithTheFocusInTheListRunsNoHandlerOfIt)
{
    // Closing the window in its destruction takes the focus from the list,
    // whose leaving would call the screen back when its parts are gone.
    addLine(addSale(kMember), kFried, 18000);
    fSSale &w = load();
    ASSERT_EQ(w.spList()->activeRow(), 1);
    QApplication::setActiveWindow(&w);
    w.spList()->setFocus();
    // Waits up to 20 s for the list to really hold the focus before destroying the screen.
    ASSERT_TRUE(QTest::qWaitFor([&w] { return w.spList()->hasFocus(); }, 20000));
    m_frm.reset();
    EXPECT_TRUE(boxTexts().isEmpty()) << boxTexts().join('|').toStdString();
}

TEST_F(OrderScreenTest, OperationsAnswerByNameThroughTheRegistry)
{
    sales::install();
    QWidget *loaded = FormRegistry::instance().load("fSSale");
    ASSERT_NE(loaded, nullptr);
    loaded->show();
    // Starts as true, so a false result proves the call wrote it.
    QVariant result(true);
    EXPECT_TRUE(FormRegistry::instance().invoke("fSSale", "InputFromSeeID", {QString()}, &result));
    EXPECT_FALSE(result.toBool());
    EXPECT_TRUE(FormRegistry::instance().invoke("fSSale", "SyncUpdateCust", {1}));
    delete loaded;
    // Unregisters the kind so later tests do not find it installed.
    FormRegistry::instance().unregisterKind("fSSale");
}

} // namespace
