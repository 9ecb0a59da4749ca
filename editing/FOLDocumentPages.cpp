// A page document gets its content: a new page set up for the open album, or a page or
// template file opened into it; its display configuration from the chosen product; and
// the re-layout of its objects when the page size changes; and a closed album page read
// from its file for the export.
#include "FOLDocument.h"

#include "CAlbumManagerFiles.h"
#include "CAlbumConfigData.h"
#include "CApplicationContext.h"
#include "CPaintPhoto.h"
#include "CPaintShape.h"
#include "FOLErrorSink.h"
#include "FOLNewPagePlace.h"
#include "FOLPageRelayout.h"
#include "FOLStringTable.h"
#include "FOLXmlUnarchiver.h"
#include "PaintPropertyId.h"

#include <QFileInfo>

#include <cstdio>
#include <filesystem>

namespace {

constexpr int kGradientModeDefault = 9001;
constexpr int kBrushModeStretch = 9022;

CApplicationContext* app()
{
    return CApplicationContext::shared();
}

// Without an application context the answer is an invalid QVariant, which callers treat as a
// setting that was not made.
QVariant preference(const char* key)
{
    return app() ? app()->getPrefrenceInfo(key) : QVariant();
}

void setPreference(const char* key, const QVariant& value)
{
    if (app())
        app()->setPrefrenceInfo(key, value);
}

// At the first page the default is taken and recorded as the last one used; other pages
// take the one recorded last.
QVariant defaultOrPrevious(bool firstPage, const char* defaultKey, const char* previousKey)
{
    if (!firstPage)
        return preference(previousKey);
    const QVariant value = preference(defaultKey);
    // An unset default leaves the value recorded earlier as it is.
    if (value.isValid())
        setPreference(previousKey, value);
    return value;
}

// Opaque white stands in when the setting is absent, cannot be read as a colour or holds an
// invalid one.
QColor colorSetting(bool firstPage, const char* defaultKey, const char* previousKey)
{
    const QVariant value = defaultOrPrevious(firstPage, defaultKey, previousKey);
    const QColor color = value.canConvert<QColor>() ? value.value<QColor>() : QColor();
    return color.isValid() ? color : QColor::fromRgbF(1, 1, 1, 1);
}

// The images a page uses enter the album's used-file lists.
void addFilesOfObject(CAlbumManager& album, const CPaintObj& object)
{
    if (object.objectKind() == PaintObjectKind::Photo) {
        const auto& photo = static_cast<const CPaintPhoto&>(object);
        if (!photo.getPhotoFileName().empty())
            album.addToFileList(QString::fromStdString(photo.getPhotoFileName()), photo.m_nPaintImg == 0);
    }
    // Masks and frames are asked of each object, not just of photos, and enter the lists with the
    // flag false. A photo's own file carries true when its m_nPaintImg is 0.
    for (const PaintPropertyId id : {PROP_ALPHA_MASK_FILE, PROP_FRAME_FILE}) {
        const std::string file = object.getStringPropertyValue(id);
        if (!file.empty())
            album.addToFileList(QString::fromStdString(file), false);
    }
}

} // namespace

