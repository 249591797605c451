/*
 * Decides where a caller's number goes. RouteCall logs every number, stops there for an empty one,
 * and offers it to the order screen when the observed window state allows. Otherwise, or when the
 * order screen does not take it, the number is queued. The order screen is reached only by name
 * through the form registry.
 */
#include "callerid/routing.h"

#include "callerid/calls.h"
#include "common/ui/formregistry.h"
#include "platform/clock.h"
#include "shell/ui/frmmain.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QVariant>

#include <exception>

namespace callerid {

namespace {
const QString kOrderScreen = QStringLiteral("fSSale");
}

bool OfferToOrderScreen(const RoutingFacts &facts)
{
    return facts.programActive && facts.mainWindowActive && facts.orderScreenActive && !facts.orderScreenMinimised;
}

RoutingFacts ObserveRoutingFacts(const frmMain &main)
{
    RoutingFacts facts;
    const QWidget *active = QApplication::activeWindow();
    facts.programActive = active != nullptr;
    // An active modal widget makes this false even when the main window is the active window.
    facts.mainWindowActive = active == &main && !QApplication::activeModalWidget();
    const QMdiSubWindow *sub = main.mdiArea() ? main.mdiArea()->activeSubWindow() : nullptr;
    const QWidget *child = sub ? sub->widget() : nullptr;
    // Matched on the child's object name ignoring case, so a child named "FSSALE" also counts as
    // the order screen.
    facts.orderScreenActive = child && child->objectName().compare(kOrderScreen, Qt::CaseInsensitive) == 0;
    facts.orderScreenMinimised = sub && sub->isMinimized();
    return facts;
}

bool HandToOrderScreen(const QString &telNum)
{
    QVariant taken;
    try {
        if (!FormRegistry::instance().invoke(kOrderScreen, "InputFromSeeID", {telNum}, &taken))
            return false;
    } catch (const std::exception &) {
        // The order screen failed on it: the caller waits in the queue instead.
        return false;
    }
    // A reply that is not a true value counts as a refusal, and so does no reply at all.
    return taken.toBool();
}

Routed RouteCall(const frmMain &main, SeeIDCalls &calls, const QString &telNum)
{
    calls.AddMsg(SeeIDCalls::StampedLine(telNum, platform::clock::now()));
    if (telNum.trimmed().isEmpty())
        return Routed::LoggedOnly;
    // The && keeps the order screen from being called at all when it may not be offered.
    if (OfferToOrderScreen(ObserveRoutingFacts(main)) && HandToOrderScreen(telNum))
        return Routed::Taken;
    calls.AddStanbyTelno(telNum);
    return Routed::Queued;
}

} // namespace callerid
