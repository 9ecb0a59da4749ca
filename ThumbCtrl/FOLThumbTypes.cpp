/*
 * Lists the picture files of a folder, orders them, and works out what a thumbnail list shows for
 * them: column count, page labels, captions and which cells may be dragged. A listing passes
 * directory entries through the extension check and packs the accepted names into one string, with
 * a small record per file that points into it; sorting then moves only the records. The item form
 * of the listing runs the packed one first and builds full paths from it. Both sorts are stable
 * and read only the sign of a comparison, so ties keep their order in either direction.
 */
#include "FOLThumbTypes.h"

#include "FOLFileHelpers.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

template <typename T>
int threeWay(T a, T b)
{
    return a < b ? -1 : (a > b ? 1 : 0);
}

int compareText(const std::string& a, const std::string& b)
{
    const int c = a.compare(b);
    // Reduced to -1, 0 or 1, since Compare negates the result and the library may return any
    // negative int, even one whose negation overflows.
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

std::string extensionOf(const std::string& path)
{
    std::string ext;
    return FindExtensionThm(path, ext);
}

// Whether the file can be read: the owner's or others' read bit settles the usual cases
// without another call, and so does any read bit for the superuser, who reads past them.
bool readable(const struct stat& st, int dirFd, const char* name)
{
    // Read once, on the first call; a later change of the effective user is not noticed.
    static const uid_t me = ::geteuid();
    if (me == 0 && (st.st_mode & (S_IRUSR | S_IRGRP | S_IROTH)))
        return true;
    // For the owner the owner bit alone decides: a file of mode 0044 is closed to its owner
    // although everybody else may read it.
    if (me != 0 && st.st_uid == me)
        return st.st_mode & S_IRUSR;
    // The others' bit is not enough alone, because a member of the file's group is judged by the
    // group bit. Mode 0604 therefore goes on to the system call.
    if (me != 0 && (st.st_mode & S_IROTH) && (st.st_mode & S_IRGRP) && (st.st_mode & S_IRUSR))
        return true;
    // AT_EACCESS asks for the effective user, as opening the file would; without it the real user
    // is checked.
    return ::faccessat(dirFd, name, R_OK, AT_EACCESS) == 0;
}

} // namespace

int Compare(const _tag_FILESLIST* a, const _tag_FILESLIST* b, SortParam param)
{
    int result = 0;
    switch (param.nSortType) {
    case SORT_BY_NAME:
        result = compareText(a->szPath, b->szPath);
        break;
    case SORT_BY_DATE:
        result = threeWay<int64_t>(a->dwModTime, b->dwModTime);
        break;
    case SORT_BY_TYPE:
        result = compareText(extensionOf(a->szPath), extensionOf(b->szPath));
        break;
    case SORT_BY_SIZE:
        result = threeWay<uint64_t>(a->dwFileSize, b->dwFileSize);
        break;
    default:
        break;
    }
    // Negating leaves 0 as it is, so equal items keep their order in a descending sort too.
    return param.bAscending ? result : -result;
}

void quickSort(std::vector<_tag_FILESLIST*>& items, SortParam param)
{
    // Only a negative result counts as before: the sort needs a strict order, in which equal items
    // precede neither one another nor themselves.
    std::stable_sort(items.begin(), items.end(),
                     [&](const _tag_FILESLIST* a, const _tag_FILESLIST* b) { return Compare(a, b, param) < 0; });
}

void quickSort(std::vector<_tag_FILESLIST>& items, SortParam param)
{
    std::stable_sort(items.begin(), items.end(),
                     [&](const _tag_FILESLIST& a, const _tag_FILESLIST& b) { return Compare(&a, &b, param) < 0; });
}

QStringList strTokWithNSString(const QString& text, const QString& separators)
{
    QStringList pieces;
    if (text.isEmpty() || separators.isEmpty())
        return pieces;
    QString piece;
    for (QChar c : text) {
        if (separators.contains(c)) {
            pieces << piece;
            piece.clear();
        } else {
            piece += c;
        }
    }
    // The last piece goes in even when empty, so n separators give n + 1 pieces: "a,b," gives "a",
    // "b" and "".
    pieces << piece;
    return pieces;
}

