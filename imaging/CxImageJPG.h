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

    // With the thumbnail flag and a codec option of side > 0, the picture is decoded at the
    // largest DCT reduction (1/2, 1/4, 1/8) that still leaves at least twice the pixels of
    // its fit into side × side; the full size is then recorded. Without the option the
    // whole picture is decoded, as for any other format.
    static unsigned ReducedScale(uint32_t width, uint32_t height, uint32_t side);
    // Otherwise, with a least size asked for (SetLeastSize), the largest of those reductions
    // that still covers it in both directions; the full size is then recorded as well.
    static unsigned LeastScale(uint32_t width, uint32_t height, uint32_t leastWidth, uint32_t leastHeight);

    // Decodes a JPEG stream at its full size as Decode does, but keeps no picture: each row,
    // top row first, goes to the watcher as R, G, B (a grey picture's rows as the loader
    // raises them to 24 bits) and is gone when the next is decoded. False, with the
    // reason, where the stream cannot be read whole or the watcher wants no rows; the rows
    // handed on before then are worth nothing.
    static bool DecodeRows(CxFile* hFile, CxRowWatcher& watcher, std::string& error);

private:
    struct DecodeContext;
    struct EncodeContext;
    bool DecodePixels(DecodeContext& ctx, uint32_t thumbnailSide);
    static const char* StreamRows(DecodeContext& ctx, CxRowWatcher& watcher);
    bool EncodePixels(EncodeContext& ctx);
};
