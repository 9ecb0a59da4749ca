/*
 * Builds the weight curves for the three tone ranges and, from them and the nine amounts, one
 * 256-entry table per colour axis. The tables don't follow the amounts by themselves: CreateRGBLUT
 * has to run after a change.
 */
#include "FOLMac_Edtr_ColorBalance.h"

#include <cmath>

void FOLMac_Edtr_ColorBalance::InitSMH()
{
    for (int k = 1; k <= 256; ++k) {
        const int j = k - 1;
        highlights_add[j] = 1.075 - 1 / (k / 16.0 + 1);
        shadows_sub[255 - j] = highlights_add[j];
        const double m = (k - 128) * 0.0078125;
        // The midtone weight peaks at 0.667 for level 127 (k = 128, m = 0) and falls to 0 at level
        // 255.
        midtones_add[j] = midtones_sub[j] = 0.667 * (1 - m * m);
        const double inner = 1.075 - 1 / ((255 - k) / 16.0 + 1);
        shadows_add[j] = highlights_sub[j] = 1.075 - inner;
    }
    CreateRGBLUT();
}

namespace {
int clampLevel(int v) { return v <= -1 ? 0 : v >= 256 ? 255 : v; }
} // namespace

FOLEdtrTable FOLMac_Edtr_ColorBalance::axisTable(const int amounts[3]) const
{
    const double* shadows = amounts[0] > 0 ? shadows_add : shadows_sub;
    const double* midtones = amounts[1] > 0 ? midtones_add : midtones_sub;
    const double* highlights = amounts[2] > 0 ? highlights_add : highlights_sub;
    FOLEdtrTable table{};
    for (int i = 0; i < 256; ++i) {
        // Clamping after each step keeps `v` a valid index for the next weight table. With
        // midtones alone at 100, level 127 becomes 127 + 66.7, truncated to 193; with all amounts
        // 0, each level maps to itself.
        int v = clampLevel(static_cast<int>(std::trunc(i + amounts[0] * shadows[i])));
        v = clampLevel(static_cast<int>(std::trunc(v + amounts[1] * midtones[v])));
        v = clampLevel(static_cast<int>(std::trunc(v + amounts[2] * highlights[v])));
        table[i] = static_cast<uint8_t>(v);
    }
    return table;
}

void FOLMac_Edtr_ColorBalance::CreateRGBLUT()
{
    r_lookup = axisTable(crsval);
    g_lookup = axisTable(mgsval);
    b_lookup = axisTable(ysbval);
}
