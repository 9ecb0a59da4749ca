/*
 * Converts between page frames and picture pixels with free functions that keep no state. Fitting
 * and placing leave the ratio work to CCommonInterface, then centre or return the result.
 * FOLWidenToWholePicture and FOLCropWindow are opposite steps: the first grows a frame until it
 * shows the whole picture, the second reads a window back from such a frame.
 */
#include "FOLPictureGeometry.h"

#include "CCommonInterface.h"
#include "CxImage.h"
#include "FOLUnits.h"

#include <algorithm>
#include <cmath>

namespace {
float trunc(float v) { return std::trunc(v); }
} // namespace

std::optional<FOLSize> FOLPictureSizeOf(const std::string& path)
{
    if (path.empty())
        return std::nullopt;
    tagCxImageHeader header;
    const CxImage reader(path.c_str(), header);
    if (header.width <= 0 || header.height <= 0)
        return std::nullopt;
    return FOLSize{float(header.width), float(header.height)};
}

FOLRect FOLPictureWindow(const FOLSize& frame, const FOLSize& picture)
{
    return FOLRefitPictureWindow(FOLRect{}, frame, picture);
}

FOLRect FOLRefitPictureWindow(const FOLRect& oldWindow, const FOLSize& frame, const FOLSize& picture)
{
    const bool hadWindow = !(oldWindow == FOLRect{});
    FOLSize extent = hadWindow ? oldWindow.size : picture;
    // PersistRatio works on extent in place, so the full size is kept for centring: a 400 x 300
    // picture in a square frame gives 300 x 300 at x = 50, y = 0.
    const FOLSize around = extent;
    FOLPoint cut;
    CCommonInterface::PersistRatio(frame, extent, cut);
    const FOLPoint start = hadWindow ? oldWindow.origin : FOLPoint{};
    return FOLMakeRect(start.x + (around.width - extent.width) * 0.5f, start.y + (around.height - extent.height) * 0.5f,
                       extent.width, extent.height);
}

FOLRect FOLPlacedFrame(const FOLRect& page, const FOLSize& picture)
{
    return CCommonInterface::ResizePhoto(page, FOLRect{page.origin, picture}, 40);
}

FOLPoint FOLDropOrigin(const FOLPoint& point, const FOLSize& frame, float zoom)
{
    const float longer = std::max(frame.width, frame.height);
    if (longer <= 0 || zoom <= 0)
        return point;
    // A 400 x 200 frame at zoom 2 has s = 0.25, so its origin lies 25 left of the point and 12
    // above it (12.5 truncated).
    const float s = 100.0f / longer;
    return FOLPoint{point.x - trunc(s * frame.width / zoom * 0.5f), point.y - trunc(s * frame.height / zoom * 0.5f)};
}

FOLRect FOLWidenToWholePicture(const FOLRect& frame, const FOLRect& window, const FOLSize& picture)
{
    const float W = trunc(picture.width), H = trunc(picture.height);
    const float ww = trunc(window.size.width), wh = trunc(window.size.height);
    // Page units per picture pixel; 0 for an empty window, which leaves that axis alone. With a =
    // 2, a window at x = 50, 100 wide in a 400 wide picture, moves the left edge out by 100 and
    // adds 600 to the width.
    const float a = ww != 0 ? trunc(frame.size.width) / ww : 0;
    const float b = wh != 0 ? trunc(frame.size.height) / wh : 0;
    FOLRect r = frame;
    r.origin.x -= trunc(a * window.origin.x);
    r.size.width += trunc(a * (W - window.size.width));
    // The window's y runs up from the picture's lower edge: what lies above it shows above
    // the frame's top.
    r.origin.y -= trunc(b * (H - window.origin.y - window.size.height));
    r.size.height += trunc(b * (H - window.size.height));
    return Normalized(r);
}

std::optional<FOLRect> FOLCropWindow(const FOLRect& photoFrame, const FOLRect& cropFrame, const FOLSize& picture)
{
    const float Pw = photoFrame.size.width, Ph = photoFrame.size.height;
    if (Pw <= 0 || Ph <= 0)
        return std::nullopt;
    const float dx = cropFrame.origin.x - photoFrame.origin.x;
    const float dy = cropFrame.origin.y - photoFrame.origin.y;
    const float cw = cropFrame.size.width, ch = cropFrame.size.height;
    // The height left below the crop frame becomes the window's y: Ph = 100, dy = 10, ch = 30 and
    // a picture 1000 high give y = 600.
    return FOLMakeRect(picture.width * dx / Pw, picture.height * (Ph - dy - ch) / Ph, picture.width * cw / Pw,
                       picture.height * ch / Ph);
}

FOLSize FOLProportionalFrame(const FOLSize& frame, const FOLSize& picture)
{
    const long W = long(frame.width), H = long(frame.height);
    const long pw = long(picture.width), ph = long(picture.height);
    if (W <= 0 || H <= 0 || pw <= 0 || ph <= 0)
        return frame;
    // A 300 x 300 frame and a 400 x 200 picture give (600 + 300) / 2 = 450 by (150 + 300) / 2 =
    // 225.
    return FOLSize{float((H * pw / ph + W) / 2), float((W * ph / pw + H) / 2)};
}

FOLSize FOLTurnedPictureSize(const FOLSize& picture, int degrees)
{
    if (degrees % 360 == 0)
        return FOLSize{trunc(picture.width), trunc(picture.height)};
    const double a = degrees * 3.14159265358979323846 / 180.0;
    const double c = std::abs(std::cos(a)), s = std::abs(std::sin(a));
    const double w = trunc(picture.width), h = trunc(picture.height);
    // A hair added so that 90 degrees gives h x w, not one pixel less from rounding.
    return FOLSize{float(std::trunc(w * c + h * s + 1e-6)), float(std::trunc(w * s + h * c + 1e-6))};
}
