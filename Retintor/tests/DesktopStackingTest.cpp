// The editor on a real X11 desktop (Xvfb and openbox, started and ended by the test).
#include "FOLMac_Edtr_Alert.h"
#include "FOLMac_Edtr_Controller.h"
#include "FOLMac_Edtr_Controls.h"
#include "FOLMac_Edtr_Document.h"
#include "FOLMac_Edtr_DrawWindowCtrller.h"
#include "FOLMac_Edtr_Geometry.h"
#include "FOLMac_Edtr_ImageView.h"
#include "FOLMac_Edtr_Toolbar.h"
#include "FOLuBitmapButton.h"
#include "support/TestApplication.h"
#include "support/XDesktop.h"
#include "support/XTaskBar.h"

#include "FOLApplicationFolder.h"
#include "FOLStringTable.h"
#include "FOLXAtom.h"
#include "TECustomSlider.h"

#include <QAbstractNativeEventFilter>
#include <QColor>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QScopeGuard>
#include <QPushButton>

#include <atomic>
#include <cstring>
#include <functional>
#include <optional>
#include <memory>
#include <vector>
#include <gtest/gtest.h>

#include <unistd.h>

namespace {

using XDesktop::click;
using XDesktop::Desktop;
using XDesktop::FrameButton;
using XDesktop::run;
using XDesktop::settle;
using XDesktop::stacking;
using XDesktop::waitFor;

// An application folder in `dir` with the installed texts and button pictures (for the
// screenshots), made the editor's own.
QString installApplicationFolder(const QTemporaryDir& dir)
{
    const QString app = dir.path() + "/app";
    for (const QString& sub : {QString("/Resources"), QString("/Resources/RetintorIcons")}) {
        QDir().mkpath(app + sub);
        for (const QString& f : QDir(QString(FOL_TEST_APP_DIR) + sub).entryList(QDir::Files))
            QFile::copy(QString(FOL_TEST_APP_DIR) + sub + "/" + f, app + sub + "/" + f);
    }
    FOLSetApplicationFolder(app.toStdString());
    FOLStringTable::resetShared();
    return app;
}

// The application folder in `dir`, with the editor's settings kept there too, away from
// the user's own.
QString installWithSettings(const QTemporaryDir& dir)
{
    qputenv("XDG_CONFIG_HOME", (dir.path() + "/config").toUtf8());
    // The settings' folder is read once a process: a later test's must be told.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path() + "/config");
    return installApplicationFolder(dir);
}

// A plain photo in `dir`: its path, empty when it could not be written.
QString writePhoto(const QTemporaryDir& dir)
{
    const QString path = dir.path() + "/photo.png";
    QImage image(480, 320, QImage::Format_RGB888);
    image.fill(QColor(90, 120, 160));
    return image.save(path) ? path : QString();
}

// Plain photos in `dir`, one of each colour, named `stem` and their number from 1: their
// paths, none when one could not be written.
QStringList writePhotos(const QTemporaryDir& dir, const QString& stem, const std::vector<QColor>& colours)
{
    QStringList photos;
    for (const QColor& colour : colours) {
        photos << dir.path() + QString("/%1%2.png").arg(stem).arg(photos.size() + 1);
        QImage image(480, 320, QImage::Format_RGB888);
        image.fill(colour);
        if (!image.save(photos.back()))
            return {};
    }
    return photos;
}

// One test's X server and window manager, and the test's application on them: the application
// talks to this server alone and ends before it (an application kept for the next test would
// talk to a server that is gone).
struct OwnDesktop {
    // What the test's windows left to be deleted later goes before the application does.
    ~OwnDesktop()
    {
        if (application)
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    Desktop desktop;
    std::unique_ptr<QApplication> application;
};

// Starts the desktop and this program on it: why the test cannot run there, or nothing.
QString startOnDesktop(OwnDesktop& own)
{
    if (QString why = own.desktop.start(); !why.isEmpty())
        return why;
    qputenv("QT_QPA_PLATFORM", "xcb");
    TestApplicationFolders();
    static int argc = 1;
    static char name[] = "Retintor";
    static char* argv[] = {name, nullptr};
    own.application = std::make_unique<QApplication>(argc, argv);
    return QString();
}

// As startOnDesktop, with xmessage there to stand in for the album designer.
QString startBesideTheDesigner(OwnDesktop& desktop)
{
    if (QString why = startOnDesktop(desktop); !why.isEmpty())
        return why;
    if (QStandardPaths::findExecutable("xmessage").isEmpty())
        return QStringLiteral("xmessage missing");
    return QString();
}

TEST(DesktopStacking, PhotoWindowStaysAboveTheBackgroundThroughClicks)
{
    OwnDesktop desktop;
    if (const QString why = startOnDesktop(desktop); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");

    QTemporaryDir dir;
    const QString app = installApplicationFolder(dir);
    FOLMac_Edtr_Alert::setAnswerer([](const QString&, const QStringList&) { return 1; });
    const QString photo = dir.path() + "/photo.png";
    {
        QImage image(1200, 800, QImage::Format_RGB888);
        image.fill(QColor(90, 120, 160));
        QPainter painter(&image);
        painter.fillRect(0, 0, 600, 400, QColor(220, 40, 30));
        painter.end();
        ASSERT_TRUE(image.save(photo));
    }

    FOLMac_Edtr_Controller controller;
    ASSERT_TRUE(controller.start(true));
    ASSERT_TRUE(controller.openFile(photo));
    QWidget* background = controller.backgroundWindow();
    QWidget* window = controller.currentDocument()->windowController();
    const quint64 bkId = background->winId(), photoId = window->winId();
    auto photoAbove = [&] {
        const QList<quint64> ids = stacking();
        return ids.contains(bkId) && ids.contains(photoId) && ids.indexOf(photoId) > ids.indexOf(bkId);
    };
    ASSERT_TRUE(waitFor(photoAbove, XDesktop::kPatience)) << "the photo window never came up";
    settle();

    // The photo window's frame, title bar included, lies below the toolbar's.
    // (The window manager frames the toolbar a moment after it appears; the windows follow.)
    EXPECT_TRUE(waitFor([&] { return window->frameGeometry().top() > controller.toolbar()->frameGeometry().bottom(); },
                        XDesktop::kPatience))
        << window->frameGeometry().top() << " " << controller.toolbar()->frameGeometry().bottom();

    // The Manual tab.
    QTabBar* outer = controller.outerTabs()->tabBar();
    click(outer, outer->tabRect(1).center());
    ASSERT_TRUE(waitFor([&] { return controller.outerTabs()->currentIndex() == 1; }, XDesktop::kPatience));
    settle();
    EXPECT_TRUE(photoAbove()) << "after the Manual tab";

    // The colour page and its first slider.
    QTabBar* inner = controller.innerTabs()->tabBar();
    click(inner, inner->tabRect(2).center());
    ASSERT_TRUE(waitFor([&] { return controller.innerTabs()->currentIndex() == 2; }, XDesktop::kPatience));
    TECustomSlider* slider = controller.rgbControl()->slider(0);
    click(slider, QPoint(slider->width() * 3 / 4, slider->height() / 2));
    ASSERT_TRUE(waitFor([&] { return slider->value() != 0; }, XDesktop::kPatience));
    settle();
    EXPECT_TRUE(photoAbove()) << "after the slider";

    // The Window menu, then its Levels item.
    auto* bar = background->findChild<QMenuBar*>();
    ASSERT_NE(bar, nullptr);
    QAction* windowMenu = nullptr;
    for (QAction* a : bar->actions())
        if (a->text() == FOLMac_Edtr_Alert::text("Window"))
            windowMenu = a;
    ASSERT_NE(windowMenu, nullptr);
    click(bar, bar->actionGeometry(windowMenu).center());
    QMenu* menu = windowMenu->menu();
    ASSERT_TRUE(waitFor([&] { return menu->isVisible(); }, XDesktop::kPatience));
    click(menu, menu->actionGeometry(menu->actions().at(0)).center());
    ASSERT_TRUE(waitFor([&] { return controller.innerTabs()->currentIndex() == 0; }, XDesktop::kPatience));
    settle();
    EXPECT_TRUE(photoAbove()) << "after the menu";

    // A click on the background's empty part raises it, and still not over the photo.
    click(background, QPoint(background->width() - 20, background->height() - 20));
    settle();
    EXPECT_TRUE(photoAbove()) << "after a click on the background";

    QGuiApplication::primaryScreen()->grabWindow(0).save("desktop-stacking.png");
    controller.toolbar()->grab().save("desktop-toolbar.png");
    window->grab().save("desktop-photo-window.png");
    const QRect column(0, 0, 320, background->height());
    controller.outerTabs()->setCurrentIndex(0);
    background->grab(column).save("desktop-page-auto.png");
    const char* pages[] = {"levels", "curve", "color"};
    for (int i = 0; i < 3; ++i) {
        controller.outerTabs()->setCurrentIndex(1);
        controller.innerTabs()->setCurrentIndex(i);
        background->grab(column).save(QString("desktop-page-%1.png").arg(pages[i]));
    }

    // The menu's keys work from the photo window, which has no menu bar of its own.
    const QString saved = dir.path() + "/saved.tlb";
    FOLMac_Edtr_Document::setSavePanel([&](const QString&, const QString&) { return saved; });
    click(window, QPoint(window->width() / 2, 10));
    ASSERT_TRUE(waitFor([&] { return window->isActiveWindow(); }, XDesktop::kPatience));
    run("xdotool", {"key", "--clearmodifiers", "ctrl+s"});
    EXPECT_TRUE(waitFor([&] { return QFile::exists(saved); }, XDesktop::kPatience)) << "Ctrl+S";
    // Close follows its menu: disabled while one photo is open, it closes one of two.
    run("xdotool", {"key", "--clearmodifiers", "ctrl+w"});
    settle();
    EXPECT_EQ(controller.documents().size(), 1u) << "Ctrl+W closed the only photo, whose Close is disabled";
    const QString second = dir.path() + "/second.png";
    ASSERT_TRUE(QImage(photo).save(second));
    ASSERT_TRUE(controller.openFile(second));
    QWidget* secondWindow = controller.currentDocument()->windowController();
    ASSERT_TRUE(waitFor([&] { return secondWindow->isVisible() && secondWindow->isActiveWindow(); }, XDesktop::kPatience));
    run("xdotool", {"key", "--clearmodifiers", "ctrl+w"});
    EXPECT_TRUE(waitFor([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return controller.documents().size() == 1u;
    }, XDesktop::kPatience)) << "Ctrl+W";
    FOLMac_Edtr_Document::setSavePanel(nullptr);
    FOLMac_Edtr_Alert::setAnswerer(nullptr);
    FOLStringTable::resetShared();
}


// The top-level menu of the background window's menu bar with the given title key.
QAction* menuTitle(QWidget* background, const char* key)
{
    auto* bar = background->findChild<QMenuBar*>();
    for (QAction* a : bar ? bar->actions() : QList<QAction*>())
        if (a->text() == FOLMac_Edtr_Alert::text(key))
            return a;
    return nullptr;
}

QAction* menuItem(QAction* title, const char* key)
{
    for (QAction* a : title->menu()->actions())
        if (a->text() == FOLMac_Edtr_Alert::text(key))
            return a;
    return nullptr;
}

// Whether the X server has the widget's own window (or its frame) under the point.
bool underPointer(QWidget* w, QPoint local)
{
    const quint64 under = XDesktop::windowUnder(w->mapToGlobal(local));
    return under == XDesktop::xid(w)
        || run("xwininfo", {"-tree", "-id", QString::number(under)}).contains(QString("0x%1 ").arg(XDesktop::xid(w), 0, 16));
}

// A menu title of the background window's bar opened with the pointer, a point of a window's
// title bar and a click there (below).
QString openWithPointer(QMenuBar* bar, QAction* title);
QPoint titleBarPoint(const QWidget* w, int fromRight);
void clickAt(QPoint at, int clicks = 1, int mouseButton = 1);

// Hands photos over as the album designer does: one path a line in "EdtrTempfile".
void handOver(const QString& app, const QStringList& photos)
{
    QFile file(app + "/EdtrTempfile");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    for (const QString& p : photos)
        file.write(p.toUtf8() + '\n');
}

// Three handed-over photos on a desktop: Close All, the third window's title bar, the menus
// and pages after Tile and Cascade, and the keyboard's zoom, each reached with the pointer
// and the keys.
TEST(DesktopStacking, ThreePhotosCloseAllTileAndCascadeLeaveEverythingReachable)
{
    OwnDesktop desktop;
    if (const QString why = startOnDesktop(desktop); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");

    QTemporaryDir dir;
    const QString app = installWithSettings(dir);
    FOLMac_Edtr_Alert::setAnswerer([](const QString&, const QStringList&) { return 0; });
    const QStringList photos = writePhotos(dir, "photo", {{90, 120, 160}, {130, 120, 160}, {170, 120, 160}});
    ASSERT_FALSE(photos.isEmpty());

    handOver(app, photos);
    FOLMac_Edtr_Controller controller;
    ASSERT_TRUE(controller.start(true));
    ASSERT_EQ(controller.documents().size(), 1u);
    ASSERT_EQ(controller.fileList().size(), 3);
    QWidget* background = controller.backgroundWindow();
    auto deleted = [&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return true;
    };
    ASSERT_TRUE(waitFor([&] { return controller.currentDocument()->windowController()->isVisible(); }, XDesktop::kPatience));
    settle();

    // File > Close All, with the pointer: one press, no photo read on the way.
    QAction* file = menuTitle(background, "ID_MENU_EDIT_FILE");
    ASSERT_NE(file, nullptr);
    auto* bar = background->findChild<QMenuBar*>();
    click(bar, bar->actionGeometry(file).center());
    ASSERT_TRUE(waitFor([&] { return file->menu()->isVisible(); }, XDesktop::kPatience));
    click(file->menu(), file->menu()->actionGeometry(menuItem(file, "ID_MENU_EDIT_CLOSEALL")).center());
    EXPECT_TRUE(waitFor([&] { return deleted() && controller.documents().empty(); }, XDesktop::kPatience))
        << controller.documents().size() << " photos still open";
    EXPECT_TRUE(controller.fileList().isEmpty()) << controller.fileList().join(", ").toStdString();
    EXPECT_EQ(controller.recentDocuments(), QStringList{photos[0]}) << "a listed photo was read";
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(qobject_cast<FOLMac_Edtr_DrawWindowCtrller*>(w) && w->isVisible()) << "a photo window is shown";

    // The three handed over one after another: three photo windows.
    for (const QString& photo : photos) {
        handOver(app, {photo});
        controller.activate({});
    }
    ASSERT_EQ(controller.documents().size(), 3u);
    QWidget* third = controller.documents().back()->windowController();
    ASSERT_TRUE(waitFor([&] { return third->isVisible() && third->frameGeometry().height() > third->height(); },
                        XDesktop::kPatience));
    settle();
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_TRUE(waitFor([&] {
        return third->frameGeometry().top() > controller.toolbar()->frameGeometry().bottom()
            && screen.contains(third->frameGeometry());
    }, XDesktop::kPatience)) << "third frame top " << third->frameGeometry().top() << ", toolbar ends at "
                             << controller.toolbar()->frameGeometry().bottom();
    QGuiApplication::primaryScreen()->grabWindow(0).save("desktop-three-photos.png");
    {
        // Its title bar moves it.
        const QRect frame = third->frameGeometry();
        const QPoint grip(frame.center().x(), frame.top() + (third->geometry().top() - frame.top()) / 2);
        const QPoint before = third->pos();
        run("xdotool", {"mousemove", QString::number(grip.x()), QString::number(grip.y()), "mousedown", "1"});
        run("xdotool", {"mousemove", QString::number(grip.x() - 40), QString::number(grip.y() + 30)});
        run("xdotool", {"mousemove", QString::number(grip.x() - 60), QString::number(grip.y() + 40), "mouseup", "1"});
        // (The window manager may hold it a few points at another window's edge.)
        EXPECT_TRUE(waitFor([&] { return third->x() < before.x() - 40 && third->y() > before.y() + 25; }, XDesktop::kPatience))
            << "the title bar did not move the window: " << third->x() << "," << third->y();
    }

    // After Tile and after Cascade, with three photos and then two, the menus and the pages
    // answer the pointer.
    QAction* modules = menuTitle(background, "ID_MENU_EDIT_MODULES");
    QAction* window = menuTitle(background, "Window");
    QAction* help = menuTitle(background, "ID_MENU_EDIT_HELP");
    ASSERT_TRUE(modules && window && help);
    QTabBar* outer = controller.outerTabs()->tabBar();
    auto reachable = [&](const std::string& when) {
        settle();
        for (QAction* title : {file, modules, window, help}) {
            const QPoint at = bar->actionGeometry(title).center();
            if (!underPointer(bar, at)) {
                ADD_FAILURE() << when << ": " << title->text().toStdString() << " is covered";
                continue;
            }
            click(bar, at);
            EXPECT_TRUE(waitFor([&] { return title->menu()->isVisible(); }, XDesktop::kPatience)) << when;
            run("xdotool", {"key", "Escape"});
            EXPECT_TRUE(waitFor([&] { return !title->menu()->isVisible(); }, XDesktop::kPatience)) << when;
        }
        for (int tab : {1, 0}) {
            const QPoint at = outer->tabRect(tab).center();
            if (!underPointer(outer, at)) {
                ADD_FAILURE() << when << ": page tab " << tab << " is covered";
                continue;
            }
            click(outer, at);
            EXPECT_TRUE(waitFor([&] { return controller.outerTabs()->currentIndex() == tab; }, XDesktop::kPatience))
                << when;
        }
        for (const auto& d : controller.documents()) {
            const QRect f = d->windowController()->frameGeometry();
            EXPECT_TRUE(screen.contains(f) && f.top() > controller.toolbar()->frameGeometry().bottom())
                << when << ": a photo frame at " << f.x() << "," << f.y() << " " << f.width() << "x" << f.height();
        }
    };
    for (int count : {3, 2}) {
        for (const char* layout : {"Tile", "Cascade"}) {
            menuItem(window, layout)->trigger();
            reachable(std::string(layout) + " with " + std::to_string(count));
            QGuiApplication::primaryScreen()->grabWindow(0).save(
                QString("desktop-%1-%2.png").arg(QString(layout).toLower()).arg(count));
        }
        controller.onClose();
        waitFor([&] { return deleted() && controller.documents().size() == static_cast<size_t>(count - 1); },
                XDesktop::kPatience);
    }

    // The keyboard's zoom, in the photo window that has the keys.
    FOLMac_Edtr_DrawWindowCtrller* last = controller.currentDocument()->windowController();
    click(last, QPoint(last->width() / 2, 10));
    ASSERT_TRUE(waitFor([&] { return last->isActiveWindow(); }, XDesktop::kPatience));
    const float fitted = last->graphicView()->getZoomRatio();
    run("xdotool", {"key", "--clearmodifiers", "ctrl+equal"});
    EXPECT_TRUE(waitFor([&] { return last->graphicView()->getZoomRatio() > fitted * 1.2f; }, XDesktop::kPatience))
        << "Ctrl+=";
    run("xdotool", {"key", "--clearmodifiers", "ctrl+minus", "ctrl+minus"});
    EXPECT_TRUE(waitFor([&] { return last->graphicView()->getZoomRatio() < fitted * 0.9f; }, XDesktop::kPatience))
        << "Ctrl+-";
    // One zoom: the after side's own buttons go on from where the keys left it.
    EXPECT_NEAR(last->rightZoom(), last->graphicView()->getZoomRatio(), 1e-4);

    // The close button of the toolbar's frame puts it away, and Window > Tile brings it back,
    // with its zoom and the Cancel of a running preset.
    {
        QWidget* toolbar = controller.toolbar();
        const quint64 id = XDesktop::xid(toolbar);
        clickAt(titleBarPoint(toolbar, static_cast<int>(FrameButton::Close)));
        ASSERT_TRUE(waitFor([&] { return !toolbar->isVisible() && !stacking().contains(id); }, XDesktop::kPatience))
            << "the frame's close button left the toolbar";
        settle();
        ASSERT_EQ(openWithPointer(bar, window).toStdString(), "");
        click(window->menu(), window->menu()->actionGeometry(menuItem(window, "Tile")).center());
        EXPECT_TRUE(waitFor([&] { return toolbar->isVisible() && stacking().contains(XDesktop::xid(toolbar)); }, XDesktop::kPatience))
            << "Window > Tile left the toolbar away";
    }
    FOLMac_Edtr_Alert::setAnswerer(nullptr);
    FOLStringTable::resetShared();
}

QPoint titleBarPoint(const QWidget* w, int fromRight)
{
    return XDesktop::titleBarPoint(w->frameGeometry(), w->geometry().top(), fromRight);
}

void clickAt(QPoint at, int clicks, int mouseButton)
{
    run("xdotool", {"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "--repeat",
                    QString::number(clicks), "--delay", "80", QString::number(mouseButton)});
}

void pressFrameButton(const QWidget* w, FrameButton button, int mouseButton = 1)
{
    clickAt(titleBarPoint(w, static_cast<int>(button)), 1, mouseButton);
}

bool near(const QRect& a, const QRect& b, int slack = 4)
{
    return std::abs(a.left() - b.left()) <= slack && std::abs(a.top() - b.top()) <= slack
        && std::abs(a.right() - b.right()) <= slack && std::abs(a.bottom() - b.bottom()) <= slack;
}

QString frameText(const QRect& r)
{
    return QString("(%1, %2, %3 x %4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// Another program's window over the whole screen, standing for the album designer that hands
// the photos over; or another program (a plain X client) with the title and the place given.
struct OtherProgram : XDesktop::OtherProgram {
    explicit OtherProgram(const QString& title = "AlbumDesigner", const QString& geometry = "1240x960+10+30")
        : XDesktop::OtherProgram(title, geometry, title == "AlbumDesigner" ? "The album designer" : title)
    {
    }
};

// Whether the other program's window lies above the given one of this program.
bool otherAbove(quint64 other, const QWidget* w)
{
    const QList<quint64> ids = stacking();
    return ids.indexOf(other) > ids.indexOf(XDesktop::xid(w));
}

// A menu title of the background window's bar opened with the pointer, and closed again:
// empty when it opened; otherwise why not.
QString openWithPointer(QMenuBar* bar, QAction* title)
{
    const QPoint at = bar->actionGeometry(title).center();
    if (!waitFor([&] { return underPointer(bar, at); }, XDesktop::kPatience))
        return title->text() + " is covered by another window";
    click(bar, at);
    if (!waitFor([&] { return title->menu()->isVisible(); }, XDesktop::kPatience))
        return title->text() + " did not open";
    return QString();
}

void closeMenu(QAction* title)
{
    run("xdotool", {"key", "Escape"});
    waitFor([&] { return !title->menu()->isVisible(); }, XDesktop::kPatience);
}

// Three photos handed over one after another while the album designer is in front: after
// each hand-over the whole editor is in front, and its Window menu answers the pointer. A
// photo minimised by its frame's "_" leaves the menus, the pages and the other photos; a
// hand-over, Next and an activation bring back what was minimised; maximise (button or title
// double-click) zooms the photo below the toolbar and right of the pages and a second one
// restores it; the toolbar offers no "_", comes back when the window manager minimises it
// anyway, and the Cancel of a running preset is there, also by Escape.
TEST(DesktopStacking, HandOversMinimiseAndMaximiseLeaveEveryWindowReachable)
{
    OwnDesktop desktop;
    if (const QString why = startBesideTheDesigner(desktop); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");

    QTemporaryDir dir;
    const QString app = installWithSettings(dir);
    ASSERT_TRUE(QFile::copy(QString(FOL_TEST_APP_DIR) + "/OSTREL_EDITOR_PC_CONFIG.txt", app + "/OSTREL_EDITOR_PC_CONFIG.txt"));
    FOLMac_Edtr_Alert::setAnswerer([](const QString&, const QStringList&) { return 0; });
    const QStringList photos = writePhotos(dir, "handed", {{60, 140, 200}, {120, 140, 150}, {180, 140, 100}});
    ASSERT_FALSE(photos.isEmpty());

    OtherProgram designer;
    ASSERT_NE(designer.id(), 0u) << "the album designer's stand-in did not come up";
    FOLMac_Edtr_Controller controller;
    ASSERT_TRUE(controller.start(true));
    QWidget* background = controller.backgroundWindow();
    QWidget* toolbar = controller.toolbar();
    auto* bar = background->findChild<QMenuBar*>();
    QAction* file = menuTitle(background, "ID_MENU_EDIT_FILE");
    QAction* window = menuTitle(background, "Window");
    ASSERT_TRUE(bar && file && window);
    ASSERT_TRUE(waitFor([&] { return stacking().contains(XDesktop::xid(background)); }, XDesktop::kPatience));
    auto screenshot = [](const QString& name) { QGuiApplication::primaryScreen()->grabWindow(0).save(name); };

    // Each hand-over while the album designer is in front.
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE("hand-over " + std::to_string(i + 1));
        ASSERT_TRUE(designer.toFront()) << "the album designer did not come to the front";
        ASSERT_TRUE(otherAbove(designer.id(), background));
        handOver(app, {photos[i]});
        controller.activate({});
        ASSERT_EQ(controller.documents().size(), static_cast<size_t>(i + 1));
        QWidget* photo = controller.currentDocument()->windowController();
        ASSERT_TRUE(waitFor([&] { return photo->isVisible() && stacking().contains(XDesktop::xid(photo)); }, XDesktop::kPatience));
        EXPECT_TRUE(waitFor([&] { return !otherAbove(designer.id(), background); }, XDesktop::kPatience))
            << "the background window with the menus and pages stays under the album designer";
        EXPECT_TRUE(waitFor([&] { return XDesktop::isAbove(photo, background); }, XDesktop::kPatience));
        settle();
        screenshot(QString("desktop-handover-%1.png").arg(i + 1));
        const QString why = openWithPointer(bar, window);
        EXPECT_EQ(why.toStdString(), "");
        if (why.isEmpty())
            closeMenu(window);
        // The menu closed, the photo has the keys again, above the background.
        EXPECT_TRUE(waitFor([&] { return XDesktop::activeWindow() == XDesktop::xid(photo) && XDesktop::isAbove(photo, background); },
                            XDesktop::kPatience)) << "the keys stay with the menus";
    }

    // "_" on the photo window: only that photo goes.
    FOLMac_Edtr_DrawWindowCtrller* photo = controller.currentDocument()->windowController();
    pressFrameButton(photo, FrameButton::Iconify);
    ASSERT_TRUE(waitFor([&] { return photo->isMinimized(); }, XDesktop::kPatience)) << "the photo did not minimise";
    settle();
    screenshot("desktop-photo-minimised.png");
    EXPECT_FALSE(background->isMinimized()) << "minimising a photo took the menus and the pages away";
    for (const auto& d : controller.documents())
        if (d->windowController() != photo)
            EXPECT_FALSE(d->windowController()->isMinimized()) << "minimising a photo took another photo away";
    {
        const QString why = openWithPointer(bar, file);
        EXPECT_EQ(why.toStdString(), "") << "after \"_\" on a photo window";
        if (why.isEmpty())
            closeMenu(file);
    }
    // A hand-over of the same photo brings it back.
    handOver(app, {photos[2]});
    controller.activate({});
    EXPECT_TRUE(waitFor([&] { return !photo->isMinimized() && XDesktop::isAbove(photo, background); }, XDesktop::kPatience))
        << "the hand-over left the photo minimised";

    // The background window minimised (its "_" lies under the photo windows: a key or a task
    // bar does it); the toolbar's Next brings it back with the next photo.
    run("xdotool", {"windowminimize", QString::number(XDesktop::xid(background))});
    ASSERT_TRUE(waitFor([&] { return background->isMinimized(); }, XDesktop::kPatience)) << "the background did not minimise";
    FOLuBitmapButton* next = controller.toolbar()->button("Next");
    ASSERT_TRUE(next && next->isEnabled());
    click(next, next->rect().center());
    EXPECT_TRUE(waitFor([&] { return !background->isMinimized() && background->isVisible(); }, XDesktop::kPatience))
        << "Next left the menus and the pages minimised";
    settle();
    {
        const QString why = openWithPointer(bar, file);
        EXPECT_EQ(why.toStdString(), "") << "after Next";
        if (why.isEmpty())
            closeMenu(file);
    }

    // Maximise by the button, then by a double click on the title bar: each zooms the photo
    // below the toolbar and right of the pages, and a second one restores it.
    photo = controller.currentDocument()->windowController();
    ASSERT_TRUE(waitFor([&] { return photo->isVisible() && !photo->isMinimized(); }, XDesktop::kPatience));
    settle();
    // All of the area below the toolbar and right of the 310-point column of the pages.
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const int t = controller.toolbarFrameHeight();
    const QRect zoomed(area.x() + 310, area.y() + t, area.width() - 310, area.height() - t);
    // openbox's maximise button maximises only vertically with the middle button and only
    // horizontally with the right one.
    for (const char* road : {"button", "title double-click", "button's middle click", "button's right click"}) {
        SCOPED_TRACE(road);
        const QRect before = photo->frameGeometry();
        auto maximise = [&] {
            const std::string r = road;
            if (r == "title double-click")
                clickAt(titleBarPoint(photo, photo->frameGeometry().width() / 2), 2);
            else
                pressFrameButton(photo, FrameButton::Maximise, r == "button" ? 1 : r == "button's middle click" ? 2 : 3);
        };
        maximise();
        // Placed once the window manager has told the decorations of the restored window: its
        // title bar then clears the toolbar.
        EXPECT_TRUE(waitFor([&] {
            return near(photo->frameGeometry(), zoomed) && !(photo->windowState() & Qt::WindowMaximized)
                && photo->frameGeometry().top() > toolbar->frameGeometry().bottom();
        }, XDesktop::kPatience))
            << "zoomed to " << frameText(photo->frameGeometry()).toStdString() << ", not " << frameText(zoomed).toStdString();
        settle();
        screenshot(QString("desktop-zoomed-%1.png").arg(QString(road).replace(' ', '-')));
        EXPECT_GT(photo->frameGeometry().top(), toolbar->frameGeometry().bottom())
            << "the title bar lies under the toolbar: photo " << frameText(photo->frameGeometry()).toStdString() << " ("
            << frameText(photo->geometry()).toStdString() << "), toolbar " << frameText(toolbar->frameGeometry()).toStdString()
            << " (" << frameText(toolbar->geometry()).toStdString() << "), toolbar frame height " << controller.toolbarFrameHeight()
            << ", zoomed " << frameText(zoomed).toStdString();
        EXPECT_TRUE(underPointer(photo, photo->mapFromGlobal(titleBarPoint(photo, photo->frameGeometry().width() / 2))))
            << "the zoomed photo's title bar is covered";
        for (QAction* title : {file, window}) {
            const QString why = openWithPointer(bar, title);
            EXPECT_EQ(why.toStdString(), "") << "zoomed";
            if (why.isEmpty())
                closeMenu(title);
        }
        QTabBar* outer = controller.outerTabs()->tabBar();
        EXPECT_TRUE(underPointer(outer, outer->tabRect(1).center())) << "the zoomed photo covers the pages";
        // The window manager holds the window as not maximised, so its maximise acts again.
        EXPECT_TRUE(waitFor([&] {
            return !run("xprop", {"-id", QString::number(XDesktop::xid(photo)), "_NET_WM_STATE"}).contains("MAXIMIZED");
        }, XDesktop::kPatience)) << "the window manager still holds the photo maximised";
        maximise();
        EXPECT_TRUE(waitFor([&] { return near(photo->frameGeometry(), before); }, XDesktop::kPatience))
            << "restored to " << frameText(photo->frameGeometry()).toStdString() << ", not "
            << frameText(before).toStdString();
        settle();
    }

    // The toolbar's frame offers neither minimise nor maximise.
    const QString actions = run("xprop", {"-id", QString::number(XDesktop::xid(toolbar)), "_NET_WM_ALLOWED_ACTIONS"});
    EXPECT_FALSE(actions.contains("MINIMIZE")) << actions.toStdString();
    EXPECT_FALSE(actions.contains("MAXIMIZE")) << actions.toStdString();
    // Its minimise asked for all the same (a key, a task bar) leaves it where it is.
    run("xdotool", {"windowminimize", QString::number(XDesktop::xid(toolbar))});
    settle();
    EXPECT_FALSE(toolbar->isMinimized()) << "the toolbar was minimised";
    // Taken off the screen anyway (by a window manager that minimises every window, a panel):
    // a hand-over shows it again, and so does a Window command.
    for (const char* road : {"hand-over", "Window > Tile"}) {
        SCOPED_TRACE(road);
        run("xdotool", {"windowunmap", QString::number(XDesktop::xid(toolbar))});
        ASSERT_TRUE(waitFor([&] { return !stacking().contains(XDesktop::xid(toolbar)); }, XDesktop::kPatience))
            << "the toolbar did not go";
        if (std::string(road) == "hand-over") {
            handOver(app, {photos[0]});
            controller.activate({});
        } else {
            ASSERT_EQ(openWithPointer(bar, window).toStdString(), "");
            QAction* tile = menuItem(window, "Tile");
            click(window->menu(), window->menu()->actionGeometry(tile).center());
        }
        EXPECT_TRUE(waitFor([&] {
            return !toolbar->isMinimized() && toolbar->isVisible() && stacking().contains(XDesktop::xid(toolbar))
                && toolbar->frameGeometry().top() <= QGuiApplication::primaryScreen()->availableGeometry().top() + 2;
        }, XDesktop::kPatience)) << "the toolbar stayed away: minimised " << toolbar->isMinimized() << ", visible "
                                 << toolbar->isVisible() << ", exposed " << toolbar->windowHandle()->isExposed()
                                 << ", stacked " << stacking().contains(XDesktop::xid(toolbar)) << ", at "
                                 << frameText(toolbar->frameGeometry()).toStdString();
    }
    settle();
    screenshot("desktop-toolbar-back.png");

    // Every photo minimised by its "_": Window > Tile lays them out again and so shows them,
    // not only the one an activation brings back.
    for (const auto& d : controller.documents()) {
        FOLMac_Edtr_DrawWindowCtrller* w = d->windowController();
        settle();
        pressFrameButton(w, FrameButton::Iconify);
        ASSERT_TRUE(waitFor([&] { return w->isMinimized(); }, XDesktop::kPatience))
            << "a tiled photo did not minimise: " << w->windowTitle().toStdString();
    }
    ASSERT_EQ(openWithPointer(bar, window).toStdString(), "") << "with every photo minimised";
    click(window->menu(), window->menu()->actionGeometry(menuItem(window, "Tile")).center());
    for (const auto& d : controller.documents()) {
        const FOLMac_Edtr_DrawWindowCtrller* w = d->windowController();
        EXPECT_TRUE(waitFor([&] { return !w->isMinimized() && XDesktop::isAbove(w, background); }, XDesktop::kPatience))
            << "Window > Tile left a photo minimised: " << w->windowTitle().toStdString();
    }
    settle();

    // A running preset's Cancel is on the toolbar, within reach, and Escape stops it too.
    // The keys go to the photo window on top (Tile lays the photos in their order).
    {
        const QList<quint64> ids = stacking();
        for (const auto& d : controller.documents())
            if (ids.indexOf(XDesktop::xid(d->windowController())) > ids.indexOf(XDesktop::xid(photo)))
                photo = d->windowController();
    }
    ASSERT_EQ(XDesktop::clickUncovered(photo).toStdString(), "");
    ASSERT_TRUE(waitFor([&] { return photo->isActiveWindow(); }, XDesktop::kPatience));
    // The preset is held on its worker until the test lets it go (whatever the test ends with).
    auto release = std::make_shared<std::atomic<bool>>(false);
    struct Release {
        std::shared_ptr<std::atomic<bool>> flag;
        ~Release()
        {
            *flag = true;
            FOLMac_Edtr_Controller::setPresetWorkHook(nullptr);
        }
    } letGo{release};
    FOLMac_Edtr_Controller::setPresetWorkHook([release](int stage) {
        while (stage == 0 && !*release)
            QThread::msleep(5);
    });
    controller.onModeSelectionChanged(1);
    ASSERT_TRUE(controller.presetRunning());
    QPushButton* cancel = controller.toolbar()->cancelButton();
    EXPECT_TRUE(waitFor([&] { return cancel->isVisible() && underPointer(cancel, cancel->rect().center()); }, XDesktop::kPatience))
        << "the Cancel of the running preset is out of reach";
    run("xdotool", {"key", "Escape"});
    EXPECT_TRUE(waitFor([&] { return !controller.presetRunning(); }, XDesktop::kPatience)) << "Escape left the preset running";
    EXPECT_FALSE(cancel->isVisible());

    FOLMac_Edtr_Alert::setAnswerer(nullptr);
    FOLStringTable::resetShared();
}

// A panel that reserves the bottom of the screen (a task bar appearing) makes the free area
// smaller: the toolbar, the background window and the photo window are laid out again within
// it, the background reaching down to its bottom.
TEST(DesktopStacking, TheWindowsFollowTheScreensFreeArea)
{
    OwnDesktop desktop;
    if (const QString why = startOnDesktop(desktop); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    QTemporaryDir dir;
    const QString app = installWithSettings(dir);
    const QString photo = writePhoto(dir);
    ASSERT_FALSE(photo.isEmpty());
    FOLMac_Edtr_Controller controller;
    ASSERT_TRUE(controller.start(true));
    ASSERT_TRUE(controller.openFile(photo));
    QWidget* window = controller.currentDocument()->windowController();
    QWidget* background = controller.backgroundWindow();
    QWidget* toolbar = controller.toolbar();
    ASSERT_TRUE(waitFor([&] { return window->isVisible() && stacking().contains(XDesktop::xid(window)); }, XDesktop::kPatience));
    settle();

    const QRect area = window->screen()->availableGeometry();
    constexpr int kBar = 120;
    QWidget taskBar(nullptr, Qt::FramelessWindowHint);
    taskBar.setGeometry(area.x(), area.bottom() + 1 - kBar, area.width(), kBar);
    const QString barId = QString::number(XDesktop::xid(&taskBar));
    run("xprop", {"-id", barId, "-f", "_NET_WM_WINDOW_TYPE", "32a", "-set", "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_DOCK"});
    run("xprop", {"-id", barId, "-f", "_NET_WM_STRUT", "32c", "-set", "_NET_WM_STRUT", QStringLiteral("0,0,0,%1").arg(kBar)});
    taskBar.show();
    ASSERT_TRUE(waitFor([&] { return window->screen()->availableGeometry().height() == area.height() - kBar; }, XDesktop::kPatience))
        << "the task bar reserved nothing";
    const QRect smaller = window->screen()->availableGeometry();
    auto within = [&] {
        for (QWidget* w : {window, background, toolbar})
            if (!smaller.contains(w->frameGeometry()))
                return false;
        return background->frameGeometry().bottom() >= smaller.bottom() - 2;
    };
    EXPECT_TRUE(waitFor(within, XDesktop::kPatience))
        << "in the area " << frameText(smaller).toStdString() << ": background " << frameText(background->frameGeometry()).toStdString()
        << ", photo " << frameText(window->frameGeometry()).toStdString() << ", toolbar "
        << frameText(toolbar->frameGeometry()).toStdString();
    settle();
    QGuiApplication::primaryScreen()->grabWindow(0).save("desktop-task-bar.png");
    FOLStringTable::resetShared();
}

// The first roads above under a window manager with a task bar: three hand-overs while the
// album designer is in front, Window opened with the pointer after each, then "_" on a photo
// window and File reached with the pointer.
TEST(DesktopStacking, UnderATaskBarHandOversAndAMinimisedPhotoLeaveTheMenusReachable)
{
    if (const QString why = XDesktop::TaskBar::missing(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    OwnDesktop desktop;
    if (const QString why = startBesideTheDesigner(desktop); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    QTemporaryDir dir;
    qputenv("XDG_CONFIG_HOME", (dir.path() + "/config").toUtf8());
    XDesktop::TaskBar taskBar;
    ASSERT_TRUE(taskBar.ready()) << "the task bar took no strip of the screen";
    const QString app = installApplicationFolder(dir);
    FOLMac_Edtr_Alert::setAnswerer([](const QString&, const QStringList&) { return 0; });
    const QStringList photos = writePhotos(dir, "handed", {{60, 140, 200}, {120, 140, 150}, {180, 140, 100}});
    ASSERT_FALSE(photos.isEmpty());

    OtherProgram designer;
    ASSERT_NE(designer.id(), 0u) << "the album designer's stand-in did not come up";
    FOLMac_Edtr_Controller controller;
    ASSERT_TRUE(controller.start(true));
    QWidget* background = controller.backgroundWindow();
    auto* bar = background->findChild<QMenuBar*>();
    QAction* file = menuTitle(background, "ID_MENU_EDIT_FILE");
    QAction* window = menuTitle(background, "Window");
    ASSERT_TRUE(bar && file && window);
    ASSERT_TRUE(waitFor([&] { return stacking().contains(XDesktop::xid(background)); }, XDesktop::kPatience));
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE("hand-over " + std::to_string(i + 1));
        ASSERT_TRUE(designer.toFront()) << "the album designer did not come to the front";
        handOver(app, {photos[i]});
        controller.activate({});
        ASSERT_EQ(controller.documents().size(), static_cast<size_t>(i + 1));
        QWidget* photo = controller.currentDocument()->windowController();
        ASSERT_TRUE(waitFor([&] { return photo->isVisible() && stacking().contains(XDesktop::xid(photo)); }, XDesktop::kPatience));
        EXPECT_TRUE(waitFor([&] { return !otherAbove(designer.id(), background); }, XDesktop::kPatience))
            << "the background window with the menus and pages stays under the album designer";
        settle();
        QGuiApplication::primaryScreen()->grabWindow(0).save(QString("desktop-task-bar-handover-%1.png").arg(i + 1));
        const QString why = openWithPointer(bar, window);
        EXPECT_EQ(why.toStdString(), "");
        if (why.isEmpty())
            closeMenu(window);
        // The menu closed, the photo has the keys again, above the background.
        EXPECT_TRUE(waitFor([&] { return XDesktop::activeWindow() == XDesktop::xid(photo) && XDesktop::isAbove(photo, background); },
                            XDesktop::kPatience)) << "the keys stay with the menus";
    }

    FOLMac_Edtr_DrawWindowCtrller* photo = controller.currentDocument()->windowController();
    pressFrameButton(photo, FrameButton::Iconify);
    ASSERT_TRUE(waitFor([&] { return photo->isMinimized(); }, XDesktop::kPatience)) << "the photo did not minimise";
    settle();
    QGuiApplication::primaryScreen()->grabWindow(0).save("desktop-task-bar-photo-minimised.png");
    EXPECT_FALSE(background->isMinimized()) << "minimising a photo took the menus and the pages away";
    const QString why = openWithPointer(bar, file);
    EXPECT_EQ(why.toStdString(), "") << "after \"_\" on a photo window";
    if (why.isEmpty())
        closeMenu(file);
    FOLMac_Edtr_Alert::setAnswerer(nullptr);
    FOLStringTable::resetShared();
}

// Counts the window manager's changes of a window's state (_NET_WM_STATE), as they reach
// the program.
class StateChanges : public QAbstractNativeEventFilter {
public:
    explicit StateChanges(const QWidget* w) : m_window(XDesktop::xid(w)) { qApp->installNativeEventFilter(this); }
    ~StateChanges() override { qApp->removeNativeEventFilter(this); }
    int count() const { return m_count; }

protected:
    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        if (eventType == "xcb_generic_event_t" && (event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY) {
            const auto* notify = static_cast<const xcb_property_notify_event_t*>(message);
            m_count += notify->window == m_window && notify->atom == FOLXAtom(XDesktop::xConnection(), "_NET_WM_STATE");
        }
        return false;
    }

private:
    quint64 m_window;
    int m_count = 0;
};

// What a pager asks of the window manager: a window maximised in the one direction named.
void pagerMaximises(const QWidget* w, const char* direction)
{
    xcb_connection_t* c = XDesktop::xConnection();
    ASSERT_NE(c, nullptr);
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = static_cast<xcb_window_t>(XDesktop::xid(w));
    event.type = FOLXAtom(c, "_NET_WM_STATE");
    event.data.data32[0] = 1; // add
    event.data.data32[1] = FOLXAtom(c, direction);
    event.data.data32[3] = 2; // a pager asks
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
    xcb_flush(c);
}

bool heldMaximised(const QWidget* w)
{
    return run("xprop", {"-id", QString::number(XDesktop::xid(w)), "_NET_WM_STATE"}).contains("MAXIMIZED");
}

// The background window maximised in one direction only, by its frame's maximise button
// (openbox: the middle button vertically, the right one horizontally) and by a pager's
// message, with a photo open for the latter: each time it goes back to its place below the
// toolbar, not held maximised, and its File menu answers the pointer.
TEST(DesktopStacking, TheBackgroundMaximisedInOneDirectionGoesBackBelowTheToolbar)
{
    OwnDesktop desktop;
    if (const QString why = startOnDesktop(desktop); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    QTemporaryDir dir;
    installWithSettings(dir);
    const QString photoFile = writePhoto(dir);
    ASSERT_FALSE(photoFile.isEmpty());
    FOLMac_Edtr_Controller controller;
    ASSERT_TRUE(controller.start(true));
    QWidget* background = controller.backgroundWindow();
    auto* bar = background->findChild<QMenuBar*>();
    QAction* file = menuTitle(background, "ID_MENU_EDIT_FILE");
    ASSERT_TRUE(bar && file);
    auto laidOut = [&] {
        return FOLMac_Edtr_Geometry::backgroundFrame(QGuiApplication::primaryScreen()->availableGeometry(),
                                                     controller.toolbarFrameHeight());
    };
    ASSERT_TRUE(waitFor([&] { return stacking().contains(XDesktop::xid(background)) && near(background->frameGeometry(), laidOut()); },
                        XDesktop::kPatience))
        << "the background lies at " << frameText(background->frameGeometry()).toStdString();
    settle();

    const struct {
        const char* road;
        int mouseButton;          // on the maximise button; 0 for a pager's message
        const char* direction;    // the pager's
    } roads[] = {{"maximise button's middle click", 2, nullptr},
                 {"maximise button's right click", 3, nullptr},
                 {"a pager's vertical maximise", 0, "_NET_WM_STATE_MAXIMIZED_VERT"},
                 {"a pager's horizontal maximise", 0, "_NET_WM_STATE_MAXIMIZED_HORZ"}};
    for (const auto& r : roads) {
        SCOPED_TRACE(r.road);
        if (!r.mouseButton && controller.documents().empty()) {
            // The photo window lies over the background's frame buttons from now on.
            ASSERT_TRUE(controller.openFile(photoFile));
            QWidget* photo = controller.currentDocument()->windowController();
            ASSERT_TRUE(waitFor([&] { return XDesktop::isAbove(photo, background); }, XDesktop::kPatience));
            settle();
        }
        const StateChanges changes(background);
        if (r.mouseButton)
            pressFrameButton(background, FrameButton::Maximise, r.mouseButton);
        else
            pagerMaximises(background, r.direction);
        ASSERT_TRUE(waitFor([&] { return changes.count() > 0; }, XDesktop::kPatience)) << "the window manager did nothing";
        EXPECT_TRUE(waitFor([&] { return !heldMaximised(background) && near(background->frameGeometry(), laidOut()); },
                            XDesktop::kPatience))
            << "the background lies at " << frameText(background->frameGeometry()).toStdString() << ", not "
            << frameText(laidOut()).toStdString() << (heldMaximised(background) ? ", held maximised" : "");
        settle();
        QGuiApplication::primaryScreen()->grabWindow(0).save(QString("desktop-background-%1.png").arg(QString(r.road).replace(' ', '-').remove('\'')));
        const QString why = openWithPointer(bar, file);
        EXPECT_EQ(why.toStdString(), "");
        if (why.isEmpty())
            closeMenu(file);
    }
    for (const auto& d : controller.documents())
        EXPECT_TRUE(XDesktop::isAbove(d->windowController(), background)) << "the photo went under the background";
    FOLStringTable::resetShared();
}

// A photo window the user made as wide as the screen's free area (its left edge dragged with
// the window manager's Alt and right button), not maximised: maximised, it zooms, and
// maximised again it goes back to that full width.
TEST(DesktopStacking, APhotoWindowMadeFullWidthGoesBackToItAfterAZoom)
{
    OwnDesktop desktop;
    if (const QString why = startOnDesktop(desktop); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    QTemporaryDir dir;
    installWithSettings(dir);
    const QString photoFile = writePhoto(dir);
    ASSERT_FALSE(photoFile.isEmpty());
    FOLMac_Edtr_Controller controller;
    ASSERT_TRUE(controller.start(true));
    ASSERT_TRUE(controller.openFile(photoFile));
    FOLMac_Edtr_DrawWindowCtrller* photo = controller.currentDocument()->windowController();
    QWidget* toolbar = controller.toolbar();
    ASSERT_TRUE(waitFor([&] { return XDesktop::isAbove(photo, controller.backgroundWindow())
                                    && photo->frameGeometry().top() > toolbar->frameGeometry().bottom(); },
                        XDesktop::kPatience));
    settle();
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();

    // Alt and the right button pressed near the left edge, halfway down: openbox moves that edge.
    const QPoint grip = photo->mapToGlobal(QPoint(20, photo->height() / 2));
    const int edgeAtLeft = grip.x() - (photo->frameGeometry().left() - area.left());
    QStringList drag = XDesktop::moveTo(grip) + QStringList{"sleep", "0.3", "keydown", "alt", "sleep", "0.2", "mousedown", "3", "sleep", "0.2"};
    for (int x : {grip.x() - 100, grip.x() - 250, edgeAtLeft})
        drag += XDesktop::moveTo(QPoint(x, grip.y())) + QStringList{"sleep", "0.2"};
    drag += QStringList{"sleep", "0.3", "mouseup", "3", "keyup", "alt"};
    ASSERT_TRUE(XDesktop::pointer(drag));
    ASSERT_TRUE(waitFor([&] { return photo->frameGeometry().left() <= area.left() + 2
                                    && photo->frameGeometry().right() >= area.right() - 2; }, XDesktop::kPatience))
        << "the drag left the frame at " << frameText(photo->frameGeometry()).toStdString();
    settle();
    ASSERT_FALSE(heldMaximised(photo));
    const QRect fullWidth = photo->frameGeometry();

    const int t = controller.toolbarFrameHeight();
    const QRect zoomed(area.x() + 310, area.y() + t, area.width() - 310, area.height() - t);
    pressFrameButton(photo, FrameButton::Maximise);
    ASSERT_TRUE(waitFor([&] { return near(photo->frameGeometry(), zoomed) && !heldMaximised(photo); }, XDesktop::kPatience))
        << "zoomed to " << frameText(photo->frameGeometry()).toStdString() << ", not " << frameText(zoomed).toStdString();
    settle();
    pressFrameButton(photo, FrameButton::Maximise);
    EXPECT_TRUE(waitFor([&] { return near(photo->frameGeometry(), fullWidth); }, XDesktop::kPatience))
        << "restored to " << frameText(photo->frameGeometry()).toStdString() << ", not the full width "
        << frameText(fullWidth).toStdString();
    settle();
    QGuiApplication::primaryScreen()->grabWindow(0).save("desktop-full-width-restored.png");
    FOLStringTable::resetShared();
}

// File > Open chosen with the pointer from the background's menu bar; `inside` runs once its
// dialog is up above `photo` (the dialog runs a loop of its own), and the dialog is cancelled
// after it. Empty when `inside` ran and the dialog went; otherwise why not.
QString whileFileOpenWaits(QWidget* background, QWidget* photo, const std::function<void(QWidget* dialog)>& inside)
{
    auto* bar = background->findChild<QMenuBar*>();
    QAction* file = menuTitle(background, "ID_MENU_EDIT_FILE");
    if (!bar || !file)
        return "no File menu";
    if (const QString why = openWithPointer(bar, file); !why.isEmpty())
        return why;
    bool ran = false;
    QString why;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (!dialog || !dialog->isVisible())
            return;
        poll.stop();
        const auto close = qScopeGuard([&] { QMetaObject::invokeMethod(dialog, "reject", Qt::QueuedConnection); });
        if (!waitFor([&] { return XDesktop::isAbove(dialog, photo); }, XDesktop::kPatience)) {
            why = "the dialog did not come up above the photo";
            return;
        }
        settle();
        inside(dialog);
        ran = true;
    });
    poll.start(50);
    click(file->menu(), file->menu()->actionGeometry(menuItem(file, "ID_MENU_EDIT_OPEN")).center());
    if (!waitFor([&] { return ran || !why.isEmpty(); }, XDesktop::kPatience * 2))
        why = "File > Open's dialog did not come up";
    if (!waitFor([&] { return !QApplication::activeModalWidget(); }, XDesktop::kPatience))
        why += QString(why.isEmpty() ? "" : "; ") + "the dialog did not go";
    return why;
}

// A click in the background window raises the photo windows over it, but not while a dialog
// waits for an answer: File > Open's dialog, opened with the pointer, stays above the photo
// after a click on the background's free part beside it; answered, it leaves the photo above
// the background again.
TEST(DesktopStacking, AClickBesideAWaitingDialogLeavesItAboveThePhotos)
{
    OwnDesktop desktop;
    if (const QString why = startOnDesktop(desktop); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    QTemporaryDir dir;
    installWithSettings(dir);
    const QString photoFile = writePhoto(dir);
    ASSERT_FALSE(photoFile.isEmpty());
    FOLMac_Edtr_Controller controller;
    ASSERT_TRUE(controller.start(true));
    ASSERT_TRUE(controller.openFile(photoFile));
    QWidget* photo = controller.currentDocument()->windowController();
    QWidget* background = controller.backgroundWindow();
    ASSERT_TRUE(waitFor([&] { return XDesktop::isAbove(photo, background); }, XDesktop::kPatience));
    settle();
    // The rest is done while the dialog waits.
    EXPECT_EQ(whileFileOpenWaits(background, photo, [&](QWidget* dialog) {
        // The background's free part: below its pages, beside the dialog and the photo.
        QPoint free(-1, -1);
        for (int y = background->height() - 10; y > 0 && free.x() < 0; y -= 20)
            for (int x = 10; x < background->width() && free.x() < 0; x += 20) {
                const QPoint at = background->mapToGlobal(QPoint(x, y));
                if (!dialog->frameGeometry().contains(at) && !photo->frameGeometry().contains(at)
                    && !controller.toolbar()->frameGeometry().contains(at) && underPointer(background, QPoint(x, y)))
                    free = QPoint(x, y);
            }
        ASSERT_GE(free.x(), 0) << "no free part of the background to click";
        click(background, free);
        settle();
        QGuiApplication::primaryScreen()->grabWindow(0).save("desktop-dialog-after-click.png");
        EXPECT_TRUE(XDesktop::isAbove(dialog, photo)) << "the click raised the photo over the waiting dialog";
        EXPECT_TRUE(underPointer(dialog, dialog->rect().center())) << "the waiting dialog is covered";
    }).toStdString(), "");
    // Answered, the dialog leaves the photo above the background again.
    EXPECT_TRUE(waitFor([&] { return XDesktop::isAbove(photo, background); }, XDesktop::kPatience))
        << "the photo stays under the background after the dialog";
    settle();
    QGuiApplication::primaryScreen()->grabWindow(0).save("desktop-dialog-answered.png");
    FOLStringTable::resetShared();
}

QString stackingText();

// A photo handed over while File > Open's dialog waits: the dialog stays above the photos and
// keeps the keys while it waits; answered, the handed photo is the one at work, above the
// background with the keys, the toolbar above it.
TEST(DesktopStacking, AHandOverWhileFileOpenWaitsShowsThePhotoOnceTheDialogIsAnswered)
{
    OwnDesktop desktop;
    if (const QString why = startOnDesktop(desktop); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    QTemporaryDir dir;
    const QString app = installWithSettings(dir);
    const QStringList photos = writePhotos(dir, "waiting", {{90, 120, 160}, {170, 120, 90}});
    ASSERT_FALSE(photos.isEmpty());
    FOLMac_Edtr_Controller controller;
    ASSERT_TRUE(controller.start(true));
    ASSERT_TRUE(controller.openFile(photos[0]));
    QWidget* first = controller.currentDocument()->windowController();
    QWidget* background = controller.backgroundWindow();
    ASSERT_TRUE(waitFor([&] { return XDesktop::isAbove(first, background); }, XDesktop::kPatience));
    settle();
    // The hand-over comes while the dialog waits.
    EXPECT_EQ(whileFileOpenWaits(background, first, [&](QWidget* dialog) {
        handOver(app, {photos[1]});
        controller.activate({});
        QWidget* second = controller.documents().size() == 2 ? controller.documents().back()->windowController() : nullptr;
        ASSERT_NE(second, nullptr) << "the handed photo was not opened";
        ASSERT_TRUE(waitFor([&] { return stacking().contains(XDesktop::xid(second)); }, XDesktop::kPatience));
        settle();
        QGuiApplication::primaryScreen()->grabWindow(0).save("desktop-hand-over-while-open-waits.png");
        EXPECT_TRUE(XDesktop::isAbove(dialog, second)) << "the hand-over laid the photo over the waiting dialog: "
                                                      << stackingText().toStdString();
        EXPECT_TRUE(waitFor([&] { return XDesktop::activeWindow() == XDesktop::xid(dialog); }, XDesktop::kPatience))
            << "the waiting dialog lost the keys";
    }).toStdString(), "");
    ASSERT_EQ(controller.documents().size(), 2u);
    QWidget* second = controller.documents().back()->windowController();
    EXPECT_EQ(controller.currentDocument()->windowController(), second) << "the handed photo is not the one at work";
    EXPECT_TRUE(waitFor([&] { return XDesktop::isAbove(second, background) && XDesktop::isAbove(second, first); },
                        XDesktop::kPatience))
        << "the handed photo is not on top once the dialog is answered: " << stackingText().toStdString();
    EXPECT_TRUE(waitFor([&] { return XDesktop::isAbove(controller.toolbar(), second); }, XDesktop::kPatience))
        << "the toolbar lies under the photo: " << stackingText().toStdString();
    EXPECT_TRUE(waitFor([&] { return XDesktop::activeWindow() == XDesktop::xid(second); }, XDesktop::kPatience))
        << "the handed photo has not the keys";
    settle();
    QGuiApplication::primaryScreen()->grabWindow(0).save("desktop-hand-over-after-open-answered.png");
    FOLStringTable::resetShared();
}


// Whether the editor stands whole in front of the other program: the background with its menus
// and pages above the other program's window, every photo on the screen directly above the
// background, and the toolbar above them all. Empty when it does; otherwise what is wrong.
QString editorWholeInFront(const FOLMac_Edtr_Controller& controller, quint64 other)
{
    const QList<quint64> ids = stacking();
    const qsizetype bk = ids.indexOf(XDesktop::xid(controller.backgroundWindow()));
    const qsizetype bar = ids.indexOf(XDesktop::xid(controller.toolbar()));
    if (bk < 0 || bar < 0)
        return "the background or the toolbar is not on the desktop";
    if (ids.indexOf(other) > bk)
        return "the other program's window lies above the menus and pages";
    for (const auto& d : controller.documents()) {
        const QWidget* w = d->windowController();
        if (!w->isVisible() || w->isMinimized())
            continue;
        const qsizetype at = ids.indexOf(XDesktop::xid(w));
        if (at < bk)
            return "the photo " + w->windowTitle() + " lies under the background";
        if (at > bar)
            return "the photo " + w->windowTitle() + " lies above the toolbar";
    }
    return QString();
}

// The window manager's stacking, bottom to top, by the windows' titles.
QString stackingText()
{
    QStringList names;
    for (quint64 id : stacking())
        names << run("xprop", {"-id", QString::number(id), "WM_NAME"}).section('=', 1).trimmed();
    return names.join(" < ");
}

// A task bar of known layout (the window manager's own entries, 200 points each from the left
// of the screen's bottom strip), written where tint2 looks first.
void writeTaskBarConfig(const QString& configHome)
{
    QDir().mkpath(configHome + "/tint2");
    QFile rc(configHome + "/tint2/tint2rc");
    ASSERT_TRUE(rc.open(QIODevice::WriteOnly));
    rc.write("panel_items = T\npanel_size = 100% 30\npanel_margin = 0 0\npanel_padding = 0 0 0\n"
             "panel_position = bottom center horizontal\npanel_layer = top\nstrut_policy = follow_size\n"
             "taskbar_mode = single_desktop\ntaskbar_padding = 0 0 0\ntaskbar_name = 0\n"
             "taskbar_sort_order = none\ntask_align = left\ntask_text = 1\ntask_icon = 0\n"
             "task_maximum_size = 200 30\ntask_padding = 2 2 0\ntask_tooltip = 0\n"
             "mouse_left = toggle_iconify\n");
}

// Where the task bar written above shows the window's entry: its entries follow the window
// manager's list of windows, passing over the ones a task bar leaves out.
std::optional<QPoint> taskBarEntry(quint64 window)
{
    const QString list = run("xprop", {"-root", "_NET_CLIENT_LIST"});
    int entry = 0;
    for (const QString& part : list.mid(list.indexOf('#') + 1).split(',', Qt::SkipEmptyParts)) {
        const quint64 id = part.trimmed().toULongLong(nullptr, 16);
        const QString type = run("xprop", {"-id", QString::number(id), "_NET_WM_WINDOW_TYPE"});
        if (type.contains("DOCK") || type.contains("TOOLBAR") || type.contains("DESKTOP") || type.contains("SPLASH"))
            continue;
        if (id == window) {
            const QRect screen = QGuiApplication::primaryScreen()->geometry();
            return QPoint(entry * 200 + 100, screen.bottom() - 15);
        }
        ++entry;
    }
    return std::nullopt;
}

// With the album designer in front, every road a desktop gives to a photo window that is open
// but not the one at work brings the whole editor forward: a pager's (or a task bar's)
// activation, Alt+Tab, a click on its task bar entry, a hand-over of it, a second start from a
// shell naming it; and a click on the background's title bar leaves the photos above it. Each
// time the File menu answers the pointer. While the album designer is in front, the toolbar lies
// under it with the rest of the editor.
TEST(DesktopStacking, EveryRoadToAPhotoBringsTheWholeEditorForward)
{
    OwnDesktop desktop;
    if (const QString why = startBesideTheDesigner(desktop); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    QTemporaryDir dir;
    const QString app = installWithSettings(dir);
    FOLMac_Edtr_Alert::setAnswerer([](const QString&, const QStringList&) { return 0; });
    std::optional<XDesktop::TaskBar> taskBar;
    if (XDesktop::TaskBar::missing().isEmpty()) {
        writeTaskBarConfig(dir.path() + "/config");
        taskBar.emplace();
        ASSERT_TRUE(taskBar->ready()) << "the task bar took no strip of the screen";
    }
    const QStringList photos = writePhotos(dir, "road", {{80, 120, 160}, {160, 120, 160}});
    ASSERT_FALSE(photos.isEmpty());

    OtherProgram designer;
    ASSERT_NE(designer.id(), 0u) << "the album designer's stand-in did not come up";
    FOLMac_Edtr_Controller controller;
    const bool onTheBus = controller.takeInstance();
    ASSERT_TRUE(onTheBus);
    ASSERT_TRUE(controller.start(true));
    QWidget* background = controller.backgroundWindow();
    QWidget* toolbar = controller.toolbar();
    auto* bar = background->findChild<QMenuBar*>();
    QAction* file = menuTitle(background, "ID_MENU_EDIT_FILE");
    ASSERT_TRUE(bar && file);
    handOver(app, photos);
    controller.activate({});
    for (const QString& photo : photos)
        ASSERT_TRUE(controller.openFile(photo));
    ASSERT_EQ(controller.documents().size(), 2u);
    for (const auto& d : controller.documents())
        ASSERT_TRUE(waitFor([&] { return stacking().contains(XDesktop::xid(d->windowController())); }, XDesktop::kPatience));
    settle();

    // The editor has taken the keys it asked for before the user goes elsewhere.
    ASSERT_TRUE(waitFor([&] { return XDesktop::activeWindow() == XDesktop::xid(controller.currentDocument()->windowController()); },
                        XDesktop::kPatience));
    settle();

    // The photo window that is open and not at work.
    auto notCurrent = [&]() -> FOLMac_Edtr_DrawWindowCtrller* {
        for (const auto& d : controller.documents())
            if (d.get() != controller.currentDocument())
                return d->windowController();
        return nullptr;
    };
    const struct {
        const char* road;
        bool designerInFront;
    } roads[] = {{"a pager's activation", true}, {"Alt+Tab", true}, {"a task bar entry", true},
                 {"a hand-over of an open photo", true}, {"a second start naming an open photo", true},
                 {"a click on the background's title bar", false}};
    for (const auto& r : roads) {
        SCOPED_TRACE(r.road);
        const std::string road = r.road;
        if (road == "a task bar entry" && !taskBar)
            continue;
        FOLMac_Edtr_DrawWindowCtrller* target = notCurrent();
        ASSERT_NE(target, nullptr);
        if (road == "Alt+Tab") {
            // Alt+Tab goes back to the window the user worked in before: the photo.
            run("xdotool", {"windowactivate", QString::number(XDesktop::xid(target))});
            ASSERT_TRUE(waitFor([&] { return XDesktop::activeWindow() == XDesktop::xid(target); }, XDesktop::kPatience));
            settle();
        }
        if (r.designerInFront) {
            ASSERT_TRUE(designer.toFront()) << "the album designer did not come to the front";
            ASSERT_TRUE(waitFor([&] { return otherAbove(designer.id(), background); }, XDesktop::kPatience));
            settle();
            EXPECT_TRUE(otherAbove(designer.id(), toolbar)) << "the toolbar covers the album designer: "
                                                            << stackingText().toStdString();
        }
        if (road == "a pager's activation") {
            run("xdotool", {"windowactivate", QString::number(XDesktop::xid(target))});
        } else if (road == "Alt+Tab") {
            run("xdotool", {"key", "alt+Tab"});
        } else if (road == "a task bar entry") {
            const std::optional<QPoint> entry = taskBarEntry(XDesktop::xid(target));
            ASSERT_TRUE(entry.has_value()) << "the photo has no task bar entry";
            clickAt(*entry);
        } else if (road == "a hand-over of an open photo") {
            handOver(app, {target->document()->fileName()});
            controller.activate({});
        } else if (road == "a second start naming an open photo") {
            FOLMac_Edtr_Controller second;
            EXPECT_FALSE(second.takeInstance({target->document()->fileName()})) << "the second start did not hand over";
        } else {
            ASSERT_TRUE(waitFor([&] { return editorWholeInFront(controller, designer.id()).isEmpty(); }, XDesktop::kPatience));
            const QRect frame = background->frameGeometry();
            clickAt(XDesktop::titleBarPoint(frame, background->geometry().top(), frame.width() - 100));
        }
        EXPECT_TRUE(waitFor([&] { return target->isVisible() && XDesktop::isAbove(target, background); }, XDesktop::kPatience))
            << "the photo did not come up";
        QString why;
        EXPECT_TRUE(waitFor([&] { return (why = editorWholeInFront(controller, designer.id())).isEmpty(); }, XDesktop::kPatience))
            << why.toStdString();
        settle();
        QGuiApplication::primaryScreen()->grabWindow(0).save(
            QString("desktop-road-%1.png").arg(QString(r.road).replace(' ', '-').remove('\'').remove('+')));
        why = openWithPointer(bar, file);
        EXPECT_EQ(why.toStdString(), "");
        if (why.isEmpty())
            closeMenu(file);
        // The menu closed, the keys go back to the photo at work before the user goes elsewhere.
        EXPECT_TRUE(waitFor([&] { return XDesktop::activeWindow() == XDesktop::xid(controller.currentDocument()->windowController()); },
                            XDesktop::kPatience)) << "the keys stay with the menus";
    }

    // A click on the toolbar's zoom leaves the keys with the photo: the right arrow steps on.
    FOLMac_Edtr_DrawWindowCtrller* at = controller.currentDocument()->windowController();
    ASSERT_EQ(XDesktop::clickUncovered(at).toStdString(), "");
    FOLuBitmapButton* zoomIn = controller.toolbar()->button("ZoomIn");
    ASSERT_NE(zoomIn, nullptr);
    const float zoom = at->graphicView()->getZoomRatio();
    XDesktop::clickAndSettle(zoomIn, zoomIn->rect().center());
    ASSERT_TRUE(waitFor([&] { return at->graphicView()->getZoomRatio() > zoom; }, XDesktop::kPatience)) << "the zoom did not act";
    run("xdotool", {"key", "Right"});
    EXPECT_TRUE(waitFor([&] { return controller.currentDocument()->windowController() != at; }, XDesktop::kPatience))
        << "the right arrow after a click on the toolbar did not step to the next photo";
    // So does the File menu opened with the pointer and closed with Escape, and no preset runs.
    at = controller.currentDocument()->windowController();
    settle();
    ASSERT_EQ(openWithPointer(bar, file).toStdString(), "");
    closeMenu(file);
    ASSERT_TRUE(waitFor([&] { return XDesktop::activeWindow() == XDesktop::xid(at); }, XDesktop::kPatience))
        << "the keys stay with the menus";
    settle();
    run("xdotool", {"key", "Right"});
    EXPECT_TRUE(waitFor([&] { return controller.currentDocument()->windowController() != at; }, XDesktop::kPatience))
        << "the right arrow after the File menu did not step to the next photo";
    EXPECT_EQ(controller.configSelection()->currentIndex(), 0) << "the arrow chose a preset";
    FOLMac_Edtr_Alert::setAnswerer(nullptr);
    FOLStringTable::resetShared();
}

// Whether the server shows the window: mapped, in a mapped frame.
bool viewable(const QWidget* w)
{
    return run("xwininfo", {"-id", QString::number(XDesktop::xid(w))}).contains("IsViewable");
}

// Show desktop (Super+D) puts every window aside; the next hand-over, and the next photo brought
// forward by a pager, bring the toolbar back in sight at the top of the screen with the menus,
// each time, not only the first.
TEST(DesktopStacking, TheToolbarComesBackAfterShowDesktopEveryTime)
{
    OwnDesktop desktop;
    if (const QString why = startOnDesktop(desktop); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    QTemporaryDir dir;
    const QString app = installWithSettings(dir);
    const QString photo = writePhoto(dir);
    ASSERT_FALSE(photo.isEmpty());
    FOLMac_Edtr_Controller controller;
    ASSERT_TRUE(controller.start(true));
    ASSERT_TRUE(controller.openFile(photo));
    QWidget* background = controller.backgroundWindow();
    QWidget* toolbar = controller.toolbar();
    QWidget* window = controller.currentDocument()->windowController();
    auto* bar = background->findChild<QMenuBar*>();
    QAction* file = menuTitle(background, "ID_MENU_EDIT_FILE");
    ASSERT_TRUE(bar && file);
    ASSERT_TRUE(waitFor([&] { return viewable(toolbar) && viewable(window) && XDesktop::isAbove(window, background); },
                        XDesktop::kPatience));
    settle();

    for (int round = 1; round <= 2; ++round)
        for (const char* road : {"a hand-over", "a pager's activation of the photo"}) {
            SCOPED_TRACE(std::string(road) + ", round " + std::to_string(round));
            run("xdotool", {"key", "super+d"});
            ASSERT_TRUE(waitFor([&] { return !viewable(toolbar) && !viewable(background); }, XDesktop::kPatience))
                << "show desktop left the editor's windows: toolbar viewable " << viewable(toolbar) << ", background viewable "
                << viewable(background) << ", " << run("xprop", {"-root", "_NET_SHOWING_DESKTOP"}).simplified().toStdString();
            settle();
            if (std::string(road) == "a hand-over") {
                handOver(app, {photo});
                controller.activate({});
            } else {
                run("xdotool", {"windowactivate", QString::number(XDesktop::xid(window))});
            }
            const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
            EXPECT_TRUE(waitFor([&] {
                const QPoint middle = toolbar->frameGeometry().center();
                return viewable(toolbar) && toolbar->frameGeometry().top() <= area.top() + 2
                    && XDesktop::liesWithin(XDesktop::xid(toolbar), XDesktop::topLevelUnder(middle));
            }, XDesktop::kPatience)) << "the toolbar is not in sight: viewable " << viewable(toolbar) << ", at "
                                     << frameText(toolbar->frameGeometry()).toStdString() << ", "
                                     << run("xprop", {"-id", QString::number(XDesktop::xid(toolbar)), "WM_STATE", "_NET_WM_STATE"})
                                            .simplified().toStdString()
                                     << run("xprop", {"-root", "_NET_SHOWING_DESKTOP"}).simplified().toStdString();
            EXPECT_TRUE(waitFor([&] { return viewable(window) && XDesktop::isAbove(window, background); }, XDesktop::kPatience))
                << "the photo did not come back above the background";
            settle();
            QGuiApplication::primaryScreen()->grabWindow(0).save(
                QString("desktop-after-show-desktop-%1-%2.png").arg(round).arg(QString(road).replace(' ', '-').remove('\'')));
            const QString why = openWithPointer(bar, file);
            EXPECT_EQ(why.toStdString(), "");
            if (why.isEmpty())
                closeMenu(file);
            // The menu closed, the keys go back to the photo before the desktop is shown again.
            EXPECT_TRUE(waitFor([&] { return XDesktop::activeWindow() == XDesktop::xid(window); }, XDesktop::kPatience))
                << "the keys stay with the menus";
        }
    FOLStringTable::resetShared();
}

// The photo window the window manager has highest in its stacking (null when none is there).
const FOLMac_Edtr_DrawWindowCtrller* topMostPhoto(const FOLMac_Edtr_Controller& controller)
{
    const QList<quint64> ids = stacking();
    const FOLMac_Edtr_DrawWindowCtrller* top = nullptr;
    qsizetype highest = -1;
    for (const auto& d : controller.documents())
        if (const qsizetype at = ids.indexOf(XDesktop::xid(d->windowController())); at > highest) {
            highest = at;
            top = d->windowController();
        }
    return top;
}

// Another client's window that asks the window manager not to give it the keys when it maps
// (a user time of 0, as a notice or a program started in the background does): made on the
// test's own connection to the X server, which the editor does not know.
class WindowWithoutFocus {
public:
    explicit WindowWithoutFocus(const QRect& frame)
    {
        m_c = XDesktop::xConnection();
        if (!m_c)
            return;
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data;
        m_id = xcb_generate_id(m_c);
        const uint32_t values[] = {0xc08040};
        xcb_create_window(m_c, XCB_COPY_FROM_PARENT, m_id, screen->root, int16_t(frame.x()), int16_t(frame.y()),
                          uint16_t(frame.width()), uint16_t(frame.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          screen->root_visual, XCB_CW_BACK_PIXEL, values);
        const QByteArray title = "NoFocus";
        xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, m_id, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, uint32_t(title.size()),
                            title.constData());
        // Where the test puts it, as a user's own placement: the window manager keeps it there.
        uint32_t hints[18] = {1 | 2, uint32_t(frame.x()), uint32_t(frame.y()), uint32_t(frame.width()), uint32_t(frame.height())};
        xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, m_id, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32, 18, hints);
        const uint32_t never = 0;
        xcb_change_property(m_c, XCB_PROP_MODE_REPLACE, m_id, atom("_NET_WM_USER_TIME"), XCB_ATOM_CARDINAL, 32, 1, &never);
        xcb_map_window(m_c, m_id);
        xcb_flush(m_c);
    }
    ~WindowWithoutFocus()
    {
        if (m_c && m_id) {
            xcb_destroy_window(m_c, m_id);
            xcb_flush(m_c);
        }
    }
    quint64 id() const { return m_id; }

private:
    xcb_atom_t atom(const char* name)
    {
        xcb_intern_atom_reply_t* reply =
            xcb_intern_atom_reply(m_c, xcb_intern_atom(m_c, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t a = reply ? reply->atom : XCB_ATOM_NONE;
        free(reply);
        return a;
    }
    xcb_connection_t* m_c = nullptr;
    xcb_window_t m_id = 0;
};

// With another program in front (the album designer's stand-in or a small plain client, by
// turns), the photo picked in the task bar, by a pager's activation or with Alt+Tab is the
// top-most photo and the active window, and the toolbar's Auto-Color changes it and no other,
// a dozen times each road.
TEST(DesktopStacking, ThePhotoPickedFromAnotherProgramIsTheOneOnTopAndTheOneChanged)
{
    OwnDesktop desktop;
    if (const QString why = startBesideTheDesigner(desktop); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    QTemporaryDir dir;
    installWithSettings(dir);
    FOLMac_Edtr_Alert::setAnswerer([](const QString&, const QStringList&) { return 0; });
    std::optional<XDesktop::TaskBar> taskBar;
    if (XDesktop::TaskBar::missing().isEmpty()) {
        writeTaskBarConfig(dir.path() + "/config");
        taskBar.emplace();
        ASSERT_TRUE(taskBar->ready()) << "the task bar took no strip of the screen";
    }
    const QStringList photos = writePhotos(dir, "pick", {{80, 120, 160}, {160, 120, 80}});
    ASSERT_FALSE(photos.isEmpty());
    OtherProgram designer;
    ASSERT_NE(designer.id(), 0u) << "the album designer's stand-in did not come up";
    OtherProgram plain("PlainClient", "360x120+700+500");
    ASSERT_NE(plain.id(), 0u) << "the plain client did not come up";
    FOLMac_Edtr_Controller controller;
    ASSERT_TRUE(controller.start(true));
    for (const QString& photo : photos)
        ASSERT_TRUE(controller.openFile(photo));
    QWidget* background = controller.backgroundWindow();
    for (const auto& d : controller.documents())
        ASSERT_TRUE(waitFor([&] { return stacking().contains(XDesktop::xid(d->windowController())); }, XDesktop::kPatience));
    ASSERT_TRUE(waitFor([&] { return XDesktop::activeWindow() == XDesktop::xid(controller.currentDocument()->windowController()); },
                        XDesktop::kPatience));
    settle();
    FOLuBitmapButton* autoColor = controller.toolbar()->button("AutoColor");
    ASSERT_NE(autoColor, nullptr);
    auto notCurrent = [&]() -> FOLMac_Edtr_DrawWindowCtrller* {
        for (const auto& d : controller.documents())
            if (d.get() != controller.currentDocument())
                return d->windowController();
        return nullptr;
    };
    auto activate = [](const QWidget* w) {
        run("xdotool", {"windowactivate", "--sync", QString::number(XDesktop::xid(w))});
        return waitFor([&] { return XDesktop::activeWindow() == XDesktop::xid(w); }, XDesktop::kPatience);
    };

    for (const char* road : {"a task bar entry", "a pager's activation", "Alt+Tab", "a task bar entry after show desktop"}) {
        if (std::string(road).starts_with("a task bar entry") && !taskBar)
            continue;
        for (int round = 1; round <= 12; ++round) {
            SCOPED_TRACE(std::string(road) + ", round " + std::to_string(round));
            FOLMac_Edtr_DrawWindowCtrller* target = notCurrent();
            ASSERT_NE(target, nullptr);
            FOLMac_Edtr_DrawWindowCtrller* current = controller.currentDocument()->windowController();
            // Alt+Tab twice goes back past the photo last at work to the one at work before it.
            if (std::string(road) == "Alt+Tab")
                ASSERT_TRUE(activate(target) && activate(current));
            const bool designerInFront = round % 2 == 1;
            ASSERT_TRUE(designerInFront ? designer.toFront() : plain.toFront()) << "the other program did not come to the front";
            settle();
            if (std::string(road) == "a task bar entry after show desktop") {
                run("xdotool", {"key", "super+d"});
                ASSERT_TRUE(waitFor([&] { return !viewable(background); }, XDesktop::kPatience)) << "show desktop left the editor";
                settle();
            }
            if (std::string(road).starts_with("a task bar entry")) {
                const std::optional<QPoint> entry = taskBarEntry(XDesktop::xid(target));
                ASSERT_TRUE(entry.has_value()) << "the photo has no task bar entry";
                clickAt(*entry);
            } else if (std::string(road) == "a pager's activation") {
                run("xdotool", {"windowactivate", QString::number(XDesktop::xid(target))});
            } else {
                run("xdotool", {"keydown", "alt", "sleep", "0.2", "key", "Tab", "sleep", "0.2", "key", "Tab", "sleep", "0.2", "keyup", "alt"});
            }
            auto picked = [&] {
                return XDesktop::activeWindow() == XDesktop::xid(target) && topMostPhoto(controller) == target
                    && controller.currentDocument() == target->document() && XDesktop::isAbove(target, background);
            };
            ASSERT_TRUE(waitFor(picked, XDesktop::kPatience))
                << "the photo picked (" << target->windowTitle().toStdString() << ") is not the one on top and at work: "
                << stackingText().toStdString() << "; active: "
                << (XDesktop::activeWindow() == XDesktop::xid(background)        ? "the background"
                    : XDesktop::activeWindow() == XDesktop::xid(controller.toolbar()) ? "the toolbar"
                                                                                       : run("xprop", {"-id", QString::number(XDesktop::activeWindow()), "WM_NAME"}).toStdString());
            // Whatever the editor does once the window manager has spoken leaves it so.
            settle();
            ASSERT_TRUE(picked()) << "the picked photo went under another: " << stackingText().toStdString();
            if (round == 1)
                QGuiApplication::primaryScreen()->grabWindow(0).save(
                    QString("desktop-picked-by-%1.png").arg(QString(road).replace(' ', '-').remove('\'').remove('+')));
            // The photo kept as if saved since, so that Auto-Color acts again.
            target->document()->updateChangeCount(2);
            const FOLMacCMBitmap* before = target->document()->activeImage();
            const FOLMacCMBitmap* other = current->document()->activeImage();
            XDesktop::clickAndSettle(autoColor, autoColor->rect().center());
            EXPECT_TRUE(waitFor([&] { return target->document()->activeImage() != before; }, XDesktop::kPatience))
                << "the toolbar's Auto-Color did not change the photo picked";
            EXPECT_EQ(current->document()->activeImage(), other) << "the toolbar's Auto-Color changed the hidden photo";
        }
    }
    FOLMac_Edtr_Alert::setAnswerer(nullptr);
    FOLStringTable::resetShared();
}

// While the editor is in front, another program's window mapped without the keys, or with them,
// stays in sight where the window manager put it, and a photo the user lowers (the title bar's
// middle button) stays lowered: the editor regroups only when one of its windows was raised.
TEST(DesktopStacking, AnotherProgramsWindowAndAWindowLoweredStayWhereTheWindowManagerPutThem)
{
    OwnDesktop desktop;
    if (const QString why = startBesideTheDesigner(desktop); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    QTemporaryDir dir;
    installWithSettings(dir);
    const QStringList photos = writePhotos(dir, "keep", {{80, 120, 160}, {160, 120, 80}});
    ASSERT_FALSE(photos.isEmpty());
    FOLMac_Edtr_Controller controller;
    ASSERT_TRUE(controller.start(true));
    for (const QString& photo : photos)
        ASSERT_TRUE(controller.openFile(photo));
    QWidget* background = controller.backgroundWindow();
    auto photoInFront = [&] {
        QWidget* w = controller.currentDocument()->windowController();
        run("xdotool", {"windowactivate", "--sync", QString::number(XDesktop::xid(w))});
        return waitFor([&] { return XDesktop::activeWindow() == XDesktop::xid(w) && topMostPhoto(controller) == w; },
                       XDesktop::kPatience);
    };
    auto inSight = [&](quint64 id, const QRect& frame) {
        const QList<quint64> ids = stacking();
        return ids.indexOf(id) > ids.indexOf(XDesktop::xid(background))
            && XDesktop::liesWithin(id, XDesktop::topLevelUnder(frame.center()));
    };
    // The user goes on in the editor with the other program's window in sight: picks the other
    // photo (as a pager or the task bar does), clicks on the photo at work. The window stays
    // where the window manager put it each time.
    auto goOn = [&](quint64 id, const QRect& frame, const char* what) {
        quint64 other = 0;
        for (const auto& d : controller.documents())
            if (d.get() != controller.currentDocument())
                other = XDesktop::xid(d->windowController());
        ASSERT_NE(other, 0u);
        run("xdotool", {"windowactivate", "--sync", QString::number(other)});
        ASSERT_TRUE(waitFor([&] { return XDesktop::activeWindow() == other; }, XDesktop::kPatience));
        settle();
        settle();
        EXPECT_TRUE(inSight(id, frame)) << what << ", then the other photo picked: " << stackingText().toStdString();
        QWidget* photo = controller.currentDocument()->windowController();
        clickAt(photo->mapToGlobal(photo->rect().center()));
        settle();
        settle();
        EXPECT_TRUE(inSight(id, frame)) << what << ", then a click on the photo: " << stackingText().toStdString();
    };
    for (int round = 1; round <= 12; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        ASSERT_TRUE(photoInFront()) << "the editor did not come to the front";
        settle();
        // Over the pages, beside the photos: only the background could hide it.
        const QRect frame(20 + 4 * round, 300, 240, 150);
        {
            WindowWithoutFocus window(frame);
            ASSERT_NE(window.id(), 0u);
            ASSERT_TRUE(waitFor([&] { return stacking().contains(window.id()); }, XDesktop::kPatience));
            // The editor has heard of the new stacking and answered it.
            settle();
            settle();
            EXPECT_TRUE(inSight(window.id(), frame)) << "the window mapped without the keys is hidden: " << stackingText().toStdString();
            if (round == 1)
                QGuiApplication::primaryScreen()->grabWindow(0).save("desktop-mapped-without-focus.png");
            if (round % 4 == 1)
                goOn(window.id(), frame, "mapped without the keys");
        }
        ASSERT_TRUE(photoInFront()) << "the editor did not come to the front";
        {
            const QRect at(20 + 4 * round, 300, 240, 100);
            OtherProgram dialog("AnotherDialog", QString("240x100+%1+300").arg(at.x()));
            ASSERT_NE(dialog.id(), 0u);
            settle();
            settle();
            EXPECT_TRUE(inSight(dialog.id(), at)) << "the window mapped with the keys is hidden: " << stackingText().toStdString();
            if (round % 4 == 1)
                goOn(dialog.id(), at, "mapped with the keys");
        }
    }
    // The photo at work lowered by the user goes under the background and stays there.
    ASSERT_TRUE(photoInFront());
    QWidget* lowered = controller.currentDocument()->windowController();
    clickAt(titleBarPoint(lowered, lowered->frameGeometry().width() / 2), 1, 2);
    ASSERT_TRUE(waitFor([&] { return XDesktop::isAbove(background, lowered); }, XDesktop::kPatience))
        << "the title bar's middle button did not lower the photo: " << stackingText().toStdString();
    settle();
    settle();
    EXPECT_TRUE(XDesktop::isAbove(background, lowered)) << "the lowered photo came back up: " << stackingText().toStdString();
    // The arrows step through the photos with another program's window in sight over the pages.
    ASSERT_TRUE(photoInFront());
    const QRect frame(20, 300, 240, 150);
    WindowWithoutFocus window(frame);
    ASSERT_TRUE(waitFor([&] { return stacking().contains(window.id()); }, XDesktop::kPatience));
    settle();
    for (const char* key : {"Right", "Right", "Left"}) {
        SCOPED_TRACE(key);
        const QString before = controller.currentDocument()->fileName();
        run("xdotool", {"key", key});
        ASSERT_TRUE(waitFor([&] { return controller.currentDocument()->fileName() != before; }, XDesktop::kPatience))
            << "the arrow did not step to another photo";
        settle();
        settle();
        EXPECT_TRUE(inSight(window.id(), frame)) << "the window mapped without the keys, then the arrow: " << stackingText().toStdString();
    }
    FOLStringTable::resetShared();
}

// The task-bar entries with the given title.
int taskBarEntriesTitled(const QString& title)
{
    const auto entries = XDesktop::taskBarEntries();
    return int(std::count_if(entries.begin(), entries.end(), [&](const auto& entry) { return entry.second == title; }));
}

// Notes the window's close (its frame's X), which hides it.
class ClosesSeen : public QObject {
public:
    explicit ClosesSeen(QWidget* w) : m_w(w) { w->installEventFilter(this); }
    ~ClosesSeen() override { m_w->removeEventFilter(this); }
    bool seen = false;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        seen = seen || event->type() == QEvent::Close;
        return false;
    }

private:
    QWidget* m_w;
};

// The toolbar closed with its frame's X comes back with the next activation of the editor from
// the task bar, another program in front meanwhile: a toolbar still (no minimise, no maximise, no
// task bar entry of its own), a dozen times.
TEST(DesktopStacking, TheToolbarClosedWithItsFrameComesBackAsAToolbar)
{
    if (!XDesktop::TaskBar::missing().isEmpty())
        GTEST_SKIP() << XDesktop::TaskBar::missing().toStdString();
    OwnDesktop desktop;
    if (const QString why = startBesideTheDesigner(desktop); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    QTemporaryDir dir;
    installWithSettings(dir);
    writeTaskBarConfig(dir.path() + "/config");
    XDesktop::TaskBar taskBar;
    ASSERT_TRUE(taskBar.ready()) << "the task bar took no strip of the screen";
    const QString photo = writePhoto(dir);
    ASSERT_FALSE(photo.isEmpty());
    OtherProgram designer;
    ASSERT_NE(designer.id(), 0u);
    FOLMac_Edtr_Controller controller;
    ASSERT_TRUE(controller.start(true));
    ASSERT_TRUE(controller.openFile(photo));
    QWidget* toolbar = controller.toolbar();
    QWidget* window = controller.currentDocument()->windowController();
    auto isToolbar = [&] {
        return run("xprop", {"-id", QString::number(XDesktop::xid(toolbar)), "_NET_WM_WINDOW_TYPE"}).contains("_NET_WM_WINDOW_TYPE_TOOLBAR");
    };
    ASSERT_TRUE(waitFor([&] { return viewable(toolbar) && XDesktop::activeWindow() == XDesktop::xid(window); }, XDesktop::kPatience));
    settle();
    for (int round = 1; round <= 12; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        // Its frame's X as the window manager has drawn it, once the frame lies where it stays.
        // The frame is asked of the X server: the program may not have heard of its last move.
        // It is taken once it has stayed put a while (the editor places its windows again once
        // framed).
        QPoint close, last;
        ASSERT_TRUE(waitFor([&] {
            last = close;
            settle();
            const std::optional<QMargins> extents = FOLWindowManagerFrame(toolbar->windowHandle());
            const quint64 frame = XDesktop::topLevelUnder(toolbar->mapToGlobal(toolbar->rect().center()));
            xcb_connection_t* c = XDesktop::xConnection();
            if (!extents || !c || !XDesktop::liesWithin(XDesktop::xid(toolbar), frame))
                return false;
            xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, xcb_window_t(frame)), nullptr);
            if (g)
                close = QPoint(g->x + g->width - static_cast<int>(FrameButton::Close), g->y + extents->top() / 2);
            free(g);
            return g && close == last && XDesktop::topLevelUnder(close) == frame;
        }, XDesktop::kPatience)) << "the toolbar's frame is not in sight";
        ClosesSeen closes(toolbar);
        clickAt(close);
        ASSERT_TRUE(waitFor([&] { return closes.seen; }, XDesktop::kPatience)) << "the frame's X did not close the toolbar";
        ASSERT_TRUE(designer.toFront());
        settle();
        const std::optional<QPoint> entry = taskBarEntry(XDesktop::xid(window));
        ASSERT_TRUE(entry.has_value()) << "the photo has no task bar entry";
        clickAt(*entry);
        EXPECT_TRUE(waitFor([&] { return viewable(toolbar) && isToolbar(); }, XDesktop::kPatience))
            << "the toolbar did not come back as a toolbar: viewable " << viewable(toolbar) << ", "
            << run("xprop", {"-id", QString::number(XDesktop::xid(toolbar)), "_NET_WM_WINDOW_TYPE"}).toStdString();
        EXPECT_EQ(taskBarEntriesTitled(toolbar->windowTitle()), 1) << "the task bar lists the toolbar";
        EXPECT_TRUE(XDesktop::isAbove(toolbar, window)) << stackingText().toStdString();
        if (round == 1)
            QGuiApplication::primaryScreen()->grabWindow(0).save("desktop-toolbar-back.png");
        ASSERT_TRUE(waitFor([&] { return XDesktop::activeWindow() == XDesktop::xid(window); }, XDesktop::kPatience));
        settle();
    }
    FOLStringTable::resetShared();
}

} // namespace
