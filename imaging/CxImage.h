#pragma once
#include "BitmapImageRep.h"
#include "CxDefs.h"
#include "CxFile.h"

#include <atomic>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

class CCustomFileStructure;

// Watches the rows of a picture as its decoder writes them, so that a loader can make a
// reduced copy in the same pass, while each row is still in the cache. Decoders that
// write 24-bit rows one at a time call it (JPEG); the others never do.
class CxRowWatcher {
public:
    virtual ~CxRowWatcher() = default;
    // Before the first row; false when no rows are wanted.
    virtual bool begin(uint32_t width, uint32_t height, bool rgbOrder) = 0;
    // Row `y`, counted from the picture's top: width × 3 bytes.
    virtual void row(const uint8_t* pixels, uint32_t y) = 0;
};

// The imaging kit's image object. Pixels are kept as one block: the 40-byte
// bitmap-information header, the palette (1, 4 and 8-bit images) and the rows, bottom
// row first, each row GetEffWidth() bytes (a multiple of four). Colour pixels are 24-bit
// B, G, R; an alpha channel, when present, is a separate plane of width × height bytes in
// the same row order. The kit stores no 15, 16 or 32-bit rows: Create records the asked
// depth and, with the 32-bit request, keeps a 32-bit side buffer (B, G, R, A rows).
class CxImage {
public:
    // Everything that travels with an image besides its pixels (see CopyInfo).
    struct CXIMAGEINFO {
        uint32_t dwEffWidth = 0;       // bytes a row
        uint32_t dwType = 0;           // format id
        char szLastError[256] = {};
        uint8_t nQuality = 75;         // JPEG quality
        int32_t xDPI = 96;
        int32_t yDPI = 96;
        int32_t nFrame = 0;            // frame to read from GIF and TIFF
        int32_t nNumFrames = 0;        // frames found by the last GIF or TIFF read
        int32_t nBkgndIndex = -1;      // transparent palette index, -1 none
        RGBQUAD nBkgndColor;
        bool bAlphaPaletteEnabled = false;
        uint32_t dwCodecOpt[CMAX_IMAGE_FORMATS] = {}; // per format: TIFF compression, …

        // Fields the system adds.
        uint32_t dwKeyColor = CX_NO_KEY_COLOR;
        uint32_t dwImageWidth = 0;     // recorded size of the picture the object stands for
        uint32_t dwImageHeight = 0;
        uint16_t wImageBpp = 0;
        uint32_t dwColorSpace = 0;     // 0 not computed, 1 grey, 2 colour
        uint16_t wNvxSaveOption = 0;   // QVZ: 0 raw rows, 1 JPEG stream
        char szKey[9] = {};            // QVZ password (8 characters)
        uint32_t dwEncryptOnSave = 0;
        uint32_t dwKeyVersion = 0;
        bool b32BitRequest = false;
        // Asked by a loader that takes the rows over as R, G, B: a decoder that can deliver
        // 24-bit rows in that order does so and sets bRgbOrder. Create clears bRgbOrder.
        bool bRgbRequest = false;
        bool bRgbOrder = false;
        // The smallest picture the loader will use: a decoder that can reduce while it
        // decodes (JPEG) may deliver any size down to this one. 0 asks for the full size.
        uint32_t dwLeastWidth = 0;
        uint32_t dwLeastHeight = 0;
    };

    explicit CxImage(uint32_t imagetype = CXIMAGE_FORMAT_UNKNOWN);
    // Loads a file: the given format first, then every format.
    CxImage(const char* filename, int imagetype, bool bThumbnail, bool b32Bit);
    // Loads a file by its extension, with the QVZ key (first 8 characters) and key version.
    CxImage(const char* filename, const char* password, unsigned int keyVersion, bool bThumbnail, bool b32Bit);
    // Reads only the header; the format comes from the extension.
    CxImage(const char* filename, tagCxImageHeader& header);
    CxImage(const uint8_t* buffer, size_t size, uint32_t imagetype);
    CxImage(CxFile* stream, uint32_t imagetype);
    CxImage(FILE* stream, uint32_t imagetype);
    CxImage(const CxImage& src, bool copypixels = true, bool copyselection = true, bool copyalpha = true);
    CxImage& operator=(const CxImage& src);
    virtual ~CxImage();

    // --- codec entry points, overridden by the format classes -------------------------
    virtual bool Decode(CxFile* hFile, bool bThumbnail);
    virtual bool Encode(CxFile* hFile);
    virtual bool Decode(CxFile* hFile, tagCxImageHeader& header);

