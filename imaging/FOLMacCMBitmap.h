#pragma once
#include "BitmapImageRep.h"
#include "CCustomFileStructure.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class CxImage;
class CxRowWatcher;

// The password of protected image files (QVZ files, masks, frames, textures). Starts as
// the configured default; the application replaces it from its configuration at start.
// Safe to call from any thread.
std::string FOLImagePassword();
void FOLSetImagePassword(const std::string& password);

// What a QVZ save needs, handed over per call instead of through the thread's save state.
struct FOLSaveOptions {
    int nEncodeOption = 0;     // 0 raw rows, 1 embedded JPEG stream
    // Handed to the QVZ writer. The bitmap writes key version 1, which enciphers with the
    // built-in version-1 key and never reads the password, so any password (empty too)
    // gives the same file, readable by every loader.
    std::string password;
};

// A rectangle of whole pixels, measured from the picture's top-left corner (y downward),
// as the page view shows the picture.
struct FOLPixelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
};

// The bitmap of every program: 24-bit R,G,B or 32-bit R,G,B,A pixels in one plane, rows in
// the imaging kit's order (the picture's bottom row first), bytesPerRow authoritative,
// with a resolution in dots per inch and the custom sections saved into QVZ files.
//
// The save option, password, compression type and colour space that callers set or read
// between a load and a save live per thread: the export worker and the page view never see
// each other's. As before, creating a bitmap resets them, so set them after the bitmap to be
// saved exists — or pass FOLSaveOptions to the save.
class FOLMacCMBitmap : public BitmapImageRep {
public:
    // Resets the thread's save state; both resolutions 96.
    FOLMacCMBitmap();

    // Gives the bitmap a one-plane device-RGB geometry, copying height × bytesPerRow bytes
    // from source when given. Resets the thread's save state. False when the geometry is
    // refused (the bitmap is then empty).
    bool createBitmapImageRep(const uint8_t* source, int nPixelsWide, int nPixelsHigh, int nBitsPerSample,
                              int nSamplesPerPixel, bool bHasAlpha, int nBytesPerRow, int nBitsPerPixel);

    // --- accessors ---------------------------------------------------------------------
    int getBitsPerPixel() const { return bitsPerPixel() > 24 ? 32 : 24; }
    int getColorSpace() const; // the thread's colour space of the last 24-bit load
    long getXDpi() const { return m_lXDpi; }
    long getYDpi() const { return m_lYDpi; }
    void setXDpi(long dpi) { m_lXDpi = dpi; }
    void setYDpi(long dpi) { m_lYDpi = dpi; }
    // Resolution of the size in points (72 points an inch).
    float dpiX() const;
    float dpiY() const;
    void setdpiX(double dpi);
    void setdpiY(double dpi);
    void setCustomFileStructure(const CCustomFileStructure& cfs) { m_stCFS = cfs; }
    const CCustomFileStructure* getCustomFileStructure() const { return m_stCFS ? &*m_stCFS : nullptr; }
    // Why the last save of this bitmap failed; empty after a successful one.
    const std::string& lastError() const { return m_strLastError; }

    // --- the thread's save state -----------------------------------------------------------
    static void setEncodeOption(int nOption);
    static void setEncrptPassword(const char* pcszPassword); // keeps at most 11 characters
    static int getEncodeOption();
    static std::string getEncrptPassword();
    static int getCompressionType(); // QVZ save option of the last 24-bit load, 0 otherwise
    // The kit's error text of the last load on this thread that gave nothing.
    static std::string lastLoadError();

    // --- format ids --------------------------------------------------------------------------
    // bExtension false: by the path's extension; true: a MIME text, else taken as an extension.
    static uint32_t getImageFormat(const std::string& text, bool bExtension);
    static uint32_t getImageFormatForExt(const std::string& extension);

    // --- loading (null when nothing could be read) ------------------------------------------
    static std::unique_ptr<FOLMacCMBitmap> fromFile(const std::string& path, const char* pcszPassword);
    // With the image password; the flag has no effect.
    static std::unique_ptr<FOLMacCMBitmap> fromFile(const std::string& path, bool bUseEmbeddedColorManagement);
    // The 24-bit loader; b24Bit becomes the image object's 32-bit request. Records the
    // file's colour space and QVZ save option in the thread's state.
    static std::unique_ptr<FOLMacCMBitmap> fromFile(const std::string& path, const char* pcszPassword, bool b24Bit);
    // As fromFile(path, password) for a caller that reduces the picture to leastWidth ×
    // leastHeight or smaller anyway: a decoder that can reduce while decoding (JPEG) may
    // deliver a smaller picture that still covers that size. The file's own picture size
    // goes to fileWidth and fileHeight.
    static std::unique_ptr<FOLMacCMBitmap> fromFileAtLeast(const std::string& path, const char* pcszPassword,
                                                           int leastWidth, int leastHeight, int& fileWidth,
                                                           int& fileHeight);
    // As fromFile without the pixel-count limit; `watcher` (not owned) is shown the rows
    // as they are decoded (see CxRowWatcher).
    static std::unique_ptr<FOLMacCMBitmap> fromCompressedFile(const std::string& path, const char* pcszPassword,
                                                              CxRowWatcher* watcher = nullptr);
    // A preview file: 30,080-byte lead, an image the platform decodes, 19-byte tail.
    static std::unique_ptr<FOLMacCMBitmap> FromFilePVF(const std::string& path);
    // A plain bitmap of the image object's pixels (swapped to R,G,B in the object itself);
    // null when the object has no pixels. The image object stays with the caller.
    static std::unique_ptr<BitmapImageRep> createBitmapImageRepFromCxImage(CxImage& image);

