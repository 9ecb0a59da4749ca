#pragma once
#include "CxImage.h"

// GIF codec over giflib; true-colour pictures are reduced to 8 bits when saved.
class CxImageGIF : public CxImage {
public:
    using CxImage::Decode;
    using CxImage::Encode;
    CxImageGIF() : CxImage(CXIMAGE_FORMAT_GIF) {}
    bool Decode(CxFile* hFile, bool bThumbnail) override;
    bool Encode(CxFile* hFile) override;
    bool Decode(CxFile* hFile, tagCxImageHeader& header) override;
    // Several pages into one file.
    bool Encode(CxFile* hFile, CxImage** pImages, int pagecount);
};
