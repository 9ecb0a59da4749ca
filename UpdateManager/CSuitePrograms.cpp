/*
 * Finds the suite's processes through /proc and ends them with signals. CRunningSuiteProgram
 * supplies the process ids; CStopSuiteProgram sends SIGTERM, polls and falls back to SIGKILL;
 * CEndSuiteProgram only waits at first and hands over to CStopSuiteProgram when something is still
 * running. Each public function tests the name with CIsSuiteProgram before it touches a process or
 * a file.
 */
#include "CSuitePrograms.h"

#include "CUpdatePaths.h"

#include <QProcess>
#include <QString>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

fs::path canonicalOrSelf(const fs::path& p)
{
    // The exe link in /proc shows a path with links resolved, so the target must be resolved too
    // or the two could fail to match.
    std::error_code ec;
    fs::path c = fs::weakly_canonical(p, ec);
    return ec ? p : c;
}

// A process that has ended but was not yet collected by its parent counts as gone.
bool alive(pid_t pid)
{
    if (::kill(pid, 0) != 0)
        return false;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    // The program name stands in brackets and may itself hold ")" or spaces, so the state letter
    // is counted from the last one: "42 (a) b) Z" gives Z. A line that cannot be read counts as
    // alive.
    const auto close = line.rfind(')');
    return close == std::string::npos || close + 2 >= line.size() || line[close + 2] != 'Z';
}

} // namespace

std::vector<pid_t> CRunningSuiteProgram(const fs::path& appFolder, const std::string& name)
{
    std::vector<pid_t> pids;
    if (!CIsSuiteProgram(name))
        return pids;
    const fs::path target = canonicalOrSelf(appFolder / name);
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/proc", ec)) {
        const std::string id = entry.path().filename().string();
        if (id.empty() || id.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const pid_t pid = static_cast<pid_t>(std::strtol(id.c_str(), nullptr, 10));
        if (pid == ::getpid())
            continue;
        std::error_code linkError;
        std::string exe = fs::read_symlink(entry.path() / "exe", linkError).string();
        if (linkError)
            continue;
        // A program whose file was replaced while it runs shows " (deleted)".
        const std::string deleted = " (deleted)";
        if (exe.size() > deleted.size() && exe.compare(exe.size() - deleted.size(), deleted.size(), deleted) == 0)
            exe.erase(exe.size() - deleted.size());
        if (fs::path(exe) == target)
            pids.push_back(pid);
    }
    return pids;
}

bool CStopSuiteProgram(const fs::path& appFolder, const std::string& name, int timeoutMs)
{
    if (!CIsSuiteProgram(name))
        return false;
    const std::vector<pid_t> pids = CRunningSuiteProgram(appFolder, name);
    for (pid_t pid : pids)
        ::kill(pid, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    bool allGone = false;
    // With no processes the first pass already gives true. A timeout of 0 skips the loop and gives
    // false.
    while (!allGone && std::chrono::steady_clock::now() < deadline) {
        allGone = true;
        for (pid_t pid : pids)
            allGone = allGone && !alive(pid);
        if (!allGone)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // allGone is not renewed here, so the result stays false even when SIGKILL ends the rest.
    for (pid_t pid : pids)
        if (alive(pid))
            ::kill(pid, SIGKILL);
    return allGone;
}

CSuiteProgramEnd CEndSuiteProgram(const fs::path& appFolder, const std::string& name, int graceMs, int timeoutMs,
                                  const std::function<void()>& idle)
{
    if (!CIsSuiteProgram(name))
        return CSuiteProgramEnd::NotSuite;
    const std::vector<pid_t> pids = CRunningSuiteProgram(appFolder, name);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(graceMs);
    const auto anyAlive = [&pids] { return std::any_of(pids.begin(), pids.end(), alive); };
    while (anyAlive() && std::chrono::steady_clock::now() < deadline) {
        if (idle)
            idle();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (!anyAlive())
        return CSuiteProgramEnd::ByItself;
    // The search is made afresh there, so a process started during the grace time is signalled
    // too. The two waits add up: 3000 and 2000 ms can take about 5 seconds.
    return CStopSuiteProgram(appFolder, name, timeoutMs) ? CSuiteProgramEnd::Signalled : CSuiteProgramEnd::Killed;
}

bool CStartSuiteProgram(const fs::path& appFolder, const std::string& name)
{
    if (!CIsSuiteProgram(name))
        return false;
    const fs::path program = appFolder / name;
    // X_OK also holds for a folder that may be entered, hence the second test.
    if (::access(program.c_str(), X_OK) != 0 || !fs::is_regular_file(program))
        return false;
    return QProcess::startDetached(QString::fromStdString(program.string()), {},
                                   QString::fromStdString(appFolder.string()));
}
