/*
 * Checks the customer list window fBCust_Admin against the test database. The tests cover the grid
 * it loads sorted by name, the field-plus-text search run with F5, deletion refused while t_sale
 * or t_pointlog rows name the customer, and the import button that opens its window through
 * FormRegistry. The helpers read names from grid column 4, search by choosing a field and pressing
 * F5 in the text box, and make a named row active before a delete.
 */
#include "records/ui/fbcust_admin.h"

#include "common/ui/formregistry.h"
#include "controls/spread/spreadgrid.h"
#include "controls/spread/spreadmodel.h"
#include "grid/spreadhelpers.h"

#include "customertestsupport.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

class CustomerListWindowTest : public CustomerDbTest {
protected:
    void TearDown() override
    {
        if (list)
            list->close();
        list.reset();
        CustomerDbTest::TearDown();
    }
    fBCust_Admin &open()
    {
        list = std::make_unique<fBCust_Admin>();
        list->show();
        return *list;
    }
    QStringList gridNames()
    {
        QStringList out;
        for (int r = 1; r <= list->spList()->sheet()->maxRows(); ++r)
            out << list->spList()->sheet()->text(4, r);
        return out;
    }
    void search(const QString &field, const QString &text)
    {
        list->cmbSearch()->setCurrentText(field);
        list->htField()->setText(text);
        QTest::keyClick(list->htField(), Qt::Key_F5);
    }
    void selectRowOf(const QString &name)
    {
        // indexOf gives -1 for a missing name, which becomes row 0 and fails the assertion, since
        // grid rows start at 1.
        const int row = static_cast<int>(gridNames().indexOf(name)) + 1;
        ASSERT_GT(row, 0) << name.toStdString();
        list->spList()->setActiveCell(1, row);
    }
    std::unique_ptr<fBCust_Admin> list;
};

TEST_F(CustomerListWindowTest, LoadsEveryCustomerByNameWithTheirColumns)
{
    addCustomer("mcode, name, tel3", "'20090101000200050001', 'park', '010-3333-4444'");
    addCustomer("mcode, name, cardid", "'20090202000100030001', 'kim', '1234567812345678'");
    fBCust_Admin &w = open();
    EXPECT_EQ(w.windowTitle(), q("고객관리"));
    // Rows come sorted by name, not in insertion order.
    EXPECT_EQ(gridNames(), QStringList({"kim", "park"}));
    spread::SpreadModel *m = w.spList()->sheet();
    EXPECT_EQ(m->maxCols(), 11);
    // There are eleven columns; column 11 is hidden and column 10 is a number cell.
    EXPECT_TRUE(m->colHidden(11));
    EXPECT_EQ(m->cellType(10, 1), spread::CellType::Number);
    EXPECT_EQ(m->text(3, 1), QStringLiteral("1234-5678-1234-5678"));
    QStringList items;
    for (int i = 0; i < w.cmbSearch()->count(); ++i)
        items << w.cmbSearch()->itemText(i);
    EXPECT_EQ(items, QStringList({q("전체"), q("관리코드"), q("카드번호"), q("성명"), q("약칭"), q("전화번호"), q("메모")}));
    EXPECT_EQ(w.btnExcelIn()->text(), q("가져오기    "));
    EXPECT_TRUE(w.btnExcelIn()->font().bold());
    EXPECT_TRUE(notices().isEmpty());

    // Phone numbers in tel3 only are found by "전화번호" and by "전체".
    search(q("전화번호"), "3333");
    EXPECT_EQ(gridNames(), QStringList({"park"}));
    search(q("전체"), "3333");
    EXPECT_EQ(gridNames(), QStringList({"park"}));
    search(q("성명"), "3333");
    EXPECT_EQ(gridNames(), QStringList());
    // A search that finds nothing empties the grid and posts one notice, while the two earlier
    // searches posted none.
    EXPECT_EQ(notices(), QStringList({q("검색된 결과가 없습니다.")}));
}

