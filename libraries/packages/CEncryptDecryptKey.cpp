/*
 * Scrambles and unscrambles header numbers by an offset derived from the key, and names by a keyed
 * XOR plus a reordering chosen from the name's length. Decrypting runs the XOR and then the
 * reordering; encrypting undoes them in the opposite order. Neither step changes a text's length,
 * so both directions pick the same reordering.
 */
#include "CEncryptDecryptKey.h"

#include "PackageScramblerConstants.h"

#include <algorithm>

using namespace PackageScrambler;

std::size_t CEncryptDecryptKey::StringLength(const unsigned short* text)
{
    std::size_t n = 0;
    if (text)
        while (text[n])
            ++n;
    return n;
}

unsigned CEncryptDecryptKey::numberOffset(const unsigned short* key)
{
    // Reducing at each step keeps the sum below the modulus. A null or empty key gives 0, which
    // leaves numbers unchanged.
    unsigned sum = 0;
    for (std::size_t i = 0, n = StringLength(key); i < n; ++i)
        sum = (sum + key[i]) % kNumberOffsetModulus;
    return sum;
}

unsigned long CEncryptDecryptKey::DecryptNumberUsingKey(unsigned long stored, const unsigned short* key) const
{
    // Unsigned wrap-around keeps this reversible: a stored byte 5 with offset 10 is cut to 251,
    // and 251 plus 10 is 5 again in a byte.
    return stored - numberOffset(key);
}

unsigned long CEncryptDecryptKey::EncryptNumberUsingKey(unsigned long number, const unsigned short* key) const
{
    return number + numberOffset(key);
}

void CEncryptDecryptKey::XOR(unsigned short* text, const unsigned short* key) const
{
    const std::size_t keyLength = StringLength(key);
    if (!keyLength)
        return;
    for (std::size_t i = 0, n = StringLength(text); i < n; ++i) {
        const unsigned short k = key[i % keyLength];
        if (text[i] != k)
            text[i] = static_cast<unsigned short>(text[i] ^ k);
    }
}

void CEncryptDecryptKey::Rotate(unsigned short* text, bool towardsStart) const
{
    const std::size_t n = StringLength(text);
    if (n < 2)
        return;
    // Both directions use the same count, so one undoes the other: with n 5 and places 2, "abcde"
    // becomes "cdeab" and then "abcde" again.
    const std::size_t places = kRotateCount % n;
    if (towardsStart)
        std::rotate(text, text + places, text + n);
    else
        std::rotate(text, text + (n - places), text + n);
}

void CEncryptDecryptKey::Swap(unsigned short* text) const
{
    const std::size_t n = StringLength(text);
    // With an odd length the last unit stays in place.
    for (std::size_t i = 0; i + 1 < n; i += 2)
        std::swap(text[i], text[i + 1]);
}

void CEncryptDecryptKey::rearrange(unsigned short* text, bool inverse) const
{
    switch (StringLength(text) % kNameDivisor) {
    case kRemainderRotateToStart:
        Rotate(text, !inverse);
        break;
    case kRemainderRotateToEnd:
        Rotate(text, inverse);
        break;
    case kRemainderSwapPairs:
        Swap(text);
        break;
    }
}

void CEncryptDecryptKey::DecryptUsingKey(unsigned short* text, const unsigned short* key) const
{
    if (!text)
        return;
    XOR(text, key);
    rearrange(text, false);
}

void CEncryptDecryptKey::EncryptNameUsingKey(unsigned short* text, const unsigned short* key) const
{
    if (!text)
        return;
    rearrange(text, true);
    XOR(text, key);
}