// Builds the canvas from the album's settings, chooses a background, puts the page into the album
// and takes its display configuration. False means there is no album; a failed insert is reported,
// but the page is still set up and marked as modified.
bool FOLDocument::onNewDocument()
{
    CApplicationContext* context = app();
    m_blTemplateFlag = context && context->isTemplateMode();
    CAlbumManager* album = getAlbum();
    if (!album)
        return false;
    auto canvas = std::make_unique<CCanvasData>();
    canvas->setCanvasDocVersion(2);
    canvas->setCanvasSize(album->getAlbumSize());
    canvas->setDPI(album->getDPI());
    canvas->setCanvasOutlineColor(album->getAlbumOutlineColor());
    canvas->setCanvasUnit(album->getAlbumUnit());
    canvas->setCanvasOutlineWidth(album->getAlbumOutlineWidth());
    canvas->setCanvasLeftMargin(album->getAlbumLeftMargin());
    canvas->setCanvasTopMargin(album->getAlbumTopMargin());
    canvas->setDescription(album->getDescription());
    setCanvasData(std::move(canvas));
    computePageSize();

    const int index = context ? context->currentAlbumIndex() : 0;
    const bool firstPage = index == 0;
    CCanvasData& data = *getCanvasData();
    // A page that comes from a template starts with a fully transparent fill. This branch neither
    // reads nor records the background preferences, so the colours remembered for later pages stay
    // as they were.
    if (context && context->isPageFromTemplate()) {
        data.setPatternTypeForFill(0);
        data.setPatternArgumentForFill(QColor::fromRgbF(1, 1, 1, 0));
    } else {
        const QVariant mode = preference("DefaultFillModeForBG");
        // An unset mode counts as 0, a plain colour, but is not recorded as the previous mode.
        const int fillType = mode.isValid() ? mode.toInt() : 0;
        if (firstPage && mode.isValid())
            setPreference("PrevFillModeForBG", fillType);
        data.setPatternTypeForFill(fillType);
        // Modes other than 0 and 1 get their type alone here, without arguments.
        if (fillType == 0) {
            data.setPatternArgumentForFill(colorSetting(firstPage, "DefaultSoildColorForBG", "PrevSoildColorForBG"));
        } else if (fillType == 1) {
            const QVariant gradient =
                defaultOrPrevious(firstPage, "DefaultGradientFillTypeForBG", "PrevGradientFillTypeForBG");
            const QColor start = colorSetting(firstPage, "DefaultStartColorForBG", "PrevStartColorForBG");
            const QColor end = colorSetting(firstPage, "DefaultEndColorForBG", "PrevEndColorForBG");
            data.setPatternArgumentForFill(gradient.isValid() ? gradient.toInt() : kGradientModeDefault, start, end,
                                           kBrushModeStretch, 0, 0);
        }
    }

    if (!insertDocument(*album, index, this, context && context->isNewPage()))
        FOLReportError(album->lastSaveError().toStdString());
    SaveDocument();
    m_blIsFirst = true;
    setModifiedFlag(true);
    return true;
}

// The steps depend on their order: read the file, drop the placeholders, insert the page, take the
// album's settings, then re-lay the objects. The insert comes before the settings because
// takeAlbumPageSettings finds the page's entry through its index in the album. False means no
// album, no file or an unreadable page; a failed insert or re-layout is reported and the page
// still opens.
bool FOLDocument::onOpenDocument(const QString& path, std::string* error)
{
    CApplicationContext* context = app();
    CAlbumManager* album = getAlbum();
    if (!album)
        return false;
    // The canvas has to exist before the file is read: the code after the read dereferences it
    // without a test.
    if (!getCanvasData())
        setCanvasData(std::make_unique<CCanvasData>());
    if (!QFileInfo::exists(path)) {
        const std::string text = FOLLocalizedString("IDS_FILENOT_FOUND");
        if (error)
            *error = text + " " + path.toStdString();
        FOLReportError(text);
        return false;
    }
    if (context)
        context->writeProfileString("Talbrook", "RecentProjectFile", path.toStdString());
    const bool templateMode = context && context->isTemplateMode();
    // The flag stays set through reading and inserting, and is cleared after the insert as well as
    // after a failed read.
    m_blTemplateFlag = templateMode;

    // A page that cannot be read stays closed: an empty page in its place would be saved
    // over the file.
    std::string readError;
    if (!FOLUnarchiver().unarchivePage(path.toUtf8().constData(), this, &readError)) {
        m_blTemplateFlag = false;
        if (error)
            *error = readError;
        FOLReportError(readError);
        return false;
    }

    // Collected first and removed afterwards, because Remove changes the list this loop walks. The
    // whole name is compared without regard to case: "xxx" is a placeholder, "xxx.jpg" is not.
    std::vector<const CPaintObj*> placeholders;
    for (const auto& object : getObjects()) {
        if (object->objectKind() == PaintObjectKind::Photo
            && QString::fromStdString(static_cast<const CPaintPhoto&>(*object).getPhotoFileName())
                    .compare(QStringLiteral("XXX"), Qt::CaseInsensitive)
                == 0)
            placeholders.push_back(object.get());
    }
    for (const CPaintObj* placeholder : placeholders)
        Remove(placeholder);

    // The pictures and the background texture that arrive with a template are entered in the
    // album's lists here; a page opened in the ordinary way skips this.
    if (context && context->isPageFromTemplate()) {
        for (const auto& object : getObjects())
            addFilesOfObject(*album, *object);
        const std::string texture = getCanvasData()->getTextureFillFileName();
        if (!texture.empty())
            album->addToFileList(QString::fromStdString(texture), false);
    }

    const bool importing = context && context->isImportingPages();
    // A page made from a template goes at the end of the book (before a closing single page).
    const int index = templateMode ? FOLNewPageIndex(*album, album->getNoOfAlbumPages())
                                   : (context ? context->currentAlbumIndex() : 0);
    if (!insertDocument(*album, index, this, templateMode || importing))
        FOLReportError(album->lastSaveError().toStdString());
    m_blTemplateFlag = false;

    CCanvasData& canvas = *getCanvasData();
    // From here on canvas.getDPI() is the album's resolution, and readDPI alone remembers the
    // page's. A page read at 150 into an album of 300 makes otherResolution true, even if its
    // pixel size fits.
    const int readDPI = takeAlbumPageSettings(*album, importing);

    // The page takes the album's page size; its objects follow.
    const FOLSize oldSize{float(canvas.getWidth()), float(canvas.getHeight())};
    const FOLSize newSize = album->getAlbumSize();
    // A page read at another resolution has its texts' point sizes put right even on a page
    // of its own pixel size.
    const bool otherResolution = readDPI > 0 && readDPI != canvas.getDPI();
    // Template and imported pages are compared exactly. Another page is compared just when the
    // page settings were modified, and in whole pixels: an album width of 2480.6 counts as equal
    // to a canvas of 2480.
    const bool resize = templateMode || importing
        ? !(oldSize == newSize) || otherResolution
        : context && context->isPageInfoModified()
            && (canvas.getWidth() != int(newSize.width) || canvas.getHeight() != int(newSize.height) || otherResolution);
    if (resize) {
        canvas.setCanvasSize(newSize);
        computePageSize();
        canvas.setShapeModifiedFlag(true);
        setModifiedFlag(true);
        std::string relayoutError;
        bool relaid;
        if (templateMode) {
            // A page made from a template is the template's whole, whichever page of a
            // spread the template panel points at.
            FOLRelayoutOptions options;
            // This path calls FOLRearrangeObjects itself, since rearrangeAllObjsForNewPageSize
            // would take the page position from the application context.
            options.keepPagePosition = true;
            options.oldDPI = readDPI;
            relaid = FOLRearrangeObjects(getObjects(), canvas, oldSize, newSize, options, &relayoutError);
        } else {
            // Point sizes follow the printed width: the size was counted at the resolution
            // the page was read with, whichever road brought the page here.
            relaid = rearrangeAllObjsForNewPageSize(oldSize, newSize, &relayoutError, readDPI);
        }
        if (!relaid)
            FOLReportError(relayoutError);
    }
    m_blIsFirst = true;
    m_fileURL = path;
    return true;
}

