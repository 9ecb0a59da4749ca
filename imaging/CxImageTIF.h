#pragma once
#include "CxImage.h"

// TIFF codec over libtiff: the frame in info.nFrame, single or multi-page writing.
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
};
