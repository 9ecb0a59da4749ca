// The editor on a real X11 desktop (Xvfb and openbox, started and ended by the test).
#include "FOLMac_Edtr_Alert.h"
#include "FOLMac_Edtr_Controller.h"
#include "FOLMac_Edtr_Controls.h"
#include "FOLMac_Edtr_Document.h"
#include "FOLMac_Edtr_DrawWindowCtrller.h"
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

TEST(DesktopStacking, PhotoWindowStaysAboveTheBackgroundThroughClicks)
{
    Desktop desktop;
    if (const QString why = desktop.start(); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    qputenv("QT_QPA_PLATFORM", "xcb");
    TestApplication();
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");

    QTemporaryDir dir;
    const QString app = dir.path() + "/app";
    // The installed texts and button pictures, for the screenshots.
    for (const QString& sub : {QString("/Resources"), QString("/Resources/RetintorIcons")}) {
        QDir().mkpath(app + sub);
        for (const QString& f : QDir(QString(FOL_TEST_APP_DIR) + sub).entryList(QDir::Files))
            QFile::copy(QString(FOL_TEST_APP_DIR) + sub + "/" + f, app + sub + "/" + f);
    }
    FOLSetApplicationFolder(app.toStdString());
    FOLStringTable::resetShared();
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

} // namespace
