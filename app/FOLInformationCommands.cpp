/*
 * Gathers the texts for the project, page and image information windows. Project and page texts
 * come from the album manager, joined by a size summed from files on disk or a photo count taken
 * from the page's objects. For a selected photo, its file name goes through imageInformation, and
 * the mask and frame names are added to the result. A photo that cannot be loaded gives no result
 * at all, rather than partly filled texts.
 */
#include "FOLInformationCommands.h"

#include "CAlbumManager.h"
#include "CPaintPhoto.h"
#include "CxImage.h"
#include "FOLDocument.h"
#include "FOLMacCMBitmap.h"
#include "PaintPropertyId.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <filesystem>
#include <limits>

void findPhotoDetailsOfPage(const FOLDocument& document, PAGE_PHOTO_INFO* info)
{
    if (!info)
        return;
    *info = PAGE_PHOTO_INFO{};
    for (const std::shared_ptr<CPaintObj>& object : document.getObjects()) {
        auto* photo = dynamic_cast<const CPaintPhoto*>(object.get());
        if (!photo || photo->paintImageKind() != 0)
            continue;
        ++info->nPhotoCount;
        const QString file = QString::fromStdString(photo->getPhotoFileName());
        // A page showing one file in two photo objects ends with nPhotoCount 2 and nFileCount 1.
        if (!info->files.contains(file))
            info->files.append(file);
    }
    info->nFileCount = int(info->files.size());
}

double getFileSize(const char* path)
{
    if (!path)
        return 0;
    std::error_code error;
    // The error_code form reports a missing file without throwing; the size returned with an error
    // is meaningless, so 0 replaces it.
    const auto size = std::filesystem::file_size(std::filesystem::u8path(path), error);
    return error ? 0 : double(size);
}

unsigned int calculateAlbumSize(const QString& albumFolder, const QString& projectName)
{
    const QString folder = QStringLiteral("%1/%2/").arg(albumFolder, projectName);
    double total = 0;  // kept as the unsigned 32-bit count it is stored in
    const QDir dir(folder);
    for (const QString& entry : dir.entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
        // The suffix is what follows the last dot: "a.1.xpg" counts, "a.xpg.bak" does not.
        const QString extension = QFileInfo(entry).suffix();
        if (extension != QLatin1String("xpg") && extension != QLatin1String("xbi"))
            continue;
        const QByteArray path = (folder + entry).toUtf8();
        // Clamping at each step keeps the sum within range for the conversion below, which would
        // otherwise be undefined. The total therefore stops at 4294967295 bytes, shown as 4294 MB.
        total = std::clamp(total + getFileSize(path.constData()), 0.0, double(std::numeric_limits<uint32_t>::max()));
        total = double(uint32_t(total));
    }
    // Integer division drops the remainder: 2999999 bytes give 2, and anything under a million
    // gives 0.
    return uint32_t(total) / 1000000u;
}

QString calculateDimension(const QString& d)
{
    const qsizetype open = d.indexOf(u'(');
    const qsizetype close = d.indexOf(u')');
    // A missing ")" gives -1, which is below any found "(", so this also covers an unclosed
    // bracket. In "30 x 20 cm (A4)" open is 11 and close 14: the first 10 characters stay and
    // nothing follows.
    if (open < 0 || close < open)
        return d;
    // The blank before "(" goes with the bracket.
    return d.left(std::max<qsizetype>(0, open - 1)) + d.mid(close + 1);
}

FOLProjectInfoTexts projectInformation(const CAlbumManager& album)
{
    FOLProjectInfoTexts t;
    t.name = album.getProjectName();
    t.path = album.get_LBM_ParentPath();
    t.pages = QString::number(album.getNoOfAlbumPages());
    t.photos = QString::number(album.getNoOfUniquePhotosUsedInAlbum());
    // Needs path and name, so both are filled in first.
    t.size = QStringLiteral("%1  MB").arg(calculateAlbumSize(t.path, t.name));
    t.dimensions = calculateDimension(album.getAlbumDimension());
    t.dpi = QString::number(album.getDPI());
    return t;
}

FOLPageInfoTexts pageInformation(const CAlbumManager& album, const FOLDocument& page)
{
    FOLPageInfoTexts t;
    t.name = album.getProjectName();
    t.path = album.get_LBM_ParentPath();
    t.pageNumber = QString::number(album.getIndex(&page) + 1);
    PAGE_PHOTO_INFO info;
    findPhotoDetailsOfPage(page, &info);
    // Shows distinct files, not photo objects, so a photo repeated on the page counts once.
    t.photos = QString::number(info.nFileCount);
    t.dimensions = calculateDimension(album.getAlbumDimension());
    t.dpi = QString::number(album.getDPI());
    return t;
}

std::optional<FOLImageInfoTexts> imageInformation(const QString& path, const char* password)
{
    const std::string file = path.toStdString();
    std::unique_ptr<FOLMacCMBitmap> bitmap = FOLMacCMBitmap::fromFile(file, password);
    if (!bitmap)
        return std::nullopt;
    FOLImageInfoTexts t;
    t.path = path;
    t.dimensions = QStringLiteral("%1 X %2").arg(QString::number(bitmap->pixelsWide()), QString::number(bitmap->pixelsHigh()));
    // Other depths leave the text with the pixel size alone.
    switch (bitmap->bitsPerPixel()) {
    case 16:
        t.dimensions += QStringLiteral(" 16 bpp");
        break;
    case 24:
        t.dimensions += QStringLiteral(" 24 bpp");
        break;
    case 32:
        t.dimensions += QStringLiteral(" 32 bpp");
        break;
    default:
        break;
    }
    tagCxImageHeader header;
    CxImage reader(file.c_str(), header);
    // Without a width or height dpi stays unset, which differs from "--", the text for a header
    // that was read but has no positive ydpi.
    if (header.width > 0 || header.height > 0)
        t.dpi = QStringLiteral("%1 dpi").arg(header.ydpi > 0 ? QString::number(header.ydpi) : QStringLiteral("--"));
    return t;
}

std::optional<FOLSelectedImageInfo> selectedImageInformation(const FOLDocument* page, const char* password)
{
    const FOLDocumentView* view = page ? page->drawView() : nullptr;
    // The emptiness test must come before back(), which is undefined on an empty selection.
    if (!view || view->selection().empty())
        return std::nullopt;
    const auto* photo = dynamic_cast<const CPaintPhoto*>(view->selection().back());
    if (!photo)
        return std::nullopt;
    std::optional<FOLImageInfoTexts> texts = imageInformation(QString::fromStdString(photo->getPhotoFileName()), password);
    if (!texts)
        return std::nullopt;
    return FOLSelectedImageInfo{*texts, QString::fromStdString(photo->getStringPropertyValue(PROP_ALPHA_MASK_FILE)),
                                QString::fromStdString(photo->getStringPropertyValue(PROP_FRAME_FILE))};
}
