/*
 * Builds the binary preview block of a page file, appends it to the file's end, and separately
 * draws a fold line on a copy of a thumbnail. The append first finds the file's length, because
 * the block stores its own start offset, then has the block built in memory and writes it in one
 * piece. An empty block means the thumbnail was refused, and nothing is written. The byte helpers
 * fix the number layout, so the result does not depend on the machine's byte order.
 */
#include "FOLPagePreviewTrailer.h"

#include "FOLMacCMBitmap.h"
#include "FOLQImageBridge.h"

#include <QPainter>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

constexpr uint32_t kInfoHeaderSize = 40;

void put16(std::vector<uint8_t>& out, uint16_t v)
{
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

// Lowest byte first: 0x01020304 is stored as 04 03 02 01.
void put32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}

void putInfoHeader(std::vector<uint8_t>& out, int32_t width, int32_t height, uint32_t sizeImage, int32_t resolution)
{
    put32(out, kInfoHeaderSize);
    put32(out, uint32_t(width));
    put32(out, uint32_t(height));
    put16(out, 1);   // planes
    put16(out, 24);  // bits per pixel
    put32(out, 0);   // compression
    put32(out, sizeImage);
    put32(out, uint32_t(resolution));
    put32(out, uint32_t(resolution));
    put32(out, 0);  // colours used
    put32(out, 0);  // important colours
}

} // namespace

std::vector<uint8_t> FOLPagePreviewTrailerBlock(const FOLMacCMBitmap& thumbnail, const FOLSize& canvasSize, int dpi,
                                                uint64_t offset)
{
    constexpr int n = kPagePreviewThumbSize;
    if (thumbnail.pixelsWide() != n || thumbnail.pixelsHigh() != n || thumbnail.getBitsPerPixel() != 24 ||
        thumbnail.samplesPerPixel() != 3 || !thumbnail.bitmapData())
        return {};
    constexpr uint32_t rowBytes = n * 3;  // packed rows: the reader insists on 100 x 100 x 3 bytes
    std::vector<uint8_t> block;
    // The 19 bytes are the 8-byte offset and the 11-byte tag, so the block comes to 80 + 30000 +
    // 19 = 30099 bytes.
    block.reserve(kInfoHeaderSize * 2 + rowBytes * n + 19);
    putInfoHeader(block, n, n, rowBytes * n, 0);
    // Rows as the bitmap holds them, red and blue exchanged in the copy only.
    const uint8_t* rows = thumbnail.bitmapData();
    for (int y = 0; y < n; ++y) {
        // Steps by the bitmap's own row length, which may include padding, while the block's rows
        // are packed.
        const uint8_t* row = rows + size_t(y) * size_t(thumbnail.bytesPerRow());
        for (int x = 0; x < n; ++x) {
            block.push_back(row[3 * x + 2]);
            block.push_back(row[3 * x + 1]);
            block.push_back(row[3 * x]);
        }
    }
    const int32_t width = int32_t(canvasSize.width), height = int32_t(canvasSize.height);
    // Here each row is rounded up to a multiple of 4 bytes, unlike the thumbnail's: a width of
    // 3543 gives 10629, stored as 10632. Only the header describes this image; no pixels follow
    // it.
    const uint32_t sizeImage = ((uint32_t(width) * 3 + 3) & ~3u) * uint32_t(height);
    putInfoHeader(block, width, height, sizeImage, dpi);
    put32(block, uint32_t(offset));
    put32(block, uint32_t(offset >> 32));
    // Ten characters and the closing zero fill the array exactly, and the zero is written too.
    char tag[11] = {};
    std::snprintf(tag, sizeof(tag), "TAL_PRJ_%d", kPagePreviewTrailerNumber);
    block.insert(block.end(), tag, tag + sizeof(tag));
    return block;
}

bool FOLAppendPagePreviewTrailer(const std::string& path, const FOLMacCMBitmap& thumbnail, const FOLSize& canvasSize,
                                 int dpi, std::string& error)
{
    // This mode needs an existing file and keeps its contents; a missing one is an error, not
    // created.
    std::FILE* file = std::fopen(path.c_str(), "r+b");
    if (!file) {
        error = "The page file \"" + path + "\" cannot be opened: " + std::strerror(errno);
        return false;
    }
    bool ok = std::fseek(file, 0, SEEK_END) == 0;
    const off_t offset = ok ? ftello(file) : -1;
    std::vector<uint8_t> block;
    if (offset < 0) {
        error = "The page file \"" + path + "\" cannot be read.";
        ok = false;
    } else {
        block = FOLPagePreviewTrailerBlock(thumbnail, canvasSize, dpi, uint64_t(offset));
        if (block.empty()) {
            error = "The page thumbnail must be 100 by 100 pixels in 24 bits.";
            ok = false;
        }
    }
    // Flushing here brings out a failed write while the file is still open and its old length can
    // be restored.
    if (ok && (std::fwrite(block.data(), 1, block.size(), file) != block.size() || std::fflush(file) != 0)) {
        error = "The page preview could not be written to \"" + path + "\": " + std::strerror(errno);
        ok = false;
        if (ftruncate(fileno(file), offset) != 0)
            error += " The file could not be cut back either.";
    }
    // The file is closed on every path, but a close failure is reported only if no earlier error
    // is held.
    if (std::fclose(file) != 0 && ok) {
        error = "The page preview could not be written to \"" + path + "\": " + std::strerror(errno);
        ok = false;
    }
    return ok;
}

std::unique_ptr<FOLMacCMBitmap> FOLThumbnailWithFoldLine(const FOLMacCMBitmap& thumbnail, bool hasCoverPage)
{
    // A failed conversion from the bitmap stays null through the format change, so one check
    // covers both.
    QImage image = FOLImageFromBitmap(thumbnail).convertToFormat(QImage::Format_RGB888);
    if (image.isNull())
        return nullptr;
    {
        // The inner block ends the painter before the image is read again.
        QPainter painter(&image);
        painter.setPen(QPen(QColor::fromRgbF(1.0 / 3, 1.0 / 3, 1.0 / 3), 1));
        const double x = image.height() / 2.0;
        painter.drawLine(QPointF(x, hasCoverPage ? 14 : 0), QPointF(x, image.height() - 14));
    }
    std::unique_ptr<FOLMacCMBitmap> copy = FOLBitmapFromImage(image);
    if (copy) {
        // The resolution is copied from the source thumbnail explicitly, as only its pixels were
        // drawn on.
        copy->setXDpi(thumbnail.getXDpi());
        copy->setYDpi(thumbnail.getYDpi());
    }
    return copy;
}
