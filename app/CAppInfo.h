#pragma once
#include "CAlbumPgInfo.h"
#include "CCategoryInfo.h"

#include <QColor>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

class CApplicationContext;
class FOLArchiveWriter;
class FOLArchiveReader;

// The last project settings of the new-album dialog.
class CAlbmPrjInfo {
public:
    bool m_blIsPanaromic = false;
    bool m_blFirstPgPos = false;
    bool m_blIsBorder = false;
    QColor m_clrOutline = QColor::fromRgbF(1, 0, 0, 1);
    int m_nOutlineSize = 0;
    QString m_szProjPath = QStringLiteral("");
    QString m_szProjName = QStringLiteral("");

    void setPrjPath(const QString& path) { m_szProjPath = path; }
    void setPrjName(const QString& name) { m_szProjName = name; }
    void setOutlineColor(const QColor& color) { m_clrOutline = color; }

    void encodeWithCoder(FOLArchiveWriter& coder) const;
    bool initWithCoder(FOLArchiveReader& coder);
};

// A gradient: end colour, start colour, linear mode.
struct CGradientInfo {
    QColor m_EndColor;
    QColor m_StartColor;
    int m_nLinearMode = 0;
};

// The fill a background or a text style remembers: brush, stretch, hatch, to-centre,
// texture file and gradient.
struct CLastFillInfo {
    explicit CLastFillInfo(const QColor& gradient) : m_GradientInfo{gradient, gradient, 0} {}
    int m_nBrushType = 0;
    int m_nStretchmode = 0;
    int m_nHatchStyle = 0;
    int m_nToCenter = 0;
    QString m_szTextureFile = QStringLiteral("");
    CGradientInfo m_GradientInfo;
};

// The last background fill (kept for the run only).
class CLastBgInfo : public CLastFillInfo {
public:
    CLastBgInfo() : CLastFillInfo(QColor(Qt::white)) {}
};

// The last single-line text style.
class CLastTextInfo : public CLastFillInfo {
public:
    CLastTextInfo() : CLastFillInfo(QColor(Qt::black)) {}
    QColor m_ClrOutline = QColor(Qt::black);
    QColor m_ClrShadow = QColor(Qt::black);
    QString m_szFontName = QStringLiteral("Arial");
    float m_nFontSize = 72;
    QString m_strFontStyle = QStringLiteral("Regular");
    int m_nShadowDepth = 0;
    int m_nShadowDirection = 0;
    int m_nOutline = 0;
    int m_nWrapMode = 0;

    void setTextureFileName(const QString& file) { m_szTextureFile = file; }
    void setEndColor(const QColor& color) { m_GradientInfo.m_EndColor = color; }
    void setStartColor(const QColor& color) { m_GradientInfo.m_StartColor = color; }
    void setOutlineColor(const QColor& color) { m_ClrOutline = color; }
    void setShadowColor(const QColor& color) { m_ClrShadow = color; }
    void setFontName(const QString& name) { m_szFontName = name; }
    void setFontStyle(const QString& style) { m_strFontStyle = style; }

    // The font size is stored as a whole number of points.
    void encodeWithCoder(FOLArchiveWriter& coder) const;
    bool initWithCoder(FOLArchiveReader& coder);
};

// The last multi-line text style; its font size keeps its fraction.
class CLastTextBlockInfo {
public:
    QString m_strFontName = QStringLiteral("Arial");
    QString m_strFontStyle = QStringLiteral("Regular");
    float m_fFontSize = 24;
    QColor m_TextColor = QColor(Qt::black);
    unsigned m_iTextAlignment = 2;  // centred

    const QString& getFontName() const { return m_strFontName; }
    const QString& getFontStyle() const { return m_strFontStyle; }
    float getFontSize() const { return m_fFontSize; }
    unsigned getTextAlignment() const { return m_iTextAlignment; }
    const QColor& getTextColor() const { return m_TextColor; }
    void setFontName(const QString& name) { m_strFontName = name; }
    void setFontStyle(const QString& style) { m_strFontStyle = style; }
    void setFontSize(float size) { m_fFontSize = size; }
    void setTextAlignment(unsigned alignment) { m_iTextAlignment = alignment; }
    void setTextColor(const QColor& color) { m_TextColor = color; }

    void encodeWithCoder(FOLArchiveWriter& coder) const;
    bool initWithCoder(FOLArchiveReader& coder);
};

// The ruler and grid state of the running program (from the profile store, never archived).
class CLastRulerInfo {
public:
    unsigned nMode = 0;  // 0 inches, 1 centimetres
    QColor lBgColor = QColor::fromRgbF(0.549f, 0.549f, 0.549f, 1);
    QColor lTextColor = QColor::fromRgbF(0.2f, 0.2f, 0.2f, 1);
    QColor lLineColor = QColor(Qt::black);
    bool blVisible = true;
    bool bl0FromCenter = false;
    bool m_bCutCurrentPos = false;
    bool blGridOnOff = false;
};

