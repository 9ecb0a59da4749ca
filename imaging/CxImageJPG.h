#pragma once
#include "CxImage.h"

// JPEG codec over libjpeg(-turbo). Grey files decode to an 8-bit grey-palette picture,
// colour and CMYK files to 24 bits. Resolution from EXIF when present, else JFIF density.
class CxImageJPG : public CxImage {
public:
    using CxImage::Decode;
    using CxImage::Encode;
    CxImageJPG() : CxImage(CXIMAGE_FORMAT_JPG) {}
    bool Decode(CxFile* hFile, bool bThumbnail) override;
    bool Encode(CxFile* hFile) override;
    bool Decode(CxFile* hFile, tagCxImageHeader& header) override;

    // The X/Y resolution of an APP1 Exif block (IFD0), in dots per inch; false when the
    // block holds none or is damaged. Public for the tests of the parser.
    static bool ExifResolution(const uint8_t* data, size_t size, long& xdpi, long& ydpi);

private:
    struct DecodeContext;
    struct EncodeContext;
    bool DecodePixels(DecodeContext& ctx);
    bool EncodePixels(EncodeContext& ctx);
};
