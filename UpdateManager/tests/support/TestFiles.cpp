/*
 * Reads and writes whole files in binary mode, so line endings pass through unchanged and contents
 * can be compared exactly.
 */
#include "TestFiles.h"

#include <fstream>
#include <sstream>

std::string readAll(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeText(const std::filesystem::path& file, const std::string& text)
{
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}
