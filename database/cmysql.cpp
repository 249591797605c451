#include "database/cmysql.h"

#include "database/dberror.h"
#include "database/lockretry.h"
#include "database/mysqlresult.h"
#include "database/statementkind.h"
#include "platform/clock.h"
#include "platform/cp949.h"
#include "common/msgbox.h"

#include <QElapsedTimer>

#include <errmsg.h>
#include <ma_pvio.h>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <algorithm>

using platform::cp949::encode;

namespace {

const char kCharset[] = "euckr";
const char kKeepsLiteralBackslashes[] = "The session keeps NO_BACKSLASH_ESCAPES";

bool isConnectionLost(long err)
{
    return err == CR_SERVER_LOST || err == CR_SERVER_GONE_ERROR; // 2013, 2006
}

// The server gave up waiting for a row lock, or broke a deadlock by ending
// this transaction.
bool isLockConflict(long err)
{
    // ER_LOCK_WAIT_TIMEOUT (MariaDB's NOWAIT too), ER_LOCK_DEADLOCK, and a
    // MySQL server's ER_LOCK_NOWAIT
    return err == 1205 || err == 1213 || err == 3572;
}

// afterLoss: a connection lost on the way, made again; a handshake cut
// short then is the same broken network path.
QString connectMessage(unsigned err, bool afterLoss = false)
{
    QString text = QStringLiteral("데이터베이스 서버에 접속할 수 없습니다.");
    // The server cannot be reached: 2003, which this client library reports
    // as 2002 for TCP as well as for a local socket.
    if (err == CR_CONN_HOST_ERROR || err == CR_CONNECTION_ERROR || (afterLoss && isConnectionLost(long(err)))) {
        text += QStringLiteral("\r\n\r\n인터넷이 연결되어 있는지 확인 해 주세요.")
                + QStringLiteral("\r\n\r\n인터넷이 연결되어 있다면 방화벽이나 각종 스파이웨어 차단 프로그램이 가동중인지 확인해 주세요.")
                + QStringLiteral("\r\n관련 프로그램이 데이터베이스 접속을 방해하는 경우 일 수도 있습니다.");
    }
    return text;
}

void showQueryError(long err, const QString &description)
{
    MsgPlain(QStringLiteral("Error %1 (%2)").arg(err).arg(description));
}

int g_lossHushes = 0;
bool g_lossHeard = false;

// Whether to show the box of a lost connection now; a hush only notes it.
bool tellLoss()
{
    g_lossHeard = true;
    return g_lossHushes == 0;
}

// What the library said goes to the log; the box says it in Korean.
void logLoss(const char *where, long err, const QString &description)
{
    qWarning("%s: error %ld (%s)", where, err, qPrintable(description));
}

// A table another session holds (LOCK TABLES, a table change) is waited
// for as long as a row is, not the server's day. The server is also asked
// to report the session's wait for a row whenever it changes, starting
// now: a commit whose answer is lost is looked into for as long (no round
// trip of its own).
// A server set to track every variable ('*', which takes no other name
// beside it) reports this one already.
const char kTableWaitAsRowWait[] =
    "SET SESSION session_track_system_variables = IF(@@SESSION.session_track_system_variables = '*', '*', "
    "TRIM(LEADING ',' FROM CONCAT(@@SESSION.session_track_system_variables, ',innodb_lock_wait_timeout'))), "
    "SESSION lock_wait_timeout = @@SESSION.innodb_lock_wait_timeout, "
    "SESSION innodb_lock_wait_timeout = @@SESSION.innodb_lock_wait_timeout";
const char kTrackedWait[] = "innodb_lock_wait_timeout";

// A statement with its waits bounded for itself alone: what the server
// reports of the wait after it is that bound, not the session's.
const char kBoundPrefix[] = "SET STATEMENT ";

// The wait for a lost commit's outcome when the session's is not known:
// the server's default.
constexpr int kServersUsualWait = 50;
// A connect that has heard nothing for this long will not complete: the
// server itself gives up on a handshake after its connect_timeout (10 s
// unless set otherwise).
constexpr int kConnectSeconds = 20;
// A read that locks nothing may leave the server silent this long, or the
// session's lock wait and the margin when that is longer: with 5,000,000
// sales in a year the year's point totals compute for about 6 s before
// their row (one statement of the other form, 15 s; the year's sales in
// one statement, nearly 3 minutes), and a server busy with other work
// takes longer still.
constexpr int kQuietReadSeconds = 300;
// An idle connection is probed after the margin, then every few seconds:
// a peer that answers none of them is gone (its server may still be
// computing a long read, but its machine answers).
constexpr int kProbeEverySeconds = 5;
constexpr int kProbes = 2;

// Between tries to reach the server, and between looks for the lost session.
constexpr int kReconnectPauseMsecs = 250;
constexpr int kGoneLookPauseMsecs = 50;

// "10.6" of 100600.
QString versionName(unsigned long version)
{
    return QString::number(version / 10000) + QLatin1Char('.') + QString::number(version / 100 % 100);
}

// The operating system probes the idle connection: a peer gone for good
// (a cable, a VPN) ends even a long read, and data it never acknowledges
// is given up as soon. Not available on a local socket, which needs none.
void probeWhenIdle(my_socket fd)
{
    const int on = 1, idle = kSilenceMarginSeconds, every = kProbeEverySeconds, probes = kProbes;
    const unsigned unanswered = unsigned(idle + every * probes) * 1000;
    setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
    setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle);
    setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &every, sizeof every);
    setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &probes, sizeof probes);
    setsockopt(fd, IPPROTO_TCP, TCP_USER_TIMEOUT, &unanswered, sizeof unanswered);
}

} // namespace

