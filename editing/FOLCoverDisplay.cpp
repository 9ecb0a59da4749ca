/*
 * Builds what a cover page shows from the chosen album settings: side descriptions, display
 * rectangles and, for cameo covers, locked photo placeholders. SetCoverDisplayConfig_ForAll drives
 * it: it empties both lists, copies the cover's sides, lets the cameo step add a side and its
 * photos, copies the cover's rectangles and last derives further rectangles from the sides. The
 * cameo step has to come before that derivation, since its own side takes part in it. Window
 * detection works on the picture's alpha channel and gives picture pixels, which are then scaled
 * to the page.
 */
#include "FOLCoverDisplay.h"

#include "BitmapImageRep.h"
#include "CAlbumConfigData.h"
#include "CApplicationContext.h"
#include "CBoundryMaker.h"
#include "CPaintPhoto.h"
#include "FOLApplicationFolder.h"
#include "FOLDocument.h"
#include "FOLErrorSink.h"
#include "FOLStringTable.h"
#include "FOLUnits.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

std::shared_ptr<CConfigFillPattern> fillOfType(int type)
{
    auto fill = std::make_shared<CConfigFillPattern>();
    fill->setFillPatternType(QString::number(type));
    return fill;
}

std::shared_ptr<CDisplayRect> displayRect(const FOLRect& r, const CConfigFillPattern* fill, const COutline* outline)
{
    auto rect = std::make_shared<CDisplayRect>();
    rect->setUnit(QStringLiteral("0"));
    rect->SetRect(r);
    rect->setPrint(0);
    rect->setfillPattern(fill);
    if (outline)
        rect->setOutline(outline);
    return rect;
}

} // namespace

std::vector<QRect> FOLCameoWindows(const QImage& picture)
{
    if (picture.isNull())
        return {};
    // After the conversion each scan line can be read as QRgb values, whatever format the picture
    // was loaded in.
    const QImage argb = picture.convertToFormat(QImage::Format_ARGB32);
    const int w = argb.width(), h = argb.height();
    std::vector<uint8_t> alpha(size_t(w) * size_t(h));
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        for (int x = 0; x < w; ++x)
            alpha[size_t(y) * size_t(w) + size_t(x)] = uint8_t(qAlpha(row[x]));
    }
    BitmapImageRep mask;
    if (!mask.initWithGeometry(alpha.data(), w, h, 8, 1, false, w, 8, BitmapImageRep::ColorSpace::CalibratedWhite))
        return {};
    CBoundryMaker maker;
    int groups = 0;
    const std::vector<_BoundSeg> chains = maker.sort_boundary(maker.find_mask_boundary(&mask, BoundarySeg_Rect, 0, 0, w, h), groups);
    // The first chain is the frame's outer edge; each further one encloses a window.
    std::vector<QRect> windows;
    // chain counts closed chains, so that the box of chain 0 is skipped. A further chain spanning
    // x 10 to 50 and y 20 to 80 gives a window at 10, 20 of size 40 by 60.
    int chain = 0;
    int x1 = INT_MAX, y1 = INT_MAX, x2 = INT_MIN, y2 = INT_MIN;
    for (const _BoundSeg& s : chains) {
        if (s.isSeparator()) {
            // A chain without segments keeps x1 above x2 and is not turned into a window.
            if (chain > 0 && x1 <= x2 && y1 <= y2)
                windows.emplace_back(x1, y1, x2 - x1, y2 - y1);
            ++chain;
            x1 = y1 = INT_MAX;
            x2 = y2 = INT_MIN;
            continue;
        }
        x1 = std::min({x1, s.x1, s.x2});
        x2 = std::max({x2, s.x1, s.x2});
        y1 = std::min({y1, s.y1, s.y2});
        y2 = std::max({y2, s.y1, s.y2});
    }
    return windows;
}

std::filesystem::path FOLProductImageFolder(const CAlbumConfigData& chosen, const std::filesystem::path& applicationFolder)
{
    return applicationFolder / "Config" / CAlbumConfigData::GetProductModeFolderStr(chosen.GetProductMode()).toStdString() /
           "images";
}

float FOLCoverPixels(const CAlbumConfigData& chosen, float length, int dpi, bool round)
{
    const int own = chosen.GetCoverDPI();
    // Rounding happens at the cover's own resolution, before the scaling, so the result can have a
    // fraction: 301 pixels at 300 dpi become 150.5 at 150. When either resolution is 0 or less,
    // the first value is returned unscaled.
    const float pixels = convert_Units(chosen.GetCoverUnit(), PAGE_UNIT_PIXELS, length, float(own), round);
    if (own <= 0 || dpi <= 0 || dpi == own)
        return pixels;
    return float(double(pixels) * dpi / own);
}

