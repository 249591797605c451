#include "database/codedraw.h"

#include "database/dbtransaction.h"
#include "database/modmysqlfunc.h"
#include "platform/messagebox.h"

#include <optional>

namespace {

QString lockName(const QString &sTable)
{
    // Server-wide names: the database keeps two programs' tables apart.
    return QStringLiteral("CONCAT(DATABASE(), '.code.") + SQLEscape(sTable) + QStringLiteral("')");
}

// Named locks outlive a rollback, so the release runs on every way out.
class LockRelease {
public:
    explicit LockRelease(QString name) : m_name(std::move(name)) {}
    ~LockRelease()
    {
        try {
            GetSQLValue(QStringLiteral("SELECT RELEASE_LOCK(") + m_name + QLatin1Char(')'));
        } catch (...) {
            // The session is gone, and its lock with it.
        }
    }
    LockRelease(const LockRelease &) = delete;
    LockRelease &operator=(const LockRelease &) = delete;

private:
    QString m_name;
};

} // namespace

int InsertWithDrawnCode(const QString &sTable, const std::function<QString()> &draw,
                        const std::function<int(const QString &sCode)> &insert)
{
    const QString name = lockName(sTable);
    // Released after the scope has ended (committed or rolled back): a
    // failed scope sends no further statement.
    std::optional<LockRelease> release;
    // Taken inside the scope: the scope keeps connection 0 from being
    // silently replaced, which would drop the lock.
    DbTransaction tx;
    const QString got = GetSQLValue(QStringLiteral("SELECT GET_LOCK(") + name + QStringLiteral(", ")
                                    + QString::number(kCodeLockWaitSeconds) + QLatin1Char(')'));
    if (got != QLatin1String("1")) {
        if (tx.ok())
            MsgPlain(QStringLiteral("다른 자리에서 자동코드를 만드는 중입니다. 잠시 후 다시 저장하세요."),
                     platform::MsgIcon::Information);
        return 0;
    }
    release.emplace(name);
    const int rows = insert(draw());
    if (rows <= 0 || !tx.commit())
        return 0;
    return rows;
}
