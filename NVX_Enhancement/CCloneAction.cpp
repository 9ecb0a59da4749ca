/*
 * Records a finished clone stroke as two cut-out patches and pastes them back for undo and redo.
 * The constructor cuts both patches and then updates the clone tool's source. Undo and Redo write
 * their patch into the document's bitmap and into that source alike, so the two pictures stay in
 * step.
 */
#include "CCloneAction.h"

#include "CCloneTool.h"
#include "CDrawTool.h"
#include "CEnhancementCanvas.h"
#include "FOLMacEnhancementDocument.h"
#include "FOLPictureRows.h"

#include <algorithm>
#include <cstring>

void FOLPastePatch(FOLMacCMBitmap& bitmap, const FOLMacCMBitmap& patch, const FOLPixelRect& rect)
{
    if (patch.bitsPerPixel() != bitmap.bitsPerPixel())
        return;
    const int x0 = std::max(0, rect.x), y0 = std::max(0, rect.y);
    // The size comes from the patch, not from rect, and is cut at the bitmap's edge: a 20-pixel
    // patch at x 90 of a 100-pixel bitmap copies 10.
    const int w = std::min(patch.pixelsWide(), bitmap.pixelsWide() - x0);
    const int h = std::min(patch.pixelsHigh(), bitmap.pixelsHigh() - y0);
    const size_t bpp = size_t(bitmap.bitsPerPixel() / 8);
    for (int j = 0; j < h; ++j)
        std::memcpy(FOLPictureRow(bitmap, y0 + j) + size_t(x0) * bpp, FOLPictureRow(patch, j), size_t(w) * bpp);
}

namespace {
CCloneTool* cloneTool() { return dynamic_cast<CCloneTool*>(GetTheTools().FindTool(kDrawClone)); }
} // namespace

CCloneAction::CCloneAction(CEnhancementCanvas* canvas, unsigned int commandId, FOLMacCMBitmap& before,
                           const FOLMacCMBitmap& after, const FOLPixelRect& rect)
    : CEnhancementAction(canvas, commandId)
    , m_rect(rect)
    , m_before(FOLMacCMBitmap::cloneImage(before, rect))
    , m_after(FOLMacCMBitmap::cloneImage(after, rect))
{
    // cloneImage clips: keep the rectangle the patches really cover.
    m_rect.x = std::max(0, rect.x);
    m_rect.y = std::max(0, rect.y);
    // This overwrites the pixels m_before was cut from, so it has to come after the initialiser
    // list.
    if (m_after)
        FOLPastePatch(before, *m_after, m_rect);
}

void CCloneAction::Do()
{
    // The stroke is already painted, so nothing is pasted here.
    CEnhancementAction::Do();
    Finish();
}

void CCloneAction::apply(const FOLMacCMBitmap& patch)
{
    FOLMacEnhancementDocument* doc = document();
    if (doc && doc->mCMBitmap())
        FOLPastePatch(*doc->mCMBitmap(), patch, m_rect);
    if (CCloneTool* tool = cloneTool()) {
        if (tool->MainImgFrom())
            FOLPastePatch(*tool->MainImgFrom(), patch, m_rect);
        if (doc)
            tool->setMainImgTo(doc->mCMBitmap());
    }
    // The patch's own size is used because m_rect may still hold the unclipped width and height.
    m_pCanvas->imageChangedInRect(
        FOLMakeRect(float(m_rect.x), float(m_rect.y), float(patch.pixelsWide()), float(patch.pixelsHigh())));
    m_pCanvas->setNeedsDisplay();
}

void CCloneAction::Undo()
{
    CEnhancementAction::Undo();
    if (m_before)
        apply(*m_before);
}

void CCloneAction::Redo()
{
    CEnhancementAction::Redo();
    if (m_after)
        apply(*m_after);
}

size_t CCloneAction::patchBytes() const
{
    return (m_before ? m_before->dataSize() : 0) + (m_after ? m_after->dataSize() : 0);
}
