/*
 * Plays the part of the panels in tests: both selection callbacks pass through record, which
 * appends one Handover a call, so handovers lists enters and leaves in the order they came. A test
 * sets shift and reads the counter and the list directly.
 */
#pragma once
#include "CHeadlessApplicationContext.h"
#include "FOLKeyTable.h"
#include "I_UI_Object_Info_Updater.h"

#include <vector>

// A headless application that also plays the panels: it keeps every selection hand-over
// (with the flags the object set) and can hold the Shift key down.
class RecordingContext : public CHeadlessApplicationContext {
public:
    using CHeadlessApplicationContext::CHeadlessApplicationContext;

    struct Handover {
        bool enter = false;
        // Not owned: a record does not keep the object alive, so follow the pointer only while the
        // object still exists.
        CPaintObj* object = nullptr;
        I_UI_Object_Info_Updater flags;
    };

    void objectInfoEnter(const I_UI_Object_Info_Updater& updater, CPaintObj* object) override
    {
        record(updater, object, true);
    }
    void objectInfoLeave(const I_UI_Object_Info_Updater& updater, CPaintObj* object) override
    {
        record(updater, object, false);
    }
    void effectsBoxDeselect() override { ++effectsBoxResets; }
    unsigned long currentModifierFlags() const override { return shift ? kFOLShiftKeyMask : 0; }

    bool shift = false;
    int effectsBoxResets = 0;
    std::vector<Handover> handovers;

private:
    void record(const I_UI_Object_Info_Updater& updater, CPaintObj* object, bool enter)
    {
        Handover h;
        h.enter = enter;
        h.object = object;
        // Copied flag by flag: one left off this list would show its default in the record,
        // whatever the caller had set.
        h.flags.m_bOutline = updater.m_bOutline;
        h.flags.m_bGlow = updater.m_bGlow;
        h.flags.m_bFilter = updater.m_bFilter;
        h.flags.m_bReserved = updater.m_bReserved;
        h.flags.m_bRotate = updater.m_bRotate;
        h.flags.m_bShadow = updater.m_bShadow;
        h.flags.m_bColor = updater.m_bColor;
        h.flags.m_bShapeOpacity = updater.m_bShapeOpacity;
        h.flags.m_bMaskOrFrame = updater.m_bMaskOrFrame;
        handovers.push_back(h);
    }
};
