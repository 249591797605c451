#include "organisation/install.h"

namespace organisation {

void install()
{
}

} // namespace organisation
