/*
 * Folds levels, curves and colour balance into one lookup table per colour, then applies the three
 * tables to a bitmap, in place or from one bitmap into another.
 */
#include "FOLMac_Edtr_Adjustments.h"
#include "BSPCurveModel.h"
#include "FOLMac_Edtr_ColorBalance.h"
#include "FOLMac_Edtr_Histogramdata.h"

FOLEdtrCombinedTables FOLEdtrCombine(const FOLMac_Edtr_Histogramdata& levels, const BSPCurveModel curves[4],
                                     const FOLMac_Edtr_ColorBalance& balance)
{
    // Index 0 is shared by all three colours and 1 to 3 are red, green and blue, so `curves` must
    // hold four models.
    const FOLEdtrTable value = levels.byteTable(0);
    const FOLEdtrTable master = curves[0].table();
    auto chain = [&](int c, const FOLEdtrTable& colour) {
        // The order matters: each table is indexed by the byte the one before it gave.
        FOLEdtrTable t = FOLEdtrCompose(value, levels.byteTable(c));
        t = FOLEdtrCompose(t, master);
        t = FOLEdtrCompose(t, curves[c].table());
        return FOLEdtrCompose(t, colour);
    };
    return {chain(1, balance.r_lookup), chain(2, balance.g_lookup), chain(3, balance.b_lookup)};
}

bool FOLEdtrApplyCombined(BitmapImageRep& bitmap, const FOLEdtrCombinedTables& tables)
{
    return FOLEdtrApplyTables(bitmap, tables.red, tables.green, tables.blue);
}

bool FOLEdtrApplyCombined(const BitmapImageRep& from, BitmapImageRep& to, const FOLEdtrCombinedTables& tables)
{
    return FOLEdtrApplyTables(from, to, tables.red, tables.green, tables.blue);
}
