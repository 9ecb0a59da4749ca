/*
 * Reads one chosen frame of a GIF into an 8-bit paletted picture, and writes one or more pictures
 * as the frames of a GIF, both through giflib with callbacks to the file object. Decoding walks
 * the records in file order: a graphics control block yields a transparent index for the next
 * image, and the frame numbered info.nFrame is drawn on a canvas of screen size. Encoding checks
 * and reduces the pages first, then opens the file and writes them in turn. info.nBkgndIndex holds
 * the transparent index, unless an alpha plane decides it when writing.
 */
#include "CxImageGIF.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <string>

namespace {
// Limit of 268,435,456 pixels, tested on frame and screen before the picture is created: 16384 ×
// 16384 just passes.
constexpr uint64_t kMaxPixels = uint64_t(1) << 28;
constexpr const char* kComment = "Folianto";

// giflib calls this for input; UserData is the CxFile given to DGifOpen. giflib compares the
// returned byte count with what it asked for, and so notices a file that ends early.
int ReadGif(GifFileType* gif, GifByteType* buf, int len)
{
    return len <= 0 ? 0 : static_cast<int>(static_cast<CxFile*>(gif->UserData)->Read(buf, 1, static_cast<size_t>(len)));
}

int WriteGif(GifFileType* gif, const GifByteType* buf, int len)
{
    return len <= 0 ? 0
                    : static_cast<int>(static_cast<CxFile*>(gif->UserData)->Write(buf, 1, static_cast<size_t>(len)));
}

// GifErrorString gives null for a code it does not know; the message then ends after `what`.
std::string GifText(const char* what, int code)
{
    const char* s = GifErrorString(code);
    return std::string("GIF: ") + what + (s ? std::string(": ") + s : std::string());
}

struct ReaderCloser {
    void operator()(GifFileType* gif) const
    {
        int err = 0;
        DGifCloseFile(gif, &err);
    }
};
// Serves the early exits of Encode, where an error is already recorded, so the result of closing
// is dropped. The success path releases the pointer and closes by hand to see that result.
struct WriterCloser {
    void operator()(GifFileType* gif) const
    {
        int err = 0;
        EGifCloseFile(gif, &err);
    }
};

// Skips the compressed data of a frame that is not wanted.
bool SkipImageData(GifFileType* gif)
{
    int codeSize = 0;
    GifByteType* block = nullptr;
    if (DGifGetCode(gif, &codeSize, &block) == GIF_ERROR)
        return false;
    // giflib hands out one sub-block at a time and null at the end. Stopping sooner would leave
    // the stream inside compressed data, and the next record type would be misread.
    while (block)
        if (DGifGetCodeNext(gif, &block) == GIF_ERROR)
            return false;
    return true;
}

// Reads an extension, returning the transparent index of a graphics control block in
// `transparent` (left alone for other extensions).
bool ReadExtension(GifFileType* gif, int& transparent)
{
    int code = 0;
    GifByteType* ext = nullptr;
    if (DGifGetExtension(gif, &code, &ext) == GIF_ERROR)
        return false;
    // ext[0] is the block's length and its data start at ext + 1; ext is null for an extension
    // without data. A control block whose transparency flag is off sets the index to -1.
    if (code == GRAPHICS_EXT_FUNC_CODE && ext && ext[0] >= 4) {
        GraphicsControlBlock gcb;
        if (DGifExtensionToGCB(ext[0], ext + 1, &gcb) == GIF_OK)
            transparent = gcb.TransparentColor;
    }
    // The remaining sub-blocks are read for unused extensions too, so that the stream stands at
    // the next record.
    while (ext)
        if (DGifGetExtensionNext(gif, &ext) == GIF_ERROR)
            return false;
    return true;
}

} // namespace

// ---------------------------------------------------------------------------------------
// decoding

bool CxImageGIF::Decode(CxFile* hFile, bool)
{
    if (!hFile) {
        SetLastError("GIF: no file");
        return false;
    }
    int err = 0;
    // Opening already reads the signature and the screen descriptor, so other kinds of file fail
    // here.
    std::unique_ptr<GifFileType, ReaderCloser> gif(DGifOpen(hFile, ReadGif, &err));
    if (!gif) {
        SetLastError(GifText("not a GIF file", err).c_str());
        return false;
    }
    if (ReadRecords(gif.get()))
        return true;
    // ReadRecords can fail after the picture was created, so half-drawn pixels are dropped.
    Destroy();
    return false;
}

