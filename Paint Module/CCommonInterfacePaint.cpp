#include "CCommonInterface.h"

#include "CApplicationContext.h"
#include "CPaintObj.h"

// Lives with the page objects because the image layer must not depend on them.
void CCommonInterface::InvalObj(const CPaintObj* object) const
{
    CApplicationContext* context = CApplicationContext::shared();
    if (!object || !context)
        return;
    InvalRect(object->getObjPaintRect(), context->isViewActive() && context->isSelected(object));
}
