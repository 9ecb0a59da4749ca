// Deduzizivuz's windows on a real X11 desktop (Xvfb and openbox, started and ended by the
// test): what only a window manager shows, stacking, raising and focus.
#include "../../panels/controls/tests/support/TestApplication.h"
#include "../../panels/controls/tests/support/XDesktop.h"
#include "../../panels/controls/tests/support/XTaskBar.h"
#include "../../app/tests/support/DesktopPointer.h"

#include "CAppModeManager.h"
#include "CCloneTool.h"
#include "CDrawBezier.h"
#include "CDrawObj.h"
#include "CDrawPhoto.h"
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
#include "FOLSteppedFields.h"
#include "FOLQImageBridge.h"
#include "FOLStringTable.h"
#include "FOLuBitmapButton.h"
#include "TECustomSlider.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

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
        if (const QString why = desktop.start(screenSize()); !why.isEmpty())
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

    virtual QString screenSize() const { return QStringLiteral("1280x1024x24"); }

    // The editor started on the photo, its windows up and settled where the layout puts
    // them once framed.
    static void startFramed(FOLMacEnhancementController& c)
    {
        ASSERT_EQ(c.start(), FOLMacEnhancementController::Start::Running);
        QWidget* window = c.windowController();
        ASSERT_TRUE(waitFor([&] { return stacking().contains(xid(window)) && stacking().contains(xid(c.toolbar())); }, kPatience))
            << "the windows never came up: the window manager stacks " << run("xprop", {"-root", "_NET_CLIENT_LIST_STACKING"}).toStdString()
            << "; the document window " << xid(window) << (window->isVisible() ? " shown" : " hidden")
            << (window->windowHandle() && window->windowHandle()->isExposed() ? " exposed" : " not exposed") << ", the toolbar "
            << xid(c.toolbar()) << (c.toolbar()->isVisible() ? " shown" : " hidden");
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

// Under a task bar the editor has one entry, the document window's, read as its photo's
// name: the palettes float with it. The entry clicked while another program is in front
// (the window manager's activation, as the task bar asks it) brings the editor whole: the
// document window with the keys, every palette above it and above the other program.
TEST_F(EnhancementDesktop, UnderATaskBarItsOneEntryBringsTheEditorWhole)
{
    if (const QString why = TaskBar::missing(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    TaskBar taskBar;
    ASSERT_TRUE(taskBar.ready()) << "the task bar took no strip of the screen";
    FOLMacEnhancementController c;
    ASSERT_NO_FATAL_FAILURE(startFramed(c));
    QWidget* window = c.windowController();
    QWidget other;
    other.setWindowTitle(QStringLiteral("Another program"));
    other.showMaximized();
    ASSERT_TRUE(waitFor([&] { return activeWindow() == xid(&other) && isAbove(&other, c.toolbar()); }, kPatience));
    settle();
    QStringList editorEntries;
    quint64 entry = 0;
    for (const auto& [id, title] : taskBarEntries())
        if (id != xid(&other)) {
            editorEntries << title;
            entry = id;
        }
    EXPECT_EQ(editorEntries.join(" | ").toStdString(), QFileInfo(photo).fileName().toStdString());
    ASSERT_EQ(entry, xid(window)) << "the editor's entry is not its document window's";
    run("xdotool", {"windowactivate", QString::number(entry)});
    for (QWidget* palette : {static_cast<QWidget*>(c.toolbar()), static_cast<QWidget*>(c.sidebar())})
        EXPECT_TRUE(waitFor([&] { return isAbove(palette, &other); }, kPatience))
            << palette->metaObject()->className() << " stayed under the other program";
    expectPalettesAboveTheDocument(c, "after its task-bar entry");
    screenshot("task-bar-entry");
}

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

namespace {

// The chord that stands for Option where the window manager takes Alt with the pointer.
const QString kOptionChord = QStringLiteral("ctrl+alt");

// A press at the first point with the keys of `chord` held (none when empty), the pointer
// moved in steps through the others and released at the last, all as X events.
bool chordDrag(const QString& chord, const QList<QPoint>& path)
{
    QStringList steps = moveTo(path.front()) + QStringList{"sleep", "0.1"};
    if (!chord.isEmpty())
        steps += QStringList{"keydown", chord, "sleep", "0.1"};
    steps += QStringList{"mousedown", "1"};
    for (qsizetype k = 1; k < path.size(); ++k)
        for (int i = 1; i <= 6; ++i)
            steps += moveTo(path[k - 1] + (path[k] - path[k - 1]) * i / 6) + QStringList{"sleep", "0.04"};
    steps += QStringList{"sleep", "0.1", "mouseup", "1"};
    if (!chord.isEmpty())
        steps += QStringList{"sleep", "0.1", "keyup", chord};
    return pointer(steps);
}

// The screen point of an image point of the canvas.
QPoint screenOf(FOLDrawView* view, const FOLPoint& p)
{
    return view->mapToGlobal(QPointF(p.x * view->mZoomScale(), p.y * view->mZoomScale())).toPoint();
}

// How many pixels the document's selection image selects.
int selectedPixels(FOLMacEnhancementDocument* document)
{
    FOLMacCMBitmap* selection = document ? document->mBmpSelImage() : nullptr;
    if (!selection)
        return 0;
    const QImage image = FOLImageFromBitmap(*selection).convertToFormat(QImage::Format_RGB32);
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += qRed(image.pixel(x, y)) != 0;
    return n;
}

QColor imagePixel(FOLMacEnhancementDocument* document, const FOLPoint& p)
{
    return FOLImageFromBitmap(*document->mCMBitmap()).pixelColor(int(p.x), int(p.y));
}

} // namespace

// The editor's Option gestures made as a user makes them on a desktop whose window manager
// takes Alt with the pointer (openbox's own configuration: Alt with the left button moves
// the window): with Ctrl+Alt each reaches its tool and the document window stays where it
// is; the alert that names the gesture names that chord.
TEST_F(EnhancementDesktop, OptionGesturesReachTheToolsWithTheSecondChord)
{
    FOLMacEnhancementController c;
    ASSERT_NO_FATAL_FAILURE(startFramed(c));
    FOLMacEnhancementDrawWindowController* window = c.windowController();
    FOLDrawView* view = c.canvas();
    QStringList alerts;
    FOLMac_Edtr_Alert::setAnswerer([&](const QString& text, const QStringList&) {
        alerts << text;
        return 1; // "No" to a save question between the modes
    });
    // The photo: red in its upper left quarter (600 x 400), blue elsewhere.
    const FOLPoint red{150, 100}, blue{900, 600};
    auto enter = [&](FOLuBitmapButton* mode, int number, FOLuBitmapButton* tool, int action) {
        if (mode) {
            clickAndSettle(mode, mode->rect().center());
            ASSERT_TRUE(waitFor([&] { return c.modeManager()->currentModeNumber() == number; }, kPatience));
        }
        if (tool)
            clickAndSettle(tool, tool->rect().center());
        ASSERT_TRUE(waitFor([&] { return GetTheTools().GetActiveTool() && GetTheTools().GetActiveTool()->mDrawAction() == action; },
                            kPatience));
        settle();
    };
    auto box = [](float left, float top, float right, float bottom) {
        return QList<FOLPoint>{{left, top}, {right, top}, {right, bottom}, {left, bottom}, {left, top + 10}};
    };

    struct Gesture {
        const char* name;
        std::function<void()> arrange;       // the tool chosen and what the gesture works on
        QString chord;                       // the keys held
        QList<FOLPoint> path;                // the press, the pointer's way and the release, image points
        std::function<std::string()> check;  // empty when the gesture did its work
    };
    int before = 0;
    auto* clone = dynamic_cast<CCloneTool*>(GetTheTools().FindTool(kDrawClone));
    ASSERT_NE(clone, nullptr);
    const Gesture gestures[] = {
        {"clone-no-source: a stroke before a source, the alert names the chord",
         [&] { enter(c.toolbar()->otlTouchUpMode(), kModeNormal, nullptr, kDrawClone); }, QString(), {blue},
         [&]() -> std::string {
             if (!waitFor([&] { return !alerts.isEmpty(); }, kPatience))
                 return "no alert";
             return alerts.last().contains(QStringLiteral("Ctrl+Alt-click")) ? "" : "the alert says " + alerts.last().toStdString();
         }},
        {"clone-source: the clone source set", [] {}, kOptionChord, {red},
         [&]() -> std::string {
             if (!waitFor([&] { return clone->m_IsSelectedClone; }, kPatience))
                 return "no source chosen";
             return std::abs(clone->m_ClonePoint.x - red.x) < 3 && std::abs(clone->m_ClonePoint.y - red.y) < 3
                        ? ""
                        : "the source is elsewhere";
         }},
        {"clone-stroke: a stroke cloned", [&] { alerts.clear(); }, QString(), {blue},
         [&]() -> std::string {
             if (!waitFor([&] { return imagePixel(c.document(), blue).red() > 150; }, kPatience))
                 return "the stroke copied nothing: " + imagePixel(c.document(), blue).name().toStdString();
             return alerts.isEmpty() ? "" : "an alert: " + alerts.last().toStdString();
         }},
        {"freehand-select: a freehand selection",
         [&] { enter(c.toolbar()->otlLassoMode(), kModeLasso, c.sidebar()->otlFreehand, kDrawFreehand); }, QString(),
         box(50, 50, 1150, 750),
         [&]() -> std::string {
             return waitFor([&] { return (before = selectedPixels(c.document())) > 100000; }, kPatience) ? "" : "nothing selected";
         }},
        {"freehand-remove: freehand's remove drag", [] {}, kOptionChord, box(300, 100, 1000, 650),
         [&]() -> std::string {
             const bool shrunk = waitFor([&] { return selectedPixels(c.document()) < before; }, kPatience);
             before = selectedPixels(c.document());
             return shrunk ? "" : "the selection did not shrink from " + std::to_string(before);
         }},
        {"wand-remove: the wand's remove click", [&] { enter(nullptr, kModeLasso, c.sidebar()->otlMagicwand, kDrawMagicWand); },
         kOptionChord, {red},
         [&]() -> std::string {
             return waitFor([&] { return selectedPixels(c.document()) < before; }, kPatience)
                        ? ""
                        : "the selection did not shrink from " + std::to_string(before);
         }},
    };
    for (const Gesture& g : gestures) {
        SCOPED_TRACE(g.name);
        ASSERT_NO_FATAL_FAILURE(g.arrange());
        const QRect frame = window->frameGeometry();
        QList<QPoint> path;
        for (const FOLPoint& p : g.path)
            path << screenOf(view, p);
        ASSERT_TRUE(chordDrag(g.chord, path));
        EXPECT_EQ(g.check(), "");
        settle();
        EXPECT_EQ(window->frameGeometry(), frame) << "the document window moved";
        screenshot(QString::fromLatin1(g.name).section(':', 0, 0));
    }
}

// The menu keys act while a palette or the toolbar is the active window: undo and redo of a
// region drawn on the photo, of a value typed into the colour panel and of a clone stroke,
// each after a click on its panel where no control is, and Ctrl+S (Save As) from the sidebar
// and the colour panel, with
// the keys sent to the window that has them. The Edit menu
// was last opened when there was nothing to undo: the keys follow what can be done now.
TEST_F(EnhancementDesktop, TheMenuKeysActFromThePalettesAndTheToolbar)
{
    FOLMacEnhancementController c;
    ASSERT_NO_FATAL_FAILURE(startFramed(c));
    FOLDrawView* view = c.canvas();
    QMenuBar* bar = c.windowController()->menuBar();
    QAction* edit = nullptr;
    for (QAction* a : bar->actions())
        if (a->text() == FOLMac_Edtr_Alert::text("ID_MENU_EDITIMAGE"))
            edit = a;
    ASSERT_NE(edit, nullptr);
    click(bar, bar->actionGeometry(edit).center());
    ASSERT_TRUE(waitFor([&] { return edit->menu()->isVisible(); }, kPatience)) << "Edit did not open";
    settle();
    screenshot("edit-menu-nothing-to-undo");
    run("xdotool", {"key", "Escape"});
    ASSERT_TRUE(waitFor([&] { return !edit->menu()->isVisible(); }, kPatience)) << "Edit did not close";
    c.sidebar()->onRectangleSelected();
    view->onLButtonDown({}, FOLPoint{100, 100});
    view->onMouseDrag({}, FOLPoint{300, 250});
    view->onLButtonUp({}, FOLPoint{300, 250});
    ASSERT_EQ(c.document()->objectCount(), 1u);
    ASSERT_TRUE(view->canDoUndo());
    QString savePath;
    FOLMacEnhancementController::setSavePanel([&](const QString&, const QString&) { return savePath; });
    const auto noPanel = qScopeGuard([] { FOLMacEnhancementController::setSavePanel({}); });
    // The region chosen and made a correction region (the region and its correction layer): the
    // colour panel comes up, the photo edited.
    const auto correctTheRegion = [&] {
        view->select(c.document()->getObjects().back().get(), false);
        c.sidebar()->onConvertSelectionInEnhancementModeSelected();
        ASSERT_TRUE(waitFor([&] { return c.colourPanel()->isVisible() && stacking().contains(xid(c.colourPanel())); }, kPatience));
        ASSERT_TRUE(c.document()->isDocumentEdited());
        settle();
    };
    struct Case {
        const char* name;
        QWidget* window;
        QPoint at;      // a place of the window with no button
        QString keys;
        size_t objects; // what the document holds afterwards
        QWidget* spot = nullptr;            // else its middle is the place clicked
        std::function<void()> before = {};  // what the case needs first
        QString saves = {};                 // the file the keys save
        std::function<bool()> after = {};   // what else holds afterwards
    };
    // The brightness of the chosen correction region, typed into its field with the keyboard.
    const auto brightness = [&] {
        for (const CDrawObj* object : c.canvas()->m_selection())
            if (const CDrawPhoto* photo = object->correctionPhoto())
                return photo->m_nBrightness;
        return -1000;
    };
    const auto typeABrightness = [&] {
        FOLMac_Edtr_TextField* field = c.colourPanel()->field(3); // brightness
        ASSERT_EQ(brightness(), 0);
        clickAndSettle(field, field->rect().center());
        run("xdotool", {"key", "ctrl+a"});
        run("xdotool", {"type", "40"});
        run("xdotool", {"key", "Return"});
        ASSERT_TRUE(waitFor([&] { return brightness() == 40; }, kPatience)) << "the typed value was not applied";
    };
    // The photo: red in its upper left quarter, blue elsewhere. A blue spot cloned red with
    // the touch-up mode's brush, its source chosen with the second chord.
    const FOLPoint red{150, 100}, blue{900, 600};
    const auto cloneAStroke = [&] {
        FOLMac_Edtr_Alert::setAnswerer([](const QString&, const QStringList&) { return 1; }); // "No": the edits stay
        clickAndSettle(c.toolbar()->otlTouchUpMode(), c.toolbar()->otlTouchUpMode()->rect().center());
        ASSERT_TRUE(waitFor([&] { return GetTheTools().GetActiveTool() && GetTheTools().GetActiveTool()->mDrawAction() == kDrawClone; },
                            kPatience));
        ASSERT_TRUE(waitFor([&] { return c.touchUpPanel()->isVisible() && stacking().contains(xid(c.touchUpPanel())); }, kPatience));
        waitFor([] { return misplacedFrames().isEmpty(); }, 5000);
        settle();
        ASSERT_TRUE(chordDrag(kOptionChord, {screenOf(view, red)}));
        auto* clone = dynamic_cast<CCloneTool*>(GetTheTools().FindTool(kDrawClone));
        ASSERT_TRUE(waitFor([&] { return clone && clone->m_IsSelectedClone; }, kPatience)) << "no clone source";
        ASSERT_TRUE(chordDrag(QString(), {screenOf(view, blue)}));
        ASSERT_TRUE(waitFor([&] { return imagePixel(c.document(), blue).red() > 150; }, kPatience)) << "nothing cloned";
        settle();
    };
    QLabel* name = c.toolbar()->otlDocName();
    const QPoint onSidebar(c.sidebar()->width() / 2, c.sidebar()->height() - 8);
    const Case cases[] = {
        {"undo from the toolbar", c.toolbar(), name->mapTo(c.toolbar(), name->rect().center()), "ctrl+z", 0},
        {"redo from the sidebar", c.sidebar(), onSidebar, "ctrl+shift+z", 1},
        {"undo from the sidebar", c.sidebar(), onSidebar, "ctrl+z", 0},
        {"redo from the toolbar", c.toolbar(), name->mapTo(c.toolbar(), name->rect().center()), "ctrl+shift+z", 1},
        {"save from the sidebar", c.sidebar(), onSidebar, "ctrl+s", 1, nullptr, {}, dir.path() + "/from the sidebar.tlb"},
        {"save from the colour panel", c.colourPanel(), {}, "ctrl+s", 2, c.colourPanel()->findChild<QLabel*>(), correctTheRegion,
         dir.path() + "/from the colour panel.tlb"},
        // A value typed into a field and confirmed with Return, then a click on a label of
        // the panel: the keys undo and redo the value, once each, and the field follows.
        {"undo from the colour panel", c.colourPanel(), {}, "ctrl+z", 2, c.colourPanel()->findChild<QLabel*>(), typeABrightness,
         {}, [&] { return brightness() == 0 && c.colourPanel()->field(3)->text() == "0"; }},
        {"redo from the colour panel", c.colourPanel(), {}, "ctrl+shift+z", 2, c.colourPanel()->findChild<QLabel*>(), {}, {},
         [&] { return brightness() == 40 && c.colourPanel()->field(3)->text() == "40"; }},
        // A stroke of the clone brush, then a click on a label of the touch-up panel (the
        // touch-up mode keeps the corrections in the photo, not as regions).
        {"undo from the touch-up panel", c.touchUpPanel(), {}, "ctrl+z", 0, c.touchUpPanel()->findChild<QLabel*>(), cloneAStroke,
         {}, [&] { return imagePixel(c.document(), blue).red() < 150; }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        if (k.before)
            ASSERT_NO_FATAL_FAILURE(k.before());
        savePath = k.saves;
        clickAndSettle(k.window, k.spot ? k.spot->mapTo(k.window, k.spot->rect().center()) : k.at);
        ASSERT_TRUE(waitFor([&] { return activeWindow() == xid(k.window); }, kPatience)) << "the window did not take the keys";
        run("xdotool", {"key", k.keys});
        if (!k.saves.isEmpty()) {
            EXPECT_TRUE(waitFor([&] { return QFile::exists(k.saves); }, kPatience)) << "nothing saved";
            EXPECT_FALSE(c.document()->isDocumentEdited());
        }
        EXPECT_TRUE(waitFor([&] { return c.document()->objectCount() == k.objects; }, kPatience))
            << "the document holds " << c.document()->objectCount() << " objects";
        if (k.after)
            EXPECT_TRUE(waitFor(k.after, kPatience)) << "not undone or redone: the region's brightness is " << brightness()
                                                      << ", the photo's pixel " << imagePixel(c.document(), blue).name().toStdString();
        screenshot(QString::fromLatin1(k.name).replace(' ', '-'));
    }
}

// The document window minimised with its frame's button, on a desktop with no task bar to bring
// it back: the album designer handing the photo over again, as its Enhancement command does
// while the editor runs, brings the window back, active, with the work in it.
TEST_F(EnhancementDesktop, AMinimisedDocumentWindowComesBackWithTheNextHandOver)
{
    FOLMacEnhancementController c;
    ASSERT_NO_FATAL_FAILURE(startFramed(c));
    FOLMacEnhancementDrawWindowController* window = c.windowController();
    c.sidebar()->onRectangleSelected();
    c.canvas()->onLButtonDown({}, FOLPoint{100, 100});
    c.canvas()->onMouseDrag({}, FOLPoint{300, 250});
    c.canvas()->onLButtonUp({}, FOLPoint{300, 250});
    ASSERT_EQ(c.document()->objectCount(), 1u);
    // The document window and the toolbar, whose Back ends the work.
    const auto viewable = [&] {
        for (QWidget* w : {static_cast<QWidget*>(window), static_cast<QWidget*>(c.toolbar())})
            if (!run("xwininfo", {"-id", QString::number(xid(w))}).contains("IsViewable"))
                return false;
        return true;
    };
    const QPoint iconify =
        titleBarPoint(window->frameGeometry(), window->geometry().top(), static_cast<int>(FrameButton::Iconify));
    ASSERT_TRUE(liesWithin(xid(window), windowUnder(iconify))) << "the minimise button is covered";
    run("xdotool", moveTo(iconify) + QStringList{"click", "1"});
    ASSERT_TRUE(waitFor([&] { return !run("xwininfo", {"-id", QString::number(xid(window))}).contains("IsViewable"); }, kPatience))
        << "the window manager did not minimise";
    settle();

    ASSERT_TRUE(c.openHandedPhoto(photo));
    EXPECT_TRUE(waitFor([&] { return viewable() && activeWindow() == xid(window); }, kPatience))
        << "the document window or the toolbar stayed minimised";
    settle();
    screenshot("back-from-minimised");
    EXPECT_FALSE(window->windowState() & Qt::WindowMinimized);
    EXPECT_EQ(c.document()->objectCount(), 1u) << "the work went";
    EXPECT_EQ(misplacedFrames().toStdString(), "");
}

// The toolbar's Back and Save As buttons clicked with the pointer on an edited photo. Back asks
// whether to save in a question box titled with the program's name, with Yes, No and Cancel,
// answered here with the pointer too: Cancel keeps the windows and the work, No goes back
// without saving, Yes saves and goes back. Save As does not ask: it saves and stays. The
// document window's own close button, pressed on its frame, asks as Back does.
TEST_F(EnhancementDesktop, TheBackAndSaveAsButtonsAskWhatFitsAndEveryAnswerKeepsTheWork)
{
    int quits = 0;
    FOLMacEnhancementController::setQuitter([&] { ++quits; });
    QString savePath;
    FOLMacEnhancementController::setSavePanel([&](const QString&, const QString&) { return savePath; });
    const auto noPanel = qScopeGuard([] { FOLMacEnhancementController::setSavePanel({}); });
    const QString handOver = dir.path() + "/app/tempfile";
    const auto handedBack = [&] {
        QFile file(handOver);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    };
    enum class Road { Back, SaveAs, FrameClose };
    struct Case {
        const char* name;
        Road road;           // the toolbar's Back or Save As, or the document window frame's close
        const char* answer;  // the question's button pressed; none when no question is to come
        bool goesBack;
        bool saves;
    };
    const Case cases[] = {
        {"Back, Cancel", Road::Back, "Cancel", false, false},
        {"Back, No", Road::Back, "No", true, false},
        {"Back, Yes", Road::Back, "Yes", true, true},
        {"Save As", Road::SaveAs, nullptr, false, true},
        {"the frame's close, Cancel", Road::FrameClose, "Cancel", false, false},
        {"the frame's close, Yes", Road::FrameClose, "Yes", true, true},
    };
    int n = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Each case on the photo as handed over, edited with a region.
        QFile file(handOver);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(photo.toUtf8()) == photo.toUtf8().size());
        file.close();
        quits = 0;
        savePath = dir.path() + QStringLiteral("/saved %1.tlb").arg(++n);
        FOLMacEnhancementController c;
        ASSERT_NO_FATAL_FAILURE(startFramed(c));
        FOLDrawView* view = c.canvas();
        c.sidebar()->onRectangleSelected();
        view->onLButtonDown({}, FOLPoint{100, 100});
        view->onMouseDrag({}, FOLPoint{300, 250});
        view->onLButtonUp({}, FOLPoint{300, 250});
        ASSERT_TRUE(c.document()->isDocumentEdited());

        // The question runs its own event loop: a timer reads it from the screen and answers.
        QStringList questions;
        QPointer<QMessageBox> answered;
        QTimer poll;
        poll.setInterval(50);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || box == answered || !stacking().contains(xid(box)))
                return;
            answered = box;
            settle();
            QStringList buttons;
            QAbstractButton* wanted = nullptr;
            for (QAbstractButton* b : box->findChildren<QPushButton*>())
                if (b->isVisible()) {
                    buttons << b->text();
                    if (k.answer && b->text() == FOLMac_Edtr_Alert::text(QString::fromLatin1(k.answer)))
                        wanted = b;
                }
            questions << box->windowTitle() + " | " + box->informativeText() + " | " + buttons.join('/');
            EXPECT_EQ(box->icon(), QMessageBox::Question);
            screenshot(QStringLiteral("question-%1").arg(n));
            // Only the first question is answered as the case says; one more is never left waiting.
            if (wanted && questions.size() == 1)
                click(wanted, wanted->rect().center());
            else
                box->reject();
        });
        poll.start();
        if (k.road == Road::FrameClose) {
            QWidget* window = c.windowController();
            const QPoint at = titleBarPoint(window->frameGeometry(), window->geometry().top(), static_cast<int>(FrameButton::Close));
            ASSERT_TRUE(liesWithin(xid(window), windowUnder(at))) << "the close button is covered";
            run("xdotool", moveTo(at) + QStringList{"click", "1"});
        } else {
            FOLuBitmapButton* button = k.road == Road::Back ? c.toolbar()->otlBack() : c.toolbar()->otlSaveAs();
            clickAndSettle(button, button->rect().center());
        }
        if (k.answer)
            EXPECT_TRUE(waitFor([&] { return !questions.isEmpty(); }, kPatience)) << "nothing was asked";
        waitFor([&] { return k.goesBack ? c.hasTerminated() : (!k.saves || QFile::exists(savePath)); }, kPatience);
        ASSERT_TRUE(waitFor([&] { return !QApplication::activeModalWidget(); }, kPatience)) << "the question stayed";
        poll.stop();
        settle();
        const QString yesNoCancel = QStringList{FOLMac_Edtr_Alert::text("Yes"), FOLMac_Edtr_Alert::text("No"),
                                                FOLMac_Edtr_Alert::text("Cancel")}.join('/');
        if (k.answer)
            EXPECT_EQ(questions, QStringList{"Deduzizivuz | " + FOLMac_Edtr_Alert::text("IDS_BACK_MSG") + " | " + yesNoCancel});
        else
            EXPECT_EQ(questions, QStringList{}) << "Save As asked";
        EXPECT_EQ(c.hasTerminated(), k.goesBack);
        EXPECT_EQ(quits, k.goesBack ? 1 : 0);
        EXPECT_EQ(QFile::exists(savePath), k.saves);
        EXPECT_EQ(handedBack(), k.saves ? savePath : photo) << "the wrong picture is handed back";
        if (!k.goesBack) {
            // The work and the windows stay.
            EXPECT_EQ(c.document()->objectCount(), 1u);
            EXPECT_EQ(c.document()->isDocumentEdited(), !k.saves);
            EXPECT_TRUE(c.windowController()->isVisible() && stacking().contains(xid(c.windowController())));
            EXPECT_TRUE(c.toolbar()->isVisible());
        }
    }
}