// Walks every record: decodes the wanted frame, skips the others and counts them all.
bool CxImageGIF::ReadRecords(GifFileType* gif)
{
    // Frames count from 0. With info.nFrame 1 and three images, image 0 is skipped, 1 is drawn, 2
    // is skipped and nNumFrames becomes 3. With info.nFrame 5 the walk reaches the end, nNumFrames
    // is still set to 3 and the call fails.
    int frame = 0, transparent = -1;
    bool found = false;
    GifRecordType type = UNDEFINED_RECORD_TYPE;
    do {
        bool ok = DGifGetRecordType(gif, &type) != GIF_ERROR;
        if (ok && type == IMAGE_DESC_RECORD_TYPE) {
            ok = DGifGetImageDesc(gif) != GIF_ERROR;
            if (ok && frame == info.nFrame) {
                if (!ReadFrame(gif, transparent))
                    return false;
                found = true;
            } else if (ok) {
                ok = SkipImageData(gif);
            }
            ++frame;
            // A control block applies to the one image after it; without this reset the next frame
            // would inherit the index.
            transparent = -1;
        } else if (ok && type == EXTENSION_RECORD_TYPE) {
            ok = ReadExtension(gif, transparent);
        }
        if (!ok) {
            // Damage after the wanted frame only cuts the frame count short.
            if (found)
                break;
            SetLastError(GifText("damaged file", gif->Error).c_str());
            info.nNumFrames = frame;
            return false;
        }
    } while (type != TERMINATE_RECORD_TYPE);
    info.nNumFrames = frame;
    if (!found) {
        SetLastError("GIF: the file has no such frame");
        return false;
    }
    return true;
}

// Needs gif->Image freshly filled by DGifGetImageDesc. Earlier frames are not composed beneath
// this one: whatever it leaves bare keeps the fill colour.
bool CxImageGIF::ReadFrame(GifFileType* gif, int transparent)
{
    const GifImageDesc& d = gif->Image;
    const uint32_t fw = static_cast<uint32_t>(std::max(d.Width, 0)), fh = static_cast<uint32_t>(std::max(d.Height, 0));
    const uint32_t left = static_cast<uint32_t>(std::max(d.Left, 0)), top = static_cast<uint32_t>(std::max(d.Top, 0));
    // A screen of no size takes the frame's.
    const uint32_t sw = gif->SWidth > 0 ? static_cast<uint32_t>(gif->SWidth) : fw;
    const uint32_t sh = gif->SHeight > 0 ? static_cast<uint32_t>(gif->SHeight) : fh;
    if (fw == 0 || fh == 0 || uint64_t(fw) * fh > kMaxPixels || uint64_t(sw) * sh > kMaxPixels) {
        SetLastError("GIF: the picture size is invalid or too large");
        return false;
    }
    if (!Create(sw, sh, 8, CXIMAGE_FORMAT_GIF))
        return false;
    // The frame's own colour table wins over the global one; with neither, indices become grey
    // levels.
    const ColorMapObject* map = d.ColorMap ? d.ColorMap : gif->SColorMap;
    if (map && map->Colors) {
        for (int i = 0; i < std::min(map->ColorCount, 256); ++i)
            SetPaletteColor(static_cast<uint8_t>(i), map->Colors[i].Red, map->Colors[i].Green, map->Colors[i].Blue);
    } else {
        SetGrayPalette();
    }
    if (transparent > 255)
        transparent = -1;
    // The frame may cover just part of the screen. Filling with the transparent index gives the
    // bare area alpha 0 further down.
    Clear(static_cast<uint8_t>(transparent >= 0 ? transparent : std::clamp(gif->SBackGroundColor, 0, 255)));

    std::vector<GifPixelType> line;
    try {
        line.resize(fw);
    } catch (const std::bad_alloc&) {
        SetLastError("GIF: not enough memory");
        return false;
    }
    // Interlaced rows arrive in four passes. For 10 rows the order is 0, 8, then 4, then 2, 6,
    // then 1, 3, 5, 7, 9.
    static const uint32_t kStart[4] = {0, 4, 2, 1}, kStep[4] = {8, 8, 4, 2};
    const int passes = d.Interlace ? 4 : 1;
    for (int pass = 0; pass < passes; ++pass) {
        const uint32_t start = d.Interlace ? kStart[pass] : 0, step = d.Interlace ? kStep[pass] : 1;
        for (uint32_t j = start; j < fh; j += step) {
            if (GetEscape()) {
                SetLastError("GIF: decoding cancelled");
                return false;
            }
            // Rows come from one continuous compressed stream, so a row that falls below the
            // screen must still be read before it is dropped.
            if (DGifGetLine(gif, line.data(), static_cast<int>(fw)) == GIF_ERROR) {
                SetLastError(GifText("cannot read the pixel data", gif->Error).c_str());
                return false;
            }
            const uint64_t y = uint64_t(top) + j;
            if (y >= sh)
                continue;
            // Row 0 of the picture is the bottom one: with sh 100, screen row 0 goes to
            // GetBits(99).
            uint8_t* row = GetBits(sh - 1 - static_cast<uint32_t>(y));
            // Clips at the right edge: a frame 20 wide at left 90 on a screen 100 wide stores its
            // first 10 pixels.
            for (uint32_t x = 0; x < fw && uint64_t(left) + x < sw; ++x)
                row[left + x] = line[x];
        }
    }
    // TransparentIndex reads this field when a page has no alpha plane; -1 means no transparency.
    info.nBkgndIndex = transparent;
    if (transparent >= 0) {
        AlphaCreate();
        for (uint32_t y = 0; y < sh; ++y) {
            const uint8_t* row = GetBits(y);
            uint8_t* a = AlphaGetPointer(0, static_cast<int32_t>(y));
            for (uint32_t x = 0; x < sw; ++x)
                a[x] = row[x] == transparent ? 0 : 255;
        }
        Update32BitBuffer();
    }
    return true;
}

