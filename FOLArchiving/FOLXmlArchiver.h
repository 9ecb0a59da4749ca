#pragma once
// The writer of the suite's XML files: every value is the text of an element of its
// own, compound values small groups of child elements (C-locale numbers).
#include "FOLGeometry.h"

#include <QColor>
#include <QDateTime>
#include <QString>

#include <optional>
#include <string>

class TiXmlElement;
class CAlbumManager;
class CActiveAlbumPage;
class GridLine;
class CAlbumConfigData;
class CDisplaySides;
class CDisplayRect;
class CAccessoriesCategory;
class CAccessories;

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
