#pragma once
#include "FOLGeometry.h"

#include <memory>
#include <string>

class CDrawPhoto;
class CEnhancementCanvas;
class FOLArchiveReader;
class FOLArchiveWriter;
class FOLMacEnhancementDocument;
class QPainter;

// Tool ids of the tool box.
enum drawAction : int {
    kDrawClone = 0,
    kDrawSelect = 1,
    kDrawPen = 2,
    kDrawMagicWand = 3,
    kDrawFreehand = 4,
    kDrawLine = 5,
    kDrawRoundRect = 6,
    kDrawEllipse = 7,
    kDrawRect = 8,
};

// Geometry helpers of the canvas (image pixels, y downward, origin top-left).
inline float FOLMaxX(const FOLRect& r) { return r.origin.x + r.size.width; }
inline float FOLMaxY(const FOLRect& r) { return r.origin.y + r.size.height; }
// The platform's tests: a point is inside when x ≤ px < maxX and y ≤ py < maxY; two
// rectangles intersect when both have area and overlap.
bool FOLPointInRect(const FOLPoint& p, const FOLRect& r);
bool FOLIntersectsRect(const FOLRect& a, const FOLRect& b);

// The base of every object on the enhancement canvas: a position in image pixels, eight
// resize handles with their hit test, moving and resizing, copies for undo, archiving.
// Objects are owned by the document's list (or by an undo action while out of it).
class CDrawObj {
public:
    CDrawObj();
    virtual ~CDrawObj();
    CDrawObj(const CDrawObj&) = delete;
    CDrawObj& operator=(const CDrawObj&) = delete;

    // The class name archived with the object ("CDrawObj", "CDrawRect", "CDrawPhoto").
    virtual const char* className() const { return "CDrawObj"; }

    const FOLRect& getPosition() const { return m_position; }
    void setPosition(const FOLRect& rect) { m_position = rect; }
    // The area to redraw for the object.
    virtual FOLRect GetBoundRect() const;
    void setDocument(FOLMacEnhancementDocument* document) { m_pDocument = document; }

    virtual int getHandleCount() const;
    virtual FOLPoint getHandle(int nHandle) const;
    // The handle's square: one tracker size in view pixels at the canvas's zoom, reaching a
    // quarter of its side up and left of the handle point.
    FOLRect getHandleRect(int nHandle, const CEnhancementCanvas* pView) const;
    // The cursor image's name for a handle; empty for the platform's arrow.
    virtual std::string getHandleCursor(int nHandle) const;
    static int flipHandle(int nHandle, bool horizontal);
    // The handle under the point (selected) or 1 inside the position (not selected); 0
    // for a miss or a locked object.
    virtual int hitTest(const FOLPoint& point, const CEnhancementCanvas* pView, bool bSelected) const;
    virtual bool intersects(const FOLRect& rect) const;

    virtual void moveTo(const FOLRect& rect, CEnhancementCanvas* pView);
    // Moves one handle; answers the handle's number afterwards (a drag across the opposite
    // edge turns it into the opposite handle).
    virtual int moveHandleTo(int nHandle, const FOLPoint& point, CEnhancementCanvas* pView);

    virtual void draw(CEnhancementCanvas* pView, QPainter& painter);
    virtual void drawTracker(CEnhancementCanvas* pView, QPainter& painter);

    // A copy for undo: the same class with the fields its class copies.
    virtual std::unique_ptr<CDrawObj> clone(FOLMacEnhancementDocument* document) const;
    // Takes over the fields of a copy made by clone().
    virtual void retrieveData(const CDrawObj& other);

    virtual void onSelect();
    virtual void onDeSelect();
    // The correction photo the object shows its inside through, if any.
    virtual CDrawPhoto* correctionPhoto() const { return nullptr; }

    // The sequential archive of the selection files: x, y, height, width (floats), the
    // state and transparency, page and rotate angle, the print flag.
    virtual void encodeWithCoder(FOLArchiveWriter& coder) const;
    virtual bool initWithCoder(FOLArchiveReader& coder);

    // Expires when the object is destroyed; undo actions hold it beside their pointer.
    std::weak_ptr<void> aliveToken() const { return m_alive; }

    FOLRect m_position{};
    FOLMacEnhancementDocument* m_pDocument = nullptr;
    unsigned char m_startArrowSize = 0;
    unsigned char m_endArrowSize = 0;
    int m_startArrow = 0;
    int m_endArrow = 0;
    int m_iVersion = 0;
    char m_bPen = 0;
    char m_bBrush = 0;
    bool m_blValueChanged = false;
    int m_nSize = 0;
    int nTrackerSize = 25;
    bool m_blLock = false;
    bool m_blVisible = false;
    int m_penWidth = 0;
    char m_blPrintFlag = 0;
    int m_nRotationAngle = 0;
    int m_nRotateAngle = 0;
    int m_nPage = 0;
    unsigned char m_state = 0;
    unsigned char m_Transparency = 0;
    char bFlip = 0;

protected:
    // A region's selection: its correction photo first, then the program's object updater.
    void regionSelected();
    void regionDeselected();
    // The fields every copy carries (position, document, the unused drawing fields, tracker
    // size, lock and visibility).
    void copyBaseFields(const CDrawObj& other);

private:
    std::shared_ptr<char> m_alive = std::make_shared<char>(0);
};
