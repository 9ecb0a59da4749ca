#pragma once
#include "CxImage.h"

#include <string>

struct BmpHeader;

// BMP codec of our own: 1, 4 and 8-bit palettes (RLE4 and RLE8 too), 16 and 32-bit with
// bit fields, 24-bit, bottom-up and top-down; and the reader of the page preview trailer.
//
// Alpha: a 32-bit file's fourth byte (or the alpha bit field of a 16 or 32-bit file) is
// taken as alpha, unless it is zero in every pixel: writers that ignore alpha leave zeros
// there, and a picture nobody can see is never what was meant. Pictures with alpha are
// written as 32-bit with a version 4 header whose bit fields name the alpha byte. The
// BMP codec option has one value, 0, the default: nothing else is chosen by it.
class CxImageBMP : public CxImage {
public:
    using CxImage::Decode;
    using CxImage::Encode;
    CxImageBMP() : CxImage(CXIMAGE_FORMAT_BMP) {}
    // With bThumbnail, a tall uncompressed 16, 24 or 32-bit file is read reduced to about
    // 100 rows; the recorded size keeps the file's size.
    bool Decode(CxFile* hFile, bool bThumbnail) override;
    bool Encode(CxFile* hFile) override;
    bool Decode(CxFile* hFile, tagCxImageHeader& header) override;
    // Reads the 100 × 100 preview that page files carry after their XML.
    bool DecodeUnknownFormat(CxFile* hFile);

private:
    bool Fail(const char* text);
    // A file of a BMP variant we do not decode; the text names the variant.
    bool Unsupported(const std::string& text);
    bool ReadHeader(CxFile* hFile, BmpHeader& h);
    bool ReadHeaderFields(CxFile* hFile, BmpHeader& h, int64_t infoStart);
    bool CheckHeader(BmpHeader& h);
    bool PlacePalette(BmpHeader& h);
    bool ReadPalette(CxFile* hFile, const BmpHeader& h);
    bool DecodeRows(CxFile* hFile, const BmpHeader& h);
    bool DecodeRle(CxFile* hFile, const BmpHeader& h);
    bool DecodeThumbnail(CxFile* hFile, const BmpHeader& h);
    void ClampIndices(uint8_t* row, const BmpHeader& h);
    void FinishAlpha(bool anyAlpha);
    bool EncodeHeaders(CxFile* hFile, uint32_t bpp, uint32_t stride);
    bool EncodeRows(CxFile* hFile, uint32_t bpp, uint32_t stride);
    bool ReadTrailerRows(CxFile* hFile, uint32_t bitCount);
};
