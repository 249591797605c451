#include "database/cmysql.h"

#include "database/dberror.h"
#include "database/lockretry.h"
#include "database/mysqlresult.h"
#include "database/statementkind.h"
#include "platform/clock.h"
#include "platform/cp949.h"
#include "common/msgbox.h"

#include <QElapsedTimer>
#include <QRandomGenerator>

#include <errmsg.h>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <utility>

using platform::cp949::encode;

namespace {

const char kCharset[] = "euckr";
const char kKeepsLiteralBackslashes[] = "The session keeps NO_BACKSLASH_ESCAPES";

bool isConnectionLost(long err)
{
    return err == CR_SERVER_LOST || err == CR_SERVER_GONE_ERROR; // 2013, 2006
}

// An answer of the server itself, a refusal included (its connections or
// an account's used up: 1040, 1203, 1226), as against the client library's
// own errors for a path that could not be made, was lost or was given up.
bool isServerAnswer(long err)
{
    const bool library = (err >= CR_MIN_ERROR && err <= CR_MAX_ERROR) || (err >= CER_MIN_ERROR && err <= CER_MAX_ERROR);
    return err != 0 && !library;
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
// A session left idle inside a transaction (its workstation frozen, its
// power or its path gone) is ended by the server 10 s before the usual
// wait, 10 s at least: the rows it holds keep another till waiting no
// longer than its own wait, or those 10 s at a shorter one.
// The wait is unsigned: nothing is taken from it before it is 20 at least,
// or a wait under 10 s would fail the whole statement (1690). The other
// two take a year at most, which a server in strict mode refuses to cut
// down by itself (1231).
const char kSessionSetup[] =
    "SET SESSION session_track_system_variables = IF(@@SESSION.session_track_system_variables = '*', '*', "
    "TRIM(LEADING ',' FROM CONCAT(@@SESSION.session_track_system_variables, ',innodb_lock_wait_timeout'))), "
    "SESSION lock_wait_timeout = LEAST(@@SESSION.innodb_lock_wait_timeout, 31536000), "
    "SESSION idle_transaction_timeout = LEAST(GREATEST(@@SESSION.innodb_lock_wait_timeout, 20) - 10, 31536000), "
    "SESSION innodb_lock_wait_timeout = @@SESSION.innodb_lock_wait_timeout";
const char kTrackedWait[] = "innodb_lock_wait_timeout";

// A statement with its waits bounded for itself alone: what the server
// reports of the wait after it is that bound, not the session's.
const char kBoundPrefix[] = "SET STATEMENT ";

// While the server is still at a silent statement, it is asked again this
// often.
constexpr int kAskEveryMsecs = 5000;
// A session the server lists idle has sent its answer; one that has not
// come this long after is lost on the way.
constexpr int kAnswerDueMsecs = 2000;
// An answer that takes longer than this lets the windows repaint, and
// again at this pace while it is awaited.
constexpr qint64 kRepaintAfterMsecs = 500;
constexpr qint64 kRepaintEveryMsecs = 200;
// An idle connection is probed by the operating system after this long,
// then every few seconds: a peer that answers none of them is gone.
constexpr int kProbeIdleSeconds = 10;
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
    const int on = 1, idle = kProbeIdleSeconds, every = kProbeEverySeconds, probes = kProbes;
    const unsigned unanswered = unsigned(idle + every * probes) * 1000;
    setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
    setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle);
    setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &every, sizeof every);
    setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &probes, sizeof probes);
    setsockopt(fd, IPPROTO_TCP, TCP_USER_TIMEOUT, &unanswered, sizeof unanswered);
}

short pollEvents(int status)
{
    short events = 0;
    if (status & MYSQL_WAIT_READ)
        events |= POLLIN;
    if (status & MYSQL_WAIT_WRITE)
        events |= POLLOUT;
    if (status & MYSQL_WAIT_EXCEPT)
        events |= POLLPRI;
    return events;
}

int readyStatus(short revents)
{
    int ready = 0;
    if (revents & (POLLIN | POLLHUP | POLLERR))
        ready |= MYSQL_WAIT_READ;
    if (revents & (POLLOUT | POLLHUP | POLLERR))
        ready |= MYSQL_WAIT_WRITE;
    if (revents & POLLPRI)
        ready |= MYSQL_WAIT_EXCEPT;
    return ready;
}

