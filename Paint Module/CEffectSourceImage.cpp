/*
 * Loads the pictures that effects are built from, notes a path that failed, and spreads visible
 * colours into transparent pixels. The loader gives null both for a failed read and for a bitmap
 * without pixels, so one null test covers both cases. The note about a failure lives in the
 * caller's string; nothing is kept here between calls. The spreading works in place: visible
 * pixels become seeds, two sweeps hand the nearest seed on, and a last pass copies the colours.
 */
#include "CEffectSourceImage.h"

#include "CCommonInterface.h"
#include "CExportDetails.h"

#include <QtGlobal>

#include <cstring>
#include <vector>

std::unique_ptr<FOLMacCMBitmap> FOLLoadEffectSource(const std::string& path, bool bExport)
{
    if (path.empty())
        return nullptr;
    std::unique_ptr<FOLMacCMBitmap> bitmap =
        bExport ? FOLMacCMBitmap::fromFile(path, g_CommonInterface().GetLMCPassword().c_str())
                : g_ExportDetails().GetBitmap(path);
    if (!bitmap || bitmap->isEmpty() || bitmap->pixelsWide() < 1 || bitmap->pixelsHigh() < 1)
        return nullptr;
    return bitmap;
}

void FOLNoteUnreadableSource(std::string& unreadableFile, const std::string& path)
{
    // The stored path is the memory that keeps redraws quiet: the same path again ends here. A
    // different path, or an empty one in between, makes a later failure be logged again.
    if (unreadableFile == path)
        return;
    unreadableFile = path;
    if (!path.empty())
        qWarning("The image file %s cannot be read; the object is drawn without it.", path.c_str());
}

void FOLBleedColours(FOLMacCMBitmap& bitmap)
{
    // The loops below find alpha at byte 4 * x + 3, which holds only for four 8-bit samples with
    // alpha last.
    if (bitmap.isEmpty() || bitmap.samplesPerPixel() != 4 || bitmap.bitsPerSample() != 8 || !bitmap.hasAlpha() ||
        bitmap.isPremultiplied())
        return;
    const int W = bitmap.pixelsWide(), H = bitmap.pixelsHigh();
    bool visible = false, transparent = false;
    for (int y = 0; y < H && !(visible && transparent); ++y) {
        const uint8_t* row = FOLEffectRow(bitmap, y);
        for (int x = 0; x < W; ++x)
            (row[4 * x + 3] ? visible : transparent) = true;
    }
    if (!visible || !transparent)
        return;
    // Each pixel learns the nearest visible pixel from its neighbours, in one sweep down
    // and one sweep up (each row walked both ways): a close approximation of the nearest.
    constexpr int64_t kNone = -1;
    const size_t N = static_cast<size_t>(W) * static_cast<size_t>(H);
    std::vector<int64_t> seed(N, kNone);
    for (int y = 0; y < H; ++y) {
        const uint8_t* row = FOLEffectRow(bitmap, y);
        for (int x = 0; x < W; ++x)
            if (row[4 * x + 3])
                seed[static_cast<size_t>(y) * W + x] = static_cast<int64_t>(y) * W + x;
    }
    // Squared distance between two pixel indices; comparing needs no root. With W = 10, index 23
    // is x 3, y 2 and index 5 is x 5, y 0, which gives 4 + 4 = 8.
    auto distance = [W](int64_t at, int64_t from) {
        const int64_t dx = at % W - from % W, dy = at / W - from / W;
        return dx * dx + dy * dy;
    };
    auto consider = [&](int64_t at, int64_t neighbour) {
        const int64_t s = seed[static_cast<size_t>(neighbour)];
        int64_t& mine = seed[static_cast<size_t>(at)];
        // A visible pixel is at distance 0 from its own seed, so it is never replaced. On a tie
        // the seed found first stays.
        if (s != kNone && (mine == kNone || distance(at, s) < distance(at, mine)))
            mine = s;
    };
    for (int y = 0; y < H; ++y) {
        const int64_t r = static_cast<int64_t>(y) * W;
        for (int x = 0; x < W; ++x) {
            if (x > 0)
                consider(r + x, r + x - 1);
            if (y > 0) {
                consider(r + x, r + x - W);
                if (x > 0)
                    consider(r + x, r + x - W - 1);
                if (x + 1 < W)
                    consider(r + x, r + x - W + 1);
            }
        }
        // The way back carries seeds leftwards, which the walk to the right cannot do within a
        // row.
        for (int x = W - 2; x >= 0; --x)
            consider(r + x, r + x + 1);
    }
    for (int y = H - 1; y >= 0; --y) {
        const int64_t r = static_cast<int64_t>(y) * W;
        for (int x = W - 1; x >= 0; --x) {
            if (x + 1 < W)
                consider(r + x, r + x + 1);
            if (y + 1 < H) {
                consider(r + x, r + x + W);
                if (x + 1 < W)
                    consider(r + x, r + x + W + 1);
                if (x > 0)
                    consider(r + x, r + x + W - 1);
            }
        }
        for (int x = 1; x < W; ++x)
            consider(r + x, r + x - 1);
    }
    for (int y = 0; y < H; ++y) {
        uint8_t* row = FOLEffectRow(bitmap, y);
        for (int x = 0; x < W; ++x) {
            if (row[4 * x + 3])
                continue;
            const int64_t s = seed[static_cast<size_t>(y) * W + x];
            if (s == kNone)
                continue;
            const uint8_t* from = FOLEffectRow(bitmap, static_cast<int>(s / W)) + 4 * (s % W);
            // Three bytes, so alpha stays 0. The source is a visible pixel, which this loop never
            // writes, so the order of copying does not matter.
            std::memcpy(row + 4 * x, from, 3);
        }
    }
}
