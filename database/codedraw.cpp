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

enum class Drawn { Stored, Failed, Busy, HeldUp, AnswerLost };

Drawn drawAndInsert(const QString &name, const std::function<QString()> &draw,
                    const std::function<int(const QString &sCode)> &insert, int *rows,
                    std::optional<LostCommit> *lost)
{
    std::optional<DbError> failure;
    Drawn drawn = Drawn::Failed;
    {
        // Taken inside the scope: the scope keeps connection 0 from being
        // silently replaced, which would drop the lock. Every other wait of
        // the scope lasts about a second: the rows the insert locks (a
        // store's or a branch's among them) are let go of soon, and the try
        // starts again.
        DbTransaction tx(DbTransaction::BackOffice);
        // Named locks outlive a rollback: the scope's end releases it, on
        // the session that took it, in the same statement, so the session
        // never holds it outside the scope, however the path breaks.
        tx.releaseLockAtEnd(name);
        try {
            const QString got = GetSQLValue(QStringLiteral("SELECT GET_LOCK(") + name + QStringLiteral(", ")
                                            + QString::number(kCodeLockWaitSeconds) + QLatin1Char(')'));
            if (got != QLatin1String("1")) {
                drawn = tx.ok() ? Drawn::Busy : Drawn::Failed;
            } else {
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
            return Drawn::HeldUp; // the lock went with the rollback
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
