#pragma once
// The reader of the suite's XML files: the value kinds the writer (FOLArchiver) writes,
// and the product configuration of album files and the display lists of page files.
// Readers look children up by name, ignore what they do not know and leave a value
// unchanged when its element is missing.
#include "CCover.h"
#include "FOLGeometry.h"

#include <QColor>
#include <QDateTime>
#include <QString>

class TiXmlElement;
class CAlbumConfigData;

class FOLUnarchiver {
public:
    // The element's text as UTF-8; a null text when there is no element or no text.
    static QString textOf(const TiXmlElement* element);
    // The text of the parent's first child of that name (null when none).
    static QString childText(const TiXmlElement* parent, const char* name);

    // Exactly "true" is true.
    static bool getBoolFromElement(const TiXmlElement* element);
    // Invalid (null) when there is no element, no text or the text is not a date.
    static QDateTime getDateFromElem(const TiXmlElement* element);
    static QDateTime dateFromText(const QString& text);
    static FOLPoint getPointFromElement(const TiXmlElement* element);
    static FOLSize getSizeFromElem(const TiXmlElement* element);
    // The stored rectangle as it stands.
    static FOLRect getRectFromElem(const TiXmlElement* element);
    // Components 0..1 (clamped); a missing one is 0, so a colour without Alpha is clear.
    static QColor getColorFromElement(const TiXmlElement* element);
    // The catalogue's colour: Red, Green, Blue out of 255, Alpha as it stands; an alpha
    // of exactly 0 becomes opacity / 100.
    static QColor getColorLikeWinFromElement(const TiXmlElement* element, int opacity);

    // Replaces the chosen product (or, for the parent-album form, its backup records) by
    // new records read from the album file's ConfigData element (which may be null);
    // the page count goes to the chosen product in both forms.
    void setConfigData(const TiXmlElement* configData, CAlbumConfigData& chosen) const;
    void setBackUpConfigData(const TiXmlElement* configData, CAlbumConfigData& chosen) const;

    // The DisplaySide / DisplayRectangle runs starting at the given element, into a
    // page size or cover (which keep them by their own rules) …
    void loadDispSidesToCover(CPage& page, const TiXmlElement* first) const;
    void loadDispSidesToCover(CCover& cover, const TiXmlElement* first) const;
    void loadDispRectsToCover(CPage& page, const TiXmlElement* first) const;
    void loadDispRectsToCover(CCover& cover, const TiXmlElement* first) const;
    // … or, for a page file, replacing a page document's own lists. Sides read from a
    // page file keep their initial outline.
    void loadDispSidesTo(CDisplaySidesList& list, const TiXmlElement* first) const;
    void loadDispRectsTo(CDisplayRectList& list, const TiXmlElement* first) const;
    void loadAccessoriesCategoryTo(CCover& cover, const TiXmlElement* first) const;
    void loadAccessoriesTo(CAccessoriesCategory& category, const TiXmlElement* first) const;

private:
    struct Records;
    Records readConfigData(const TiXmlElement* configData) const;
    CDisplaySidesList readDisplaySides(const TiXmlElement* first, bool withOutline) const;
    CDisplayRectList readDisplayRects(const TiXmlElement* first) const;
};
