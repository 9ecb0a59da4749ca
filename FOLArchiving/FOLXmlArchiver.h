#pragma once
// The writer of the suite's XML files: every value is the text of an element of its
// own, compound values small groups of child elements (C-locale numbers).
#include "FOLGeometry.h"
#include "PaintPropertyId.h"

#include <QColor>
#include <QDateTime>
#include <QString>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class TiXmlElement;
class CAlbumManager;
class CActiveAlbumPage;
class GridLine;
class CAlbumConfigData;
class CDisplaySides;
class CDisplayRect;
class CAccessoriesCategory;
class CAccessories;
class CCanvasData;
class CFillPattern;
class CPaintObj;
class CPaintText;
class CPaintMultiLineText;
class CPaintLine;
class CPaintShape;
class CPaintPhoto;
class CShadowData;
class CRotationData;
class CColorData;
class CAlphaData;
class CSkewPerspective;
class CPaintFrameData;
class CGlowData;
class COutLineData;
class CBlurSharpData;
class CEffectRecord;
class FOLPageModel;

class FOLArchiver {
public:
    // Reals are written with this many decimals: 6 ("%f") in page files, 2 ("%0.2f")
    // in the album file and its product configuration.
    explicit FOLArchiver(int realDecimals = 6) : m_realDecimals(realDecimals) {}

    // Appends a new child element; null when the parent is null.
    static TiXmlElement* addElement(TiXmlElement* parent, const char* name);
    // Appends an element holding the text; a null or empty text gives an element
    // without text.
    static TiXmlElement* addText(TiXmlElement* parent, const char* name, const QString& text);
    static TiXmlElement* addInt(TiXmlElement* parent, const char* name, long long value);
    static TiXmlElement* addReal(TiXmlElement* parent, const char* name, double value, int decimals);
    TiXmlElement* addReal(TiXmlElement* parent, const char* name, double value) const
    {
        return addReal(parent, name, value, m_realDecimals);
    }

    // Children Alpha, Red, Green, Blue; nothing without element or colour.
    void addColor(TiXmlElement* element, const std::optional<QColor>& color) const;
    void addRectangle(TiXmlElement* element, const FOLRect& rect) const;  // X, Y, Width, Height
    void addPoint(TiXmlElement* element, FOLPoint point) const;            // X, Y
    void addSize(TiXmlElement* element, FOLSize size) const;               // Width, Height
    // The element's text "true" or "false".
    static void addBoolean(TiXmlElement* element, bool value);
    // "YYYY-MM-DD HH:MM:SS ±HHMM"; nothing without element or for an invalid date.
    static void addDate(TiXmlElement* element, const QDateTime& date);
    static QString dateText(const QDateTime& date);

    // The product configuration: appends to the album file's ConfigData element the
    // chosen product's category, configuration, page size and cover, and page count.
    void addConfigData(TiXmlElement* configData, CAlbumConfigData& chosen) const;
    void addDisplaySides(TiXmlElement* element, const CDisplaySides& side) const;
    void addDisplayRects(TiXmlElement* element, const CDisplayRect& rect) const;
    void addAccessoriesCat(TiXmlElement* element, const CAccessoriesCategory& category) const;
    void addAccessories(TiXmlElement* element, const CAccessories& accessory) const;

    // --- page and template files -----------------------------------------------------------
    // Writes the page as a page file (root PageOrTemplate > Document). The file
    // is written beside the target and renamed over it only once it is whole, so a failed
    // write leaves the previous file as it was; false (with error naming the file) on any
    // failure, and for a null document.
    //
    // Writing also records on each object the modification times it stores (photo, mask,
    // frame, texture), as the page editor compares them later.
    bool archivePage(const std::filesystem::path& path, const FOLPageModel* document,
                     std::string* error = nullptr) const;
    // The page file's text, for a caller that writes it together with a trailer.
    std::string archivePageText(const FOLPageModel& document) const;
    // The Document element's children for the document.
    void addDocument(TiXmlElement* element, const FOLPageModel& document) const;
    void addCanvasData(TiXmlElement* element, const CCanvasData* cnvsData) const;
    // One element per object, back to front; objects of no known class are skipped, and
    // a single-line text without text too.
    void addCanvasObjects(TiXmlElement* element, const std::vector<std::shared_ptr<CPaintObj>>& objects) const;
    void addObject(TiXmlElement* element, CPaintObj* obj) const;  // the BaseObj children
    void addText(TiXmlElement* element, CPaintText* text) const;
    void addTextBlock(TiXmlElement* element, CPaintMultiLineText* textBlock) const;
    void addLine(TiXmlElement* element, CPaintLine* line) const;
    void addShape(TiXmlElement* element, CPaintShape* shape) const;
    void addPhoto(TiXmlElement* element, CPaintPhoto* photo) const;
    void addPath(TiXmlElement* element, const CPaintObj* obj) const;
    // The effect records of an object's property dictionary, in their fixed order.
    void addObjectProperties(TiXmlElement* element,
                             const std::map<PaintPropertyId, std::shared_ptr<CEffectRecord>>& objProperties) const;
    void addShadowData(TiXmlElement* element, const CShadowData* shadowData) const;
    void addRotationData(TiXmlElement* element, const CRotationData* rotationData) const;
    void addColorData(TiXmlElement* element, const CColorData* colorData) const;
    void addAlphaData(TiXmlElement* element, const CAlphaData* alphaData) const;
    void addSkewPerspective(TiXmlElement* element, const CSkewPerspective* skewPerspective) const;
    void addPaintFrameData(TiXmlElement* element, const CPaintFrameData* paintFrameData) const;
    void addGlowData(TiXmlElement* element, const CGlowData* glowData) const;
    void addOutLineData(TiXmlElement* element, const COutLineData* outLineData) const;
    void addBlurSharpData(TiXmlElement* element, const CBlurSharpData* blurSharpData) const;
    // Exactly one of SolidFill, GradientFill, TextureFill; empty for no pattern.
    void addPattern(TiXmlElement* element, const CFillPattern* fillPattern) const;
    void addPatternBase(TiXmlElement* element, const CFillPattern* fillPattern) const;
    // The album file: the album model and the chosen product, written to the album's
    // file path (get_LBM_FilePath) through a temporary file. False, with lastError(),
    // when it could not be written; the previous file is then whole.
    bool archiveAlbum(CAlbumManager& album);
    bool archiveAlbum(CAlbumManager& album, CAlbumConfigData& chosen, const QString& file);
    // The three children of a page entry's PgDtls; nothing when either is null.
    void addActiveAlbumPage(TiXmlElement* pgDtls, const CActiveAlbumPage* page) const;
    // The five children of a guide line element; nothing when either is null.
    void addGridline(TiXmlElement* element, const GridLine* line) const;
    const std::string& lastError() const { return m_lastError; }

private:
    void addFillPattern(TiXmlElement* element, const class CConfigFillPattern& fill) const;

    int m_realDecimals;
    std::string m_lastError;
};
