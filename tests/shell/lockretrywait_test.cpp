// While an answer from the server takes long (a long report, a look at a
// silent path), the windows repaint under the wait cursor, and nothing else
// runs: no click, no timer reaches a window while the connection is in the
// middle of a request.
#include "shell/ui/lockretrywait.h"

#include "database/modmysqlfunc.h"
#include "platform/messagebox.h"
#include "support/connecteddb.h"
#include "support/testdb.h"

#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

class PaintsAndCursor : public QObject {
public:
    explicit PaintsAndCursor(QWidget *window) : m_window(window) { window->installEventFilter(this); }
    int paints = 0;
    int paintsUnderWaitCursor = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        if (watched == m_window && e->type() == QEvent::Paint) {
            ++paints;
            const QCursor *cursor = QGuiApplication::overrideCursor();
            if (cursor && cursor->shape() == Qt::WaitCursor)
                ++paintsUnderWaitCursor;
        }
        return false;
    }

private:
    QWidget *m_window;
};

} // namespace

TEST(LockRetryWaitTest, WindowsRepaintWhileALongAnswerIsAwaitedAndNothingElseRuns)
{
    TestDatabase db{TestDatabase::Empty};
    VDZ_REQUIRE_DB(db);
    platform::ScopedMessageRecorder boxes;
    ASSERT_TRUE(connectTestDatabase(db, *boxes));
    LockRetryWait::install();
    QWidget window;
    window.resize(200, 100);
    window.show();
    QCoreApplication::processEvents();
    PaintsAndCursor seen(&window);
    bool timerRan = false;
    QTimer::singleShot(0, [&] { timerRan = true; });

    const RecordsetPtr rs = g_oMySQL[0]->query(QStringLiteral("SELECT SLEEP(2) AS s"));
    ASSERT_NE(rs, nullptr) << boxes->lastText().toStdString();
    EXPECT_GE(seen.paints, 2) << "repainted while the answer was awaited";
    EXPECT_EQ(seen.paintsUnderWaitCursor, seen.paints);
    EXPECT_FALSE(timerRan) << "no event was handled meanwhile";
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr) << "the cursor back once answered";
    QCoreApplication::processEvents();
    EXPECT_TRUE(timerRan);
    SetLockRetryView(nullptr);
    DBClose();
}
