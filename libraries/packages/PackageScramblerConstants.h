#pragma once
#include <cstddef>

// The constants of the package header scrambler. The reader (CEncryptDecryptKey) and the
// package writer take them from here alone, so what one writes the other reads.
namespace PackageScrambler {

// Numbers: the offset is the sum of the key's UTF-16 units modulo this; the reader
// subtracts it, the writer adds it, both wrapping at the field's width.
constexpr unsigned kNumberOffsetModulus = 256;

// Names: the rearranging step is chosen by the name's length in units modulo kNameDivisor.
constexpr std::size_t kNameDivisor = 3;
constexpr std::size_t kRemainderRotateToStart = 0; // rotated kRotateCount places towards the start
constexpr std::size_t kRemainderRotateToEnd = 1;   // rotated kRotateCount places towards the end
constexpr std::size_t kRemainderSwapPairs = 2;     // neighbouring units exchanged in pairs
constexpr std::size_t kRotateCount = 2;

} // namespace PackageScrambler
