// The key sweep over the main window, the grid's own keys, the code/name
// table editor, the zip-code windows and the small dialogs (printer per
// document, calendar, chart).
#include "keysweep.h"

#include "calendar/ui/frmcalendar.h"
#include "grid/chart/frmqzgraph.h"
#include "grid/print/frmprn_selprt.h"
#include "records/ui/fbcust_save.h"
#include "zipcode/ui/zipsearchdialog.h"

#include <QAction>
#include <QListWidget>
#include <QMenu>

using namespace keysweep;

namespace {

// A key on the zip window's search box.
modal::Step pressOnSearchBox(int key)
{
    return modal::run([key](QWidget *w) {
        auto *zip = qobject_cast<ZipSearchDialog *>(w);
        ASSERT_NE(zip, nullptr);
        modal::press(giveFocus(zip->txtinput()), key);
    });
}

// The zip window lists that many hits, and its grid has the focus.
modal::Step listedInGrid(int hits)
{
    return modal::run([hits](QWidget *w) {
        auto *zip = qobject_cast<ZipSearchDialog *>(w);
        ASSERT_NE(zip, nullptr);
        EXPECT_EQ(zip->spList()->sheet()->maxRows(), hits);
        EXPECT_TRUE(zip->spList()->hasFocus() || zip->spList()->isAncestorOf(QApplication::focusWidget()));
    });
}

class ToolKeys : public KeySweepTest {};

TEST_F(ToolKeys, MainWindow)
{
    // The fixture opens the customer list and gives back its window; both rows below send their
    // keys to this list's grid.
    auto *list = qobject_cast<RecordListBase *>(open("fBCust_Admin"));
    ASSERT_NE(list, nullptr);
    runRows({
        {.name = "Alt+X in a list's grid: the exit question once, answered No",
         .at = [list] { return list->spList(); },
         .key = Qt::Key_X,
         .modifiers = Qt::AltModifier,
         .visits = {no()},
         .opened = {q("box: 프로그램을 종료하시겠습니까?")},
         .check = [this] { EXPECT_TRUE(main->isVisible()); }},
        {.name = "Alt+H in a list's grid: the help menu opens, closed with Esc",
         .at = [list] { return list->spList(); },
         .key = Qt::Key_H,
         .modifiers = Qt::AltModifier,
         .check =
             [this] {
                 // The help menu is looked up on the main window by its object name. Esc closes
                 // it, and the wait keeps the next row from starting while the menu is still
                 // shown.
                 QMenu *help = main->menu(QStringLiteral("mnuHelp"));
                 ASSERT_NE(help, nullptr);
                 EXPECT_TRUE(help->isVisible());
                 QTest::keyClick(help, Qt::Key_Escape);
                 EXPECT_TRUE(QTest::qWaitFor([help] { return !help->isVisible(); }, kWaitMs));
             }},
    });
}

// Rows in the grid are counted from 1, and the active cell is set as (column, row), as in the
// arrange steps below.
TEST_F(ToolKeys, GridKeys)
{
    auto *list = qobject_cast<RecordListBase *>(open("fBCust_Admin"));
    ASSERT_NE(list, nullptr);
    spread::SpreadGrid *g = list->spList();
    const int rows = g->sheet()->maxRows();
    // At least three rows are needed so that hiding row 2 leaves rows on both sides of it.
    ASSERT_GT(rows, 2);
    // Counts the hidden rows from 1 to maxRows, reading maxRows again on each call. With nothing
    // hidden this gives 0; after Ctrl+E on row 2 it gives 1.
    const auto hidden = [g] {
        int n = 0;
        for (int r = 1; r <= g->sheet()->maxRows(); ++r)
            n += g->sheet()->rowHidden(r) ? 1 : 0;
        return n;
    };
    // The rows run in order and share the grid. Ctrl+E hides the row of the active cell (row 2),
    // and Ctrl+W, pressed from row 1, must show that neighbour again, so the last row relies on
    // the state the one before it leaves.
    runRows({
        {.name = "Ctrl+F in the grid: the find window once, closed with Esc",
         .at = [g] { return g; },
         .key = Qt::Key_F,
         .modifiers = Qt::ControlModifier,
         .visits = {esc()},
         .opened = {q("FrmFindInSpread: 찾기")}},
        {.name = "Ctrl+H in the grid: the key list once",
         .at = [g] { return g; },
         .key = Qt::Key_H,
         .modifiers = Qt::ControlModifier,
         .visits = {ok()},
         .opened = {q("box:  - Ctrl + H : 단축키 목록보기")}},
        {.name = "Ctrl+E in the grid: one row hidden",
         .at = [g] { return g; },
         .key = Qt::Key_E,
         .modifiers = Qt::ControlModifier,
         .arrange = [g] { g->setActiveCell(1, 2); },
         .check = [hidden] { EXPECT_EQ(hidden(), 1); }},
        {.name = "Ctrl+W in the grid: the rows beside shown again",
         .at = [g] { return g; },
         .key = Qt::Key_W,
         .modifiers = Qt::ControlModifier,
         .arrange = [g] { g->setActiveCell(1, 1); },
         .check = [hidden] { EXPECT_EQ(hidden(), 0); }},
    });
}

// The product dialog's class button opens the editor of the store's classes.
TEST_F(ToolKeys, CodeNameTableEditor)
{
    // The class rows are written with c_office 2, and the final check counts that office.
    login("GANGNAM");
    exec("INSERT INTO t_prodclass (mname, c_office) VALUES ('KeyClass', 2)");
    // count() is used here for MAX(code), so it returns the code of the highest class. That is
    // taken to be the class just inserted, whose deletion by F4 the check confirms.
    const int keyClass = count("SELECT MAX(code) FROM t_prodclass");
    auto *list = qobject_cast<RecordListBase *>(open("fBProd_Admin"));
    ASSERT_NE(list, nullptr);
    // Runs inside the class editor. It finds the row whose column 1 reads KeyClass and makes it
    // active, so that the F4 after it deletes exactly that class.
    const auto chooseKeyClass = modal::run([](QWidget *w) {
        spread::SpreadGrid *g = w->findChild<spread::SpreadGrid *>(QStringLiteral("spList"));
        ASSERT_NE(g, nullptr);
        const int row = rowOf(g, 1, QStringLiteral("KeyClass"));
        ASSERT_GT(row, 0);
        g->setActiveCell(1, row);
    });
    // The class is listed in the editor, once.
    const auto listedOnce = [](const char *name) {
        // Counts the editor rows whose column 1 matches the name exactly. Expecting 1 catches both
        // a refresh that missed the new class and one that listed it twice.
        return modal::run([name](QWidget *w) {
            spread::SpreadGrid *g = w->findChild<spread::SpreadGrid *>(QStringLiteral("spList"));
            ASSERT_NE(g, nullptr);
            int rows = 0;
            for (int r = 1; r <= g->sheet()->maxRows(); ++r)
                rows += g->sheet()->text(1, r) == QString::fromLatin1(name) ? 1 : 0;
            EXPECT_EQ(rows, 1) << name;
        });
    };
    // Each inner list of visits serves one window, in the order they open. The product dialog
    // opens the editor with its "..." button and is left with Esc. In the editor, KeyF5 is
    // inserted only once the editor is already up, so only F5 can bring it in. The last three
    // lists answer the boxes that F8, F7 and F4 open: No, Esc and Yes.
    runRows({
        {.name = "in the class editor: F5 lists a class added meanwhile, F8 asked once, F7 previewed once, F4 on an "
                 "unused class deletes it once",
         .act = [list] { QTest::mouseClick(list->btnRecAdd(), Qt::LeftButton); },
         .visits =
             {
                 // the product dialog
                 {modal::click(QStringLiteral("...")), modal::key(Qt::Key_Escape)},
                 // the class editor
                 {modal::run([this](QWidget *) { exec("INSERT INTO t_prodclass (mname, c_office) VALUES ('KeyF5', 2)"); }),
                  pressOn("spList", Qt::Key_F5), listedOnce("KeyF5"), pressOn("spList", Qt::Key_F8),
                  pressOn("spList", Qt::Key_F7), chooseKeyClass,
                  pressOn("spList", Qt::Key_F4), modal::click(q("닫기 &C"))},
                 {modal::releaseKey(Qt::Key_F8), modal::click(q("아니요(&N)"))},
                 {modal::releaseKey(Qt::Key_F7), modal::key(Qt::Key_Escape)},
                 {modal::releaseKey(Qt::Key_F4), modal::click(q("예(&Y)"))},
             },
         .opened = {q("fBProd_Save: 상품등록 - 『신규등록』"), q("frmCommSprEdit: 상품분류 관리"), kExcelQuestion, kPreview,
                    kDeleteQuestion},
         .check =
             [&] {
                 // The deleted class must be gone by its code, while KeyF5 remains.
                 EXPECT_EQ(count("SELECT COUNT(*) FROM t_prodclass WHERE code = " + QByteArray::number(keyClass)), 0);
                 // The count checked for office 2 is four.
                 EXPECT_EQ(count("SELECT COUNT(*) FROM t_prodclass WHERE c_office = 2"), 4);
             }},
    });
}

TEST_F(ToolKeys, SpecialZipAreas)
{
    // The zip windows need the zip-code file, so without it the whole test is skipped rather than
    // failed.
    if (!m_haveZipFile)
        GTEST_SKIP() << "no zip-code file in the fixtures";
    login("BUSAN");
    QWidget *w = open("fBSpecialZip");
    ASSERT_NE(w, nullptr);
    spread::SpreadGrid *g = grid(w);
    // The list must show exactly the specialzip rows of c_loffice 3, one grid row each.
    int areas = count("SELECT COUNT(*) FROM specialzip WHERE c_loffice = 3");
    ASSERT_EQ(g->sheet()->maxRows(), areas);
    // areas is captured by reference. The F4 row counts it again before the key and lowers it by
    // one after its checks, so the F2 rows compare against the count left after the deletion.
    runRows({
        {.name = "F5 in the search field: listed again, no window",
         .at = [w] { return child(w, "htField"); },
         .key = Qt::Key_F5,
         .check = [g, areas] { EXPECT_EQ(g->sheet()->maxRows(), areas); }},
        {.name = "F4 in the grid answered Yes: exactly that area goes",
         .at = [g] { return g; },
         .key = Qt::Key_F4,
         .visits = {yes()},
         .opened = {kDeleteQuestion},
         .arrange =
             [&, g] {
                 // The area count is taken again just before F4, so the expected drop of one is
                 // measured from the current table and not from the count at the start.
                 areas = count("SELECT COUNT(*) FROM specialzip WHERE c_loffice = 3");
                 ASSERT_GT(areas, 0);
                 g->setActiveCell(1, 1);
             },
         .check =
             [&] {
                 // Both the table and the grid must lose exactly one row. A double delete would
                 // show up as areas - 2.
                 EXPECT_EQ(count("SELECT COUNT(*) FROM specialzip WHERE c_loffice = 3"), areas - 1);
                 EXPECT_EQ(g->sheet()->maxRows(), areas - 1);
                 areas -= 1;
             }},
        {.name = "F8 in the grid: asked once",
         .at = [g] { return g; },
         .key = Qt::Key_F8,
         .visits = {no()},
         .opened = {kExcelQuestion}},
        {.name = "F7 in the grid: the preview once",
         .at = [g] { return g; },
         .key = Qt::Key_F7,
         .visits = {esc()},
         .opened = {kPreview}},
        {.name = "F2 in the grid: the zip window once; F3 there goes to its search box; Esc closes it",
         .at = [g] { return g; },
         .key = Qt::Key_F2,
         .visits = {{pressOn("spList", Qt::Key_F3),
                     modal::run([](QWidget *zip) {
                         // After F3 in its grid, the zip window's focus must be on its search box,
                         // found by object name.
                         EXPECT_EQ(QApplication::focusWidget(), zip->findChild<QWidget *>(QStringLiteral("txtinput")));
                     }),
                     modal::key(Qt::Key_Escape)}},
         .opened = {q("frmZipcodeSP: 우편번호 검색")},
         .check = [&] { EXPECT_EQ(count("SELECT COUNT(*) FROM specialzip WHERE c_loffice = 3"), areas); }},
        {.name = "F2 in the grid: the multi-pick window; Enter in its search box lists once, F5 in its grid again, "
                 "Enter on a chosen row adds that area once",
         .at = [g] { return g; },
         .key = Qt::Key_F2,
         .visits = {{modal::run([](QWidget *w) {
                         // The search text is set directly, without typing, and the Enter that
                         // follows in the search box starts the search.
                         auto *zip = qobject_cast<ZipSearchDialog *>(w);
                         ASSERT_NE(zip, nullptr);
                         zip->txtinput()->setText(q("흥해읍 곡강"));
                     }),
                     pressOnSearchBox(Qt::Key_Return), listedInGrid(3), pressOn("spList", Qt::Key_F5), listedInGrid(3),
                     modal::run([](QWidget *w) {
                         auto *zip = qobject_cast<ZipSearchDialog *>(w);
                         spread::SpreadGrid *hits = zip->spList();
                         // A left click at the centre of the cell at sheet index (1, 2) in the
                         // hits chooses that hit before Enter.
                         QTest::mouseClick(hits->viewport(), Qt::LeftButton, Qt::NoModifier,
                                           hits->visualRect(hits->sheet()->index(1, 2)).center());
                     }),
                     pressOn("spList", Qt::Key_Return), closedByNow()}},
         .opened = {q("frmZipcodeSP: 우편번호 검색")},
         .check =
             [&] {
                 // One area is added, and it is shown as the grid's last row with the expected
                 // name in column 4.
                 EXPECT_EQ(count("SELECT COUNT(*) FROM specialzip WHERE c_loffice = 3"), areas + 1);
                 EXPECT_EQ(g->sheet()->maxRows(), areas + 1);
                 EXPECT_EQ(g->sheet()->text(4, g->sheet()->maxRows()), q("흥해읍 곡강2리"));
             }},
    });
}

// Every record dialog's zip button, clicked with the mouse from its zip
// field, searches with the zip typed there; Enter in the customer's zip
// field does too; the zip window's own keys.
TEST_F(ToolKeys, ZipLookup)
{
    if (!m_haveZipFile)
        GTEST_SKIP() << "no zip-code file in the fixtures";
    // Each zip field with its button, the address it fills and the detail
    // field the focus goes to after Enter.
    struct ZipField {
        const char *list;
        QString dialog;
        const char *zip;
        const char *button;
        const char *address;
        const char *detail;
    };
    // The customer dialog has two zip fields, each with its own button, and each office dialog has
    // one field and one button.
    const ZipField fields[] = {
        {"fBCust_Admin", q("fBCust_Save: 고객관리 등록"), "htField_9", "btnCharge_9", "htField_10", "htField_11"},
        {"fBCust_Admin", q("fBCust_Save: 고객관리 등록"), "htField_14", "btnCharge_14", "htField_15", "htField_16"},
        {"fBOffice_Admin", q("fBOffice_Save: 지사등록"), "htField_7", "btnCharge", "htField_8", "htField_9"},
        {"fBOffice2_Admin", q("fBOffice2_Save: 가맹점등록"), "htField_10", "btnCharge", "htField_11", "htField_12"},
    };
    // The zip shown formatted and the address filled in the dialog.
    const auto addressTaken = [](const ZipField &at) {
        // The typed 791941 must come back as 791-941, and the address field must be filled with
        // some text.
        return modal::run([at](QWidget *dialog) {
            EXPECT_EQ(dialog->findChild<QLineEdit *>(QString::fromLatin1(at.zip))->text(), QStringLiteral("791-941"));
            EXPECT_FALSE(dialog->findChild<QLineEdit *>(QString::fromLatin1(at.address))->text().isEmpty());
        });
    };
    // Returns an action that opens the given list and clicks its add button, so that the record
    // dialog is the first window the visits see.
    const auto addFrom = [this](const char *kind) {
        return [this, kind] {
            auto *list = qobject_cast<RecordListBase *>(open(kind));
            ASSERT_NE(list, nullptr);
            QTest::mouseClick(list->btnRecAdd(), Qt::LeftButton);
        };
    };
    std::vector<KeyRow> rows;
    // One row per zip field. The zip is typed, the button is clicked, and the zip window's F5 and
    // the grid's Enter pick a hit. The address is then checked in the record dialog, which is left
    // with Esc.
    for (const ZipField &pair : fields) {
        rows.push_back(
            {.name = std::string("the zip button ") + pair.button + " clicked with a zip typed in " + pair.zip +
                     ": the zip window once, F5 and Enter there, the address taken",
             .act = addFrom(pair.list),
             .visits =
                 {
                     {typeInto(pair.zip, QStringLiteral("791941")), clickOn(pair.button), addressTaken(pair),
                      modal::key(Qt::Key_Escape)},
                     {pressOnSearchBox(Qt::Key_F5), pressOn("spList", Qt::Key_Return)},
                 },
             .opened = {pair.dialog + q(" - 『신규등록』"), q("frmZipcode: 우편번호 검색")}});
    }
    // Enter in each zip field with a zip typed: the lookup, then the detail
    // field of that address.
    for (const ZipField &at : fields) {
        // One row per zip field for Enter instead of the button. The zip window must list 13 hits
        // for 791941 and close once Enter picks one. The record dialog must then hold the address
        // and have the focus on that address's detail field.
        rows.push_back(
            {.name = std::string("Enter in ") + at.zip + " with a zip typed: the zip window once, Enter in its grid "
                     "picks; the address taken, the focus in " + at.detail,
             .act = addFrom(at.list),
             .visits =
                 {
                     {typeInto(at.zip, QStringLiteral("791941")), pressOn(at.zip, Qt::Key_Return), addressTaken(at),
                      expectFocus([at](QWidget *w) { return w->findChild<QWidget *>(QString::fromLatin1(at.detail)); }),
                      modal::key(Qt::Key_Escape)},
                     {modal::releaseKey(Qt::Key_Return), listedInGrid(13), pressOn("spList", Qt::Key_Return),
                      closedByNow()},
                 },
             .opened = {at.dialog + q(" - 『신규등록』"), q("frmZipcode: 우편번호 검색")}});
    }
    // A text found nowhere opens a box (the third visit list, closed with the first step of ok()),
    // and the focus stays in the search box. Then 791943 lists three hits, Down moves to the next
    // hit, and Enter picks it, so the zip field must read 791-943.
    rows.push_back(
        {.name = "Enter in the zip window's search box: a text found nowhere told once, a zip listed, then picked",
         .act = addFrom("fBCust_Admin"),
         .visits =
             {
                 {typeInto("htField_9", QStringLiteral("791941")), clickOn("btnCharge_9"),
                  modal::run([](QWidget *dialog) {
                      EXPECT_EQ(dialog->findChild<QLineEdit *>(QStringLiteral("htField_9"))->text(),
                                QStringLiteral("791-943"));
                  }),
                  modal::key(Qt::Key_Escape)},
                 {modal::run([](QWidget *w) { qobject_cast<ZipSearchDialog *>(w)->txtinput()->setText(QStringLiteral("zzzz")); }),
                  pressOnSearchBox(Qt::Key_Return),
                  expectFocus([](QWidget *w) { return qobject_cast<ZipSearchDialog *>(w)->txtinput(); }),
                  modal::run([](QWidget *w) { qobject_cast<ZipSearchDialog *>(w)->txtinput()->setText(QStringLiteral("791943")); }),
                  pressOnSearchBox(Qt::Key_Return), listedInGrid(3), pressOn("spList", Qt::Key_Down),
                  pressOn("spList", Qt::Key_Return), closedByNow()},
                 {modal::releaseKey(Qt::Key_Return), ok()[0]},
             },
         .opened = {q("fBCust_Save: 고객관리 등록 - 『신규등록』"), q("frmZipcode: 우편번호 검색"),
                    q("box: 'zzzz' 를 찾을 수 없습니다.")}});
    runRows(rows);
}

TEST_F(ToolKeys, SmallDialogs)
{
    runRows({
        {.name = "printer per document: Enter in the list takes the printer and closes, once",
         .act =
             [] {
                 // The dialog is given two printer names and Office-Laser as the current one. Row
                 // 1 of its list is then chosen, and the check expects Receipt, so Enter must
                 // store the row that is chosen and not the current printer.
                 FrmPrn_selPRT w({QStringLiteral("Office-Laser"), QStringLiteral("Receipt")}, QStringLiteral("Office-Laser"));
                 w.InitForm(4);
                 w.List1->setCurrentRow(1);
                 // exec blocks until the dialog closes, while the visit presses Enter in its list.
                 w.exec();
             },
         .visits = {{modal::run([](QWidget *w) {
             // The dialog's first QListWidget child is the printer list that gets the focus and
             // the Enter.
             auto *list = w->findChild<QListWidget *>();
             ASSERT_NE(list, nullptr);
             modal::press(giveFocus(list), Qt::Key_Return);
         })}},
         .opened = {q("FrmPrn_selPRT: 영수증 프린터 드라이버 선택")},
         .check = [] { EXPECT_EQ(FrmPrn_selPRT::StoredPrinter(q("영수증")), QStringLiteral("Receipt")); }},
        {.name = "caller-ID ports: Enter in the first port list moves on one control, as Tab does",
         .act = [this] { main->menuItem(QStringLiteral("mnu_SeeIDComPort"))->trigger(); },
         .visits = {{modal::run([](QWidget *w) {
                         // Tab is pressed first only to learn which control comes after the first
                         // port list. The focus is then put back, and Enter must reach the same
                         // control.
                         QWidget *first = w->findChild<QWidget *>(QStringLiteral("cmbCIDPortNo0"));
                         ASSERT_NE(first, nullptr);
                         modal::press(giveFocus(first), Qt::Key_Tab);
                         ASSERT_TRUE(QTest::qWaitFor([first] { return !first->hasFocus(); }, kWaitMs));
                         QWidget *afterTab = QApplication::focusWidget();
                         modal::press(giveFocus(first), Qt::Key_Return);
                         ASSERT_TRUE(QTest::qWaitFor([first] { return !first->hasFocus(); }, kWaitMs));
                         // Posted events are sent so that any focus change still queued after
                         // Enter has happened before the compare.
                         QCoreApplication::sendPostedEvents();
                         EXPECT_EQ(QApplication::focusWidget(), afterTab);
                     }),
                     modal::key(Qt::Key_Escape)}},
         .opened = {q("FrmSeeIDOptions: 발신번호 표시기 포트설정")}},
        {.name = "caller-ID ports: Down in the first port list moves on as Tab does, Up in the next moves back",
         .act = [this] { main->menuItem(QStringLiteral("mnu_SeeIDComPort"))->trigger(); },
         .visits = {{modal::run([](QWidget *w) {
                         // Down from the first port list must land where Tab does, and Up from the
                         // second where Backtab does. Each target is learned first with a real Tab
                         // or Backtab.
                         QWidget *first = w->findChild<QWidget *>(QStringLiteral("cmbCIDPortNo0"));
                         ASSERT_NE(first, nullptr);
                         modal::press(giveFocus(first), Qt::Key_Tab);
                         ASSERT_TRUE(QTest::qWaitFor([first] { return !first->hasFocus(); }, kWaitMs));
                         QWidget *afterTab = QApplication::focusWidget();
                         modal::press(giveFocus(first), Qt::Key_Down);
                         settle();
                         EXPECT_EQ(QApplication::focusWidget(), afterTab);
                         QWidget *second = w->findChild<QWidget *>(QStringLiteral("cmbCIDPortNo1"));
                         ASSERT_NE(second, nullptr);
                         modal::press(giveFocus(second), Qt::Key_Backtab);
                         ASSERT_TRUE(QTest::qWaitFor([second] { return !second->hasFocus(); }, kWaitMs));
                         QWidget *afterBacktab = QApplication::focusWidget();
                         modal::press(giveFocus(second), Qt::Key_Up);
                         settle();
                         EXPECT_EQ(QApplication::focusWidget(), afterBacktab);
                     }),
                     modal::key(Qt::Key_Escape)}},
         .opened = {q("FrmSeeIDOptions: 발신번호 표시기 포트설정")}},
        {.name = "chart: F7 prints once",
         .act =
             [] {
                 // The chart is a local window that is shown without exec, so the key is sent
                 // straight from the action. settle() lets the print run before the check counts
                 // one printout.
                 FrmQzGraph chart;
                 chart.AddData(100, QStringLiteral("A"));
                 chart.AddData(200, QStringLiteral("B"));
                 chart.show();
                 QApplication::setActiveWindow(&chart);
                 modal::press(giveFocus(&chart), Qt::Key_F7);
                 settle();
             },
         .check = [this] { EXPECT_EQ(takePrintout(), 1); }},
        {.name = "calendar: Esc closes it, once",
         .act =
             [] {
                 // exec blocks until the Esc from the visits closes the calendar.
                 FrmCalendar cal;
                 cal.exec();
             },
         .visits = {{modal::key(Qt::Key_Escape)}},
         .opened = {q("FrmCalendar: 날짜 선택")}},
        {.name = "chart: Esc closes it",
         .act =
             [] {
                 // keyClick is delivered at once, so the chart must already be hidden on the next
                 // line.
                 FrmQzGraph chart;
                 chart.show();
                 QTest::keyClick(&chart, Qt::Key_Escape);
                 EXPECT_FALSE(chart.isVisible());
             }},
    });
}

} // namespace
