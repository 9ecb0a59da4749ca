/*
 * Gives tests their own copy of the application folder, a session bus, a script writer and a Qt
 * application, so a run stays inside folders the test owns. Environment and application folder are
 * set first, then the Qt application or controller is built, since Qt reads its platform and paths
 * as it starts. A session layers this: an own run copies the folder and redirects the environment,
 * then hooks for alerts, panels and page windows go in, and a fresh application replaces the
 * standing one. The bus, the application folder setting and the shared string table are
 * program-wide state, which each new run points at its own copy.
 */
#include "AppTestSupport.h"

#include "CPaintPhoto.h"
#include "FOLApplicationFolder.h"
#include "FOLController.h"
#include "FOLDocument.h"
#include "FOLMac_Edtr_Alert.h"
#include "FOLMainWindows.h"
#include "FOLProgram.h"
#include "FOLStringTable.h"
#include "FOLThreadPool.h"

#include <QDir>
#include <QApplication>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <system_error>

namespace AppTestSupport {

// Copies entry by entry instead of the whole tree, so that leftovers of earlier runs, such as
// settings and Temp, never reach the test. Creating the target folder or listing the source can
// throw; copying a single entry does not.
void copyApplicationFolder(const std::filesystem::path& folder)
{
    const std::filesystem::path source = FOL_TEST_APP_DIR;
    std::filesystem::create_directories(folder);
    for (const auto& entry : std::filesystem::directory_iterator(source)) {
        const std::string name = entry.path().filename().string();
        // The updaters start with the album designer and would ask the lab's real
        // addresses; a test that wants them copies them in.
        if (name == "Temp" || name == "settings.cfg" || name == "settings.cfg.damaged" || name == "Nuvello" ||
            name == "Nuvaro")
            continue;
        // Passing an error code keeps one uncopyable entry from throwing and ending the loop.
        // Files already in the target are kept, as no overwrite option is given.
        std::error_code ec;
        if (entry.is_directory()) {
            std::filesystem::copy(entry.path(), folder / name, std::filesystem::copy_options::recursive, ec);
        } else if (name == "Folianto" || name == "Outpress") {
            // A program finds its application folder from its own path, so it is a file of
            // the copy; a hard link saves copying it.
            std::filesystem::create_hard_link(entry.path(), folder / name, ec);
            // Hard links fail across file systems, for example when the temporary folder is a
            // separate mount, so a real copy takes over.
            if (ec)
                std::filesystem::copy_file(entry.path(), folder / name, ec);
        } else if (entry.is_regular_file()) {
            std::filesystem::copy_file(entry.path(), folder / name, ec);
        }
    }
}

// Leaves the address empty if the daemon cannot be started, so callers can tell from it that there
// is no bus.
PrivateBus::PrivateBus()
{
    const QString tmp = QDir::tempPath();
    // Without forking, the daemon stays this process's child and the destructor can end it. It
    // prints its address on standard output, which is the channel read below.
    m_daemon.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                   QStringLiteral("--address=unix:tmpdir=") + tmp,
                                                   QStringLiteral("--print-address=1")});
    if (!m_daemon.waitForStarted(5000))
        return;
    // One wait may return with only part of a line, so it repeats until a full line is there or
    // the daemon has exited.
    while (m_daemon.state() == QProcess::Running && !m_daemon.canReadLine())
        m_daemon.waitForReadyRead(5000);
    m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
}

// Asks politely first and kills only after five seconds, so a hanging daemon cannot block the end
// of the program for good.
PrivateBus::~PrivateBus()
{
    if (m_daemon.state() != QProcess::NotRunning) {
        m_daemon.terminate();
        if (!m_daemon.waitForFinished(5000)) {
            m_daemon.kill();
            m_daemon.waitForFinished(5000);
        }
    }
}

// Returns a value for QT_QPA_PLATFORM. The folder must already exist, and the file must stay there
// until the application has been created, because the platform plugin reads it then.
QString offscreenPlatform(const std::filesystem::path& folder, int width, int height)
{
    const QString file = QString::fromStdString((folder / "screen.json").string());
    QFile out(file);
    if (out.open(QIODevice::WriteOnly))
        out.write(QStringLiteral(R"({"screens": [{"name": "main", "x": 0, "y": 0, "width": %1, "height": %2,
            "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})")
                      .arg(width)
                      .arg(height)
                      .toUtf8());
    return QStringLiteral("offscreen:configfile=") + file;
}