    // --- loading and saving ------------------------------------------------------------
    bool Load(const char* filename, uint32_t imagetype, bool bThumbnail);
    bool Load(const char* filename, tagCxImageHeader& header);
    bool Decode(CxFile* hFile, uint32_t imagetype, bool bThumbnail);
    bool Decode(FILE* hFile, uint32_t imagetype, bool bThumbnail);
    bool Decode(const uint8_t* buffer, size_t size, uint32_t imagetype);

    // Writes through a temporary file that replaces the target only when encoding worked.
    bool Save(const char* filename, uint32_t imagetype);
    bool Save(const char* filename, const char* password, unsigned int keyVersion, uint32_t imagetype);
    bool Encode(CxFile* hFile, uint32_t imagetype);
    bool Encode(FILE* hFile, uint32_t imagetype);
    // Fails when `buffer` is not empty; otherwise fills it with the encoded file.
    bool Encode(std::vector<uint8_t>& buffer, uint32_t imagetype);
    // Several pages into one file: TIFF and GIF only.
    bool Encode(CxFile* hFile, CxImage** pImages, int pagecount, uint32_t imagetype);

    static uint32_t FindType(const std::string& extension);
    // Lower-cases the text in place, then maps it.
    static uint32_t FindType(char* extension);
    static std::string FindExtension(const std::string& path);
    // Copies the text after the last dot of name (at most 4 characters) into ext.
    static bool FindExtension(const char* name, char* ext);

    // --- pixels ------------------------------------------------------------------------
    // New pixels of the size; depth normalised to 1, 4, 8 or 24 bits (see class comment).
    uint8_t* Create(uint32_t dwWidth, uint32_t dwHeight, uint32_t wBpp, uint32_t imagetype = 0);
    // As Create, for a caller that writes every pixel of every row itself: only the bytes
    // after each row's pixels are cleared, so a large picture is not written twice.
    uint8_t* CreateForOverwrite(uint32_t dwWidth, uint32_t dwHeight, uint32_t wBpp, uint32_t imagetype = 0);
    // Pixels from caller rows of 1, 4, 8, 24 or 32 bits; 32-bit rows give colour plus
    // alpha. With bFlipImage the first caller row becomes the top row.
    bool CreateFromArray(const uint8_t* pArray, uint32_t dwWidth, uint32_t dwHeight, uint32_t dwBitsperpixel,
                         uint32_t dwBytesperline, bool bFlipImage);
    // As CreateFromArray (no flip) for 24 or 32-bit caller rows in R, G, B(, A) order: the
    // kit's B, G, R rows are made in the same pass as the copy.
    bool CreateFromRgbArray(const uint8_t* pArray, uint32_t dwWidth, uint32_t dwHeight, uint32_t dwBitsperpixel,
                            uint32_t dwBytesperline);
    // Lends the object 24-bit rows that stay the caller's, so that they are encoded without
    // a copy: bottom row first, dwBytesperline apart, in R, G, B order when bRgb (IsRgbOrder
    // then says so, and only the QVZ coder takes that order). The object records what
    // CreateFromArray would (size, depth, image size). It must only be read — encoded,
    // resampled into another object, copied (the copy owns its rows) — and must not outlive
    // the rows. False, as CreateFromArray, for rows it would refuse.
    bool LendRows(const uint8_t* pRows, uint32_t dwWidth, uint32_t dwHeight, uint32_t dwBytesperline, bool bRgb);
    bool HasLentRows() const { return m_lentRows != nullptr; }
    void Destroy();
    bool IsValid() const { return !m_dib.empty() || m_lentRows; }
    void Clear(uint8_t value = 0);

    // Copies pixels, alpha and information from src.
    void Copy(const CxImage& src, bool copypixels = true, bool copyselection = true, bool copyalpha = true);
    // Moves everything from from into this object and leaves from empty.
    bool Transfer(CxImage& from, bool bTransferFrames = true);
    // Copies the information block, only into an object without pixels.
    void CopyInfo(const CxImage& src);

    uint8_t* GetBits(uint32_t row = 0);
    const uint8_t* GetBits(uint32_t row = 0) const;
    uint32_t GetWidth() const { return static_cast<uint32_t>(head.biWidth); }
    uint32_t GetHeight() const { return static_cast<uint32_t>(head.biHeight); }
    uint32_t GetBpp() const { return head.biBitCount; }
    uint32_t GetEffWidth() const { return info.dwEffWidth; }
    uint32_t GetSize() const { return static_cast<uint32_t>(m_dib.size()); }
    const BITMAPINFOHEADER& GetHeader() const { return head; }