ConnectionLossHush::ConnectionLossHush() : m_outerHeard(g_lossHeard)
{
    ++g_lossHushes;
    g_lossHeard = false;
}

ConnectionLossHush::~ConnectionLossHush()
{
    --g_lossHushes;
    g_lossHeard = g_lossHeard || m_outerHeard;
}

bool ConnectionLossHush::heard() const
{
    return g_lossHeard;
}

bool serverVersionSupported(unsigned long version)
{
    return version >= kLeastServerVersion;
}

QString ServerTooOldText(const QString &serverInfo)
{
    return QStringLiteral("데이터베이스 서버의 버전이 낮아 사용할 수 없습니다.\r\n\r\n필요한 서버: MariaDB ")
           + versionName(kLeastServerVersion) + QStringLiteral(" 이상\r\n접속한 서버: ") + serverInfo;
}

bool sameServerRun(const std::optional<ServerStart> &then, const std::optional<ServerStart> &now)
{
    if (!then || !now)
        return false;
    const qint64 slack = 2000 + then->roundTrip + now->roundTrip;
    return qAbs(now->msecs - then->msecs) <= slack;
}

cMySQL::cMySQL()
{
    prepareRecord();
}

cMySQL::~cMySQL()
{
    // The record is freed whether or not it ever connected.
    if (m_mysql)
        mysql_close(m_mysql);
}

void cMySQL::prepareRecord()
{
    m_mysql = mysql_init(nullptr);
    if (!m_mysql)
        throw DbError(512, QStringLiteral("cMysql::Initialize"),
                      QStringLiteral("Cannot Initialize a mysql record::Fatal"));
    m_connected = false;
    m_recordUsed = false;
    // Part of the handshake, so every fresh record carries it, the
    // reconnect's included.
    mysql_options(m_mysql, MYSQL_SET_CHARSET_NAME, kCharset);
    my_bool reconnect = 0;
    mysql_options(m_mysql, MYSQL_OPT_RECONNECT, &reconnect);
    // The connect's own limit covers the server's greeting; the read limit
    // covers the login and the session's first statements, until each
    // statement sets its own (send).
    const unsigned connect = static_cast<unsigned>(m_connectTimeout > 0 ? m_connectTimeout : kConnectSeconds);
    mysql_options(m_mysql, MYSQL_OPT_CONNECT_TIMEOUT, &connect);
    m_silenceSeconds = m_readTimeout > 0 ? m_readTimeout : lockSilenceSeconds();
    const unsigned seconds = static_cast<unsigned>(m_silenceSeconds);
    mysql_options(m_mysql, MYSQL_OPT_READ_TIMEOUT, &seconds);
    mysql_options(m_mysql, MYSQL_OPT_WRITE_TIMEOUT, &seconds);
}

int cMySQL::lockSilenceSeconds(int wait) const
{
    if (m_readTimeout > 0)
        return m_readTimeout;
    if (wait <= 0)
        wait = m_usualWaitSeconds > 0 ? m_usualWaitSeconds : kServersUsualWait;
    return wait + kSilenceMarginSeconds;
}