TEST_F(CustomerListWindowTest, DeleteIsRefusedWhileASaleOrPointLogRowRefersToTheCustomer)
{
    const int sold = addCustomer("name", "'sold'");
    const int logged = addCustomer("name", "'logged'");
    addCustomer("name", "'free'");
    ASSERT_TRUE(db.exec("INSERT INTO t_sale (c_customer) VALUES (" + QByteArray::number(sold) + ")"));
    ASSERT_TRUE(db.exec("INSERT INTO t_pointlog (c_customer) VALUES (" + QByteArray::number(logged) + ")"));
    fBCust_Admin &w = open();
    for (const char *name : {"sold", "logged"}) {
        SCOPED_TRACE(name);
        boxes->shown.clear();
        selectRowOf(QString::fromLatin1(name));
        // F4 on the grid starts a delete. A referring row brings only the refusal box, with no
        // question asked.
        QTest::keyClick(w.spList(), Qt::Key_F4);
        EXPECT_EQ(boxes->texts(), QStringList({q("해당자료가 다른곳에 사용되고 있어 삭제할 수 없습니다.")}));
    }
    EXPECT_EQ(gridNames().size(), 3);

    // The free one goes after the question.
    boxes->shown.clear();
    // The queued yes answers the delete question. The row then leaves the grid and the table, and
    // one notice is posted.
    boxes->answerNext(vbYes);
    selectRowOf("free");
    w.btnRecDel()->click();
    ASSERT_EQ(boxes->shown.size(), 1);
    EXPECT_EQ(boxes->shown[0].title, q("삭제"));
    EXPECT_EQ(gridNames(), QStringList({"logged", "sold"}));
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM t_customer WHERE name = 'free'"), QByteArray("0"));
    EXPECT_EQ(notices(), QStringList({q("자료를 삭제하였습니다.")}));
}

TEST_F(CustomerListWindowTest, DeleteWhoseCountFailsIsNeverCarriedOut)
{
    addCustomer("name", "'free'");
    fBCust_Admin &w = open();
    // Dropping t_pointlog after loading makes the reference check fail at delete time. The error
    // is trapped and reported with RecDelete in its text.
    ASSERT_TRUE(db.exec("DROP TABLE t_pointlog"));
    boxes->shown.clear();
    selectRowOf("free");
    w.btnRecDel()->click();
    // The server's box, then the trapped error; no question, no delete.
    ASSERT_FALSE(boxes->shown.isEmpty());
    EXPECT_TRUE(boxes->lastText().contains(QStringLiteral("in procedure RecDelete of Form fBCust_Admin")))
        << boxes->lastText().toStdString();
    for (const platform::MessageBoxRequest &r : boxes->shown)
        EXPECT_NE(r.title, q("삭제"));
    EXPECT_EQ(db.value("SELECT COUNT(*) FROM t_customer WHERE name = 'free'"), QByteArray("1"));
    EXPECT_EQ(gridNames(), QStringList({"free"}));
}

TEST_F(CustomerListWindowTest, ImportButtonOpensTheImportWindowOnce)
{
    int made = 0;
    // The factory counts each build, and WA_DeleteOnClose frees the window when it is closed at
    // the end.
    FormRegistry::instance().registerKind(QStringLiteral("FrmTool_ImpData"), [&made] {
        ++made;
        auto *w = new QWidget;
        w->setAttribute(Qt::WA_DeleteOnClose);
        return w;
    });
    fBCust_Admin &w = open();
    w.btnExcelIn()->click();
    // The second click finds the window already loaded and builds no other, so made stays 1.
    w.btnExcelIn()->click();
    EXPECT_EQ(made, 1);
    QWidget *imp = FormRegistry::instance().loaded(QStringLiteral("FrmTool_ImpData"));
    ASSERT_NE(imp, nullptr);
    EXPECT_TRUE(imp->isVisible());
    imp->close();
    // Unregistered so the counting factory does not carry over into other tests.
    FormRegistry::instance().unregisterKind(QStringLiteral("FrmTool_ImpData"));
}
