#pragma once
#include <QPoint>
#include <QWidget>

// The grey surface of the backdrop windows: the lab's name in large type, and page and
// cover thumbnails ("Cover" drags) refused with the "not allowed" cursor.
class FOLDummyView : public QWidget {
    Q_OBJECT
public:
    explicit FOLDummyView(QWidget* parent = nullptr);

    // Where the lab's name starts: the middle of the main screen, 75 points above it,
    // in this view's coordinates.
    QPoint labNameOrigin() const;
    bool showsNotAllowedCursor() const { return m_cursorPushed; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void popCursor();
    bool m_cursorPushed = false;
};

// The grey window behind the two pages of the dual-page view, standing where a page is
// missing; a click on it brings the current page window forward again.
class FOLDummyDualWindowController : public QWidget {
    Q_OBJECT
public:
    static FOLDummyDualWindowController* sharedDummyDualWindowController();

    void showWindow() { show(); }
    FOLDummyView* view() const { return m_view; }

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    FOLDummyDualWindowController();
    FOLDummyView* m_view = nullptr;
};
