#pragma once
#include <QImage>

#include <filesystem>

class CAlbumConfigData;
class FOLDocument;

// The cameo cover builder of the new-album wizard (CreateCameoCover): for a cameo cover
// (types 3, 4 and 5) one locked placeholder photo per window of the cover picture
// ("H.jpg" of the application folder for a window at least as wide as high, else
// "V.jpg"), grown by the cover's cameo margins; in every case the display side that
// shows the cover picture over the whole page (alignment 15, print flag 0, image fill).
// The picture is in the product's picture folder (FOLProductImageFolder); a picture that
// cannot be read is reported (the side is still added).
void FOLCreateCameoCover(FOLDocument& page, const CAlbumConfigData& chosen,
                         const std::filesystem::path& applicationFolder);
// The folder of the chosen product's pictures as the lab installs it:
// "Config/<product folder>/images" in the application folder.
std::filesystem::path FOLProductImageFolder(const CAlbumConfigData& chosen, const std::filesystem::path& applicationFolder);

// A length of the chosen product's cover, in the cover's unit, in pixels of a page at dpi:
// the product gives the cover at its own resolution, and the cover prints at that size
// whatever resolution the album has taken since. Without a resolution of the cover's or
// the page's, the cover's own conversion.
float FOLCoverPixels(const CAlbumConfigData& chosen, float length, int dpi, bool round);

// The windows of a cameo picture: the bounds (x, y, width, height, in picture pixels, y
// downwards) of the transparent regions enclosed by its opaque frame, in tracing order.
std::vector<QRect> FOLCameoWindows(const QImage& picture);
