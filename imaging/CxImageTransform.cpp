// Placeholder until the transforms land.
#include "CxImage.h"
bool CxImage::Resample(int32_t, int32_t, int, CxImage*) { return false; }
bool CxImage::Thumbnail(int32_t, int32_t, RGBQUAD, CxImage*) { return false; }
bool CxImage::Rotate(float, CxImage*) { return false; }
bool CxImage::Mirror() { return false; }
bool CxImage::Flip() { return false; }
bool CxImage::IncreaseBpp(uint32_t) { return false; }
bool CxImage::DecreaseBpp(uint32_t, bool, const RGBQUAD*, uint32_t) { return false; }
bool CxImage::IsGrayScale() const { return false; }
bool CxImage::AlphaFlip() { return false; }
bool CxImage::AlphaMirror() { return false; }