QString FOLThumbExtensionList(const QString& list)
{
    if (list.size() <= 2)
        return QString::fromLatin1(kFOLDefaultExtensions);
    const QStringList pieces = strTokWithNSString(list, QStringLiteral(" ,|"));
    return pieces.isEmpty() ? QString::fromLatin1(kFOLDefaultExtensions) : pieces.join(QLatin1Char(' '));
}

bool FOLThumbIsAllowed(const QString& extensions, const QString& name)
{
    // Cut to the last component first, so that a dot in a folder name is not taken for the start
    // of an extension.
    const QString last = name.section(QLatin1Char('/'), -1);
    const int dot = last.lastIndexOf(QLatin1Char('.'));
    if (dot < 0)
        return false;
    const QString ext = last.mid(dot + 1);
    // Matched with case: "MOV" falls through to the word list, where "vls" does not match it.
    if (extensions == QLatin1String("vls") && ext == QLatin1String("mov"))
        return true;
    const QStringList words = extensions.split(QLatin1Char(' '));
    return std::any_of(words.begin(), words.end(),
                       [&](const QString& w) { return w.compare(ext, Qt::CaseInsensitive) == 0; });
}

// The form for whole folders: the caller lowers the extensions and tests for "vls" once, and this
// runs for each entry. Extensions that are not lowered beforehand would never match here.
bool FOLThumbIsAllowed(const std::vector<std::string>& lowerExtensions, bool slideShow, const char* name)
{
    const char* slash = std::strrchr(name, '/');
    const char* last = slash ? slash + 1 : name;
    const char* dot = std::strrchr(last, '.');
    if (!dot)
        return false;
    const char* ext = dot + 1;
    const size_t n = std::strlen(ext);
    // Tested before the name is lowered, so that only "mov" in small letters passes, as in the
    // QString form.
    if (slideShow && std::strcmp(ext, "mov") == 0)
        return true;
    // Lowered once, not once for every extension of the list.
    std::string lowered(ext, n);
    // Goes through unsigned char, because std::tolower is undefined for the negative values that
    // bytes above 127 can have as char.
    for (char& c : lowered)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return std::find(lowerExtensions.begin(), lowerExtensions.end(), lowered) != lowerExtensions.end();
}

int FOLThumbColumnCount(int width, int side)
{
    const int step = side + 4;
    // With a side of 108 the step is 112, so a width of 336 gives 3 columns and 335 gives 2. The
    // test keeps a side of -4 or less from dividing by zero or by a negative step.
    return step > 0 ? std::max(1, width / step) : 1;
}