// Returns the resolution the page had before the call, because the canvas may carry the album's
// afterwards and callers need the old one to scale text. Unit, margins, description and outline
// are taken when always is set or the page's entry follows the album. A page without an entry
// keeps its own unless always is set.
int FOLDocument::takeAlbumPageSettings(const CAlbumManager& album, bool always)
{
    CCanvasData& canvas = *getCanvasData();
    const int readDPI = canvas.getDPI();
    const auto entry = album.getActiveAlbumPage(album.getIndex(this));
    if (always || (entry && entry->applyAlbumManagerSettings())) {
        canvas.setCanvasUnit(album.getAlbumUnit());
        canvas.setCanvasLeftMargin(album.getAlbumLeftMargin());
        canvas.setCanvasTopMargin(album.getAlbumTopMargin());
        canvas.setDescription(album.getDescription());
        canvas.setCanvasOutlineColor(album.getAlbumOutlineColor());
        canvas.setCanvasOutlineWidth(album.getAlbumOutlineWidth());
    }
    // A border set for this page alone stays; the resolution is the album's whatever the
    // page's border, as its size is, or its texts would be scaled by the pixel ratio.
    if (canvas.getDPI() != album.getDPI()) {
        // The new resolution is stored before takePageResolution is called, and the page counts as
        // modified even when its size stays the same.
        canvas.setDPI(album.getDPI());
        takePageResolution();
        canvas.setShapeModifiedFlag(true);
        setModifiedFlag(true);
    }
    return readDPI;
}

// Brings a page into line with its album after the album's size or resolution changed. It works
// like the end of onOpenDocument, but it does not ask whether page settings were modified and
// hands the error text to the caller instead of reporting it.
bool FOLDocument::followAlbumPageChange(std::string* error)
{
    CAlbumManager* album = getAlbum();
    if (!album || !getCanvasData()) {
        if (error)
            *error = "The page belongs to no album.";
        return false;
    }
    CCanvasData& canvas = *getCanvasData();
    const int readDPI = takeAlbumPageSettings(*album, false);
    const FOLSize oldSize{float(canvas.getWidth()), float(canvas.getHeight())};
    const FOLSize newSize = album->getAlbumSize();
    const bool otherResolution = readDPI > 0 && readDPI != canvas.getDPI();
    // Both size and resolution must agree to stop here. With equal pixels but 150 read against 300
    // in the album, the re-layout still runs, for the sake of the texts. Stopping is a success, as
    // nothing had to move.
    if (canvas.getWidth() == int(newSize.width) && canvas.getHeight() == int(newSize.height) && !otherResolution)
        return true;
    canvas.setCanvasSize(newSize);
    computePageSize();
    canvas.setShapeModifiedFlag(true);
    setModifiedFlag(true);
    return rearrangeAllObjsForNewPageSize(oldSize, newSize, error, readDPI);
}