QString runtimeFolder(const std::filesystem::path& folder)
{
    const std::filesystem::path runtime = folder / "runtime";
    std::filesystem::create_directories(runtime);
    // Replaces the permissions instead of adding to them: a folder made as 0755 under the usual
    // umask becomes 0700, the owner-only mode a runtime folder must have.
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace);
    return QString::fromStdString(runtime.string());
}

FOLController::Options controllerOptions(const std::filesystem::path& app)
{
    FOLController::Options options;
    options.applicationFolder = app;
    options.profileFolder = app / "profile";
    options.checkScreen = false;
    options.singleInstance = false;
    return options;
}

namespace {

// Does nothing more than set the runtime folder if an application already stands, whichever kind
// it is. The arguments are static because Qt keeps references to them for the application's
// lifetime; the first name passed therefore holds for the whole program.
void startApplication(const char* name, bool widgets)
{
    static int argc = 1;
    static QByteArray program(name);
    static char* argv[] = {program.data(), nullptr};
    // Qt would otherwise make its runtime folder in the shared temporary folder and leave it.
    static QTemporaryDir runtime;
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
        qputenv("XDG_RUNTIME_DIR", runtimeFolder(runtime.path().toStdString()).toUtf8());
    if (QCoreApplication::instance())
        return;
    // Qt's own settings (the file panels' last folder, in QtProject.conf) stay with the test:
    // a folder one test left there must not reach another test, nor the user's panels.
    static QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    if (widgets)
        new QApplication(argc, argv);
    else
        new QGuiApplication(argc, argv);
}

} // namespace

void endStandingApplication()
{
    // Shared panels outlive the application; put away while it still stands, they are hidden
    // for the next one too, not marked shown without a window.
    if (qobject_cast<QApplication*>(QCoreApplication::instance()))
        for (QWidget* window : QApplication::topLevelWidgets())
            window->hide();
    // Deleting null is harmless, so this may be called when no application was ever made.
    delete QCoreApplication::instance();
}

void guiApplication(const char* name)
{
    startApplication(name, false);
}

void widgetApplication(const char* name)
{
    startApplication(name, true);
}

namespace {

// Started on first use and shared by every later run; the static is destroyed, and the daemon with
// it, at program exit.
const PrivateBus& programBus()
{
    static const PrivateBus bus;
    return bus;
}

} // namespace

// Remembers only the value from before the first change. Setting a variable that held "a" to "b"
// and then "c" still restores "a".
void RestoredEnvironment::set(const char* name, const QByteArray& value)
{
    const bool known = std::any_of(m_earlier.begin(), m_earlier.end(),
                                   [name](const Earlier& e) { return qstrcmp(e.name, name) == 0; });
    if (!known)
        m_earlier.push_back({name, qEnvironmentVariableIsSet(name), qgetenv(name)});
    qputenv(name, value);
}

RestoredEnvironment::~RestoredEnvironment()
{
    for (auto e = m_earlier.rbegin(); e != m_earlier.rend(); ++e) {
        // A variable that was unset is removed again, not left as an empty string, since programs
        // may treat the two differently.
        if (e->was)
            qputenv(e->name, e->value);
        else
            qunsetenv(e->name);
    }
}

// The copy must exist before the application folder is set to it, and the string table is reset
// last so that nothing loaded for an earlier folder is carried over.
OwnRun::OwnRun(const std::filesystem::path& root) : m_app(root / "Folianto")
{
    copyApplicationFolder(m_app);
    // The bus is the test program's own for its whole run.
    qputenv("DBUS_SESSION_BUS_ADDRESS", busAddress().toUtf8());
    m_environment.set("XDG_CONFIG_HOME", QByteArray::fromStdString((root / "config").string()));
    m_environment.set("XDG_RUNTIME_DIR", runtimeFolder(root).toUtf8());
    FOLSetApplicationFolder(m_app);
    FOLStringTable::resetShared();
}

const QString& OwnRun::busAddress() const { return programBus().address(); }

