#pragma once
#include <filesystem>

// The application folder holds every program side by side, the bundled Resources and
// every content, configuration and hand-over file. Each program finds it from its own
// executable; tests and tools may point it elsewhere.
std::filesystem::path FOLApplicationFolder();
void FOLSetApplicationFolder(const std::filesystem::path& folder);

// The application folder's work folder "Temp", created on demand.
std::filesystem::path FOLTempFolder();

// The per-user cache folder of the suite (under the XDG cache folder), created on demand:
// caches that must outlive a run, which the work folder "Temp" does not.
std::filesystem::path FOLUserCacheFolder();
