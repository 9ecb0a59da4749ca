/*
 * Passes photos from the album designer to two editor programs, using a small file in the
 * application folder, a detached start, or a call on the D-Bus session bus. For one editor the
 * list file is written first and the program started after it. For the other, a probe of the bus
 * decides the path: a running copy is sent the photo in a call, otherwise the file is written and
 * the program started. Failures come back as an Outcome after an alert, while the editor's own yes
 * or no arrives through the `taken` callback. Two replaceable hooks, kept for the life of the
 * process, can stand in for the bus.
 */
#include "FOLEditorHandOver.h"

#include "FOLInstanceBusName.h"
#include "FOLMac_Edtr_Alert.h"
#include "FOLSafeFile.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QFile>
#include <QProcess>

#include <csignal>
#include <cstdio>
#include <limits>
#include <system_error>

namespace FOLEditorHandOver {

namespace {

QString folderText(const std::filesystem::path& folder) { return QString::fromStdString(folder.string()); }

// The probe and the calls both take the name from here, so they address the same instance: the one
// belonging to this application folder.
QString enhancementBusName(const std::filesystem::path& appFolder)
{
    return FOLInstanceBusName(folderText(appFolder), QString::fromLatin1(kEnhancementProgram));
}

bool busEditorRunning(const std::filesystem::path& appFolder)
{
    QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
    // interface() is null without a session bus, and a failed query yields false, so both cases
    // count as "not running".
    return bus && bus->isServiceRegistered(enhancementBusName(appFolder)).value();
}

QDBusMessage editorCall(const std::filesystem::path& appFolder, const char* method)
{
    return QDBusMessage::createMethodCall(enhancementBusName(appFolder), QStringLiteral("/Deduzizivuz"),
                                          QStringLiteral("org.folianto.Deduzizivuz"), QString::fromLatin1(method));
}

// True means the call was sent, not that the photo was accepted. The acceptance reaches `taken`
// later, from the event loop; on false `taken` is never called.
bool busEditorOpen(const std::filesystem::path& appFolder, const QString& photo, Taken taken)
{
    QDBusMessage call = editorCall(appFolder, "Open");
    call << photo;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    // The answer may wait for the user at the editor's save question: no time limit.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, std::numeric_limits<int>::max()));
    // The watcher is its own context object and has no parent, so it must dispose of itself.
    // deleteLater puts that off until this handler has returned, since the handler runs inside the
    // watcher's own signal. An error reply, such as the editor quitting before it answers, is
    // reported as not taken.
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [watcher, taken = std::move(taken)] {
        const QDBusPendingReply<bool> reply = *watcher;
        watcher->deleteLater();
        if (reply.isError())
            std::fprintf(stderr, "Deduzizivuz hand-over: %s\n", reply.error().message().toLocal8Bit().constData());
        if (taken)
            taken(!reply.isError() && reply.value());
    });
    return true;
}

// An empty function here means that the session bus is asked.
EditorProbe& probeHook()
{
    static EditorProbe probe;
    return probe;
}

EditorOpen& openHook()
{
    static EditorOpen open;
    return open;
}

void setError(std::string* error, const std::string& text)
{
    if (error)
        *error = text;
}

// The tests run in order: no write without an open file, and no commit after a short write. Empty
// `bytes` pass, as zero written equals zero wanted.
bool writeBytes(const std::filesystem::path& file, const QByteArray& bytes, std::string* error)
{
    FOLSafeFile safe(file);
    FILE* out = safe.open();
    const auto size = static_cast<size_t>(bytes.size());
    if (!out || std::fwrite(bytes.constData(), 1, size, out) != size || !safe.commit()) {
        setError(error, "cannot write " + file.string() + ": " + safe.error());
        return false;
    }
    return true;
}

// Hands the outcome back so that a caller can show the alert and leave in one statement.
Outcome alert(Outcome outcome, const char* key)
{
    FOLMac_Edtr_Alert::runError(nullptr, QString::fromLatin1(key));
    return outcome;
}

} // namespace

std::filesystem::path programPath(const std::filesystem::path& appFolder, const char* program)
{
    return appFolder / program;
}

std::filesystem::path retintorListPath(const std::filesystem::path& appFolder) { return appFolder / kRetintorListName; }

std::filesystem::path enhancementFilePath(const std::filesystem::path& appFolder)
{
    return appFolder / kEnhancementFileName;
}

// The text is built completely before the file is touched, so one bad path rejects the whole list.
// "/a/1.jpg" and "/b/2.jpg" give "/a/1.jpg\n/b/2.jpg\n"; with "2.jpg" as the second, nothing is
// written.
bool writeRetintorList(const std::filesystem::path& file, const QStringList& paths, std::string* error)
{
    QByteArray text;
    for (const QString& path : paths) {
        if (!std::filesystem::path(path.toStdString()).is_absolute()) {
            setError(error, "not an absolute path: " + path.toStdString());
            return false;
        }
        if (path.contains(QLatin1Char('\n')) || path.contains(QLatin1Char('\r'))) {
            setError(error, "a path holds a line end: " + path.toStdString());
            return false;
        }
        text += path.toUtf8() + '\n';
    }
    return writeBytes(file, text, error);
}

bool writeEnhancementFile(const std::filesystem::path& file, const QString& photo, std::string* error)
{
    return writeBytes(file, photo.toUtf8(), error);
}

