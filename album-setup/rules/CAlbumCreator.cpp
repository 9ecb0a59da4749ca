/*
 * Creates a new album on disk from a spec and returns it as a loaded CAlbumManager.
 * FOLCreateNewAlbum prepares an empty album folder, fills in the album's facts and pixel geometry,
 * then makes, optionally fills and saves one page document at a time, and writes the project last.
 * When a parent source is given, fillFromSourcePage copies that album's content into each matching
 * page before it is saved. Once page creation has begun, a failure puts its reason in the result
 * and goes through removeHalfMade, and the result then carries no album.
 */
#include "CAlbumCreator.h"

#include "CAlbumConfigData.h"
#include "CAlbumManager.h"
#include "CAlbumManagerFiles.h"
#include "CApplicationContext.h"
#include "CCanvasData.h"
#include "CPaintShape.h"
#include "FOLDocument.h"
#include "FOLNumberText.h"
#include "FOLStringTable.h"
#include "FOLXmlUnarchiver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

QString text(const char* key)
{
    return QString::fromStdString(FOLLocalizedString(key));
}

// Falls back to ".xpg" when no application context exists.
QString pageExtension()
{
    const CApplicationContext* context = CApplicationContext::shared();
    return context ? QString::fromStdString(context->getPageExt()) : QStringLiteral(".xpg");
}

// Removes what a failed creation made, and only that.
void removeHalfMade(const QString& albumFolder, const QString& albumFile)
{
    QDir(albumFolder).removeRecursively();
    // The project file's path is the folder's path with text appended, so it lies beside the
    // folder and the recursive removal doesn't reach it.
    QFile::remove(albumFile);
}

// A parent album's page takes the content of the source album's page at `sourceIndex`:
// its background and objects, scaled from the source page's size to its own. False, and
// the page left as it is, when the source page is missing, unsafely named or unreadable.
bool fillFromSourcePage(FOLDocument& page, const CAlbumManager& source, int sourceIndex)
{
    if (sourceIndex < 0 || sourceIndex >= source.getNoOfAlbumPages() || !page.getCanvasData())
        return false;
    // The name is checked before a path is built from it, so a rejected name is never opened.
    if (!CAlbumManager::isSafeFileName(source.getPageNameFromLst(sourceIndex)))
        return false;
    const QString path = source.getAbsolutePathOfPage(sourceIndex);
    FOLDocument content;
    // The scratch document needs a canvas before the page is read, because it is dereferenced
    // below.
    content.setCanvasData(std::make_unique<CCanvasData>());
    if (path.isEmpty() || !FOLUnarchiver().unarchivePage(path.toUtf8().constData(), &content))
        return false;
    CCanvasData& from = *content.getCanvasData();
    CCanvasData& to = *page.getCanvasData();
    // Both sizes are read before setCanvasSize, since afterwards the source canvas no longer tells
    // its old size.
    const FOLSize oldSize{float(from.getWidth()), float(from.getHeight())};
    const FOLSize newSize{float(to.getWidth()), float(to.getHeight())};
    from.setCanvasSize(newSize);
    from.setShapeModifiedFlag(true);
    std::string error;
    // The error text is dropped and only false is reported. Nothing has been written to the target
    // page yet, so it stays as it was.
    if (!content.rearrangeAllObjsForNewParentPageSize(oldSize, newSize, &error))
        return false;
    // Clone1 hands back the base type, so ownership is released and wrapped again as CPaintShape;
    // the cast relies on a shape cloning to a shape. A null shape gives a null copy.
    const auto cloneShape = [](const CPaintShape* shape) {
        std::unique_ptr<CPaintObj> copy = shape ? shape->Clone1() : nullptr;
        return std::unique_ptr<CPaintShape>(static_cast<CPaintShape*>(copy.release()));
    };
    // Without a source shape the target keeps the one it has.
    if (auto shape = cloneShape(from.getShapeObj()))
        to.setShapeObj(std::move(shape));
    if (auto right = cloneShape(from.getShapeObjRight()))
        to.setShapeObjRight(std::move(right));
    to.setShapeModifiedFlag(true);
    // The objects are moved, not cloned, because the scratch document is discarded on return.
    page.setObjects(std::move(content.getObjects()));
    return true;
}

} // namespace