int cMySQL::silenceSeconds(const QByteArray &sql) const
{
    if (m_readTimeout > 0)
        return m_readTimeout;
    // A statement bounded for itself (bounded()) waits that long for a lock.
    QByteArray statement = sql;
    int wait = 0;
    if (sql.startsWith(kBoundPrefix)) {
        static const QByteArray waitIs = QByteArray(kBoundPrefix) + "innodb_lock_wait_timeout = ";
        const qsizetype number = sql.startsWith(waitIs) ? waitIs.size() : -1;
        const qsizetype end = number < 0 ? -1 : sql.indexOf(',', number);
        if (end > number)
            wait = sql.mid(number, end - number).toInt();
        const qsizetype body = sql.indexOf(" FOR ");
        if (body > 0)
            statement = sql.mid(body + 5);
    }
    const int locking = lockSilenceSeconds(wait);
    const bool holdsLocks =
        m_transaction != Transaction::None && (m_wroteInTransaction || m_lockingReadInTransaction);
    if (isReadStatement(statement) && !holdsLocks && !isLockingRead(statement))
        return std::max(locking, kQuietReadSeconds);
    return locking;
}

void cMySQL::boundSilence(int seconds)
{
    if (!m_mysql || !m_mysql->net.pvio || seconds == m_silenceSeconds)
        return;
    m_silenceSeconds = seconds;
    // The library reads its limits at the connect only; the socket layer
    // takes a new one on the open connection (in milliseconds there, as
    // seconds here).
    const unsigned s = static_cast<unsigned>(seconds);
    mysql_options(m_mysql, MYSQL_OPT_READ_TIMEOUT, &s);
    mysql_options(m_mysql, MYSQL_OPT_WRITE_TIMEOUT, &s);
    MARIADB_PVIO *pvio = m_mysql->net.pvio;
    pvio->methods->set_timeout(pvio, PVIO_READ_TIMEOUT, seconds);
    pvio->methods->set_timeout(pvio, PVIO_WRITE_TIMEOUT, seconds);
}

bool cMySQL::real_connect(const QString &host, const QString &user, const QString &passwd,
                          const QString &db, int port, const QString &unix_socket, int clientflag,
                          bool NoErrMsg)
{
    if (!host.isEmpty())
        m_host = host;
    if (!user.isEmpty())
        m_user = user;
    if (!passwd.isEmpty())
        m_password = passwd;
    if (!db.isEmpty())
        m_db = db;
    if (!unix_socket.isEmpty())
        m_unixSocket = unix_socket;
    if (port != 3306)
        m_port = port;
    if (clientflag != 0)
        m_clientFlags = clientflag;
    m_noErrMsg = NoErrMsg;
    m_connectPort = port;

    if (m_recordUsed) { // connecting again: start from a fresh record
        mysql_close(m_mysql);
        m_mysql = nullptr;
        prepareRecord();
    }
    m_recordUsed = true;

    const QByteArray h = encode(m_host), u = encode(m_user), p = encode(m_password), d = encode(m_db),
                     s = encode(m_unixSocket);
    m_connected = mysql_real_connect(m_mysql, h.constData(), u.constData(), p.constData(), d.constData(),
                                     static_cast<unsigned>(port), s.isEmpty() ? nullptr : s.constData(),
                                     static_cast<unsigned long>(m_clientFlags))
                  != nullptr;
    m_transaction = Transaction::None; // a new session has none
    m_boundSeconds = 0;
    m_statementBinlog.reset();
    m_usualWaitSeconds = 0;
    if (m_connected && versionRefused())
        return false;
    if (m_connected) {
        probeWhenIdle(mysql_get_socket(m_mysql));
        m_serverStart = readServerStart();
        sendQuietly(kTableWaitAsRowWait);
        return true;
    }
    m_serverStart.reset();

    const unsigned err = mysql_errno(m_mysql);
    if (m_reconnecting) {
        // The user met a loss, not a login: no library English in the box.
        m_connectionLost = true;
        logLoss("reconnect", long(err), libraryText(mysql_error(m_mysql)));
        if (!m_noErrMsg && tellLoss())
            MsgPlain(connectMessage(err, true));
        return false;
    }
    const QString description = libraryText(mysql_error(m_mysql)) + QStringLiteral("\r\n\r\n") + connectMessage(err);
    if (!m_noErrMsg)
        MsgPlain(QStringLiteral("Error %1 %2").arg(err).arg(description));
    return false;
}

bool cMySQL::versionRefused()
{
    // From the handshake: no round trip.
    if (serverVersionSupported(mysql_get_server_version(m_mysql)))
        return false;
    const QString text = ServerTooOldText(libraryText(mysql_get_server_info(m_mysql)));
    mysql_close(m_mysql);
    m_mysql = nullptr;
    prepareRecord();
    m_serverStart.reset();
    if (!m_noErrMsg)
        MsgPlain(text);
    return true;
}