    uint32_t GetPaletteSize() const;
    RGBQUAD* GetPalette();
    const RGBQUAD* GetPalette() const;
    uint32_t GetNumColors() const { return head.biClrUsed; }
    RGBQUAD GetPaletteColor(uint8_t idx) const;
    void SetPaletteColor(uint8_t idx, uint8_t r, uint8_t g, uint8_t b, uint8_t alpha = 0);
    void SetPalette(const RGBQUAD* pPal, uint32_t nColors);
    void SetGrayPalette();
    uint8_t GetPixelIndex(int32_t x, int32_t y) const;
    void SetPixelIndex(int32_t x, int32_t y, uint8_t i);
    // A pixel as blue, green, red and (with bGetAlpha) its alpha in rgbReserved.
    RGBQUAD GetPixelColor(int32_t x, int32_t y, bool bGetAlpha = true) const;
    void SetPixelColor(int32_t x, int32_t y, RGBQUAD c, bool bSetAlpha = false);
    bool IsInside(int32_t x, int32_t y) const;
    bool IsGrayScale() const;

    // --- transformations (each keeps the alpha channel in step) --------------------------
    // mode 0 bilinear, 1 nearest pixel; into iDst when given, else in place.
    bool Resample(int32_t newx, int32_t newy, int mode = 1, CxImage* iDst = nullptr);
    // Fits the picture into newx × newy, keeping its proportions, centred on canvascolor.
    bool Thumbnail(int32_t newx, int32_t newy, RGBQUAD canvascolor, CxImage* iDst = nullptr);
    // Turns by angle degrees (counter-clockwise as seen), enlarging the canvas.
    bool Rotate(float angle, CxImage* iDst = nullptr);
    bool Mirror(); // left to right
    bool Flip();   // top to bottom
    bool IncreaseBpp(uint32_t nbit);
    bool DecreaseBpp(uint32_t nbit, bool errordiffusion, const RGBQUAD* ppal = nullptr, uint32_t clrimportant = 0);

    // --- alpha channel -------------------------------------------------------------------
    bool AlphaCreate();
    void AlphaDelete();
    bool AlphaIsValid() const { return !m_alpha.empty(); }
    void AlphaSet(uint8_t level);
    void AlphaSet(int32_t x, int32_t y, uint8_t level);
    uint8_t AlphaGet(int32_t x, int32_t y) const;
    uint8_t* AlphaGetPointer(int32_t x = 0, int32_t y = 0);
    const uint8_t* AlphaGetPointer(int32_t x = 0, int32_t y = 0) const;
    bool AlphaFlip();
    bool AlphaMirror();
    uint8_t AlphaGetMax() const { return m_alphaMax; }
    void AlphaSetMax(uint8_t nAlphaMax) { m_alphaMax = nAlphaMax; }
    void AlphaPaletteEnable(bool enable = true) { info.bAlphaPaletteEnabled = enable; }
    bool AlphaPaletteIsEnabled() const { return info.bAlphaPaletteEnabled; }
    bool AlphaPaletteIsValid() const;

    // --- the 32-bit side buffer ----------------------------------------------------------
    bool Has32BitBuffer() const { return !m_side32.empty(); }
    // Header (bit count 32) followed by width × 4-byte rows, or null.
    uint8_t* Get32BitBuffer() { return m_side32.empty() ? nullptr : m_side32.data(); }
    uint8_t* Get32BitBits(uint32_t row = 0);
    // Makes the side buffer when the 32-bit request is set, then fills it from the rows and
    // the alpha channel. Decoders call it after reading a picture with alpha.
    bool Update32BitBuffer();
    bool Get32BitRequest() const { return info.b32BitRequest; }
    void Set32BitRequest(bool b32Bit) { info.b32BitRequest = b32Bit; }

    // --- handing the pixels over ---------------------------------------------------------
    void SetRgbRequest(bool request) { info.bRgbRequest = request; }
    void SetLeastSize(uint32_t width, uint32_t height)
    {
        info.dwLeastWidth = width;
        info.dwLeastHeight = height;
    }
    // Shown every row the next Load decodes (see CxRowWatcher); not owned.
    void SetRowWatcher(CxRowWatcher* watcher) { m_rowWatcher = watcher; }
    // True when the 24-bit rows hold R, G, B instead of the kit's B, G, R (see bRgbRequest).
    bool IsRgbOrder() const { return info.bRgbOrder; }
    // Moves the block that GetImageDataWithAlpha would point at (with bWithAlpha) or the
    // pixel block into `block` and leaves the object without pixels. `rowsOffset` is where
    // the rows start in the block. False, nothing moved, when there are no pixels.
    bool DetachBits(BitmapImageRep::PixelBlock& block, size_t& rowsOffset, bool bWithAlpha);