bool CxImageGIF::Decode(CxFile*, tagCxImageHeader&)
{
    SetLastError("GIF: reading the header alone is not supported");
    return false;
}

// ---------------------------------------------------------------------------------------
// encoding

bool CxImageGIF::ReduceTo8Bit(const CxImage& src, CxImage& out)
{
    out.Copy(src);
    return out.DecreaseBpp(8, true);
}

// The palette index written as transparent: with an alpha plane, the index of the first
// transparent pixel when no opaque pixel uses it, else an unused index; without one, the
// image's transparent index.
int CxImageGIF::TransparentIndex(const CxImage& page) const
{
    const uint32_t w = page.GetWidth(), h = page.GetHeight();
    if (!page.AlphaIsValid()) {
        // The member pointer is named through CxImageGIF because protected access to a base member
        // must go through the derived class; it then works on a plain CxImage.
        const int index = (page.*(&CxImageGIF::info)).nBkgndIndex;
        // An index beyond the palette counts as none: a 4-bit page has 16 entries, so 20 gives -1.
        return index >= 0 && index < static_cast<int>(1u << page.GetBpp()) ? index : -1;
    }
    bool used[256] = {};
    int first = -1;
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            const uint8_t idx = page.GetPixelIndex(static_cast<int32_t>(x), static_cast<int32_t>(y));
            // GIF transparency is on or off, so alpha is split at 128: 127 is clear, 128 opaque.
            // WritePage uses the same limit and must stay in step.
            if (page.AlphaGet(static_cast<int32_t>(x), static_cast<int32_t>(y)) >= 128)
                used[idx] = true;
            else if (first < 0)
                first = idx;
        }
    // Returns -1 too when no pixel is transparent. If the first clear pixel has index 3 and an
    // opaque one also uses 3, the lowest unused index is taken below, so the opaque pixel stays
    // visible.
    if (first < 0 || !used[first])
        return first;
    for (int i = 0; i < static_cast<int>(1u << page.GetBpp()); ++i)
        if (!used[i])
            return i;
    return -1; // every index is taken: transparency is lost
}

bool CxImageGIF::Encode(CxFile* hFile)
{
    CxImage* page = this;
    return Encode(hFile, &page, 1);
}

