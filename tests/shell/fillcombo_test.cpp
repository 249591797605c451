/*
 * Checks FillCombo against a local_office table in the test database. Each call clears the combo
 * and adds an extra first item when the fourth argument is true. It then adds the
 * semicolon-separated fixed items from the last argument and one item per matching row, with the
 * row's code as item data. No item is left selected. The fixture inserts four rows out of code
 * order, two of them sharing one name, so the order of the rows can be seen.
 */
#include "shell/fillcombo.h"

#include "database/modmysqlfunc.h"
#include "platform/messagebox.h"
#include "common/ui/combohelpers.h"
#include "support/connecteddb.h"
#include "support/testdb.h"
#include "support/qtext.h"

#include <QComboBox>

#include <gtest/gtest.h>

namespace {

// texts and codes read every item in combo order, so one comparison checks both the order and the
// content.
QStringList texts(const QComboBox &cmb)
{
    QStringList out;
    for (int i = 0; i < cmb.count(); ++i)
        out << cmb.itemText(i);
    return out;
}

QList<int> codes(const QComboBox &cmb)
{
    QList<int> out;
    for (int i = 0; i < cmb.count(); ++i)
        out << cmb.itemData(i).toInt();
    return out;
}

// Builds and refills the table through the test connection, then opens the program's own
// connection, which TearDown closes.
class FillComboTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        VDZ_REQUIRE_DB(db);
        // The table uses euc-kr, so the rows below are stored as the program's own bytes.
        ASSERT_TRUE(db.exec("CREATE TABLE IF NOT EXISTS local_office (code INT NOT NULL AUTO_INCREMENT PRIMARY KEY,"
                            " mcode VARCHAR(6) NOT NULL DEFAULT '', mname VARCHAR(30) NOT NULL DEFAULT '')"
                            " DEFAULT CHARSET=euckr"));
        // Emptied first because CREATE TABLE IF NOT EXISTS keeps rows left by earlier runs.
        ASSERT_TRUE(db.exec("DELETE FROM local_office"));
        // CP949 bytes as the program stores them: 본사, 서울지사, 부산지사, 서울지사 again.
        ASSERT_TRUE(db.exec("INSERT INTO local_office (code, mcode, mname) VALUES"
                            " (1, '000000', '\xBA\xBB\xBB\xE7'), (5, '000005', '\xBC\xAD\xBF\xEF\xC1\xF6\xBB\xE7'),"
                            " (3, '000003', '\xBA\xCE\xBB\xEA\xC1\xF6\xBB\xE7'),"
                            " (4, '000004', '\xBC\xAD\xBF\xEF\xC1\xF6\xBB\xE7')"));
        ASSERT_TRUE(connectTestDatabase(db, *rec));
    }
    void TearDown() override { DBClose(); }

    TestDatabase db;
    platform::ScopedMessageRecorder rec;
};
} // namespace

TEST_F(FillComboTest, FixedItemsThenRowsWithTheirCodes)
{
    QComboBox cmb;
    cmb.addItem(q("이전 항목"), 99);
    // The true flag adds the leading item with code 0, and 'a;b' adds two fixed items, also with
    // code 0. With no order given, the rows follow by code: 1, 3, 4, 5. The item added before the
    // call is gone.
    FillCombo(&cmb, q("local_office"), q("mname"), true, QString(), QString(), q("a;b"));
    EXPECT_EQ(texts(cmb), QStringList({q("전체"), q("a"), q("b"), q("본사"), q("부산지사"), q("서울지사"), q("서울지사")}));
    EXPECT_EQ(codes(cmb), QList<int>({0, 0, 0, 1, 3, 4, 5}));
    EXPECT_EQ(cmb.currentIndex(), -1);
    EXPECT_EQ(CmbGetItemData(&cmb, 1), 1);
}

TEST_F(FillComboTest, ConditionAndOrderThenCode)
{
    QComboBox cmb;
    FillCombo(&cmb, q("local_office"), q("mname"), false, q("code <> 1"), q("mname"));
    // Ordered by name, the two of one name by code.
    EXPECT_EQ(texts(cmb), QStringList({q("부산지사"), q("서울지사"), q("서울지사")}));
    EXPECT_EQ(codes(cmb), QList<int>({3, 4, 5}));
    EXPECT_EQ(cmb.currentIndex(), -1);

    // SQLEscape makes the name safe inside the quoted literal. This condition has no order
    // argument, so the two matching rows come by code.
    FillCombo(&cmb, q("local_office"), q("mname"), false, q("mname = '") + SQLEscape(q("서울지사")) + q("'"));
    EXPECT_EQ(codes(cmb), QList<int>({4, 5}));
    // Neither fill showed a message box.
    EXPECT_TRUE(rec->shown.isEmpty());
}

TEST_F(FillComboTest, NoRowsOrAFailedQueryLeaveTheFixedItems)
{
    QComboBox cmb;
    // No row has a code above 100. 'x;;y' still gives three fixed items, the middle one empty.
    FillCombo(&cmb, q("local_office"), q("mname"), false, q("code > 100"), QString(), q("x;;y"));
    EXPECT_EQ(texts(cmb), QStringList({q("x"), QString(), q("y")})); // an empty piece is an empty item
    EXPECT_EQ(cmb.currentIndex(), -1);

    // A query that fails keeps the leading item and reports only through the database layer's own
    // box.
    FillCombo(&cmb, q("no_such_table"), q("mname"), true);
    EXPECT_EQ(texts(cmb), QStringList({q("전체")}));
    EXPECT_EQ(cmb.currentIndex(), -1);
    EXPECT_FALSE(rec->shown.isEmpty()); // the query's own error box
}
