#pragma once
#include <string>

// The key of this lab's profile: the lab id immediately followed by the lab name, as
// UTF-8, after reading the lab file of the application folder again when it changed on
// disk. A missing file is reported once until the file is back; the key is then formed
// from the values the reader still holds (empty when it never read a file).
std::string NVXProfileKey();
