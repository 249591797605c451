#include "database/modmysqlfunc.h"

#include <algorithm>
#include <cmath>

#include "database/dberror.h"
#include "database/guardeddelete.h"
#include "database/lockretry.h"
#include "database/mdac.h"
#include "database/sqllog.h"
#include "platform/cp949.h"
#include "common/msgbox.h"

#include <QRegularExpression>

#include <errmsg.h>

std::array<std::unique_ptr<cMySQL>, 2> g_oMySQL;
short g_iDBIdx = 0;
bool g_bSQLLog = false;

namespace {

// A read that gave no table because the connection was lost: the loss's
// box has told it, in Korean, and the caller's trapped-error box would
// only repeat it in English.
bool raisedAfterToldLoss(const TrappedError &err)
{
    return err.number == DbError::ObjectNotSet && ConnectionLossTold();
}
[[maybe_unused]] const bool g_toldLossHooked = (SetTrappedErrorTold(&raisedAfterToldLoss), true);

[[noreturn]] void raiseNoTable(const char *procedure)
{
    throw DbError(DbError::ObjectNotSet, QString::fromLatin1(procedure),
                  QStringLiteral("Object variable or With block variable not set"));
}

// The connection reads go to; none before DBInit.
cMySQL *readConnectionIfAny()
{
    // Inside a transaction reads must see its own rows.
    const bool inTransaction = g_oMySQL[0] && g_oMySQL[0]->inTransaction();
    return g_oMySQL[g_iDBIdx == 1 && !inTransaction ? 1 : 0].get();
}

cMySQL &readConnection(const char *procedure)
{
    cMySQL *c = readConnectionIfAny();
    if (!c)
        raiseNoTable(procedure);
    return *c;
}

cMySQL &writeConnection(const char *procedure)
{
    if (!g_oMySQL[0])
        raiseNoTable(procedure);
    return *g_oMySQL[0];
}

// The leading number of a text, as far as it reads; 0 when there is none.
double leadingNumber(const QString &text)
{
    static const QRegularExpression re(QStringLiteral("^\\s*[+-]?(\\d+\\.?\\d*|\\.\\d+)"));
    const auto m = re.match(text);
    return m.hasMatch() ? m.captured(0).trimmed().toDouble() : 0.0;
}

QString cutAtNul(const QString &s)
{
    const qsizetype nul = s.indexOf(QChar(u'\0'));
    return nul < 0 ? s : s.left(nul);
}

// Written for sessions that read a backslash as an escape, which every
// connection holds to (cMySQL puts a session that reads it literally back
// before a statement goes). So the text never depends on which connection
// will run it, and no byte of CP949 can be a quote or backslash inside a
// double-byte character: doubling both is the whole escaping.
QString escapeTail(const QString &s)
{
    QString out;
    out.reserve(s.size() + 8);
    for (const QChar c : s) {
        if (c == QLatin1Char('\'') || c == QLatin1Char('\\'))
            out.append(c);
        out.append(c);
    }
    return out;
}

} // namespace

bool DBInit(const QString &sHost, const QString &sUser, const QString &sPwd, const QString &sDB,
            const QString &sHost2, bool bSQLLog, int iPort)
{
    bool result = false;
    g_iDBIdx = 0;
    g_bSQLLog = bSQLLog;
    try {
        const QString version = GetMDACVersion();
        if (leadingNumber(version.left(3)) < 2) {
            const QString text = QStringLiteral("MDAC(Microsoft Data Access Components)가 설치 되어 있지 않거나 버전이 낮습니다.(현재Ver:")
                                 + version + QStringLiteral(")\r\n당사 홈페이지에서 다운로드하여 설치하세요.\r\n지금 다운로드 하시겠습니까?");
            if (MsgQuestion(text, QStringLiteral("MDAC누락"), true) == vbYes)
                openAddress(mdacDownloadAddress());
            return false;
        }
        g_oMySQL[0] = std::make_unique<cMySQL>();
        result = g_oMySQL[0]->real_connect(sHost, sUser, sPwd, sDB, iPort, QString(), 0, false);
        if (!sHost2.isEmpty() && sHost2 != sHost) {
            g_iDBIdx = 1;
            g_oMySQL[1] = std::make_unique<cMySQL>();
            result = g_oMySQL[1]->real_connect(sHost2, sUser, sPwd, sDB, iPort, QString(), 0, false);
        }
    } catch (const DbError &e) {
        ShowTrappedError({e.number(), e.description()}, QStringLiteral("DBInit"),
                         QStringLiteral("Module modMySQL_Func"));
    }
    return result;
}

