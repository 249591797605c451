#include "database/codedraw.h"

#include "database/dberror.h"
#include "database/dbtransaction.h"
#include "database/guardeddelete.h"
#include "database/modmysqlfunc.h"
#include "platform/messagebox.h"
#include "common/msgbox.h"

#include <optional>

namespace {

QString lockName(const QString &sTable)
{
    // Server-wide names: the database keeps two programs' tables apart.
    return QStringLiteral("CONCAT(DATABASE(), '.code.") + SQLEscape(sTable) + QStringLiteral("')");
}

// Named locks outlive a rollback, so the release runs on every way out,
// after the scope has ended (a failed scope sends no further statement),
// and on the session that took the lock: connection 0, never the read
// connection the helpers go to once the scope is over.
class LockRelease {
public:
    LockRelease(cMySQL *conn, QString name) : m_conn(conn), m_name(std::move(name)) {}
    ~LockRelease()
    {
        // DBClose ended the session, and its lock with it; so did a commit
        // whose answer was lost (the session is gone by now, or was never
        // reached again), and a connection lost on the way.
        if (g_oMySQL[0].get() == m_conn && !m_conn->commitAnswerLost() && !m_conn->connectionLost())
            m_conn->query(QStringLiteral("SELECT RELEASE_LOCK(") + m_name + QLatin1Char(')'));
    }
    LockRelease(const LockRelease &) = delete;
    LockRelease &operator=(const LockRelease &) = delete;

private:
    cMySQL *m_conn;
    QString m_name;
};

enum class Drawn { Stored, Failed, Busy, HeldUp, AnswerLost };

Drawn drawAndInsert(const QString &name, const std::function<QString()> &draw,
                    const std::function<int(const QString &sCode)> &insert, int *rows,
                    std::optional<LostCommit> *lost)
{
    std::optional<LockRelease> release;
    std::optional<DbError> failure;
    Drawn drawn = Drawn::Failed;
    {
        // Taken inside the scope: the scope keeps connection 0 from being
        // silently replaced, which would drop the lock. Every other wait of
        // the scope lasts about a second: the rows the insert locks (a
        // store's or a branch's among them) are let go of soon, and the try
        // starts again.
        DbTransaction tx(DbTransaction::BackOffice);
        try {
            const QString got = GetSQLValue(QStringLiteral("SELECT GET_LOCK(") + name + QStringLiteral(", ")
                                            + QString::number(kCodeLockWaitSeconds) + QLatin1Char(')'));
            if (got != QLatin1String("1")) {
                drawn = tx.ok() ? Drawn::Busy : Drawn::Failed;
            } else {
                release.emplace(g_oMySQL[0].get(), name);
                *rows = insert(draw());
                if (*rows > 0) {
                    if (tx.commit())
                        drawn = Drawn::Stored;
                    else if ((*lost = tx.lostCommit()))
                        drawn = Drawn::AnswerLost;
                }
            }
        } catch (const DbError &e) {
            failure = e;
        }
        tx.rollback();
        if (tx.lockConflict())
            return Drawn::HeldUp; // the lock is released on the way out
    }
    if (failure)
        throw *failure;
    return drawn;
}

} // namespace

int InsertWithDrawnCode(const QString &sTable, const std::function<QString()> &draw,
                        const std::function<int(const QString &sCode)> &insert)
{
    Drawn drawn = Drawn::Failed;
    int rows = 0;
    std::optional<LostCommit> lost;
    const bool ended = RetriedWhileHeld([&] {
        rows = 0;
        // The named lock keeps other workstations waiting too: the boxes
        // of the draw wait until it is released.
        platform::MessageBoxHold boxes;
        drawn = drawAndInsert(lockName(sTable), draw, insert, &rows, &lost);
        return drawn == Drawn::HeldUp;
    });
    if (!ended)
        throw HeldElsewhere();
    if (drawn == Drawn::AnswerLost)
        throw CommitAnswerLost(*lost);
    if (drawn == Drawn::Busy)
        MsgPlain(QStringLiteral("다른 자리에서 자동코드를 만드는 중입니다. 잠시 후 다시 저장하세요."),
                 platform::MsgIcon::Information);
    return drawn == Drawn::Stored ? rows : 0;
}
