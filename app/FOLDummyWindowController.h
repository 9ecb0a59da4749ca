#pragma once
#include <QMainWindow>

#include <functional>

class QLabel;

// The grey backdrop behind every panel of the album designer. It covers the screen's
// available area; its menu bar stands for the system's (the menu bars are shown in it)
// and the area below that bar is what the window layout tiles. While no album is open it
// shows the lab's name.
class FOLDummyWindowController : public QMainWindow {
    Q_OBJECT
public:
    // The one backdrop, made on first use and kept until the program ends.
    static FOLDummyWindowController* sharedDummyWindowController();
    // Ends the backdrop (at the end of the program, or of a test).
    static void releaseShared();

    void showWindow();
    // The lab-name view is hidden while an album is open and shown otherwise.
    void showLabNameOnWindow(bool albumOpen);
    bool isLabNameShown() const;
    QLabel* otlDummyview() const { return m_labName; }

    // What a click on the backdrop does: bring the current page's window to the front
    // without making it key (nothing without a page).
    void setClickHandler(std::function<void()> handler) { m_onClick = std::move(handler); }

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    FOLDummyWindowController();

    QLabel* m_labName = nullptr;
    std::function<void()> m_onClick;
};