std::vector<FOLPageLabel> FOLThumbPageLabels(const QVariantMap& albDict, int i, const QRectF& frame)
{
    // Keys absent from the album description read as 0 or false.
    const int total = albDict.value(QStringLiteral("TOTALPAGES")).toInt();
    const bool cover = albDict.value(QStringLiteral("HASCOVERPAGE")).toBool();
    const bool spread = albDict.value(QStringLiteral("ISPANAROMIC")).toBool();
    const bool templ = albDict.value(QStringLiteral("ISTEMPLATE")).toBool();
    const bool firstRight = albDict.value(QStringLiteral("FIRSTPAGEPOSITION")).toInt() == 1;
    const double x = frame.x(), y = frame.y(), w = frame.width(), h = frame.height();
    std::vector<FOLPageLabel> labels;
    auto right = [&](int number) {
        const QString text = QString::number(number);
        const double n = text.size();
        // The box is 15 wider than the number of digits and ends 3 points inside the frame however
        // long the number is: in a frame 100 wide, "12" starts at 80 and ends at 97.
        labels.push_back({text, QRectF(x + w - n - 18, y + 3, n + 15, h)});
    };
    auto left = [&](int number) {
        const QString text = QString::number(number);
        labels.push_back({text, QRectF(x, y + 3, text.size() + 15, h)});
    };
    auto coverLabel = [&] { labels.push_back({QStringLiteral("Cover"), QRectF(x, y + 3, w, h)}); };

    // One page per thumbnail. A cover takes index 0 and leaves index 1 to page 1; without a cover
    // index 0 is page 1.
    if (templ || !spread) {
        if (cover && i == 0)
            coverLabel();
        else
            right(cover ? i : i + 1);
        return labels;
    }
    if (cover) {
        if (i == 0) {
            coverLabel();
            return labels;
        }
        if (i >= total)
            return labels;
        // The first page stands alone on the right after the cover: index 1 shows 1, index 2 shows
        // 2 and 3, and the last index shows only its left page.
        if (firstRight) {
            if (i != 1)
                left(2 * i - 2);
            if (i != total - 1)
                right(2 * i - 1);
        } else {
            // Full spreads after the cover: index 1 shows 1 and 2, index 2 shows 3 and 4.
            left(2 * i - 1);
            right(2 * i);
        }
        return labels;
    }
    // The same without a cover, one index earlier: index 0 shows only 1 on the right, index 1
    // shows 2 and 3, and the last index has no right page.
    if (firstRight) {
        if (i != 0)
            left(2 * i);
        if (i != total - 1)
            right(2 * i + 1);
    } else {
        left(2 * i + 1);
        right(2 * i + 2);
    }
    return labels;
}

bool FOLThumbDraggingAllowed(bool storyBoard, const QVariantMap& albDict, int i)
{
    if (!storyBoard)
        return true;
    const int total = albDict.value(QStringLiteral("TOTALPAGES")).toInt();
    const bool spread = albDict.value(QStringLiteral("ISPANAROMIC")).toBool();
    const bool cover = albDict.value(QStringLiteral("HASCOVERPAGE")).toBool();
    const bool firstRight = albDict.value(QStringLiteral("FIRSTPAGEPOSITION")).toBool();
    if (!spread)
        return !(cover && i == 0);
    // Without a cover the first and last spreads stay put, whatever side the first page is on.
    if (!cover)
        return i != 0 && i != total - 1;
    if (i == 0)
        return false;
    // Besides the cover, the two spreads holding a single page are fixed: of 7 thumbnails 0, 1 and
    // 6 stay, while 2 to 5 may move.
    if (firstRight && i >= 0 && i < total && (i == 1 || i == total - 1))
        return false;
    return true;
}

QString FOLThumbCaption(const QString& path, bool slideShow, bool shortName)
{
    QString name = path.section(QLatin1Char('/'), -1);
    if (slideShow) {
        const int dot = name.lastIndexOf(QLatin1Char('.'));
        const bool movie = dot >= 0 && name.mid(dot + 1) == QLatin1String("mov");
        // The fourth component from the end: "/a/Album/x/y/p.jpg" gives "Album". A path with fewer
        // components gives an empty caption.
        if (!movie)
            name = path.section(QLatin1Char('/'), -4, -4);
    }
    // A name of exactly 13 characters stays whole; one of 14 is cut to 12.
    if (shortName && name.size() > 13)
        name = name.left(12);
    return name;
}

