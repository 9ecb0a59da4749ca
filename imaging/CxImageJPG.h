#pragma once
#include "CxImage.h"

// JPEG codec over libjpeg(-turbo). Resolution from EXIF when present, else JFIF density.
class CxImageJPG : public CxImage {
public:
    using CxImage::Decode;
    using CxImage::Encode;
    CxImageJPG() : CxImage(CXIMAGE_FORMAT_JPG) {}
    bool Decode(CxFile* hFile, bool bThumbnail) override;
    bool Encode(CxFile* hFile) override;
    bool Decode(CxFile* hFile, tagCxImageHeader& header) override;
};
