// The caller-ID seam of the main window: the waiting-call queue behind
// PopStanbyTelno, and the order screen's operations reached by its window
// name through the registry, so caller ID never links the sales windows.
#include "common/ui/formregistry.h"
#include "shell/ui/frmmain.h"

#include <QMdiArea>
#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// A stand-in order screen: takes a call unless told to refuse; without a
// number it takes the oldest waiting call, as the real one does.
class OrderScreenStub : public QWidget {
    Q_OBJECT
public:
    // With an empty Telno the stub pulls the oldest waiting number through frmMain::current(), so
    // a main window must exist. A number taken for a refused call is not put back in the queue.
    Q_INVOKABLE bool InputFromSeeID(const QString &Telno)
    {
        const QString number = Telno.isEmpty() ? frmMain::current()->PopStanbyTelno() : Telno;
        if (number.isEmpty() || refuse)
            return false;
        taken << number;
        return true;
    }
    // Records each mode so the table test can see which invocations reached the stub.
    Q_INVOKABLE void SyncUpdateCust(int eUpdateMode) { modes << eUpdateMode; }
    // Not Q_INVOKABLE, so invoke by name cannot reach it.
    bool notPublished() { return true; }

    // Set by a test to make InputFromSeeID decline.
    bool refuse = false;
    // Numbers accepted, in the order they were taken.
    QStringList taken;
    QList<int> modes;
};

// Registers the stub under fSSale and installs caller-ID hooks that route to it, then creates the
// main window. The hooks capture this, so TearDown clears them before the fixture goes away.
class CallerIdSeam : public ::testing::Test {
protected:
    void SetUp() override
    {
        FormRegistry::instance().registerKind("fSSale", [] { return new OrderScreenStub; });
        frmMain::CallerIdHooks hooks;
        // The routing as the caller-ID code will do it: hand over, else queue.
        hooks.InputFromSeeID = [this](frmMain &, const QString &telNum, const QString &, bool) {
            QVariant took;
            // invoke fails while no fSSale window is loaded. In that case, or when the screen
            // answers false, the number is queued with a bracketed suffix after a blank.
            if (!FormRegistry::instance().invoke("fSSale", "InputFromSeeID", {telNum}, &took) || !took.toBool())
                queue << telNum + QStringLiteral(" [2025-06-01 12:00:00]");
        };
        hooks.PopStanbyTelno = [this](frmMain &) {
            // Takes the oldest entry and keeps the text before its first blank, so "010-1111-2222
            // [...]" gives "010-1111-2222"; an empty queue gives an empty string.
            return queue.isEmpty() ? QString() : queue.takeFirst().section(QLatin1Char(' '), 0, 0);
        };
        frmMain::setCallerIdHooks(hooks);
        main = new frmMain;
        // Kept from deleting itself on close, so the delete in TearDown remains its only owner.
        main->setAttribute(Qt::WA_DeleteOnClose, false);
    }
    void TearDown() override
    {
        delete main;
        FormRegistry::instance().unregisterKind("fSSale");
        // Clearing the hooks drops the lambdas that capture this fixture.
        frmMain::setCallerIdHooks({});
    }
    OrderScreenStub *orderScreen()
    {
        // The upper-case name still finds fSSale. A second call returns the window already loaded,
        // with its recorded state.
        return qobject_cast<OrderScreenStub *>(FormRegistry::instance().load("FSSALE"));
    }

    frmMain *main = nullptr;
    QStringList queue;
};

} // namespace

TEST_F(CallerIdSeam, NoWaitingCallWithoutTheCallerIdCode)
{
    // With no hooks installed, PopStanbyTelno gives an empty string.
    frmMain::setCallerIdHooks({});
    EXPECT_EQ(main->PopStanbyTelno(), "");
}

TEST_F(CallerIdSeam, CallsWaitUntilTheOrderScreenTakesThem)
{
    // No order screen is loaded yet, so the hook's invoke fails and the call is queued.
    main->InputFromSeeID("010-1111-2222", "COM1");
    EXPECT_EQ(queue.size(), 1) << "no order screen: the call waits";

    OrderScreenStub *screen = orderScreen();
    ASSERT_NE(screen, nullptr);
    screen->refuse = true;
    main->InputFromSeeID("010-3333-4444");
    EXPECT_EQ(queue.size(), 2) << "a refused call waits too";

    screen->refuse = false;
    main->InputFromSeeID("010-5555-6666");
    EXPECT_EQ(screen->taken, QStringList{"010-5555-6666"});

    // Asked without a number, the order screen takes the oldest waiting call.
    EXPECT_TRUE(screen->InputFromSeeID(""));
    // The call without a number took 010-1111-2222, leaving 010-3333-4444 as the only waiting
    // call.
    EXPECT_EQ(screen->taken.last(), "010-1111-2222");
    EXPECT_EQ(main->PopStanbyTelno(), "010-3333-4444");
    EXPECT_EQ(main->PopStanbyTelno(), "");
    // With the queue now empty, the pop yields "" and the stub returns false.
    EXPECT_FALSE(screen->InputFromSeeID(""));
}

TEST_F(CallerIdSeam, OperationsByWindowName)
{
    struct Row {
        const char *name;
        bool load;
        const char *method;
        QVariantList args;
        bool called;
    };
    // Rows run in order on one registry. "window not loaded" must come first, because every later
    // row loads the screen and it stays loaded.
    const Row rows[] = {
        {"window not loaded", false, "InputFromSeeID", {QString("010")}, false},
        {"taken", true, "InputFromSeeID", {QString("010-1234-5678")}, true},
        {"argument converted to the parameter's type", true, "SyncUpdateCust", {QString("2")}, true},
        {"argument that does not convert", true, "SyncUpdateCust", {QVariant::fromValue(QStringList{"a", "b"})}, false},
        {"too few arguments", true, "InputFromSeeID", {}, false},
        {"too many arguments", true, "SyncUpdateCust", {1, 2}, false},
        {"no such operation", true, "RecDelete", {}, false},
        {"method not published", true, "notPublished", {}, false},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        if (r.load) {
            ASSERT_NE(orderScreen(), nullptr);
        }
        // A failed invoke must leave this value untouched.
        QVariant result(QStringLiteral("untouched"));
        EXPECT_EQ(FormRegistry::instance().invoke("fSSale", r.method, r.args, &result), r.called);
        if (!r.called) {
            EXPECT_EQ(result.toString(), "untouched");
        }
    }
    OrderScreenStub *screen = orderScreen();
    // Only the two successful rows reached the stub; the string "2" arrived as the int 2.
    EXPECT_EQ(screen->taken, QStringList{"010-1234-5678"});
    EXPECT_EQ(screen->modes, QList<int>{2});

    QVariant took;
    // The lower-case kind name also matches, and took receives the bool the method returned.
    EXPECT_TRUE(FormRegistry::instance().invoke("fssale", "InputFromSeeID", {QString("02-555-0000")}, &took));
    EXPECT_EQ(took, QVariant(true));
    // The result pointer may be left out.
    EXPECT_TRUE(FormRegistry::instance().invoke("fSSale", "SyncUpdateCust", {1}));
}

#include "calleridseam_test.moc"
