#pragma once
// The reader of the suite's XML files: the value kinds the writer (FOLArchiver) writes,
// and the product configuration of album files and the display lists of page files.
// Readers look children up by name, ignore what they do not know and leave a value
// unchanged when its element is missing.
#include "CAlbumManager.h"
#include "CCover.h"
#include "CPaintObj.h"
#include "FOLGeometry.h"

#include <QColor>
#include <QDateTime>
#include <QString>

#include <QStringList>

#include <map>
#include <memory>
#include <string>

class TiXmlElement;
class CAlbumConfigData;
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
class FOLPageModel;
class QPainterPath;
class GridLine;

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

    // --- page and template files -----------------------------------------------------------
    // Fills the document from a page or template file: its version, paper colour, current
    // page, canvas data, objects and display lists. The root may have any name; what
    // follows the root (the preview trailer of a saved page) is ignored. False, with error
    // naming the file and what is wrong, for a file that cannot be read or parsed, one
    // without Document, and a null document; the document is then left as it was.
    // The parser keeps white space (FOLLoadXmlFile's per-parse setting), so text keeps its
    // spaces and line breaks, and pages may be read on any thread.
    bool unarchivePage(const char* path, FOLPageModel* document, std::string* error = nullptr) const;
    // The same for the file's text in memory (name stands for the file in errors).
    bool unarchivePageText(const std::string& text, const std::string& name, FOLPageModel* document,
                           std::string* error = nullptr) const;
    // The Document element's children into the document.
    void loadDocument(FOLPageModel& document, const TiXmlElement* documentElement) const;
    // Fills the document's existing canvas data (nothing without one).
    void loadCanvasDataTo(FOLPageModel& document, const TiXmlElement* element) const;
    // Appends the objects of an Objects element in file order (the first at the back).
    void loadObjectsTo(FOLPageModel& document, const TiXmlElement* element) const;

    // Object elements: a new object, its BaseObj applied first. Never null.
    static std::unique_ptr<CPaintText> getTextObjectFromElem(const TiXmlElement* element);
    static std::unique_ptr<CPaintMultiLineText> getTextBlockObjectFromElem(const TiXmlElement* element);
    static std::unique_ptr<CPaintLine> getLineObjectFromElem(const TiXmlElement* element);
    static std::unique_ptr<CPaintPhoto> getPhotoObjectFromElem(const TiXmlElement* element);
    static std::unique_ptr<CPaintShape> getShapeObjectFromElem(const TiXmlElement* element, bool isForCanvas);
    static void setBaseMembersForObj(CPaintObj& obj, const TiXmlElement* element);
    // The outline path of a Path element: the node form, or the counted form when WinPath
    // is 1. Empty when nothing can be read.
    static QPainterPath getPath(const TiXmlElement* element);
    static QPainterPath getPathWin(const TiXmlElement* element);
    // The same paths as the verbs and coordinates the file gives (closing included).
    static FOLPathComponents getPathComponents(const TiXmlElement* element);
    static FOLPathComponents getPathWinComponents(const TiXmlElement* element);
    // Shrinks one side of dest to the aspect ratio of src (whole units); remainder gets
    // what was cut off. Nothing changes for equal ratios or a zero side.
    static void persistRatio(const FOLSize* src, FOLSize* dest, FOLPoint* remainder);
    // A template's photo shows the largest centred part of its picture with the frame's
    // aspect ratio, in picture pixels; an empty crop when the picture cannot be read.
    static void applyTemplateCrop(CPaintPhoto& photo);

    // Effect records and fill patterns.
    static void setPropertiesForObj(CPaintObj& obj, const TiXmlElement* element);
    static std::shared_ptr<CShadowData> getShadowDataFromElem(const TiXmlElement* element);
    static std::shared_ptr<CRotationData> getRotationDataFromElem(const TiXmlElement* element);
    static std::shared_ptr<CColorData> getColorDataFromElem(const TiXmlElement* element);
    static std::shared_ptr<CAlphaData> getAlphaDataFromElem(const TiXmlElement* element);
    static std::shared_ptr<CSkewPerspective> getSkewPerspectiveFromElem(const TiXmlElement* element);
    static std::shared_ptr<CPaintFrameData> getPaintFrameDataFromElem(const TiXmlElement* element);
    static std::shared_ptr<CGlowData> getGlowDataFromElem(const TiXmlElement* element);
    static std::shared_ptr<COutLineData> getOutLineDataFromElem(const TiXmlElement* element);
    static std::shared_ptr<CBlurSharpData> getBlurSharpDataFromElem(const TiXmlElement* element);
    // Null when the element holds no known pattern.
    static std::unique_ptr<CFillPattern> getFillPatternFromElem(const TiXmlElement* element);
    static void getBaseMembersForFillPattern(CFillPattern& pattern, const TiXmlElement* element);
    // The album file. Replaces the chosen product from the file's ConfigData (its backup
    // records while a parent album is shown) before the album is built; null, with
    // lastError() naming the file, when the file cannot be read or is not well-formed,
    // and then nothing has changed.
    std::unique_ptr<CAlbumManager> unarchiveAlbum(const QString& file);
    // The same with the chosen product given; null leaves every product record alone,
    // as reading an album only for its lists and pages (the open-album dialog) must.
    std::unique_ptr<CAlbumManager> unarchiveAlbum(const QString& file, CAlbumConfigData* chosen);
    std::unique_ptr<CAlbumManager> unarchiveAlbumForLists(const QString& file)
    {
        return unarchiveAlbum(file, nullptr);
    }
    // Adds one page entry per AlbumPage to the album, keyed 0..n-1 in the order of their
    // stored indices. A name that would leave the album's folder is refused; an index
    // that is taken already keeps its first entry and the later one goes to the end.
    // Each such case is listed in problems().
    void setActiveAlbumPage(const TiXmlElement* activeAlbumPages, CAlbumManager& album);
    // A new guide line from its element; null for a null element.
    static std::shared_ptr<GridLine> getGridLineFromElem(const TiXmlElement* element);
    const std::string& lastError() const { return m_lastError; }
    // What the last album read refused or changed, one line each.
    const QStringList& problems() const { return m_problems; }
    // The page names of the last album read that were refused (outside the album's folder).
    const QStringList& refusedPageNames() const { return m_refusedPageNames; }

private:
    struct Records;
    Records readConfigData(const TiXmlElement* configData) const;
    CDisplaySidesList readDisplaySides(const TiXmlElement* first, bool withOutline) const;
    CDisplayRectList readDisplayRects(const TiXmlElement* first) const;
    void readAlbumManager(const TiXmlElement* manager, CAlbumManager& album, const QString& folder);
    void readAlbumLists(const TiXmlElement* manager, CAlbumManager& album);

    std::string m_lastError;
    QStringList m_problems;
    QStringList m_refusedPageNames;
    // The page map key each stored index was given by setActiveAlbumPage.
    std::map<int, int> m_pageKeys;
};
