#include "database/lockretry.h"

#include "database/dberror.h"
#include "database/dbtransaction.h"
#include "database/modmysqlfunc.h"

#include <QThread>

#include <algorithm>
#include <utility>

namespace {

LockRetryView *g_view = nullptr;
thread_local LockRetry *t_innermost = nullptr;

// A try that gave up at once (a deadlock the server broke) leaves the
// other side this long to get on before the next.
constexpr qint64 kShortestTryMsecs = 200;

void pauseFor(int msecs)
{
    if (g_view)
        g_view->pause(msecs);
    else if (msecs > 0)
        QThread::msleep(static_cast<unsigned long>(msecs));
}

} // namespace

void SetLockRetryView(LockRetryView *view)
{
    g_view = view;
}

void PauseAwaitingServer(int msecs)
{
    if (g_view)
        g_view->awaitServer(msecs);
    else if (msecs > 0)
        QThread::msleep(static_cast<unsigned long>(msecs));
}

void EndAwaitingServer()
{
    if (g_view)
        g_view->ended();
}

void RepaintAwaitingAnswer()
{
    if (g_view)
        g_view->stillAwaitingAnswer();
}

void EndAwaitingAnswer()
{
    if (g_view)
        g_view->answered();
}

QString LockConflictText()
{
    return QStringLiteral("다른 작업과 겹쳐 아무것도 저장하지 않았습니다.\r\n"
                          "잠시 후 다시 하십시오.");
}

QString LockConflictReadText()
{
    return QStringLiteral("다른 작업과 겹쳐 자료를 읽지 못했습니다.\r\n"
                          "잠시 후 다시 하십시오.");
}

QString LostConnectionNotSavedText()
{
    return QStringLiteral("데이터베이스 서버와의 연결이 끊어져 아무것도 저장하지 않았습니다.\r\n"
                          "다시 하십시오.");
}

QString LostConnectionUnknownText()
{
    return QStringLiteral("데이터베이스 서버와의 연결이 끊어져 저장되었는지 확인하지 못했습니다.\r\n"
                          "목록을 다시 조회하여 확인한 후에 다시 입력하십시오.");
}

QString LostConnectionNotReadText()
{
    return QStringLiteral("데이터베이스 서버와의 연결이 끊어져 자료를 읽지 못했습니다.\r\n"
                          "네트워크 연결을 확인한 후 다시 조회하십시오.");
}

LockRetry::LockRetry() : m_outer(t_innermost)
{
    if (m_outer)
        m_outer->m_inner = this;
    t_innermost = this;
    m_started.start();
    m_lastTry.start();
}

LockRetry::~LockRetry()
{
    // Out of the chain wherever it stands in it.
    if (m_outer)
        m_outer->m_inner = m_inner;
    if (m_inner)
        m_inner->m_outer = m_outer;
    else
        t_innermost = m_outer;
    if (m_waiting && g_view)
        g_view->ended();
}

QString TakeRowAtOnce(const QString &lockingRead)
{
    const RecordsetPtr rs = TakeRowAtOnceRead(lockingRead);
    return rs->Eof() ? QString() : rs->Fields(0);
}

RecordsetPtr TakeRowAtOnceRead(const QString &lockingRead)
{
    LockRetry *retry = t_innermost;
    if (retry)
        retry->m_heldAt = lockingRead;
    RecordsetPtr rs;
    if (OpenRecordset(rs, lockingRead + QStringLiteral(" NOWAIT")) < 0 || !rs)
        throw DbError(DbError::ObjectNotSet, QStringLiteral("GetSQLValue"),
                      QStringLiteral("Object variable or With block variable not set"));
    if (retry)
        retry->m_heldAt.clear();
    return rs;
}

qint64 LockRetry::remainingMsecs()
{
    if (m_usualWaitSeconds < 0) {
        // As the server reports it with its answers: no round trip. Not
        // known, no session is set up (lost, and not made again): whatever
        // held the work up has nothing left to wait for.
        const cMySQL *c = g_oMySQL[0].get();
        m_usualWaitSeconds = c ? c->usualWaitSeconds() : 0;
    }
    return qint64(m_usualWaitSeconds) * 1000 - m_started.elapsed();
}

int LockRetry::secondsLeft()
{
    return int(std::max<qint64>(1, (remainingMsecs() + 999) / 1000));
}

bool LockRetry::waiting()
{
    for (const LockRetry *r = t_innermost; r; r = r->m_outer)
        if (r->m_waiting)
            return true;
    return false;
}

int TryAgainWaitSeconds()
{
    LockRetry *retry = t_innermost;
    return retry && retry->m_triedAgain ? retry->secondsLeft() : 0;
}

bool LockRetry::timeLeft()
{
    if (!m_expired && remainingMsecs() <= 0)
        m_expired = true;
    return !m_expired;
}

void LockRetry::restart()
{
    m_started.restart();
    m_lastTry.restart();
    m_heldAt.clear();
    m_expired = false;
    m_triedAgain = false;
}

bool LockRetry::again()
{
    if (m_expired)
        return false;
    if (!m_heldAt.isEmpty()) {
        const QString row = std::exchange(m_heldAt, QString());
        const bool got = waitFor(row);
        m_lastTry.restart();
        return got;
    }
    const qint64 left = remainingMsecs();
    if (left <= 0) {
        m_expired = true;
        return false;
    }
    m_waiting = true;
    const qint64 took = m_lastTry.elapsed();
    pauseFor(int(std::min(left, took < kShortestTryMsecs ? kShortestTryMsecs - took : qint64(0))));
    m_lastTry.restart();
    m_triedAgain = true;
    return true;
}

bool LockRetry::waitFor(const QString &lockingRead)
{
    // In slices of a back-office wait, so that the windows repaint between
    // them; each slice holds nothing but the row it asks for.
    for (;;) {
        const qint64 left = remainingMsecs();
        if (left <= 0) {
            m_expired = true;
            return false;
        }
        const int slice = int(std::min<qint64>(BackOfficeLockWaitSeconds(), (left + 999) / 1000));
        bool conflict = false;
        bool got = false;
        {
            DbTransaction tx(DbTransaction::Contended);
            DbTransaction::boundWaitsOfOpenScope(slice);
            try {
                GetSQLValue(lockingRead);
            } catch (const DbError &) {
                // A failed read has shown its box (once the scope ends), or the slice ran out.
            }
            got = tx.ok();
            tx.rollback();
            conflict = tx.lockConflict();
        }
        if (got) {
            m_triedAgain = true;
            return true;
        }
        if (!conflict)
            return false;
        m_waiting = true;
        pauseFor(0);
    }
}
