/*
 * Registers the organisation windows: three administration window kinds by name in the form
 * registry, and, for search kinds 3 and 2, a factory pair that makes the picker and the save
 * dialog.
 */
#include "organisation/install.h"

#include "organisation/ui/fboffice2_admin.h"
#include "organisation/ui/fboffice2_save.h"
#include "organisation/ui/fboffice2_search.h"
#include "organisation/ui/fboffice_admin.h"
#include "organisation/ui/fboffice_save.h"
#include "organisation/ui/fboffice_search.h"
#include "organisation/ui/fbuser_admin.h"
#include "common/ui/formregistry.h"
#include "shell/searchorregister.h"

namespace organisation {

void install()
{
    FormRegistry::instance().registerKind(QStringLiteral("fBUser_Admin"), [] { return new fBUser_Admin; });
    FormRegistry::instance().registerKind(QStringLiteral("fBOffice_Admin"), [] { return new fBOffice_Admin; });
    FormRegistry::instance().registerKind(QStringLiteral("fBOffice2_Admin"), [] { return new fBOffice2_Admin; });
    // Kind 3 gets the fBOffice pair and kind 2 the fBOffice2 pair; each factory makes a new window
    // on every call.
    RegisterSearchKind(3, {[] { return std::make_unique<fBOffice_Search>(); },
                           [] { return std::make_unique<fBOffice_Save>(); }});
    RegisterSearchKind(2, {[] { return std::make_unique<fBOffice2_Search>(); },
                           [] { return std::make_unique<fBOffice2_Save>(); }});
}

} // namespace organisation