void FOLCreateCameoCover(FOLDocument& page, const CAlbumConfigData& chosen,
                         const std::filesystem::path& applicationFolder)
{
    const CCanvasData* canvas = page.getCanvasData();
    const float W = canvas ? float(canvas->getWidth()) : 0.0f;
    const float H = canvas ? float(canvas->getHeight()) : 0.0f;
    const int coverType = chosen.GetCoverType();
    if (coverType == 3 || coverType == 4 || coverType == 5) {
        const std::filesystem::path file =
            FOLProductImageFolder(chosen, applicationFolder) / chosen.GetCameoImage().toStdString();
        const QImage picture(QString::fromStdString(file.string()));
        // The placeholders need the picture's windows: a cover without them is reported.
        if (picture.isNull())
            FOLReportError(FOLLocalizedString("IDS_CAMEO_UNREADABLE") + " " + file.string());
        const FOLPoint origin = page.getImageOrigin();
        const float left = chosen.GetCameoLeftMargin(), right = chosen.GetCameoRightMargin();
        const float top = chosen.GetCameoTopMargin(), bottom = chosen.GetCameoBottomMargin();
        // An unreadable picture gives no windows, so the divisions by its size are not reached;
        // the side is still added below.
        for (const QRect& window : FOLCameoWindows(picture)) {
            const float iw = float(picture.width()), ih = float(picture.height());
            // Each margin pushes its own edge outward. With W 3000, a picture 1000 wide, a window
            // at x 100 with width 200 and margins of 5, the width is 610 and x is 295 plus the
            // origin, so the right edge lies 5 past the scaled window.
            const float width = W * float(window.width()) / iw + left + right;
            const float height = H * float(window.height()) / ih + top + bottom;
            const float x = std::trunc(W * float(window.x()) / iw - left) + origin.x;
            const float y = std::trunc(H * float(window.y()) / ih - top) + std::trunc(origin.y);
            auto photo = std::make_shared<CPaintPhoto>(FOLMakeRect(x, y, width, height));
            photo->setPhotoFileName((applicationFolder / (width >= height ? "H.jpg" : "V.jpg")).string());
            photo->m_bLock = true;
            photo->m_nPaintImg = 0;
            page.Add(photo, false);
        }
    }
    auto side = std::make_shared<CDisplaySides>();
    side->setDispSidesUnit(QStringLiteral("0"));
    side->setDispSidesWidthF(W);
    // Alignment 15 is the case for which SetCoverDisplayConfig_ForAll adds a rectangle of the
    // page's full size, carrying this fill.
    side->setDispSidesAlignment(QStringLiteral("15"));
    side->setDispSidesflagPrint(QStringLiteral("0"));
    CConfigFillPattern fill;
    fill.setFillPatternType(QStringLiteral("3"));
    fill.setFillPattFileName(chosen.GetCameoImage());
    side->setfillPattern(&fill);
    page.displaySides().push_back(side);
}

void FOLDocument::SetCoverDisplayConfig_ForAll()
{
    CAlbumConfigData& chosen = CAlbumConfigData::sharedInstance();
    const std::shared_ptr<CCover> cover = chosen.getSelectedCoverObject();
    // Cleared first, so that a repeated call does not pile up sides and rectangles.
    displaySides().clear();
    displayRects().clear();
    if (cover) {
        for (const auto& source : cover->getDisplaySides()) {
            auto copy = std::make_shared<CDisplaySides>();
            copy->retriveData(*source);
            displaySides().push_back(std::move(copy));
        }
    }
    const int coverType = chosen.GetCoverType();
    if (coverType == 3 || coverType == 4 || coverType == 5) {
        const CApplicationContext* context = CApplicationContext::shared();
        FOLCreateCameoCover(*this, chosen, context ? context->getApplicationPath() : FOLApplicationFolder());
    }
    if (cover) {
        for (const auto& source : cover->getDisplayRects()) {
            auto copy = std::make_shared<CDisplayRect>();
            copy->retrieveData(source.get());
            displayRects().push_back(std::move(copy));
        }
    }

    const FOLPoint o = getImageOrigin();
    // The size is derived from the origin, which must be minus half the page: an origin of -1500,
    // -1000 gives 3000 by 2000 and cx 0.
    const float w = -2 * o.x, h = -2 * o.y;
    const float cx = o.x + w / 2;
    const int pages = m_pAlbum ? m_pAlbum->noOfPages() : 0;
    // The spine is marked in this page's pixels, at its own resolution.
    const int dpi = getCanvasData() ? getCanvasData()->getDPI() : 0;
    // before receives the width in the cover's unit, while the return value is in page pixels.
    const auto spine = [&](float& before) {
        before = chosen.GetSpinewidth(pages);
        return FOLCoverPixels(chosen, before, dpi, true);
    };
    // The walk appends to the rectangle list only; the side list stays as it is.
    const CDisplaySidesList sides = displaySides();
    for (const auto& side : sides) {
        const CConfigFillPattern* fill = side->getfillPattern();
        float before = 0;
        switch (side->getDispSidesAlignment()) {
        case 7: {
            const float s = spine(before);
            if (before > 0) {
                // The side's fill is copied before the type is changed, so that the side keeps its
                // own.
                CConfigFillPattern dashed;
                dashed.retriveData(fill);
                dashed.setFillPatternType(QStringLiteral("4"));
                // A spine of 60 pixels gives lines of zero width at cx - 30 and cx + 30; only the
                // first carries the side's outline.
                displayRects().push_back(displayRect(FOLMakeRect(cx - s / 2, o.y, 0, h), &dashed, side->getOutlin()));
                displayRects().push_back(displayRect(FOLMakeRect(cx + s / 2, o.y, 0, h), &dashed, nullptr));
            }
            break;
        }
        case 12:
            // One line at the left edge of the spine; unlike case 7, a spine width of 0 still adds
            // it, at cx.
            displayRects().push_back(displayRect(FOLMakeRect(cx - spine(before) / 2, o.y, 0, h), fill, nullptr));
            break;
        case 13:
            displayRects().push_back(displayRect(FOLMakeRect(cx - spine(before) / 2, o.y + h, 0, h), fill, nullptr));
            break;
        case 14:
            displayRects().push_back(displayRect(FOLMakeRect(cx, -h / 2, cx, 30), fillOfType(4).get(), nullptr));
            break;
        case 15:
            displayRects().push_back(displayRect(FOLMakeRect(0, 0, w, h), fill, nullptr));
            break;
        default:
            break;
        }
    }
}
