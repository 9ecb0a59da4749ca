#pragma once
#include <string>

// The one place of configuration for the keys of protected image files: the image password
// (QVZ files, masks, frames, textures), the built-in key of version-1 QVZ files and the
// built-in head key of the QVZ stream-head block. The defaults live in FOLImageKeys.cpp
// only; the application may replace them from its configuration at start. None of these
// texts is ever logged or shown. Safe to call from any thread.
//
// A version-1 QVZ file is always read with the version-1 key, so the default password and
// the default version-1 key are the same text: what the program writes with its own
// password it reads back.
class FOLImageKeys {
public:
    // Up to 11 characters are kept; the QVZ key uses the first 8.
    static std::string GetImagePassword();
    static void SetImagePassword(const std::string& password);

    // 8 characters each (longer texts are cut, shorter ones end at their terminator).
    static std::string GetVersion1Key();
    static void SetVersion1Key(const std::string& key);
    static std::string GetHeadKey();
    static void SetHeadKey(const std::string& key);

    // Back to the built-in defaults.
    static void ResetToDefaults();

    static constexpr size_t kMaxPasswordLength = 11;
    static constexpr size_t kKeyLength = 8;
};
