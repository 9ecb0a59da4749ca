#pragma once
#include "CxImage.h"

struct GifFileType; // giflib's file handle

// GIF codec over giflib. Decodes the frame in info.nFrame onto the logical screen as an
// 8-bit paletted picture; its transparent index becomes info.nBkgndIndex and an alpha
// plane. True-colour pictures are reduced to 8 bits when saved. GIF stores no resolution.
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

    // An 8-bit copy of src (the kit's DecreaseBpp with error diffusion); keeps alpha.
    static bool ReduceTo8Bit(const CxImage& src, CxImage& out);

private:
    bool ReadRecords(GifFileType* gif);
    bool ReadFrame(GifFileType* gif, int transparent);
    bool WritePage(GifFileType* gif, const CxImage& page, bool first, bool reduced);
    int TransparentIndex(const CxImage& page) const;
};
