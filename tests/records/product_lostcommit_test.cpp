// A product's save whose commit loses its answer: the dialog and the list
// tell what the server kept, in one box when it was not kept or could not
// be asked.
#include "records/ui/fbprod_admin.h"
#include "records/ui/fbprod_save.h"

#include "controls/spread/spreadgrid.h"
#include "database/lockretry.h"
#include "product_fixture.h"
#include "support/commitcut.h"
#include "support/connecteddb.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

class ProductLostCommit : public ProductWindowTest {
protected:
    void SetUp() override
    {
        ProductWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        DBClose();
        ASSERT_TRUE(connectTestDatabase(m_db, *m_boxes, relay.port()));
    }
    void TearDown() override
    {
        relay.refuseConnections(false);
        ProductWindowTest::TearDown();
    }

    CommitCutRelay relay{TestDatabase::port()};
};

} // namespace

// A new product added from the list, its commit cut on the way: what the
// server kept is what the dialog and the list say, the drawn code with it.
TEST_F(ProductLostCommit, ANewProductIsToldAsTheServerKeptIt)
{
    const struct {
        const char *name;
        CommitCutRelay::Commit how;
        bool refuse;     // the server not reached again
        QString box;     // the one box, if any
        bool stored;
    } cases[] = {
        {"the server committed it", CommitCutRelay::Forwarded, false, QString(), true},
        {"the commit never reached the server", CommitCutRelay::Dropped, false, LostConnectionNotSavedText(), false},
        {"the server not reached again", CommitCutRelay::Dropped, true, LostConnectionUnknownText(), false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The usual wait of the session, as the server reports it.
        ExecSQL(QStringLiteral("SET SESSION innodb_lock_wait_timeout = 2"));
        m_boxes->shown.clear();
        fBProd_Admin list;
        list.show();
        const int rows = list.spList()->sheet()->maxRows();
        const int products = m_db.value("SELECT COUNT(*) FROM t_product").toInt();
        const qsizetype noticesBefore = notices().size();
        bool ran = false;
        whenModal<fBProd_Save>([&](fBProd_Save *dlg) {
            ran = true;
            dlg->htField(1)->setText(q("치즈볼"));
            relay.cutAtNextCommit(c.how, "INSERT INTO t_product");
            relay.refuseConnections(c.refuse);
            QTest::mouseClick(dlg->btnSave(), Qt::LeftButton);
            relay.refuseConnections(false);
            // Kept: cleared for the next product; else as typed, for another try.
            EXPECT_EQ(dlg->htField(1)->text(), c.stored ? QString() : q("치즈볼"));
            dlg->reject();
        });
        QTest::mouseClick(list.btnRecAdd(), Qt::LeftButton);
        ASSERT_TRUE(ran);
        EXPECT_EQ(relay.cuts(), &c - cases + 1);
        EXPECT_EQ(m_boxes->texts(), c.box.isEmpty() ? QStringList() : QStringList{c.box});
        EXPECT_EQ(notices().mid(noticesBefore),
                  c.stored ? QStringList{q("자료가 저장되었습니다.")} : QStringList());
        EXPECT_EQ(m_db.value("SELECT COUNT(*) FROM t_product").toInt(), products + (c.stored ? 1 : 0));
        ASSERT_EQ(list.spList()->sheet()->maxRows(), rows + (c.stored ? 1 : 0));
        if (c.stored) {
            // The drawn code kept, in the list as in the table.
            const QByteArray code = m_db.value("SELECT MAX(code) FROM t_product");
            EXPECT_EQ(m_db.value("SELECT mcode FROM t_product WHERE code = " + code), "000007");
            EXPECT_EQ(list.spList()->sheet()->text(1, rows + 1), "000007");
        }
        list.close();
    }
}

// A changed product likewise: kept when the row holds what was written.
TEST_F(ProductLostCommit, AChangedProductIsToldAsTheServerKeptIt)
{
    for (const auto how : {CommitCutRelay::Forwarded, CommitCutRelay::Dropped}) {
        const bool kept = how == CommitCutRelay::Forwarded;
        SCOPED_TRACE(kept ? "the server committed it" : "the commit never reached the server");
        m_boxes->shown.clear();
        fBProd_Admin list;
        list.show();
        ASSERT_EQ(list.spList()->sheet()->text(1, 2), "000002");
        list.spList()->setActiveCell(1, 2);
        const QString name = kept ? q("제로콜라") : q("콜라제로");
        whenModal<fBProd_Save>([&](fBProd_Save *dlg) {
            dlg->htField(1)->setText(name);
            relay.cutAtNextCommit(how, "UPDATE t_product");
            QTest::mouseClick(dlg->btnSave(), Qt::LeftButton);
            EXPECT_EQ(dlg->isVisible(), !kept);
            dlg->reject();
        });
        QTest::mouseClick(list.btnRecEdit(), Qt::LeftButton);
        EXPECT_EQ(m_boxes->texts(), kept ? QStringList() : QStringList{LostConnectionNotSavedText()});
        EXPECT_EQ(stored("mname", 3), kept ? name : q("제로콜라"));
        EXPECT_EQ(list.spList()->sheet()->text(4, 2), kept ? name : q("제로콜라"));
        list.close();
    }
}

// A new product whose connection breaks on its INSERT, before the commit:
// nothing can be kept, and one box says so in Korean, with the name left
// as typed for another try.
TEST_F(ProductLostCommit, ANewProductLostBeforeItsCommitSaysOnceThatNothingWasKept)
{
    fBProd_Admin list;
    list.show();
    const int rows = list.spList()->sheet()->maxRows();
    const QByteArray products = m_db.value("SELECT COUNT(*) FROM t_product");
    bool ran = false;
    whenModal<fBProd_Save>([&](fBProd_Save *dlg) {
        ran = true;
        dlg->htField(1)->setText(q("치즈볼"));
        relay.cutAtNextStatement("INSERT INTO t_product");
        QTest::mouseClick(dlg->btnSave(), Qt::LeftButton);
        EXPECT_EQ(dlg->htField(1)->text(), q("치즈볼"));
        dlg->reject();
    });
    QTest::mouseClick(list.btnRecAdd(), Qt::LeftButton);
    ASSERT_TRUE(ran);
    EXPECT_EQ(relay.cuts(), 1);
    EXPECT_EQ(m_boxes->texts(), QStringList{LostConnectionNotSavedText()});
    EXPECT_EQ(m_db.value("SELECT COUNT(*) FROM t_product"), products);
    EXPECT_EQ(list.spList()->sheet()->maxRows(), rows);
}