    // --- accessors of the system's fields --------------------------------------------------
    // The side buffer when there are pixels, alpha and a side buffer; else the pixel block.
    uint8_t* GetImageDataWithAlpha();
    // A plain platform bitmap (24-bit R, G, B) of the pixels; the object is not changed.
    std::unique_ptr<BitmapImageRep> GetImageRep() const;
    // 1 grey, 2 colour; computed once.
    uint32_t GetColorSpace();
    uint32_t GetNvxSaveOption(unsigned long imagetype) const;
    void SetNvxSaveOption(uint16_t option) { info.wNvxSaveOption = option; }
    void SetEncrptionKey(const char* key);
    const char* GetEncrptionKey() const { return info.szKey; }
    void SetKeyVersion(uint32_t version) { info.dwKeyVersion = version; }
    uint32_t GetKeyVersion() const { return info.dwKeyVersion; }
    void SetEncryptOnSave(uint32_t flag) { info.dwEncryptOnSave = flag; }
    uint32_t GetEncryptOnSave() const { return info.dwEncryptOnSave; }
    void SetKeyColor(unsigned long color) { info.dwKeyColor = static_cast<uint32_t>(color); }
    uint32_t GetKeyColor() const { return info.dwKeyColor; }
    void SetImageWidth(unsigned long width) { info.dwImageWidth = static_cast<uint32_t>(width); }
    void SetImageHeight(unsigned long height) { info.dwImageHeight = static_cast<uint32_t>(height); }
    void SetImageBpp(unsigned short bpp) { info.wImageBpp = bpp; }
    uint32_t GetImageWidth() const { return info.dwImageWidth; }
    uint32_t GetImageHeight() const { return info.dwImageHeight; }
    uint16_t GetImageBpp() const { return info.wImageBpp; }
    void SetImageType(unsigned long type) { info.dwType = static_cast<uint32_t>(type); }
    uint32_t GetType() const { return info.dwType; }
    CCustomFileStructure GetCustomFileStructure() const;
    bool SetCustomFileStructure(const CCustomFileStructure& cfs);

    void SetJpegQuality(uint8_t q) { info.nQuality = q > 100 ? 100 : q; }
    uint8_t GetJpegQuality() const { return info.nQuality; }
    void SetCodecOption(uint32_t opt, uint32_t imagetype);
    uint32_t GetCodecOption(uint32_t imagetype) const;
    void SetXDPI(int32_t dpi);
    void SetYDPI(int32_t dpi);
    int32_t GetXDPI() const { return info.xDPI; }
    int32_t GetYDPI() const { return info.yDPI; }
    void SetFrame(int32_t nFrame) { info.nFrame = nFrame; }
    int32_t GetFrame() const { return info.nFrame; }
    int32_t GetNumFrames() const { return info.nNumFrames; }

    const char* GetLastError() const { return info.szLastError; }
    void SetLastError(const char* text);

    // Cancels a running decode or encode from another thread (the codecs check it per row).
    void SetEscape(int32_t escape) { m_escape.store(escape); }
    int32_t GetEscape() const
    {
        int32_t own = m_escape.load();
        return own ? own : (m_escapeLink ? m_escapeLink->load() : 0);
    }

protected:
    void Startup(uint32_t imagetype);
    uint8_t* CreatePixels(uint32_t dwWidth, uint32_t dwHeight, uint32_t wBpp, uint32_t imagetype, bool clear);
    bool CreateFromRows(const uint8_t* pArray, uint32_t dwWidth, uint32_t dwHeight, uint32_t dwBitsperpixel,
                        uint32_t dwBytesperline, bool bFlipImage, bool bSwapRB);
    // Rewrites the header copy at the start of the pixel block.
    void SyncHeader();
    // New object of the codec class for a format id; null for ids outside 1 to 8 or a
    // codec this build does not have.
    static std::unique_ptr<CxImage> MakeCodec(uint32_t imagetype);

    BITMAPINFOHEADER head;
    CXIMAGEINFO info;
    BitmapImageRep::PixelBlock m_dib;    // header, palette, rows
    std::vector<uint8_t> m_alpha;        // width × height, rows like the pixels
    BitmapImageRep::PixelBlock m_side32; // header + width × 4 rows
    const uint8_t* m_lentRows = nullptr;  // the caller's rows in place of m_dib (LendRows)
    std::unique_ptr<CCustomFileStructure> m_cfs;
    uint8_t m_alphaMax = 255;
    std::atomic<int32_t> m_escape{0};
    // A codec object started by the dispatch also stops when its caller is cancelled.
    const std::atomic<int32_t>* m_escapeLink = nullptr;
    CxRowWatcher* m_rowWatcher = nullptr;

private:
    // Exchanges pixels, alpha, side buffer, structure and information with other; the
    // encoder dispatch lends its pixels to a codec object this way instead of copying.
    void SwapContents(CxImage& other);
};