namespace {

// The editor on the smallest screen it is made for.
class EnhancementSmallDesktop : public EnhancementDesktop {
protected:
    QString screenSize() const override { return QStringLiteral("1024x768x24"); }
};

} // namespace

// The window manager's maximise (a double click on the title bar, and the frame's maximise
// button pressed with the pointer), the sidebar's Correct, which brings the colour panel, and
// View > Show Palette settle the frames without fitting the picture again: the zoom, the place
// shown and the work stay, and every frame, the colour panel's with its number fields included,
// lies on the screen. A maximised document window would lie under the
// toolbar and the sidebar, its title and menu bar out of reach: it keeps its place beside them.
TEST_F(EnhancementSmallDesktop, TheFramesSettleAndKeepTheView)
{
    FOLMacEnhancementController c;
    ASSERT_NO_FATAL_FAILURE(startFramed(c));
    FOLMacEnhancementDrawWindowController* window = c.windowController();
    FOLDrawView* view = c.canvas();
    for (int i = 0; i < 2; ++i) {
        clickAndSettle(c.toolbar()->otlZoomIn(), c.toolbar()->otlZoomIn()->rect().center());
        settle();
    }
    ASSERT_TRUE(waitFor([&] { return view->mZoomScale() > 0; }, kPatience));
    // Away from the corner, so that a view put back to its start shows.
    QScrollBar* across = view->clipView()->horizontalScrollBar();
    QScrollBar* down = view->clipView()->verticalScrollBar();
    ASSERT_GT(across->maximum(), 0) << "the picture fits; nothing to scroll";
    ASSERT_GT(down->maximum(), 0) << "the picture fits; nothing to scroll";
    across->setValue(across->maximum() / 2);
    down->setValue(down->maximum() / 2);
    settle();
    // A region drawn and chosen, for Correct.
    c.sidebar()->onRectangleSelected();
    view->onLButtonDown({}, FOLPoint{100, 100});
    view->onMouseDrag({}, FOLPoint{300, 250});
    view->onLButtonUp({}, FOLPoint{300, 250});
    view->select(c.document()->getObjects().back().get(), false);
    auto titleBar = [&] {
        const QRect frame = window->frameGeometry();
        return QPoint(frame.center().x(), frame.top() + (window->geometry().top() - frame.top()) / 2);
    };
    const QRect laidOut = window->frameGeometry();
    const auto keptItsPlace = [&] { return !window->isMaximized() && window->frameGeometry() == laidOut; };
    // View > Show Palette from the document window's menu bar, with the pointer.
    const auto showPalette = [&] {
        QMenuBar* bar = window->menuBar();
        QAction* viewMenu = nullptr;
        for (QAction* a : bar->actions())
            if (a->text() == FOLMac_Edtr_Alert::text("ID_MENU_ENHANCEMENT_VIEW"))
                viewMenu = a;
        ASSERT_NE(viewMenu, nullptr);
        click(bar, bar->actionGeometry(viewMenu).center());
        ASSERT_TRUE(waitFor([&] { return viewMenu->menu()->isVisible(); }, kPatience)) << "View did not open";
        settle();
        QAction* palette = viewMenu->menu()->findChild<QAction*>(QStringLiteral("showPalette"));
        ASSERT_NE(palette, nullptr);
        click(viewMenu->menu(), viewMenu->menu()->actionGeometry(palette).center());
    };
    struct Step {
        const char* name;
        std::function<void()> act;
        std::function<bool()> done;
        bool keepsItsPlace;
        size_t adds = 0;  // the objects the step adds to the work (Correct: the correction layer)
    };
    // The window manager's answer may be undone at once: it is counted, not looked for.
    struct StateChanges : QObject {
        int count = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            count += event->type() == QEvent::WindowStateChange;
            return false;
        }
    } changes;
    window->installEventFilter(&changes);
    const auto doubleClickTitle = [&] {
        const int before = changes.count;
        run("xdotool", moveTo(titleBar()) + QStringList{"click", "--repeat", "2", "--delay", "80", "1"});
        ASSERT_TRUE(waitFor([&] { return changes.count > before; }, kPatience)) << "the window manager did not maximise";
    };
    // The maximise button of the frame, pressed with the pointer.
    const auto pressMaximise = [&] {
        const int before = changes.count;
        const QPoint at =
            titleBarPoint(window->frameGeometry(), window->geometry().top(), static_cast<int>(FrameButton::Maximise));
        ASSERT_TRUE(liesWithin(xid(window), windowUnder(at))) << "the maximise button is covered";
        run("xdotool", moveTo(at) + QStringList{"click", "1"});
        ASSERT_TRUE(waitFor([&] { return changes.count > before; }, kPatience)) << "the window manager did not maximise";
    };
    const Step steps[] = {
        {"maximise", doubleClickTitle, keptItsPlace, true},
        {"palette", showPalette, [&] { return !c.windowController()->menuBar()->activeAction(); }, true},
        {"maximise-again", doubleClickTitle, keptItsPlace, true},
        {"maximise-button", pressMaximise, keptItsPlace, true},
        {"correct", [&] { clickAndSettle(c.sidebar()->otlConvSelE, c.sidebar()->otlConvSelE->rect().center()); },
         [&] { return c.colourPanel()->isVisible() && stacking().contains(xid(c.colourPanel())); }, false, 1},
        {"palette-with-panel", showPalette, [&] { return !c.windowController()->menuBar()->activeAction(); }, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        const ViewState before = viewOf(view);
        const size_t objects = c.document()->objectCount();
        ASSERT_NO_FATAL_FAILURE(s.act());
        EXPECT_TRUE(waitFor(s.done, kPatience));
        waitFor([] { return misplacedFrames().isEmpty(); }, 5000);
        settle();
        screenshot(QStringLiteral("small-%1").arg(QString::fromLatin1(s.name)));
        if (s.keepsItsPlace)
            EXPECT_TRUE(keptItsPlace()) << "the document window lies at (" << window->frameGeometry().x() << ", "
                                        << window->frameGeometry().y() << "), " << window->frameGeometry().width() << " x "
                                        << window->frameGeometry().height();
        // The place shown stays where the scroll range still reaches it.
        const ViewState after = viewOf(view);
        const ViewState kept{before.zoom, std::min(before.scrollX, across->maximum()), std::min(before.scrollY, down->maximum())};
        EXPECT_FLOAT_EQ(after.zoom, kept.zoom) << "now " << text(after) << ", was " << text(before);
        EXPECT_EQ(after.scrollX, kept.scrollX) << "now " << text(after) << ", was " << text(before);
        EXPECT_EQ(after.scrollY, kept.scrollY) << "now " << text(after) << ", was " << text(before);
        EXPECT_EQ(misplacedFrames().toStdString(), "");
        EXPECT_EQ(c.document()->objectCount(), objects + s.adds) << "the work changed";
        EXPECT_TRUE(c.document()->isDocumentEdited());
    }
    // The colour panel's number fields lie on the screen.
    const QRect screen = window->screen()->availableGeometry();
    for (int i = 0; i < 9; ++i)
        if (QWidget* field = c.colourPanel()->field(i))
            EXPECT_TRUE(screen.contains(QRect(field->mapToGlobal(QPoint(0, 0)), field->size()))) << "field " << i;
    window->removeEventFilter(&changes);
}