std::optional<ServerStart> cMySQL::readServerStart()
{
    static const char sql[] = "SHOW GLOBAL STATUS LIKE 'Uptime'";
    const qint64 asked = platform::clock::sinceBootMsecs();
    if (send(sql, sizeof sql - 1) != 0)
        return std::nullopt;
    MYSQL_RES *res = mysql_store_result(m_mysql);
    if (!res)
        return std::nullopt;
    const MYSQL_ROW row = mysql_fetch_row(res);
    bool ok = false;
    const qint64 uptime = row && row[1] ? QByteArray(row[1]).toLongLong(&ok) : 0;
    mysql_free_result(res);
    if (!ok)
        return std::nullopt;
    const qint64 answered = platform::clock::sinceBootMsecs();
    return ServerStart{answered - uptime * 1000, answered - asked};
}

bool cMySQL::reconnectAfterLoss(bool tellFailure)
{
    const unsigned long oldThread = m_mysql ? mysql_thread_id(m_mysql) : 0;
    const std::optional<ServerStart> oldStart = m_serverStart;
    mysql_close(m_mysql);
    m_mysql = nullptr;
    prepareRecord();
    m_reconnecting = true;
    const bool noErrMsg = m_noErrMsg;
    const bool connected =
        real_connect(QString(), QString(), QString(), QString(), m_connectPort, QString(), 0, noErrMsg || !tellFailure);
    m_noErrMsg = noErrMsg;
    m_reconnecting = false;
    if (!connected)
        return false;
    // The server may still hold the old session (and its locks); the
    // answer does not matter. After a restart the old id may by now be
    // another workstation's session: leave it alone.
    if (oldThread && sameServerRun(oldStart, m_serverStart)) {
        ++m_requestsSent;
        boundSilence(lockSilenceSeconds());
        mysql_kill(m_mysql, oldThread);
    }
    return true;
}

int cMySQL::send(const char *sql, unsigned long length, int silence)
{
    ++m_requestsSent;
    boundSilence(silence > 0 ? silence : lockSilenceSeconds());
    if (m_transaction == Transaction::Open && isLockingRead(QByteArray::fromRawData(sql, qsizetype(length))))
        m_lockingReadInTransaction = true;
    const int failed = mysql_real_query(m_mysql, sql, length);
    // Only an answer without rows is read whole by now: a result's rows
    // come first, and the library still holds the last answer's report.
    if (!failed && mysql_field_count(m_mysql) == 0 && qstrncmp(sql, kBoundPrefix, qstrlen(kBoundPrefix)) != 0)
        noteUsualWait();
    return failed;
}

void cMySQL::noteUsualWait()
{
    // Pairs of name and value, as the server sent them with its answer.
    const char *data = nullptr;
    size_t length = 0;
    if (mysql_session_track_get_first(m_mysql, SESSION_TRACK_SYSTEM_VARIABLES, &data, &length) != 0)
        return;
    do {
        const bool wait = QByteArray::fromRawData(data, qsizetype(length)) == kTrackedWait;
        if (mysql_session_track_get_next(m_mysql, SESSION_TRACK_SYSTEM_VARIABLES, &data, &length) != 0)
            return;
        bool ok = false;
        const int seconds = QByteArray(data, qsizetype(length)).toInt(&ok);
        if (wait && ok && seconds > 0)
            m_usualWaitSeconds = seconds;
    } while (mysql_session_track_get_next(m_mysql, SESSION_TRACK_SYSTEM_VARIABLES, &data, &length) == 0);
}

QByteArray cMySQL::bounded(const QByteArray &sql, int seconds) const
{
    if (seconds <= 0 && m_transaction == Transaction::Open)
        seconds = m_boundSeconds;
    if (seconds <= 0)
        return sql;
    const QByteArray s = QByteArray::number(seconds);
    return "SET STATEMENT innodb_lock_wait_timeout = " + s + ", lock_wait_timeout = " + s + " FOR " + sql;
}

bool cMySQL::sendQuietly(const char *sql)
{
    if (send(sql, static_cast<unsigned long>(qstrlen(sql))) != 0)
        return false;
    if (MYSQL_RES *res = mysql_store_result(m_mysql))
        mysql_free_result(res);
    return true;
}

