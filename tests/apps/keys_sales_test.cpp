// The key sweep over the sales windows: the order screen, the point
// purchases, the store point ledger and the two reports.
#include "keysweep.h"

#include "controls/date/datefield.h"
#include "controls/date/periodfield.h"
#include "sales/ui/frpoint_office.h"
#include "sales/ui/fspoint.h"
#include "sales/ui/fssale.h"
#include "platform/portmap.h"
#include "platform/settingsstore.h"

using namespace keysweep;

namespace {

// Sales windows vary in layout, so this fixture adds helpers that set report periods and build the
// rows shared by several tests.
class SalesKeys : public KeySweepTest {
protected:
    // Sets the period to the 365 days ending on the platform clock's today, so the window covers
    // the demo's recent business.
    static void wholeYear(PeriodField *period)
    {
        const QDate today = platform::clock::now().date();
        period->setPeriod(today.addDays(-365), today);
    }
    // A fixed two-day period long past, used where a query is expected to find nothing.
    static void quietYear(PeriodField *period) { period->setPeriod(QDate(2001, 1, 1), QDate(2001, 1, 2)); }

    // The two ways a person gets from a field to the button beside it that
    // searches with the field's text: the mouse, or Tab and Space. Either
    // moves the focus out of the field first.
    struct ButtonReach {
        const char *name;
        // Receives both the field and the button. Only the Tab route uses the field, sending Tab
        // from it and asserting the button then has focus before pressing Space on it.
        std::function<void(QWidget *field, QAbstractButton *button)> press;
    };
    // Exactly two reaches are returned. addButtonRows therefore makes two rows for each call.
    static std::vector<ButtonReach> buttonReaches()
    {
        return {
            {"the search button clicked",
             [](QWidget *, QAbstractButton *button) { QTest::mouseClick(button, Qt::LeftButton); }},
            {"Tab to the search button, then Space",
             [](QWidget *field, QAbstractButton *button) {
                 QTest::keyClick(field, Qt::Key_Tab);
                 // If Tab does not land on the button, the row stops here rather than pressing
                 // Space on some other widget.
                 ASSERT_TRUE(button->hasFocus());
                 QTest::keyClick(button, Qt::Key_Space);
             }},
        };
    }
    // One row for each way to the button, the field typed into first.
    static void addButtonRows(std::vector<KeyRow> &rows, const std::string &what, QLineEdit *field,
                              QAbstractButton *button, const std::function<void()> &type,
                              const std::function<void()> &check)
    {
        // Every row made here starts its keys at the field and runs the same arrange (typing) and
        // the same check. Only how the button is pressed differs. The name joins the reach and the
        // case, e.g. "the search button clicked with a name typed: …".
        for (const ButtonReach &reach : buttonReaches()) {
            rows.push_back({.name = reach.name + (" with " + what),
                            .at = [field] { return field; },
                            .act = [reach, field, button] { reach.press(field, button); },
                            .arrange = type,
                            .check = check});
        }
    }