// Ends the session when the server still has it; one statement, so that
// nothing runs between the look and the end.
QByteArray endSessionSql(const ServerSession &s)
{
    return "BEGIN NOT ATOMIC IF " + s.aliveSql() + " THEN KILL CONNECTION " + QByteArray::number(qulonglong(s.id))
           + "; END IF; END";
}

// The statement that ends a transaction (`end`: its COMMIT or ROLLBACK)
// with the release of the named locks it took, when it took any: one
// statement, so the session is inside the transaction until its locks are
// released. An end that fails rolls back and releases them all the same,
// and then fails as it did.
QByteArray withLocksReleased(const QByteArray &end, const QByteArrayList &locks)
{
    if (locks.isEmpty())
        return end;
    const QByteArray release = "DO RELEASE_LOCK(" + locks.join("), RELEASE_LOCK(") + ')';
    return "BEGIN NOT ATOMIC DECLARE EXIT HANDLER FOR SQLEXCEPTION BEGIN ROLLBACK; " + release + "; RESIGNAL; END; "
           + end + "; " + release + "; END";
}

// A name for the session's own lock: drawn at random, hex only.
QByteArray drawSessionLock()
{
    QByteArray name = "vdz-session-";
    for (int i = 0; i < 4; ++i)
        name += QByteArray::number(QRandomGenerator::system()->generate(), 16).rightJustified(8, '0');
    return name;
}

} // namespace

QByteArray ServerSession::aliveSql() const
{
    // The name is the program's own, hex after its prefix.
    return "IFNULL(IS_USED_LOCK('" + lock + "') = " + QByteArray::number(qulonglong(id)) + ", 0)";
}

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

QString SessionSetupRefusedText(long err, const QString &serverText)
{
    return QStringLiteral("데이터베이스 서버가 접속 설정을 거부하여 사용할 수 없습니다.\r\n\r\n서버의 응답: Error ")
           + QString::number(err) + QStringLiteral(" (") + serverText
           + QStringLiteral(")\r\n\r\n서버 관리자에게 문의해 주세요.");
}

cMySQL::cMySQL()
{
    prepareRecord();
}

cMySQL::~cMySQL()
{
    // The record is freed whether or not it ever connected.
    if (m_mysql)
        closeRecord();
}

void cMySQL::closeRecord()
{
    // The goodbye of a connection already lost would wait on a path that
    // passes nothing: none is sent.
    if (isConnectionLost(long(mysql_errno(m_mysql))))
        ::shutdown(mysql_get_socket(m_mysql), SHUT_RDWR);
    mysql_close(m_mysql);
    m_mysql = nullptr;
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
    // Every request waits on the socket here (await), with no time limit of
    // the library's own.
    mysql_options(m_mysql, MYSQL_OPT_NONBLOCK, nullptr);
}

int cMySQL::await(int status, const std::function<int(int)> &proceed)
{
    QElapsedTimer quiet, since;
    quiet.start();
    since.start();
    // The windows repaint while an answer takes longer than a moment; in
    // work already waiting for what another holds (its next try), at the
    // wait's pace from the start, so a window uncovered between two tries
    // is not left for that moment too.
    qint64 repaintAt = LockRetry::waiting() ? kRepaintEveryMsecs : kRepaintAfterMsecs;
    bool repainted = false;
    qint64 askAt = kAskAfterSilenceMsecs;
    // Into the silence, when a look last reached the session.
    qint64 reachedAt = 0;
    // Once given up, the library needs a few steps to end the call on the
    // shut socket; more would be a fault of its own.
    int stepsLeft = -1;
    while (status != 0) {
        if (stepsLeft >= 0) {
            if (stepsLeft-- == 0)
                break;
            status = proceed(MYSQL_WAIT_READ | MYSQL_WAIT_WRITE);
            continue;
        }
        if (since.elapsed() >= repaintAt) {
            RepaintAwaitingAnswer();
            repainted = true;
            repaintAt = since.elapsed() + kRepaintEveryMsecs;
        }
        pollfd p{mysql_get_socket(m_mysql), pollEvents(status), 0};
        qint64 wait = m_deadline ? m_deadline->remainingTime() : askAt - quiet.elapsed();
        wait = std::clamp<qint64>(std::min(wait, repaintAt - since.elapsed()), 0, INT_MAX);
        const int r = ::poll(&p, 1, int(wait));
        if (r > 0) {
            status = proceed(readyStatus(p.revents));
            quiet.restart();
            askAt = kAskAfterSilenceMsecs;
            reachedAt = 0;
            if (!m_deadline || !m_deadline->hasExpired() || status == 0)
                continue;
        }
        else if (r < 0 && errno == EINTR)
            continue;
        else if (r == 0) {
            if (m_deadline ? !m_deadline->hasExpired() : quiet.elapsed() < askAt)
                continue; // a repaint, or more waiting
            if (!m_deadline) {
                const SilenceLook look = askAfterSilence();
                if (!look.refused)
                    reachedAt = quiet.elapsed();
                const bool believed = !look.refused || quiet.elapsed() - reachedAt < unconfirmedMsecs();
                if (look.askAgainMsecs > 0 && believed) {
                    askAt = quiet.elapsed() + look.askAgainMsecs;
                    continue;
                }
                if (!believed)
                    qWarning("await: every look refused for %lld ms; given up",
                             static_cast<long long>(quiet.elapsed() - reachedAt));
            }
        }
        // Lost: the library ends the call as over a cut connection.
        ::shutdown(mysql_get_socket(m_mysql), SHUT_RDWR);
        stepsLeft = 16;
    }
    if (repainted)
        EndAwaitingAnswer();
    return status;
}

