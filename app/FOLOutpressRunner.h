#pragma once
#include <QString>

#include <atomic>
#include <filesystem>

// How one run of the export renderer ended.
struct FOLOutpressResult {
    bool started = false;     // the program could be started at all
    bool normalExit = false;  // it ended by itself, not by a signal
    int exitCode = -1;
    // The last non-empty line of the program's standard error, or why it did not start;
    // kept for the alert and the log.
    QString lastErrorLine;

    bool succeeded() const { return started && normalExit && exitCode == 0; }
    // One line for the user and the log: why the run failed (empty for a success).
    QString failureText() const;
};

// Runs Outpress once per page: "<application folder>/Outpress" with the page file, the
// output file and "Export" or "Slideshow" as its argument list, and waits for it. Safe on
// any thread; several runs may go on at once. Every running renderer is known by its pid,
// so that the album designer can end them all when it quits.
class FOLOutpressRunner {
public:
    static constexpr const char* kExport = "Export";
    static constexpr const char* kSlideshow = "Slideshow";

    explicit FOLOutpressRunner(std::filesystem::path program);
    // The renderer beside the other programs of the application folder.
    static std::filesystem::path programIn(const std::filesystem::path& applicationFolder);

    const std::filesystem::path& program() const { return m_program; }

    // Runs the renderer and waits for its end. When stop is raised (before the start or by
    // endAll), the renderer is ended and the run reports a failure.
    FOLOutpressResult run(const QString& pageFile, const QString& outputFile, const QString& mode,
                          const std::atomic<bool>* stop = nullptr) const;

    // Ends every renderer running now, by its pid. Raise the runs' stop flag first, so that
    // a run starting at this moment ends itself too.
    static void endAll();
    // How many renderers run now.
    static int runningCount();

private:
    std::filesystem::path m_program;
};