// An open pen path (the pen is the tool the editor starts with) made by real clicks on the
// photo ends with a real Escape typed to the document window, and with a real click on a
// side button, which then does what it says: the path is dropped and the palettes take
// input again.
TEST_F(EnhancementDesktop, AnOpenPenPathEndsWithARealEscapeOrSideButton)
{
    FOLMacEnhancementController c;
    ASSERT_NO_FATAL_FAILURE(startFramed(c));
    FOLMacEnhancementSidebarController& side = *c.sidebar();
    auto activeTool = [] { return GetTheTools().GetActiveTool() ? GetTheTools().GetActiveTool()->mDrawAction() : -1; };
    const QPoint middle = c.canvas()->clipView()->viewport()->rect().center();
    const struct {
        const char* name;
        std::function<void()> end;
        int tool; // the tool afterwards
    } cases[] = {
        {"Escape", [] { run("xdotool", {"key", "Escape"}); }, int(kDrawSelect)},
        {"the rectangle button", [&] { clickAndSettle(side.otlRectangle, side.otlRectangle->rect().center()); }, int(kDrawRect)},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        if (activeTool() != kDrawPen)
            clickAndSettle(side.otlPen, side.otlPen->rect().center());
        ASSERT_EQ(activeTool(), kDrawPen);
        const size_t before = c.document()->objectCount();
        clickKeepsTheView(c, middle, "the first node");
        clickKeepsTheView(c, middle + QPoint(60, 10), "the second node");
        ASSERT_TRUE(c.isCaptured());
        k.end();
        EXPECT_TRUE(waitFor([&] { return !c.isCaptured() && activeTool() == k.tool; }, kPatience))
            << "the path is still open, the tool " << activeTool();
        EXPECT_FALSE(FOLuBitmapButton::inputBlocked());
        EXPECT_EQ(c.document()->objectCount(), before);
    }
}
