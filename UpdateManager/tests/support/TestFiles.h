#pragma once
#include <filesystem>
#include <string>

// The whole file; empty when it cannot be read.
std::string readAll(const std::filesystem::path& file);
// Writes the text, making the folders on the way.
void writeText(const std::filesystem::path& file, const std::string& text);
