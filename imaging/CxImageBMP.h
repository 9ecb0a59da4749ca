#pragma once
#include "CxImage.h"

// BMP codec of our own: 1, 4, 8-bit palettes with RLE4/RLE8, 16, 24 and 32-bit with
// bit fields, bottom-up and top-down; and the reader of the page preview trailer.
class CxImageBMP : public CxImage {
public:
    using CxImage::Decode;
    using CxImage::Encode;
    CxImageBMP() : CxImage(CXIMAGE_FORMAT_BMP) {}
    bool Decode(CxFile* hFile, bool bThumbnail) override;
    bool Encode(CxFile* hFile) override;
    bool Decode(CxFile* hFile, tagCxImageHeader& header) override;
    // Reads the 100 × 100 preview that page files carry after their XML.
    bool DecodeUnknownFormat(CxFile* hFile);
};