// For 12, 8.5, 300 and unit 1 this gives "12.00 X 8.50 ( 300 ) - " followed by the localized text
// for Inches. An unknown unit leaves the text ending after the dash.
QString FOLAlbumDescription(float width, float height, int dpi, int unit)
{
    QString unitName;
    switch (unit) {
    case 0: unitName = QStringLiteral("Pixels"); break;
    case 1: unitName = text("Inches"); break;
    case 2: unitName = text("MM"); break;
    case 3: unitName = text("Cms"); break;
    default: break;
    }
    return QString::asprintf("%1.2f X %1.2f ( %d ) - ", double(width), double(height), dpi) + unitName;
}

// The result's album is set only on full success. Source pages that couldn't be copied don't fail
// the creation; their numbers are listed in missingSourcePages.
FOLNewAlbumResult FOLCreateNewAlbum(const FOLNewAlbumSpec& spec, const CAlbumConfigData& chosen, const QString& folder,
                                    const QString& name, bool replaceExisting, FOLAlbumCreationHost& host,
                                    const FOLParentSource* parent)
{
    FOLNewAlbumResult result;
    const QString albumFolder = folder + QLatin1Char('/') + name;
    const QString albumFile = albumFolder + text("IDS_ALBUM_EXT");
    if (!QDir().mkpath(folder)) {
        result.error = text("IDS_INVALIDPATH").arg(folder);
        return result;
    }
    if (QFileInfo(albumFolder).exists()) {
        // The host is asked only when replaceExisting is false, and a refusal returns with the
        // existing folder untouched.
        if (!replaceExisting && !host.mayReplaceFolder(albumFolder)) {
            result.error = text("IDS_FILE_EXISTS") + albumFolder;
            return result;
        }
        if (!QDir(albumFolder).removeRecursively()) {
            result.error = text("IDS_FOLDER_NOT_CREATED") + QLatin1Char(' ') + albumFolder;
            return result;
        }
    }
    if (!QDir().mkpath(albumFolder)) {
        result.error = text("IDS_FOLDER_NOT_CREATED") + QLatin1Char(' ') + albumFolder;
        return result;
    }

    auto album = std::make_unique<CAlbumManager>();
    const int dpi = FOLIntValue(spec.dpi);
    const int unit = FOLIntValue(spec.unit);
    album->setAlbumFirstPgPosition(spec.firstPage);
    album->setIsPanaromic(spec.panoramic);
    album->setProjPath(folder);
    album->setProjName(name);
    album->setNoOfPages(spec.pageCount);
    album->setNoOfCopies(1);
    album->setDPI(dpi);
    album->setAlbumUnit(unit);
    album->setOriginalAlbumWidth(FOLFloatValue(spec.pageWidth));
    album->setOriginalAlbumHeight(FOLFloatValue(spec.pageHeight));
    album->setHasParentAlbums(spec.hasParentAlbums);
    // An album with no pages is described by its cover size instead of its page size.
    const bool noPages = spec.pageCount == 0;
    album->setDescription(FOLAlbumDescription(FOLFloatValue(noPages ? spec.coverWidth : spec.pageWidth),
                                              FOLFloatValue(noPages ? spec.coverHeight : spec.pageHeight), dpi, unit));
    album->setSpineWidth(0);
    album->setBindWidth(0);
    const int coverType = chosen.GetCoverType();
    album->setHasCoverPage(FOLHasCoverPage(coverType));

    // Geometry, every length in whole pixels.
    const FOLPixelSize base{FOLWholePixels(FOLFloatValue(spec.pageWidth), unit, float(dpi)),
                            FOLWholePixels(FOLFloatValue(spec.pageHeight), unit, float(dpi))};
    result.basePage = base;
    album->setAlbumLeftMargin(FOLWholePixels(spec.leftMargin, unit, float(dpi)));
    album->setAlbumTopMargin(FOLWholePixels(spec.topMargin, unit, float(dpi)));
    album->setAlbumCenterMargin(FOLWholePixels(spec.centerMargin, unit, float(dpi)));
    // One cover size, the spine for the page count included, in the cover's own unit.
    const int coverUnit = chosen.GetCoverDPI() > 0 ? chosen.GetCoverUnit() : unit;
    // Resolution and unit follow the same test, so they come from the same place: a cover DPI of
    // 240 is used with the cover's own unit, while 0 takes both from the album.
    const float coverDpi = float(chosen.GetCoverDPI() > 0 ? chosen.GetCoverDPI() : dpi);
    album->setCoverPageWidth(FOLWholePixels(chosen.GetCoverWidth(spec.pageCount), coverUnit, coverDpi));
    album->setCoverPageHeight(FOLWholePixels(chosen.GetCoverHeight(), coverUnit, coverDpi));
    album->setCoverPageLeftMargin(0);
    album->setCoverPageTopMargin(1);
    if (CApplicationContext* context = CApplicationContext::shared())
        context->setAlbumSetupPageSize(base.width, base.height);

    // The number of documents can differ from the page count, as it also depends on the
    // representation and cover type. With 0 the loop is skipped and the project is still saved.
    const int count = FOLPageDocumentCount(spec.pageCount, chosen.GetAlbumReprestation(), coverType);
    const QString extension = pageExtension();
    int prev = 0;  // the last source page a parent album's page took
    for (int i = 0; i < count; ++i) {
        // Read before the page is made, so this is the slot the new page is expected to take; the
        // check after onNewDocument confirms it.
        const int index = album->getNoOfAlbumPages();
        host.setCurrentPage(index, true);
        FOLCalculatePageDimensions(*album, index, base);
        FOLDocument page;
        page.setAlbum(album.get());
        if (!page.onNewDocument() || album->getDocPtr(index) != &page) {
            result.error = text("IDS_PAGE_NOT_CREATED") + QLatin1Char(' ') + QString::number(index + 1);
            album->removeDocument(index);
            removeHalfMade(albumFolder, albumFile);
            return result;
        }
        if (parent && parent->album) {
            const FOLSourcePage source = FOLParentSourcePage(i, prev, album->hasCoverPage(), parent->album->hasCoverPage(),
                                                             parent->coverType == coverType);
            prev = source.prev;
            // k counts from 1, so k = 3 reads source index 2, and 0 means there is nothing to
            // copy. A failed copy is noted and the page is saved without that content.
            if (source.k > 0 && !fillFromSourcePage(page, *parent->album, source.k - 1))
                result.missingSourcePages << QString::number(source.k);
        }
        const QString path = album->getPagePath(index, extension);
        std::string error;
        const bool saved = page.saveDocument(path.toStdString(), error);
        // The page is a local of this turn, so the album must drop its pointer before the turn
        // ends, whether or not the save worked.
        album->removeDocument(index);
        album->setActivePg(index, false);
        if (!saved) {
            result.error = QString::fromStdString(error);
            removeHalfMade(albumFolder, albumFile);
            return result;
        }
        // Reported only after the page file has been saved.
        host.pageCreated(index, path);
    }
    host.setCurrentPage(0, false);
    // The project is written last, when every page file is already on disk.
    if (!saveProject(*album)) {
        result.error = album->lastSaveError();
        removeHalfMade(albumFolder, albumFile);
        return result;
    }
    // Ownership passes to the caller here; on an earlier return the local album is destroyed.
    result.album = std::move(album);
    return result;
}