// The application settings: the category groups of every library kind, the page-size
// presets, the last-used project, text and text-block styles, the preference and
// last-selection maps (archived in "settings.cfg"), and the ruler, grid and snap state of
// the run.
class CAppInfo {
public:
    // Library kinds.
    static constexpr int kBackgrounds = 2;
    static constexpr int kPhotos = 3;
    static constexpr int kClipArt = 4;
    static constexpr int kTextures = 6;
    static constexpr int kMasks = 7;
    static constexpr int kBorders = 8;
    static constexpr int kProjects = 11;
    static constexpr int kSlideShows = 12;
    // The number of objects the settings file holds.
    static constexpr int kSettingsCount = 14;

    CAppInfo();

    // "settings.cfg" of the application folder.
    static std::filesystem::path settingsPath(const std::filesystem::path& applicationFolder);
    static std::filesystem::path damagedSettingsPath(const std::filesystem::path& applicationFolder);

    // Reads "settings.cfg", then the grid, snap and cursor flags of the profile store, and
    // adds the default effect colours the preference map lacks. A file that is short,
    // foreign or damaged gives the creation values for what cannot be taken; it is logged
    // and kept aside as "settings.cfg.damaged". The context serves the profile store.
    // Settings written in another place (the application folder moved or copied since) have
    // their paths below that place read below this folder, see followApplicationFolder.
    void readAppSettings(const std::filesystem::path& applicationFolder, CApplicationContext& context);
    // Writes "settings.cfg" safely (the previous file survives a failed write); a failure
    // is logged and answered false.
    bool writeAppSettings(const std::filesystem::path& applicationFolder) const;

    // The settings as the file holds them, and back; what reading reports.
    std::vector<uint8_t> toBytes() const;
    struct ReadResult {
        bool readable = false;  // an archive of ours holding the list of settings
        int taken = 0;          // objects taken from it (of kSettingsCount)
        QStringList problems;   // what could not be taken, and why
    };
    ReadResult fromBytes(const uint8_t* data, size_t size);

    CCategoryInfoGrp* getCategoryGrp(int kind);
    CAlbumPgInfoGrp& albumPgsGrp() { return m_AlbumPgsGrp; }
    CLastBgInfo& getLastBgInfo() { return m_LastBgInfo; }
    CAlbmPrjInfo& getLastPrjInfo() { return m_LastPrjInfo; }
    CLastTextInfo& getLastTextInfo() { return m_LastTextInfo; }
    CLastTextBlockInfo& getLastTextBlockInfo() { return m_LastTextBlockInfo; }
    CLastRulerInfo& lastRuler() { return m_LastRuler; }
    void setLastPrjInfo(const CAlbmPrjInfo* info);

    QVariant getPrefrenceInfo(const QString& key) const { return m_MapPreferenceInfo.value(key); }
    void setPrefrenceInfo(const QString& key, const QVariant& value) { m_MapPreferenceInfo.insert(key, value); }
    void setPrefrenceInfo(const QString& key, int value) { m_MapPreferenceInfo.insert(key, value); }
    const QVariantMap& preferenceMap() const { return m_MapPreferenceInfo; }
    QVariant getLastSelInfo(const QString& key) const { return m_MapLastSelInfo.value(key); }
    void setLastSelInfo(const QString& key, int value) { m_MapLastSelInfo.insert(key, value); }
    void setLastSelInfo(const QString& key, const QVariant& value) { m_MapLastSelInfo.insert(key, value); }

    // Default fills and effect colours copied onto the last-used ones (a pair only when
    // its Default key is present).
    void defaultColorSettingForBG();
    void defaultColorSetting();
    void defaultColorSettingForShadow();
    void defaultColorSettingForShapeFill();
    void defaultColorSettingForTextFill();

    bool blGridShow = false;
    bool blSnapToGrid = false;
    int iToleranceLevel = 40;

    // The preference the settings file records the application folder it was written in with
    // (taken out again when it is read).
    static constexpr const char* kApplicationFolderKey = "ApplicationFolder";

private:
    std::vector<uint8_t> toBytes(const QVariantMap& preferences) const;
    void followApplicationFolder(const std::filesystem::path& applicationFolder, CApplicationContext& context);
    void copyDefaults(const std::vector<std::pair<const char*, const char*>>& pairs);
    void storeDefaultColors();

    CCategoryInfoGrp m_FramesCatGrp;
    CCategoryInfoGrp m_BrushesCatGrp;
    CCategoryInfoGrp m_PhotosCatGrp;
    CCategoryInfoGrp m_TextureCatGrp;
    CCategoryInfoGrp m_PrjsCatGrp;
    CCategoryInfoGrp m_SlideShowCatGrp;
    CCategoryInfoGrp m_AlphaShapesCatGrp;
    CCategoryInfoGrp m_BgCatGrp;
    CLastBgInfo m_LastBgInfo;
    CLastTextInfo m_LastTextInfo;
    CLastTextBlockInfo m_LastTextBlockInfo;
    CAlbmPrjInfo m_LastPrjInfo;
    CAlbumPgInfoGrp m_AlbumPgsGrp;
    CLastRulerInfo m_LastRuler;
    QVariantMap m_MapPreferenceInfo;
    QVariantMap m_MapLastSelInfo;
};
