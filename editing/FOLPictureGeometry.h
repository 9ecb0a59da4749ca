#pragma once
#include "FOLGeometry.h"

#include <optional>
#include <string>

// The arithmetic of placing pictures in photo frames and of cropping them. Sizes of
// pictures are in pixels, whatever resolution the file states. A picture window is a
// rectangle of the picture in pixels whose y runs up from the picture's lower edge (as
// the photo cuts it); frames are page rectangles whose y runs down.

// The picture's size in pixels, read from its header only; nothing when the file cannot be
// read or states no size.
std::optional<FOLSize> FOLPictureSizeOf(const std::string& path);

// The largest part of a W x H picture with the frame's aspect ratio, centred in it; the
// whole picture when the frame or the picture has no area.
FOLRect FOLPictureWindow(const FOLSize& frame, const FOLSize& picture);

// The same fit for a new frame inside an old window, centred in that window; in the whole
// picture when there was no window (all of it zero).
FOLRect FOLRefitPictureWindow(const FOLRect& oldWindow, const FOLSize& frame, const FOLSize& picture);

// A new picture's frame on the page: one page pixel per picture pixel, shrunk to 40 % of
// the page's width (then height) when larger than the page, centred on the page.
FOLRect FOLPlacedFrame(const FOLRect& page, const FOLSize& picture);

// The origin of a frame dropped at a point: the frame's corner lies where the dragged
// thumbnail's corner was (its longer side shown 100 pixels wide on screen, at the zoom).
FOLPoint FOLDropOrigin(const FOLPoint& point, const FOLSize& frame, float zoom);

// The frame that shows the whole picture at the scale the window is shown at in the frame
// (entering crop mode, resetting a crop); the frame as it is when the window has no area.
FOLRect FOLWidenToWholePicture(const FOLRect& frame, const FOLRect& window, const FOLSize& picture);

// The window of the picture under a crop frame, the photo's frame showing the whole
// picture; nothing when the photo's frame has no area.
std::optional<FOLRect> FOLCropWindow(const FOLRect& photoFrame, const FOLRect& cropFrame, const FOLSize& picture);

// The frame size halfway between the frame's and one in the picture's proportions
// (integer arithmetic); the frame as it is when a side of either is zero.
FOLSize FOLProportionalFrame(const FOLSize& frame, const FOLSize& picture);

// The bounds of a picture turned by whole degrees (the rotation before crop), truncated.
FOLSize FOLTurnedPictureSize(const FOLSize& picture, int degrees);
