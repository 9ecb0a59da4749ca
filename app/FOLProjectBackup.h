#pragma once
// A project backup: the album file, its page folder and every picture, mask, border,
// texture and font its pages use, packed by the zip program into one archive (".dat")
// whose entries all begin with the backup's name. The pages inside point to where a
// restore puts their files: <application folder>/<kind>/<name>_<kind>/<file>. A restore
// unpacks such an archive into an application folder beside what is there.
#include <QString>

#include <filesystem>
#include <functional>
#include <vector>

namespace FOLProjectBackup {

// The library folders of a backup, both in the archive and in the application folder.
inline constexpr const char* kBackgrounds = "Backgrounds";
inline constexpr const char* kMasks = "Masks";
inline constexpr const char* kBorders = "Borders";
inline constexpr const char* kPhotos = "Photos";
inline constexpr const char* kBrushes = "Brushes";
inline constexpr const char* kFonts = "Fonts";

using Progress = std::function<void(int value, int maximum)>;

enum class Status { Done, NoSpace, Failed };

struct Outcome {
    Status status = Status::Failed;
    QString error;  // what went wrong, for the alert and the log
    QString path;   // the archive written; the restored album file
};

struct BackupRequest {
    std::filesystem::path applicationFolder;
    QString albumFile;   // P/N.xlb
    QString pageFolder;  // P/N
    QString chosenFile;  // the name the user chose; the archive is it with the extension "dat"
    QString zipProgram;  // empty: the system's zip
};

// Stages the backup in a fresh work folder of the application folder's "BackupTemp",
// rewrites its pages, checks the free space against what was staged, zips it under a
// temporary name, checks the archive and only then renames it over the chosen one. An
// unreadable page or a failed zip leaves no archive (and an earlier one whole).
Outcome backup(const BackupRequest& request, const Progress& progress = {});

// Checks the archive (no links, no "..", no absolute names, one top folder, whole), unpacks
// it into a fresh work folder, points its pages at where their files go, and moves the
// album into "Projects", the pictures into the library folders and the fonts into
// fontFolder. The album is named projectName, or "<backup name>_Album" without one.
// Nothing there is replaced: a project name already taken fails the restore, a library
// folder name already taken makes the restore take the next free one ("Trip_2"). Nothing
// is moved before the restored copy is complete.
Outcome restore(const std::filesystem::path& applicationFolder, const QString& archive,
                const std::filesystem::path& fontFolder, const Progress& progress = {},
                const QString& projectName = {});

// Whether the projects folder of the application folder holds an album or a folder of
// that project name.
bool projectExists(const std::filesystem::path& applicationFolder, const QString& projectName);

// The user's own font folder, where restored fonts go.
std::filesystem::path userFontFolder();

// The font files that fontconfig knows for a page's font name: those where the name
// (without blanks, lower-cased) begins one of the font's names, or one of them begins it.
std::vector<std::filesystem::path> fontFilesFor(const QString& fontName);

} // namespace FOLProjectBackup
