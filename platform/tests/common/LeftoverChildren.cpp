// Linked into every test program. A program a test started and left running keeps the test
// runner's output open, so the runner waits for it, however long it lives. The orphans of
// what a test starts (a detached editor, say) are handed to the test's process instead of
// the system's first process; whatever still runs once the process has ended its tests and
// destroyed its objects is named, stopped, and fails the program.
#include <dirent.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Child {
    pid_t pid = 0;
    bool running = false;
    std::string command;
};

// This process's children as the kernel lists them. Ended ones (zombies) hold nothing open
// and are left to the system: reaping one could take it from a QProcess still waiting for it.
std::vector<Child> children()
{
    std::vector<Child> found;
    const pid_t self = getpid();
    DIR* proc = opendir("/proc");
    if (!proc)
        return found;
    while (const dirent* entry = readdir(proc)) {
        char* end = nullptr;
        const long pid = std::strtol(entry->d_name, &end, 10);
        if (*end || pid <= 0)
            continue;
        const std::string dir = std::string("/proc/") + entry->d_name;
        std::ifstream statFile(dir + "/stat");
        std::string stat;
        std::getline(statFile, stat);
        // "pid (name) state ppid ...": the name may hold spaces and parentheses.
        const auto open = stat.find('(');
        const auto close = stat.rfind(')');
        if (open == std::string::npos || close == std::string::npos || close < open)
            continue;
        std::istringstream rest(stat.substr(close + 1));
        char state = 0;
        long ppid = 0;
        if (!(rest >> state >> ppid) || ppid != self)
            continue;
        std::ifstream cmdFile(dir + "/cmdline");
        std::string command((std::istreambuf_iterator<char>(cmdFile)), std::istreambuf_iterator<char>());
        std::replace(command.begin(), command.end(), '\0', ' ');
        if (command.empty())
            command = stat.substr(open + 1, close - open - 1);
        found.push_back({pid_t(pid), state != 'Z' && state != 'X', command});
    }
    closedir(proc);
    return found;
}

// The web engine's helper processes watch the process that started them and end with it.
std::vector<Child> running()
{
    std::vector<Child> all = children();
    all.erase(std::remove_if(all.begin(), all.end(),
                             [](const Child& c) { return !c.running || c.command.find("QtWebEngineProcess") != std::string::npos; }),
              all.end());
    return all;
}

bool waitUntilNoneRuns(std::chrono::milliseconds patience)
{
    const auto until = std::chrono::steady_clock::now() + patience;
    while (!running().empty()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

void stopWhatWasLeft()
{
    // A program a test quit may take a moment to go.
    if (waitUntilNoneRuns(std::chrono::seconds(3)))
        return;
    // A stopped program's own children come to this process in turn.
    for (int round = 0; round < 5; ++round) {
        const std::vector<Child> left = running();
        if (left.empty())
            break;
        for (const Child& c : left) {
            std::fprintf(stderr, "a program was left running after the tests: %s (process %d)\n", c.command.c_str(), int(c.pid));
            kill(c.pid, SIGTERM);
        }
        if (!waitUntilNoneRuns(std::chrono::seconds(2)))
            for (const Child& c : running())
                kill(c.pid, SIGKILL);
        waitUntilNoneRuns(std::chrono::seconds(2));
    }
    std::fflush(stdout);
    std::_Exit(1);
}

// Set up before main(): the check then runs after every object made later is gone (the
// application, the buses and desktops the tests keep for the whole program).
[[maybe_unused]] const bool installed = [] {
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    std::atexit(stopWhatWasLeft);
    return true;
}();

} // namespace
