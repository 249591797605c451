#include "gatewayfixture.h"

#include "messaging/loginsettings.h"
#include "messaging/startup.h"
#include "messaging/ui/frmlogin.h"
#include "messaging/ui/frmmain.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace messaging::testing {
namespace {

template <class W>
W *openWindow()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *found = qobject_cast<W *>(w); found && found->isVisible())
            return found;
    return nullptr;
}

class MainFlowTest : public GatewayTest {};

// From the start procedure to a ready send window with the demo account of
// the stand-in, logged in automatically from the remembered values.
TEST_F(MainFlowTest, AutomaticLoginLeadsToTheSendWindow)
{
    LoginSettings::saveId(QStringLiteral("demo"));
    LoginSettings::savePassword(QStringLiteral("demo1234"));
    LoginSettings::setAutoLogin(true);
    g_sUserInfo4.clear();

    ASSERT_TRUE(Main());
    // The login runs when its window is shown, the send window's first
    // activation after that: wait for the sender number it fills in.
    frmMain *send = nullptr;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            send = openWindow<frmMain>();
            return send && !send->txtCallback->text().isEmpty();
        },
        20000));
    EXPECT_EQ(openWindow<frmLogin>(), nullptr);
    EXPECT_EQ(send->txtCallback->text(), QStringLiteral("0212345678"));
    EXPECT_TRUE(send->cmdSubmit->isEnabled());
    EXPECT_TRUE(boxes->shown.isEmpty());
    send->close();
    QCoreApplication::processEvents();
}

} // namespace
} // namespace messaging::testing
