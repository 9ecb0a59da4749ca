#pragma once
#include "CApplicationContext.h"
#include "FOLGeometry.h"
#include "FOLMacCMBitmap.h"

#include <memory>
#include <string>

// The small services that page objects, their effects and the page view share: fitting one
// size into another, nearest-neighbour resizing, redraw requests, the application's flags
// and preference records, the placeholder photos and the image password.
//
// Everything it answers comes from the installed CApplicationContext; without one it
// behaves as "no application": flags false, zero sizes, defaults. It keeps no state, so
// the resizing helpers are safe on the export worker; the rest are main-thread calls.
class CCommonInterface {
public:
    // --- image arithmetic --------------------------------------------------------------
    // Shrinks target to source's aspect ratio; cutOff receives what was taken off.
    static void PersistRatio(const FOLSize& source, FOLSize& target, FOLPoint& cutOff);
    // The photo rectangle scaled to percent of the target (only when it does not fit) and
    // centred on it.
    static FOLRect ResizePhoto(FOLRect target, FOLRect photo, int percent);
    // A new width × height bitmap sampled from bitmap by nearest neighbour, at its depth
    // (24 or 32 bits); null for a null or empty bitmap, another depth or a size below 1.
    static std::unique_ptr<FOLMacCMBitmap> GetThumbnailImage(long width, long height, const FOLMacCMBitmap* bitmap);
    // The same sampling for one byte a pixel, rows packed (stride = width) in both buffers;
    // the target must hold targetWidth × targetHeight bytes. Nothing is done for a null
    // buffer or a size below 1.
    static void __resample_fast(const unsigned char* source, int sourceWidth, int sourceHeight,
                                unsigned char* target, int targetWidth, int targetHeight);

    // --- redraw ------------------------------------------------------------------------
    // The area the page view redraws for an object whose paint rectangle is paintRect at
    // this zoom; a selected object in the active view also gets room for its handles.
    static FOLRect InvalArea(const FOLRect& paintRect, float zoomScale, bool selectedInActiveView);
    // Asks the current page view to redraw that area (nothing without an application).
    void InvalRect(const FOLRect& paintRect, bool selectedInActiveView) const;
    // InvalRect for a page object's paint rectangle, selected when the active view has it
    // selected. A template, so that the image layer needs nothing of the page objects.
    template <class PaintObj>
    void InvalObj(const PaintObj* object) const
    {
        CApplicationContext* context = CApplicationContext::shared();
        if (object && context)
            InvalRect(object->getObjPaintRect(), context->isViewActive() && context->isSelected(object));
    }

    // --- the application -----------------------------------------------------------------
    // The application mode: 0 when a program starts; the album designer sets 1 during its
    // start-up, which enables its converter and e-mail commands. Process-wide.
    static unsigned int GetAppMode();
    static void SetAppMode(unsigned int mode);
    std::string GetLMCPassword() const;
    std::string Get_H_Dummy_Path() const;
    std::string Get_V_Dummy_Path() const;
    bool IsTemplateMode() const;
    bool GetModeChangeFlag() const;
    bool IsProportionChecked() const;

    // True when the preference map holds a record under key; its text goes to *text when
    // text is given.
    bool GetPrefrenceInfo(const std::string& key, std::string* text) const;
    // True and the record's number in *value when a record exists; else false and 0.
    bool GetPrefrenceInfo(const std::string& key, unsigned long* value) const;
    void SetPrefrenceInfo(const std::string& key, const std::string& record) const;

    // For a canvas of w × h: (0.02 w − 0.5 w, −0.02 h − 0.5 h). The current document's
    // size and origin (GetDocumentSize, GetImageOrigin) live with the canvas data
    // (CCommonInterfacePage).
    static FOLPoint ImageOriginFor(const FOLSize& canvasSize);

private:
    std::string DummyPath(const char* key) const;
};

// The one process-wide instance.
CCommonInterface& g_CommonInterface();
