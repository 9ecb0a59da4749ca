#pragma once
#include "CxImage.h"

// PNG codec over libpng.
class CxImagePNG : public CxImage {
public:
    using CxImage::Decode;
    using CxImage::Encode;
    CxImagePNG() : CxImage(CXIMAGE_FORMAT_PNG) {}
    bool Decode(CxFile* hFile, bool bThumbnail) override;
    bool Encode(CxFile* hFile) override;
    bool Decode(CxFile* hFile, tagCxImageHeader& header) override;
};
