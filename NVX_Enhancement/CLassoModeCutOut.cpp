// The cut-out mode's result: the transparency its closed paths make, and the image with
// that transparency written beside its ".lso" file.
#include "CAppModeManager.h"

#include "CDrawBezier.h"
#include "CEnhancementContext.h"
#include "FOLMacEnhancementDocument.h"

#include "FOLMacCMBitmap.h"
#include "FOLQImageBridge.h"

#include <QImage>
#include <QPainter>

#include <filesystem>

namespace {
bool isCutOutPath(const CDrawObj& object)
{
    // Objects of another kind fail the cast; a path still being drawn or one made for colour
    // correction adds no transparency.
    const auto* path = dynamic_cast<const CDrawBezier*>(&object);
    return path && path->IsFinished && !path->m_blColorCorrection;
}
} // namespace

std::unique_ptr<FOLMacCMBitmap> CLassoMode::PrepareAlphaData(const FOLMacEnhancementDocument& document)
{
    const FOLMacCMBitmap* image = document.mCMBitmap();
    if (!image)
        return nullptr;
    bool anyInverted = false, anyPlain = false;
    for (const auto& object : document.getObjects()) {
        if (!isCutOutPath(*object))
            continue;
        (static_cast<const CDrawBezier&>(*object).m_blIsInvert ? anyInverted : anyPlain) = true;
    }
    // No finished cut-out path: ExportImage takes the null as leave to write the picture whole.
    if (!anyInverted && !anyPlain)
        return nullptr;
    // Drawn as the canvas shows it (y downward); the bridge stores it in the bitmap's order.
    QImage mask(image->pixelsWide(), image->pixelsHigh(), QImage::Format_RGB888);
    if (mask.isNull())
        return nullptr;
    // With only inverted paths the mask starts white and each path blackens its inside. A single
    // plain path is enough for a black start, on which inverted paths can only take away what was
    // painted before them.
    mask.fill(anyInverted && !anyPlain ? Qt::white : Qt::black);
    {
        QPainter painter(&mask);
        painter.setRenderHint(QPainter::Antialiasing, true);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        // Document order matters where paths overlap: a plain path followed by an inverted one
        // leaves a hole, the reverse order fills it.
        for (const auto& object : document.getObjects()) {
            if (!isCutOutPath(*object))
                continue;
            const auto& path = static_cast<const CDrawBezier&>(*object);
            path.fillBezierPath(painter, path.m_blIsInvert ? Qt::black : Qt::white);
        }
    }
    return FOLBitmapFromImage(mask, true);
}

bool CLassoMode::ExportImage(FOLMacEnhancementDocument& document, const std::string& path, std::string& error)
{
    // Each false return below sets the error text first; a failed ".lso" leaves it untouched.
    FOLMacCMBitmap* image = document.mCMBitmap();
    if (path.empty() || !image) {
        error = "nothing to save";
        return false;
    }
    std::unique_ptr<FOLMacCMBitmap> cutOut;
    if (std::unique_ptr<FOLMacCMBitmap> mask = PrepareAlphaData(document)) {
        cutOut = FOLMacCMBitmap::setMaskImage(*image, *mask);
        if (!cutOut) {
            error = "the cut-out could not be made";
            return false;
        }
    }
    // Only borrows the image: cutOut owns the masked copy and has to live until the saving and the
    // lastError call are done.
    FOLMacCMBitmap* out = cutOut ? cutOut.get() : image;
    if (!out->saveImageToFile(path, FOLMacCMBitmap::getImageFormat(path, false), 100)) {
        error = out->lastError().empty() ? "the image could not be written" : out->lastError();
        return false;
    }
    // The image is written: a failed ".lso" is told, and the image is still handed back.
    const std::string lso = std::filesystem::path(path).replace_extension(".lso").string();
    // "a/photo.png" gives "a/photo.lso"; a name without an extension simply gains one.
    std::string lsoError;
    if (!document.saveLSOFile(lso, 2, &lsoError))
        FOLEnhancementContext().reportError(lso + ": " + lsoError);
    return true;
}
