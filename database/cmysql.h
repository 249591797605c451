#pragma once

#include "database/keptcheck.h"
#include "database/lostcommit.h"
#include "database/recordset.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QDeadlineTimer>
#include <QString>

#include <mysql.h>

#include <functional>
#include <memory>
#include <optional>

// A session of this program as the server keeps it: its id, and a named
// lock it takes at its connect and holds for its whole life, under a name
// drawn at random there (vdz-session-...), which only it has. Ids start
// again after a server restart, so an id alone may by then be another
// workstation's session; the lock tells this one from any other, whatever
// the clocks say, and whoever the session runs as for a while (inside a
// trigger or a routine of another definer the server lists it under that
// definer's name and host, which hides it from its own account).
struct ServerSession {
    unsigned long id = 0;
    QByteArray lock; // empty when it could not be taken

    bool known() const { return id != 0; }
    // Whether another session can tell this one from any other.
    bool identifiable() const { return id != 0 && !lock.isEmpty(); }
    // SQL that is 1 while the server still has this session.
    QByteArray aliveSql() const;
};

// A statement that has left the server silent this long is asked after
// over another connection: the server still at it (a long report, a wait
// for a lock) is waited for, however long it takes, and so is one that
// refuses the look (a refusal is an answer); a session idle or gone, or a
// server out of reach, means the path is lost.
constexpr int kAskAfterSilenceMsecs = 5000;
// Refused looks are believed this long at most (or twice the usual wait
// for a row, where that is longer): a silent statement whose session no
// look has reached meanwhile is given up as lost. The session may be idle
// behind a path that swallowed the answer, the account's only connection,
// which is why every look is refused; the server would keep it for its
// wait_timeout, hours. A look that reaches it (at work, say) or a byte on
// the path starts the count again.
constexpr int kUnconfirmedSeconds = 180;
// The look over another connection, its connect and its read together.
constexpr int kLookSeconds = 15;
// A connect, its login and its first statements together.
constexpr int kConnectSeconds = 20;

// The oldest server the program and db/ work with, as the handshake gives
// it (mysql_get_server_version): MariaDB 10.6, for FOR UPDATE SKIP LOCKED,
// NOWAIT and SET STATEMENT.
constexpr unsigned long kLeastServerVersion = 100600;
bool serverVersionSupported(unsigned long version);
// The connect box of an older server; serverInfo is what it calls itself.
QString ServerTooOldText(const QString &serverInfo);
// The connect box of a server that refused to set the session up (an
// account's statements used up, say): its error number and text.
QString SessionSetupRefusedText(long err, const QString &serverText);

// While one lives, no box tells a lost connection or a reconnect that
// failed, on any connection: heard() says whether one came, for a caller
// that tells it once in its own words (a kept payment's receipt).
class ConnectionLossHush {
public:
    ConnectionLossHush();
    ~ConnectionLossHush();
    ConnectionLossHush(const ConnectionLossHush &) = delete;
    ConnectionLossHush &operator=(const ConnectionLossHush &) = delete;
    bool heard() const;

private:
    bool m_outerHeard;
};

// One connection to the MySQL server. Text crosses the client library as
// CP949 bytes: the connection's character set is euckr, set as an option
// of every fresh connection record, never by a statement. query() repairs
// a lost connection once and shows its own boxes; it never raises.
//
// Every request waits on the socket itself (the library's non-blocking
// calls), so silence is asked after, not guessed by a time: a connect gives
// up after kConnectSeconds as a whole; a statement silent for
// kAskAfterSilenceMsecs is looked for over another connection
// (kLookSeconds at most, on a connection held for that look alone): the
// server still running it is waited for, and so is a server that refuses
// the look (its connections used up) or its question, for
// kUnconfirmedSeconds after the last look that reached the session; the
// session idle past its answer, gone, or the server out of reach, or
// refusals past that, and the connection is lost as a cut one is, its
// session ended on the server as soon as the program reaches it. The
// server ends by itself a session left idle inside a transaction (a
// workstation frozen or gone) 10 s before the usual wait, 10 s at least,
// so its rows never keep the other tills waiting for long.
//
// Every statement runs in a session that reads a backslash as an escape,
// the form SQLEscape writes: a session whose sql_mode says otherwise (a
// server set up with NO_BACKSLASH_ESCAPES, or a statement that set it) is
// put back first, so text escaped before the statement knew its connection
// stays text on either connection.
//
// Inside a transaction (DbTransaction) nothing is repaired: a lost
// connection fails the statement with its box and fails the transaction,
// and the later statements of a failed transaction are not sent at all
// (no table, affected_rows -1, no further box). So nothing is half-written
// and nothing runs twice, and a session's named locks never silently vanish.
class cMySQL {
public:
    // Raises DbError 512 when the library cannot prepare a record.
    cMySQL();
    ~cMySQL();
    cMySQL(const cMySQL &) = delete;
    cMySQL &operator=(const cMySQL &) = delete;

