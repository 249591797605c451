#pragma once

// Header only, with testdb: whether a further workstation can take a row
// lock right now.
#include "support/testdb.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

// The session locks lockingRead's rows (SELECT ... FOR UPDATE) waiting at
// most `seconds`, then lets go. Success when it got them: a row the other
// side still held would end the wait with 1205 once the seconds are up.
inline ::testing::AssertionResult locksAtOnce(TestDatabase &session, const QByteArray &lockingRead, int seconds = 3)
{
    if (!session.exec("SET SESSION innodb_lock_wait_timeout = " + QByteArray::number(seconds))
        || !session.exec("START TRANSACTION"))
        return ::testing::AssertionFailure() << session.error().toStdString();
    QElapsedTimer t;
    t.start();
    const bool locked = session.exec(lockingRead);
    const qint64 waited = t.elapsed();
    const QString error = session.error();
    session.exec("ROLLBACK");
    if (!locked)
        return ::testing::AssertionFailure() << lockingRead.constData() << " after " << waited
                                             << " ms: " << error.toStdString();
    return ::testing::AssertionSuccess() << "locked in " << waited << " ms";
}