qint64 cMySQL::unconfirmedMsecs() const
{
    // A lone statement may wait for a table, then for a row, each as long
    // as the usual wait.
    const qint64 seconds = m_unconfirmedSeconds > 0 ? m_unconfirmedSeconds
                                                     : std::max(kUnconfirmedSeconds, 2 * m_usualWaitSeconds);
    return seconds * 1000;
}

cMySQL::SilenceLook cMySQL::askAfterSilence()
{
    const SilenceLook lost;
    const SilenceLook refused{kAskEveryMsecs, true};
    if (!m_session.identifiable())
        return lost;
    // A connection for this look alone, none held between looks: a busy
    // server has each of them to spare only for a moment.
    const std::unique_ptr<cMySQL> look = lookingTwin(kLookSeconds);
    if (!look->real_connect(QString(), QString(), QString(), QString(), m_connectPort, QString(), 0, true)) {
        // Refused, the server is there, and may still be at the statement.
        // Out of reach, its session is ended at the next connect.
        return isServerAnswer(look->err_no()) ? refused : lost;
    }
    const QByteArray id = QByteArray::number(qulonglong(m_session.id));
    try {
        // Not listed while alive: it runs as another definer, inside a
        // statement.
        const RecordsetPtr rs = look->real_query(
            QString::fromLatin1("SELECT " + m_session.aliveSql()
                                + " AS alive, p.COMMAND, p.TIME_MS FROM (SELECT 1) AS one LEFT JOIN "
                                  "information_schema.PROCESSLIST AS p ON p.ID = "
                                + id),
            -1);
        if (!rs || rs->Eof() || rs->Fields(0) != QLatin1String("1")) {
            m_sessionEnded = true; // gone already
            return lost;
        }
        if (rs->Fields(1) != QLatin1String("Sleep"))
            return {kAskEveryMsecs, false}; // still at it
        const qint64 idle = qint64(rs->Fields(2).toDouble());
        if (idle < kAnswerDueMsecs)
            return {kAnswerDueMsecs - idle + 1, false}; // its answer may be on the way
    } catch (const DbError &e) {
        // The question refused is an answer too; lost, so is the path.
        return isServerAnswer(e.number()) ? refused : lost;
    }
    // Idle past its answer: whatever may still reach it must do nothing.
    m_sessionEnded = look->endSession(m_session);
    return lost;
}

std::unique_ptr<cMySQL> cMySQL::lookingTwin(int seconds) const
{
    auto twin = std::make_unique<cMySQL>();
    twin->m_host = m_host;
    twin->m_user = m_user;
    twin->m_password = m_password;
    twin->m_db = m_db;
    twin->m_unixSocket = m_unixSocket;
    twin->m_clientFlags = m_clientFlags;
    twin->m_port = m_port;
    twin->m_bare = true;
    twin->m_deadline = QDeadlineTimer(qint64(std::max(1, seconds)) * 1000);
    return twin;
}

