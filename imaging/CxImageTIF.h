#pragma once
#include "CxImage.h"

// TIFF codec over libtiff, reading and writing through the kit's file (disk or memory).
// Decodes the frame in info.nFrame and reports the frame count; extra alpha samples go to
// the alpha plane. Writes 24-bit pages (RGBA with an extra sample when the image has
// alpha); the compression comes from the codec option: 5 LZW with the horizontal
// predictor, 0 or 1 none, any other libtiff compression scheme as its number.
class CxImageTIF : public CxImage {
public:
    using CxImage::Decode;
    using CxImage::Encode;
    CxImageTIF() : CxImage(CXIMAGE_FORMAT_TIF) {}
    bool Decode(CxFile* hFile, bool bThumbnail) override;
    bool Encode(CxFile* hFile) override;
    bool Decode(CxFile* hFile, tagCxImageHeader& header) override;
    // Several pages into one file.
    bool Encode(CxFile* hFile, CxImage** pImages, int pagecount);

private:
    struct Handle;
    bool DecodeDirectory(Handle& tif);
    bool DecodeContiguousRGB(Handle& tif, uint32_t samples, bool alpha);
    bool DecodeRGBA(Handle& tif, bool alpha);
    bool WritePage(Handle& tif, CxImage& page);
};
