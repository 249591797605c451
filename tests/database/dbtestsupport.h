#pragma once

#include "database/modmysqlfunc.h"
#include "platform/messagebox.h"
#include "support/testdb.h"

#include <QThread>

#include <gtest/gtest.h>

#include <thread>

// A fresh empty database, connection 0 opened on it through DBInit, and
// every box recorded.
class ConnectedTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        VDZ_REQUIRE_DB(db);
        ASSERT_TRUE(DBInit(TestDatabase::host(), TestDatabase::user(), TestDatabase::password(), db.name(),
                           QString(), false, TestDatabase::port()))
            << rec->lastText().toStdString();
        rec->shown.clear();
    }
    void TearDown() override { DBClose(); }

    // Ends the session of connection 0 from the outside, as an idle
    // timeout or a restarted server would.
    void killSession()
    {
        const int id = g_oMySQL[0]->thread_id();
        ASSERT_TRUE(db.exec("KILL " + QByteArray::number(id))) << db.error().toStdString();
        QThread::msleep(50);
    }

    TestDatabase db{TestDatabase::Empty};
    platform::ScopedMessageRecorder rec;
};

// Kills a session from another connection after a delay, while this
// thread waits for a statement on it.
class DelayedKill {
public:
    DelayedKill(unsigned long threadId, int delayMs)
        : m_thread([threadId, delayMs] {
              QThread::msleep(static_cast<unsigned long>(delayMs));
              MYSQL *m = mysql_init(nullptr);
              const QByteArray user = TestDatabase::user().toUtf8(), pw = TestDatabase::password().toUtf8();
              if (mysql_real_connect(m, "127.0.0.1", user.constData(), pw.constData(), nullptr,
                                     static_cast<unsigned>(TestDatabase::port()), nullptr, 0)) {
                  const QByteArray kill = "KILL " + QByteArray::number(static_cast<qulonglong>(threadId));
                  mysql_query(m, kill.constData());
              }
              mysql_close(m);
          })
    {
    }
    ~DelayedKill() { m_thread.join(); }

private:
    std::thread m_thread;
};