QString readEnhancementFile(const std::filesystem::path& file)
{
    QFile in(QString::fromStdString(file.string()));
    if (!in.open(QIODevice::ReadOnly))
        return QString();
    // Nothing is trimmed: a line end in the file would become part of the path.
    return QString::fromUtf8(in.readAll());
}

// The working directory is the program's own folder: "/opt/f/Retintor" runs in "/opt/f".
bool startProgram(const std::filesystem::path& program, qint64* pid)
{
    return QProcess::startDetached(QString::fromStdString(program.string()), {},
                                   QString::fromStdString(program.parent_path().string()), pid);
}

Outcome openInRetintor(const std::filesystem::path& appFolder, const QStringList& photos, qint64* pid)
{
    const std::filesystem::path program = programPath(appFolder, kRetintorProgram);
    // With an error code exists() does not throw; a folder that cannot be examined counts as a
    // missing program.
    std::error_code ec;
    if (!std::filesystem::exists(program, ec))
        return alert(Outcome::NoProgram, "COULD_NOT_LAUNCH_EDITOR");
    if (photos.isEmpty())
        return alert(Outcome::NoPhoto, "SELECT_PHOTO");
    const std::filesystem::path list = retintorListPath(appFolder);
    std::string error;
    if (!writeRetintorList(list, photos, &error)) {
        std::fprintf(stderr, "Retintor hand-over: %s\n", error.c_str());
        return alert(Outcome::NotWritten, "IDS_MSG_HANDOVER_NOT_WRITTEN");
    }
    if (!startProgram(program, pid)) {
        // A list left behind would be opened by the next Retintor started by hand.
        std::filesystem::remove(list, ec);
        return alert(Outcome::NotStarted, "COULD_NOT_LAUNCH_EDITOR");
    }
    return Outcome::Started;
}

// `pid` is filled only when a program is started here. With a running editor it keeps the caller's
// value, which is why onLassoMode presets 0 and tests for more than 0.
Outcome openInDeduzizivuz(const std::filesystem::path& appFolder, const QString& photo, qint64* pid, Taken taken)
{
    if (photo.isEmpty())
        return Outcome::NoPhoto;
    // A running editor takes the photo on the bus; a second copy would only bring it
    // forward. "tempfile" is the running editor's until it has taken the photo.
    if (enhancementEditorRunning(appFolder)) {
        // Started here means that the request went out; a refusal still comes later as
        // taken(false).
        if (!openInRunningEnhancementEditor(appFolder, photo, std::move(taken)))
            return alert(Outcome::NotStarted, "IDS_MSG_ENHANCEMENT");
        return Outcome::Started;
    }
    std::string error;
    if (!writeEnhancementFile(enhancementFilePath(appFolder), photo, &error)) {
        std::fprintf(stderr, "Deduzizivuz hand-over: %s\n", error.c_str());
        return alert(Outcome::NotWritten, "IDS_MSG_HANDOVER_NOT_WRITTEN");
    }
    if (!startProgram(programPath(appFolder, kEnhancementProgram), pid))
        return alert(Outcome::NotStarted, "IDS_MSG_ENHANCEMENT");
    // A fresh start has no answer to wait for, so `taken` runs before this function returns.
    if (taken)
        taken(true);
    return Outcome::Started;
}

// The hooks are independent: setting one leaves the other on the bus if it is null.
void setEnhancementEditorHooks(EditorProbe running, EditorOpen open)
{
    probeHook() = std::move(running);
    openHook() = std::move(open);
}

bool enhancementEditorRunning(const std::filesystem::path& appFolder)
{
    return probeHook() ? probeHook()() : busEditorRunning(appFolder);
}

// The message is sent without waiting for a reply, so a busy editor cannot hold up the caller.
void raiseRunningEnhancementEditor(const std::filesystem::path& appFolder)
{
    if (enhancementEditorRunning(appFolder))
        QDBusConnection::sessionBus().send(editorCall(appFolder, "raise"));
}

void raiseEnhancementEditorWithUnsavedWork(const std::filesystem::path& appFolder)
{
    if (enhancementEditorRunning(appFolder))
        QDBusConnection::sessionBus().send(editorCall(appFolder, "raiseWithUnsavedWork"));
}

bool retintorRunning(const std::filesystem::path& appFolder)
{
    QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
    return bus && bus->isServiceRegistered(FOLInstanceBusName(folderText(appFolder), QString::fromLatin1(kRetintorProgram))).value();
}

bool processRunning(qint64 pid)
{
    // Signal 0 only tests for existence. Zero and negative ids are kept out because kill() would
    // read them as process groups.
    if (pid <= 0 || ::kill(pid_t(pid), 0) != 0)
        return false;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    // The process answered kill(), so without its stat file it is still taken as running.
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    // The program name stands in parentheses and may hold some itself, so the last one is sought.
    // In "42 (my (x)) Z 1" it is at 10, and the state at 12 is 'Z', an ended process not yet
    // collected.
    const qsizetype close = line.lastIndexOf(')');
    return close < 0 || close + 2 >= line.size() || line.at(close + 2) != 'Z';
}

bool openInRunningEnhancementEditor(const std::filesystem::path& appFolder, const QString& photo, Taken taken)
{
    if (!openHook())
        return busEditorOpen(appFolder, photo, std::move(taken));
    const bool reached = openHook()(photo);
    if (reached && taken)
        taken(true);
    return reached;
}

} // namespace FOLEditorHandOver
