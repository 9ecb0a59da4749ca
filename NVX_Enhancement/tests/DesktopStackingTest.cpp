// Deduzizivuz's windows on a real X11 desktop (Xvfb and openbox, started and ended by the
// test): what only a window manager shows, stacking, raising and focus.
#include "../../panels/controls/tests/support/TestApplication.h"
#include "../../panels/controls/tests/support/XDesktop.h"

#include "CAppModeManager.h"
#include "CDrawBezier.h"
#include "CDrawObj.h"
#include "CDrawTool.h"
#include "FOLDrawView.h"
#include "FOLMacColourCorrectionSettingsController.h"
#include "FOLMacEnhancementController.h"
#include "FOLMacEnhancementDocument.h"
#include "FOLMacEnhancementDrawWindowController.h"
#include "FOLMacEnhancementSidebarController.h"
#include "FOLMacEnhancementToolbarController.h"
#include "FOLMacTouchUpPropertiesController.h"

#include "FOLApplicationFolder.h"
#include "FOLMac_Edtr_Alert.h"
#include "FOLStringTable.h"
#include "FOLuBitmapButton.h"
#include "TECustomSlider.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

// fontconfig keeps its font cache until the process ends.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\n"; }

namespace {

using namespace XDesktop;

void screenshot(const QString& name)
{
    QGuiApplication::primaryScreen()->grabWindow(0).save(QStringLiteral("desktop-enhancement-%1.png").arg(name));
}

// Every shown palette lies above the document window, the toolbar above the sidebar, and
// the document window has the keys.
void expectPalettesAboveTheDocument(FOLMacEnhancementController& c, const char* when)
{
    QWidget* window = c.windowController();
    for (QWidget* palette : {static_cast<QWidget*>(c.toolbar()), static_cast<QWidget*>(c.sidebar()),
                             static_cast<QWidget*>(c.colourPanel()), static_cast<QWidget*>(c.touchUpPanel())})
        if (palette->isVisible())
            EXPECT_TRUE(waitFor([&] { return isAbove(palette, window); }, 3000))
                << palette->metaObject()->className() << " under the document window " << when;
    // The toolbar covers the top edges of the sidebar and the document window.
    if (c.sidebar()->isVisible())
        EXPECT_TRUE(isAbove(c.toolbar(), c.sidebar())) << "the sidebar over the toolbar " << when;
    EXPECT_TRUE(waitFor([&] { return activeWindow() == xid(window); }, 3000)) << "document window not active " << when;
}

// An application folder with the installed texts and pictures (for the screenshots) and a
// photo handed over as the album designer hands it: its path in "tempfile".
QString handedPhoto(const QTemporaryDir& dir)
{
    const QString app = dir.path() + "/app";
    QDir().mkpath(app + "/Resources");
    for (const QString& f : QDir(QString(FOL_TEST_APP_DIR) + "/Resources").entryList(QDir::Files))
        QFile::copy(QString(FOL_TEST_APP_DIR) + "/Resources/" + f, app + "/Resources/" + f);
    FOLSetApplicationFolder(app.toStdString());
    FOLStringTable::resetShared();
    const QString photo = dir.path() + "/photo.png";
    QImage image(1200, 800, QImage::Format_RGB888);
    image.fill(QColor(90, 120, 160));
    QPainter painter(&image);
    painter.fillRect(0, 0, 600, 400, QColor(220, 40, 30));
    painter.end();
    QFile handOver(app + "/tempfile");
    if (!image.save(photo) || !handOver.open(QIODevice::WriteOnly) || handOver.write(photo.toUtf8()) != photo.toUtf8().size())
        return QString();
    return photo;
}

// The editor on a desktop of its own, on a photo handed over. The application is the test's
// own too: it talks to this test's X server, which ends after it.
class EnhancementDesktop : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (const QString why = desktop.start(); !why.isEmpty())
            GTEST_SKIP() << why.toStdString();
        qputenv("QT_QPA_PLATFORM", "xcb");
        TestApplicationFolders();
        application = std::make_unique<QApplication>(argc, argv);
        ASSERT_EQ(QGuiApplication::platformName(), "xcb");
        photo = handedPhoto(dir);
        ASSERT_FALSE(photo.isEmpty());
        FOLMacEnhancementController::setQuitter([] {});
    }
    void TearDown() override
    {
        FOLMac_Edtr_Alert::setAnswerer(nullptr);
        FOLMacEnhancementController::setQuitter(nullptr);
        FOLStringTable::resetShared();
    }

    // The editor started on the photo, its windows up and settled where the layout puts
    // them once framed.
    static void startFramed(FOLMacEnhancementController& c)
    {
        ASSERT_EQ(c.start(), FOLMacEnhancementController::Start::Running);
        QWidget* window = c.windowController();
        ASSERT_TRUE(waitFor([&] { return stacking().contains(xid(window)) && stacking().contains(xid(c.toolbar())); }, kPatience))
            << "the windows never came up";
        // Until the window manager has framed them, the windows lie unframed where the frames
        // are to be, and so nowhere wrong.
        waitFor([&] {
            for (QWidget* w : {static_cast<QWidget*>(window), static_cast<QWidget*>(c.toolbar()), static_cast<QWidget*>(c.sidebar())})
                if (w->frameGeometry() == w->geometry())
                    return false;
            return misplacedFrames().isEmpty();
        }, kPatience);
        settle();
    }

    Desktop desktop;
    int argc = 1;
    char name[12] = "Deduzizivuz";
    char* argv[2] = {name, nullptr};
    std::unique_ptr<QApplication> application;
    QTemporaryDir dir;
    QString photo;
};

