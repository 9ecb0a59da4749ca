#pragma once
#include "CEnhancementActions.h"
#include "FOLMacCMBitmap.h"

#include <memory>

// One clone stroke: the stroke's rectangle before and after, in the document's image and in
// the clone tool's source image. Only the two patches are kept.
class CCloneAction : public CEnhancementAction {
public:
    // before: the source image (the picture before the stroke); after: the document's
    // bitmap after it. The source takes the after-patch at once, so the next stroke clones
    // from the painted result.
    CCloneAction(CEnhancementCanvas* canvas, unsigned int commandId, FOLMacCMBitmap& before, const FOLMacCMBitmap& after,
                 const FOLPixelRect& rect);
    void Do() override;
    void Undo() override;
    void Redo() override;
    const FOLPixelRect& rect() const { return m_rect; }
    // Bytes the action keeps.
    size_t patchBytes() const;

private:
    // Writes the patch into the document's bitmap and the clone tool's source.
    void apply(const FOLMacCMBitmap& patch);

    FOLPixelRect m_rect;
    std::unique_ptr<FOLMacCMBitmap> m_before;
    std::unique_ptr<FOLMacCMBitmap> m_after;
};

// Copies a patch (made by cloneImage over rect) back into the bitmap at rect.
void FOLPastePatch(FOLMacCMBitmap& bitmap, const FOLMacCMBitmap& patch, const FOLPixelRect& rect);
