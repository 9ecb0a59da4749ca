#include "FOLPixelMemory.h"

#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <new>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace {
constexpr size_t kHugePage = size_t(2) << 20;
// Freed large blocks kept for the next picture: a page export makes and drops pictures of
// a few sizes over and over, and fresh memory costs a fault and a clearing by the kernel
// on its first touch, which on some machines costs more than the drawing.
constexpr size_t kKeptBytes = size_t(160) << 20;
constexpr size_t kKeptBlocks = 24;

// Under the address checker a freed block must stay freed, so that a late use is caught.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kKeepFreedBlocks = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kKeepFreedBlocks = false;
#else
constexpr bool kKeepFreedBlocks = true;
#endif
#else
constexpr bool kKeepFreedBlocks = true;
#endif

bool large(size_t bytes) { return bytes >= kHugePage; }
size_t roundedUp(size_t bytes) { return (bytes + kHugePage - 1) / kHugePage * kHugePage; }

struct KeptBlock {
    void* block;
    size_t bytes;
};

struct KeptBlocks {
    std::mutex lock;
    std::vector<KeptBlock> blocks;
    size_t bytes = 0;

    // The smallest kept block of at least `bytes` and at most a quarter larger, taken out.
    void* take(size_t wanted)
    {
        std::lock_guard guard(lock);
        size_t best = blocks.size();
        for (size_t i = 0; i < blocks.size(); ++i)
            if (blocks[i].bytes >= wanted && blocks[i].bytes <= wanted + wanted / 4 &&
                (best == blocks.size() || blocks[i].bytes < blocks[best].bytes))
                best = i;
        if (best == blocks.size())
            return nullptr;
        void* block = blocks[best].block;
        bytes -= blocks[best].bytes;
        blocks[best] = blocks.back();
        blocks.pop_back();
        return block;
    }

    // False when there is no room: the caller frees the block.
    bool keep(void* block, size_t size)
    {
        std::lock_guard guard(lock);
        if (blocks.size() >= kKeptBlocks || bytes + size > kKeptBytes)
            return false;
        blocks.push_back({block, size});
        bytes += size;
        return true;
    }
};

KeptBlocks& kept()
{
    // Never destroyed: pictures may be freed by static destructors after this one's turn.
    static KeptBlocks* blocks = new KeptBlocks;
    return *blocks;
}
} // namespace

void* FOLAllocatePixels(size_t bytes)
{
    if (!large(bytes))
        return std::malloc(bytes == 0 ? 1 : bytes);
    if (bytes > SIZE_MAX - kHugePage)
        return nullptr;
    const size_t rounded = roundedUp(bytes);
    if (void* block = kept().take(rounded))
        return block;
    void* block = std::aligned_alloc(kHugePage, rounded);
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    // Only advice: where the kernel has no huge pages the block works as any other.
    if (block)
        madvise(block, rounded, MADV_HUGEPAGE);
#endif
    return block;
}

void FOLFreePixels(void* block, size_t bytes)
{
    if (!block)
        return;
    if (kKeepFreedBlocks && large(bytes) && kept().keep(block, roundedUp(bytes)))
        return;
    std::free(block);
}
