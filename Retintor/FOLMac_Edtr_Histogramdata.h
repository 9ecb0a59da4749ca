#pragma once
#include <array>
#include <cstdint>

class BitmapImageRep;

// The editor's levels engine: four 256-bin histograms (0 the value channel, the largest of
// red, green and blue; 1 red, 2 green, 3 blue), per channel an input range, an output range
// and a gamma, and the four 256-entry tables made from them. The automatic corrections are
// searches over the histograms that set the ranges.
class FOLMac_Edtr_Histogramdata {
public:
    FOLMac_Edtr_Histogramdata() { InitData(); }

    // Counts, tables neutral; every channel 0..255 in and out, gamma 1.
    void InitData();
    // Clears the counts only; the levels stay.
    void clearCounts();
    // Adds the pixels of an R,G,B(,A) buffer to the counts; rows lie bytesPerRow apart.
    void calculateFreq(const uint8_t* pixels, int width, int height, int bytesPerRow, int bpp);
    void calculateFreq(const BitmapImageRep& bitmap);
    void setMaxFreq();

    void AutoLevel();
    void AutoContrast();
    void AutoColor();
    // The searches shared by the automatic corrections; -1 when the search ran through.
    int lowCut(int channel, double target) const;
    int highCut(int channel, double target) const;

    void CalculateLUT();
    // The levels function of one channel for x in 0..1.
    float func(int channel, double value) const;
    // The table entries as bytes (integer part of each entry).
    std::array<uint8_t, 256> byteTable(int channel) const;

    // The three colour tables applied in place.
    void Update_RGBImage(BitmapImageRep& bitmap) const;
    // The levels page's pass: the value table on each colour byte, then the colour's table.
    void ApplyLevels(BitmapImageRep& bitmap) const;

    double freq[4][256];
    float fGamma[4];
    double LUT[4][256];
    int low_input_level[4], high_input_level[4];
    int low_output_level[4], high_output_level[4];
    double high_input_freq[4];
    int tot_pixels = 0;

private:
    // Levels leave every automatic search inside 0..255 with the low below the high.
    void clampInputLevels(int channel);
};
