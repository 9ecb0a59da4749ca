#pragma once
#include "CxImage.h"
#include "FOLDes.h"

#include <array>
#include <memory>
#include <vector>

struct jpeg_common_struct;

// The values of tags 101 to 109 and 201 as read from or written to a QVZ directory. The
// file's readers keep width and height in 16 bits, so both are limited to 65,535.
struct tagQvzHeader {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t bpp = 0;          // as stored: 24, or 32 for raw rows with alpha
    uint32_t planes = 1;
    uint32_t bytesPerRow = 0;
    uint32_t xdpi = 0;
    uint32_t ydpi = 0;
    uint32_t alpha = 0;
    uint32_t imageSize = 0;
    uint32_t saveOption = 0;   // 0 raw rows, 1 JPEG stream
};

// One data block of the directory (tags 301, 800, 502).
struct DataInfoQVZ {
    uint32_t size = 0;
    uint32_t offset = 0;
    uint32_t destination = 0;
    uint16_t tagId = 0;
};

// The system's own enciphered image container (format id 8): a tagged directory, a
// stream-head block, a thumbnail, custom sections and the pixels as scrambled raw rows or
// as one DES-enciphered JPEG stream.
class CxImageQVZ : public CxImage {
public:
    using CxImage::Decode;
    using CxImage::Encode;
    CxImageQVZ();
    ~CxImageQVZ() override;

    bool Decode(CxFile* hFile, bool bThumbnail) override;
    bool Encode(CxFile* hFile) override;
    bool Decode(CxFile* hFile, tagCxImageHeader& header) override;

    // Forms a DES key for key version 1 or 2: byte i is key-text character v − 1 + i with
    // its low seven bits kept and the top bit set for odd parity. keyText holds 9 bytes.
    static std::array<uint8_t, 8> FormKey(const char keyText[9], uint32_t keyVersion);

    static constexpr uint16_t kTagCount = 16;
    static constexpr uint32_t kFirstBlockOffset = 14 + 12 * kTagCount; // 206
    static constexpr uint32_t kHeadBlockSize = 24;
    static constexpr uint32_t kThumbSide = 100;

protected:
    // encoding
    bool GetThumbInfo();
    bool WriteQVZHeader(CxFile* hFile);
    bool WriteQVZIFD(CxFile* hFile);
    bool WriteTag(CxFile* hFile, uint16_t id, uint16_t type, uint32_t count, uint32_t value);
    bool WriteThum(CxFile* hFile);
    bool WriteDataBlocks(CxFile* hFile);
    bool WriteRawRows(CxFile* hFile);
    bool RGBToJpegFile(CxFile* hFile);

    // the row scrambler, both directions
    void EncrptDecrpt(uint8_t* row, uint32_t length, uint32_t rowIndex, bool bEncrypt);

    // decoding
    bool ReadQVZHeader(CxFile* hFile);
    bool ReadQVZIFD(CxFile* hFile);
    bool ReadTag(CxFile* hFile);
    bool ReadDataBlocks(CxFile* hFile);
    bool ReadRawRows(CxFile* hFile, uint32_t width, uint32_t height, uint32_t bpp, uint64_t available,
                     bool bScrambled);
    bool ExpandUncompressedLine(uint8_t* row, uint32_t rowIndex, uint32_t width, uint32_t bpp, bool bScrambled);
    bool DecodeJpegStream(CxFile* hFile);
    bool JpgFileToRGB(const uint8_t* stream, size_t length);
    static void my_error_exit(jpeg_common_struct* cinfo);

private:
    bool SetUpKeys(bool bReading);
    void SetUpHeadKey();
    void Fail(const char* text);

    std::vector<DataInfoQVZ> m_blocks;
    uint16_t m_nTags = kTagCount;
    uint32_t m_dwBlockOffset = kFirstBlockOffset;
    uint32_t m_dwPixelOffset = 0;
    uint32_t m_dwStreamLength = 0;
    std::array<uint8_t, 16> m_head{};
    std::unique_ptr<CxImage> m_thumb;
    char m_szScratchKey[9] = {};
    uint32_t m_dwKeyVersion = 2;
    uint32_t m_dwEncrypt = 0;
    uint32_t m_dwCustomSize = 0;
    uint32_t m_dwThumbOffset = 0;
    uint32_t m_dwThumbSize = 0;
    bool m_bHasPixelTag = false;
    bool m_bHasHeadBlock = false;
    int64_t m_fileSize = 0;
    tagQvzHeader m_header;
    FOLDes m_des;
};