    // The keys of a report (point totals, sales): F5, F7 and F8 from the
    // grid and the date fields, and the Excel button.
    // The point totals list every store for any period, balances included:
    // no period is without rows there.
    std::vector<KeyRow> reportRows(const char *kind, bool quietPeriodIsEmpty)
    {
        // The window is held in a shared cell because every lambda below is built before any
        // window exists. The first row's arrange opens the window and fills the cell, so each
        // later row depends on that row running first; before then *window is null.
        auto window = std::make_shared<QWidget *>(nullptr);
        const auto period = [window] { return child<PeriodField>(*window, "htDate"); };
        const auto list = [window] { return grid(*window); };
        // The grid export row's arrange lists a whole year and asserts that rows came back.
        // Without listed rows, F8 from the grid would have nothing to export.
        const auto query = [window, period, list] {
            wholeYear(period());
            clickButton(*window, q("조회 F5"));
            ASSERT_GT(list()->sheet()->maxRows(), 0) << "the demo's business is listed";
        };
        return {
            {.name = "F5 in the first date field, a period without business: told once",
             .at = [period] { return period()->firstField(); },
             .key = Qt::Key_F5,
             .arrange =
                 [this, kind, window, period] {
                     *window = open(kind);
                     // The new window's period is set to the quiet one, so F5 from its first date
                     // field queries a period expected to hold no business.
                     quietYear(period());
                 },
             .check =
                 [this, list, quietPeriodIsEmpty] {
                     // For the point totals, whose rows include balances for every store, the
                     // quiet period still lists rows, so the check wants rows rather than the
                     // nothing-found notice.
                     if (quietPeriodIsEmpty)
                         EXPECT_EQ(notices(), QStringList{kNothingFound});
                     else
                         EXPECT_GT(list()->sheet()->maxRows(), 0);
                 }},
            exportedRow("F8 in the grid: asked once, exported once", list, {}, query),
            exportedRow("F8 in the first date field: asked once, exported once",
                        [period] { return period()->firstField(); }),
            exportedRow("F8 in the last date field: asked once, exported once",
                        [period] { return period()->lastField(); }),
            exportedRow("the Excel button clicked from a date field: asked once, exported once",
                        [period] { return period()->firstField(); }, [window] { clickButton(*window, q("엑셀 F8")); }),
            printedRow("F7 in the grid: the preview, printed, gone", list),
            {.name = "F7 in a date field: the preview, closed with Esc, gone",
             .at = [period] { return period()->lastField(); },
             .key = Qt::Key_F7,
             .visits = {esc()},
             .opened = {kPreview},
             .check = [] { EXPECT_EQ(FrmSPPrint_Preview::instance(), nullptr); }},
        };
    }
};

TEST_F(SalesKeys, PointTotals)
{
    // false: the point totals list rows even for the quiet period.
    runRows(reportRows("fRPoint_Total", false));
}

TEST_F(SalesKeys, SalesReport)
{
    // true: the sales report finds nothing in the quiet period and shows the notice.
    runRows(reportRows("fRSale", true));
}

// Three of today's sales at one store; F4 on the middle one deletes that
// one only, however the question is answered and the key released.
TEST_F(SalesKeys, OrderScreen)
{
    // After logging in at this store, two sales of today, 11 and 12, are inserted at office 4,
    // each with one detail line. The assertion after opening the window shows that sale 10 is
    // already listed beside them.
    login("HAEUNDAE");
    const QByteArray day = today().toLatin1();
    exec("INSERT INTO t_sale (code, mdate, mtime, c_office, c_customer) VALUES (11, '" + day + "', '11:40:00', 4, 6)");
    exec("INSERT INTO t_sale (code, mdate, mtime, c_office, c_customer) VALUES (12, '" + day + "', '11:50:00', 4, 8)");
    exec("INSERT INTO t_saledetail (mtime, c_sale, c_product, sprice, qnt, mamount) VALUES "
         "('11:40:05', 11, 12, 16000, 1, 16000), ('11:50:05', 12, 13, 17000, 1, 17000)");
    // A second 정우진: the search by that name lets the user pick.
    exec("INSERT INTO t_customer (mcode, name, nickname, hp) VALUES ('20990101000200010009', '" + k("정우진") + "', '"
         + k("정우진") + "', '010-1111-0000')");
    auto *w = qobject_cast<fSSale *>(open("fSSale"));
    ASSERT_NE(w, nullptr);
    // Reads each grid row's sale code in order. Rows count from 1 to maxRows.
    const auto saleCodes = [w] {
        QList<int> codes;
        for (int r = 1; r <= w->spList()->sheet()->maxRows(); ++r)
            codes << w->GetSelCode(r);
        return codes;
    };
    // Makes the row holding the given code active. If no row has it, GetSelCode() reports
    // something else and the assertion stops the row.
    const auto chooseSale = [w](int code) {
        for (int r = 1; r <= w->spList()->sheet()->maxRows(); ++r)
            if (w->GetSelCode(r) == code)
                w->spList()->setActiveCell(1, r);
        ASSERT_EQ(w->GetSelCode(), code);
    };
    ASSERT_EQ(saleCodes(), (QList<int>{10, 11, 12}));
    // Counted before any row runs, so the F12 row can expect exactly one more customer.
    const int customers = count("SELECT COUNT(*) FROM t_customer");
    // Shared so that the receipt row's arrange and check use the same new order code within one
    // run.
    auto order = std::make_shared<int>(0);
    std::vector<KeyRow> rows{
        {.name = "F4 on the middle sale answered No: nothing deleted",
         .at = [w] { return w->spList(); },
         .key = Qt::Key_F4,
         .visits = {no()},
         .opened = {kDeleteQuestion},
         .arrange = [&] { chooseSale(11); },
         .check =
             [&] {
                 // No deletes all three sales and the grid order stays 10, 11, 12.
                 EXPECT_EQ(count("SELECT COUNT(*) FROM t_sale WHERE code IN (10, 11, 12)"), 3);
                 EXPECT_EQ(saleCodes(), (QList<int>{10, 11, 12}));
             }},
        {.name = "F4 on the middle sale answered Yes: exactly that sale goes, one question",
         .at = [w] { return w->spList(); },
         .key = Qt::Key_F4,
         .visits = {yes()},
         .opened = {kDeleteQuestion},
         .arrange =
             [&] {
                 // Back for the next run.
                 if (count("SELECT COUNT(*) FROM t_sale WHERE code = 11") == 0) {
                     // A Yes in an earlier run deleted sale 11, so it is put back. Its detail line
                     // is re-added only if it went too, so no duplicate detail appears.
                     exec("INSERT INTO t_sale (code, mdate, mtime, c_office, c_customer) VALUES (11, '" + day +
                          "', '11:40:00', 4, 6)");
                     if (count("SELECT COUNT(*) FROM t_saledetail WHERE c_sale = 11") == 0)
                         exec("INSERT INTO t_saledetail (mtime, c_sale, c_product, sprice, qnt, mamount) VALUES "
                              "('11:40:05', 11, 12, 16000, 1, 16000)");
                     // A new order lists every sale of the day again.
                     w->btnRecAdd_Click();
                 }
                 chooseSale(11);
             },
         .check =
             [&] {
                 // Only sale 11 is gone. 10 and 12 stay in the table and in the grid, and one
                 // deletion notice is shown.
                 EXPECT_EQ(count("SELECT COUNT(*) FROM t_sale WHERE code = 11"), 0);
                 EXPECT_EQ(count("SELECT COUNT(*) FROM t_sale WHERE code IN (10, 12)"), 2);
                 EXPECT_EQ(saleCodes(), (QList<int>{10, 12}));
                 EXPECT_EQ(notices(), QStringList{kDeletedNote});
             }},
        {.name = "F5 in the order field with no such order: told once",
         .at = [w] { return w->htField(1); },
         .key = Qt::Key_F5,
         .arrange = [w] { w->htField(1)->setText(QStringLiteral("999")); },
         .check =
             [&] {
                 EXPECT_EQ(notices(), QStringList{kNothingFound});
                 // Clearing the field keeps the 999 from reaching later rows that start in it.
                 w->htField(1)->clear();
             }},
        {.name = "Enter in the order field with no such order: told once",
         .at = [w] { return w->htField(1); },
         .key = Qt::Key_Return,
         .arrange = [w] { w->htField(1)->setText(QStringLiteral("999")); },
         .check = [this] { EXPECT_EQ(notices(), QStringList{kNothingFound}); }},
        {.name = "F4 in the order field with nothing listed: told to choose a sale first, once",
         .at = [w] { return w->htField(1); },
         .key = Qt::Key_F4,
         .visits = {ok()},
         .opened = {q("box: 먼저 그리드에서 삭제할 자료를 선택하세요.")},
         .check = [&] { EXPECT_EQ(count("SELECT COUNT(*) FROM t_sale WHERE code IN (10, 12)"), 2); }},
        {.name = "the cash confirm clicked with nothing listed: told once, nothing paid",
         .at = [w] { return w->htField(1); },
         .act = [w] { QTest::mouseClick(w->btnReceipt(0), Qt::LeftButton); },
         .visits = {ok()},
         .opened = {q("box: 먼저 그리드에서 입금할 자료를 선택하세요.")},
         .check = [&] { EXPECT_EQ(count("SELECT COUNT(*) FROM t_sale WHERE code IN (10, 11, 12) AND mcash > 0"), 0); }},
        {.name = "Enter in the order field with an order's number: that order alone",
         .at = [w] { return w->htField(1); },
         .key = Qt::Key_Return,
         .arrange = [w] { w->htField(1)->setText(QStringLiteral("12")); },
         .check =
             [&] {
                 // The order field filters the grid to sale 12 alone, with no notice.
                 EXPECT_EQ(saleCodes(), QList<int>{12});
                 EXPECT_TRUE(notices().isEmpty());
                 w->htField(1)->clear();
             }},
        {.name = "the points-first confirm clicked on an order: paid once, the receipt's box once, a new order",
         .at = [w] { return w->spList(); },
         .act = [w] { QTest::mouseClick(w->btnReceipt(1), Qt::LeftButton); },
         .visits = {ok()},
         .opened = {q("box: ")},
         .arrange =
             [&] {
                 // No receipt printer: the receipt says so in a box of its own.
                 platform::settings::set(platform::ports::kSettingsApp, platform::ports::kSettingsSection,
                                         QStringLiteral("COM1"), QStringLiteral("/nonexistent/ttyVDZ"));
                 // An order of its own for each run.
                 exec("INSERT INTO t_sale (mdate, mtime, c_office, c_customer) VALUES ('" + day + "', '11:55:00', 4, 8)");
                 *order = count("SELECT MAX(code) FROM t_sale");
                 // The order was inserted without a code, so MAX(code) read just after the insert
                 // is taken as its code and given to the detail line and the checks.
                 exec("INSERT INTO t_saledetail (mtime, c_sale, c_product, sprice, qnt, mamount) VALUES ('11:55:05', " +
                      QByteArray::number(*order) + ", 13, 17000, 1, 17000)");
                 // Relisting the day makes the new order appear before chooseSale looks for it.
                 w->btnRecAdd_Click();
                 chooseSale(*order);
             },
         .check =
             [&] {
                 // The detail line is 17000. However the payment is split between cash and points,
                 // mcash + upoint must total that.
                 EXPECT_EQ(count("SELECT mcash + upoint FROM t_sale WHERE code = " + QByteArray::number(*order)), 17000);
                 EXPECT_EQ(notices(), QStringList{q("자료가 저장되었습니다.")});
                 // chosenCustomer back at 0 is what this row's name calls a new order.
                 EXPECT_EQ(w->chosenCustomer(), 0);
             }},
        {.name = "Enter in the customer field with a name two customers share: the picker once, picked",
         .at = [w] { return w->htField(0); },
         .key = Qt::Key_Return,
         .visits = {{pressOn("spList", Qt::Key_Return)}},
         .opened = {q("fBCust_Search: 고객검색")},
         .arrange =
             [w] {
                 // The name is shared by the customer inserted above and an existing one, so Enter
                 // opens the picker, and Return in its list takes the highlighted row.
                 w->htField(0)->clear();
                 typeKorean(w->htField(0), q("정우진"));
             },
         .check =
             [w] {
                 EXPECT_EQ(w->htField(0)->text(), q("정우진"));
                 // Greater than 1 shows that a customer was picked, without pinning which of the
                 // two.
                 EXPECT_GT(w->chosenCustomer(), 1);
             }},
    };
    // Two rows follow, one for each ButtonReach. Each starts a new order and types a phone number,
    // and expects the button beside the field to resolve it to customer 8 with no window opened.
    addButtonRows(
        rows, "a phone number typed: that customer, no window", w->htField(0), w->btnCharge(0),
        [w] {
            w->btnRecAdd_Click();
            w->htField(0)->setFocus();
            QTest::keyClicks(w->htField(0), QStringLiteral("010-9876-5432"));
        },
        [w] {
            EXPECT_EQ(w->htField(0)->text(), q("일반고객"));
            EXPECT_EQ(w->chosenCustomer(), 8);
        });
    // The number is typed without dashes into the input dialog. The check expects it stored and
    // shown with dashes, in hp or tel1, on exactly one customer.
    rows.push_back({.name = "F12 in the grid: the number asked once, registered once",
                    .at = [w] { return w->spList(); },
                    .key = Qt::Key_F12,
                    .visits = {{modal::type(QStringLiteral("01055556666")), modal::key(Qt::Key_Return)}},
                    .opened = {QStringLiteral("QInputDialog: ")},
                    .check =
                        [&] {
                            EXPECT_EQ(count("SELECT COUNT(*) FROM t_customer"), customers + 1);
                            EXPECT_EQ(count("SELECT COUNT(*) FROM t_customer WHERE hp = '010-5555-6666' OR tel1 = '010-5555-6666'"),
                                      1);
                            EXPECT_EQ(w->orderPhone(), QStringLiteral("010-5555-6666"));
                        }});
    runRows(rows);
}

TEST_F(SalesKeys, PointPurchases)
{
    // The window is opened before the purchases are inserted. They show up only when a row queries
    // the list again.
    auto *w = qobject_cast<fSpoint *>(open("fSpoint"));
    ASSERT_NE(w, nullptr);
    const QByteArray day = today().toLatin1();
    exec("INSERT INTO t_point (mdate, mtime, c_office, spoint, bigo) VALUES ('" + day + "', '09:00:00', 3, 1000, 'one')");
    exec("INSERT INTO t_point (mdate, mtime, c_office, spoint, bigo) VALUES ('" + day + "', '09:10:00', 3, 2000, 'two')");
    // Both are mutable because rows delete and add purchases. chooseSecond and the points-entry
    // row refresh them before their checks compare.
    auto purchases = count("SELECT COUNT(*) FROM t_point");
    auto second = count("SELECT MAX(code) FROM t_point");
    // Finds the purchase by its memo 'two' and returns 0 when it is not listed.
    const auto rowOfSecond = [w] {
        for (int r = 1; r <= w->spList()->sheet()->maxRows(); ++r)
            if (w->spList()->sheet()->text(fSpoint::ColMemo, r) == QStringLiteral("two"))
                return r;
        return 0;
    };
    // The search field is cleared, so the query lists without a filter.
    const auto listToday = [w] {
        w->htField()->clear();
        QTest::mouseClick(w->btnQuery(), Qt::LeftButton);
    };
    // The entry row (the grid's last) and a cell of it opened for typing,
    // emptied first; the keys go to the cell's editor.
    const auto editor = [w]() -> QWidget * {
        for (QLineEdit *e : w->spList()->findChildren<QLineEdit *>())
            if (e->isVisible())
                return e;
        return nullptr;
    };
    const auto entryRow = [w] { return w->spList()->sheet()->maxRows(); };
    // Reads a cell of the entry row, the grid's last.
    const auto entryText = [w, entryRow](int col) { return w->spList()->sheet()->text(col, entryRow()); };
    const auto editEntry = [w, entryRow, editor](int col) {
        // Leaving edit mode and flushing deferred deletes destroys the previous cell editor.
        // Otherwise editor() could still find an old visible line edit among the grid's children.
        w->spList()->setEditMode(false);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        w->spList()->sheet()->setText(col, entryRow(), QString());
        w->spList()->setActiveCell(col, entryRow());
        w->spList()->setFocus();
        w->spList()->setEditMode(true);
        // Entering edit mode must have produced a visible editor. The row fails here instead of
        // sending keys to nothing.
        ASSERT_NE(editor(), nullptr);
        editor()->setFocus();
    };
    // Puts purchase 'two' back if a previous Yes deleted it, then recounts the purchases, relists
    // today and makes its memo cell active. Both the No row and the Yes row arrange through this.
    const auto chooseSecond = [&, w, listToday, rowOfSecond] {
        // Back for the next run.
        if (count("SELECT COUNT(*) FROM t_point WHERE bigo = 'two'") == 0) {
            exec("INSERT INTO t_point (mdate, mtime, c_office, spoint, bigo) VALUES ('" + day +
                 "', '09:10:00', 3, 2000, 'two')");
            second = count("SELECT MAX(code) FROM t_point");
        }
        purchases = count("SELECT COUNT(*) FROM t_point");
        listToday();
        ASSERT_GT(rowOfSecond(), 0);
        w->spList()->setActiveCell(fSpoint::ColMemo, rowOfSecond());
    };
    runRows({
        {.name = "F4 in the search field answered No: nothing deleted",
         .at = [w] { return w->htField(); },
         .key = Qt::Key_F4,
         .visits = {no()},
         .opened = {kDeleteQuestion},
         .arrange = chooseSecond,
         .check = [&] { EXPECT_EQ(count("SELECT COUNT(*) FROM t_point"), purchases); }},
        {.name = "F4 in the grid answered Yes: exactly the chosen purchase goes",
         .at = [w] { return w->spList(); },
         .key = Qt::Key_F4,
         .visits = {yes()},
         .opened = {kDeleteQuestion},
         .arrange = chooseSecond,
         .check =
             [&] {
                 // Counting the purchases was done just before, so exactly one is gone, and it is
                 // the one whose code is held in second.
                 EXPECT_EQ(count("SELECT COUNT(*) FROM t_point"), purchases - 1);
                 EXPECT_EQ(count("SELECT COUNT(*) FROM t_point WHERE code = " + QByteArray::number(second)), 0);
                 EXPECT_EQ(notices(), QStringList{kDeletedNote});
             }},
        {.name = "F5 in the search field, nothing found: told once",
         .at = [w] { return w->htField(); },
         .key = Qt::Key_F5,
         .arrange = [w] { w->htField()->setText(QStringLiteral("zzzz")); },
         .check = [this] { EXPECT_EQ(notices(), QStringList{kNothingFound}); }},
        printedRow("F7 in the grid: the preview, printed, gone", [w] { return w->spList(); }, listToday),
        {.name = "a store name several stores share typed in the entry row, the query button clicked: "
                 "the picker once, the purchase stored once, the list queried",
         .at = [w] { return w->spList(); },
         .act =
             [w] {
                 // Typing goes to whichever widget holds the focus, the entry row's store cell set
                 // active in arrange. The text is shared by several stores, so the picker opens.
                 typeKorean(QApplication::focusWidget(), q("점"));
                 QTest::mouseClick(w->btnQuery(), Qt::LeftButton);
             },
         .visits = {{pressOn("spList", Qt::Key_Return)}},
         .opened = {q("fBOffice2_Search: 가맹점검색")},
         .arrange =
             [w, listToday] {
                 listToday();
                 const int entry = w->spList()->sheet()->maxRows();
                 // The store column of the entry row receives the typed name.
                 w->spList()->setActiveCell(fSpoint::ColStore, entry);
                 // What the query then looks for finds nothing: its notice
                 // tells that it ran.
                 w->htField()->setText(QStringLiteral("zzzz"));
             },
         .check =
             [&] {
                 // The earlier Yes row left purchases - 1. Storing one purchase here brings the
                 // count back to purchases. For example, 5 purchases become 4 after the delete and
                 // then 5 again.
                 EXPECT_EQ(count("SELECT COUNT(*) FROM t_point"), purchases);
                 // The new purchase is told apart by today's date, an office above 1 and a code
                 // above the second purchase's.
                 EXPECT_EQ(count("SELECT COUNT(*) FROM t_point WHERE mdate = '" + today().toLatin1() + "' AND c_office > 1 "
                                 "AND code > " + QByteArray::number(second)), 1);
                 EXPECT_EQ(notices(), QStringList{kNothingFound});
             }},
        exportedRow("F8 in a date field: asked once, exported once", [w] { return w->htDate()->firstField(); }),
        {.name = "F4 in the entry row: told to choose a purchase first, once",
         .at = editor,
         .key = Qt::Key_F4,
         .visits = {ok()},
         .opened = {q("box: 먼저 그리드에서 삭제할 자료를 선택하세요.")},
         .arrange =
             [&] {
                 // Each row relists first, so the entry row is a fresh last row before its cell is
                 // opened.
                 listToday();
                 editEntry(fSpoint::ColMemo);
             },
         .check = [&] { EXPECT_EQ(count("SELECT COUNT(*) FROM t_point"), purchases); }},
        {.name = "Enter in the entry row's empty time cell: now, nothing stored",
         .at = editor,
         .key = Qt::Key_Return,
         .arrange =
             [&] {
                 listToday();
                 editEntry(fSpoint::ColTime);
             },
         .check =
             [&] {
                 // Enter writes only the time. An empty code cell and an unchanged count show that
                 // no row was stored.
                 EXPECT_EQ(entryText(fSpoint::ColTime), QStringLiteral("12:00:00"));
                 EXPECT_EQ(entryText(fSpoint::ColCode), QString());
                 EXPECT_EQ(count("SELECT COUNT(*) FROM t_point"), purchases);
             }},
        {.name = "Enter in the entry row's empty date cell: the period's last day, nothing stored",
         .at = editor,
         .key = Qt::Key_Return,
         .arrange = [&] { editEntry(fSpoint::ColDate); },
         .check =
             [&] {
                 // The empty date cell takes the date field's last day, not today.
                 EXPECT_EQ(entryText(fSpoint::ColDate), w->htDate()->lastDay());
                 EXPECT_EQ(entryText(fSpoint::ColCode), QString());
                 EXPECT_EQ(count("SELECT COUNT(*) FROM t_point"), purchases);
             }},
        {.name = "Down in the entry row: its date from the row above, the cursor on its store, nothing stored",
         .at = editor,
         .key = Qt::Key_Down,
         .arrange =
             [&] {
                 // The date is emptied first, so Down has to fill it from the row above.
                 w->spList()->sheet()->setText(fSpoint::ColDate, entryRow(), QString());
                 editEntry(fSpoint::ColMemo);
             },
         .check =
             [&] {
                 const int row = entryRow();
                 // The date is copied from row - 1, and the cursor stays on the entry row's store
                 // column.
                 EXPECT_EQ(entryText(fSpoint::ColDate), w->spList()->sheet()->text(fSpoint::ColDate, row - 1));
                 EXPECT_EQ(w->spList()->activeRow(), row);
                 EXPECT_EQ(w->spList()->activeCol(), int(fSpoint::ColStore));
                 EXPECT_EQ(count("SELECT COUNT(*) FROM t_point"), purchases);
             }},
        {.name = "points typed in the entry row, Enter: stored once, a new entry row below",
         .at = editor,
         .key = Qt::Key_Return,
         .arrange =
             [&] {
                 // Recounted because earlier rows may have changed the table. Typing 700 then goes
                 // to the points cell's editor.
                 purchases = count("SELECT COUNT(*) FROM t_point");
                 editEntry(fSpoint::ColPoints);
                 QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("700"));
             },
         .check =
             [&] {
                 EXPECT_EQ(count("SELECT COUNT(*) FROM t_point"), purchases + 1);
                 EXPECT_EQ(count("SELECT COUNT(*) FROM t_point WHERE spoint = 700"), 1);
                 const int row = entryRow();
                 // The stored purchase now sits one row above the new, empty entry row.
                 EXPECT_EQ(w->spList()->sheet()->text(fSpoint::ColPoints, row - 1), QStringLiteral("700"));
                 EXPECT_EQ(entryText(fSpoint::ColCode), QString());
             }},
    });
}

