/*
 * Checks that sqlscript::ServerBatch turns a script with client-side DELIMITER lines into one
 * batch the server can take. Each DELIMITER line is dropped, and a statement ended by the chosen
 * delimiter ends with a semicolon instead. Text without such lines comes back unchanged.
 */
#include "database/sqlscript.h"

#include <gtest/gtest.h>

TEST(SqlScriptTest, DelimiterLinesGoAndTheirDelimiterEndsAStatementWithASemicolon)
{
    struct {
        const char *name;
        const char *script;
        const char *batch;
    } cases[] = {
        {"plain statements stay as they are", "CREATE TABLE t (a INT);\nINSERT INTO t VALUES (1);\n",
         "CREATE TABLE t (a INT);\nINSERT INTO t VALUES (1);\n"},
        {"a trigger body keeps its semicolons",
         "DELIMITER //\nCREATE TRIGGER x AFTER INSERT ON t FOR EACH ROW\nBEGIN\n  SET @a = 1;\nEND//\nDELIMITER ;\n"
         "SELECT 1;",
         "CREATE TRIGGER x AFTER INSERT ON t FOR EACH ROW\nBEGIN\n  SET @a = 1;\nEND;\nSELECT 1;"},
        {"any case, any delimiter, blanks around it", "delimiter $$\nSELECT 2 $$  \n  DELIMITER ;\nSELECT 3;\n",
         "SELECT 2 ;\nSELECT 3;\n"},
        {"the word inside a statement is no command", "SELECT 'DELIMITER //';\n", "SELECT 'DELIMITER //';\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Blanks before the delimiter stay, so "SELECT 2 $$" becomes "SELECT 2 ;", and a DELIMITER
        // inside a quoted string is left alone.
        EXPECT_EQ(sqlscript::ServerBatch(QByteArray(c.script)), QByteArray(c.batch));
    }
}
