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
    // An upright copy of the current picture reduced by a whole factor, which copies for the
    // screen are made from while it is at least as large as they are; dropped with the picture.
    void setReducedCopy(const QImage& reduced);
    // The same picture held elsewhere (a copy of it, upright): the copy for the screen stays.
    void keepPictureIn(const QImage& image);
    // A view that may show the same picture at the same size: the copy for the screen that
    // one of them made serves both.
    void shareCopiesWith(FOLMac_Edtr_ImageView* other);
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
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    QScrollArea* scrollArea() const;

    // A copy reduced near the drawn size, for a picture shown much smaller than it is; made
    // when first drawn at that size.
    const QImage& shownCopy();
    bool sharesPictureWith(const FOLMac_Edtr_ImageView* other) const;

    QImage m_image;
    QImage m_shown;
    QSize m_shownFor;  // the view's size m_shown was made for
    QImage m_reduced;
    FOLMac_Edtr_ImageView* m_peer = nullptr;
    bool m_upsideDown = false;
    QSize m_photoSize;
    float m_scaleZoom = 1.0f;
    bool m_graphicView;
    bool m_bIsSpaceBarPressed = false;
    QPoint startPt;
    QPoint startOrigin;
};
