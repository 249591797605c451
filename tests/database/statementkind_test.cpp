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
