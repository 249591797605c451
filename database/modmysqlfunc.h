#pragma once

#include "database/closers.h"
#include "database/cmysql.h"
#include "database/recordset.h"

#include <QString>
#include <QStringList>

#include <array>
#include <memory>
#include <optional>

// The process-wide connections and the helpers every window reads and
// writes through. Reads go to g_oMySQL[g_iDBIdx], writes and the insert id
// to g_oMySQL[0]; inside a DbTransaction reads go to g_oMySQL[0] as well.
// Outside one each statement stands alone. Helpers that read a table (GetSQLValue, RecCount,
// GetNextCode) raise DbError when the statement failed: its box has been
// shown already and there is nothing to read.
extern std::array<std::unique_ptr<cMySQL>, 2> g_oMySQL;
extern short g_iDBIdx;
extern bool g_bSQLLog;

// Opens connection 0 (and 1 when sHost2 is set and differs from sHost) on
// iPort; true when the last connect succeeded. A failure has shown its box.
bool DBInit(const QString &sHost, const QString &sUser, const QString &sPwd, const QString &sDB,
            const QString &sHost2 = QString(), bool bSQLLog = false, int iPort = 3306);
// Releases both connections; with the log on, deletes old log files.
void DBClose();

// First field of the first row, "" when there is no row.
QString GetSQLValue(const QString &sSQL);
// As GetSQLValue, except that when the server refuses the statement with
// error lQuietError nothing shows and nothing comes back: an open
// DbTransaction goes on, the server having ended that statement alone.
std::optional<QString> GetSQLValueUnlessRefused(const QString &sSQL, long lQuietError);
// Runs a change on connection 0; the affected rows, 0 when none or failed.
// A log line that cannot be written shows its box; the count still stands.
int ExecSQL(const QString &sSQL, int iDummy1 = 0, int iDummy2 = 0);
// As ExecSQL for a change sent alone, except when the connection loses its
// answer: the server may have kept it or not, so no box shows and nothing
// comes back, and the caller reads back what is stored. A change a lock
// held elsewhere ended (its wait ran out, or the server broke a deadlock),
// nothing of it kept, is sent again until the session's usual wait has
// passed since the first (LockRetry), each time waiting no longer than
// what is left of it; then HeldElsewhere (database/guardeddelete.h) is
// raised, no box shown: its text is the one box.
std::optional<int> ExecSQLAnswered(const QString &sSQL);
// SELECT COUNT(*) FROM sTable [WHERE sWhere].
int RecCount(const QString &sTable, const QString &sWhere = QString());
// The next free code of iLen characters behind sPrefix; "" (after a box)
// when the numbers are used up.
QString GetNextCode(const QString &sTable, const QString &sField, short iLen,
                    const QString &sPrefix = QString(), const QString &sWhere = QString());
// rs gets the result (or nothing); the rows, -1 after a failed statement.
int OpenRecordset(RecordsetPtr &rs, const QString &sSQL);
int GetInsertID();
// The last statement on a connection failed because the connection was
// lost (cMySQL::connectionLost): its box has told it, and a caller adds
// none of its own.
bool ConnectionLossTold();
// The last statement on the connection reads go to (connection 0 inside a
// DbTransaction) failed, its box shown or its lost connection told: what
// it was to read is not known, which is not an empty answer.
bool LastReadFailed();

// The text made safe between single quotes: cut at its first NUL, then
// every quote and backslash doubled. The same for every connection: each
// session is held to backslash escapes (cMySQL), whatever its server's
// sql_mode, so text escaped before the statement knows its connection fits.
QString SQLEscape(const QString &s);
// As SQLEscape, and %, _ and \ match only themselves in a LIKE pattern.
QString SQLEscapeLike(const QString &s);
// As SQLEscape for a LIKE pattern whose % and _ the user types as wildcards
// on purpose: a backslash matches only itself.
QString SQLEscapeLikeWildcards(const QString &s);
// The text as an SQL string literal: SQLEscape between single quotes.
QString SQLText(const QString &s);
// "a = x, b = y": the SET list of an UPDATE from columns and their SQL values.
QString SqlAssignments(const QStringList &columns, const QStringList &values);
// A number as SQL reads it: plain decimals (up to ten places, trailing
// zeros and the binary noise of the last places dropped), no exponent,
// no separators; not-a-number and infinities as 0.
QString SQLNumber(double dValue);
