#pragma once
#include "CFillPattern.h"
#include "CPaintObj.h"

#include <QColor>

#include <memory>

// A straight line along one diagonal of its position rectangle: without flip from (x, y)
// to (x + w, y + h), with flip from (x, y + h) to (x + w, y). The flip flag and the
// object's mirror flag together decide the diagonal. A line is stroked straight into the
// painter; it has no object bitmap.
class CPaintLine : public CPaintObj {
public:
    CPaintLine();                              // init
    explicit CPaintLine(const FOLRect& rect);  // initWithLine:
    ~CPaintLine() override;

    PaintObjectKind objectKind() const override { return PaintObjectKind::Line; }

    // --- values ------------------------------------------------------------------------------
    void setLineProperty(PaintPropertyId id, int iValue) override;  // 9821 opacity, 9822 size
    int getLineProperty(PaintPropertyId id) const override;
    int lineSize() const { return m_iLineSize; }
    bool getFlip() const { return m_bFlip; }
    void setFlip(bool flip) { m_bFlip = flip; }
    QColor getLineColor() const;
    // The diagonal actually drawn: the flip flag exclusive-or the mirror flag.
    bool effectiveFlip() const { return m_bFlip != m_bFlipObjectFlag; }
    // Start and end of the line on the page.
    FOLPoint startPoint() const;
    FOLPoint endPoint() const;

    // --- fill ---------------------------------------------------------------------------------
    using CPaintObj::setPatternArgumentForFill;
    void setPatternTypeForFill(int fillType) override;
    void setPatternArgumentForFill(const QColor& color) override;
    void setPatternArgumentForFill(int gradientMode, const QColor& color1, const QColor& color2, int bMode,
                                   int tWidth, int tHeight);
    void setPatternArgumentForFill(const std::string& texturePath, int bMode, int tWidth, int tHeight) override;
    int getFillType() const override { return m_enumFillType; }
    void setFillType(int fillType) { m_enumFillType = fillType; }
    CFillPattern* getFillPattern() const { return m_pFillPattern.get(); }
    void setFillPattern(std::unique_ptr<CFillPattern> pattern) { m_pFillPattern = std::move(pattern); }

    // --- handles: the two ends ------------------------------------------------------------------
    int getHandleCount() const override { return 2; }
    FOLPoint getHandle(int nHandle) const override;
    int getHandleCursor(int nHandle) const override;
    // An end under the point, as the base handle number of that corner; 0 elsewhere, even
    // on the line itself.
    int hitTest(const FOLPoint& point, float iZoomScale, bool bRotateFlag, bool bSelected, int iDocumentMode,
                int iDPI) const override;
    // The point test on the line, with the rectangle's origin as the point.
    bool Intersects(const FOLRect& rect) const override;
    // The same at a given zoom of the page view (0 counts as 1).
    bool containsPoint(const FOLPoint& point, float zoom) const;
    void moveTo(const FOLRect& rect) override;
    // Drags one end; answers the (possibly mirrored) handle the drag continues with.
    int moveHandleTo(int nHandle, const FOLPoint& point, float iZoomScale) override;

    // --- drawing ----------------------------------------------------------------------------------
    bool Burn(QPainter& painter, int iMapMode) override;
    void Select(bool b32Bit) override;
    void deSelect() override;

    // --- undo copies and archive --------------------------------------------------------------------
    std::unique_ptr<CPaintObj> Clone1() const override;
    void retrieveData1(const CPaintObj& clone) override;
    // After the base values: fill type, size, opacity, flip, then the fill pattern as an
    // object of its own.
    void encodeWithCoder(FOLArchiveWriter& coder) const override;
    bool initWithCoder(FOLArchiveReader& coder) override;

    // --- fields -----------------------------------------------------------------------------------------
    std::unique_ptr<CFillPattern> m_pFillPattern;
    int32_t m_enumFillType = FILL_TYPE_SOLID;
    int32_t m_iLineSize = 2;
    int32_t m_iLineOpacity = 100;
    bool m_bFlip = false;

private:
    void takeDefaults();
};
