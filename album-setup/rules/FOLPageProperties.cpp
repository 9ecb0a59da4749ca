#include "FOLPageProperties.h"

#include "CAlbumManager.h"
#include "CApplicationContext.h"
#include "CCanvasData.h"
#include "CPageSettings.h"
#include "FOLAlbumGeometry.h"
#include "FOLDocument.h"
#include "FOLUnits.h"

FOLPageProperties FOLPagePropertiesOfAlbum(const CAlbumManager& album)
{
    FOLPageProperties p;
    p.unit = album.getAlbumUnit();
    p.dpi = album.getDPI();
    const auto shown = [&](int pixels) {
        return convert_Units(PAGE_UNIT_PIXELS, p.unit, float(pixels), float(p.dpi), false);
    };
    // The size of the page the album stands at, as its margins: the cover's on its cover.
    const FOLSize size = album.getAlbumSize();
    p.width = shown(int(size.width));
    p.height = shown(int(size.height));
    p.leftMargin = shown(album.getAlbumLeftMargin());
    p.topMargin = shown(album.getAlbumTopMargin());
    p.borderWidth = album.getAlbumOutlineWidth();
    p.borderColor = album.getAlbumOutlineColor();
    p.firstRight = album.getAlbumFirstPgPosition();
    return p;
}

QString FOLPageModifyDescription(const QString& width, const QString& height, const QString& dpi, int unit)
{
    static const char* const names[] = {"Pixels", "Inches", "MM", "Cms"};
    const QString name = unit >= 0 && unit <= 3 ? QString::fromLatin1(names[unit]) : QString();
    return FOLPresetDescription(width, height, dpi, name);
}

float FOLPagePixels(float value, int unit, int dpi)
{
    return convert_Units(unit, PAGE_UNIT_PIXELS, value, float(dpi), false);
}

void FOLApplyPagePropertiesToAlbum(CAlbumManager& album, const FOLPageProperties& v)
{
    // The values are those of the page in front, the cover's on the cover; the other kind of
    // page keeps its printed size and margins at the new resolution.
    const CApplicationContext* context = CApplicationContext::shared();
    const bool cover = album.hasCoverPage() && context && context->currentAlbumIndex() == 0;
    const int oldDPI = album.getDPI();
    const auto atNewResolution = [&](int pixels) {
        return oldDPI > 0 && v.dpi > 0 ? int(double(pixels) * v.dpi / oldDPI) : pixels;
    };
    const int width = int(FOLPagePixels(v.width, v.unit, v.dpi));
    const int height = int(FOLPagePixels(v.height, v.unit, v.dpi));
    const int left = int(FOLPagePixels(v.leftMargin, v.unit, v.dpi));
    const int top = int(FOLPagePixels(v.topMargin, v.unit, v.dpi));
    const CPageSettings& was = album.getPageSettings();
    const int pageWidth = cover ? atNewResolution(was.getWidth()) : width;
    const int pageHeight = cover ? atNewResolution(was.getHeight()) : height;
    const int pageLeft = cover ? atNewResolution(was.getLeftMargin()) : left;
    const int pageTop = cover ? atNewResolution(was.getTopMargin()) : top;
    const int coverWidth = cover ? width : atNewResolution(was.coverPageWidth());
    const int coverHeight = cover ? height : atNewResolution(was.coverPageHeight());
    const int coverLeft = cover ? left : atNewResolution(was.coverPageLeftMargin());
    const int coverTop = cover ? top : atNewResolution(was.coverPageTopMargin());
    album.setAlbumFirstPgPosition(v.firstRight);
    album.setDPI(v.dpi);
    album.setAlbumWidth(pageWidth);
    album.setAlbumHeight(pageHeight);
    album.setAlbumLeftMargin(pageLeft);
    album.setAlbumTopMargin(pageTop);
    album.setCoverPageWidth(coverWidth);
    album.setCoverPageHeight(coverHeight);
    album.setCoverPageLeftMargin(coverLeft);
    album.setCoverPageTopMargin(coverTop);
    album.setAlbumOutlineWidth(v.borderWidth);
    album.setAlbumOutlineColor(v.borderColor);
}

bool FOLApplyPagePropertiesToPage(FOLDocument& page, int albumIndex, const FOLPageProperties& v, FOLPageResize& resize,
                                  std::string* error)
{
    CCanvasData* canvas = page.getCanvasData();
    if (!canvas) {
        if (error)
            *error = "the page has no canvas";
        return false;
    }
    canvas->getCanvasSize(resize.oldSize, albumIndex);
    resize.newSize = FOLSize{FOLPagePixels(v.width, v.unit, v.dpi), FOLPagePixels(v.height, v.unit, v.dpi)};
    // A new resolution alone re-lays the texts too: their point sizes follow the printed width.
    resize.relaid = resize.newSize.width != resize.oldSize.width || resize.newSize.height != resize.oldSize.height
        || canvas->getDPI() != v.dpi;
    // A page smaller than a pixel cannot be laid out: refused before anything changes.
    if (!(resize.newSize.width >= 1 && resize.newSize.height >= 1)) {
        if (error)
            *error = "the page would be smaller than one pixel";
        return false;
    }
    // Texts keep their printed size across a change of resolution.
    const int oldDPI = canvas->getDPI();
    canvas->setCanvasOutlineColor(v.borderColor);
    canvas->setCanvasOutlineWidth(v.borderWidth);
    canvas->setDPI(v.dpi);
    // The page's texts are laid out at its new resolution, or the page view draws them at
    // the old one's share of the page.
    if (oldDPI != v.dpi)
        page.takePageResolution();
    canvas->setCanvasUnit(v.unit);
    canvas->setCanvasLeftMargin(int(FOLPagePixels(v.leftMargin, v.unit, v.dpi)));
    canvas->setCanvasTopMargin(int(FOLPagePixels(v.topMargin, v.unit, v.dpi)));
    canvas->setCanvasSize(FOLSize{float(int(resize.newSize.width)), float(int(resize.newSize.height))});
    if (resize.relaid && !page.rearrangeAllObjsForNewPageSize(resize.oldSize, resize.newSize, error, oldDPI))
        return false;
    canvas->setShapeModifiedFlag(true);
    page.setModifiedFlag(true);
    return true;
}
