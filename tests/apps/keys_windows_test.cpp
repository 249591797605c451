// The key sweep over the windows with few keys: the customer import, the
// notice after a login, the waiting-call list and the received-number log.
#include "keysweep.h"

#include "callerid/calls.h"
#include "callerid/ui/frmseeidlist.h"
#include "callerid/ui/frmseeidstanbylist.h"
#include "callerid/ui/seeidwindows.h"
#include "records/ui/frmtool_impdata.h"
#include "shell/ui/frmintromsg.h"

#include <QListWidget>
#include <QPlainTextEdit>

using namespace keysweep;

namespace {

class WindowKeys : public KeySweepTest {};

// The import window has no key of its own but its close button's Alt+C.
TEST_F(WindowKeys, CustomerImport)
{
    // A QPointer becomes null if Alt+C deletes the window, so every check tests w before using it.
    QPointer<FrmTool_ImpData> w = qobject_cast<FrmTool_ImpData *>(open("FrmTool_ImpData"));
    ASSERT_FALSE(w.isNull());
    runRows({
        {.name = "Esc in the path field: nothing, the window stays",
         .at = [w] { return w->txtPathExcel(); },
         .key = Qt::Key_Escape,
         .check = [w] { EXPECT_TRUE(w && w->isVisible()); }},
        {.name = "F5 in the start row field: nothing, no box",
         .at = [w] { return w->txtStartRow(); },
         .key = Qt::Key_F5,
         .check = [w] { EXPECT_TRUE(w && w->isVisible()); }},
        {.name = "Alt+C in the path field: the window closed, once, the program stays",
         .at = [w] { return w->txtPathExcel(); },
         .key = Qt::Key_C,
         .modifiers = Qt::AltModifier,
         .check =
             [this, w] {
                 // Closing may either delete the window or only hide it. Both count, as long as
                 // the main window stays.
                 EXPECT_TRUE(w.isNull() || !w->isVisible());
                 EXPECT_TRUE(main->isVisible());
             }},
    });
}

TEST_F(WindowKeys, NoticeAfterLogin)
{
    // The notice is a local dialog whose parent is the main window. exec returns only once a key
    // has closed it, and it must no longer be visible then.
    const auto show = [this] {
        frmIntroMsg notice(main);
        notice.exec();
        EXPECT_FALSE(notice.isVisible());
    };
    const QString notice = q("frmIntroMsg: 안내 메시지");
    runRows({
        {.name = "Esc: closed, once",
         .act = show,
         .visits = {{pressHere(Qt::Key_Escape), closedByNow()}},
         .opened = {notice}},
        {.name = "Alt+C: closed, once",
         .act = show,
         .visits = {{modal::key(Qt::Key_C, Qt::AltModifier), settled(), closedByNow()}},
         .opened = {notice}},
    });
}

// Five calls waiting; the list's access keys remove lines, each press once.
TEST_F(WindowKeys, WaitingCalls)
{
    // The five numbers go into the shared call queue before the waiting-call window is fetched, so
    // the list holds five lines.
    callerid::SeeIDCalls &calls = callerid::Calls();
    for (const char *number : {"010-1000-0001", "010-1000-0002", "010-1000-0003", "010-1000-0004", "010-1000-0005"})
        calls.AddStanbyTelno(QString::fromLatin1(number));
    callerid::FrmSeeIDStanbyList *w = callerid::Windows().stanbyWindow();
    ASSERT_NE(w, nullptr);
    w->show();
    // Takes the first space-separated field of each line, which is the number without what follows
    // it.
    const auto numbers = [w] {
        QStringList n;
        for (int i = 0; i < w->List1->count(); ++i)
            n << w->List1->item(i)->text().section(QLatin1Char(' '), 0, 0);
        return n;
    };
    const QString chooseFirst = q("box: 삭제할 항목을 선택해 주세요.");
    runRows({
        {.name = "Alt+E with no line selected: told once, nothing removed",
         .at = [w] { return w->List1; },
         .key = Qt::Key_E,
         .modifiers = Qt::AltModifier,
         .visits = {ok()},
         .opened = {chooseFirst},
         .arrange = [w] { w->List1->clearSelection(); },
         .check = [numbers] { EXPECT_EQ(numbers().size(), 5); }},
        {.name = "Alt+E with lines 2 and 3 selected: those two go, once",
         .at = [w] { return w->List1; },
         .key = Qt::Key_E,
         .modifiers = Qt::AltModifier,
         .arrange =
             [w] {
                 w->List1->clearSelection();
                 w->List1->item(1)->setSelected(true);
                 w->List1->item(2)->setSelected(true);
             },
         .check =
             [numbers] {
                 EXPECT_EQ(numbers(), (QStringList{QStringLiteral("010-1000-0001"), QStringLiteral("010-1000-0004"),
                                                   QStringLiteral("010-1000-0005")}));
             }},
        {.name = "Alt+A: every line goes, once",
         .at = [w] { return w->List1; },
         .key = Qt::Key_A,
         .modifiers = Qt::AltModifier,
         .check = [numbers, &calls] {
             EXPECT_TRUE(numbers().isEmpty());
             EXPECT_TRUE(calls.queue().isEmpty());
         }},
        {.name = "Space on the full-list button: the received-number log shown, once",
         .at = [w] { return w->btnAllList; },
         .key = Qt::Key_Space,
         .check =
             [] {
                 callerid::FrmSeeidList *log = callerid::Windows().loadedLogWindow();
                 ASSERT_NE(log, nullptr);
                 EXPECT_TRUE(log->isVisible());
             }},
    });
}

// The log is read-only: keys in it change nothing.
TEST_F(WindowKeys, ReceivedNumberLog)
{
    // The log gets one line, and its text is kept to compare after each key.
    callerid::FrmSeeidList *w = callerid::Windows().logWindow();
    ASSERT_NE(w, nullptr);
    w->AddMsg(QStringLiteral("010-1000-0001 [now]"));
    w->show();
    const QString log = w->txtMsg->toPlainText();
    ASSERT_FALSE(log.isEmpty());
    std::vector<KeyRow> rows;
    // The keys are cast to int so that they share one initializer list. The text is selected in
    // full before each key, so an editing key would change all of it.
    for (const int key : {int(Qt::Key_Return), int(Qt::Key_Delete), int(Qt::Key_Backspace), int(Qt::Key_X)}) {
        rows.push_back({.name = "key " + std::to_string(key) + " in the log: the log unchanged",
                        .at = [w] { return w->txtMsg; },
                        .key = key,
                        .arrange = [w] { w->txtMsg->selectAll(); },
                        .check = [w, log] { EXPECT_EQ(w->txtMsg->toPlainText(), log); }});
    }
    // Esc must leave the log window open.
    rows.push_back({.name = "Esc in the log: nothing, the window stays",
                    .at = [w] { return w->txtMsg; },
                    .key = Qt::Key_Escape,
                    .check = [w] { EXPECT_TRUE(w->isVisible()); }});
    runRows(rows);
}

} // namespace
