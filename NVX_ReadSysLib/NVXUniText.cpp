// The 16-bit text helpers of the lab configuration reader.
#include "NVX_ReadSysLib.h"

#include <climits>
#include <cstdint>

int GetLength(const unsigned short* text)
{
    int length = 0;
    while (text[length] != 0)
        ++length;
    return length;
}

unsigned short* myUniStrcpy(unsigned short* dst, const unsigned short* src)
{
    int i = 0;
    do {
        dst[i] = src[i];
    } while (src[i++] != 0);
    return dst;
}

int myUniStrcmp(const unsigned short* a, const unsigned short* b)
{
    while (*a != 0 && *a == *b) {
        ++a;
        ++b;
    }
    return static_cast<int>(*a) - static_cast<int>(*b);
}

int myUnitoi(const unsigned short* text)
{
    // Characters are not checked, but the sum must not overflow: a value outside the
    // int range answers 0 like an empty one.
    std::int64_t value = 0;
    for (; *text != 0; ++text) {
        value = value * 10 + (static_cast<std::int64_t>(*text) - '0');
        if (value > INT_MAX || value < INT_MIN)
            return 0;
    }
    return static_cast<int>(value);
}
