// Feeds arbitrary bytes to the lab configuration reader as "Magnata.sys" and reads every
// value back.
#include "NVX_ReadSysLib.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Must come first: the getters below take no data and read back what this call left behind.
    // They run whatever the bytes were.
    RSYS999(data, size);
    std::u16string (*const texts[])() = {G590099, G590199, G590299, G590399, G590499, G540699,
        G510699, G550699, G550099, G550799, G530991, G530992, G530993, G530994, G530995,
        G530996, G49FMAC};
    for (auto get : texts)
        get();
    // These getters take a code, and each is asked with both 2 and 3.
    for (int code = 2; code <= 3; ++code) {
        for (auto get : {G520699, G499999, G479999, G480699})
            get(code);
    }
    int (*const switches[])() = {I590599, I586699, I530958, I576699, I530957, I556699,
        I546699, I566699, I530956};
    for (auto get : switches)
        get();
    G550899();
    // DDATA99 gets no length, so the buffer has to be kNVXTextUnits long.
    unsigned short out[kNVXTextUnits];
    DDATA99(out);
    return 0;
}
