#pragma once
#include "CCorrectionPhotoHolder.h"
#include "CDrawObj.h"

#include <memory>
#include <vector>

class CDrawPhoto;
class QColor;
class QPainterPath;

// A path of cubic Bezier segments drawn by the pen tool or made from a painted selection:
// a cut-out shape in the cut-out mode, a correction region (with its correction photo) in
// the colour-correction mode.
//
// Points are kept in one run: node 0, its outgoing control point, then for every further
// node its incoming control point, the node and its outgoing control point. Node k lies at
// 3k. An open path of n nodes holds 3n - 1 points; closing appends an incoming control
// point and a copy of node 0, so a closed path of n nodes (the closing one counted) holds
// 3n - 2.
class CDrawBezier : public CDrawObj, public CCorrectionPhotoHolder {
public:
    CDrawBezier();
    ~CDrawBezier() override;

    const char* className() const override { return "CDrawBezier"; }

    // --- building ----------------------------------------------------------------------------
    // The first point makes node 0 and its control point one unit off in both axes; on a
    // path already marked finished it appends the closing pair; otherwise a node with both
    // control points on it.
    void AddPoint(const FOLPoint& point);
    // Drops the last node of an open path holding more than two points.
    void RemoveLastPoint();
    int getHandleCount() const override { return nHandles; }
    int m_nPts() const { return static_cast<int>(m_nArrPts.size()); }
    const std::vector<FOLPoint>& points() const { return m_nArrPts; }
    // A stored point; (0, 0) for an index outside the points.
    FOLPoint pointAt(int index) const { return validIndex(index) ? m_nArrPts[static_cast<size_t>(index)] : FOLPoint{}; }
    // Moves a stored point; an index outside the points changes nothing.
    void setPointAt(int index, const FOLPoint& point)
    {
        if (validIndex(index))
            m_nArrPts[static_cast<size_t>(index)] = point;
    }
    bool validIndex(int index) const { return index >= 0 && index < m_nPts(); }
    // Replaces the points and the node count together (a converted outline, an undo copy).
    void setPoints(std::vector<FOLPoint> points, int handles, bool finished);
    // Whether the point count matches the node count: 3n - 2 closed (n >= 2), 3n - 1 open.
    static bool pointsFitNodes(int points, int handles, bool finished);

    // --- hit tests (-1 for a miss, and always for a live correction region) -----------------
    // The node under the point: its outgoing control point becomes current.
    int getCtrlPt(const FOLPoint& point);
    // Any node or control point under the point becomes current.
    int getCurrentPt(const FOLPoint& point);
    int hitTest(const FOLPoint&, const CEnhancementCanvas*, bool) const override { return 0; }
    bool intersects(const FOLRect& rect) const override;

    // --- node editing ---------------------------------------------------------------------------
    // A corner node at the middle of the segment ending at the node under the point.
    void AddPointBefore(const FOLPoint& point);
    // Removes the node under the point with its control points; node 0 stays.
    void RemoveNodeAt(const FOLPoint& point);

    // --- geometry ---------------------------------------------------------------------------------
    FOLRect GetBoundRect() const override;
    void RecalcBounds() { m_position = GetBoundRect(); }
    void moveTo(const FOLRect& rect, CEnhancementCanvas* pView) override;
    // The path as drawn and filled: one cubic per segment, even-odd.
    QPainterPath painterPath(int count) const;

    // --- drawing ------------------------------------------------------------------------------------
    void draw(CEnhancementCanvas* pView, QPainter& painter) override;
    void burn(CEnhancementCanvas* pView, QPainter& painter, const FOLRect& rect);
    void drawTracker(CEnhancementCanvas* pView, QPainter& painter) override;
    void drawBeziers(QPainter& painter, const QColor& colour, int count, float zoom, bool dashed) const;
    void fillBezierPath(QPainter& painter, const QColor& colour) const;

    // --- selection, copies, archive -------------------------------------------------------------
    void onSelect() override;
    void onDeSelect() override;
    // A new, empty path, as the base class gives.
    std::unique_ptr<CDrawObj> clone(FOLMacEnhancementDocument* document) const override;
    // Point count, each point's x and y, finished, inverted, node count, correction flag.
    void encodeWithCoder(FOLArchiveWriter& coder) const override;
    // Refuses a path whose point count does not fit its node count or the data.
    bool initWithCoder(FOLArchiveReader& coder) override;

    // --- correction photo -------------------------------------------------------------------------
    // The region image cut around the closed path with the path as its alpha, and the photo
    // over it; true when nothing failed (a path of 10 pixels or less gets no photo).
    bool createPhotoObjForCorrection();
    CDrawPhoto* correctionPhoto() const override { return m_pPhoto.get(); }
    bool isLiveRegion() const { return m_blColorCorrection && m_blcanColorCorrect; }

    int m_nCurPt = -1;
    int nHandles = 0;
    int nCurHandle = -1;
    bool m_blIsInvert = false;
    int m_nMode = 0;
    float m_scaleFactorX = 1.0f;
    float m_scaleFactorY = 1.0f;
    bool m_blColorCorrection = false;
    bool m_blcanColorCorrect = false;
    bool IsFinished = false;
    FOLRect m_lastRect{};

private:
    // The half side of a hit square in image units, from the handle size and the zoom.
    float hitHalfSide(int extra) const;
    void drawTangent(QPainter& painter, int node, int control, float zoom, int half);

    std::vector<FOLPoint> m_nArrPts;
};
