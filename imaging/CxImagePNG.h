#pragma once
#include "CxImage.h"

// PNG codec over libpng. Every colour type decodes to 24-bit rows; files with an alpha
// channel or a tRNS chunk also get the alpha plane (and the 32-bit side buffer when
// requested). Writes 24-bit, 24-bit with alpha (RGBA) and paletted images.
class CxImagePNG : public CxImage {
public:
    using CxImage::Decode;
    using CxImage::Encode;
    CxImagePNG() : CxImage(CXIMAGE_FORMAT_PNG) {}
    bool Decode(CxFile* hFile, bool bThumbnail) override;
    bool Encode(CxFile* hFile) override;
    bool Decode(CxFile* hFile, tagCxImageHeader& header) override;

private:
    struct Context;
    bool DecodePixels(Context& ctx);
    bool EncodePixels(Context& ctx);
    bool WriteRows(Context& ctx, int kind);
};
