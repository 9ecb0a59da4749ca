/*
 * Maps slider positions to gamma and back along two straight lines that meet at gamma 1.
 */
#include "FOLMac_Edtr_Gamma.h"

#include <cmath>

namespace {
// Above gamma 1 the positions −501..−1000 spread 1..9.99 evenly.
constexpr double kUpperSlope = 8.99 / 500.0;
} // namespace

float FOLEdtrCalculateGamma(int p)
{
    if (p == -500)
        return 1.0f;
    // Holds the floor from -50 up to 0, where dividing by -500 would fall to zero.
    if (p >= -50)
        return 0.1f;
    if (p > -500)
        return static_cast<float>(p) / -500.0f;
    if (p <= -1000)
        return 9.99f;
    return static_cast<float>(1.0 + (-500 - p) * kUpperSlope);
}

int FOLEdtrGammaPosition(float g, float* applied)
{
    int position;
    if (!(g > 0.101f)) // also a field that reads as no number
        position = 0;
    else if (g >= 9.99f)
        position = -1000;
    else if (g == 1.0f)
        position = -500;
    else if (g < 1.0f)
        position = -static_cast<int>(std::lround(500.0 * g));
    else
        position = -(500 + static_cast<int>(std::lround((g - 1.0) / kUpperSlope)));
    // Rounding to a whole position shifts the gamma: 2.0 gives -556, which reads back as about
    // 2.007.
    if (applied)
        *applied = FOLEdtrCalculateGamma(position);
    return position;
}
