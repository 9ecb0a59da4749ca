#pragma once
#include <QString>
#include <memory>
#include <vector>

class BitmapImageRep;

// One automatic-correction preset of "OSTREL_EDITOR_PC_CONFIG.txt".
class FOLMac_PCConfigObj {
public:
    // Reads the preset file: three header lines (the third the count), then 21 lines per
    // preset (one ignored, then the fields in order). Missing or non-ASCII: no presets.
    static std::vector<std::unique_ptr<FOLMac_PCConfigObj>> readConfigFile(const QString& path);
    static std::vector<std::unique_ptr<FOLMac_PCConfigObj>> readConfigText(const QByteArray& text);

    void setConfigName(const QString& name) { m_pconfigName = name; }
    QString getConfigName() const { return m_pconfigName; }
    void setTintRemoval(bool v) { m_blTintRemoval = v; }
    bool getTintRemoval() const { return m_blTintRemoval; }
    void setTintRemovalType(const QString& keyword);
    int getTintRemovalType() const { return m_nTintRemovalType; }
    void setNoiseManagement(bool v) { m_blNoiseManagement = v; }
    bool getNoiseManagement() const { return m_blNoiseManagement; }
    void setColorVibrancy(bool v) { m_blColorVibrancy = v; }
    bool getColorvibrancy() const { return m_blColorVibrancy; }
    void setColorVibrancyLevel(int v) { m_nColorVibrancyLevel = v; }
    int getColorVibrancyLevel() const { return m_nColorVibrancyLevel; }
    void setRecommendedStrength(int v) { m_nRecommendedStrength = v; }
    int getRecommendedStrength() const { return m_nRecommendedStrength; }
    void setContrastType(const QString& keyword);
    int getContrastType() const { return m_nContrastType; }
    void setContrastAlgo(bool v) { m_blContrastAlgo = v; }
    bool getContrastAlgo() const { return m_blContrastAlgo; }
    void setContrastLevel(int v) { m_nContrastLevel = v; }
    int getContrastLevel() const { return m_nContrastLevel; }
    void setSharpness(bool v) { m_blSharpness = v; }
    bool getSharpness() const { return m_blSharpness; }
    void setImageRatio(float v) { m_fImageRatio = v; }
    float getImageRatio() const { return m_fImageRatio; }
    void setASS(bool v) { m_blASS = v; }
    bool getASS() const { return m_blASS; }
    void setAggressiveType(const QString& keyword);
    int getAggressiveType() const { return m_nAggressiveType; }
    void setMaxStrength(int v) { m_nMaxStrength = v; }
    int getMaxStrength() const { return m_nMaxStrength; }
    void setSkinToneCorrection(bool v) { m_blSkinToneCorrection = v; }
    bool getSkinToneCorrection() const { return m_blSkinToneCorrection; }
    void setSkinToneLevel(float v) { m_fSkinToneLevel = v; }
    float getSkinToneLevel() const { return m_fSkinToneLevel; }
    void setLightdiffusion(bool v) { m_blLightdiffusion = v; }
    bool getLightdiffusion() const { return m_blLightdiffusion; }
    void setDCF(bool v) { m_blDCF = v; }
    bool getDCF() const { return m_blDCF; }
    void setFOLCMode(const QString& keyword);
    int getFOLCMode() const { return m_nFOLCMode; }

private:
    QString m_pconfigName;
    bool m_blTintRemoval = false;
    int m_nTintRemovalType = 0;
    bool m_blNoiseManagement = false;
    bool m_blColorVibrancy = false;
    int m_nColorVibrancyLevel = 0;
    int m_nRecommendedStrength = 0;
    int m_nContrastType = 0;
    bool m_blContrastAlgo = false;
    int m_nContrastLevel = 0;
    bool m_blSharpness = false;
    float m_fImageRatio = 0;
    bool m_blASS = false;
    int m_nAggressiveType = 0;
    int m_nMaxStrength = 0;
    bool m_blSkinToneCorrection = false;
    float m_fSkinToneLevel = 0;
    bool m_blLightdiffusion = false;
    bool m_blDCF = false;
    int m_nFOLCMode = 0;
};

// The image record the correction kit works on: the pixels in place, addressed per colour.
struct PerfectlyClearImageTransfer {
    int reserved = 0;
    int width = 0;
    int height = 0;
    int rowBytes = 0;
    int bytesPerPixel = 0;
    unsigned char* blue = nullptr;
    unsigned char* green = nullptr;
    unsigned char* red = nullptr;
};

// The automatic correction kit of our own: corrects the record's pixels in place with
// the preset's values, argument for argument as the presets hand them over.
int PerfectlyClearComprehensive(PerfectlyClearImageTransfer* image, int tintRemoval, int tintType, int unused4,
                                int unused5, int vibrancy, int vibrancyLevel, int* strength, int contrast,
                                int contrastType, int contrastLevel, int unused12, int unused13, int sharpness,
                                float imageRatio, int ass, int aggressiveness, int maxStrength, int skinTone,
                                float skinToneLevel, int lightDiffusion, int dcf, int dcfMode);

// The bridge from a preset and a bitmap to the kit.
namespace FOLMac_PerfectlyClearCall {
// Corrects the 24- or 32-bit bitmap in place; false for another layout.
bool PerfectlyClearFuctionCall(const FOLMac_PCConfigObj& preset, BitmapImageRep& bitmap);
}
