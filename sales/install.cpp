#include "sales/install.h"

namespace sales {

void install()
{
}

} // namespace sales
