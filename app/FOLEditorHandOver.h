#pragma once
#include <QString>
#include <QStringList>

#include <filesystem>
#include <functional>
#include <string>

// Handing photos to the two editors that live beside the album designer: Retintor reads
// "EdtrTempfile" (one absolute path a line, UTF-8) when it becomes active and deletes it;
// Deduzizivuz reads the photo's path from "tempfile" (UTF-8, no line end) and writes the
// path of what it saved back into it. Both files are in the application folder and are
// replaced whole, never half written. The programs start with an argument list, detached,
// so that they outlive a hand-off and the album designer never waits for them.
namespace FOLEditorHandOver {

inline constexpr const char* kRetintorProgram = "Retintor";
inline constexpr const char* kEnhancementProgram = "Deduzizivuz";
inline constexpr const char* kRetintorListName = "EdtrTempfile";
inline constexpr const char* kEnhancementFileName = "tempfile";

std::filesystem::path programPath(const std::filesystem::path& appFolder, const char* program);
std::filesystem::path retintorListPath(const std::filesystem::path& appFolder);
std::filesystem::path enhancementFilePath(const std::filesystem::path& appFolder);

// The list as Retintor reads it. False, the file untouched, when a path is not absolute or
// holds a line end (Retintor would read it as other paths), or when the file cannot be
// written; `error` then says why.
bool writeRetintorList(const std::filesystem::path& file, const QStringList& paths, std::string* error = nullptr);
// One path, nothing before or after it.
bool writeEnhancementFile(const std::filesystem::path& file, const QString& photo, std::string* error = nullptr);
// The path in "tempfile" (what Deduzizivuz saved last); empty when the file cannot be read.
QString readEnhancementFile(const std::filesystem::path& file);

// Starts a program of the application folder detached, with no arguments, in that folder;
// false when it does not start. `pid` receives its process id.
bool startProgram(const std::filesystem::path& program, qint64* pid = nullptr);

enum class Outcome {
    Started,      // the editor has the photos
    NoProgram,    // the program is not in the application folder
    NoPhoto,      // nothing to hand over
    NotWritten,   // the hand-over file could not be written
    NotStarted,   // the program did not start (or a running one could not be reached)
};

// Retintor with these photos, in this order. Alerts: a missing program
// "COULD_NOT_LAUNCH_EDITOR" (before the photos are looked at), no photo "SELECT_PHOTO",
// an unwritable list "IDS_MSG_HANDOVER_NOT_WRITTEN", a program that does not start
// "COULD_NOT_LAUNCH_EDITOR" (its list is then removed again). Nothing is started after an
// alert.
Outcome openInRetintor(const std::filesystem::path& appFolder, const QStringList& photos, qint64* pid = nullptr);

// Told once whether the editor took the photo handed to it.
using Taken = std::function<void(bool taken)>;

// Deduzizivuz with one photo: a running Deduzizivuz of this application folder is asked to
// open the photo (it writes "tempfile" itself when it takes it, and answers on the bus
// whether it did: it may keep its own photo); otherwise "tempfile" is written and the
// program started, which takes the photo at once. Alerts: an unwritable "tempfile"
// "IDS_MSG_HANDOVER_NOT_WRITTEN" (nothing started), a program that does not start or
// cannot be reached "IDS_MSG_ENHANCEMENT".
Outcome openInDeduzizivuz(const std::filesystem::path& appFolder, const QString& photo, qint64* pid = nullptr,
                          Taken taken = {});

// Whether Deduzizivuz of this application folder runs (its session-bus name has an owner),
// and the hand-over of a photo to it through its "Open" method, whose answer reaches
// `taken` (the photo it has already only brings it forward). Replaceable for tests (null
// restores the bus); a stand-in's answer is whether it was reached, and a reached stand-in
// takes the photo.
using EditorProbe = std::function<bool()>;
using EditorOpen = std::function<bool(const QString& photo)>;
void setEnhancementEditorHooks(EditorProbe running, EditorOpen open);
bool enhancementEditorRunning(const std::filesystem::path& appFolder);
// Whether the process runs (one that ended and waits to be collected does not).
bool processRunning(qint64 pid);
bool openInRunningEnhancementEditor(const std::filesystem::path& appFolder, const QString& photo, Taken taken = {});
// Asks a running Deduzizivuz to bring its windows forward, over windows the album designer has
// just brought up; nothing when it does not run.
void raiseRunningEnhancementEditor(const std::filesystem::path& appFolder);
// Asks a running Deduzizivuz to come forward only if it holds work not yet saved.
void raiseEnhancementEditorWithUnsavedWork(const std::filesystem::path& appFolder);
// Whether Retintor of this application folder runs (its session-bus name has an owner; it
// gives the name up before it says it is going back on quitting).
bool retintorRunning(const std::filesystem::path& appFolder);

} // namespace FOLEditorHandOver
