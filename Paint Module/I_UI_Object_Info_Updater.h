#pragma once

class CPaintObj;

// A selection observer: the effect flags of one object, set by the object when it is
// selected or deselected (onSelectUpdateUI / onDeSelectUpdateUI), then handed to the
// panels. The flags start clear. The panels themselves live in the main program: the
// hand-over goes through the application context, so model code stays window-less.
class I_UI_Object_Info_Updater {
public:
    I_UI_Object_Info_Updater() = default;
    virtual ~I_UI_Object_Info_Updater() = default;

    // Gives the object and the flags to the gallery, toolbar and effects box.
    virtual void On_Object_Enter(CPaintObj* object);
    // Withdraws the object from them.
    virtual void On_Object_Leave(CPaintObj* object);

    // One byte each, in this order.
    bool m_bOutline = false;
    bool m_bGlow = false;
    bool m_bFilter = false;
    bool m_bReserved = false;  // never set by the page objects
    bool m_bRotate = false;
    bool m_bShadow = false;
    bool m_bColor = false;
    bool m_bShapeOpacity = false;
    bool m_bMaskOrFrame = false;
};

// The observers of the object kinds; each forwards to the base.
class CShape_Obj_Info_Updater : public I_UI_Object_Info_Updater {};
class CLine_Obj_Info_Updater : public I_UI_Object_Info_Updater {};
class CPhoto_Obj_Info_Updater : public I_UI_Object_Info_Updater {};
class CText_Obj_Info_Updater : public I_UI_Object_Info_Updater {};
