#include "sales/install.h"

#include "common/ui/formregistry.h"
#include "sales/ui/fssale.h"

namespace sales {

void install()
{
    FormRegistry::instance().registerKind(QStringLiteral("fSSale"), [] { return new fSSale; });
}

} // namespace sales