bool FOLThumbListFolder(const std::string& folder, const QString& extensions, FOLFolderListing& listing,
                        const std::atomic<bool>* cancel)
{
    // Emptied before the folder is opened, so a failure leaves no files of an earlier listing
    // behind.
    listing.files.clear();
    listing.names.clear();
    const int dirFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        return false;
    // On success the stream owns the descriptor and closedir closes it, so dirFd must not be
    // closed separately; until then it still serves the status calls below. On failure it remains
    // ours to close.
    DIR* dir = ::fdopendir(dirFd);
    if (!dir) {
        ::close(dirFd);
        return false;
    }
    std::vector<std::string> lower;
    for (const QString& w : extensions.split(QLatin1Char(' ')))
        lower.push_back(w.toLower().toStdString());
    const bool slideShow = extensions == QLatin1String("vls");
    while (const dirent* entry = ::readdir(dir)) {
        // Relaxed order is enough, since the flag only asks to stop and no other data is read on
        // the strength of it. The result is still true, so a caller that cancels must check its
        // own flag to tell a partial listing.
        if (cancel && cancel->load(std::memory_order_relaxed))
            break;
        // Folders known as such and refused names are dropped here, before the cost of a status
        // call.
        if (entry->d_type == DT_DIR || !FOLThumbIsAllowed(lower, slideShow, entry->d_name))
            continue;
        // The status is read relative to the open folder: no path to build, none to resolve.
        struct stat st;
        // Links are followed, so time and size are those of the target. A failed call, as for a
        // dangling link, still lists the file, with both at 0.
        const bool known = ::fstatat(dirFd, entry->d_name, &st, 0) == 0;
        // The entry type can be unknown on some file systems, and a link to a folder is typed as a
        // link, so folders are tested for again.
        if (known && S_ISDIR(st.st_mode))
            continue;
        const size_t length = std::strlen(entry->d_name);
        const char* dot = std::strrchr(entry->d_name, '.');
        FOLFolderListing::File file;
        // Taken before the name is appended, so it is where the name will begin. Offsets stay
        // valid when the string grows and moves, which pointers would not. After "a2.png" at 0,
        // with its extension at 3, the next name starts at 6.
        file.nameAt = uint32_t(listing.names.size());
        file.nameLength = uint32_t(length);
        file.extensionAt = dot ? uint32_t(dot + 1 - entry->d_name) : uint32_t(length);
        if (known && readable(st, dirFd, entry->d_name)) {
            file.modTime = uint32_t(st.st_mtime);
            file.size = uint64_t(st.st_size);
        }
        listing.names.append(entry->d_name, length);
        listing.files.push_back(file);
    }
    ::closedir(dir);
    return true;
}

bool FOLThumbListFolder(const std::string& folder, const QString& extensions, std::vector<_tag_FILESLIST>& items,
                        const std::atomic<bool>* cancel)
{
    items.clear();
    FOLFolderListing listing;
    if (!FOLThumbListFolder(folder, extensions, listing, cancel))
        return false;
    items.resize(listing.files.size());
    for (size_t i = 0; i < items.size(); ++i) {
        const FOLFolderListing::File& f = listing.files[i];
        // Room for folder, slash and name at once, so the appends below do not reallocate.
        items[i].szPath.reserve(folder.size() + 1 + f.nameLength);
        items[i].szPath.append(folder).append(1, '/').append(listing.name(f));
        items[i].dwModTime = f.modTime;
        items[i].dwFileSize = f.size;
    }
    return true;
}

void FOLThumbSortListing(FOLFolderListing& listing, SortParam param)
{
    // Every file shares the folder, so names order as their paths do.
    using File = FOLFolderListing::File;
    // Takes the comparison for one key and applies the direction. Descending tests for a positive
    // result instead of negating, so the raw value of a text comparison can be used. Only the
    // records move; the names they point to stay in place.
    auto sortBy = [&](auto threeWayOf) {
        const bool ascending = param.bAscending;
        std::stable_sort(listing.files.begin(), listing.files.end(), [&](const File& a, const File& b) {
            const int c = threeWayOf(a, b);
            return ascending ? c < 0 : c > 0;
        });
    };
    switch (param.nSortType) {
    case SORT_BY_NAME:
        sortBy([&](const File& a, const File& b) { return listing.name(a).compare(listing.name(b)); });
        break;
    case SORT_BY_DATE:
        sortBy([](const File& a, const File& b) { return threeWay<int64_t>(a.modTime, b.modTime); });
        break;
    case SORT_BY_TYPE:
        // Plain byte order, so capitals come before small letters: "PNG" sorts ahead of "jpg".
        sortBy([&](const File& a, const File& b) { return listing.extension(a).compare(listing.extension(b)); });
        break;
    case SORT_BY_SIZE:
        sortBy([](const File& a, const File& b) { return threeWay<uint64_t>(a.size, b.size); });
        break;
    default:
        break;
    }
}
