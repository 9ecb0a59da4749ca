#pragma once

#include <fstream>
#include <string>

// Whether a process has ended: no longer listed, or listed only as ended (a zombie its
// parent has not collected yet).
inline bool processGone(long long pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line))
        return true;
    // "pid (name) state ...": the name may hold spaces and parentheses.
    const auto close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] == 'Z';
}