    // --- saving ------------------------------------------------------------------------------
    // The bitmap's bytes are never changed; a failed save leaves an existing file as it was.
    bool saveImageToFile(const std::string& path, uint32_t unFormat, int nQuality);
    bool saveImageToFile(const std::string& path, uint32_t unFormat, int nQuality, const FOLSaveOptions& options);
    bool saveImageToFile(const std::string& path, const std::string& pcszImageFilter, int nQuality, bool blTLB);

    // Code 6 reverses the row order; any other code mirrors each row. In place.
    bool rotateFlip(int nCode);

    // --- conversions and masks ------------------------------------------------------------------
    static void swapRAndBComponents(uint8_t* pBuffer, uint32_t dwWidth, uint32_t dwHeight, uint32_t dwRowBytes,
                                    bool bHasAlpha);
    // Grey bytes (packed rows of width bytes; null gives white) to a 24-bit bitmap.
    static std::unique_ptr<FOLMacCMBitmap> convert8Bppto24Bpp(const uint8_t* pGrey, int width, int height);
    static std::unique_ptr<FOLMacCMBitmap> convert8Bppto24Bpp(const uint8_t* pGrey, int width, int height, int nOffset);
    // bTransprent true gives alpha 255, false alpha 0. Null when width or height exceed the source.
    static std::unique_ptr<FOLMacCMBitmap> convert24Bppto32Bpp(const BitmapImageRep& source, bool bTransprent,
                                                               int width, int height);
    static std::unique_ptr<FOLMacCMBitmap> convert32to24(const BitmapImageRep& source);
    static std::unique_ptr<FOLMacCMBitmap> convert32to24WithOffset(const BitmapImageRep& source);
    // The alpha bytes as an 8-bit grey plain bitmap; null unless the source has 32 bits.
    static std::unique_ptr<BitmapImageRep> maskImageFromImage(const BitmapImageRep& source, int nOffset);
    static std::unique_ptr<BitmapImageRep> maskImage24BitFromImage(const BitmapImageRep& source);
    // Colour of image, alpha from the mask's first sample; null when the mask is smaller.
    static std::unique_ptr<FOLMacCMBitmap> setMaskImage(const BitmapImageRep& image, const BitmapImageRep& mask);
    // The rectangle (clipped to the source) in the source's layout; null when nothing is left.
    static std::unique_ptr<FOLMacCMBitmap> cloneImage(const BitmapImageRep& source, const FOLPixelRect& rect);

private:
    struct PlainInit {};
    // The platform's plain initialiser: leaves the thread's save state alone.
    explicit FOLMacCMBitmap(PlainInit) {}

    static std::unique_ptr<FOLMacCMBitmap> load(const std::string& path, const char* pcszPassword, bool bLimit,
                                                int leastWidth = 0, int leastHeight = 0, int* fileWidth = nullptr,
                                                int* fileHeight = nullptr, CxRowWatcher* watcher = nullptr);
    static std::unique_ptr<FOLMacCMBitmap> bitmapFromImage(CxImage& image, bool bLimit);
    bool encode(const std::string& path, uint32_t unFormat, int nQuality, const FOLSaveOptions& options);

    long m_lXDpi = 96;
    long m_lYDpi = 96;
    std::optional<CCustomFileStructure> m_stCFS;
    std::string m_strLastError;
};

// The size alert of the loaders: true when width × height is over the limit, after telling
// the user through the error sink.
bool FOLImageOverSizeLimit(uint32_t width, uint32_t height);
// Whether the loaders take a picture of this size, without telling anyone.
bool FOLImageWithinSizeLimit(uint32_t width, uint32_t height);
// Whether the picture in the file is within that limit, judged from its header (a file whose
// header cannot be read is left to the loaders). One over it is told to the user once per
// version of the file (its time and length): asked again, it is refused without being read,
// until the file changes, and without a word unless `tellAgain` (a command the user gave, not
// a drawing of the page).
bool FOLPictureFileWithinSizeLimit(const std::string& path, bool tellAgain = false);
