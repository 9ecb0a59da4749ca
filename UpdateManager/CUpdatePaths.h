#pragma once
#include <filesystem>
#include <optional>
#include <string>

// The path that `relative` names below `base` ("\" and "/" both separate components),
// with links and ".." resolved; nothing when it would lie outside `base`. An absolute
// `relative` is accepted only when it lies inside `base`.
std::optional<std::filesystem::path> CConfinedPath(const std::filesystem::path& base, const std::string& relative);

// Whether `path`, with links and ".." resolved, is `base` or lies below it.
bool CIsInside(const std::filesystem::path& base, const std::filesystem::path& path);

// The last component of an address or path ("http://lab/a/release.xml" -> "release.xml");
// empty when it is no plain name.
std::string CLastComponent(const std::string& address);

// The six programs of the suite, the only ones the updater stops or starts.
bool CIsSuiteProgram(const std::string& name);
