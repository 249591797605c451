/*
 * Registers the customer, product and import windows with the form registry by kind name, and
 * binds search kinds 0 and 1 to a picker factory paired with a save-dialog factory. Each factory
 * builds a new window per call. install must run before any of these kinds is opened by name.
 */
#include "records/install.h"

#include "common/ui/formregistry.h"
#include "records/ui/fbcust_admin.h"
#include "records/ui/fbcust_save.h"
#include "records/ui/fbcust_search.h"
#include "records/ui/fbprod_admin.h"
#include "records/ui/fbprod_save.h"
#include "records/ui/fbprod_search.h"
#include "records/ui/frmtool_impdata.h"
#include "shell/searchorregister.h"

namespace records {

void install()
{
    FormRegistry::instance().registerKind(QStringLiteral("fBCust_Admin"), [] { return new fBCust_Admin; });
    // Search kind 0 is customers and kind 1 products; the first lambda builds the picker, the
    // second the dialog that adds or edits from it.
    RegisterSearchKind(0, {[] { return std::make_unique<fBCust_Search>(); },
                           [] { return std::make_unique<fBCust_Save>(); }});
    FormRegistry::instance().registerKind(QStringLiteral("fBProd_Admin"), [] { return new fBProd_Admin; });
    RegisterSearchKind(1, {[] { return std::make_unique<fBProd_Search>(); },
                           [] { return std::make_unique<fBProd_Save>(); }});
    FormRegistry::instance().registerKind(QStringLiteral("FrmTool_ImpData"), [] { return new FrmTool_ImpData; });
}

} // namespace records