    // Non-empty texts replace the stored settings; a port other than 3306
    // is remembered in port(). Failure shows the connect box (unless
    // NoErrMsg) and gives false; so does a server older than
    // kLeastServerVersion, with ServerTooOldText, before any statement
    // could fail on its syntax, and one that refuses a step of the
    // session's set-up, with SessionSetupRefusedText (connecting again
    // after a loss too, instead of the loss's box). Success notes the
    // session as the server lists it (ServerSession), ends a session this
    // object lost earlier that the server still holds, and makes the
    // session wait for a table another holds (its metadata lock: LOCK
    // TABLES, a table change) as long as for a row, not a day, at any
    // usual wait the server has.
    bool real_connect(const QString &host = QString(), const QString &user = QString(),
                      const QString &passwd = QString(), const QString &db = QString(), int port = 3306,
                      const QString &unix_socket = QString(), int clientflag = 0, bool NoErrMsg = false);

    // Runs one statement; a result set comes back as a table, a statement
    // without one (or any failure, after its box) gives none. A failure with
    // server error quietError (1146: a table another program dropped, say)
    // shows no box and leaves an open transaction open, as the server ends
    // that statement alone; refusedQuietly() then tells. quietError
    // CR_SERVER_LOST, outside a transaction: a connection lost either way
    // (2013, 2006) likewise, the caller reading back what is stored. A statement that a
    // lock held elsewhere ended (1205, 1213), outside a transaction or in
    // one that does not leave that to its caller (quietLockConflicts: a
    // read-only snapshot, say), shows the lock-conflict box, not the
    // server's text: LockConflictText, or for a read, which stores nothing
    // either way, LockConflictReadText. quietLockConflicts, outside a
    // transaction: no box for such a statement, a deadlock the same as a
    // wait that ran out; lockConflict() tells, for the caller to try again
    // (LockRetry) and say it once.
    // boundSeconds > 0: this statement alone waits at most that long for a
    // row or table another holds, as every statement of a transaction does
    // after boundLockWaits.
    RecordsetPtr query(const QString &SQL, long quietError = 0, int boundSeconds = 0, bool quietLockConflicts = false);
    // The last query() failed with its quietError.
    bool refusedQuietly() const { return m_refusedQuietly; }
    // The first length CP949 bytes of the text; raises DbError instead of
    // showing boxes, and never reconnects.
    RecordsetPtr real_query(const QString &query, int length);

    // Rows changed, or rows of the stored result; -1 after a failure.
    int affected_rows() const { return m_affectedRows; }
    int insert_id() const;
    void free_result() {}
    bool eof() const { return true; } // results are always read to their end
    int num_fields() const { return m_lastFields; }
    int num_rows() const { return m_lastRows; }
    int err_no() const;
    QString err_description() const;
    // to_ becomes the library's escaped form of the first from_length
    // CP949 bytes of from_.
    void escape_string(QString &to_, const QString &from_, int from_length) const;
    // The library's escaping of CP949 bytes for this connection's character set.
    QByteArray escapeBytes(const QByteArray &bytes) const;

