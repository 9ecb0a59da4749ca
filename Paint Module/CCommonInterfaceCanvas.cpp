#include "CCommonInterfacePage.h"

#include "CApplicationContext.h"
#include "CCanvasData.h"

// Lives with the page objects because the image layer must not depend on the canvas.
FOLSize CCommonInterfacePage::GetDocumentSize()
{
    CApplicationContext* context = CApplicationContext::shared();
    CCanvasData* canvas = context ? context->currentCanvas() : nullptr;
    if (!canvas)
        return FOLSize{};
    FOLSize size;
    canvas->getCanvasSize(size, context->currentAlbumIndex());
    return size;
}