TEST_F(SalesKeys, StorePointLedger)
{
    auto *w = qobject_cast<fRPoint_Office *>(open("fRPoint_Office"));
    ASSERT_NE(w, nullptr);
    // Types the store name and presses Return, which must resolve to the store whose tag is "3".
    const auto searchMapo = [w] {
        w->htField(1)->clear();
        w->htField(1)->setFocus();
        typeKorean(w->htField(1), q("마포"));
        QTest::keyClick(w->htField(1), Qt::Key_Return);
        ASSERT_EQ(w->storeTag(), QStringLiteral("3"));
    };
    // Used only as the grid export row's arrange, so the grid holds a year of that store's rows
    // before F8.
    const auto listYear = [w, searchMapo] {
        searchMapo();
        wholeYear(w->htDate());
        QTest::mouseClick(w->btnQuery(), Qt::LeftButton);
        // An empty listing here would leave the grid export with nothing to export.
        ASSERT_GT(w->spList()->sheet()->maxRows(), 0);
    };
    // The first row chooses a store; then the typed name reaches the search
    // however the button is reached.
    std::vector<KeyRow> rows{
        {.name = "Enter in the store field with a name several stores share: the picker once, picked",
         .at = [w] { return w->htField(1); },
         .key = Qt::Key_Return,
         .visits = {{pressOn("spList", Qt::Key_Return)}},
         .opened = {q("fBOffice2_Search: 가맹점검색")},
         .arrange = [w] { typeKorean(w->htField(1), q("점")); },
         .check =
             [w] {
                 EXPECT_FALSE(w->htField(1)->text().isEmpty());
                 // Picking from the list sets a store tag above 1 and fills the field.
                 EXPECT_GT(w->storeTag().toInt(), 1);
             }},
    };
    // Two rows follow, a click and Tab then Space on the button beside the store field. Each
    // expects the typed name completed to the full store name with tag "3" and no window opened.
    addButtonRows(
        rows, "a name typed: that store, no window", w->htField(1), w->btnCharge(1),
        [w] {
            w->htField(1)->clear();
            w->htField(1)->setFocus();
            typeKorean(w->htField(1), q("마포"));
        },
        [w] {
            EXPECT_EQ(w->htField(1)->text(), q("마포점"));
            EXPECT_EQ(w->storeTag(), QStringLiteral("3"));
        });
    rows.insert(rows.end(), {
        {.name = "F5 in the store field, a period without movements: told once",
         .at = [w] { return w->htField(1); },
         .key = Qt::Key_F5,
         .arrange = [w] { quietYear(w->htDate()); },
         .check = [this] { EXPECT_EQ(notices(), QStringList{kNothingFound}); }},
        exportedRow("F8 in the grid: asked once, exported once", [w] { return w->spList(); }, {}, listYear),
        exportedRow("F8 in a date field: asked once, exported once", [w] { return w->htDate()->lastField(); }),
        exportedRow("the Excel button clicked from a date field: asked once, exported once",
                    [w] { return w->htDate()->firstField(); },
                    [w] { QTest::mouseClick(w->btnExcel(), Qt::LeftButton); }),
        printedRow("F7 in the grid: the preview, printed, gone", [w] { return w->spList(); }),
    });
    runRows(rows);
}

} // namespace