TEST_F(EnhancementDesktop, PalettesAndAlertsStayAboveTheDocumentWindow)
{
    FOLMacEnhancementController c;
    ASSERT_EQ(c.start(), FOLMacEnhancementController::Start::Running);
    FOLMacEnhancementDrawWindowController* window = c.windowController();
    ASSERT_TRUE(waitFor([&] { return stacking().contains(xid(window)) && stacking().contains(xid(c.toolbar())); }, 5000))
        << "the windows never came up";
    settle();
    expectPalettesAboveTheDocument(c, "after the start");
    screenshot("start");

    // A region with its correction on brings the colour-correction panel.
    FOLDrawView* view = c.canvas();
    c.sidebar()->onRectangleSelected();
    view->onLButtonDown({}, FOLPoint{100, 100});
    view->onMouseDrag({}, FOLPoint{300, 250});
    view->onLButtonUp({}, FOLPoint{300, 250});
    CDrawObj* region = c.document()->getObjects().back().get();
    view->select(region, false);
    c.sidebar()->onConvertSelectionInEnhancementModeSelected();
    ASSERT_TRUE(waitFor([&] { return c.colourPanel()->isVisible(); }, 3000));
    settle();
    expectPalettesAboveTheDocument(c, "with the colour panel");

    // A click on the document window's grey ground leaves the palettes where they are.
    click(window, QPoint(window->width() - 12, window->height() - 12));
    settle();
    expectPalettesAboveTheDocument(c, "after a click on the document window");
    screenshot("colour-panel");

    // The save question of a mode change lies above every window and has the keys.
    ASSERT_TRUE(c.document()->isDocumentEdited());
    // The question runs its own event loop: a timer looks at it from inside.
    bool checked = false;
    QElapsedTimer since;
    since.start();
    QTimer poll;
    poll.setInterval(50);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        if (since.elapsed() > 10000) {
            modal->close(); // never left waiting
            return;
        }
        if (checked || !stacking().contains(xid(modal)))
            return;
        checked = true; // first: the checks run events, and with them this timer
        poll.stop();
        settle();
        for (QWidget* w : {static_cast<QWidget*>(window), static_cast<QWidget*>(c.toolbar()),
                           static_cast<QWidget*>(c.sidebar()), static_cast<QWidget*>(c.colourPanel())})
            EXPECT_TRUE(isAbove(modal, w)) << "the question under " << w->metaObject()->className();
        EXPECT_TRUE(waitFor([&] { return activeWindow() == xid(modal); }, 3000)) << "the question has no keys";
        // A click on the document window does not bury the question.
        click(window, QPoint(window->width() / 2, window->height() / 2));
        settle();
        EXPECT_TRUE(isAbove(modal, window)) << "the question under the document window after a click";
        screenshot("question");
        modal->close(); // Cancel: the mode stays
    });
    poll.start();
    click(c.toolbar()->otlTouchUpMode(), c.toolbar()->otlTouchUpMode()->rect().center());
    ASSERT_TRUE(waitFor([&] { return checked && !QApplication::activeModalWidget(); }, 12000)) << "no question";
    settle();
    EXPECT_EQ(c.modeManager()->currentModeNumber(), kModeColorCorrect);
    expectPalettesAboveTheDocument(c, "after the question");

    // "No": each mode with its palette, which a click on the document window leaves above it.
    FOLMac_Edtr_Alert::setAnswerer([](const QString&, const QStringList&) { return 1; });
    auto enterMode = [&](FOLuBitmapButton* button, int mode, QWidget* palette, const char* name) {
        click(button, button->rect().center());
        ASSERT_TRUE(waitFor([&] { return c.modeManager()->currentModeNumber() == mode; }, 3000)) << name;
        ASSERT_TRUE(waitFor([&] { return palette->isVisible() && stacking().contains(xid(palette)); }, 3000)) << name;
        settle();
        click(window, QPoint(window->width() - 12, window->height() - 12));
        settle();
        expectPalettesAboveTheDocument(c, name);
        screenshot(QString::fromLatin1(name));
    };
    enterMode(c.toolbar()->otlTouchUpMode(), kModeNormal, c.touchUpPanel(), "touch-up");
    enterMode(c.toolbar()->otlLassoMode(), kModeLasso, c.sidebar(), "cut-out"); // the sidebar's cut-out box

    // Asked to come forward (a second start): the document window has the keys again.
    click(c.sidebar(), QPoint(c.sidebar()->width() / 2, c.sidebar()->height() - 8));
    settle();
    QMetaObject::invokeMethod(&c, [&] { c.openHandedPhoto(photo); }, Qt::QueuedConnection);
    settle();
    expectPalettesAboveTheDocument(c, "after coming forward");
}

