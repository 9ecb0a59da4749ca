#pragma once
#include "CEnhancementCanvas.h"

#include <QCursor>
#include <QImage>
#include <QScrollArea>
#include <QTimer>
#include <QWidget>

#include <optional>
#include <string>

class FOLMacEnhancementDrawWindowController;
class FOLMacCMBitmap;
struct FOLToolEvent;

// The scroll area that keeps the canvas centred while it is smaller than the visible
// area and shows the scroll bars only when it is larger; every zoom ends centred on the
// middle of the document.
class CenteringClipView : public QScrollArea {
    Q_OBJECT
public:
    explicit CenteringClipView(QWidget* parent = nullptr);
    // The middle of the visible part, in canvas view pixels.
    QPointF centerPoint() const;
    // Scrolls to the middle of the document (the point does not matter).
    void setCenterPoint(const QPointF& point);
};

// The enhancement editor's canvas: shows the document's image at the zoom, its objects and
// the trackers of the selected ones, routes mouse and keys to the active tool, and zooms.
// Coordinates handed to the tools are image pixels, y downward, origin top-left.
class FOLDrawView : public QWidget, public CEnhancementCanvas {
    Q_OBJECT
public:
    explicit FOLDrawView(QWidget* parent = nullptr);
    ~FOLDrawView() override;

    void setEnhancementWindowController(FOLMacEnhancementDrawWindowController* controller) { m_controller = controller; }
    FOLMacEnhancementDrawWindowController* enhancementWindowController() const { return m_controller; }
    CenteringClipView* clipView() const;

    // The document's image changed: the next paint shows it.
    void imageChanged();

    // --- CEnhancementCanvas hooks --------------------------------------------------------------
    void setNeedsDisplayInRect(const FOLRect& rect) override;
    void setNeedsDisplay() override;
    void imageChangedInRect(const FOLRect& rect) override;
    void makeKeyWindow() override;
    void setCursor(const std::string& name) override;
    std::string cursorName() const { return m_cursorName; }
    // Pops up the node menu (it deletes itself when closed).
    void showNodeMenu(const FOLPoint& point) override;
    // The cursor made from the application picture "<name>.tif" in Resources, with the hot
    // spot of its kind; none for "ARROW" or a name without a picture.
    static std::optional<QCursor> namedCursor(const std::string& name);
    void startMarchingAnts() override;
    void stopMarchingAnts() override;
    const QTimer& marchingAntsTimer() const { return m_antsTimer; }

    // --- zoom ------------------------------------------------------------------------------------
    void zoomInToPoint(const QPointF& point);
    void zoomOutFromPoint(const QPointF& point);
    void zoomToActualSizeFromPoint(const QPointF& point);
    void DoZoomFitToScreen(float factor);
    void DoZoomFitToScreenForSize(float width, float height);
    // The bounds in image pixels (the image plus 5 each way after actual size).
    QSizeF boundsSize() const { return m_bounds; }

    bool isKeyHand() const { return m_isKeyHand; }
    // The image point under a widget position.
    FOLPoint toImage(const QPointF& position) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;

private:
    void applyZoom(float zoom);
    // The marching ants inside the visible rectangle (image pixels).
    void drawMarchingAnts(QPainter& painter, const QRectF& visible);
    void drawLassoTrail(QPainter& painter);
    void drawCloneBrush(QPainter& painter);
    void updateCursor();
    const QImage& shownImage();

    FOLMacEnhancementDrawWindowController* m_controller = nullptr;
    QSizeF m_bounds{5, 5};
    QImage m_image;
    const FOLMacCMBitmap* m_imageSource = nullptr;
    bool m_imageStale = true;
    bool m_isKeyHand = false;
    bool m_bLeftDown = false;
    QPoint m_startPt;
    QPoint m_startOrigin;
    std::string m_cursorName = "ARROW";
    QTimer m_antsTimer;
};
