#pragma once
#include "CxImage.h"

struct TgaHeader;
class TgaPixelSource;

// TGA codec of our own: colour-mapped, true-colour and grey pictures (image types 1, 2, 3
// and their RLE forms 9, 10, 11) at 8, 15, 16, 24 and 32 bits, either row order.
// A 32-bit picture's alpha (and a 16-bit picture's attribute bit, when the header counts
// one) is kept unless it is zero everywhere, the mark of a writer that left it unset.
// Writes uncompressed 24-bit pictures, or 32-bit ones when the picture has alpha.
class CxImageTGA : public CxImage {
public:
    using CxImage::Decode;
    using CxImage::Encode;
    CxImageTGA() : CxImage(CXIMAGE_FORMAT_TGA) {}
    // With bThumbnail, a tall uncompressed file is read reduced to about 100 rows; the
    // recorded size keeps the file's size.
    bool Decode(CxFile* hFile, bool bThumbnail) override;
    bool Encode(CxFile* hFile) override;
    bool Decode(CxFile* hFile, tagCxImageHeader& header) override;

private:
    bool Fail(const char* text);
    bool ReadHeader(CxFile* hFile, TgaHeader& h);
    bool CheckHeader(TgaHeader& h);
    bool CreatePicture(uint32_t w, uint32_t h, const TgaHeader& th);
    bool ReadColorMap(CxFile* hFile, const TgaHeader& h);
    bool DecodeRows(CxFile* hFile, const TgaHeader& h);
    bool DecodeThumbnail(CxFile* hFile, const TgaHeader& h);
    // Converts w file pixels into the object's row y, taking every step-th pixel.
    bool ConvertRow(const uint8_t* src, uint32_t y, uint32_t w, uint32_t step, const TgaHeader& h, bool keepAlpha);
};