    QString get_client_info() const;
    QString get_host_info() const;
    QString get_proto_info() const;
    QString get_server_info() const;
    QString info() const;
    void ping();
    void select_db(const QString &db);
    QString stat();
    int thread_id() const;
    int thread_safe() const;

    bool isConnected() const { return m_connected; }
    // The last statement (or the start of the last transaction) failed
    // because the connection was lost and could not be made again, or
    // because its answer was lost: one box in Korean has told it (unless a
    // ConnectionLossHush kept it), the library's text went to the log.
    // Inside a transaction that box says nothing was kept
    // (LostConnectionNotSavedText); a change sent alone whose answer was
    // lost may have been kept: LostConnectionUnknownText, or, with
    // quietError CR_SERVER_LOST, no box for the caller to read back what
    // is stored. A connect made again after a loss that fails shows the
    // connect box without the library's text.
    bool connectionLost() const { return m_connectionLost; }
    // Whether the session reads a backslash in a string literal as an escape
    // (its sql_mode lacks NO_BACKSLASH_ESCAPES), as the server last said.
    bool backslashEscapes() const;

    // Transactions; DbTransaction is the one caller. begin sends no ping:
    // a connection its first statement finds lost (nothing is written yet)
    // is made again and the statement sent once more; a failure shows the
    // query box and leaves the transaction failed, so nothing of it is sent.
    // readCommitted: every read of the transaction sees what is committed
    // when it runs (the server's default keeps the first read's snapshot),
    // unless the server writes a statement-based binary log, which refuses
    // InnoDB writes at that level: there the server's own level stays.
    // quietLockConflicts: a statement the server ends because a lock wait
    // timed out or a deadlock was broken (1205, 1213) fails the transaction
    // without a box; lockConflict() tells the caller, who says it once.
    // scope: a transaction that may write, whose lost connection says that
    // nothing was kept; or a snapshot that only reads, which has nothing
    // to keep: lost at its start (the connection not made again, or lost
    // again) it says that nothing was read (LostConnectionNotReadText), as
    // at a read inside it. SnapshotReadAgain: a read inside it that meets a
    // lost connection tells nothing, and lostToReadAgain() says so, for the
    // caller to read again from the start in a fresh snapshot.
    enum class Scope { Writes, Snapshot, SnapshotReadAgain };
    void beginTransaction(bool readCommitted = false, bool quietLockConflicts = false, Scope scope = Scope::Writes);
    // A read inside the open (or last) SnapshotReadAgain transaction met a
    // lost connection, and no box told it.
    bool lostToReadAgain() const { return m_lostToReadAgain; }
    // False, rolled back, when a statement of the transaction failed (its box
    // has been shown) or the commit itself failed (its box now). A commit
    // whose answer was lost (2013, 2006) after the transaction wrote shows
    // no box: the server may have kept it, and commitAnswerLost() tells;
    // settleLostCommit() asks the server. One that only read has nothing to
    // keep: true.
    bool commitTransaction();
    // The last commitTransaction() lost its answer after the transaction wrote.
    bool commitAnswerLost() const { return m_commitAnswerLost; }
    // After such a commit: asks the server, over a connection of its own,
    // whether it kept the transaction. The lost session is ended first
    // (when the server lists it: ServerSession) and seen gone from
    // information_schema.PROCESSLIST, so that it can commit nothing later;
    // then the transaction's kept checks are judged (keptIf; none: Unknown),
    // at once. Only reaching the server and the lost session's leaving are
    // waited for, within the usual wait (usualWaitSeconds()) from here; the
    // windows repaint meanwhile under the wait cursor (LockRetryView). A
    // session whose usual wait is 0 waits for no lock, and for nothing
    // here: Unknown at once. No box.
    // This connection stays as the loss left it: the next statement makes
    // it again.
    LostCommit settleLostCommit();
    // Inside an open transaction: how the server shows that it was kept
    // (KeptChecks::add); asked only after a commit whose answer was lost.
    void keptIf(const KeptCheck &check);
    // Inside an open transaction: a row as its locking read found it,
    // before the transaction changes it (KeptChecks::noteBefore).
    void rowBefore(const KeptCheck &row);
    // Inside an open transaction: what it writes needs no telling (a stored
    // figure any later save makes right again); a commit whose answer is
    // lost counts as kept, unasked.
    void keptEitherWay();
    // Inside an open transaction: a named lock it takes (GET_LOCK, its
    // name as an SQL expression), named before it is asked for. The
    // statement that ends the transaction, its COMMIT or its ROLLBACK,
    // releases it as well, so the session never holds it outside a
    // transaction: a path cut before that statement leaves it to the server,
    // which ends a session idle inside a transaction; cut after it, the
    // lock went with the commit. A lock another session holds is not
    // touched.
    void releaseAtEnd(const QString &lockName);
    // The session's innodb_lock_wait_timeout as the server last reported
    // it (it tracks the variable for us): the set-up's own answer reports
    // it, so a session set up knows it; 0 before that, or when it is 0.
    int usualWaitSeconds() const { return m_usualWaitSeconds; }
    // Quiet: a connection already lost has ended the transaction itself.
    void rollbackTransaction();
    // Inside an open transaction: from here to its end every wait for a row
    // lock (innodb_lock_wait_timeout, the triggers' writes included) and for
    // a table's metadata lock (lock_wait_timeout, the commit's included)
    // gives up after `seconds`, a lock conflict as any other. Each later
    // statement carries the bound itself (SET STATEMENT ... FOR), so it
    // costs no round trip and the session's own values never change; a
    // later call in the same transaction only ever shortens the bound.
    void boundLockWaits(int seconds);
    bool inTransaction() const { return m_transaction != Transaction::None; }
    bool transactionFailed() const { return m_transaction == Transaction::Failed; }
    // The open (or last) transaction failed on a lock conflict, quietly;
    // outside one, the last statement, sent with quietLockConflicts.
    bool lockConflict() const { return m_lockConflict; }