bool cMySQL::endSession(const ServerSession &lost)
{
    if (!lost.identifiable())
        return false;
    try {
        real_query(QString::fromLatin1(endSessionSql(lost)), -1);
    } catch (const DbError &e) {
        if (e.number() != 1094) // gone meanwhile
            return false;
    }
    return true;
}

void cMySQL::noteLoss()
{
    if (m_session.known() && !m_sessionEnded)
        m_lostSession = m_session;
}

RecordsetPtr cMySQL::readRows(MYSQL_RES *res)
{
    return makeRecordset(res, [this, res] {
        MYSQL_ROW row = nullptr;
        await(mysql_fetch_row_start(&row, res), [&](int ready) { return mysql_fetch_row_cont(&row, res, ready); });
        if (!row && isConnectionLost(long(mysql_errno(m_mysql))))
            noteLoss();
        return row;
    });
}

void cMySQL::freeResult(MYSQL_RES *res)
{
    // Rows not read yet are read off the connection first.
    await(mysql_free_result_start(res), [res](int ready) { return mysql_free_result_cont(res, ready); });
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
    m_connectRefused = false;

    if (m_recordUsed) { // connecting again: start from a fresh record
        closeRecord();
        prepareRecord();
    }
    m_recordUsed = true;
    m_session = ServerSession();
    m_sessionEnded = false;

    // The connect, its login and the session's first statements, as a whole.
    const std::optional<QDeadlineTimer> outer = m_deadline;
    QDeadlineTimer by(qint64(m_connectTimeout > 0 ? m_connectTimeout : kConnectSeconds) * 1000);
    if (outer && outer->deadline() < by.deadline())
        by = *outer;
    m_deadline = by;

    const QByteArray h = encode(m_host), u = encode(m_user), p = encode(m_password), d = encode(m_db),
                     s = encode(m_unixSocket);
    MYSQL *connected = nullptr;
    const auto connect = [&] {
        return mysql_real_connect_start(&connected, m_mysql, h.constData(), u.constData(), p.constData(),
                                        d.constData(), static_cast<unsigned>(port),
                                        s.isEmpty() ? nullptr : s.constData(),
                                        static_cast<unsigned long>(m_clientFlags));
    };
    await(connect(), [&](int ready) { return mysql_real_connect_cont(&connected, m_mysql, ready); });
    m_connected = connected != nullptr;
    m_transaction = Transaction::None; // a new session has none
    m_boundSeconds = 0;
    m_statementBinlog.reset();
    m_usualWaitSeconds = 0;
    if (m_connected && versionRefused()) {
        m_deadline = outer;
        return false;
    }
    const bool handshaken = m_connected;
    if (m_connected) {
        probeWhenIdle(mysql_get_socket(m_mysql));
        m_connected = setUpSession();
    }
    m_deadline = outer;
    if (m_connected)
        return true;

    const unsigned err = mysql_errno(m_mysql);
    if (handshaken && isServerAnswer(long(err))) {
        // A session without its set-up would wait a day for a table and
        // keep a frozen till's rows for hours: none is taken.
        refuseConnect(SessionSetupRefusedText(long(err), libraryText(mysql_error(m_mysql))));
        return false;
    }
    if (m_reconnecting) {
        // The user met a loss, not a login: no library English in the box.
        m_connectionLost = true;
        logLoss("reconnect", long(err), libraryText(mysql_error(m_mysql)));
        if (!m_noErrMsg && m_tellReconnectFailure && tellLoss())
            MsgPlain(connectMessage(err, true));
        return false;
    }
    const QString description = libraryText(mysql_error(m_mysql)) + QStringLiteral("\r\n\r\n") + connectMessage(err);
    if (!m_noErrMsg)
        MsgPlain(QStringLiteral("Error %1 %2").arg(err).arg(description));
    return false;
}