// The editor as a hand-over starts it: every window's frame, title bar included, lies on the
// screen, none over the document window's menu bar, and the menu bar answers the pointer:
// View, then the item that brings the closed palette back.
TEST_F(EnhancementDesktop, MenuBarToolbarAndDocumentLieWholeOnTheScreen)
{
    FOLMacEnhancementController c;
    ASSERT_NO_FATAL_FAILURE(startFramed(c));
    FOLMacEnhancementDrawWindowController* window = c.windowController();
    screenshot("frames");
    EXPECT_EQ(misplacedFrames().toStdString(), "");
    for (QWidget* w : {static_cast<QWidget*>(window), static_cast<QWidget*>(c.toolbar()), static_cast<QWidget*>(c.sidebar())})
        for (QWidget* other : {static_cast<QWidget*>(window), static_cast<QWidget*>(c.toolbar()), static_cast<QWidget*>(c.sidebar())})
            if (w != other)
                EXPECT_FALSE(w->frameGeometry().intersects(other->frameGeometry()))
                    << w->metaObject()->className() << " over " << other->metaObject()->className();

    // The sidebar closed by the user comes back through View.
    c.sidebar()->close();
    ASSERT_TRUE(waitFor([&] { return !stacking().contains(xid(c.sidebar())); }, kPatience));
    QMenuBar* bar = window->menuBar();
    QAction* view = nullptr;
    for (QAction* a : bar->actions())
        if (a->text() == FOLMac_Edtr_Alert::text("ID_MENU_ENHANCEMENT_VIEW"))
            view = a;
    ASSERT_NE(view, nullptr);
    click(bar, bar->actionGeometry(view).center());
    ASSERT_TRUE(waitFor([&] { return view->menu()->isVisible(); }, kPatience)) << "View did not open";
    settle();
    screenshot("view-menu");
    QAction* palette = view->menu()->findChild<QAction*>(QStringLiteral("showPalette"));
    ASSERT_NE(palette, nullptr);
    click(view->menu(), view->menu()->actionGeometry(palette).center());
    EXPECT_TRUE(waitFor([&] { return c.sidebar()->isVisible() && stacking().contains(xid(c.sidebar())); }, kPatience))
        << "the palette did not come back";
    waitFor([] { return misplacedFrames().isEmpty(); }, 5000);
    settle();
    screenshot("palette-back");
    EXPECT_EQ(misplacedFrames().toStdString(), "");

    // A panel that reserves the bottom of the screen (a task bar) makes the screen's visible
    // area smaller: the windows are laid out again within it.
    const QRect area = window->screen()->availableGeometry();
    constexpr int kBar = 120;
    QWidget taskBar(nullptr, Qt::FramelessWindowHint);
    taskBar.setGeometry(area.x(), area.bottom() + 1 - kBar, area.width(), kBar);
    const QString barId = QString::number(xid(&taskBar));
    run("xprop", {"-id", barId, "-f", "_NET_WM_WINDOW_TYPE", "32a", "-set", "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_DOCK"});
    run("xprop", {"-id", barId, "-f", "_NET_WM_STRUT", "32c", "-set", "_NET_WM_STRUT", QStringLiteral("0,0,0,%1").arg(kBar)});
    taskBar.show();
    ASSERT_TRUE(waitFor([&] { return window->screen()->availableGeometry().height() == area.height() - kBar; }, kPatience))
        << "the task bar reserved nothing";
    const QRect smaller = window->screen()->availableGeometry();
    auto within = [&] {
        for (QWidget* w : {static_cast<QWidget*>(window), static_cast<QWidget*>(c.toolbar()), static_cast<QWidget*>(c.sidebar())})
            if (!smaller.contains(w->frameGeometry()))
                return false;
        // The document window still reaches down to the bottom of the visible area.
        return window->frameGeometry().bottom() >= smaller.bottom() - 2;
    };
    EXPECT_TRUE(waitFor(within, kPatience)) << "the document frame (" << window->frameGeometry().x() << ", "
                                            << window->frameGeometry().y() << ", " << window->frameGeometry().width()
                                            << " x " << window->frameGeometry().height() << ") in the area to y "
                                            << smaller.bottom();
    settle();
    screenshot("task-bar");
}

} // namespace

