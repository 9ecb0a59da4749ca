#pragma once
#include <QString>
#include <QWidget>

#include <functional>
#include <vector>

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

    // The numbers the ruler shows, at their places along it (points of the ruler), and the
    // unit's name in its corner: the ruler setting's unit (inches, centimetres or
    // millimetres; an album opens with its own), negative before the zero.
    struct Label {
        double position;
        QString text;
    };
    std::vector<Label> labels() const;
    QString unitName() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void drawRulerCode(QPainter& painter);
    struct Scale;
    // Visits every mark with the number it shows; false without a page.
    bool forEachMark(const std::function<void(double position, int counter, const QString* number)>& visit) const;

    Qt::Orientation m_orientation;
    FOLDrawView* m_view;
};

// The ruler record of the running program, or a default one when none runs.
CLastRulerInfo& FOLRulerSettings();
