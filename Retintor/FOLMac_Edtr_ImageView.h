#pragma once
#include <QImage>
#include <QPoint>
#include <QWidget>

class QScrollArea;

// A zoomable picture: draws its image scaled to its own size, which is always the image's
// size times the zoom factor; the graphic view adds a blue frame. While the space bar is
// held, dragging scrolls the enclosing scroll area so the picture follows the pointer.
class FOLMac_Edtr_ImageView : public QWidget {
    Q_OBJECT
public:
    explicit FOLMac_Edtr_ImageView(bool graphicView, QWidget* parent = nullptr);

    // `upsideDown`: the picture's rows run from the bottom (a view of a bitmap's own rows).
    // `photoSize`: the size of the photo a reduced picture stands for (the zoom counts in it).
    void setImage(const QImage& image, bool upsideDown = false, QSize photoSize = QSize());
    const QImage& image() const { return m_image; }
    QSize photoSize() const { return m_photoSize; }

    void scaleFrameBy(float factor);
    void DoZoomIn(float step);
    void DoZoomOut(float step);
    void DoZoomActualSize(float factor);
    // Fits into the enclosing scroll area's viewport.
    void DoZoomFitToScreen(float unused = 1.0f);
    void DoZoomFitToScreenForSize(QSizeF size);
    float getZoomRatio() const { return m_scaleZoom; }
    void setZoomRatio(float factor);

    bool isSpaceBarPressed() const { return m_bIsSpaceBarPressed; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QScrollArea* scrollArea() const;

    QImage m_image;
    bool m_upsideDown = false;
    QSize m_photoSize;
    float m_scaleZoom = 1.0f;
    bool m_graphicView;
    bool m_bIsSpaceBarPressed = false;
    QPoint startPt;
    QPoint startOrigin;
};
