// A customer registered over a path cut at its commit, the server then out
// of reach, as when a cable is pulled: the server never hears of the loss
// and keeps the till's session. Another till of the chain registers all the
// same, within the usual wait and 30 s: at once when the commit reached the
// server (the code lock went with it), and once the server has ended the
// session left idle inside its scope when it did not.
#include "records/ui/fbcust_save.h"

#include "database/cmysql.h"
#include "database/lockretry.h"
#include "platform/cp949.h"
#include "support/commitcut.h"
#include "support/sessionlock.h"

#include "customertestsupport.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <algorithm>
#include <string>

namespace {

class CustomerLostCommit : public CustomerDbTest {
protected:
    // A new customer typed into the dialog and saved with its button; the
    // boxes shown meanwhile, one a line.
    std::string registerCustomer(const QString &name)
    {
        boxes->shown.clear();
        fBCust_Save d;
        d.SetFormMode(1, nullptr, 0);
        d.show();
        d.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&d, 20000));
        d.htField(2)->setText(name);
        d.htField(3)->setText(name);
        QTest::mouseClick(d.btnSave(), Qt::LeftButton);
        d.close();
        return boxes->texts().join(QLatin1Char('\n')).toStdString();
    }
    int customersNamed(const QString &name)
    {
        return db.value("SELECT COUNT(*) FROM t_customer WHERE name = '" + platform::cp949::encode(name) + "'")
            .toInt();
    }

    ScopedCustomerZip zip;
};

} // namespace

TEST_F(CustomerLostCommit, AnotherTillRegistersWithinTheUsualWaitOfTheCut)
{
    const struct {
        const char *name;
        CommitCutRelay::Commit how;
        bool stored;
    } cases[] = {
        {"the commit reached the server", CommitCutRelay::Forwarded, true},
        {"the commit never reached it", CommitCutRelay::Dropped, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        CommitCutRelay relay(TestDatabase::port());
        ASSERT_NE(relay.port(), 0);
        DBClose();
        ASSERT_TRUE(connectTestDatabase(db, *boxes, relay.port()));
        // Kept, the commit has let go of everything: the lost commit's
        // question may as well give up after 2 s. Not kept, the server's
        // own wait is the one its idle-transaction end goes by.
        if (c.stored)
            ExecSQL(QStringLiteral("SET SESSION innodb_lock_wait_timeout = 2"));
        const qint64 usualWait = qint64(g_oMySQL[0]->usualWaitSeconds()) * 1000;
        ASSERT_GT(usualWait, 0);
        const QByteArray lost = g_oMySQL[0]->session().lock;
        relay.cutAtNextCommit(c.how, "INSERT INTO t_customer");
        relay.refuseConnections(true);
        QElapsedTimer sinceCut;
        sinceCut.start();
        EXPECT_EQ(registerCustomer(q("김민준")), LostConnectionUnknownText().toStdString());
        EXPECT_EQ(relay.cuts(), 1);
        EXPECT_GT(relay.refused(), 0) << "asked after";
        EXPECT_EQ(customersNamed(q("김민준")), c.stored ? 1 : 0);
        if (c.stored) {
            EXPECT_TRUE(sessionHolds(db, lost)) << "the server keeps the lost session";
        } else {
            const qint64 left = usualWait + 30000 - sinceCut.elapsed();
            EXPECT_TRUE(sessionEnds(db, lost, int(std::max<qint64>(left / 1000, 0))))
                << "ended by the server within the usual wait and 30 s";
        }

        // Another till, over its own path.
        DBClose();
        ASSERT_TRUE(connectTestDatabase(db, *boxes));
        EXPECT_EQ(registerCustomer(q("이서연")), "");
        EXPECT_EQ(customersNamed(q("이서연")), 1);
        EXPECT_LT(sinceCut.elapsed(), usualWait + 30000) << "registered within the usual wait and 30 s";
        DBClose();
        ASSERT_TRUE(db.exec("DELETE FROM t_customer WHERE code > 1"));
    }
}