// Returns an empty string if the file cannot be opened. The body needs no interpreter line: "exit
// 3" becomes a script that ends with status 3.
QString writeScript(const QString& path, const QByteArray& body)
{
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return {};
    out.write("#!/bin/sh\n" + body);
    out.close();
    out.setPermissions(out.permissions() | QFileDevice::ExeOwner);
    return path;
}

// Overwrites the copy's whole default settings file with this one value. The Settings folder must
// already be there, as opening a file does not create it.
bool renderLabPagesAt(const std::filesystem::path& app, int dpi)
{
    QFile settings(QString::fromStdString((app / "Settings" / "Default_Settings.xml").string()));
    if (!settings.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray xml = "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<defaultsettings><ExportDPI>" +
                           QByteArray::number(dpi) + "</ExportDPI></defaultsettings>";
    // Comparing lengths makes a short write count as failure too.
    return settings.write(xml) == xml.size();
}

// Returns null for any start result other than Running, so a test must check the pointer before
// using it.
std::unique_ptr<FOLController> startedController(const std::filesystem::path& app)
{
    copyApplicationFolder(app);
    FOLSetApplicationFolder(app);
    FOLStringTable::resetShared();
    auto controller = std::make_unique<FOLController>(controllerOptions(app));
    if (controller->start() != FOLController::StartResult::Running)
        return nullptr;
    return controller;
}

// The application is built last, because it picks up the platform and folders from the environment
// at that moment, and Qt allows only one at a time.
FoliantoSession::FoliantoSession(Setup setup) : m_run(m_dir.path().toStdString())
{
    m_environment.set("QT_QPA_PLATFORM", setup.platform.isEmpty()
                                             ? offscreenPlatform(m_dir.path().toStdString(), setup.width, setup.height).toUtf8()
                                             : setup.platform);
    // Queued answers are used up first, then the setup's answer repeats: with A and B queued and C
    // set up, three alerts get A, B, C. The hook holds this session's address, so the destructor
    // has to clear it.
    FOLMac_Edtr_Alert::setAnswerer([this, answer = setup.alertAnswer](const QString& text, const QStringList&) {
        m_alerts << text;
        return m_nextAnswers.isEmpty() ? answer : m_nextAnswers.takeFirst();
    });
    FOLController::setPageWindowFactory(std::move(setup.pageWindows));
    FOLMainWindows::setPanelInstaller(std::move(setup.panels));
    endStandingApplication();
    m_application = std::make_unique<QApplication>(m_argc, m_argv);
}

FoliantoSession::~FoliantoSession()
{
    // Thumbnails and caches the run started are written into the folder that goes next.
    FOLThreadPool::shared().waitUntilIdle();
    FOLMainWindows::setPanelInstaller({});
    FOLController::setPageWindowFactory({});
    FOLMac_Edtr_Alert::setAnswerer({});
    m_application.reset();
}

QString FoliantoSession::appPath(const QString& relative) const
{
    return QDir(QString::fromStdString(m_run.app().string())).filePath(relative);
}

// Returns whether the controller was reached at all, not how the program ended; false means it
// gave up before calling drive.
bool FoliantoSession::run(const QString& album, const std::function<void(FOLController&)>& drive)
{
    bool ran = false;
    QStringList arguments{QStringLiteral("Folianto")};
    if (!album.isEmpty())
        arguments << album;
    FOLRunFolianto(*m_application, arguments, [&](FOLController& controller) {
        ran = true;
        drive(controller);
        // An assertion that stopped drive leaves nobody to end the event loop.
        if (::testing::Test::HasFatalFailure())
            m_application->exit(1);
    });
    return ran;
}

// Returns the first match or null; the page keeps ownership. The slash in the comparison makes it
// match whole file names, so "a.jpg" finds "/photos/a.jpg" but not "/photos/ba.jpg".
const CPaintPhoto* photoShowing(const FOLDocument& page, const QString& file)
{
    for (const auto& object : page.getObjects())
        if (const auto* photo = dynamic_cast<const CPaintPhoto*>(object.get());
            photo && QString::fromStdString(photo->getPhotoFileName()).endsWith(QLatin1Char('/') + file))
            return photo;
    return nullptr;
}

} // namespace AppTestSupport
