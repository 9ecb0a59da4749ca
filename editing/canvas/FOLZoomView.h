#pragma once
#include "FOLGeometry.h"

#include <QTransform>
#include <QWidget>

class QScrollArea;

// A zoomable page view inside a scroll area: it owns the zoom (1.0 = 100 %) and the page
// size, keeps its frame at least as large as the visible area, and puts the page origin
// at the middle of the view, so that page coordinates are measured from the page centre
// with y growing downwards.
class FOLZoomView : public QWidget {
    Q_OBJECT
public:
    explicit FOLZoomView(QWidget* parent = nullptr);

    float zoomScale() const { return m_zoomScale; }
    FOLSize documentSize() const { return m_documentSize; }
    // Stores the page size and fits the zoom.
    void setDocumentSize(const FOLSize& size);

    bool canZoomIn() const;
    bool canZoomOut() const;
    void doZoomIn();
    void doZoomOut();
    void doZoomActualSize();
    // Fits the page into about 91 % of the visible area.
    void doZoomFitToScreen();
    // Frame and origin from the zoom and the visible area.
    void updateFrame();
    void setZoomScale(float zoom);

    // Page coordinates to the view's pixels and back.
    QTransform pageTransform() const;
    FOLPoint toPage(const QPointF& viewPoint) const;
    QRectF toView(const FOLRect& pageRect) const;
    // The view's bounds and its visible part, in page coordinates.
    FOLRect pageBounds() const;
    FOLRect visiblePageRect() const;

    // The scroll area that holds the view, or null.
    QScrollArea* scrollArea() const;

signals:
    // The zoom or the frame changed: the rulers follow.
    void geometryChanged();

protected:
    float m_zoomScale = 1.0f;
    FOLSize m_documentSize{1.0f, 1.0f};

private:
    FOLSize visibleAreaSize() const;
};
