/*
 * Registers the five sales window kinds with the FormRegistry singleton. Each name is mapped to a
 * factory that creates a new window of that class whenever the registry is asked for that kind.
 */
#include "sales/install.h"

#include "common/ui/formregistry.h"
#include "sales/ui/frpoint_office.h"
#include "sales/ui/frpoint_total.h"
#include "sales/ui/frsale.h"
#include "sales/ui/fspoint.h"
#include "sales/ui/fssale.h"

namespace sales {

void install()
{
    FormRegistry &registry = FormRegistry::instance();
    registry.registerKind(QStringLiteral("fSSale"), [] { return new fSSale; });
    registry.registerKind(QStringLiteral("fSpoint"), [] { return new fSpoint; });
    registry.registerKind(QStringLiteral("fRPoint_Office"), [] { return new fRPoint_Office; });
    registry.registerKind(QStringLiteral("fRPoint_Total"), [] { return new fRPoint_Total; });
    registry.registerKind(QStringLiteral("fRSale"), [] { return new fRSale; });
}

} // namespace sales
