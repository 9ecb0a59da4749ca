#pragma once
#include <cstdint>

// The lab's tooling stores every value byte with its bits rotated left by this amount;
// the one place the amount is configured, shared by the reader and any writer.
inline constexpr unsigned kMagnataByteRotation = 3;

inline std::uint8_t MagnataScrambleByte(std::uint8_t b)
{
    return static_cast<std::uint8_t>((b << kMagnataByteRotation) | (b >> (8 - kMagnataByteRotation)));
}

inline std::uint8_t MagnataUnscrambleByte(std::uint8_t b)
{
    return static_cast<std::uint8_t>((b >> kMagnataByteRotation) | (b << (8 - kMagnataByteRotation)));
}
