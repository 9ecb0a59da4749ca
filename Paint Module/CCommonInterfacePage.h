#pragma once
#include "CCommonInterface.h"

class CPaintObj;

// The common interface's services that need the page objects or the canvas data. They live
// here, beside what they read, so that a program linking only the image layer links.
class CCommonInterfacePage {
public:
    // InvalRect for the object's paint rectangle, selected when the active view has it
    // selected; nothing without an object or an application.
    static void InvalObj(const CPaintObj* object);
    // The current page document's canvas size, 0 × 0 without one.
    static FOLSize GetDocumentSize();
    // The origin for new images on the current page; (0, 0) without a document.
    static FOLPoint GetImageOrigin() { return CCommonInterface::ImageOriginFor(GetDocumentSize()); }
};
