#include "callerid/install.h"

namespace callerid {

void install()
{
}

} // namespace callerid
