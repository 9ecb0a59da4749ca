// The editor on a real X11 desktop: an X server of its own (Xvfb) with a small window
// manager (openbox), both started here and ended by their process ids. Clicks go through
// the X server (xdotool), so the window manager sees and answers them as it would a user's.
#include "FOLMac_Edtr_Alert.h"
#include "FOLMac_Edtr_Controller.h"
#include "FOLMac_Edtr_Controls.h"
#include "FOLMac_Edtr_Document.h"
#include "FOLMac_Edtr_DrawWindowCtrller.h"
#include "FOLMac_Edtr_Toolbar.h"
#include "support/TestApplication.h"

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

bool waitFor(const std::function<bool()>& done, int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > ms)
            return false;
        if (qApp)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(10);
    }
    return true;
}

QString run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(5000))
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The X server and the window manager of one test run.
class Desktop {
public:
    ~Desktop()
    {
        for (QProcess* p : {&m_wm, &m_server})
            if (p->state() != QProcess::NotRunning) {
                p->terminate();
                if (!p->waitForFinished(3000))
                    p->kill();
                p->waitForFinished(1000);
            }
    }

    // Empty when it works; otherwise why not.
    QString start()
    {
        const QString xvfb = QStandardPaths::findExecutable("Xvfb");
        const QString openbox = QStandardPaths::findExecutable("openbox");
        if (xvfb.isEmpty() || openbox.isEmpty() || QStandardPaths::findExecutable("xdotool").isEmpty()
            || QStandardPaths::findExecutable("xprop").isEmpty())
            return "Xvfb, openbox, xdotool or xprop missing";
        int n = 200 + getpid() % 500;
        while (QFile::exists(QString("/tmp/.X%1-lock").arg(n)))
            ++n;
        m_display = QString(":%1").arg(n);
        m_server.start(xvfb, {m_display, "-screen", "0", "1280x1024x24", "-nolisten", "tcp"});
        if (!m_server.waitForStarted(3000)
            || !waitFor([&] { return QFile::exists(QString("/tmp/.X11-unix/X%1").arg(n)); }, 5000))
            return "Xvfb did not start";
        qputenv("DISPLAY", m_display.toUtf8());
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        m_wm.setProcessEnvironment(env);
        m_wm.start(openbox, {"--sm-disable"});
        if (!m_wm.waitForStarted(3000)
            || !waitFor([] { return run("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"}).contains("window id"); }, 5000))
            return "openbox did not start";
        return QString();
    }

private:
    QProcess m_server, m_wm;
    QString m_display;
};

// Client windows from the bottom of the stack to the top, as the window manager keeps them.
QList<quint64> stacking()
{
    QList<quint64> ids;
    const QString out = run("xprop", {"-root", "_NET_CLIENT_LIST_STACKING"});
    const qsizetype hash = out.indexOf('#');
    if (hash < 0)
        return ids;
    for (const QString& part : out.mid(hash + 1).split(',', Qt::SkipEmptyParts))
        ids << part.trimmed().toULongLong(nullptr, 16);
    return ids;
}

void click(QWidget* w, QPoint local)
{
    const QPoint at = w->mapToGlobal(local);
    run("xdotool", {"mousemove", "--sync", QString::number(at.x()), QString::number(at.y()), "click", "1"});
}

void settle() { waitFor([] { return false; }, 250); }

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
    ASSERT_TRUE(waitFor(photoAbove, 5000)) << "the photo window never came up";
    settle();

    // The photo window's frame, title bar included, lies below the toolbar's.
    // (The window manager frames the toolbar a moment after it appears; the windows follow.)
    EXPECT_TRUE(waitFor([&] { return window->frameGeometry().top() > controller.toolbar()->frameGeometry().bottom(); },
                        5000))
        << window->frameGeometry().top() << " " << controller.toolbar()->frameGeometry().bottom();

    // The Manual tab.
    QTabBar* outer = controller.outerTabs()->tabBar();
    click(outer, outer->tabRect(1).center());
    ASSERT_TRUE(waitFor([&] { return controller.outerTabs()->currentIndex() == 1; }, 3000));
    settle();
    EXPECT_TRUE(photoAbove()) << "after the Manual tab";

    // The colour page and its first slider.
    QTabBar* inner = controller.innerTabs()->tabBar();
    click(inner, inner->tabRect(2).center());
    ASSERT_TRUE(waitFor([&] { return controller.innerTabs()->currentIndex() == 2; }, 3000));
    TECustomSlider* slider = controller.rgbControl()->slider(0);
    click(slider, QPoint(slider->width() * 3 / 4, slider->height() / 2));
    ASSERT_TRUE(waitFor([&] { return slider->value() != 0; }, 3000));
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
    ASSERT_TRUE(waitFor([&] { return menu->isVisible(); }, 3000));
    click(menu, menu->actionGeometry(menu->actions().at(0)).center());
    ASSERT_TRUE(waitFor([&] { return controller.innerTabs()->currentIndex() == 0; }, 3000));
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
    ASSERT_TRUE(waitFor([&] { return window->isActiveWindow(); }, 3000));
    run("xdotool", {"key", "--clearmodifiers", "ctrl+s"});
    EXPECT_TRUE(waitFor([&] { return QFile::exists(saved); }, 3000)) << "Ctrl+S";
    run("xdotool", {"key", "--clearmodifiers", "ctrl+w"});
    EXPECT_TRUE(waitFor([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return controller.documents().empty();
    }, 3000)) << "Ctrl+W";
    FOLMac_Edtr_Document::setSavePanel(nullptr);
    FOLMac_Edtr_Alert::setAnswerer(nullptr);
    FOLStringTable::resetShared();
}

} // namespace