bool cMySQL::holdBackslashEscapes()
{
    if (backslashEscapes())
        return true;
    // Only this flag of the session's mode changes; the server reports the
    // new state with the answer.
    return sendQuietly("SET SESSION sql_mode = TRIM(BOTH ',' FROM REPLACE(CONCAT(',', @@SESSION.sql_mode, ','), "
                       "',NO_BACKSLASH_ESCAPES,', ','))")
           && backslashEscapes();
}

void cMySQL::beginTransaction(bool readCommitted, bool quietLockConflicts)
{
    m_lockConflict = false;
    m_wroteInTransaction = false;
    m_keptEitherWay = false;
    m_commitAnswerLost = false;
    m_keptChecks.clear();
    m_lockingReadInTransaction = false;
    m_quietLockConflicts = quietLockConflicts;
    m_boundSeconds = 0;
    m_connectionLost = false;
    // No ping ahead: nothing of the transaction is on the server yet, so a
    // first statement that finds the connection lost (an idle time-out) is
    // sent again on a fresh one.
    if (!m_connected && !reconnectAfterLoss()) {
        m_transaction = Transaction::Failed; // the connect has shown its box
        return;
    }
    bool level = false;
    for (bool retried = false;; retried = true) {
        // A server that logs statements refuses an InnoDB write at this
        // level: there the scope keeps the server's own, and reads what it
        // decides on under its locks all the same.
        level = readCommitted && !statementBinlog();
        // SET TRANSACTION: the next transaction only.
        const char *first = level ? "SET TRANSACTION ISOLATION LEVEL READ COMMITTED" : "START TRANSACTION";
        if (send(first, static_cast<unsigned long>(qstrlen(first))) == 0)
            break;
        const long err = static_cast<long>(mysql_errno(m_mysql));
        if (!retried && isConnectionLost(err)) {
            if (reconnectAfterLoss())
                continue;
        } else if (isConnectionLost(err)) {
            m_connectionLost = true;
            logLoss("START TRANSACTION", err, libraryText(mysql_error(m_mysql)));
            if (tellLoss())
                MsgInfo(LostConnectionNotSavedText());
        } else {
            showQueryError(err, libraryText(mysql_error(m_mysql)));
        }
        m_transaction = Transaction::Failed;
        return;
    }
    // From here on no silent reconnect, which would forget the level.
    m_transaction = Transaction::Open;
    if (level) {
        query(QStringLiteral("START TRANSACTION"));
        if (m_affectedRows < 0)
            m_transaction = Transaction::Failed;
        m_wroteInTransaction = false; // the start writes nothing
    }
}

bool cMySQL::commitTransaction()
{
    m_commitAnswerLost = false;
    if (m_transaction != Transaction::Open) {
        rollbackTransaction();
        return false;
    }
    // A commit waits for a server-wide read lock (a backup's) as for a
    // table: bounded as the rest.
    const QByteArray commit = bounded("COMMIT");
    m_transaction = Transaction::None;
    m_boundSeconds = 0;
    if (send(commit.constData(), static_cast<unsigned long>(commit.size())) == 0)
        return true;
    const long err = static_cast<long>(mysql_errno(m_mysql));
    if (isConnectionLost(err)) {
        // Cut off on its way or on the answer's way back: whether the work
        // is kept is the server's to know (settleLostCommit). What only
        // read has nothing to keep, and what it read stands. The next
        // statement makes the connection again.
        m_commitAnswerLost = m_wroteInTransaction && !m_keptEitherWay;
        return !m_commitAnswerLost;
    }
    if (m_quietLockConflicts && isLockConflict(err))
        m_lockConflict = true;
    else
        showQueryError(err, libraryText(mysql_error(m_mysql)));
    sendQuietly("ROLLBACK");
    return false;
}

void cMySQL::keptIf(const KeptCheck &check)
{
    if (m_transaction != Transaction::None)
        m_keptChecks.add(check);
}

void cMySQL::rowBefore(const KeptCheck &row)
{
    if (m_transaction != Transaction::None)
        m_keptChecks.noteBefore(row);
}

void cMySQL::keptEitherWay()
{
    if (m_transaction != Transaction::None)
        m_keptEitherWay = true;
}

