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
// DBClose() in TearDown.
inline ::testing::AssertionResult connectTestDatabase(const TestDatabase &db,
                                                      platform::RecordingMessageBoxService &boxes)
{
    if (!db.ok())
        return ::testing::AssertionFailure() << db.error().toStdString();
    if (!DBInit(TestDatabase::host(), TestDatabase::user(), TestDatabase::password(), db.name(), QString(), false,
                TestDatabase::port()))
        return ::testing::AssertionFailure() << boxes.lastText().toStdString();
    boxes.shown.clear();
    return ::testing::AssertionSuccess();
}