    // Properties.
    QString host() const { return m_host; }
    void setHost(const QString &sHost) { m_host = sHost; }
    QString user() const { return m_user; }
    void setUser(const QString &sUsername) { m_user = sUsername; }
    QString password() const { return m_password; }
    void setPassword(const QString &sPassword) { m_password = sPassword; }
    QString db() const { return m_db; }
    void setDb(const QString &sDB) { m_db = sDB; }
    QString unix_socket() const { return m_unixSocket; }
    void setUnix_socket(const QString &sUnix_socket) { m_unixSocket = sUnix_socket; }
    int port() const { return m_port; }
    void setPort(int sPort) { m_port = sPort; }
    int ClientFlags() const { return m_clientFlags; }
    void setClientFlags(int sClientFlags) { m_clientFlags = sClientFlags; }

    // Seconds a connect may take as a whole; 0: kConnectSeconds. Applies
    // from the next connect on.
    void setConnectTimeout(int seconds) { m_connectTimeout = seconds; }
    // Seconds refused looks are believed (see kUnconfirmedSeconds); 0: the
    // usual ones.
    void setUnconfirmedSeconds(int seconds) { m_unconfirmedSeconds = seconds; }

    // The session of the open connection, as the server lists it.
    const ServerSession &session() const { return m_session; }

