#include "messaging/daytimereply.h"
#include "messaging/frmsynctime.h"
#include "messaging/systemclock.h"
#include "platform/messagebox.h"
#include "support/loopbacklineserver.h"
#include "support/scopedtimezone.h"
#include "support/socketfolder.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusError>
#include <QPointer>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>

using messaging::FrmSyncTime;
using messaging::parseDaytimeReply;

namespace {

QDateTime local(int y, int mo, int d, int h, int mi, int s)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::LocalTime);
}

} // namespace

// The reply is local time as it stands: in Seoul, nine hours off UTC, a
// reading taken as UTC and converted would be nine hours wrong.
TEST(DaytimeReply, ReadsTheReplyAsLocalDateAndTime)
{
    ScopedSeoulTime seoul;
    ASSERT_EQ(ScopedTimeZone::offsetOn(QDate(2005, 4, 8)), ScopedSeoulTime::kOffsetSeconds);
    const QDateTime juneUtc(QDate(2026, 6, 15), QTime(3, 0), Qt::UTC);
    struct Case {
        const char *reply;
        QDateTime expected; // invalid: the reply does not parse
    } cases[] = {
        {"Fri Apr 08 14:11:55 2005", local(2005, 4, 8, 14, 11, 55)},
        {"Fri APR 08 14:11:55 2005\r\n", local(2005, 4, 8, 14, 11, 55)},
        {"Fri aPr 08 14:11:55 2005", local(2005, 4, 8, 14, 11, 55)},
        {"Tue Dec 31 23:59:59 2024", local(2024, 12, 31, 23, 59, 59)},
        {"Fri Apr  8 14:11:55 2005\r\n", local(2005, 4, 8, 14, 11, 55)}, // blank-padded day
        {"Sat Jan 01 00:00:00 2000\n", local(2000, 1, 1, 0, 0, 0)},
        // An unknown month name keeps the month of the current UTC date.
        {"Fri Avr 08 14:11:55 2005", local(2005, 6, 8, 14, 11, 55)},
        {"Fri Avr 31 14:11:55 2005", QDateTime()}, // ... and June has no 31st
        {"", QDateTime()},
        {"\r\n", QDateTime()},
        {"Fri Apr 08 2005", QDateTime()},
        {"Fri Apr 08 14:11 2005", QDateTime()},
        {"Fri Apr 08 14.11.55 2005", QDateTime()},
        {"Fri Apr 08 4:11:55 2005", QDateTime()},
        {"Fri Apr xx 14:11:55 2005", QDateTime()},
        {"Fri Apr 08 14:11:55 yyyy", QDateTime()},
        {"Fri Apr 31 14:11:55 2005", QDateTime()},
        {"Fri Apr 08 24:00:00 2005", QDateTime()},
        {"Fri Apr 08 14:60:55 2005", QDateTime()},
        {"Fri Apr 08 14:11:55 2005 extra", QDateTime()},
        // Another common Daytime format, which is not the one we read.
        {"61047 26-06-15 03:00:00 50 0 0  89.2 UTC(NIST) *", QDateTime()},
    };
    for (const Case &c : cases) {
        const std::optional<QDateTime> got = parseDaytimeReply(QString::fromLatin1(c.reply), juneUtc);
        if (c.expected.isValid()) {
            ASSERT_TRUE(got.has_value()) << c.reply;
            EXPECT_EQ(*got, c.expected) << c.reply;
            EXPECT_EQ(got->time(), c.expected.time()) << c.reply;
            EXPECT_EQ(got->timeSpec(), Qt::LocalTime) << c.reply;
        } else {
            EXPECT_FALSE(got.has_value()) << c.reply;
        }
    }
}

TEST(SyncTime, SetsTheClockFromAReplyThatArrivesInPieces)
{
    ScopedSeoulTime seoul;
    ASSERT_EQ(ScopedTimeZone::offsetOn(QDate(2005, 4, 8)), ScopedSeoulTime::kOffsetSeconds);
    platform::ScopedMessageRecorder boxes;
    struct Case {
        QList<QByteArray> pieces;
        QDateTime expected;
    } cases[] = {
        {{"Fri Apr 08 14:11:55 2005\r\n"}, local(2005, 4, 8, 14, 11, 55)},
        {{"Fri Ap", "r  8 14:1", "1:55 20", "05\r\n"}, local(2005, 4, 8, 14, 11, 55)},
        {{"Mon Feb 29 ", "06:07:08 ", "2016"}, local(2016, 2, 29, 6, 7, 8)},
    };
    for (const Case &c : cases) {
        LoopbackLineServer server(c.pieces);
        messaging::RecordingSystemClock clock;
        FrmSyncTime sync(QStringLiteral("127.0.0.1"), server.port(), &clock);
        QSignalSpy done(&sync, &FrmSyncTime::finished);
        sync.SyncTime();
        EXPECT_TRUE(sync.isPending());
        ASSERT_TRUE(done.wait(20000));
        EXPECT_EQ(server.piecesSent(), c.pieces.size());
        ASSERT_EQ(clock.set.size(), 1);
        EXPECT_EQ(clock.set[0], c.expected);
        EXPECT_EQ(clock.set[0].time(), c.expected.time());
        EXPECT_FALSE(sync.isPending());
    }
    EXPECT_TRUE(boxes->shown.isEmpty());
}

