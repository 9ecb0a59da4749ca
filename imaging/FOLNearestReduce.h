#pragma once
#include <memory>
#include <string>

class CxFile;
class FOLMacCMBitmap;

// The nearest-neighbour reduction of the working copies and thumbnails: target index i
// takes source index integer part of i × (sourceLength − 1) ÷ targetLength, the ratio in
// single precision; the last source row or column is never reached.
struct FOLNearestIndex {
    float ratio;
    FOLNearestIndex(int sourceLength, int targetLength)
        : ratio(static_cast<float>(sourceLength - 1) / static_cast<float>(targetLength))
    {
    }
    int operator()(int i) const { return static_cast<int>(static_cast<float>(i) * ratio); }
};

// A side of a working copy: the integer part of side × factor, at least one pixel.
long FOLReducedSide(int side, float factor);

// The working copy of a JPEG file, reduced by factor while it is decoded: only the rows
// and columns the reduction samples are kept, so the full-size picture is never held. The
// result is the bitmap the loader's picture reduced with
// CCommonInterface::GetThumbnailImage(FOLReducedSide(width, factor), …) gives, byte for
// byte. Null where that is not certain (a file not named as a JPEG, a stream the decoder
// cannot read whole, a picture over the loader's size limit): the caller then loads the
// picture as usual, which answers for those cases as it always has.
std::unique_ptr<FOLMacCMBitmap> FOLReduceJpegFile(const std::string& path, float factor);
// The same over a stream already open.
std::unique_ptr<FOLMacCMBitmap> FOLReduceJpeg(CxFile* file, float factor);
