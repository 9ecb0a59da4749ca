#pragma once
// The preview blocks that follow the XML of a saved page file. Each block ends with the
// 8-byte offset of its own first byte and an 11-byte tag ("TAL_PRJ_nn" and a zero), so
// a reader finds the newest block from the end of the file and an older one (a block
// appended twice) just before it.
#include <cstdint>
#include <string>

// Where the first of the blocks at the end of the file begins; the file's size when
// it has none.
size_t FOLPagePreviewBlocksStart(const std::string& file);
// The blocks of the file, their offsets moved so that they are right when the blocks
// follow newStart bytes of XML; empty when the file has none.
std::string FOLPagePreviewBlocksAt(const std::string& file, uint64_t newStart);
