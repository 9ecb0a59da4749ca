#pragma once
#include <filesystem>
#include <optional>
#include <string>

// "UpdateClient_Status.xml": root "Configuration" with "ApplicationVersion" (the version
// installed last) and "UpdatePostponeTick".

// The recorded version; nothing when the file is missing, unreadable or has none.
std::optional<std::string> CReadInstalledVersion(const std::filesystem::path& file);

// Records the version: an existing file keeps everything else as it was (and is left
// alone when it cannot be read); a missing one is created with "UpdatePostponeTick" "1".
// Written through a temporary file. False when nothing could be written.
bool CRecordInstalledVersion(const std::filesystem::path& file, const std::string& version);