bool cMySQL::setUpSession()
{
    if (m_bare)
        return true;
    if (!sendQuietly(kSessionSetup))
        return false;
    // The session's own lock, which tells it from any other later on.
    const QByteArray lock = drawSessionLock();
    if (send("SELECT GET_LOCK('" + lock + "', 0)") != 0)
        return false;
    if (MYSQL_RES *res = mysql_use_result(m_mysql)) {
        const RecordsetPtr rs = readRows(res);
        const bool held = rs && !rs->Eof() && rs->Fields(0) == QLatin1String("1");
        m_session = ServerSession{mysql_thread_id(m_mysql), held ? lock : QByteArray()};
        freeResult(res);
    }
    if (mysql_errno(m_mysql) != 0)
        return false;
    if (!m_session.known())
        m_session.id = mysql_thread_id(m_mysql);
    // A session this object lost before, which the server may still hold
    // with its locks: ended now that the server is reached.
    // Tried once: one that the server could not end is left to it (it ends
    // a session idle inside a transaction by itself).
    const std::optional<ServerSession> lost = std::exchange(m_lostSession, std::nullopt);
    if (lost && lost->identifiable()) {
        const QByteArray end = endSessionSql(*lost);
        if (send(end) != 0 && isConnectionLost(long(mysql_errno(m_mysql))))
            return false;
    }
    return true;
}

bool cMySQL::versionRefused()
{
    // From the handshake: no round trip.
    if (serverVersionSupported(mysql_get_server_version(m_mysql)))
        return false;
    refuseConnect(ServerTooOldText(libraryText(mysql_get_server_info(m_mysql))));
    return true;
}

void cMySQL::refuseConnect(const QString &box)
{
    closeRecord();
    prepareRecord();
    m_connected = false;
    m_connectRefused = true;
    // After a loss the user is told this cause, not a network's.
    if (m_reconnecting)
        m_connectionLost = true;
    if (!m_noErrMsg && (!m_reconnecting || tellLoss()))
        MsgPlain(box);
}

bool cMySQL::reconnectAfterLoss(bool tellFailure)
{
    // The server may still hold the old session (and its locks): the
    // connect ends it (setUpSession).
    noteLoss();
    closeRecord();
    prepareRecord();
    m_reconnecting = true;
    m_tellReconnectFailure = tellFailure;
    const bool connected =
        real_connect(QString(), QString(), QString(), QString(), m_connectPort, QString(), 0, m_noErrMsg);
    m_reconnecting = false;
    return connected;
}

