// The one place that maps format ids to codec classes.
#include "CxImage.h"
#include "CxImageBMP.h"
#include "CxImageGIF.h"
#include "CxImageJPG.h"
#include "CxImagePNG.h"
#include "CxImageTGA.h"
#include "CxImageTIF.h"
#include "CxImageTLB.h"
#include "CxImageQVZ.h"

// Each call makes a new codec object, and the returned pointer owns it. An id with no case here
// gives null, so callers must test the result before using it.
std::unique_ptr<CxImage> CxImage::MakeCodec(uint32_t imagetype)
{
    switch (imagetype) {
    case CXIMAGE_FORMAT_BMP: return std::make_unique<CxImageBMP>();
    case CXIMAGE_FORMAT_GIF: return std::make_unique<CxImageGIF>();
    case CXIMAGE_FORMAT_JPG: return std::make_unique<CxImageJPG>();
    case CXIMAGE_FORMAT_PNG: return std::make_unique<CxImagePNG>();
    case CXIMAGE_FORMAT_TIF: return std::make_unique<CxImageTIF>();
    case CXIMAGE_FORMAT_TGA: return std::make_unique<CxImageTGA>();
    case CXIMAGE_FORMAT_TLB: return std::make_unique<CxImageTLB>();
    case CXIMAGE_FORMAT_QVZ: return std::make_unique<CxImageQVZ>();
    default: return nullptr;
    }
}

// Hands all pages to a local codec object, which does the writing; the pixels of this object take
// no part. TIF and GIF are the two formats accepted here. The codec dies on return, so its error
// text is first copied to this object, where the caller looks for it. Any other id sets an error
// and leaves the file untouched.
bool CxImage::Encode(CxFile* hFile, CxImage** pImages, int pagecount, uint32_t imagetype)
{
    if (!hFile || !pImages || pagecount <= 0) {
        SetLastError("CxImage::Encode : no file or no pages");
        return false;
    }
    if (imagetype == CXIMAGE_FORMAT_TIF) {
        CxImageTIF codec;
        bool ok = codec.Encode(hFile, pImages, pagecount);
        if (!ok)
            SetLastError(codec.GetLastError());
        return ok;
    }
    if (imagetype == CXIMAGE_FORMAT_GIF) {
        CxImageGIF codec;
        bool ok = codec.Encode(hFile, pImages, pagecount);
        if (!ok)
            SetLastError(codec.GetLastError());
        return ok;
    }
    SetLastError("Multipage encoding is not supported for this format");
    return false;
}
