#pragma once
#include "CxImage.h"

// TGA codec of our own: uncompressed and RLE, 8, 15, 16, 24 and 32 bits.
class CxImageTGA : public CxImage {
public:
    using CxImage::Decode;
    using CxImage::Encode;
    CxImageTGA() : CxImage(CXIMAGE_FORMAT_TGA) {}
    bool Decode(CxFile* hFile, bool bThumbnail) override;
    bool Encode(CxFile* hFile) override;
    bool Decode(CxFile* hFile, tagCxImageHeader& header) override;
};
