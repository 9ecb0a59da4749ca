/*
 * Passes an object's enter and leave notices, together with this updater, to the shared
 * application context; without a context the notice is dropped.
 */
#include "I_UI_Object_Info_Updater.h"

#include "CApplicationContext.h"

void I_UI_Object_Info_Updater::On_Object_Enter(CPaintObj* object)
{
    if (CApplicationContext* context = CApplicationContext::shared())
        context->objectInfoEnter(*this, object);
}

void I_UI_Object_Info_Updater::On_Object_Leave(CPaintObj* object)
{
    if (CApplicationContext* context = CApplicationContext::shared())
        context->objectInfoLeave(*this, object);
}
