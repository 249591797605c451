// A product's save that meets a row another workstation holds past its
// store's (the product's own, or its class's) waits for that row holding
// nothing: the store's row, on which every till of the store takes its
// payments, is free at every moment of the wait, and the save goes through
// once the holder lets go.
#include "records/ui/fbprod_admin.h"
#include "records/ui/fbprod_save.h"

#include "controls/spread/spreadgrid.h"
#include "product_fixture.h"
#include "support/lockretrywatch.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <optional>

namespace {

using ProductLockWait = ProductWindowTest;

TEST_F(ProductLockWait, WhileASaveWaitsForARowPastItsStoreTheStoreIsFreeAtEveryLook)
{
    const struct {
        const char *name;
        int listRow;
        const char *mcode;
        int product;
        QByteArray held;
        QByteArray waiting; // our statement while it waits (a LIKE pattern)
    } cases[] = {
        {"the product's own row", 2, "000002", 3, "SELECT code FROM t_product WHERE code = 3 FOR UPDATE",
         "%t_product%"},
        {"its class's row", 1, "000001", 2, "SELECT code FROM t_prodclass WHERE code = 2 FOR UPDATE",
         "%t_prodclass%"},
    };
    constexpr int kLooks = 8;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        m_launches->started.clear();
        TestDatabase holder(m_db, TestDatabase::Session{});
        ASSERT_TRUE(holder.ok()) << holder.error().toStdString();
        ASSERT_TRUE(holder.exec("START TRANSACTION"));
        ASSERT_TRUE(holder.exec(c.held)) << holder.error().toStdString();
        std::optional<TakenAtOnceMeanwhile> till;
        fBProd_Admin list;
        list.show();
        ASSERT_EQ(list.spList()->sheet()->text(1, c.listRow), c.mcode);
        list.spList()->setActiveCell(1, c.listRow);
        bool ran = false;
        whenModal<fBProd_Save>([&](fBProd_Save *dlg) {
            ran = true;
            dlg->htField(1)->setFocus();
            QTest::keyClick(dlg->htField(1), Qt::Key_End);
            QTest::keyClicks(dlg->htField(1), QStringLiteral("+"));
            // From the click on, each time the save is seen waiting another
            // till takes 강남점's row at once; after the last look the
            // holder lets go.
            till.emplace(m_db, g_oMySQL[0]->thread_id(), c.waiting,
                         "SELECT code FROM office WHERE code = 2 FOR UPDATE", kLooks,
                         [&holder] { holder.exec("ROLLBACK"); });
            QTest::mouseClick(dlg->btnSave(), Qt::LeftButton);
            EXPECT_FALSE(dlg->isVisible()) << "saved and closed";
        });
        QTest::mouseClick(list.btnRecEdit(), Qt::LeftButton);
        ASSERT_TRUE(ran);

        ASSERT_TRUE(till && till->finishes());
        EXPECT_EQ(till->seen(), kLooks) << till->error().toStdString();
        EXPECT_EQ(till->taken(), kLooks) << till->error().toStdString();
        EXPECT_TRUE(stored("mname", c.product).endsWith(QLatin1Char('+'))) << stored("mname", c.product).toStdString();
        EXPECT_EQ(notices(), QStringList{q("자료가 저장되었습니다.")});
        EXPECT_TRUE(m_boxes->shown.isEmpty()) << m_boxes->lastText().toStdString();
    }
}

} // namespace
