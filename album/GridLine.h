#pragma once
#include "FOLGeometry.h"

#include <QColor>

class QPainter;
class FOLArchiveWriter;
class FOLArchiveReader;

// A horizontal or vertical guide line laid over a page to align objects (not printed).
// It belongs to one page entry or to the whole album. Its hit band is 10 units wide,
// centred on the line and as long as the line; each drawing lays the line and its band
// across the whole canvas again.
class GridLine {
public:
    void initWithGridline(const GridLine& other) { *this = other; }

    FOLPoint getGirddLine_Start_Point() const { return m_ptStartPoint; }
    void setGirddLine_Start_Point(FOLPoint point) { m_ptStartPoint = point; }
    FOLPoint getGirddLine_End_Point() const { return m_ptEndPoint; }
    void setGirddLine_End_Point(FOLPoint point) { m_ptEndPoint = point; }
    int getGirddLine_Direction() const { return m_enumGridDirection; }  // 0 horizontal, else vertical
    void setGirddLine_Direction(int direction) { m_enumGridDirection = direction; }
    FOLRect getGirddLineRect() const { return m_rcGridRect; }
    void setGirddLineRect(const FOLRect& rect) { m_rcGridRect = rect; }
    bool getGridLineLock() const { return m_blGridLineLock; }
    void setGridLineLock(bool locked) { m_blGridLineLock = locked; }

    // Red while picked, else green for an album-wide line, else blue.
    static QColor drawColor(bool picked, bool universal);
    // With the grid shown, lays the line across the canvas bounds, stores the new ends
    // and hit band, and strokes it dashed (width 1, dash 4 and gap 5, all divided by the
    // zoom) into the painter when there is one. With the grid hidden, nothing changes.
    void Draw(QPainter* painter, const FOLRect& canvasBounds, float zoomScale, bool gridShown, bool picked,
              bool universal);

    // Containment as the page view tests it: the left and bottom edges are inside, the
    // right and top edges outside.
    bool hits(FOLPoint point) const;

    // A guide line's coded form holds nothing; lines are kept in album files only.
    void encodeWithCoder(FOLArchiveWriter& coder) const;
    bool initWithCoder(FOLArchiveReader& coder);

private:
    FOLPoint m_ptStartPoint;
    FOLPoint m_ptEndPoint;
    int m_enumGridDirection = 0;
    FOLRect m_rcGridRect;
    bool m_blGridLineLock = false;
};
