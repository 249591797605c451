#include "organisation/install.h"

#include "organisation/ui/fbuser_admin.h"
#include "common/ui/formregistry.h"

namespace organisation {

void install()
{
    FormRegistry::instance().registerKind(QStringLiteral("fBUser_Admin"), [] { return new fBUser_Admin; });
}

} // namespace organisation
