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
// Whether `path` lies below `base` and is not `base` itself.
bool CIsStrictlyInside(const std::filesystem::path& base, const std::filesystem::path& path);

// The updater's own folders in its temporary folder. A name from a release only ever
// names an entry of the download folder, so none can reach the others, nor the
// temporary folder itself.
std::filesystem::path CDownloadFolder(const std::filesystem::path& temporary);
std::filesystem::path CPartialFolder(const std::filesystem::path& temporary);
std::filesystem::path CBackupFolder(const std::filesystem::path& temporary);
std::filesystem::path CUnpackFolder(const std::filesystem::path& temporary);
// Removes the folder and everything in it, only when it lies strictly inside the
// temporary folder; false (nothing removed) otherwise.
bool CClearFolder(const std::filesystem::path& temporary, const std::filesystem::path& folder);

// The last component of an address or path ("http://lab/a/release.xml" -> "release.xml");
// empty when it is no plain name.
std::string CLastComponent(const std::string& address);

// The six programs of the suite, the only ones the updater stops or starts.
bool CIsSuiteProgram(const std::string& name);
