#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include <sys/types.h>

// Stopping and starting the suite's programs of one application folder. Only the six
// programs of the suite are touched, and a process is matched by the executable it runs,
// never by a name alone, so programs of another installation or of the same name stay.

// The processes (other than this one) running <application folder>/<name>.
std::vector<pid_t> CRunningSuiteProgram(const std::filesystem::path& appFolder, const std::string& name);

// Asks each such process to end, waits up to `timeoutMs`, then ends it. False when the
// name is not one of the suite's programs or a process outlived the wait.
bool CStopSuiteProgram(const std::filesystem::path& appFolder, const std::string& name, int timeoutMs);

// Starts <application folder>/<name> with no arguments when it exists and is executable.
bool CStartSuiteProgram(const std::filesystem::path& appFolder, const std::string& name);
