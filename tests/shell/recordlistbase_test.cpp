// The list-window base on a small list of its own: load, keys, edit gate,
// the grid following saves, the delete's refusals and the layout file.
#include "recordbases_test.h"

#include "controls/spread/spreadgrid.h"
#include "grid/formini.h"
#include "support/qtext.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <memory>

using namespace recordbases;

namespace {

// Each test opens its own WidgetList through open(); sheet() and column() read the grid of the
// list opened last, so they need open() first.
class RecordListTest : public RecordBaseTest {
protected:
    WidgetList &open()
    {
        // Replacing list destroys any window opened earlier.
        list = std::make_unique<WidgetList>();
        list->show();
        return *list;
    }
    spread::SpreadModel &sheet() { return *list->spList()->sheet(); }
    QStringList column(int col)
    {
        // Grid rows are numbered from 1; row 0 is the header, which the double-click tests
        // address.
        QStringList out;
        for (int r = 1; r <= sheet().maxRows(); ++r)
            out << sheet().text(col, r);
        return out;
    }

    std::unique_ptr<WidgetList> list;
};

// The query run at load is counted but shows no notice for its empty result; pressing F5 runs the
// same query again and does show it.
TEST_F(RecordListTest, LoadsQuietlyWithItsControlsAndTheHiddenCodeColumn)
{
    WidgetList &w = open();
    EXPECT_EQ(w.windowTitle(), q("위젯관리"));
    EXPECT_EQ(w.queries, 1);
    EXPECT_TRUE(notices().isEmpty()); // the load's empty query says nothing
    // Column 4 is hidden; it holds the row's key, which the delete test edits.
    EXPECT_TRUE(sheet().colHidden(4));
    // There are three search choices; index 0 is the initial one and searches all fields.
    EXPECT_EQ(w.cmbSearch()->count(), 3);
    EXPECT_EQ(w.cmbSearch()->currentText(), q("전체"));
    EXPECT_EQ(w.lblField()->text(), q("검색(F3) :"));
    const std::pair<QPushButton *, const char *> captions[] = {
        {w.btnQuery(), "조회 F5  "}, {w.btnRecAdd(), "추가 F2  "}, {w.btnRecEdit(), "수정 &E   "},
        {w.btnRecDel(), "삭제 F4  "}, {w.btnPrint(), "인쇄 F7  "},  {w.btnExcel(), "엑셀 F8  "},
        {w.btnClose(), "닫기 &C   "}};
    for (const auto &[button, caption] : captions)
        EXPECT_EQ(button->text(), q(caption));
    // Buttons right-aligned: close right-most, query left-most.
    EXPECT_GT(w.btnClose()->x(), w.btnExcel()->x());
    EXPECT_GT(w.btnRecAdd()->x(), w.btnQuery()->x());

    // F5 is pressed with the search field focused, not the button.
    QTest::keyClick(w.htField(), Qt::Key_F5);
    EXPECT_EQ(w.queries, 2);
    EXPECT_EQ(notices(), QStringList{q("검색된 결과가 없습니다.")});
}

// Each case sets the field choice and the text and clicks query; index 0 matches the text in any
// field, so nut also finds washer through its code NUT001.
TEST_F(RecordListTest, SearchesTheChosenFieldAndListsEverythingForAnEmptyText)
{
    addWidget("000001", "bolt");
    addWidget("000002", "nut");
    addWidget("NUT001", "washer");
    WidgetList &w = open();
    EXPECT_EQ(column(2), (QStringList{"bolt", "nut", "washer"}));
    struct Case {
        const char *name;
        int field;
        const char *text;
        QStringList names;
    } cases[] = {
        {"all fields", 0, "nut", {"nut", "washer"}},
        {"name only", 2, "nut", {"nut"}},
        {"empty text ignores the field", 1, "", {"bolt", "nut", "washer"}},
        {"quote stays a text", 0, "o'", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        w.cmbSearch()->setCurrentIndex(c.field);
        w.htField()->setText(c.text);
        // The quote case must come back as an empty result rather than a failed query.
        w.btnQuery()->click();
        EXPECT_EQ(column(2), c.names);
        // The first row becomes active after a query that finds rows; an empty result leaves
        // active row 0.
        EXPECT_EQ(w.spList()->activeRow(), c.names.isEmpty() ? 0 : 1);
    }
}

// F4, F8, F5 and F2 must act the same whether the search field or the grid has focus.
TEST_F(RecordListTest, FunctionKeysWorkFromAnyControl)
{
    WidgetList &w = open();
    struct Case {
        const char *name;
        Qt::Key key;
        QString box;
    } cases[] = {
        {"F4 on an empty grid", Qt::Key_F4, q("먼저 그리드에서 삭제할 자료를 선택하세요.")},
        {"F8 on an empty grid", Qt::Key_F8, q("엑셀로 보낼 데이터가 없습니다.")},
    };
    for (QWidget *target : {static_cast<QWidget *>(w.htField()), static_cast<QWidget *>(w.spList())}) {
        for (const Case &c : cases) {
            SCOPED_TRACE(std::string(c.name) + " in " + target->objectName().toStdString());
            // Cleared for each case, so a count of exactly one proves that the key raised a single
            // box.
            boxes->shown.clear();
            QTest::keyClick(target, c.key);
            ASSERT_EQ(boxes->shown.size(), 1);
            // Only the start is compared; the box may continue past it.
            EXPECT_TRUE(boxes->lastText().startsWith(c.box)) << boxes->lastText().toStdString();
        }
        SCOPED_TRACE(target->objectName().toStdString());
        // F5 must run exactly one more query.
        const int before = w.queries;
        QTest::keyClick(target, Qt::Key_F5);
        EXPECT_EQ(w.queries, before + 1);
        QString caption;
        // F2 opens the dialog modally; whenModal captures its caption while it is open.
        whenModal<WidgetDialog>([&caption](WidgetDialog *d) { caption = d->windowTitle(); });
        QTest::keyClick(target, Qt::Key_F2);
        EXPECT_EQ(caption, q("위젯등록 - 『신규등록』"));
    }
}

// A button call, Enter on the grid and a double click on the header row all open the edit only
// while the edit button is enabled and visible.
TEST_F(RecordListTest, EditRunsOnlyWhileTheEditButtonCanTakeTheFocus)
{
    const int code = addWidget("000001", "bolt");
    WidgetList &w = open();
    ASSERT_EQ(sheet().maxRows(), 1);
    struct Case {
        const char *name;
        bool enabled;
        bool visible;
        bool opens;
    } cases[] = {
        {"enabled", true, true, true},
        {"disabled", false, true, false},
        {"hidden", true, false, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Both properties are reset in each case, so the hidden case keeps the button enabled and
        // only its visibility differs.
        w.btnRecEdit()->setEnabled(c.enabled);
        w.btnRecEdit()->setVisible(c.visible);
        for (int how = 0; how < 3; ++how) {
            SCOPED_TRACE(how == 0 ? "button" : how == 1 ? "Enter" : "double click on the header");
            QString caption;
            int shownCode = -1;
            // Captures what the dialog shows if it opens; if nothing opens, both values stay as
            // set here.
            whenModal<WidgetDialog>([&](WidgetDialog *d) {
                caption = d->windowTitle();
                shownCode = d->g_iCode;
            });
            if (how == 0)
                w.RecEdit();
            else if (how == 1)
                QTest::keyClick(w.spList(), Qt::Key_Return);
            else
                emit w.spList()->dblClick(1, 0);
            if (c.opens) {
                EXPECT_EQ(caption, q("위젯등록 - 『수정』"));
                EXPECT_EQ(shownCode, code);
            } else {
                EXPECT_TRUE(caption.isEmpty());
                // Nothing opened: stop the watcher by opening and closing once.
                w.widgetDialog()->SetFormMode(1, nullptr, 0);
                w.widgetDialog()->ShowModal();
            }
        }
    }
}

// An edit's save rewrites the active row in place and keeps the active cell; an add's save appends
// a row and makes it active.
TEST_F(RecordListTest, SavesAppendANewRowOrRewriteTheActiveOne)
{
    const int first = addWidget("000001", "bolt");
    addWidget("000002", "nut");
    WidgetList &w = open();
    // Column 2, row 1: the cell the edit must leave active afterwards.
    w.spList()->setActiveCell(2, 1);
    whenModal<WidgetDialog>([](WidgetDialog *d) {
        d->htField(1)->setText("bolt M8");
        d->btnSave_Click();
    });
    w.RecEdit();
    EXPECT_EQ(column(2), (QStringList{"bolt M8", "nut"}));
    EXPECT_EQ(w.spList()->activeRow(), 1);
    EXPECT_EQ(w.spList()->activeCol(), 2);
    EXPECT_EQ(w.GetSelCode(), first);

    // Stores 0 for keep-adding, so the adding dialog closes after one save instead of clearing for
    // another.
    platform::settings::set(g_sAppTitle, "Config", "FBWIDGET_SAVE_CHKCUNTINUE", "0");
    whenModal<WidgetDialog>([](WidgetDialog *d) {
        d->htField(1)->setText("washer");
        d->btnSave_Click();
    });
    w.RecAdd();
    EXPECT_EQ(column(2), (QStringList{"bolt M8", "nut", "washer"}));
    // The appended row gets the next automatic code after the two existing ones.
    EXPECT_EQ(column(1).last(), q("000003"));
    EXPECT_EQ(w.spList()->activeRow(), 3);
    // GetSelCode without a row reads the active row's key, which must equal the key the dialog
    // saved.
    EXPECT_EQ(w.GetSelCode(), w.widgetDialog()->g_iCode);
}

// Each case adds one row, opens a fresh list, arranges a refusal or an answer and presses F4 on
// the grid; the confirmation question appears only in the cases that reach it.
TEST_F(RecordListTest, DeleteRefusesAndAsksAsTheCaseDemands)
{
    struct Case {
        const char *name;
        std::function<void(WidgetList &, int code)> arrange;
        int answer; // 0: no question expected
        QString lastBox; // prefix
        bool rowGone;
    } cases[] = {
        {"referenced", [this](WidgetList &, int code) {
             // A row in t_widgetuse pointing at the key makes the record referenced.
             db.exec("INSERT INTO t_widgetuse (c_widget) VALUES (" + QByteArray::number(code) + ")");
         }, 0, q("해당자료가 다른곳에 사용되고 있어 삭제할 수 없습니다."), false},
        {"count fails", [](WidgetList &w, int) { w.referenceTable = "t_missing"; }, 0,
         q("Error "), false},
        {"placeholder", [this](WidgetList &, int) { sheet().setText(4, 1, "1"); }, 0,
         q("시스템의 기본자료이므로 삭제할 수 없습니다.\r\n현재자료를 수정후 사용하세요."), false},
        {"answered no", [](WidgetList &, int) {}, vbNo, q("선택된 자료를 정말로 삭제 하시겠습니까?"),
         false},
        {"deleted meanwhile", [this](WidgetList &, int code) {
             // Removed from the table after the list loaded it, so the grid still shows the row
             // when Yes is answered.
             db.exec("DELETE FROM t_widget WHERE code = " + QByteArray::number(code));
         }, vbYes, q("코드["), false},
        {"deleted", [](WidgetList &, int) {}, vbYes, q("선택된 자료를 정말로 삭제 하시겠습니까?"), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const int code = addWidget("000001", "bolt");
        WidgetList &w = open();
        ASSERT_EQ(sheet().maxRows(), 1);
        // Arranged after the list has loaded, so the load cannot undo the grid edits and table
        // changes.
        c.arrange(w, code);
        boxes->shown.clear();
        launches->started.clear();
        if (c.answer)
            boxes->answerNext(c.answer);
        QTest::keyClick(w.spList(), Qt::Key_F4);
        const QStringList texts = boxTexts();
        // The question appears exactly when an answer was queued, so the refusals must come before
        // it.
        EXPECT_EQ(texts.contains(q("선택된 자료를 정말로 삭제 하시겠습니까?")), c.answer != 0);
        ASSERT_FALSE(texts.isEmpty());
        EXPECT_TRUE(texts.last().startsWith(c.lastBox)) << texts.join('|').toStdString();
        EXPECT_EQ(sheet().maxRows(), c.rowGone ? 0 : 1);
        EXPECT_EQ(notices(), c.rowGone ? QStringList{q("자료를 삭제하였습니다.")} : QStringList{});
        // These cases must leave the table row in place.
        if (c.answer == vbNo || c.lastBox == q("Error ") || c.lastBox.startsWith(q("해당"))) {
            EXPECT_EQ(db.value("SELECT COUNT(*) FROM t_widget WHERE code = " + QByteArray::number(code)), QByteArray("1"));
        }
        if (c.lastBox == q("Error ")) {
            // A failed count names the procedure and the form at the end of its box.
            EXPECT_TRUE(texts.last().endsWith(q(" in procedure RecDelete of Form fBWidget_Admin")));
        }
        if (c.lastBox == q("코드[")) {
            EXPECT_EQ(texts.last(), q("코드[") + QString::number(code) + q("]에 해당하는 자료를 삭제할 수 없습니다."));
        }
        // The list is destroyed before the cleanup queries; rows with key 1 or below survive the
        // cleanup.
        list.reset();
        db.exec("DELETE FROM t_widgetuse");
        db.exec("DELETE FROM t_widget WHERE code > 1");
    }
}

// Closing an unmoved window leaves no layout file; moving it by 40 by 30 pixels makes the close
// write one.
TEST_F(RecordListTest, TheLayoutIsWrittenOnlyWhenTheWindowMoved)
{
    // The layout file's path is derived from the form name.
    const QString file = FormIniPath("fBWidget_Admin");
    open();
    list->close();
    EXPECT_FALSE(QFileInfo::exists(file));
    list.reset();

    open();
    list->move(list->pos() + QPoint(40, 30));
    list->close();
    EXPECT_TRUE(QFileInfo::exists(file));
}

} // namespace
