/*
 * Holds the three key texts in one shared object behind a mutex. Setters cut their text before
 * storing it, getters return a copy made under the lock, and a reset unmasks the defaults again.
 */
#include "FOLImageKeys.h"

#include <cstdint>
#include <mutex>

namespace {

// The defaults are kept masked and assembled at run time, so they do not stand in the
// program as plain text. The first one serves as both the image password and the
// version-1 key (see the header).
constexpr uint8_t kMaskedPassword[8] = {0xE9, 0xC7, 0xF4, 0xFB, 0xBF, 0x80, 0x33, 0x77};
constexpr uint8_t kMaskedHeadKey[8] = {0xF1, 0x81, 0xA9, 0xF9, 0x8A, 0xAD, 0x39, 0x6E};

std::string unmask(const uint8_t (&masked)[8])
{
    std::string text(8, '\0');
    // The cast keeps the low byte of the mask value; for the last two positions the sum passes 255
    // and wraps.
    for (size_t i = 0; i < 8; ++i)
        text[i] = static_cast<char>(masked[i] ^ static_cast<uint8_t>(0xA5 + 17 * i));
    return text;
}

std::string cut(const std::string& text, size_t length)
{
    // Without a terminator find gives npos and substr keeps the whole text.
    std::string out = text.substr(0, text.find('\0'));
    if (out.size() > length)
        out.resize(length);
    return out;
}

struct Keys {
    std::mutex lock;
    std::string password;
    std::string version1Key;
    std::string headKey;

    Keys() { reset(); }
    // Callers other than the constructor must hold the lock; it is not taken here because
    // std::mutex cannot be locked twice by one thread.
    void reset()
    {
        password = unmask(kMaskedPassword);
        version1Key = password;
        headKey = unmask(kMaskedHeadKey);
    }
};

Keys& keys()
{
    // Built on first use, which C++ makes thread-safe.
    static Keys k;
    return k;
}

} // namespace

std::string FOLImageKeys::GetImagePassword()
{
    std::lock_guard<std::mutex> guard(keys().lock);
    return keys().password;
}

void FOLImageKeys::SetImagePassword(const std::string& password)
{
    std::lock_guard<std::mutex> guard(keys().lock);
    keys().password = cut(password, kMaxPasswordLength);
}

std::string FOLImageKeys::GetVersion1Key()
{
    std::lock_guard<std::mutex> guard(keys().lock);
    return keys().version1Key;
}

void FOLImageKeys::SetVersion1Key(const std::string& key)
{
    std::lock_guard<std::mutex> guard(keys().lock);
    keys().version1Key = cut(key, kKeyLength);
}

std::string FOLImageKeys::GetHeadKey()
{
    std::lock_guard<std::mutex> guard(keys().lock);
    return keys().headKey;
}

void FOLImageKeys::SetHeadKey(const std::string& key)
{
    std::lock_guard<std::mutex> guard(keys().lock);
    keys().headKey = cut(key, kKeyLength);
}

void FOLImageKeys::ResetToDefaults()
{
    std::lock_guard<std::mutex> guard(keys().lock);
    keys().reset();
}
