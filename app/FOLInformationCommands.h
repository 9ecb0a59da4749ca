#pragma once
#include <QString>
#include <QStringList>

#include <optional>

class CAlbumManager;
class FOLDocument;

// What the View menu's information commands compute for their windows: the album's size
// on disk, its page-size text, a page's photos and a photo's size and resolution.

// The photos of one page: photo objects (clip-art not counted) and their distinct files
// in the order of their first use.
struct PAGE_PHOTO_INFO {
    int nPhotoCount = 0;
    int nFileCount = 0;
    int nReserved = 0;  // always 0
    QStringList files;
};
void findPhotoDetailsOfPage(const FOLDocument& document, PAGE_PHOTO_INFO* info);

// Size in bytes of one file; 0 for a null path or a file that cannot be examined.
double getFileSize(const char* path);
// The page files (".xpg" and ".xbi", case counting) in the folder named after the
// project beside the album file, in whole decimal megabytes.
unsigned int calculateAlbumSize(const QString& albumFolder, const QString& projectName);
// The album's page-size text without its bracketed part ("30 x 20 cm (A4)" gives
// "30 x 20 cm"); a text without brackets is shown as it is.
QString calculateDimension(const QString& dimensionText);

struct FOLProjectInfoTexts {
    QString name, path, pages, photos, size, dimensions, dpi;
};
FOLProjectInfoTexts projectInformation(const CAlbumManager& album);

struct FOLPageInfoTexts {
    QString name, path, pageNumber, photos, dimensions, dpi;
};
// The page's position is its index in the album plus one (0 for a page the album does
// not hold).
FOLPageInfoTexts pageInformation(const CAlbumManager& album, const FOLDocument& page);

struct FOLImageInfoTexts {
    QString path, dimensions;
    std::optional<QString> dpi;  // none when the file's resolution cannot be read at all
};
// The photo file's size and bit depth as loaded, and the vertical resolution the file
// states ("--" when it states none); none when the file does not load.
std::optional<FOLImageInfoTexts> imageInformation(const QString& path, const char* password);

struct FOLSelectedImageInfo {
    FOLImageInfoTexts texts;
    QString mask, frame;  // the photo's mask and frame files; empty when it has none
};
// What the image information window shows for the page's view: its most recently selected
// object when that is a photo whose file opens; none otherwise (no view, nothing selected,
// another kind of object, a file that does not open).
std::optional<FOLSelectedImageInfo> selectedImageInformation(const FOLDocument* page, const char* password);