TEST(SyncTime, LeavesTheClockAloneAndSilentWhenNothingUsableComes)
{
    platform::ScopedMessageRecorder boxes;
    messaging::ScopedClockRecorder processClock;

    // Replies that do not read as a date and time, an empty one (one empty
    // piece: the server closes without a word), and one far too long to be a
    // Daytime line.
    const QList<QList<QByteArray>> replies = {
        {"61047 26-06-15 03:00:00 50 0 0  89.2 UTC(NIST) *\r\n"},
        {QByteArray()},
        {QByteArray(700, 'x'), QByteArray(700, 'y'), "Fri Apr 08 14:11:55 2005"},
    };
    for (const QList<QByteArray> &pieces : replies) {
        LoopbackLineServer server(pieces);
        FrmSyncTime sync(QStringLiteral("127.0.0.1"), server.port());
        QSignalSpy done(&sync, &FrmSyncTime::finished);
        sync.SyncTime();
        ASSERT_TRUE(done.wait(20000));
    }

    // Nobody listens on the port.
    quint16 closedPort;
    {
        QTcpServer probe;
        probe.listen(QHostAddress::LocalHost, 0);
        closedPort = probe.serverPort();
    }
    FrmSyncTime refused(QStringLiteral("127.0.0.1"), closedPort);
    QSignalSpy done(&refused, &FrmSyncTime::finished);
    refused.SyncTime();
    ASSERT_TRUE(done.wait(20000));
    EXPECT_FALSE(refused.isPending());

    EXPECT_TRUE(processClock->set.isEmpty());
    EXPECT_TRUE(boxes->shown.isEmpty());
}

TEST(SyncTime, ClosingTheWindowMidwayDropsTheConnectionAndTheReply)
{
    // The server sends half a reply and holds the line open.
    LoopbackLineServer server({"Fri Apr 08 "}, /*closeAfter=*/false);
    messaging::RecordingSystemClock clock;
    auto sync = std::make_unique<FrmSyncTime>(QStringLiteral("127.0.0.1"), server.port(), &clock);
    sync->SyncTime();
    ASSERT_TRUE(QTest::qWaitFor([&] { return sync->received() == "Fri Apr 08 "; }, 20000));

    sync.reset(); // the send window closes
    ASSERT_TRUE(QTest::qWaitFor([&] { return server.clientsGone() == 1; }, 20000));

    // endsync on a live object does the same and a new SyncTime starts afresh.
    LoopbackLineServer second({"Fri Apr 08 "}, false);
    FrmSyncTime again(QStringLiteral("127.0.0.1"), second.port(), &clock);
    again.SyncTime();
    ASSERT_TRUE(QTest::qWaitFor([&] { return second.piecesSent() == 1; }, 20000));
    again.endsync();
    EXPECT_FALSE(again.isPending());
    // The server saw the line dropped: no reply can complete any more.
    ASSERT_TRUE(QTest::qWaitFor([&] { return second.clientsGone() == 1; }, 20000));
    QCoreApplication::processEvents();
    EXPECT_TRUE(clock.set.isEmpty());
}

// --- setting the clock through the time service -----------------------------

namespace {

// Stands in for timedated on a private bus.
class FakeTimedated : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.timedate1")
public:
    bool refuse = false;
    struct Call {
        qlonglong usec;
        bool relative;
        bool interactive;
    };
    QList<Call> calls;

public slots:
    void SetTime(qlonglong usec_utc, bool relative, bool interactive)
    {
        calls.append({usec_utc, relative, interactive});
        if (refuse)
            sendErrorReply(QStringLiteral("org.freedesktop.DBus.Error.InteractiveAuthorizationRequired"),
                           QStringLiteral("Interactive authentication required."));
    }
};

// A value in a bus address: bytes other than letters, digits and -_/.*
// escaped as %XX (a clone's folder may have Korean letters or spaces).
QString busAddressValue(const QString &value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value, "/*", "~"));
}

