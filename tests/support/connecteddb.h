#pragma once

// Header only: vdz_testsupport does not link the database layer; the tests
// that include this do.
#include "database/modmysqlfunc.h"
#include "platform/messagebox.h"
#include "support/testdb.h"

#include <gtest/gtest.h>

// Opens connection 0 on the test database through DBInit, as a login does,
// then forgets the boxes the connect showed. A database that could not be
// made, or a refused connect, fails with its reason (for the connect, the
// last box). In SetUp: ASSERT_TRUE(connectTestDatabase(db, *boxes));
// DBClose() in TearDown. port: another way to the server (a relay's, say);
// secondHost: DBInit's, for reads on a second connection.
inline ::testing::AssertionResult connectTestDatabase(const TestDatabase &db,
                                                      platform::RecordingMessageBoxService &boxes,
                                                      int port = TestDatabase::port(),
                                                      const QString &secondHost = QString())
{
    if (!db.ok())
        return ::testing::AssertionFailure() << db.error().toStdString();
    if (port == 0)
        return ::testing::AssertionFailure() << "no port to connect to";
    if (!DBInit(TestDatabase::host(), TestDatabase::user(), TestDatabase::password(), db.name(), secondHost, false,
                port))
        return ::testing::AssertionFailure() << boxes.lastText().toStdString();
    boxes.shown.clear();
    return ::testing::AssertionSuccess();
}
