#pragma once
#include <QString>
#include <QStringList>

#include <functional>

// The gallery's file commands on the library folders, without windows: the extension list
// of a category, copy, cut and paste between categories, deletion and quarter turns. A file
// the open album uses is never moved, deleted, turned or overwritten; what could not be
// done comes back to the caller, which reports it.
namespace FOLGalleryFiles {

// Whether the open album uses a file (always false without an album).
using UsedInAlbum = std::function<bool(const QString& path)>;

// The extensions both galleries list for "*.*": every format the image layer reads.
extern const char* const kAllImageExtensions;

// The category's file-type filter as the thumbnail list takes it: "All format" and "*.*"
// stay "*.*", "*.JPG" becomes "JPG", an empty filter stays empty.
QString extensionFilter(const QString& categoryFilter);
// The list's extensions for a filter: "*.*" gives kAllImageExtensions.
QString listExtensions(const QString& filter);

// The name of the n-th attempt to paste a file: its own name (0), "COPY_OF" + name (1),
// "COPY_OF_1" + " n " + "COPY_OF_2" + name (2 and above), texts from the string table.
QString copyName(const QString& name, int n);

// The paths, split by what may happen to them.
struct Classified {
    QStringList used;      // the album uses them
    QStringList writable;  // may be changed or deleted
    QStringList readOnly;  // neither
};
Classified classify(const QStringList& paths, const UsedInAlbum& used);

// Deletes the files from the disk; the ones that could not be removed.
QStringList deleteFiles(const QStringList& paths);

enum class TurnResult {
    Turned,
    NotWritable,   // the file cannot be written: untouched
    NoFormat,      // its extension names no format the image layer writes back: untouched
    NotRead,       // the picture could not be read: untouched
    NotSaved,      // the turned picture could not be written: the original stays
};
// Turns the picture a quarter turn, clockwise or counter-clockwise as it is seen, and
// writes it over its file in its own format (JPEG at quality 100). The new file replaces
// the old one only when written whole.
TurnResult turnFile(const QString& path, bool clockwise);

// Copies a file to target whole: the copy is made under a temporary name beside the target
// and renamed only when complete; the target is never overwritten. False when the target
// is taken or the copy failed (nothing is left behind).
bool copyWhole(const QString& source, const QString& target);

// The files copied or cut, waiting to be pasted (one per gallery).
class Clipboard {
public:
    enum Mode { None = 0, Cut = 1, Copy = 2 };

    // Copy: these files, kept after each paste.
    void copy(const QStringList& selected);
    // Cut: the files the album does not use; answers how many were left out.
    int cut(const QStringList& selected, const UsedInAlbum& used);

    struct Pasted {
        bool samePlace = false;   // a cut pasted into its own folder: nothing was done
        QStringList copied;       // new files in the destination
        QStringList failed;       // sources that could not be copied (their copy is not there)
        QStringList notDeleted;   // cut sources copied but not removed
        bool reload = false;      // the destination changed
    };
    // Pastes into the folder. A taken name gives the copy the next free "COPY_OF" name; a
    // copy that fails otherwise is reported in `failed`, not retried. After a cut, a source
    // goes only when its copy is whole under its own name, and never while the album uses it.
    Pasted paste(const QString& destination, const UsedInAlbum& used);

    int iCutCopy = None;
    QStringList lstFiles2Copy;
    QStringList lstReadOnlyFiles;
};

} // namespace FOLGalleryFiles
