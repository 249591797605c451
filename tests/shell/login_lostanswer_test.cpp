// A login whose plain password is being replaced by its digest when the
// network drops: the password was right, so the user is let in without a
// box, and the password goes on working whatever the server kept.
#include "shellsession.h"

#include "platform/passworddigest.h"
#include "shell/ui/frmlogin.h"
#include "support/commitcut.h"

#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class LoginLostAnswer : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_db.ok()) << m_db.error().toStdString();
        ASSERT_NE(relay.port(), 0);
        ASSERT_TRUE(m_session.startDirect(m_db, relay.port()));
    }

    QString stored()
    {
        return QString::fromUtf8(m_db.value("SELECT loginpwd FROM local_user WHERE loginid = 'MAPO'"));
    }

    TestDatabase m_db{TestDatabase::WithDemoData};
    ShellSession m_session;
    CommitCutRelay relay{TestDatabase::port()};
};

} // namespace

TEST_F(LoginLostAnswer, APlainPasswordWhoseDigestLosesItsAnswerStillLogsIn)
{
    const struct {
        const char *name;
        CommitCutRelay::Commit how;
        bool digestKept;
    } cases[] = {
        {"the server replaced it", CommitCutRelay::Forwarded, true},
        {"the change never reached the server", CommitCutRelay::Dropped, false},
    };
    int logins = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(m_db.exec("UPDATE local_user SET loginpwd = 'mapo-plain' WHERE loginid = 'MAPO'"));
        m_session.boxes->shown.clear();
        const int cuts = relay.cuts();

        QPointer<FrmLogin> w = new FrmLogin;
        ASSERT_TRUE(TypeLoginId(w, "mapo"));
        relay.cutAtNextStatement("UPDATE local_user SET loginpwd", c.how);
        QTest::keyClicks(w->txtPass(), "mapo-plain");
        QTest::keyClick(w->txtPass(), Qt::Key_Return);

        EXPECT_EQ(relay.cuts(), cuts + 1);
        EXPECT_TRUE(m_session.boxes->shown.isEmpty()) << m_session.boxes->lastText().toStdString();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(w.isNull()) << "the login window has closed";
        EXPECT_EQ(m_session.mainShown, ++logins);
        EXPECT_EQ(g_iUserCode, 5);

        const QString now = stored();
        EXPECT_EQ(platform::password::isDigest(now), c.digestKept) << now.toStdString();
        // The same password logs in again, and a value left plain becomes a digest then.
        EXPECT_EQ(CheckAccount("MAPO", "mapo-plain", LoginIdMatch::BothUpper), 5);
        EXPECT_TRUE(platform::password::isDigest(stored()));
        EXPECT_TRUE(m_session.boxes->shown.isEmpty()) << m_session.boxes->lastText().toStdString();
    }
}
