// The editor on a real X11 desktop (Xvfb and openbox, started and ended by the test).
#include "FOLMac_Edtr_Alert.h"
#include "FOLMac_Edtr_Controller.h"
#include "FOLMac_Edtr_Controls.h"
#include "FOLMac_Edtr_Document.h"
#include "FOLMac_Edtr_DrawWindowCtrller.h"
#include "FOLMac_Edtr_ImageView.h"
#include "FOLMac_Edtr_Toolbar.h"
#include "support/TestApplication.h"
#include "support/XDesktop.h"

#include "FOLApplicationFolder.h"
#include "FOLStringTable.h"
#include "TECustomSlider.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <unistd.h>

namespace {

using XDesktop::click;
using XDesktop::Desktop;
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

// Starts the desktop and this program on it: why the test cannot run there, or nothing.
QString startOnDesktop(Desktop& desktop)
{
    if (QString why = desktop.start(); !why.isEmpty())
        return why;
    qputenv("QT_QPA_PLATFORM", "xcb");
    TestApplication();
    return QString();
}

TEST(DesktopStacking, PhotoWindowStaysAboveTheBackgroundThroughClicks)
{
    Desktop desktop;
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
    run("xdotool", {"key", "--clearmodifiers", "ctrl+w"});
    EXPECT_TRUE(waitFor([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return controller.documents().empty();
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
    Desktop desktop;
    if (const QString why = startOnDesktop(desktop); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");

    QTemporaryDir dir;
    qputenv("XDG_CONFIG_HOME", (dir.path() + "/config").toUtf8());
    const QString app = installApplicationFolder(dir);
    FOLMac_Edtr_Alert::setAnswerer([](const QString&, const QStringList&) { return 0; });
    QStringList photos;
    for (int i = 0; i < 3; ++i) {
        photos << dir.path() + QString("/photo%1.png").arg(i + 1);
        QImage image(480, 320, QImage::Format_RGB888);
        image.fill(QColor(90 + 40 * i, 120, 160));
        ASSERT_TRUE(image.save(photos.back()));
    }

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

    // The window manager's Close on the toolbar (Alt+F4 while it is active): it stays, with its
    // zoom and the Cancel of a running preset.
    {
        QWidget* toolbar = controller.toolbar();
        struct CloseCounter : QObject {
            int closes = 0;
            bool eventFilter(QObject*, QEvent* e) override
            {
                closes += e->type() == QEvent::Close;
                return false;
            }
        } counter;
        toolbar->installEventFilter(&counter);
        const quint64 id = XDesktop::xid(toolbar);
        run("xdotool", {"windowactivate", "--sync", QString::number(id)});
        ASSERT_TRUE(waitFor([&] { return XDesktop::activeWindow() == id; }, XDesktop::kPatience)) << "the toolbar never became active";
        run("xdotool", {"key", "alt+F4"});
        ASSERT_TRUE(waitFor([&] { return counter.closes > 0; }, XDesktop::kPatience)) << "no close reached the toolbar";
        settle();
        EXPECT_TRUE(toolbar->isVisible()) << "the toolbar was closed, and nothing brings it back";
        EXPECT_TRUE(stacking().contains(id)) << "the toolbar is gone from the desktop";
        toolbar->removeEventFilter(&counter);
    }
    FOLMac_Edtr_Alert::setAnswerer(nullptr);
    FOLStringTable::resetShared();
}

} // namespace