namespace {

// The zoom and the place the canvas shows, which the user set and a palette must not reset.
struct ViewState {
    float zoom;
    int scrollX, scrollY;
    bool operator==(const ViewState&) const = default;
};

ViewState viewOf(FOLDrawView* view)
{
    CenteringClipView* clip = view->clipView();
    return {view->mZoomScale(), clip->horizontalScrollBar()->value(), clip->verticalScrollBar()->value()};
}

std::string text(const ViewState& s)
{
    return QStringLiteral("zoom %1 at (%2, %3)").arg(s.zoom).arg(s.scrollX).arg(s.scrollY).toStdString();
}

// The nodes of the pen's path in the document, wherever the path lies among the objects
// (node k is point 3k).
std::vector<FOLPoint> penNodes(FOLMacEnhancementDocument* document)
{
    std::vector<FOLPoint> nodes;
    for (const auto& object : document->getObjects())
        if (const auto* path = dynamic_cast<const CDrawBezier*>(object.get()))
            for (int i = 0; i < path->m_nPts(); i += 3)
                nodes.push_back(path->pointAt(i));
    return nodes;
}

// A pointer click on the document window at a point of the shown photo leaves the view as
// it was; with the pen tool chosen it adds one node, at the image point under the pointer.
void clickKeepsTheView(FOLMacEnhancementController& c, QPoint inViewport, const char* after)
{
    SCOPED_TRACE(after);
    FOLDrawView* view = c.canvas();
    const ViewState before = viewOf(view);
    const std::vector<FOLPoint> nodes = penNodes(c.document());
    const bool pen = GetTheTools().GetActiveTool()->mDrawAction() == kDrawPen;
    QWidget* viewport = view->clipView()->viewport();
    const QPoint global = viewport->mapToGlobal(inViewport);
    // The image point under the pointer: the place in the viewport, the canvas's scroll
    // (or its centring in a larger viewport) and the zoom.
    const QPointF onCanvas = QPointF(inViewport) - QPointF(view->pos());
    const FOLPoint expected{float(onCanvas.x() / before.zoom), float(onCanvas.y() / before.zoom)};
    run("xdotool", {"mousemove", QString::number(global.x()), QString::number(global.y()), "click", "1"});
    if (pen)
        EXPECT_TRUE(waitFor([&] { return penNodes(c.document()).size() > nodes.size(); }, kPatience))
            << "no node made, " << nodes.size() << " before";
    settle();
    EXPECT_EQ(viewOf(view), before) << "now " << text(viewOf(view)) << ", was " << text(before);
    if (!pen)
        return;
    const std::vector<FOLPoint> now = penNodes(c.document());
    ASSERT_EQ(now.size(), nodes.size() + 1);
    const FOLPoint made = now.back();
    EXPECT_NEAR(made.x, expected.x, 2.0) << "node at (" << made.x << ", " << made.y << "), pointer over (" << expected.x
                                         << ", " << expected.y << ")";
    EXPECT_NEAR(made.y, expected.y, 2.0) << "node at (" << made.x << ", " << made.y << "), pointer over (" << expected.x
                                         << ", " << expected.y << ")";
}

} // namespace