LostCommit cMySQL::settleLostCommit()
{
    const KeptChecks kept = m_keptChecks;
    // The lost session: its id and which run of the server gave it.
    const unsigned long lost = m_mysql ? mysql_thread_id(m_mysql) : 0;
    const std::optional<ServerStart> lostStart = m_serverStart;
    const qint64 usualWait = qint64(m_usualWaitSeconds > 0 ? m_usualWaitSeconds : kServersUsualWait) * 1000;
    QElapsedTimer since;
    since.start();
    const auto left = [&] { return usualWait - since.elapsed(); };
    const auto pause = [&](int msecs) {
        const qint64 l = left();
        if (l > 0)
            PauseAwaitingServer(int(std::min<qint64>(msecs, l)));
    };
    bool gone = false;
    std::optional<LostCommit> outcome;
    while (!outcome && left() > 0) {
        // A connection of its own, no connect or read of which outlasts the
        // wait; its boxes stay unshown.
        cMySQL probe;
        probe.m_host = m_host;
        probe.m_user = m_user;
        probe.m_password = m_password;
        probe.m_db = m_db;
        probe.m_unixSocket = m_unixSocket;
        probe.m_clientFlags = m_clientFlags;
        probe.m_connectTimeout = probe.m_readTimeout = int(std::max<qint64>(1, (left() + 999) / 1000));
        probe.m_recordUsed = true; // so that the connect takes a record with those limits
        if (!probe.real_connect(QString(), QString(), QString(), QString(), m_connectPort, QString(), 0, true)) {
            pause(kReconnectPauseMsecs);
            continue;
        }
        try {
            if (!gone && lost != 0) {
                const QByteArray id = QByteArray::number(qulonglong(lost));
                // The server may not have noticed the loss: the session ends
                // now, its work rolled back unless committed. After a
                // restart the id may be another's session: it is only
                // waited for.
                if (sameServerRun(lostStart, probe.m_serverStart)) {
                    try {
                        probe.real_query(QString::fromLatin1("KILL CONNECTION " + id), -1);
                    } catch (const DbError &e) {
                        if (e.number() != 1094) // no such session: gone already
                            throw;
                    }
                }
                // A user sees his own sessions there without further rights.
                const QString look = QString::fromLatin1(
                    "SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID = " + id);
                while (!gone && left() > 0) {
                    const RecordsetPtr rs = probe.real_query(look, -1);
                    gone = rs && !rs->Eof() && rs->Fields(0) == QLatin1String("0");
                    if (!gone)
                        pause(kGoneLookPauseMsecs);
                }
            } else {
                gone = true;
            }
            if (gone) {
                outcome = kept.judge([&probe](const QString &sql) { return probe.real_query(sql, -1); });
            }
        } catch (const DbError &) {
            // The new connection failed too: another, while the wait lasts.
            pause(kReconnectPauseMsecs);
        }
    }
    EndAwaitingServer();
    return outcome.value_or(LostCommit::Unknown);
}

void cMySQL::rollbackTransaction()
{
    if (m_transaction == Transaction::None)
        return;
    m_transaction = Transaction::None;
    m_boundSeconds = 0;
    sendQuietly("ROLLBACK");
}

void cMySQL::boundLockWaits(int seconds)
{
    if (m_transaction == Transaction::Open && m_boundSeconds <= 0)
        m_boundSeconds = std::max(1, seconds);
}

bool cMySQL::statementBinlog()
{
    if (!m_statementBinlog) {
        static const char sql[] = "SELECT @@log_bin = 1 AND @@binlog_format = 'STATEMENT'";
        bool statement = false;
        if (send(sql, sizeof sql - 1) == 0) {
            if (MYSQL_RES *res = mysql_store_result(m_mysql)) {
                const MYSQL_ROW row = mysql_fetch_row(res);
                statement = row && row[0] && row[0][0] == '1';
                mysql_free_result(res);
            }
        }
        m_statementBinlog = statement;
    }
    return *m_statementBinlog;
}

bool cMySQL::ensureAlive()
{
    if (m_connected) {
        ++m_requestsSent;
        boundSilence(lockSilenceSeconds());
        if (mysql_ping(m_mysql) == 0)
            return true;
    }
    return reconnectAfterLoss();
}

