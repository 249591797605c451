#include "support/testdb.h"

#include <gtest/gtest.h>

// The suite's server is up, databases are made fresh and speak euckr.
TEST(TestServer, FreshDatabaseWithSchema)
{
    TestDatabase db;
    VDZ_REQUIRE_DB(db);
    EXPECT_EQ(db.value("SELECT @@character_set_database"), QByteArray("euckr"));
}