    // Every request sent to the server (statements, pings) since this
    // object was made: each is a round trip, which a chain's stores pay
    // over their network.
    int requestsSent() const { return m_requestsSent; }

private:
    void prepareRecord();
    void closeRecord();
    [[noreturn]] void raise(const char *operation) const;
    // A text the library answered; none means the call failed.
    QString textOrRaise(const char *text, const char *operation) const;
    // tellFailure false: a connect that fails shows no box (the caller tells
    // the loss in its own words).
    bool reconnectAfterLoss(bool tellFailure = true);
    bool ensureAlive();
    // Whether the server writes a statement-based binary log (asked once a session).
    bool statementBinlog();
    // The session's setup after a connect; false when the connection was
    // lost on the way or the server refused a step (its error then stands).
    bool setUpSession();
    // The connect answered but not taken (too old a server, its set-up
    // refused): closed again, and one box with the reason.
    void refuseConnect(const QString &box);
    bool sendQuietly(const char *sql);
    // Every statement goes through here (counted). lockingRead: the
    // statement as written takes row locks; bounded: it carries its own
    // waits (bounded()), so what the server reports of the wait is not the
    // session's.
    int send(const QByteArray &sql, bool lockingRead = false, bool bounded = false);
    // Reads what the server reports of the session's innodb_lock_wait_timeout.
    void noteUsualWait();
    // The statement with its bound in front: `seconds`, else the open
    // transaction's (boundLockWaits); as it is without either.
    QByteArray bounded(const QByteArray &sql, int seconds = 0) const;
    bool versionRefused();
    bool holdBackslashEscapes();
    // The library's non-blocking call, from the status its start gave, to
    // its end (status 0): see the class comment. Given up, the socket is
    // shut and the library ends the call as over a lost connection.
    int await(int status, const std::function<int(int)> &proceed);
    // What a look after a silence found: how long to wait before asking
    // again, 0 when the path is lost (the session then ended where the look
    // could). A server that refuses the look, or its question, is there:
    // asked again later, though nothing is known of the statement.
    struct SilenceLook {
        qint64 askAgainMsecs = 0;
        bool refused = false;
    };
    SilenceLook askAfterSilence();
    // How long refused looks are believed, from the last look that
    // reached the session (or the last byte).
    qint64 unconfirmedMsecs() const;
    // A connection to the same server for a look on this one's behalf: no
    // box, no session setup, every request within `seconds` from now.
    std::unique_ptr<cMySQL> lookingTwin(int seconds) const;
    // Ends `lost` over this connection when the server still lists it;
    // false when that could not be asked.
    bool endSession(const ServerSession &lost);
    // The rows of a result read as it comes, each fetch awaited.
    RecordsetPtr readRows(MYSQL_RES *res);
    void freeResult(MYSQL_RES *res);
    // The connection was lost: its session may still be on the server.
    void noteLoss();

    MYSQL *m_mysql = nullptr;
    bool m_connected = false;
    bool m_recordUsed = false;
    QString m_host, m_user, m_password, m_db, m_unixSocket;
    int m_clientFlags = 0;
    int m_port = 0;
    int m_connectPort = 3306; // what the last connect used; the reconnect uses it again
    int m_connectTimeout = 0;
    int m_unconfirmedSeconds = 0;
    // Every request of a look on another's behalf ends by then.
    std::optional<QDeadlineTimer> m_deadline;
    bool m_bare = false; // a look's connection: no session setup
    bool m_lockingReadInTransaction = false;
    bool m_noErrMsg = false;
    bool m_reconnecting = false; // connecting again after a loss
    bool m_tellReconnectFailure = true; // false: the caller tells a failed reconnect in its own words
    bool m_connectRefused = false;      // the last connect was refused after the handshake, its box shown
    bool m_connectionLost = false;
    ServerSession m_session;                    // of the open connection
    std::optional<ServerSession> m_lostSession; // lost, perhaps still on the server: ended at the next connect
    bool m_sessionEnded = false; // the open connection's session was ended (or seen gone) after a loss
    std::optional<bool> m_statementBinlog;    // of the open connection
    enum class Transaction { None, Open, Failed } m_transaction = Transaction::None;
    bool m_quietLockConflicts = false;
    Scope m_scope = Scope::Writes; // of the open (or last) transaction
    bool m_lostToReadAgain = false;
    int m_boundSeconds = 0; // of the open transaction (boundLockWaits); 0: none
    int m_requestsSent = 0;
    bool m_lockConflict = false;
    bool m_refusedQuietly = false;
    bool m_wroteInTransaction = false;
    bool m_keptEitherWay = false;
    KeptChecks m_keptChecks; // of the open (or last) transaction
    QByteArrayList m_locksAtEnd; // of the open transaction (releaseAtEnd)
    bool m_commitAnswerLost = false;
    int m_usualWaitSeconds = 0;
    int m_affectedRows = -1;
    int m_lastFields = 0;
    int m_lastRows = 0;
};