RecordsetPtr cMySQL::query(const QString &SQL, long quietError, int boundSeconds)
{
    const QByteArray plain = encode(SQL);
    const bool read = isReadStatement(plain);
    const QByteArray bytes = bounded(plain, boundSeconds);
    m_affectedRows = -1;
    m_refusedQuietly = false;
    // The failure has been shown once; nothing more of the transaction goes.
    if (m_transaction == Transaction::Failed)
        return nullptr;
    m_connectionLost = false;
    if (!read && m_transaction == Transaction::Open)
        m_wroteInTransaction = true;
    // A change is sent only over a connection known to be alive, so an idle
    // timeout never costs a write and a write is never sent twice. Inside a
    // transaction a fresh connection would lose what it has done so far.
    if (!read && m_transaction == Transaction::None && !ensureAlive())
        return nullptr;

    bool retried = false;
    for (;;) {
        long err = 0;
        QString description;
        if (!holdBackslashEscapes()) {
            err = mysql_errno(m_mysql);
            description = libraryText(mysql_error(m_mysql));
            if (err == 0) {
                err = CR_UNKNOWN_ERROR;
                description = QString::fromLatin1(kKeepsLiteralBackslashes);
            }
        } else if (send(bytes.constData(), static_cast<unsigned long>(bytes.size()), silenceSeconds(bytes)) != 0) {
            err = mysql_errno(m_mysql);
            description = libraryText(mysql_error(m_mysql));
        } else if (MYSQL_RES *res = mysql_use_result(m_mysql)) {
            // The rows go straight into the table as they arrive: a large
            // answer is not held twice, once by the library and once here.
            try {
                RecordsetPtr rs = makeRecordset(res);
                err = mysql_errno(m_mysql); // a failure that cut the rows short
                if (err == 0) {
                    m_lastFields = static_cast<int>(mysql_num_fields(res));
                    m_lastRows = low32(mysql_num_rows(res));
                    m_affectedRows = m_lastRows;
                    mysql_free_result(res);
                    return rs;
                }
                description = libraryText(mysql_error(m_mysql));
            } catch (const DbError &e) {
                err = e.number();
                description = e.description();
            }
            mysql_free_result(res);
        } else if (mysql_field_count(m_mysql) == 0) {
            m_lastFields = 0;
            m_lastRows = 0;
            m_affectedRows = low32(mysql_affected_rows(m_mysql));
            return nullptr;
        } else {
            // The statement has columns but its rows could not be stored:
            // a failure, not an empty answer.
            err = mysql_errno(m_mysql);
            description = libraryText(mysql_error(m_mysql));
            if (err == 0) {
                err = CR_UNKNOWN_ERROR;
                description = QStringLiteral("Unknown MySQL error");
            }
        }

        m_affectedRows = -1;
        const bool lost = isConnectionLost(err);
        if (read && !retried && m_transaction == Transaction::None && lost) {
            if (!reconnectAfterLoss(false)) {
                // Nothing was read: one box says so, never an empty answer.
                if (!m_noErrMsg && tellLoss())
                    MsgInfo(LostConnectionNotReadText());
                return nullptr;
            }
            retried = true;
            continue;
        }
        // A caller that finds out itself what a lost answer left asks for
        // quiet with CR_SERVER_LOST, for either way of losing it; a scope
        // fails all the same.
        const bool quietLoss = quietError == CR_SERVER_LOST && lost;
        if (quietLoss && m_transaction == Transaction::None) {
            // No box told it: the loss is the caller's to handle, and no
            // later box (on another connection) is to be held back for it.
            m_refusedQuietly = true;
            logLoss("query", err, description);
            return nullptr;
        }
        if (quietError != 0 && !quietLoss && err == quietError) {
            m_refusedQuietly = true; // the caller's to handle; a transaction goes on
            return nullptr;
        }
        const bool inScope = m_transaction != Transaction::None;
        // A scope that has written nothing and locked nothing (a report's
        // snapshot) has only read.
        const bool scopeOnlyRead = inScope && !m_wroteInTransaction && !m_lockingReadInTransaction;
        if (m_transaction == Transaction::Open) {
            m_transaction = Transaction::Failed;
            if (m_quietLockConflicts && isLockConflict(err)) {
                m_lockConflict = true; // the caller says it, once
                return nullptr;
            }
        }
        if (isLockConflict(err)) {
            // Another's row or table held past the usual wait: nothing of
            // the statement happened (nor of its scope, which ends with it),
            // and trying later may do.
            MsgInfo(read ? LockConflictReadText() : LockConflictText());
            return nullptr;
        }
        if (lost) {
            // Told in Korean, as the server keeps it: nothing of a scope
            // (its COMMIT never went); a change alone may have been kept or
            // not; a read that met the loss twice read nothing.
            m_connectionLost = true;
            logLoss("query", err, description);
            if (tellLoss()) {
                if (inScope && !scopeOnlyRead)
                    MsgInfo(LostConnectionNotSavedText());
                else if (read)
                    MsgInfo(LostConnectionNotReadText());
                else
                    MsgInfo(LostConnectionUnknownText());
            }
            return nullptr;
        }
        showQueryError(err, description);
        return nullptr;
    }
}

