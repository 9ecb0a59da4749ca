#include "FOLPixelMemory.h"

#include <cstdint>
#include <cstdlib>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace {
constexpr size_t kHugePage = size_t(2) << 20;

bool large(size_t bytes) { return bytes >= kHugePage; }
size_t roundedUp(size_t bytes) { return (bytes + kHugePage - 1) / kHugePage * kHugePage; }
} // namespace

void* FOLAllocatePixels(size_t bytes)
{
    if (!large(bytes))
        return std::malloc(bytes == 0 ? 1 : bytes);
    if (bytes > SIZE_MAX - kHugePage)
        return nullptr;
    const size_t rounded = roundedUp(bytes);
    void* block = std::aligned_alloc(kHugePage, rounded);
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    // Only advice: where the kernel has no huge pages the block works as any other.
    if (block)
        madvise(block, rounded, MADV_HUGEPAGE);
#endif
    return block;
}

void FOLFreePixels(void* block, size_t) { std::free(block); }
