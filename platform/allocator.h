#pragma once

// How the C library's allocator treats large blocks, set once at start.
namespace platform::allocator {

// Blocks up to 32 MB are kept by the process when freed and used again,
// from the first one on. The allocator would otherwise map every block
// over 128 KB afresh and give it back when freed, until the first large
// block is freed: the first large list of a fresh process (a year's
// report) then pays the kernel for every page of its working memory,
// where the same list again costs a fraction. A setting given in the
// environment (MALLOC_MMAP_THRESHOLD_, MALLOC_TRIM_THRESHOLD_) wins.
void reuseLargeBlocks();

} // namespace platform::allocator
