#pragma once
#include <filesystem>
#include <functional>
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

// How a program of the suite came to its end.
enum class CSuiteProgramEnd {
    ByItself,    // it was not running, or ended within the grace time
    Signalled,   // it ended once asked by a signal
    Killed,      // it outlived the signal's wait and was ended
    NotSuite,    // the name is not one of the suite's programs: nothing was touched
};

// Gives each such process `graceMs` to end by itself (it heard a notice and may be asking
// its user), calling `idle` between looks so that the caller's window stays alive; only
// then CStopSuiteProgram with `timeoutMs`.
CSuiteProgramEnd CEndSuiteProgram(const std::filesystem::path& appFolder, const std::string& name, int graceMs,
                                  int timeoutMs, const std::function<void()>& idle = {});

// Starts <application folder>/<name> with no arguments when it exists and is executable.
bool CStartSuiteProgram(const std::filesystem::path& appFolder, const std::string& name);
