#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

// The tone settings of a colour correction, and the tone file ("ton") that holds them: 28
// bytes, no header, little-endian: brightness, contrast, gama, red (cyan-red), green
// (magenta-green), blue (yellow-blue) as signed 32-bit numbers, then the grayscale byte
// and three fill bytes. Files of the album designer's colour panels and of the
// enhancement editor's correction panel are interchangeable.
struct image_tone_type {
    int32_t brightness = 0; // -100..100
    int32_t contrast = 0;   // -100..100
    int32_t gama = 0;       // -10..10
    int32_t red = 0;        // -100..100
    int32_t green = 0;      // -100..100
    int32_t blue = 0;       // -100..100
    bool IsGrayscale = false;
};

bool operator==(const image_tone_type& a, const image_tone_type& b);

inline constexpr size_t kToneFileSize = 28;

// The 28 bytes of a tone; values outside their ranges are written as they are.
std::array<uint8_t, kToneFileSize> FOLEncodeTone(const image_tone_type& tone);

// Reads the first 28 bytes. False (tone untouched) for fewer bytes. Each value is clamped
// to its range and any non-zero grayscale byte counts as on: a file is outside input.
bool FOLDecodeTone(const uint8_t* data, size_t size, image_tone_type& tone);

// Reads a tone file; false with a reason for a file that cannot be read or is too short.
bool FOLReadToneFile(const std::filesystem::path& file, image_tone_type& tone, std::string* error = nullptr);
// Writes a tone file through a temporary file, so a failed write keeps the old one.
bool FOLWriteToneFile(const std::filesystem::path& file, const image_tone_type& tone, std::string* error = nullptr);
