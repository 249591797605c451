#include "platform/allocator.h"

#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace platform::allocator {

void reuseLargeBlocks()
{
#if defined(__GLIBC__)
    // The values the allocator itself would move to once a 32 MB block has
    // been freed: blocks up to that size from the heap, and the heap's top
    // given back only beyond twice that.
    if (!std::getenv("MALLOC_MMAP_THRESHOLD_"))
        mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    if (!std::getenv("MALLOC_TRIM_THRESHOLD_"))
        mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
#endif
}

} // namespace platform::allocator