void DBClose()
{
    for (auto &c : g_oMySQL) {
        if (c) {
            c->free_result();
            c.reset();
        }
    }
    g_iDBIdx = 0;
    if (g_bSQLLog)
        sqllog::deleteOld();
}

QString GetSQLValue(const QString &sSQL)
{
    RecordsetPtr rs = readConnection("GetSQLValue").query(sSQL);
    if (!rs)
        raiseNoTable("GetSQLValue");
    const QString value = rs->Eof() ? QString() : rs->Fields(0);
    CloseRS(rs);
    return value;
}

std::optional<QString> GetSQLValueUnlessRefused(const QString &sSQL, long lQuietError)
{
    cMySQL &c = readConnection("GetSQLValue");
    RecordsetPtr rs = c.query(sSQL, lQuietError);
    if (!rs) {
        if (c.refusedQuietly())
            return std::nullopt;
        raiseNoTable("GetSQLValue");
    }
    const QString value = rs->Eof() ? QString() : rs->Fields(0);
    CloseRS(rs);
    return value;
}

namespace {

int execOn(cMySQL &c, const QString &sSQL, long lQuietError, int boundSeconds = 0, bool quietLockConflicts = false)
{
    RecordsetPtr rs = c.query(sSQL, lQuietError, boundSeconds, quietLockConflicts);
    const int rows = c.affected_rows();
    CloseRS(rs);
    if (g_bSQLLog) {
        // The statement has run: failing here would make a caller that
        // retries or reverts write the row twice. Tell, and go on.
        try {
            sqllog::append(sSQL);
        } catch (const DbError &e) {
            ShowTrappedError({e.number(), e.description()}, QStringLiteral("ExecSQL"),
                             QStringLiteral("Module modMySQL_Func"));
        }
    }
    return rows < 0 ? 0 : rows;
}

} // namespace

int ExecSQL(const QString &sSQL, int, int)
{
    return execOn(writeConnection("ExecSQL"), sSQL, 0);
}

std::optional<int> ExecSQLAnswered(const QString &sSQL)
{
    cMySQL &c = writeConnection("ExecSQL");
    LockRetry retry;
    // The first try waits as the session does, the whole usual wait; one
    // after a deadlock only what is left of it.
    int bound = 0;
    for (;;) {
        const int rows = execOn(c, sSQL, CR_SERVER_LOST, bound, true);
        if (c.refusedQuietly())
            return std::nullopt;
        // Inside a scope a conflict is the scope's.
        if (!c.lockConflict() || c.inTransaction())
            return rows;
        if (!retry.again())
            throw HeldElsewhere();
        bound = retry.secondsLeft();
    }
}

bool ConnectionLossTold()
{
    return std::any_of(g_oMySQL.begin(), g_oMySQL.end(), [](const auto &c) { return c && c->connectionLost(); });
}

bool LastReadFailed()
{
    const cMySQL *c = readConnectionIfAny();
    return !c || c->affected_rows() < 0;
}

int RecCount(const QString &sTable, const QString &sWhere)
{
    QString sql = QStringLiteral("SELECT COUNT(*) FROM ") + sTable;
    if (!sWhere.isEmpty())
        sql += QStringLiteral(" WHERE ") + sWhere;
    RecordsetPtr rs = readConnection("RecCount").query(sql);
    if (!rs || rs->Eof())
        raiseNoTable("RecCount");
    const int n = rs->Fields(0).toInt();
    CloseRS(rs);
    return n;
}