// Every page is checked and, where needed, reduced before giflib is opened, so a bad page fails
// before anything is written.
bool CxImageGIF::Encode(CxFile* hFile, CxImage** pImages, int pagecount)
{
    if (!hFile) {
        SetLastError("null file handler");
        return false;
    }
    if (!pImages || pagecount <= 0) {
        SetLastError("GIF: no pages");
        return false;
    }
    // Pages deeper than 8 bits are written from reduced copies; the caller's stay as they are.
    std::vector<std::unique_ptr<CxImage>> reduced(static_cast<size_t>(pagecount));
    int screenW = 0, screenH = 0;
    for (int i = 0; i < pagecount; ++i) {
        CxImage* p = pImages[i];
        if (!p || !p->IsValid()) {
            SetLastError("invalid image");
            return false;
        }
        // GIF stores sizes in 16-bit fields.
        if (p->GetWidth() > 65535 || p->GetHeight() > 65535) {
            SetLastError("GIF: the picture is too large for the format");
            return false;
        }
        if (p->GetBpp() > 8 || !p->GetPalette()) {
            reduced[i] = std::make_unique<CxImage>();
            if (!ReduceTo8Bit(*p, *reduced[i])) {
                SetLastError(reduced[i]->GetLastError());
                return false;
            }
        }
        // The screen must hold every page: 100 × 50 and 40 × 80 give 100 × 80.
        screenW = std::max(screenW, static_cast<int>(p->GetWidth()));
        screenH = std::max(screenH, static_cast<int>(p->GetHeight()));
    }
    int err = 0;
    std::unique_ptr<GifFileType, WriterCloser> gif(EGifOpen(hFile, WriteGif, &err));
    if (!gif) {
        SetLastError(GifText("cannot start the file", err).c_str());
        return false;
    }
    // Control and comment extensions belong to GIF89a. The version must be set before the screen
    // descriptor, as the signature is written along with it.
    EGifSetGifVersion(gif.get(), true);
    // No global colour table is given, because each page brings its own in WritePage.
    if (EGifPutScreenDesc(gif.get(), screenW, screenH, 8, 0, nullptr) == GIF_ERROR) {
        SetLastError(GifText("cannot write the header", gif->Error).c_str());
        return false;
    }
    for (int i = 0; i < pagecount; ++i) {
        const CxImage& page = reduced[i] ? *reduced[i] : *pImages[i];
        if (!WritePage(gif.get(), page, i == 0, reduced[i] != nullptr))
            return false;
    }
    // Closing writes the trailer byte 0x3B.
    GifFileType* raw = gif.release();
    // The pointer was released first, or its deleter would close the file a second time. A failed
    // flush also counts as failure.
    if (EGifCloseFile(raw, &err) == GIF_ERROR || !hFile->Flush()) {
        SetLastError(GifText("cannot finish the file", err).c_str());
        return false;
    }
    return true;
}

bool CxImageGIF::WritePage(GifFileType* gif, const CxImage& page, bool first, bool reduced)
{
    const int w = static_cast<int>(page.GetWidth()), h = static_cast<int>(page.GetHeight());
    // A power of two, as GifMakeMapObject demands: 2, 16 or 256 for 1, 4 or 8 bits.
    const int colours = 1 << page.GetBpp();
    std::vector<GifColorType> colors(static_cast<size_t>(colours));
    for (int i = 0; i < colours; ++i) {
        RGBQUAD c = page.GetPaletteColor(static_cast<uint8_t>(i));
        colors[i] = GifColorType{c.rgbRed, c.rgbGreen, c.rgbBlue};
    }
    std::unique_ptr<ColorMapObject, void (*)(ColorMapObject*)> map(GifMakeMapObject(colours, colors.data()),
                                                                   GifFreeMapObject);
    if (!map) {
        SetLastError("GIF: not enough memory");
        return false;
    }
    const int transparent = TransparentIndex(page);
    GraphicsControlBlock gcb{};
    gcb.DisposalMode = DISPOSAL_UNSPECIFIED;
    gcb.DelayTime = 0;
    gcb.UserInputFlag = false;
    gcb.TransparentColor = transparent >= 0 ? transparent : NO_TRANSPARENT_COLOR;
    GifByteType gcbBytes[4];
    const size_t gcbLen = EGifGCBToExtension(&gcb, gcbBytes);

    // A reduced true-colour picture carries its comment before the control block; an
    // 8-bit one after it.
    bool ok = true;
    if (first && reduced)
        ok = EGifPutComment(gif, kComment) != GIF_ERROR;
    // The control block has to come before the image descriptor it applies to.
    ok = ok && EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(gcbLen), gcbBytes) != GIF_ERROR;
    if (first && !reduced)
        ok = ok && EGifPutComment(gif, kComment) != GIF_ERROR;
    ok = ok && EGifPutImageDesc(gif, 0, 0, w, h, false, map.get()) != GIF_ERROR;
    if (!ok) {
        SetLastError(GifText("cannot write the file", gif->Error).c_str());
        return false;
    }
    std::vector<GifPixelType> line(static_cast<size_t>(w));
    for (int i = 0; i < h; ++i) {
        if (GetEscape()) {
            SetLastError("GIF: encoding cancelled");
            return false;
        }
        const int y = h - 1 - i; // GIF rows go top first
        for (int x = 0; x < w; ++x) {
            // Clear pixels may have various indices, so all are rewritten to the one transparent
            // index. Without an alpha plane the indices go out unchanged.
            const bool clear = transparent >= 0 && page.AlphaIsValid() && page.AlphaGet(x, y) < 128;
            line[static_cast<size_t>(x)] = clear ? static_cast<GifPixelType>(transparent) : page.GetPixelIndex(x, y);
        }
        if (EGifPutLine(gif, line.data(), w) == GIF_ERROR) {
            SetLastError(GifText("cannot write the pixel data", gif->Error).c_str());
            return false;
        }
    }
    return true;
}