RecordsetPtr cMySQL::real_query(const QString &query, int length)
{
    QByteArray bytes = encode(query);
    if (length >= 0 && length < bytes.size())
        bytes.truncate(length);
    if (m_transaction == Transaction::Open && !isReadStatement(bytes))
        m_wroteInTransaction = true;
    bytes = bounded(bytes);
    m_affectedRows = -1;
    if (!holdBackslashEscapes()) {
        if (mysql_errno(m_mysql) == 0)
            throw DbError(CR_UNKNOWN_ERROR, QStringLiteral("cMysql::real_query"),
                          QString::fromLatin1(kKeepsLiteralBackslashes));
        raise("real_query");
    }
    if (send(bytes.constData(), static_cast<unsigned long>(bytes.size()), silenceSeconds(bytes)) != 0)
        raise("real_query");
    MYSQL_RES *res = mysql_use_result(m_mysql);
    if (!res) {
        if (mysql_field_count(m_mysql) != 0)
            raise("real_query");
        m_affectedRows = low32(mysql_affected_rows(m_mysql));
        return nullptr;
    }
    RecordsetPtr rs;
    try {
        rs = makeRecordset(res);
        if (mysql_errno(m_mysql) != 0)
            raise("real_query");
    } catch (...) {
        mysql_free_result(res);
        throw;
    }
    m_lastFields = static_cast<int>(mysql_num_fields(res));
    m_lastRows = low32(mysql_num_rows(res));
    m_affectedRows = m_lastRows;
    mysql_free_result(res);
    return rs;
}

void cMySQL::raise(const char *operation) const
{
    throw DbError(static_cast<long>(mysql_errno(m_mysql)),
                  QStringLiteral("cMysql::") + QString::fromLatin1(operation),
                  libraryText(mysql_error(m_mysql)));
}

QString cMySQL::textOrRaise(const char *text, const char *operation) const
{
    if (!text)
        raise(operation);
    return libraryText(text);
}

bool cMySQL::backslashEscapes() const
{
    return !(m_mysql->server_status & SERVER_STATUS_NO_BACKSLASH_ESCAPES);
}

int cMySQL::insert_id() const
{
    return low32(mysql_insert_id(m_mysql));
}

int cMySQL::err_no() const
{
    return static_cast<int>(mysql_errno(m_mysql));
}

QString cMySQL::err_description() const
{
    return libraryText(mysql_error(m_mysql));
}

QByteArray cMySQL::escapeBytes(const QByteArray &bytes) const
{
    QByteArray out(bytes.size() * 2 + 1, Qt::Uninitialized);
    const unsigned long n = mysql_real_escape_string(m_mysql, out.data(), bytes.constData(),
                                                     static_cast<unsigned long>(bytes.size()));
    out.truncate(static_cast<qsizetype>(n));
    return out;
}

void cMySQL::escape_string(QString &to_, const QString &from_, int from_length) const
{
    QByteArray bytes = encode(from_);
    if (from_length >= 0 && from_length < bytes.size())
        bytes.truncate(from_length);
    to_ = platform::cp949::decode(escapeBytes(bytes));
}

QString cMySQL::get_client_info() const
{
    return textOrRaise(mysql_get_client_info(), "get_client_info");
}

QString cMySQL::get_host_info() const
{
    return textOrRaise(mysql_get_host_info(m_mysql), "get_host_info");
}

QString cMySQL::get_proto_info() const
{
    return QString::number(mysql_get_proto_info(m_mysql));
}

QString cMySQL::get_server_info() const
{
    return textOrRaise(mysql_get_server_info(m_mysql), "get_server_info");
}

QString cMySQL::info() const
{
    return textOrRaise(mysql_info(m_mysql), "info");
}

void cMySQL::ping()
{
    ++m_requestsSent;
    boundSilence(lockSilenceSeconds());
    if (mysql_ping(m_mysql) != 0)
        raise("ping");
}

void cMySQL::select_db(const QString &db)
{
    m_db = db;
    const QByteArray d = encode(db);
    ++m_requestsSent;
    if (mysql_select_db(m_mysql, d.constData()) != 0)
        raise("select_db");
}

QString cMySQL::stat()
{
    ++m_requestsSent;
    const char *t = mysql_stat(m_mysql);
    if (!t || mysql_errno(m_mysql))
        raise("stat");
    return libraryText(t);
}

int cMySQL::thread_id() const
{
    const unsigned long id = mysql_thread_id(m_mysql);
    if (id == 0)
        raise("thread_id");
    return static_cast<int>(id);
}

int cMySQL::thread_safe() const
{
    return mysql_thread_safe() ? 1 : 0;
}
