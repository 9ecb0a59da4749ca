#pragma once
#include <array>
#include <cstdint>

class FOLMacCMBitmap;

// The six transfer curves of the colour balance: for shadows, midtones and highlights one
// curve to move towards a colour and one to move away from it. They depend on nothing, so
// one read-only set serves every thread.
struct CColorSMHTables {
    using Curve = std::array<double, 256>;
    Curve shadows_add{};
    Curve shadows_sub{};
    Curve midtones_add{};
    Curve midtones_sub{};
    Curve highlights_add{};
    Curve highlights_sub{};
};

// The seven values of a colour adjustment record.
struct CColorAdjustValues {
    int red = 0;         // cyan to red balance
    int green = 0;       // magenta to green balance
    int blue = 0;        // yellow to blue balance
    int brightness = 0;
    int contrast = 0;
    int gamma = 0;
    int grayScale = 0;   // non-zero: greyscale
};

// One application of a colour adjustment. The balance amounts and every lookup live in the
// instance, so bitmaps can be adjusted on several threads at once: make one per application.
// Steps, per pixel: gamma, contrast, greyscale, colour balance, brightness.
class CColorAdjust {
public:
    using Lookup = std::array<int, 256>;

    explicit CColorAdjust(const CColorAdjustValues& values);

    // The shared transfer curves, computed on first use and never changed afterwards.
    static const CColorSMHTables& InitSMH();

    // Takes the balance amounts (index 0 shadows, 1 midtones, 2 highlights) for cyan-red,
    // magenta-green and yellow-blue, and rebuilds the three channel lookups.
    void UpdateCRMGYB(const std::array<int, 3>& crsval, const std::array<int, 3>& mgsval,
                      const std::array<int, 3>& ysbval);
    void CreateRGBLUT();

    // Adjusts a 24-bit R,G,B or 32-bit R,G,B,A bitmap in place. The alpha bytes and the
    // bytes after each row's last pixel are left as they are. False, with the bitmap
    // unchanged, when it holds no 8-bit R,G,B pixels.
    bool ApplyColordata(FOLMacCMBitmap& bitmap);

    // dest: h rows of w pixels of nCol (3 or 4) bytes, each row followed by nOffset bytes
    // that are skipped; stock: h packed rows of w R,G,B,x pixels. Writes R,G,B of dest only.
    bool ProcessBitmapData(uint8_t* dest, const uint8_t* stock, int w, int h, int nOffset, int nCol);

    const Lookup& redLookup() const { return r_lookup; }
    const Lookup& greenLookup() const { return g_lookup; }
    const Lookup& blueLookup() const { return b_lookup; }

private:
    bool hasBalance() const { return m_values.red != 0 || m_values.green != 0 || m_values.blue != 0; }
    void buildGammaTable();
    void buildContrastTable();
    void adjustPixel(const uint8_t* src, uint8_t* dst) const;

    CColorAdjustValues m_values;
    std::array<int, 3> crsval{};
    std::array<int, 3> mgsval{};
    std::array<int, 3> ysbval{};
    std::array<double, 3> cyan_red{};
    std::array<double, 3> magenta_green{};
    std::array<double, 3> yellow_blue{};
    Lookup r_lookup{};
    Lookup g_lookup{};
    Lookup b_lookup{};
    Lookup m_gamma{};
    Lookup m_contrast{};
};
