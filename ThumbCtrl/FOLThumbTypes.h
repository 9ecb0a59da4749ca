#pragma once
#include "FOLFilesList.h"

#include <QColor>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Style bits of a thumbnail list.
enum : unsigned {
    THS_SINGLESEL = 0x0002,   // one selected cell at a time (selection mode)
    THS_TOOLTIP = 0x0008,     // cells get tooltips when their thumbnail arrives
    THS_BACKCOLOR = 0x0010,   // the list's own background colour
    THS_BORDER = 0x0040,      // a line around the list
    THS_SHORTNAME = 0x0100,   // captions cut to 12 characters
    THS_NONAME = 0x0200,      // no caption
    THS_NOEXT = 0x0400,       // set by the template lists; captions are drawn unchanged
    THS_PAGENUMBERS = 0x0800, // album page labels
    THS_COVERDROP = 0x2000,   // cells can be dragged; the drop view takes the "Cover" type
    THS_TICKMARK = 0x4000,    // selected cells show a tick
};

// The configuration an owner fills before building a list.
struct _tThumbinfo {
    int nThumbWidth = 0;
    int nThumbHeight = 0;
    unsigned dwStyle = 0;
    QString szExtensions; // empty keeps the default list
    QColor clrBack = Qt::white;
    QColor clrImageBack = Qt::white;
    QColor clrText = Qt::black;
    QColor clrSelection = QColor(56, 117, 215);
    unsigned bAppIcon = 0;
    QString szIconName;   // a picture of the resources used as placeholder (wins over bAppIcon)
    unsigned nBmpId = 0;
    unsigned nCtrlType = 0;
    unsigned dwReserved1 = 0;
    unsigned dwReserved2 = 0;
};

enum { SORT_BY_NAME = 0, SORT_BY_DATE = 1, SORT_BY_TYPE = 2, SORT_BY_SIZE = 3 };

struct SortParam {
    int nSortType = SORT_BY_NAME;
    char bAscending = 1;
};

// The extensions a list shows when the owner names none.
inline constexpr const char* kFOLDefaultExtensions = "bmp tlb tga jpg jpeg png gif tif tiff";

// Negative, 0 or positive as a sorts before, with or after b under the key: 0 the path as
// plain text, 1 the modification time, 2 the extension as text, 3 the size; any other
// key keeps every pair equal. Times and sizes are compared, never subtracted.
int Compare(const _tag_FILESLIST* a, const _tag_FILESLIST* b, SortParam param);
// Sorts the items in place, stably: equal keys keep their order.
void quickSort(std::vector<_tag_FILESLIST*>& items, SortParam param);
void quickSort(std::vector<_tag_FILESLIST>& items, SortParam param);

// Splits text at every one of the separator characters; empty pieces between two
// separators remain. An empty text or separator string gives nothing.
QStringList strTokWithNSString(const QString& text, const QString& separators);
// The extension list a list keeps for what the owner gives: the default for nothing or
// two characters or fewer, else the pieces split at " ", "," and "|" joined by blanks.
QString FOLThumbExtensionList(const QString& list);
// Whether a list with these extensions shows the file: the extension of the last path
// component compared without regard to case; "vls" lists take exactly "mov".
bool FOLThumbIsAllowed(const QString& extensions, const QString& name);
bool FOLThumbIsAllowed(const std::vector<std::string>& lowerExtensions, bool slideShow, const char* name);

// Whole cells of side + 4 points that fit in the width; at least 1.
int FOLThumbColumnCount(int width, int side);

// One label drawn on an album page thumbnail.
struct FOLPageLabel {
    QString text;
    QRectF rect;
};
// The page labels of thumbnail index in a cell frame, from the album description.
std::vector<FOLPageLabel> FOLThumbPageLabels(const QVariantMap& albDict, int index, const QRectF& frame);
// Whether item i of a list may be dragged or take a drop (storyboard strips keep the cover
// and the single pages of a panoramic album in place).
bool FOLThumbDraggingAllowed(bool storyBoard, const QVariantMap& albDict, int index);
// The caption of a cell: the file name, or in slide-show mode the name of the folder three
// levels above (a ".mov" keeps its name); cut to 12 characters when it is longer than 13
// and short names are asked.
QString FOLThumbCaption(const QString& path, bool slideShow, bool shortName);

// A folder's files as the listing finds them: small records over one block of names, so
// that ten thousand files cost no allocation each and sort by moving a few words.
struct FOLFolderListing {
    struct File {
        uint32_t nameAt = 0, nameLength = 0;
        uint32_t extensionAt = 0; // within the name; nameLength when it has none
        uint32_t modTime = 0;
        uint64_t size = 0;
    };
    std::vector<File> files;
    std::string names;
    std::string_view name(const File& f) const { return std::string_view(names).substr(f.nameAt, f.nameLength); }
    std::string_view extension(const File& f) const { return name(f).substr(f.extensionAt); }
};

// The accepted files of one folder, not descending into subfolders, in the file system's
// order: name, modification time and size (both 0 for a file that cannot be read). Stops
// early, with what it found, when cancel is raised. False when the folder cannot be read.
bool FOLThumbListFolder(const std::string& folder, const QString& extensions, FOLFolderListing& listing,
                        const std::atomic<bool>* cancel = nullptr);
// The same as items with their paths (folder + "/" + name).
bool FOLThumbListFolder(const std::string& folder, const QString& extensions, std::vector<_tag_FILESLIST>& items,
                        const std::atomic<bool>* cancel = nullptr);
// Sorts a listing in place as quickSort sorts the items of one folder, stably.
void FOLThumbSortListing(FOLFolderListing& listing, SortParam param);