// Writes no file: it copies the display sides and rectangles of the chosen product's page into
// this document. Which page that is follows from the current album index, the cover type and the
// representation.
void FOLDocument::SaveDocument()
{
    const CAlbumConfigData& chosen = CAlbumConfigData::sharedInstance();
    const CApplicationContext* context = app();
    const int index = context ? context->currentAlbumIndex() : 0;
    const int mode = chosen.GetProductMode();
    const int coverType = chosen.GetCoverType();
    const int representation = chosen.GetAlbumReprestation();
    // Turns album pages into display units, so that the last index can be recognised below. With
    // 20 pages, representation 1 gives 10 and representation 3 gives 20 / 2 + 1 = 11; a cover of
    // type 1, 3 or 4 adds one, making 11 and 12.
    int pageCount = getAlbum() ? getAlbum()->noOfPages() : 0;
    if (representation == 1 || representation == 2)
        pageCount /= 2;
    else if (representation == 3 || representation == 4)
        pageCount = pageCount / 2 + 1;
    if (coverType == 1 || coverType == 3 || coverType == 4)
        ++pageCount;

    // In other product modes the document keeps the display configuration it has.
    if (mode != 0 && mode != 3 && mode != 4 && mode != 6 && mode != 7)
        return;
    // The first page of a product with one of these covers takes the cover's configuration, and
    // the page object is not consulted.
    if (index == 0 && (coverType == 1 || coverType == 3 || coverType == 4 || coverType == 5)) {
        SetCoverDisplayConfig_ForAll();
        return;
    }
    const auto page = const_cast<CAlbumConfigData&>(chosen).getSelectedPageObject();
    if (!page)
        return;

    // Sides and rectangles are copied one by one into new objects. The lists hold shared pointers,
    // so sharing them would let the width changes below alter the product's own configuration.
    const auto copySides = [&] {
        CDisplaySidesList sides;
        for (const auto& side : page->getDisplaySides()) {
            auto copy = std::make_shared<CDisplaySides>();
            copy->retriveData(*side);
            sides.push_back(std::move(copy));
        }
        return sides;
    };
    const auto copyRects = [&] {
        CDisplayRectList rects;
        for (const auto& rect : page->getDisplayRects()) {
            auto copy = std::make_shared<CDisplayRect>();
            copy->retrieveData(rect.get());
            rects.push_back(std::move(copy));
        }
        return rects;
    };
    const bool halfPages = representation == 3 || representation == 4;
    // In representations 3 and 4 the first inner page and the last one are single halves. The
    // first inner page is index 0 without a cover and index 1 behind a cover of type 1, 3 or 4.
    // With 20 pages and such a cover, pageCount is 12, so indexes 1 and 11 are halves.
    const bool singleHalf = halfPages
        && ((index == 0 && (coverType == 0 || coverType == 2))
            || (index == 1 && (coverType == 1 || coverType == 3 || coverType == 4)) || index == pageCount - 1);
    displaySides() = copySides();
    if (singleHalf) {
        // A single half loses the side aligned 5 and keeps half the width of the side aligned 1,
        // for example 300 of 600. It returns before the rectangles are copied, so displayRects
        // stays as it was.
        for (const auto& side : displaySides()) {
            if (side->getDispSidesAlignment() == 5)
                side->setDispSidesWidthF(0);
            else if (side->getDispSidesAlignment() == 1)
                side->setDispSidesWidthF(side->getDispSidesWidth() / 2);
        }
        return;
    }
    displayRects() = copyRects();
}