// The zoom the user chose stays while the palettes are used: the toolbar's "+", the
// sidebar's tools and the colour panel's sliders leave the view where it is, also through
// the next click on the photo.
TEST_F(EnhancementDesktop, ThePalettesKeepTheZoomThroughTheNextClick)
{
    FOLMacEnhancementController c;
    ASSERT_NO_FATAL_FAILURE(startFramed(c));
    FOLMacEnhancementDrawWindowController* window = c.windowController();
    FOLDrawView* view = c.canvas();
    QWidget* viewport = view->clipView()->viewport();
    const QPoint middle = viewport->rect().center();
    auto zoomInTwice = [&] {
        for (int i = 0; i < 2; ++i) {
            const float zoom = view->mZoomScale();
            clickAndSettle(c.toolbar()->otlZoomIn(), c.toolbar()->otlZoomIn()->rect().center());
            ASSERT_TRUE(waitFor([&] { return view->mZoomScale() > zoom; }, kPatience)) << "\"+\" did not zoom in";
        }
    };

    // "+" twice, the sidebar's Select and then its Pen.
    ASSERT_NO_FATAL_FAILURE(zoomInTwice());
    const ViewState zoomed = viewOf(view);
    clickAndSettle(c.sidebar()->otlSelectE, c.sidebar()->otlSelectE->rect().center());
    ASSERT_EQ(GetTheTools().GetActiveTool()->mDrawAction(), kDrawSelect);
    // A click with the select tool on the photo: nothing to choose there, the view stays.
    click(window, viewport->mapTo(window, middle));
    settle();
    EXPECT_EQ(viewOf(view), zoomed) << "now " << text(viewOf(view)) << ", was " << text(zoomed);
    // "+" twice again and the sidebar's Pen: the next click on the photo is the pen's first node.
    ASSERT_NO_FATAL_FAILURE(zoomInTwice());
    clickAndSettle(c.sidebar()->otlPen, c.sidebar()->otlPen->rect().center());
    ASSERT_EQ(GetTheTools().GetActiveTool()->mDrawAction(), kDrawPen);
    clickKeepsTheView(c, middle, "\"+\" twice and the sidebar's Pen");
    clickKeepsTheView(c, middle + QPoint(60, 10), "a second pen click");
    clickKeepsTheView(c, middle + QPoint(30, 50), "a third pen click");
    screenshot("zoomed-path");
    // Return closes the path: the region's colour panel comes up and the windows make room.
    run("xdotool", {"key", "Return"});
    ASSERT_TRUE(waitFor([&] { return c.colourPanel()->isVisible() && stacking().contains(xid(c.colourPanel())); }, kPatience));
    waitFor([] { return misplacedFrames().isEmpty(); }, 5000);
    settle();

    // "+" twice and a slider of the colour panel.
    ASSERT_NO_FATAL_FAILURE(zoomInTwice());
    TECustomSlider* slider = c.colourPanel()->slider(FOLMacColourCorrectionSettingsController::kBrightness);
    ASSERT_TRUE(slider->isVisible());
    const int brightness = slider->value();
    clickAndSettle(slider, QPoint(slider->width() * 3 / 4, slider->height() / 2));
    EXPECT_NE(slider->value(), brightness) << "the slider did not move";
    // Closing the path chose the select tool: its click keeps the view, and so does the
    // pen's once chosen again.
    ASSERT_EQ(GetTheTools().GetActiveTool()->mDrawAction(), kDrawSelect);
    clickKeepsTheView(c, viewport->rect().center() - QPoint(80, 40), "a slider of the colour panel");
    clickAndSettle(c.sidebar()->otlPen, c.sidebar()->otlPen->rect().center());
    ASSERT_EQ(GetTheTools().GetActiveTool()->mDrawAction(), kDrawPen);
    clickKeepsTheView(c, viewport->rect().center() + QPoint(90, -60), "the slider and the sidebar's Pen");
    screenshot("zoomed-after-slider");

    // The colour panel dragged by its title bar and then closed by its close button: each
    // time a click on the document leaves the panel as the user left it.
    FOLMacColourCorrectionSettingsController* panel = c.colourPanel();
    const QRect placed = panel->frameGeometry();
    const int titleY = placed.top() + (panel->geometry().top() - placed.top()) / 2;
    const QPoint grip(placed.left() + placed.width() / 3, titleY), by(-120, -160);
    auto at = [](QPoint p) { return QStringList{QString::number(p.x()), QString::number(p.y())}; };
    // Step by step, as a hand drags: the window manager takes each motion in turn.
    run("xdotool", QStringList{"mousemove"} + at(grip) + QStringList{"mousedown", "1"});
    for (int step = 1; step <= 4; ++step)
        run("xdotool", QStringList{"mousemove"} + at(grip + by * step / 4));
    run("xdotool", {"mouseup", "1"});
    ASSERT_TRUE(waitFor([&] { return panel->frameGeometry().topLeft() == placed.topLeft() + by; }, kPatience))
        << "the panel was not dragged: now at (" << panel->frameGeometry().x() << ", " << panel->frameGeometry().y() << ")";
    settle();
    const QRect moved = panel->frameGeometry();
    clickKeepsTheView(c, QPoint(viewport->width() / 2, 40), "the colour panel dragged");
    EXPECT_EQ(panel->frameGeometry(), moved) << "the panel went back to (" << panel->frameGeometry().x() << ", "
                                             << panel->frameGeometry().y() << ")";
    screenshot("colour-panel-moved");
    // The close button lies at the right end of the title bar.
    const int title = panel->geometry().top() - moved.top();
    run("xdotool", QStringList{"mousemove"} + at(QPoint(moved.right() - title / 2, titleY + by.y())) + QStringList{"click", "1"});
    ASSERT_TRUE(waitFor([&] { return !panel->isVisible(); }, kPatience)) << "the panel did not close";
    clickKeepsTheView(c, QPoint(viewport->width() / 2, 40), "the colour panel closed");
    EXPECT_FALSE(panel->isVisible()) << "the closed panel came back";
    EXPECT_FALSE(stacking().contains(xid(panel))) << "the closed panel came back";
}