QString GetNextCode(const QString &sTable, const QString &sField, short iLen, const QString &sPrefix,
                    const QString &sWhere)
{
    if (sPrefix.size() >= iLen)
        return sPrefix;
    const int n = iLen - static_cast<int>(sPrefix.size());
    const QString zeros(n, QLatin1Char('0'));
    const QString nines(n, QLatin1Char('9'));
    // Joined, not arg()-templated: a prefix may hold %1 and must stay text.
    const QString digits = QString::number(n);
    // The largest code as the first of a descending index scan: MAX() with
    // these conditions would read every code of the prefix on each draw.
    QString sql = QStringLiteral("SELECT ") + sField + QStringLiteral(" FROM ") + sTable + QStringLiteral(" WHERE ");
    if (!sPrefix.isEmpty()) {
        sql += sField + QStringLiteral(" LIKE '") + SQLEscapeLike(sPrefix) + QStringLiteral("%' AND RIGHT(") + sField
               + QStringLiteral(", ") + digits + QStringLiteral(") BETWEEN '") + zeros + QStringLiteral("' AND '") + nines
               + QLatin1Char('\'');
    } else {
        sql += sField + QStringLiteral(" BETWEEN '") + zeros + QStringLiteral("' AND '") + nines
               + QStringLiteral("' AND LENGTH(") + sField + QStringLiteral(") = ") + digits + QStringLiteral(" AND NOT (")
               + sField + QStringLiteral(" REGEXP '[A-Z]|-')");
    }
    if (!sWhere.isEmpty())
        sql += QStringLiteral(" AND (") + sWhere + QLatin1Char(')');
    sql += QStringLiteral(" ORDER BY ") + sField + QStringLiteral(" DESC LIMIT 1");

    RecordsetPtr rs = readConnection("GetNextCode").query(sql);
    if (!rs)
        raiseNoTable("GetNextCode");
    const QString max = rs->Eof() ? QString() : rs->Fields(0);
    CloseRS(rs);

    QString code;
    if (max.isEmpty()) {
        code = sPrefix + QString::number(1).rightJustified(n, QLatin1Char('0'));
    } else {
        bool ok = false;
        const qlonglong last = max.right(n).trimmed().toLongLong(&ok);
        if (!ok)
            throw DbError(DbError::TypeMismatch, QStringLiteral("GetNextCode"), QStringLiteral("Type mismatch"));
        code = sPrefix + QString::number(last + 1).rightJustified(n, QLatin1Char('0'));
    }
    if (code.size() > iLen) {
        MsgPlain(QStringLiteral("해당 순번이 최대값을 넘어 자동으로 값을 구할 수가 없습니다."), platform::MsgIcon::Information);
        return QString();
    }
    return code;
}

int OpenRecordset(RecordsetPtr &rs, const QString &sSQL)
{
    cMySQL &c = readConnection("OpenRecordset");
    rs = c.query(sSQL);
    return c.affected_rows();
}

int GetInsertID()
{
    return writeConnection("GetInsertID").insert_id();
}

QString SQLEscape(const QString &s)
{
    return escapeTail(cutAtNul(s));
}

QString SQLEscapeLike(const QString &s)
{
    QString like;
    const QString cut = cutAtNul(s);
    like.reserve(cut.size());
    for (QChar c : cut) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            like.append(QLatin1Char('\\'));
        like.append(c);
    }
    return escapeTail(like);
}

QString SQLEscapeLikeWildcards(const QString &s)
{
    QString like = cutAtNul(s);
    like.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    return escapeTail(like);
}

QString SQLText(const QString &s)
{
    return QLatin1Char('\'') + SQLEscape(s) + QLatin1Char('\'');
}

QString SqlAssignments(const QStringList &columns, const QStringList &values)
{
    QStringList sets;
    for (qsizetype i = 0; i < columns.size() && i < values.size(); ++i)
        sets << columns[i] + QStringLiteral(" = ") + values[i];
    return sets.join(QStringLiteral(", "));
}

QString SQLNumber(double dValue)
{
    if (!std::isfinite(dValue))
        return QStringLiteral("0");
    QString s = QString::number(dValue, 'f', 10);
    while (s.endsWith(QLatin1Char('0')))
        s.chop(1);
    if (s.endsWith(QLatin1Char('.')))
        s.chop(1);
    return s == QLatin1String("-0") ? QStringLiteral("0") : s;
}
