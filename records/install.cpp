#include "records/install.h"

namespace records {

void install()
{
}

} // namespace records
