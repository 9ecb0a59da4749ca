#pragma once
#include <memory>

#include "BitmapImageRep.h"

// Recursive (IIR) Gaussian blur of 8-bit interleaved images, its line copies and the
// colour-plus-mask combiner the shadow effect uses.

// Blurs in place: every byte position down the columns with the first radius value, then
// the rows with the second when it is at least 2.0. Rows are bytesPerRow apart; padding
// bytes are left as they are. Samples of 1 to 4 bytes per pixel; anything else (or a
// null image, an empty size, a row shorter than width × bytesPerPixel) is left alone.
// A radius above kGBlurMaxRadius (or one whose recursion has no finite coefficients) is
// refused: the image is left as it is.
void GBlur(unsigned char* data, int width, int height, double sigmaX, double sigmaY, int bytesPerRow,
           int bytesPerPixel);
// The largest radius value (|radius| + 1) the blur computes; far beyond any blur of a page
// object (the panels' largest amounts at the export's scale).
inline constexpr double kGBlurMaxRadius = 65536.0;

// Fourth-order coefficients of the causal and anti-causal recursions for one standard
// deviation: numerators P and M, denominators D1 and D2 (equal), border terms BP and BM.
void find_constants(double P[5], double M[5], double D1[5], double D2[5], double BP[5], double BM[5],
                    double sigma);

// Standard deviation the blur uses for a radius value: 0.6 × R / √(−2 ln(1/255)), with
// R = |radius| + 1, the square root rounded to single precision.
double GBlurSigma(double R);

// Scale factor for P, M, BP and BM that brings the filter's gain on a uniform area to
// a level at which no 8-bit value changes (1 when the gain is already there).
double GBlurGainCorrection(const double P[5], const double M[5], const double D[5]);

// Row and column copies between an image and a line buffer. bytesPerRow 0 means rows of
// width × bytesPerPixel bytes. Row y is width × bytesPerPixel bytes; "column" x is the
// height × bytesPerPixel bytes at x, x + width, …, x + (bytesPerPixel − 1) × width of
// every row, so the columns 0 … width − 1 together cover every byte of a row once. An
// index outside the image copies nothing.
void Image_GetRow(const unsigned char* image, unsigned char* line, int y, int width, int height,
                  int bytesPerPixel, int bytesPerRow = 0);
void Image_SetRow(unsigned char* image, const unsigned char* line, int y, int width, int height,
                  int bytesPerPixel, int bytesPerRow = 0);
void Image_GetCol(const unsigned char* image, unsigned char* line, int x, int width, int height,
                  int bytesPerPixel, int bytesPerRow = 0);
void Image_SetCol(unsigned char* image, const unsigned char* line, int x, int width, int height,
                  int bytesPerPixel, int bytesPerRow = 0);

// A 32-bit RGBA bitmap of the image's size: the image's colour with the mask's alpha
// (its fourth sample; the last sample of a mask with fewer). Every bitmap is stepped by
// its own samples per pixel and bytes per row; a 1- or 2-sample image gives grey colour;
// pixels the mask does not cover are transparent. Null for an empty image. The flag is
// not used.
std::unique_ptr<BitmapImageRep> SetMaskImage(const BitmapImageRep& image, const BitmapImageRep& mask,
                                             bool bFlag);

// The same into target, which is (re)made as 32-bit RGBA of the image's size unless it
// already is one. False only for an empty image.
bool SetMaskImage(const BitmapImageRep& image, const BitmapImageRep& mask, bool bFlag, BitmapImageRep& target);

// The same with a target that is created first when none is given.
template <class Bitmap>
bool SetMaskImage(const BitmapImageRep& image, const BitmapImageRep& mask, bool bFlag,
                  std::unique_ptr<Bitmap>& target)
{
    if (!target)
        target = std::make_unique<Bitmap>();
    return SetMaskImage(image, mask, bFlag, static_cast<BitmapImageRep&>(*target));
}
