#pragma once
// Internal to the image layer: the buffer cipher with its path named by the caller, so that
// the tests can hold each vector path against the table path on a machine that has them.
#include "FOLDes.h"

#include <cstddef>
#include <cstdint>

struct FOLDesPaths {
    enum class Path {
        Table,  // eight bytes at a time through the lookup tables; runs everywhere
        Avx2,   // 256 blocks side by side in AVX2 registers, one register per bit
        Avx512, // 512 blocks side by side in AVX-512 registers (with GFNI and VBMI)
    };

    // Whether this processor runs the path. FOLDes takes the fastest it runs.
    static bool available(Path path);
    // The buffer cipher of FOLDes on one thread, on the path given (the table path where
    // the processor lacks it).
    static void crypt(const FOLDes& des, uint8_t* buffer, size_t len, bool decipher, Path path);
};
