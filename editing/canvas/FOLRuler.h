#pragma once
#include <QWidget>

class CLastRulerInfo;
class FOLDrawView;

// One of the page window's two rulers: an inch or centimetre scale that follows the zoom,
// the scrolling and the page's image origin, with its zero at the page edge or centre.
class FOLRuler : public QWidget {
    Q_OBJECT
public:
    static constexpr int kThickness = 20;

    FOLRuler(Qt::Orientation orientation, FOLDrawView* view, QWidget* parent = nullptr);
    Qt::Orientation orientation() const { return m_orientation; }
    // The vertical ruler of mode 2 is 10 points wider.
    void updateThickness();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void drawRulerCode(QPainter& painter);

    Qt::Orientation m_orientation;
    FOLDrawView* m_view;
};

// The ruler record of the running program, or a default one when none runs.
CLastRulerInfo& FOLRulerSettings();
