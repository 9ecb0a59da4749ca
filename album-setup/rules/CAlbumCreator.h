#pragma once
#include "FOLAlbumGeometry.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class CAlbumConfigData;
class CAlbumManager;

// What the wizard hands to album creation when Next is pressed: the chosen page record
// as the catalogue writes it, its margins in its unit, the spread facts of the
// configuration and the page count chosen.
struct FOLNewAlbumSpec {
    QString pageWidth, pageHeight;   // in the page's unit; a spread's width for spread albums
    QString dpi, unit;               // decimal texts
    QString coverWidth, coverHeight; // the cover's, for the description of an album without pages
    float leftMargin = 0, topMargin = 0, centerMargin = 0;
    bool firstPage = false;          // the first page is on the right
    bool panoramic = false;
    int pageCount = 0;
    bool hasParentAlbums = false;
};

// The application's side of album creation: the index at which the next page document
// enters the album (the controller's current index and new-page flag), and the page strip.
class FOLAlbumCreationHost {
public:
    virtual ~FOLAlbumCreationHost() = default;
    virtual void setCurrentPage(int index, bool isNew) = 0;
    // The page file at index is written: the page strip shows it.
    virtual void pageCreated(int index, const QString& path) {}
    // An album folder of this name exists that nobody discarded (a crash left it):
    // true lets the new album replace it.
    virtual bool mayReplaceFolder(const QString& folder) { return false; }
};

// The result of a creation: the album on success, else what failed; a folder made for
// the album is removed again on failure.
struct FOLNewAlbumResult {
    std::unique_ptr<CAlbumManager> album;
    QString error;
    FOLPixelSize basePage;  // m_PageWidth x m_PageHeight
    // A parent album's source pages that were missing or could not be read: those pages
    // of the new album stay blank.
    QStringList missingSourcePages;
};

// The album a parent album is made from: its pages (read from its folder) and its cover.
struct FOLParentSource {
    const CAlbumManager* album = nullptr;
    int coverType = 0;  // the source album's chosen cover type
};

// Creates the album "name" in the folder from the chosen product: its folder, one page
// file (page XML and preview) per page document made as a headless page, then the album
// file. An existing album folder of that name is replaced only when replaceExisting is
// set or the host allows it.
// With a parent source, each page is filled with the content of the source album's
// corresponding page, scaled to the new page size (createParentAlbum).
FOLNewAlbumResult FOLCreateNewAlbum(const FOLNewAlbumSpec& spec, const CAlbumConfigData& chosen, const QString& folder,
                                    const QString& name, bool replaceExisting, FOLAlbumCreationHost& host,
                                    const FOLParentSource* parent = nullptr);

// The description of a product album: "w X h ( dpi ) - unit".
QString FOLAlbumDescription(float width, float height, int dpi, int unit);
