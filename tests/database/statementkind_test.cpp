/*
 * Table-driven checks of two classifiers over raw SQL text: isReadStatement, which tells whether a
 * statement may be repeated, and isLockingRead, which picks out reads that hold locks.
 */
#include "database/statementkind.h"

#include <gtest/gtest.h>

TEST(StatementKindTest, OnlyPlainReadsMayBeRepeated)
{
    struct {
        const char *sql;
        bool read;
    } cases[] = {
        {"SELECT 1", true},
        {"  select code FROM t", true},
        {"(SELECT 1) UNION (SELECT 2)", true},
        {"SHOW TABLES", true},
        {"DESC t_customer", true},
        {"/* list */ SELECT 1", true},
        {"-- note\nSELECT 1", true},
        {"EXPLAIN SELECT 1", true},
        {"INSERT INTO t VALUES (1)", false},
        {"UPDATE t SET a = 1", false},
        {"DELETE FROM t", false},
        {"REPLACE INTO t VALUES (1)", false},
        {"SELECTED_ROWS()", false},
        {"/*!40101 SET x = 1 */", false},
        {"", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(isReadStatement(QByteArray(c.sql)), c.read) << c.sql;
}

// A read that takes locks (rows, or a named lock) holds what another
// session may wait for; one that locks nothing only reads.
TEST(StatementKindTest, OnlyReadsThatTakeLocksAreLockingReads)
{
    const struct {
        const char *sql;
        bool locking;
    } cases[] = {
        {"SELECT code FROM office WHERE code = 2 FOR UPDATE", true},
        {"select code from office where code = 2\n  for   update", true},
        {"SELECT code FROM t_customer WHERE code IN (1, 2) FOR SHARE", true},
        {"SELECT code FROM t LOCK IN SHARE MODE", true},
        {"SELECT code FROM t FOR UPDATE SKIP LOCKED", true},
        {"SELECT SUM(spoint) FROM t_sale GROUP BY c_office", false},
        {"SELECT GET_LOCK('code', 5)", true},
        {"SELECT IS_USED_LOCK('code')", false},
        {"UPDATE t SET a = 1", false},
        {"INSERT INTO t SELECT * FROM u FOR UPDATE", false},
    };
    // INSERT ... SELECT ... FOR UPDATE is no locking read because it is no read at all.
    // IS_USED_LOCK only asks about a named lock, while GET_LOCK takes one.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sql);
        EXPECT_EQ(isLockingRead(QByteArray(c.sql)), c.locking);
    }
}
