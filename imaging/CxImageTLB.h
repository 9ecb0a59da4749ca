#pragma once
#include "CxImage.h"

#include <cstddef>
#include <vector>

// TLB, the system's own lossless working format: uncompressed 24 or 32-bit rows in the
// kit's row order, an optional key colour and a trailing 100-pixel thumbnail, so that
// thumbnail lists can show a file without reading its rows.
class CxImageTLB : public CxImage {
public:
#pragma pack(push, 1)
    // The 9-byte image header that follows the banner block.
    struct tagTlbHeader {
        uint8_t byIdLength = 2;    // written as 2, never read
        uint8_t byReserved = 0;
        uint8_t byExtraBytes = 0;  // bytes to skip before the row length
        uint16_t wHeight = 0;
        uint16_t wWidth = 0;
        uint8_t bySampleBits = 8;  // written as 8, never read
        uint8_t byBpp = 0;         // 8, 15, 16, 24 or 32
    };
#pragma pack(pop)
    static_assert(sizeof(tagTlbHeader) == 9, "TLB image header is 9 bytes");

    // Fixed layout of the files the writer makes (version 7).
    static constexpr uint8_t kVersion = 7;
    static constexpr uint8_t kMaxVersion = 99;
    static constexpr size_t kBannerBlockSize = 256;
    static constexpr size_t kBannerCompared = 30; // leading bytes the reader compares
    static constexpr uint16_t kNoKeyColor = 300;  // key colour field meaning "none"
    static constexpr uint32_t kMaxSide = 65535;
    static constexpr uint32_t kMaxRowBytes = 65535;
    static constexpr int32_t kThumbSide = 100;
    // The banner every file carries: exactly 66 characters, the reader compares the
    // first kBannerCompared of them.
    static constexpr char kBanner[] = "Talbrook Graphics TLB lossless working image, written by Folianto.";
    static_assert(sizeof(kBanner) == 67, "the TLB banner is 66 characters and its zero");

    using CxImage::Decode;
    using CxImage::Encode;
    CxImageTLB() : CxImage(CXIMAGE_FORMAT_TLB) {}

    // Full decode, or only the stored thumbnail with bThumbnail (version 7 and later).
    bool Decode(CxFile* hFile, bool bThumbnail) override;
    bool Encode(CxFile* hFile) override;
    // Reads up to the image header; resolution 96 × 96 (the format stores none).
    bool Decode(CxFile* hFile, tagCxImageHeader& header) override;

    // Reads `width` pixels of the header's depth from the file into image row `y` at
    // column `xoffset`; 32-bit pixels also fill the alpha plane and, when present, the
    // 32-bit side buffer. False when the file ends inside the row.
    bool ExpandUncompressedLine(uint8_t* pDest, tagTlbHeader* ptrHeader, CxFile* hFile, int width, int y,
                                int xoffset);

    // Thumbnail size for a picture: 100 on the longer side, at least 1 on the other.
    static void ThumbnailSize(uint32_t width, uint32_t height, int32_t& tw, int32_t& th);

private:
    // What the reader learnt before the rows.
    struct ParsedStart {
        uint8_t version = 0;
        tagTlbHeader header;
        uint32_t keyColor = CX_NO_KEY_COLOR;
    };

    bool ReadStart(CxFile* hFile, ParsedStart& start, bool checkHeader);
    bool ReadKeyColorAndTag(CxFile* hFile, ParsedStart& start);
    bool LocateThumbnail(CxFile* hFile, tagTlbHeader& rows, uint32_t& rowLength);
    bool LocateRows(CxFile* hFile, const ParsedStart& start, uint32_t& rowLength);
    bool ReadRows(CxFile* hFile, tagTlbHeader& rows, uint32_t rowLength);

    bool CheckEncodable(uint32_t& bpp, uint32_t& rowLength);
    bool WriteStart(CxFile* hFile, uint32_t bpp, uint32_t rowLength);
    bool WriteRows(CxFile* hFile, uint32_t bpp, uint32_t rowLength);
    bool WriteThumbnail(CxFile* hFile);

    std::vector<uint8_t> m_line; // one file row, reused from row to row
};
