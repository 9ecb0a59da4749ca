#pragma once
#include <cstddef>

// Memory for large pictures. A picture's first touch faults its memory in page by page;
// a block of 2 MB or more asks the kernel for huge pages, so a 35 MB page composition
// takes a few dozen faults instead of thousands. Smaller blocks come from the heap.
// Freed large blocks are kept, up to a limit, for the next pictures. FOLAllocatePixels
// returns null when the memory is not there; FOLFreePixels takes the size that was asked.
void* FOLAllocatePixels(size_t bytes);
void FOLFreePixels(void* block, size_t bytes);
