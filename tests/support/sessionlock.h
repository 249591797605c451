#pragma once

// Header only: a session of the program seen from a test's own connection
// by the named lock it holds for its whole life (ServerSession::lock).
#include "support/testdb.h"

#include <QByteArray>

// Whether the session is still on the server.
inline bool sessionHolds(TestDatabase &db, const QByteArray &lock)
{
    return db.value("SELECT IS_USED_LOCK('" + lock + "') IS NOT NULL") == "1";
}

// Waits until the session has ended, its work rolled back and its rows let
// go: the server gives its lock the moment it is let go of, and the test
// hands it back at once. False when the session did not end within
// `seconds`.
inline bool sessionEnds(TestDatabase &db, const QByteArray &lock, int seconds = 60)
{
    const bool ended = db.value("SELECT GET_LOCK('" + lock + "', " + QByteArray::number(seconds) + ")") == "1";
    if (ended)
        db.value("SELECT RELEASE_LOCK('" + lock + "')");
    return ended;
}
