#include "CCommonInterfacePage.h"

#include "CApplicationContext.h"
#include "CPaintObj.h"

// Lives with the page objects because the image layer must not depend on them.
void CCommonInterfacePage::InvalObj(const CPaintObj* object)
{
    CApplicationContext* context = CApplicationContext::shared();
    if (!object || !context)
        return;
    g_CommonInterface().InvalRect(object->getObjPaintRect(), context->isViewActive() && context->isSelected(object));
}