int cMySQL::send(const QByteArray &sql, bool lockingRead, bool boundedStatement)
{
    ++m_requestsSent;
    if (m_transaction == Transaction::Open && lockingRead)
        m_lockingReadInTransaction = true;
    int failed = 0;
    await(mysql_real_query_start(&failed, m_mysql, sql.constData(), static_cast<unsigned long>(sql.size())),
          [&](int ready) { return mysql_real_query_cont(&failed, m_mysql, ready); });
    if (failed && isConnectionLost(long(mysql_errno(m_mysql))))
        noteLoss();
    // Only an answer without rows is read whole by now: a result's rows
    // come first, and the library still holds the last answer's report.
    if (!failed && mysql_field_count(m_mysql) == 0 && !boundedStatement)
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
        if (wait && ok && seconds >= 0)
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
    if (send(QByteArray::fromRawData(sql, qstrlen(sql))) != 0)
        return false;
    if (MYSQL_RES *res = mysql_use_result(m_mysql))
        freeResult(res);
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

void cMySQL::beginTransaction(bool readCommitted, bool quietLockConflicts, Scope scope)
{
    m_scope = scope;
    m_lostToReadAgain = false;
    m_lockConflict = false;
    m_wroteInTransaction = false;
    m_keptEitherWay = false;
    m_commitAnswerLost = false;
    m_keptChecks.clear();
    m_lockingReadInTransaction = false;
    m_quietLockConflicts = quietLockConflicts;
    m_boundSeconds = 0;
    m_locksAtEnd.clear();
    m_connectionLost = false;
    // A snapshot has nothing to keep: a connection not made again is a
    // read not made, told as a lone read tells it.
    const bool snapshot = scope != Scope::Writes;
    const auto tellNotRead = [this] {
        if (!m_noErrMsg && tellLoss())
            MsgInfo(LostConnectionNotReadText());
    };
    // No ping ahead: nothing of the transaction is on the server yet, so a
    // first statement that finds the connection lost (an idle time-out) is
    // sent again on a fresh one.
    if (!m_connected && !reconnectAfterLoss(!snapshot)) {
        if (snapshot)
            tellNotRead();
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
        if (send(QByteArray::fromRawData(first, qstrlen(first))) == 0)
            break;
        const long err = static_cast<long>(mysql_errno(m_mysql));
        if (!retried && isConnectionLost(err)) {
            if (reconnectAfterLoss(!snapshot))
                continue;
            if (snapshot)
                tellNotRead();
        } else if (isConnectionLost(err)) {
            m_connectionLost = true;
            logLoss("START TRANSACTION", err, libraryText(mysql_error(m_mysql)));
            if (snapshot)
                tellNotRead();
            else if (tellLoss())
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
    const bool boundedCommit = m_boundSeconds > 0;
    const QByteArrayList locks = std::exchange(m_locksAtEnd, {});
    const QByteArray commit = withLocksReleased(bounded("COMMIT"), locks);
    m_transaction = Transaction::None;
    m_boundSeconds = 0;
    if (send(commit, false, boundedCommit) == 0)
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
    // With locks, the failed end has rolled back and released them itself,
    // unless the server stopped it before its handler could run.
    sendQuietly(withLocksReleased("ROLLBACK", locks).constData());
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
    // The lost session, as the server lists it.
    const ServerSession lost = m_session;
    // As the set-up's answer reported it, and any answer since: a session
    // that waits for no lock (0) waits for nothing here either.
    const qint64 usualWait = qint64(m_usualWaitSeconds) * 1000;
    QElapsedTimer since;
    since.start();
    const auto left = [&] { return usualWait - since.elapsed(); };
    const auto pause = [&](int msecs) {
        const qint64 l = left();
        if (l > 0)
            PauseAwaitingServer(int(std::min<qint64>(msecs, l)));
    };
    bool gone = !lost.known();
    std::optional<LostCommit> outcome;
    while (!outcome && left() > 0) {
        // A connection of its own, none of whose requests outlasts the
        // wait; its boxes stay unshown.
        const std::unique_ptr<cMySQL> probe = lookingTwin(int((left() + 999) / 1000));
        if (!probe->real_connect(QString(), QString(), QString(), QString(), m_connectPort, QString(), 0, true)) {
            pause(kReconnectPauseMsecs);
            continue;
        }
        try {
            // The server may not have noticed the loss: the session ends now,
            // its work rolled back unless committed. Gone from the list, it
            // can commit nothing later.
            if (!gone)
                probe->endSession(lost);
            while (!gone && left() > 0) {
                // Its lock goes once it has ended, its work rolled back or
                // committed. One known by its id alone is waited for
                // until its id is no longer listed.
                const QByteArray alive = lost.identifiable()
                                             ? "SELECT " + lost.aliveSql()
                                             : "SELECT COUNT(*) FROM information_schema.PROCESSLIST WHERE ID = "
                                                   + QByteArray::number(qulonglong(lost.id));
                const RecordsetPtr rs = probe->real_query(QString::fromLatin1(alive), -1);
                gone = rs && !rs->Eof() && rs->Fields(0) == QLatin1String("0");
                if (!gone) {
                    pause(kGoneLookPauseMsecs);
                    // A session inside another definer's trigger refuses
                    // to be ended until it is out.
                    probe->endSession(lost);
                }
            }
            if (gone)
                outcome = kept.judge([&probe](const QString &sql) { return probe->real_query(sql, -1); });
        } catch (const DbError &e) {
            // The new connection failed too: another, while the wait lasts.
            // A server that refused a question gives no verdict, and asking
            // it again would not change that.
            if (gone && !isConnectionLost(e.number()))
                break;
            pause(kReconnectPauseMsecs);
        }
    }
    if (gone)
        m_lostSession.reset();
    EndAwaitingServer();
    return outcome.value_or(LostCommit::Unknown);
}

void cMySQL::rollbackTransaction()
{
    if (m_transaction == Transaction::None)
        return;
    m_transaction = Transaction::None;
    m_boundSeconds = 0;
    sendQuietly(withLocksReleased("ROLLBACK", std::exchange(m_locksAtEnd, {})).constData());
}

void cMySQL::releaseAtEnd(const QString &lockName)
{
    if (m_transaction != Transaction::None)
        m_locksAtEnd.append(encode(lockName));
}

void cMySQL::boundLockWaits(int seconds)
{
    if (m_transaction == Transaction::Open && (m_boundSeconds <= 0 || seconds < m_boundSeconds))
        m_boundSeconds = std::max(1, seconds);
}

bool cMySQL::statementBinlog()
{
    if (!m_statementBinlog) {
        static const char sql[] = "SELECT @@log_bin = 1 AND @@binlog_format = 'STATEMENT'";
        bool statement = false;
        if (send(QByteArray::fromRawData(sql, sizeof sql - 1)) == 0) {
            if (MYSQL_RES *res = mysql_use_result(m_mysql)) {
                const RecordsetPtr rs = readRows(res);
                statement = rs && !rs->Eof() && rs->Fields(0) == QLatin1String("1");
                freeResult(res);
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
        int failed = 0;
        await(mysql_ping_start(&failed, m_mysql), [&](int ready) { return mysql_ping_cont(&failed, m_mysql, ready); });
        if (failed == 0)
            return true;
    }
    return reconnectAfterLoss();
}

RecordsetPtr cMySQL::query(const QString &SQL, long quietError, int boundSeconds, bool quietLockConflicts)
{
    // What the statement is, known once from its text as written, before
    // any bound goes in front of it.
    const QByteArray plain = encode(SQL);
    const bool read = isReadStatement(plain);
    const bool locking = read && isLockingRead(plain);
    const QByteArray bytes = bounded(plain, boundSeconds);
    const bool boundedStatement = bytes.size() != plain.size();
    m_affectedRows = -1;
    m_refusedQuietly = false;
    if (m_transaction == Transaction::None)
        m_lockConflict = false; // a statement sent alone tells its own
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
        } else if (send(bytes, locking, boundedStatement) != 0) {
            err = mysql_errno(m_mysql);
            description = libraryText(mysql_error(m_mysql));
        } else if (MYSQL_RES *res = mysql_use_result(m_mysql)) {
            // The rows go straight into the table as they arrive: a large
            // answer is not held twice, once by the library and once here.
            try {
                RecordsetPtr rs = readRows(res);
                err = mysql_errno(m_mysql); // a failure that cut the rows short
                if (err == 0) {
                    m_lastFields = static_cast<int>(mysql_num_fields(res));
                    m_lastRows = low32(mysql_num_rows(res));
                    m_affectedRows = m_lastRows;
                    freeResult(res);
                    return rs;
                }
                description = libraryText(mysql_error(m_mysql));
            } catch (const DbError &e) {
                err = e.number();
                description = e.description();
            }
            freeResult(res);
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
                // Nothing was read: one box says so, never an empty answer
                // (a server that refused the new session has said why).
                if (!m_connectRefused && !m_noErrMsg && tellLoss())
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
            if (quietLockConflicts && !inScope) {
                m_lockConflict = true; // the caller tries again, then says it once
                return nullptr;
            }
            MsgInfo(read ? LockConflictReadText() : LockConflictText());
            return nullptr;
        }
        if (lost) {
            logLoss("query", err, description);
            // A snapshot whose caller reads it again from its start: that
            // read tells, if it fails too.
            if (scopeOnlyRead && m_scope == Scope::SnapshotReadAgain) {
                m_lostToReadAgain = true;
                return nullptr;
            }
            // Told in Korean, as the server keeps it: nothing of a scope
            // (its COMMIT never went); a change alone may have been kept or
            // not; a read that met the loss twice read nothing.
            m_connectionLost = true;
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
    const bool read = isReadStatement(bytes);
    const bool locking = read && isLockingRead(bytes);
    if (m_transaction == Transaction::Open && !read)
        m_wroteInTransaction = true;
    const QByteArray sent = bounded(bytes);
    m_affectedRows = -1;
    if (!holdBackslashEscapes()) {
        if (mysql_errno(m_mysql) == 0)
            throw DbError(CR_UNKNOWN_ERROR, QStringLiteral("cMysql::real_query"),
                          QString::fromLatin1(kKeepsLiteralBackslashes));
        raise("real_query");
    }
    if (send(sent, locking, sent.size() != bytes.size()) != 0)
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
        rs = readRows(res);
        if (mysql_errno(m_mysql) != 0)
            raise("real_query");
    } catch (...) {
        freeResult(res);
        throw;
    }
    m_lastFields = static_cast<int>(mysql_num_fields(res));
    m_lastRows = low32(mysql_num_rows(res));
    m_affectedRows = m_lastRows;
    freeResult(res);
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
    int failed = 0;
    await(mysql_ping_start(&failed, m_mysql), [&](int ready) { return mysql_ping_cont(&failed, m_mysql, ready); });
    if (failed != 0) {
        if (isConnectionLost(long(mysql_errno(m_mysql))))
            noteLoss();
        raise("ping");
    }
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
