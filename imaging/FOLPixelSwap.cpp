/*
 * Copies a pixel row while exchanging the outer colour bytes of each pixel. The entry point picks
 * the SSSE3 loop on x86 processors that have it and the plain loop elsewhere. The SSSE3 loop hands
 * the bytes it cannot take to the plain one.
 */
#include "FOLPixelSwap.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace {

void copyRowSwappingRBPlain(const uint8_t* s, uint8_t* d, size_t span, uint32_t bytesPerPixel)
{
    if (bytesPerPixel == 4) {
        for (size_t i = 0; i + 4 <= span; i += 4) {
            // Both outer bytes are read before either is written, since s and d may be the same
            // row.
            const uint8_t first = s[i], third = s[i + 2];
            d[i] = third;
            d[i + 1] = s[i + 1];
            d[i + 2] = first;
            d[i + 3] = s[i + 3];
        }
    } else {
        for (size_t i = 0; i + 3 <= span; i += 3) {
            const uint8_t first = s[i], third = s[i + 2];
            d[i] = third;
            d[i + 1] = s[i + 1];
            d[i + 2] = first;
        }
    }
}

#if defined(__x86_64__) || defined(__i386__)
// Sixteen bytes at a time. 3-byte pixels advance by 15 bytes (five pixels); the sixteenth
// byte is written back unchanged, so the swap also works in place.
__attribute__((target("ssse3"))) void copyRowSwappingRBSsse3(const uint8_t* s, uint8_t* d, size_t span,
                                                             uint32_t bytesPerPixel)
{
    const __m128i swap3 = _mm_setr_epi8(2, 1, 0, 5, 4, 3, 8, 7, 6, 11, 10, 9, 14, 13, 12, 15);
    const __m128i swap4 = _mm_setr_epi8(2, 1, 0, 3, 6, 5, 4, 7, 10, 9, 8, 11, 14, 13, 12, 15);
    const size_t step = bytesPerPixel == 4 ? 16 : 15;
    const __m128i mask = bytesPerPixel == 4 ? swap4 : swap3;
    size_t i = 0;
    // A step needs 16 bytes within the row even when it advances by 15: with 3-byte pixels and a
    // span of 30, one step runs at 0, then 15 + 16 exceeds 30 and the plain loop takes the last
    // 15.
    for (; i + 16 <= span; i += step) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_shuffle_epi8(v, mask));
    }
    copyRowSwappingRBPlain(s + i, d + i, span - i, bytesPerPixel);
}
#endif

} // namespace

void FOLCopyRowSwappingRB(const uint8_t* src, uint8_t* dst, size_t span, uint32_t bytesPerPixel)
{
#if defined(__x86_64__) || defined(__i386__)
    static const bool ssse3 = __builtin_cpu_supports("ssse3");
    if (ssse3) {
        copyRowSwappingRBSsse3(src, dst, span, bytesPerPixel);
        return;
    }
#endif
    copyRowSwappingRBPlain(src, dst, span, bytesPerPixel);
}
