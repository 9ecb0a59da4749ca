#pragma once
// Internal to the image layer: the buffer cipher with its path named by the caller, so that
// the tests can hold the vector path against the table path on a machine that has both.
#include "FOLDes.h"

#include <cstddef>
#include <cstdint>

struct FOLDesPaths {
    enum class Path {
        Table, // eight bytes at a time through the lookup tables; runs everywhere
        Wide,  // 512 blocks side by side in AVX-512 registers, one register per bit
    };

    // Whether this processor runs the wide path.
    static bool wideAvailable();
    // The buffer cipher of FOLDes on one thread, on the path given (the table path where
    // the processor lacks the wide one).
    static void crypt(const FOLDes& des, uint8_t* buffer, size_t len, bool decipher, Path path);
};
