#pragma once
#include "CCommonInterface.h"

// The common interface's services that need the canvas data. They live here, beside what
// they read, so that a program linking only the image layer links.
class CCommonInterfacePage {
public:
    // The current page document's canvas size, 0 × 0 without one.
    static FOLSize GetDocumentSize();
    // The origin for new images on the current page; (0, 0) without a document.
    static FOLPoint GetImageOrigin() { return CCommonInterface::ImageOriginFor(GetDocumentSize()); }
};
