#pragma once
#include "FOLController.h"

class CPaintPhoto;
class FOLDocument;

#include <QApplication>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

class FOLController;
class FOLMainWindows;
class QCoreApplication;

namespace AppTestSupport {

// A copy of the built application folder (resources, catalogue, demo album; the work
// folder and the updaters left out) in `folder`, with the album designer itself linked in
// when it is built.
void copyApplicationFolder(const std::filesystem::path& folder);

// The test's own session bus, so that the notifications a test posts ("terminateFOL")
// reach only its own program. Ended by its pid when the object goes.
class PrivateBus {
public:
    PrivateBus();
    ~PrivateBus();
    // The bus address, empty when the bus could not be started.
    const QString& address() const { return m_address; }

private:
    QProcess m_daemon;
    QString m_address;
};

// Writes the offscreen platform's configuration of one screen of that size; answers the
// QT_QPA_PLATFORM value that uses it.
QString offscreenPlatform(const std::filesystem::path& folder, int width, int height);

// A private runtime folder (mode 0700) in `folder` for XDG_RUNTIME_DIR, so that Qt makes
// none of its own in the shared temporary folder; answers its path.
QString runtimeFolder(const std::filesystem::path& folder);

// The options of a controller on that application folder, with its profile inside it,
// without the screen check and the single-copy name.
FOLController::Options controllerOptions(const std::filesystem::path& app);

// The one GUI application of a test program that makes none of its own windows, with a
// private runtime folder.
void guiApplication(const char* name);
// The same for a test program that makes widgets.
void widgetApplication(const char* name);
// Ends the application an earlier test of the program left standing, before a test makes its
// own: two at once leave the first one's objects behind, and its windows' state reaches the run.
void endStandingApplication();

// Sets environment variables for as long as it lives and then gives each its earlier value
// (or none): a later test of the same program must not start Qt on a screen file or folder
// that went with this test's temporary folder.
class RestoredEnvironment {
public:
    void set(const char* name, const QByteArray& value);
    ~RestoredEnvironment();
    RestoredEnvironment() = default;
    RestoredEnvironment(const RestoredEnvironment&) = delete;
    RestoredEnvironment& operator=(const RestoredEnvironment&) = delete;

private:
    struct Earlier {
        const char* name;
        bool was;
        QByteArray value;
    };
    std::vector<Earlier> m_earlier;
};

// A run of the program that is the test's own: a copy of the application folder in
// root/"Folianto", the test program's private session bus, and configuration and runtime
// folders below root, all set in the environment; the string table reads the copy. The bus is
// one for the whole test program: Qt keeps the first session bus a process connects to until
// the process ends, so a run on a bus of its own would leave every later run of the process
// without one.
class OwnRun {
public:
    explicit OwnRun(const std::filesystem::path& root);
    const std::filesystem::path& app() const { return m_app; }
    const QString& busAddress() const;

private:
    RestoredEnvironment m_environment;
    std::filesystem::path m_app;
};

// Writes an executable shell script (the body after "#!/bin/sh") that stands in for a
// program the album designer starts; answers its path.
QString writeScript(const QString& path, const QByteArray& body);

// A controller on a copy of the application folder made at `app`, with its profile inside
// it, started without the screen check and the single-instance name. Null when it does
// not start.
std::unique_ptr<FOLController> startedController(const std::filesystem::path& app);

// The renderer of the application folder at `app` makes its lab pages at `dpi`: an order or
// export test checks what reaches the lab, not the print resolution, and a third of 300 DPI
// is a ninth of the work. False when the settings file cannot be written.
bool renderLabPagesAt(const std::filesystem::path& app, int dpi = 100);

// The page windows of a window class with a static create(FOLDocument&), as the program
// opens its pages.
template <class Window>
FOLPageWindowFactory pageWindowsOf()
{
    return [](FOLDocument& document) -> std::unique_ptr<QWidget> { return std::unique_ptr<QWidget>(Window::create(document)); };
}

// The album designer as a test drives it: an own run in a temporary folder, an offscreen
// screen of the given size (or the platform asked for), alerts answered and collected instead of shown, the pages in
// the given page windows and the given panels installed. Everything it installed is reset
// when it goes, after the windows, then the controller, then the pool's work have ended.
class FoliantoSession {
public:
    struct Setup {
        FOLPageWindowFactory pageWindows;
        std::function<void(FOLMainWindows&)> panels;
        int width = 1280;
        int height = 1024;
        // The button every alert answers with.
        int alertAnswer = 0;
        // The Qt platform; offscreen with a screen of the size above when empty.
        QByteArray platform = {};
    };

    explicit FoliantoSession(Setup setup);
    ~FoliantoSession();
    FoliantoSession(const FoliantoSession&) = delete;
    FoliantoSession& operator=(const FoliantoSession&) = delete;

    // False when the private bus did not start.
    bool ready() const { return !m_run.busAddress().isEmpty(); }
    const std::filesystem::path& app() const { return m_run.app(); }
    // A path inside the application folder's copy, and one beside it in the test's folder.
    QString appPath(const QString& relative) const;
    QString scratchPath(const QString& name) const { return m_dir.filePath(name); }
    QString demoAlbum() const { return appPath(QStringLiteral("Demo Album/Demo.xlb")); }
    const QStringList& alerts() const { return m_alerts; }
    // The next alerts are answered with these buttons, in turn, before the set answer again.
    void answerNext(const QList<int>& answers) { m_nextAnswers += answers; }
    QApplication& application() { return *m_application; }

    // Runs the program on `album` (without one, the start offers a new album) and calls
    // drive once its event loop runs; drive ends the run (an exit or a quit). A fatal failure
    // inside drive ends it too. Answers whether drive was called.
    bool run(const QString& album, const std::function<void(FOLController&)>& drive);

private:
    QTemporaryDir m_dir;
    OwnRun m_run;
    RestoredEnvironment m_environment;
    QStringList m_alerts;
    QList<int> m_nextAnswers;
    int m_argc = 1;
    char m_name[9] = "Folianto";
    char* m_argv[2] = {m_name, nullptr};
    std::unique_ptr<QApplication> m_application;
};

// The photo of `page` that shows the file named `file`; none when no photo does.
const CPaintPhoto* photoShowing(const FOLDocument& page, const QString& file);

} // namespace AppTestSupport