// Puts a dummy picture into each photo whose m_nPaintImg is 0 and leaves other photos alone. The
// frame's shape decides which one, and a square frame counts as horizontal. The page is marked as
// modified even when no photo was replaced.
void FOLDocument::replaceWithHVPhoto()
{
    const CApplicationContext* context = app();
    const std::filesystem::path folder = context ? context->getApplicationPath() : std::filesystem::path();
    const std::string horizontal = (folder / FOLLocalizedString("IDS_DUMMY_PHOTO1")).string();
    const std::string vertical = (folder / FOLLocalizedString("IDS_DUMMY_PHOTO2")).string();
    for (const auto& object : getObjects()) {
        if (object->objectKind() != PaintObjectKind::Photo)
            continue;
        auto& photo = static_cast<CPaintPhoto&>(*object);
        if (photo.m_nPaintImg != 0)
            continue;
        const FOLSize frame = photo.getPosition().size;
        FOLReplacePhotoPicture(photo, frame.width >= frame.height ? horizontal : vertical);
    }
    setModifiedFlag(true);
}

// The shared road for re-laying a page at a new size. The caller sets the canvas size first and
// passes the old size and resolution, which the canvas no longer holds. Exports at another page
// size and imports keep the page position. Without canvas data it returns false and leaves error
// as it was.
bool FOLDocument::rearrangeAllObjsForNewPageSize(FOLSize oldSize, FOLSize newSize, std::string* error, int oldDPI)
{
    const CApplicationContext* context = app();
    FOLRelayoutOptions options;
    options.oldDPI = oldDPI;
    options.pagePosition = context ? context->templatePagePosition() : 0;
    options.keepPagePosition = context && (context->isPageSizeExport() || context->isImportingPages());
    if (!getCanvasData() || !FOLRearrangeObjects(getObjects(), *getCanvasData(), oldSize, newSize, options, error))
        return false;
    setModifiedFlag(true);
    return true;
}

// The variant for a change of the parent album's page size. It passes no old resolution, so oldDPI
// keeps the default from FOLRelayoutOptions, and it does not set keepPagePosition.
bool FOLDocument::rearrangeAllObjsForNewParentPageSize(FOLSize oldSize, FOLSize newSize, std::string* error)
{
    const CApplicationContext* context = app();
    FOLRelayoutOptions options;
    options.forParentAlbum = true;
    options.pagePosition = context ? context->templatePagePosition() : 0;
    if (!getCanvasData() || !FOLRearrangeObjects(getObjects(), *getCanvasData(), oldSize, newSize, options, error))
        return false;
    setModifiedFlag(true);
    return true;
}

void FOLDocument::flipTheObjectArrangements(unsigned vertical)
{
    if (!getCanvasData())
        return;
    const CAlbumManager* album = getAlbum();
    // A page outside an album passes -1 as its index.
    FOLFlipObjectArrangements(getObjects(), *getCanvasData(), vertical, album ? album->getIndex(this) : -1);
    setModifiedFlag(true);
}

// Gives the export a document for an album page, open or closed. For an open page, document points
// at the album's own and owned stays empty; for a closed one, owned holds the newly read page and
// must outlive the use of document. Both are cleared first, so a failure leaves no pointer from an
// earlier call.
bool returnUpdatedDocument(const CAlbumManager& album, int index, FOLDocument*& document,
                           std::unique_ptr<FOLDocument>& owned, std::string* error)
{
    document = nullptr;
    owned.reset();
    const auto entry = album.getActiveAlbumPage(index);
    if (!entry) {
        // The index counts from 0 and the message from 1: index 4 is named as page 5.
        if (error)
            *error = "There is no album page " + std::to_string(index + 1) + ".";
        return false;
    }
    // Preferring the open document lets the export see changes that have not been saved to the
    // file yet.
    if (auto* open = dynamic_cast<FOLDocument*>(entry->m_ptrDoc())) {
        document = open;
        return true;
    }
    // The page is read into a document of its own, with its canvas made beforehand as in
    // onOpenDocument. It is not inserted into the album here.
    auto loaded = std::make_unique<FOLDocument>();
    loaded->setCanvasData(std::make_unique<CCanvasData>());
    if (!FOLUnarchiver().unarchivePage(album.getAbsolutePathOfPage(index).toUtf8().constData(), loaded.get(), error))
        return false;
    // The export dialog hands the renderer the pictures the page window cached, kept in the
    // page's side file; a damaged one only costs drawing them anew.
    const CApplicationContext* context = CApplicationContext::shared();
    if (context && context->exportDialogMode() == 1) {
        const QString side = album.getPagePath(index, QString::fromStdString(FOLLocalizedString("IDS_BINARYFILE_EXT")));
        std::string sideError;
        // The message goes to stderr and not into error, because the call still succeeds with the
        // page as it was read.
        if (!loaded->readWriteImageDataInDocFile1(side, false, &sideError))
            std::fprintf(stderr, "%s\n", sideError.c_str());
    }
    owned = std::move(loaded);
    document = owned.get();
    return true;
}