// A dbus-daemon of our own, so no test talks to the machine's system bus.
// Its socket goes in a folder of the tests' (through a short link when the
// path would not fit in a socket path, see SocketFolder).
class PrivateBus {
public:
    PrivateBus()
    {
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty())
            return;
        installed = true;
        const QString socket = QStringLiteral("/bus");
        if (!m_dir.isValid()) {
            failure = QStringLiteral("no folder for its socket");
            return;
        }
        m_process.start(daemon, {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                 QStringLiteral("--print-address=1"),
                                 QStringLiteral("--address=unix:path=") + busAddressValue(m_dir.path() + socket)});
        // One that cannot start (its socket refused, say) ends at once:
        // no waiting for an address it will never print.
        if (!QTest::qWaitFor(
                [this] { return m_process.canReadLine() || m_process.state() == QProcess::NotRunning; }, 20000)) {
            failure = QStringLiteral("dbus-daemon gave no address within 20 s");
            return;
        }
        if (m_process.canReadLine()) {
            address = QString::fromLatin1(m_process.readLine().trimmed());
            return;
        }
        const QString said = QString::fromLocal8Bit(m_process.readAllStandardError()).trimmed();
        failure = QStringLiteral("dbus-daemon did not start: ") + (said.isEmpty() ? m_process.errorString() : said);
    }
    ~PrivateBus()
    {
        QDBusConnection::disconnectFromBus(QStringLiteral("h5b-service"));
        QDBusConnection::disconnectFromBus(QStringLiteral("h5b-client"));
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    bool installed = false;
    QString address;
    QString failure; // why an installed dbus-daemon gave no bus

private:
    SocketFolder m_dir{4};
    QProcess m_process;
};

} // namespace

TEST(SystemClock, AsksTheTimeServiceWithoutAPasswordPrompt)
{
    // The service takes UTC: Seoul's 14:11:55 is 05:11:55 UTC.
    ScopedSeoulTime seoul;
    ASSERT_EQ(ScopedTimeZone::offsetOn(QDate(2005, 4, 8)), ScopedSeoulTime::kOffsetSeconds);
    PrivateBus bus;
    if (!bus.installed)
        GTEST_SKIP() << "dbus-daemon is not installed";
    ASSERT_FALSE(bus.address.isEmpty()) << bus.failure.toStdString();
    QDBusConnection serviceSide = QDBusConnection::connectToBus(bus.address, QStringLiteral("h5b-service"));
    ASSERT_TRUE(serviceSide.isConnected());
    FakeTimedated service;
    ASSERT_TRUE(serviceSide.registerObject(QStringLiteral("/org/freedesktop/timedate1"), &service,
                                           QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(serviceSide.registerService(QStringLiteral("org.freedesktop.timedate1")));

    QDBusConnection clientSide = QDBusConnection::connectToBus(bus.address, QStringLiteral("h5b-client"));
    messaging::TimedatedClock clock(clientSide);
    QSignalSpy answers(&clock, &messaging::TimedatedClock::answered);
    const QDateTime when = local(2005, 4, 8, 14, 11, 55);
    clock.setLocalDateTime(when);
    ASSERT_TRUE(QTest::qWaitFor([&] { return answers.size() == 1; }, 20000));
    EXPECT_EQ(answers[0][0].toBool(), true);
    ASSERT_EQ(service.calls.size(), 1);
    EXPECT_EQ(service.calls[0].usec, Q_INT64_C(1112937115) * 1000000);
    EXPECT_FALSE(service.calls[0].relative);
    EXPECT_FALSE(service.calls[0].interactive);

    // A refusal is taken quietly.
    platform::ScopedMessageRecorder boxes;
    service.refuse = true;
    clock.setLocalDateTime(when);
    ASSERT_TRUE(QTest::qWaitFor([&] { return answers.size() == 2; }, 20000));
    EXPECT_EQ(answers[1][0].toBool(), false);
    EXPECT_EQ(service.calls.size(), 2);
    EXPECT_TRUE(boxes->shown.isEmpty());

    // No time service on the bus at all: nothing happens either.
    serviceSide.unregisterService(QStringLiteral("org.freedesktop.timedate1"));
    clock.setLocalDateTime(when);
    ASSERT_TRUE(QTest::qWaitFor([&] { return answers.size() == 3; }, 20000));
    EXPECT_EQ(answers[2][0].toBool(), false);
    EXPECT_EQ(service.calls.size(), 2);
    EXPECT_TRUE(boxes->shown.isEmpty());
}

#include "synctime_test.moc"
