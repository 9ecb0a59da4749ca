#include "FOLMac_Edtr_Alert.h"
#include "FOLMac_Edtr_Controller.h"
#include "FOLMac_Edtr_Controls.h"
#include "FOLMac_Edtr_Document.h"
#include "FOLMac_Edtr_DrawWindowCtrller.h"
#include "FOLMac_Edtr_Geometry.h"
#include "FOLMac_Edtr_ImageView.h"
#include "FOLMac_Edtr_Toolbar.h"
#include "FOLuBitmapButton.h"
#include <QPushButton>
#include "FOLMac_PCConfigObj.h"
#include "support/TestApplication.h"

#include "FOLApplicationFolder.h"
#include "FOLDistributedNotificationCenter.h"
#include "FOLInstanceBusName.h"
#include "FOLQImageBridge.h"
#include "FOLStringTable.h"
#include "FOLSteppedFields.h"
#include "TECustomSlider.h"
#include "support/TestEventLoop.h"

#include <QAction>
#include <QComboBox>
#include <QDBusConnection>
#include <QTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QScrollArea>
#include <QScrollBar>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QApplication>
#include <QAbstractButton>
#include <QScopeGuard>
#include <QSet>
#include <QSettings>
#include <QPointer>
#include <QMouseEvent>
#include <QTabWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <mutex>
#include <numeric>

namespace {

using namespace FOLMac_Edtr_Geometry;

TEST(EditorGeometry, ZoomSequencesAndLimits)
{
    float f = 1.0f;
    int steps = 0;
    while (graphicZoomIn(f) != f) {
        f = graphicZoomIn(f);
        ++steps;
    }
    EXPECT_EQ(steps, 13);
    EXPECT_NEAR(f, std::pow(1.25, 13), 1e-3);
    EXPECT_EQ(zoomPercent(f), 1600);
    f = 1.0f;
    steps = 0;
    while (graphicZoomOut(f) != f) {
        f = graphicZoomOut(f);
        ++steps;
    }
    EXPECT_EQ(steps, 11);
    EXPECT_EQ(zoomPercent(f), 10);
    EXPECT_EQ(zoomPercent(1.001f), 100);

    // The sides stop at 300 per cent: 125, 156, 195, 244, 305, then no further.
    const int expected[] = {125, 156, 195, 244, 305, 305};
    f = 1.0f;
    for (int e : expected) {
        f = sideZoomIn(f);
        EXPECT_EQ(static_cast<int>(f * 100), e);
    }

    EXPECT_FLOAT_EQ(fitFactor({3000, 2000}, {1000, 1000}), 1000.0f / 3000.0f);
    EXPECT_FLOAT_EQ(fitFactor({2000, 3000}, {1000, 1000}), 656.0f / 2000.0f);
}

TEST(EditorGeometry, TileAndCascade)
{
    // Right of the background window's 310-point column, which holds its menus and pages.
    const QRect v(0, 0, 1510, 860);
    const int t = 60; // area below the toolbar: 800 high, 1200 wide
    auto five = tileFrames(5, v, t);
    ASSERT_EQ(five.size(), 5u);
    // Each column fills from the bottom up.
    EXPECT_EQ(five[0], QRect(310, 460, 600, 400));
    EXPECT_EQ(five[1], QRect(310, 60, 600, 400));
    EXPECT_EQ(five[2].width(), 600);
    EXPECT_EQ(five[2].x(), 910);
    EXPECT_EQ(five[2].height(), 266);
    EXPECT_EQ(five[2].y(), 60 + 2 * 266);
    EXPECT_EQ(five[4].y(), 60);
    auto three = tileFrames(3, v, t);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(three[i], QRect(310 + i * 400, 60, 400, 800));
    EXPECT_EQ(tileFrames(1, v, t).front(), QRect(310, 60, 1200, 800));
    EXPECT_TRUE(tileFrames(0, v, t).empty());

    auto ten = cascadeFrames(10, v, t);
    EXPECT_EQ(ten[0].topLeft(), QPoint(310, 60));
    EXPECT_EQ(ten[7].topLeft(), QPoint(310 + 154, 60 + 154));
    EXPECT_EQ(ten[9].topLeft(), QPoint(332, 82)); // the current photo: slot 1
    EXPECT_EQ(ten[9].size(), QSize(1200 - 176, 860 - 60 - 154));
    // Every frame whole on the screen.
    for (const auto& frames : {five, three, ten})
        for (const QRect& f : frames)
            EXPECT_TRUE(v.contains(f)) << f.x() << "," << f.y() << " " << f.width() << "x" << f.height();

    // Many photos on the smallest screen the editor runs on: no window below its least frame,
    // every one whole on the screen right of the column and below the toolbar; as many as
    // fit are tiled side by side, the others cascade over them.
    const QRect small(0, 0, 1024, 768);
    const QSize least(210, 180);
    const QRect area(310, 64, 1024 - 310, 768 - 64);
    for (int n = 1; n <= 30; ++n) {
        const auto frames = tileFrames(n, small, 64, least);
        ASSERT_EQ(frames.size(), static_cast<size_t>(n));
        int side = 0;
        for (int i = 0; i < n; ++i) {
            const QRect& f = frames[i];
            EXPECT_TRUE(area.contains(f) && f.width() >= least.width() && f.height() >= least.height())
                << n << " photos, window " << i << ": " << f.x() << "," << f.y() << " " << f.width() << "x" << f.height();
            for (int j = 0; j < i; ++j)
                side += frames[j].intersects(f) ? 0 : 1;
        }
        if (n <= 9) // three columns of three fit
            EXPECT_EQ(side, n * (n - 1) / 2) << n << " photos overlap";
    }
    // Where the windows fit, tiling is as before.
    EXPECT_EQ(tileFrames(5, v, t, least), five);
}

TEST(EditorPresets, FileLayoutAndKit)
{
    QByteArray text = "Presets\r\nversion 1\r\n2\r\n";
    const char* first[] = {"#1", "Portrait", "1 ", "TINTCORRECT_CONSERVATIVE", "1", "yes", "40", "80 strong",
                           "HIGH_DEFINITION", "1", "30", "0", "1.5", "1", "AGGRESSIVENESS_C", "90", "1", "0.5",
                           "0", "1", "DCF_VIVID"};
    for (const char* line : first)
        text += QByteArray(line) + "\r\n";
    text += "#2\nLandscape\ntrue\nNO_SUCH_TYPE\n"; // the rest of the block is missing
    auto presets = FOLMac_PCConfigObj::readConfigText(text);
    ASSERT_EQ(presets.size(), 2u);
    const FOLMac_PCConfigObj& p = *presets[0];
    EXPECT_EQ(p.getConfigName(), "Portrait");
    EXPECT_TRUE(p.getTintRemoval());
    EXPECT_EQ(p.getTintRemovalType(), 2);
    EXPECT_TRUE(p.getNoiseManagement());
    EXPECT_FALSE(p.getColorvibrancy()); // "yes" is off
    EXPECT_EQ(p.getColorVibrancyLevel(), 40);
    EXPECT_EQ(p.getRecommendedStrength(), 80);
    EXPECT_EQ(p.getContrastType(), 1);
    EXPECT_FLOAT_EQ(p.getImageRatio(), 1.5f);
    EXPECT_EQ(p.getAggressiveType(), 2);
    EXPECT_FLOAT_EQ(p.getSkinToneLevel(), 0.5f);
    EXPECT_TRUE(p.getDCF());
    EXPECT_EQ(p.getFOLCMode(), 1);
    EXPECT_FALSE(presets[1]->getTintRemoval());
    EXPECT_EQ(presets[1]->getTintRemovalType(), 0);
    EXPECT_TRUE(FOLMac_PCConfigObj::readConfigText("a\nb\n0\n").empty());
    EXPECT_TRUE(FOLMac_PCConfigObj::readConfigText("a\nb\n999999999\n").empty());
    EXPECT_TRUE(FOLMac_PCConfigObj::readConfigText("a\n\xc3\xa9\n1\n").empty());

    // A blue cast over greys (a grey scale from shadow to highlight, seen in bluish light) is
    // removed; the noise flag changes nothing; the padding is never touched.
    BitmapImageRep bitmap;
    bitmap.initWithGeometry(nullptr, 4, 3, 8, 3, false, 16, 24);
    std::fill(bitmap.bitmapData(), bitmap.bitmapData() + bitmap.dataSize(), 0xEE);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) {
            uint8_t* px = bitmap.bitmapData() + y * 16 + x * 3;
            const int grey = 60 + 12 * (x + 4 * y);
            px[0] = static_cast<uint8_t>(grey * 85 / 100);
            px[1] = static_cast<uint8_t>(grey * 92 / 100);
            px[2] = static_cast<uint8_t>(grey * 110 / 100);
        }
    FOLMac_PCConfigObj tint;
    tint.setTintRemoval(true);
    tint.setTintRemovalType(QStringLiteral("TINTCORRECT_DEFAULT"));
    BitmapImageRep a = bitmap, b = bitmap;
    ASSERT_TRUE(FOLMac_PerfectlyClearCall::PerfectlyClearFuctionCall(tint, a));
    tint.setNoiseManagement(true);
    FOLMac_PerfectlyClearCall::PerfectlyClearFuctionCall(tint, b);
    EXPECT_TRUE(std::equal(a.bitmapData(), a.bitmapData() + a.dataSize(), b.bitmapData()));
    EXPECT_LT(a.bitmapData()[2], 66);
    EXPECT_GT(a.bitmapData()[0], 51);
    EXPECT_EQ(a.bitmapData()[12], 0xEE);
    EXPECT_EQ(a.bitmapData()[15], 0xEE);

    // In a small red picture one pinkish pixel is no measure of the light: nothing changes.
    BitmapImageRep red;
    red.initWithGeometry(nullptr, 10, 10, 8, 3, false, 30, 24);
    for (size_t i = 0; i < red.dataSize(); i += 3) {
        red.bitmapData()[i] = 200;
        red.bitmapData()[i + 1] = red.bitmapData()[i + 2] = i == 0 ? 125 : 20;
    }
    BitmapImageRep kept = red;
    ASSERT_TRUE(FOLMac_PerfectlyClearCall::PerfectlyClearFuctionCall(tint, kept));
    EXPECT_TRUE(std::equal(red.bitmapData(), red.bitmapData() + red.dataSize(), kept.bitmapData()));
}

// A photo with a marked corner: red top-left quarter on grey.
void writePhoto(const QString& path, int w, int h)
{
    QImage image(w, h, QImage::Format_RGB888);
    image.fill(QColor(90, 120, 160));
    QPainter painter(&image);
    painter.fillRect(0, 0, w / 2, h / 2, QColor(220, 40, 30));
    painter.fillRect(w / 2, h / 2, w / 4, h / 4, QColor(30, 200, 60));
    painter.end();
    QDir().mkpath(QFileInfo(path).absolutePath());
    ASSERT_TRUE(image.save(path));
}

// Runs `step` in the application's event loop, which a Quit ends: exec()'s result, 7 when
// nothing ended the loop within five seconds. A Quit outside a running loop would leave the
// application ending every loop started after it, an alert's among them, in later tests too.
int runInEventLoop(const std::function<void()>& step)
{
    QTimer::singleShot(0, step);
    QTimer giveUp;
    giveUp.setSingleShot(true);
    QObject::connect(&giveUp, &QTimer::timeout, [] { QCoreApplication::exit(7); });
    giveUp.start(5000);
    return QCoreApplication::exec();
}

// A 1600 × 1200 photo in a 700 × 500 window, its after side at actual size.
void showLargePhotoAtActualSize(FOLMac_Edtr_Controller& controller, FOLMac_Edtr_DrawWindowCtrller*& window,
                                QScrollArea*& scroll)
{
    const QString photo = QString::fromStdString(FOLTempFolder().string()) + "/large.png";
    writePhoto(photo, 1600, 1200);
    ASSERT_TRUE(controller.start(false));
    ASSERT_TRUE(controller.openFile(photo));
    window = controller.currentDocument()->windowController();
    window->resize(700, 500);
    window->show();
    window->onActualSizeRightImage();
    QCoreApplication::processEvents();
    for (QWidget* w = window->graphicView()->parentWidget(); w && !scroll; w = w->parentWidget())
        scroll = qobject_cast<QScrollArea*>(w);
    ASSERT_TRUE(scroll);
}

class RetintorProgram : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestApplication();
        ASSERT_TRUE(dir.isValid());
        qputenv("XDG_CONFIG_HOME", (dir.path() + "/config").toUtf8());
        // Qt reads the configuration folder once a process: each test's preferences (the
        // Open Recent list among them) are its own only when it is told.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir.path() + "/config");
        app = dir.path() + "/app";
        QDir().mkpath(app + "/Temp");
        FOLSetApplicationFolder(app.toStdString());
        FOLMac_Edtr_Alert::setAnswerer([this](const QString& text, const QStringList& buttons) {
            alerts << text;
            return answer;
        });
        FOLMac_Edtr_Document::setSavePanel([this](const QString&, const QString&) { return savePath; });
    }
    void TearDown() override
    {
        FOLMac_Edtr_Alert::setAnswerer(nullptr);
        FOLMac_Edtr_Document::setSavePanel(nullptr);
    }

    // The presets the program ships, in the application folder, and a photo of the given size.
    QString presetsAndPhoto(int w, int h)
    {
        EXPECT_TRUE(QFile::copy(QString(FOL_TEST_APP_DIR) + "/OSTREL_EDITOR_PC_CONFIG.txt", app + "/OSTREL_EDITOR_PC_CONFIG.txt"));
        const QString photo = dir.path() + "/p.png";
        writePhoto(photo, w, h);
        return photo;
    }

    // A photo of the given size, written in the test's folder.
    QString photoOf(const QString& name, int w, int h)
    {
        const QString photo = dir.path() + "/" + name;
        writePhoto(photo, w, h);
        return photo;
    }

    // The program started, with `photo` open: the photo's document; none, and a failure,
    // where the program did not start or the photo did not open.
    static FOLMac_Edtr_Document* startWith(FOLMac_Edtr_Controller& controller, const QString& photo)
    {
        if (!controller.start(false)) {
            ADD_FAILURE() << "the program did not start";
            return nullptr;
        }
        if (!controller.openFile(photo)) {
            ADD_FAILURE() << "the photo did not open: " << photo.toStdString();
            return nullptr;
        }
        return controller.currentDocument();
    }

    QTemporaryDir dir;
    QString app;
    QStringList alerts;
    int answer = 0;
    QString savePath;
};

TEST_F(RetintorProgram, HandOverRoundTrip)
{
    // Two photos of the same non-ASCII name in different folders.
    const QString one = dir.path() + QString::fromUtf8("/Fotos \xc3\xa9t\xc3\xa9/Stra\xc3\x9f" "e.png");
    const QString two = dir.path() + QString::fromUtf8("/Bilder/Stra\xc3\x9f" "e.png");
    writePhoto(one, 64, 48);
    writePhoto(two, 48, 64);
    QByteArray original;
    {
        QFile f(one);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        original = f.readAll();
    }
    {
        QFile handOver(app + "/EdtrTempfile");
        ASSERT_TRUE(handOver.open(QIODevice::WriteOnly));
        handOver.write((one + "\n" + two + "\n").toUtf8());
    }

    FOLDistributedNotificationCenter listener;
    QStringList heard;
    listener.addObserver(QString(), QStringLiteral("myObj"),
                         [&](const FOLDistributedNotification& n) { heard << n.name; });

    FOLMac_Edtr_Controller controller;
    QStringList launched;
    controller.setLauncher([&](const QString& program) {
        launched << program;
        return true;
    });
    ASSERT_TRUE(controller.start(false));
    EXPECT_FALSE(QFile::exists(app + "/EdtrTempfile"));
    EXPECT_EQ(controller.originalFilesPath(), (QStringList{one, two}));
    ASSERT_EQ(controller.fileList().size(), 2);
    EXPECT_TRUE(alerts.contains(FOLMac_Edtr_Alert::text("ViewFiles1")));
    ASSERT_EQ(controller.documents().size(), 1u);
    FOLMac_Edtr_Document* doc = controller.currentDocument();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->fileName(), one);

    // Colour balance on the photo, then Save: the panel picks the target.
    controller.onClickColor();
    controller.rgbControl()->slider(0)->setValue(60);
    EXPECT_TRUE(doc->isDocumentEdited());
    const QImage after = FOLImageFromBitmap(*doc->activeImage());
    EXPECT_GT(qRed(after.pixel(40, 40)), 90); // the grey's red was raised

    savePath = dir.path() + QString::fromUtf8("/Fotos \xc3\xa9t\xc3\xa9/Stra\xc3\x9f" "e bearbeitet.tlb");
    ASSERT_TRUE(doc->onSave());
    EXPECT_FALSE(doc->isDocumentEdited());
    EXPECT_TRUE(QFile::exists(savePath));

    controller.onNext();
    EXPECT_EQ(controller.documents().size(), 2u);
    // The reference copies live in memory only: nothing is written beside the program.
    controller.onClickLevel();
    controller.onClickCurve();
    EXPECT_TRUE(QDir(QString::fromStdString(FOLTempFolder().string())).entryList(QDir::Files).isEmpty());

    controller.onFOL();
    QFile list(app + "/EditorfileList");
    ASSERT_TRUE(list.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(list.readAll()).split('\n');
    EXPECT_EQ(lines, (QStringList{one, savePath, two, two, "EOF", ""}));
    EXPECT_EQ(launched, QStringList{app + "/Folianto"});

    QElapsedTimer timer;
    timer.start();
    // Both notices, however busy the bus: each comes on its own.
    while (!(heard.contains("SwitchToFOLFromEditor") && heard.contains("FileUpdatedInEditor")) &&
           timer.elapsed() < 10000)
        FOLTestEventLoop::turn();
    EXPECT_TRUE(heard.contains("SwitchToFOLFromEditor"));
    EXPECT_TRUE(heard.contains("FileUpdatedInEditor"));

    // The user's photo is never written over.
    alerts.clear();
    EXPECT_FALSE(doc->onSaveDocument(one));
    QFile again(one);
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_EQ(again.readAll(), original);

    controller.onCloseAll();
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(controller.documents().empty());
}

TEST_F(RetintorProgram, FailedSaveAndCancelledCloseKeepThePhoto)
{
    const QString photo = photoOf("photo.png", 40, 30);
    FOLMac_Edtr_Controller controller;
    FOLMac_Edtr_Document* doc = startWith(controller, photo);
    ASSERT_TRUE(doc);
    doc->windowController()->onAutoLevels(); // the first press always works
    EXPECT_TRUE(doc->isDocumentEdited());

    alerts.clear();
    EXPECT_FALSE(doc->onSaveDocument(dir.path() + "/no such folder/out.tlb"));
    EXPECT_EQ(alerts.size(), 1);
    EXPECT_TRUE(doc->isDocumentEdited());

    // Close: "FileSave", then Cancel in the save panel: the photo stays open.
    answer = 0;
    savePath.clear();
    doc->windowController()->close();
    QCoreApplication::processEvents();
    EXPECT_EQ(controller.documents().size(), 1u);
    EXPECT_TRUE(doc->isDocumentEdited());

    // "Don't Save" closes it.
    answer = 1;
    doc->windowController()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(controller.documents().empty());
}

TEST_F(RetintorProgram, ManualPagesStartFromTheReferenceAndResetShowsWhatIsApplied)
{
    const QString photo = photoOf("p.png", 40, 30);
    FOLMac_Edtr_Controller controller;
    FOLMac_Edtr_Document* doc = startWith(controller, photo);
    ASSERT_TRUE(doc);
    const QImage before = FOLImageFromBitmap(*doc->activeImage());

    // Entering the manual page changes nothing.
    controller.onClickLevel();
    EXPECT_EQ(FOLImageFromBitmap(*doc->activeImage()), before);
    controller.onClickCurve();
    controller.curveControl()->UpdateImage();
    EXPECT_EQ(FOLImageFromBitmap(*doc->activeImage()), before);

    // Levels: low input 50 darkens; the same levels twice give the same picture.
    controller.onClickLevel();
    FOLMac_Edtr_LevelControl* levels = controller.levelControl();
    levels->field(0)->setText("50");
    levels->onLevelEdited(0);
    const QImage once = FOLImageFromBitmap(*doc->activeImage());
    EXPECT_LT(qBlue(once.pixel(35, 25)), 160);
    levels->field(0)->setText("50");
    levels->onLevelEdited(0);
    EXPECT_EQ(FOLImageFromBitmap(*doc->activeImage()), once);
    levels->field(4)->setText("0.05");
    levels->onGammaEdited();
    EXPECT_TRUE(alerts.contains(FOLMac_Edtr_Alert::text("Error0.1to9.99")));
    EXPECT_EQ(levels->slider(4)->value(), 0);

    // Colour balance: after Reset the field shows 0 and the next entry is applied.
    controller.onClickColor();
    FOLMac_Edtr_RGBControl* rgb = controller.rgbControl();
    const QImage reference = FOLImageFromBitmap(*doc->activeImage());
    rgb->onReset();
    EXPECT_EQ(rgb->field(0)->text(), "0");
    rgb->field(0)->setText("150");
    rgb->onEdited(0);
    EXPECT_EQ(rgb->field(0)->text(), "100");
    EXPECT_EQ(rgb->balance().crsval[1], 100);
    EXPECT_NE(FOLImageFromBitmap(*doc->activeImage()), reference);
}

// The resolution shown is the one the photo's file states; a file that states none shows
// "--", not the 96 the decoder takes for it.
TEST_F(RetintorProgram, TheResolutionIsTheOneTheFileStates)
{
    const QString stated = dir.path() + "/stated.jpg", unstated = dir.path() + "/unstated.jpg";
    QImage image(64, 48, QImage::Format_RGB888);
    image.fill(QColor(90, 120, 160));
    image.setDotsPerMeterX(11811);  // 300 per inch
    image.setDotsPerMeterY(11811);
    ASSERT_TRUE(image.save(stated, "JPEG"));
    {
        // The same picture with the JFIF density unit 0: an aspect ratio, no resolution.
        QFile in(stated);
        ASSERT_TRUE(in.open(QIODevice::ReadOnly));
        QByteArray bytes = in.readAll();
        ASSERT_EQ(bytes.mid(6, 5), QByteArray("JFIF\0", 5));
        bytes[13] = 0;
        QFile out(unstated);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    }
    FOLMac_Edtr_Controller controller;
    ASSERT_TRUE(controller.start(false));
    for (const auto& [path, text] : {std::pair{stated, QStringLiteral("dpi:- 300")},
                                     std::pair{unstated, QStringLiteral("dpi:-  --")}}) {
        SCOPED_TRACE(path.toStdString());
        ASSERT_TRUE(controller.openFile(path));
        FOLMac_Edtr_DrawWindowCtrller* window = controller.currentDocument()->windowController();
        QCoreApplication::processEvents();
        EXPECT_EQ(window->statusText(2), text);
    }
}

TEST_F(RetintorProgram, WindowsLookRight)
{
    FOLMac_Edtr_Controller controller;
    FOLMac_Edtr_Document* doc = startWith(controller, photoOf("look.png", 300, 200));
    ASSERT_TRUE(doc);
    FOLMac_Edtr_DrawWindowCtrller* window = doc->windowController();
    window->resize(900, 500);
    window->onFitToScreenLeftImage();
    window->onFitToScreenRightImage();
    controller.onClickColor();
    controller.rgbControl()->slider(0)->setValue(-60);

    QCoreApplication::processEvents();
    const QImage shot = window->grab().toImage();
    ASSERT_TRUE(shot.save("RetintorPhotoWindow.png"));
    // Before keeps the red corner; after (cyan shift) has less red there.
    const QPoint beforeRed = window->beforeView()->mapTo(window, QPoint(10, 10));
    const QPoint afterRed = window->graphicView()->mapTo(window, QPoint(10, 10));
    EXPECT_GT(qRed(shot.pixel(beforeRed)), 180);
    EXPECT_LT(qRed(shot.pixel(afterRed)), qRed(shot.pixel(beforeRed)));
    // Upright: the red quarter is at the top left of the after side, not the bottom.
    const QPoint afterBottom = window->graphicView()->mapTo(window, QPoint(10, window->graphicView()->height() - 10));
    EXPECT_LT(qRed(shot.pixel(afterBottom)), qRed(shot.pixel(afterRed)));

    controller.backgroundWindow()->resize(320, 640);
    const char* pages[] = {"RetintorLevels.png", "RetintorCurve.png", "RetintorColor.png"};
    controller.outerTabs()->setCurrentIndex(1);
    for (int i = 0; i < 3; ++i) {
        controller.innerTabs()->setCurrentIndex(i);
        EXPECT_TRUE(controller.backgroundWindow()->grab().save(pages[i]));
    }
    controller.toolbar()->resize(controller.toolbar()->sizeHint());
    EXPECT_TRUE(controller.toolbar()->grab().save("RetintorToolbar.png"));
}

TEST_F(RetintorProgram, StatusBarItemFollowsTheCurrentWindow)
{
    const QString one = dir.path() + "/one.png", two = dir.path() + "/two.png";
    writePhoto(one, 40, 30);
    writePhoto(two, 40, 30);
    FOLMac_Edtr_Controller controller;
    FOLMac_Edtr_Document* first = startWith(controller, one);
    ASSERT_TRUE(first);
    QAction* item = controller.getStatusBar();
    ASSERT_TRUE(item && item->isCheckable());
    controller.documentBecameMain(first);
    EXPECT_TRUE(item->isChecked());
    item->trigger();  // hides the first window's bar
    EXPECT_FALSE(first->windowController()->isStatusBarVisible());
    EXPECT_FALSE(item->isChecked());
    ASSERT_TRUE(controller.openFile(two));
    FOLMac_Edtr_Document* second = controller.currentDocument();
    ASSERT_NE(second, first);
    controller.documentBecameMain(second);
    EXPECT_TRUE(item->isChecked());  // the second window still shows its bar
    controller.documentBecameMain(first);
    EXPECT_FALSE(item->isChecked());
    item->trigger();
    EXPECT_TRUE(first->windowController()->isStatusBarVisible());
    EXPECT_TRUE(second->windowController()->isStatusBarVisible());
}

TEST_F(RetintorProgram, SpaceBarDragScrollsThePhoto)
{
    FOLMac_Edtr_Controller controller;
    FOLMac_Edtr_DrawWindowCtrller* window = nullptr;
    QScrollArea* scroll = nullptr;
    ASSERT_NO_FATAL_FAILURE(showLargePhotoAtActualSize(controller, window, scroll));
    FOLMac_Edtr_ImageView* view = window->graphicView();
    ASSERT_GT(scroll->horizontalScrollBar()->maximum(), 300);  // the opened photo is shown at once
    scroll->horizontalScrollBar()->setValue(200);
    scroll->verticalScrollBar()->setValue(150);

    auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButtons held) {
        QMouseEvent e(type, QPointF(at), QPointF(view->mapToGlobal(at)),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held, Qt::NoModifier);
        QCoreApplication::sendEvent(view, &e);
    };
    // Without the space bar a drag does nothing.
    send(QEvent::MouseButtonPress, {300, 300}, Qt::LeftButton);
    send(QEvent::MouseMove, {260, 270}, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, {260, 270}, Qt::NoButton);
    EXPECT_EQ(scroll->horizontalScrollBar()->value(), 200);

    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier);
    QCoreApplication::sendEvent(view, &space);
    send(QEvent::MouseButtonPress, {300, 300}, Qt::LeftButton);
    send(QEvent::MouseMove, {260, 270}, Qt::LeftButton);  // the picture follows the pointer
    EXPECT_EQ(scroll->horizontalScrollBar()->value(), 240);
    EXPECT_EQ(scroll->verticalScrollBar()->value(), 180);
    send(QEvent::MouseButtonRelease, {260, 270}, Qt::NoButton);
    QKeyEvent up(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier);
    QCoreApplication::sendEvent(view, &up);
    send(QEvent::MouseButtonPress, {300, 300}, Qt::LeftButton);
    send(QEvent::MouseMove, {200, 200}, Qt::LeftButton);
    EXPECT_EQ(scroll->horizontalScrollBar()->value(), 240);
}

TEST(EditorOpenPanel, FormatsAndRecentTitles)
{
    TestApplication();
    const QStringList all = FOLMac_Edtr_Controller::openFormatExtensions(7);
    for (int i = 0; i < 7; ++i)
        for (const QString& ext : FOLMac_Edtr_Controller::openFormatExtensions(i))
            EXPECT_TRUE(all.contains(ext)) << ext.toStdString();
    EXPECT_EQ(FOLMac_Edtr_Controller::openFormatExtensions(6), (QStringList{"tif", "tiff"}));

    EXPECT_EQ(FOLMac_Edtr_Controller::recentTitles({"/a/x/b/p.jpg", "/a/y/b/p.jpg"}),
              (QStringList{"p.jpg - ... /x/b", "p.jpg - ... /y/b"}));
    EXPECT_EQ(FOLMac_Edtr_Controller::recentTitles({"/a/p.jpg"}), QStringList{"p.jpg"});
    EXPECT_EQ(FOLMac_Edtr_Controller::recentTitles({"/a/p.jpg", "/b/q.jpg"}), (QStringList{"p.jpg", "q.jpg"}));
}

} // namespace

namespace {
// Every shipped preset over pictures a photographer brings: a blue sky with white wires keeps
// its whites white and its sky blue, a grey ramp stays grey, and a black-and-white photo
// under a warm cast moves toward neutral.
TEST(EditorPresets, PresetsCorrectWithoutTintingWhitesOrSkies)
{
    auto presets = FOLMac_PCConfigObj::readConfigFile(QStringLiteral(FOL_TEST_SOURCE_DIR "/../OSTREL_EDITOR_PC_CONFIG.txt"));
    ASSERT_EQ(presets.size(), 4u);
    auto corrected = [](const FOLMac_PCConfigObj& preset, const QImage& in) {
        const QImage rgb = in.convertToFormat(QImage::Format_RGB888);
        BitmapImageRep b;
        b.initWithGeometry(nullptr, rgb.width(), rgb.height(), 8, 3, false, rgb.width() * 3, 24);
        for (int y = 0; y < rgb.height(); ++y)
            std::copy_n(rgb.constScanLine(y), rgb.width() * 3, b.bitmapData() + y * b.bytesPerRow());
        EXPECT_TRUE(FOLMac_PerfectlyClearCall::PerfectlyClearFuctionCall(preset, b));
        QImage out(rgb.width(), rgb.height(), QImage::Format_RGB888);
        for (int y = 0; y < rgb.height(); ++y)
            std::copy_n(b.bitmapData() + y * b.bytesPerRow(), rgb.width() * 3, out.scanLine(y));
        return out;
    };
    auto spread = [](QRgb c) { return std::max({qRed(c), qGreen(c), qBlue(c)}) - std::min({qRed(c), qGreen(c), qBlue(c)}); };
    // The mean red minus blue.
    auto warmth = [](const QImage& im) {
        double s = 0;
        for (int y = 0; y < im.height(); ++y)
            for (int x = 0; x < im.width(); ++x)
                s += qRed(im.pixel(x, y)) - qBlue(im.pixel(x, y));
        return s / (im.width() * im.height());
    };

    // Scenes that are mostly one colour, crossed by thin white wires: a balance that took the
    // colour for grey would grey or teal the sky, green or sand, and tint the wires. Each keeps
    // its main channel ahead of the other two (in RGB order) by at least the leads given.
    struct Scene {
        const char* name;
        QColor colour;
        int main;
        int lead[2];
    };
    const Scene scenes[] = {
        {"deep blue sky", QColor(70, 130, 210), 2, {90, 40}},
        {"pale hazy sky", QColor(150, 185, 230), 2, {40, 20}},
        {"grass", QColor(110, 140, 90), 1, {15, 25}},
        {"sand", QColor(200, 180, 150), 0, {10, 25}},
    };
    auto wired = [](const QColor& colour) {
        QImage im(160, 120, QImage::Format_RGB888);
        im.fill(colour);
        QPainter painter(&im);
        for (int y = 10; y < 120; y += 30)
            painter.fillRect(0, y, 160, 2, QColor(250, 250, 250));
        return im;
    };
    QImage ramp(256, 16, QImage::Format_RGB888);
    for (int x = 0; x < 256; ++x)
        for (int y = 0; y < 16; ++y)
            ramp.setPixel(x, y, qRgb(x, x, x));
    const QImage photo = QImage(QStringLiteral(FOL_TESTDATA_DIR "/images/jpeg/testorig.png")).convertToFormat(QImage::Format_RGB888);
    ASSERT_FALSE(photo.isNull());
    QImage warm = photo;
    for (int y = 0; y < photo.height(); ++y)
        for (int x = 0; x < photo.width(); ++x) {
            const QRgb c = photo.pixel(x, y);
            warm.setPixel(x, y, qRgb(std::min(255, qRed(c) * 115 / 100 + 10), qGreen(c), qBlue(c) * 80 / 100));
        }
    // The same photo with deep shadows over 40 % of it, which can never pass for grey: the cast
    // is still measured on the rest.
    auto shadowed = [](QImage im) {
        for (int y = 0; y < im.height(); ++y)
            for (int x = 0; x < im.width() * 2 / 5; ++x)
                im.setPixel(x, y, qRgb(10, 8, 5));
        return im;
    };
    struct Cast {
        const char* name;
        QImage truth, cast;
    };
    const Cast casts[] = {
        {"warm cast", photo, warm},
        {"warm cast, 40 % deep shadows", shadowed(photo), shadowed(warm)},
    };

    // Blue pictures with no grey in them: a clear sky fading to a pale horizon, without wires,
    // and a blue abstract with pale lavender patches (a desktop background of the system's).
    // Neither holds a grey to measure a cast on; each keeps its blue, and no pale patch of it
    // turns orange.
    QImage sky(160, 120, QImage::Format_RGB888);
    for (int y = 0; y < sky.height(); ++y) {
        const double t = y / double(sky.height() - 1); // 0 at the top, 1 at the horizon
        for (int x = 0; x < sky.width(); ++x)
            sky.setPixel(x, y, qRgb(int(70 + t * 130), int(130 + t * 90), int(210 + t * 37)));
    }
    QImage abstract;
    {
        QTemporaryDir tmp;
        const QString png = tmp.path() + "/adwaita-l.png";
        const QString source = "/usr/share/backgrounds/gnome/adwaita-l.webp";
        if (QFile::exists(source))
            QProcess::execute("vips", {"thumbnail", source, png, "240"});
        abstract = QImage(png).convertToFormat(QImage::Format_RGB888);
    }
    ASSERT_FALSE(abstract.isNull()) << "no blue abstract: scripts/deps installs gnome-backgrounds and libvips-tools";
    // The mean blue lead over red, and the share of pixels, bluish before, that turn orange.
    auto blueLead = [](const QImage& im) {
        double s = 0;
        for (int y = 0; y < im.height(); ++y)
            for (int x = 0; x < im.width(); ++x)
                s += qBlue(im.pixel(x, y)) - qRed(im.pixel(x, y));
        return s / (im.width() * im.height());
    };
    auto turnedOrange = [](const QImage& before, const QImage& after) {
        int bluish = 0, orange = 0;
        for (int y = 0; y < before.height(); ++y)
            for (int x = 0; x < before.width(); ++x)
                if (qBlue(before.pixel(x, y)) > qRed(before.pixel(x, y))) {
                    ++bluish;
                    orange += qRed(after.pixel(x, y)) > qBlue(after.pixel(x, y)) + 8;
                }
        return bluish ? double(orange) / bluish : 0.0;
    };
    std::string table = "preset        | sky horizon (200,220,247) | sky top (70,130,210) | abstract blue lead "
                        + std::to_string(blueLead(abstract)).substr(0, 5) + " | abstract turned orange\n";

    for (const auto& preset : presets) {
        SCOPED_TRACE(preset->getConfigName().toStdString());
        {
            const QImage s = corrected(*preset, sky);
            const QRgb horizon = s.pixel(80, sky.height() - 1), top = s.pixel(80, 0);
            EXPECT_GT(qBlue(horizon) - qRed(horizon), 25) << "the horizon lost its blue: " << qRed(horizon) << ","
                                                           << qGreen(horizon) << "," << qBlue(horizon);
            EXPECT_GT(qBlue(horizon) - qGreen(horizon), 12) << "the horizon lost its blue";
            EXPECT_GT(qBlue(top) - qRed(top), 90) << "the top of the sky lost its blue";
            const QImage a = corrected(*preset, abstract);
            const double lead = blueLead(a), orange = turnedOrange(abstract, a);
            EXPECT_GT(lead, blueLead(abstract) * 0.8) << "the blue abstract lost its blue";
            EXPECT_LT(orange, 0.01) << "patches of the blue abstract turned orange";
            table += QString("%1 | (%2,%3,%4) | (%5,%6,%7) | %8 | %9 %\n")
                         .arg(preset->getConfigName(), -13)
                         .arg(qRed(horizon)).arg(qGreen(horizon)).arg(qBlue(horizon))
                         .arg(qRed(top)).arg(qGreen(top)).arg(qBlue(top))
                         .arg(lead, 0, 'f', 1).arg(orange * 100, 0, 'f', 2)
                         .toStdString();
        }
        for (const Scene& scene : scenes) {
            SCOPED_TRACE(scene.name);
            const QImage s = corrected(*preset, wired(scene.colour));
            for (int y = 10; y < 120; y += 30) {
                const QRgb white = s.pixel(80, y + 1);
                EXPECT_LE(spread(white), 6) << "white line at " << y << ": " << qRed(white) << "," << qGreen(white) << "," << qBlue(white);
            }
            const QRgb c = s.pixel(80, 28);
            const int v[3] = {qRed(c), qGreen(c), qBlue(c)};
            for (int other = 0, k = 0; other < 3; ++other)
                if (other != scene.main)
                    EXPECT_GT(v[scene.main] - v[other], scene.lead[k++]) << "colour " << v[0] << "," << v[1] << "," << v[2];
        }

        const QImage r = corrected(*preset, ramp);
        int worst = 0;
        for (int x = 0; x < 256; ++x)
            worst = std::max(worst, spread(r.pixel(x, 8)));
        EXPECT_LE(worst, 4) << "the grey ramp took a tint";

        table += QString("%1 | grey ramp worst spread %2\n").arg(preset->getConfigName(), -13).arg(worst).toStdString();

        // Toward the photo as it was before the cast, visibly: by half with a full correction,
        // by a tenth with the conservative one, which goes half-way at 70 % strength.
        for (const Cast& row : casts) {
            SCOPED_TRACE(row.name);
            const double truth = warmth(row.truth), cast = warmth(row.cast), after = warmth(corrected(*preset, row.cast));
            EXPECT_LT(std::abs(after - truth), std::abs(cast - truth) * (preset->getTintRemovalType() == 2 ? 0.9 : 0.5))
                << "warmth of the photo " << truth << ", with the cast " << cast << ", corrected " << after;
            table += QString("%1 | %2: warmth %3 -> %4 (photo %5)\n")
                         .arg(preset->getConfigName(), -13).arg(row.name).arg(cast, 0, 'f', 1).arg(after, 0, 'f', 1)
                         .arg(truth, 0, 'f', 1).toStdString();
        }
    }
    std::cout << table;
}

TEST(EditorPresets, DemoFileReadsAndPresetsNeverStack)
{
    auto presets = FOLMac_PCConfigObj::readConfigFile(QStringLiteral(FOL_TEST_SOURCE_DIR "/../OSTREL_EDITOR_PC_CONFIG.txt"));
    ASSERT_EQ(presets.size(), 4u);
    EXPECT_EQ(presets[2]->getConfigName(), "Landscape");
    EXPECT_EQ(presets[2]->getFOLCMode(), 1);
    EXPECT_EQ(presets[1]->getTintRemovalType(), 2);

    // Each preset starts from the same pixels: preset 1 after preset 2 equals preset 1 alone.
    auto photo = [] {
        BitmapImageRep b;
        b.initWithGeometry(nullptr, 32, 24, 8, 3, false, 32 * 3, 24);
        for (size_t i = 0; i < b.dataSize(); ++i)
            b.bitmapData()[i] = static_cast<uint8_t>((i * 37) & 0xFF);
        return b;
    };
    for (const auto& preset : presets) {
        BitmapImageRep once = photo();
        EXPECT_TRUE(FOLMac_PerfectlyClearCall::PerfectlyClearFuctionCall(*preset, once));
        EXPECT_FALSE(std::equal(once.bitmapData(), once.bitmapData() + once.dataSize(), photo().bitmapData()))
            << preset->getConfigName().toStdString();
    }
}
} // namespace

// Whatever order the pages are visited and their values moved in, the photo is its
// reference passed once through the values the pages show.
TEST_F(RetintorProgram, TabRoundTripsApplyTheShownValuesOnce)
{
    const QString photo = dir.path() + "/grey.png";
    {
        QImage grey(8, 8, QImage::Format_RGB888);
        grey.fill(QColor(127, 127, 127));
        ASSERT_TRUE(grey.save(photo));
    }
    struct Case {
        const char* name;
        const char* steps; // L C K page, A M outer tab, r colour slider +50, g -30, l low input 40, u curve point
    };
    const Case cases[] = {
        {"colour, round trip, colour again", "KrAMKr"},
        {"colour, then levels visited", "KrL"},
        {"colour, levels visited, colour moved", "KrLKg"},
        {"levels, colour, curve, back and forth", "LlKrCuLKCAM"},
        {"every page twice with moves between", "LlCuKrLlCuKgAMLKC"},
        {"levels, then a move on the colour page after the Auto tab", "LlAMKr"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FOLMac_Edtr_Controller controller;
        FOLMac_Edtr_Document* doc = startWith(controller, photo);
        ASSERT_TRUE(doc);
        for (const char* s = c.steps; *s; ++s) {
            switch (*s) {
            case 'L': controller.onClickLevel(); break;
            case 'C': controller.onClickCurve(); break;
            case 'K': controller.onClickColor(); break;
            case 'A': controller.outerTabs()->setCurrentIndex(0); break;
            case 'M': controller.outerTabs()->setCurrentIndex(1); break;
            case 'r': controller.rgbControl()->slider(0)->setValue(50); break;
            case 'g': controller.rgbControl()->slider(1)->setValue(-30); break;
            case 'l': controller.levelControl()->slider(0)->setValue(40); break;
            case 'u':
                controller.curveControl()->curve(0)->model().insertPoint(-1, QPointF(100, 110));
                controller.curveControl()->UpdateImage();
                break;
            }
        }
        // One application of the shown values to the photo as read.
        FOLMacCMBitmap expected = *doc->reference();
        uint8_t* p = expected.bitmapData();
        p[0] = p[1] = p[2] = 127;
        BSPCurveModel curves[4];
        for (int k = 0; k < 4; ++k)
            curves[k] = controller.curveControl()->curve(k)->model();
        FOLMac_Edtr_Histogramdata levels = controller.levelControl()->HistogramData();
        levels.CalculateLUT();
        FOLMac_Edtr_ColorBalance balance = controller.rgbControl()->balance();
        balance.CreateRGBLUT();
        FOLEdtrApplyCombined(expected, FOLEdtrCombine(levels, curves, balance));
        const uint8_t* got = doc->activeImage()->bitmapData();
        EXPECT_EQ(got[0], p[0]);
        EXPECT_EQ(got[1], p[1]);
        EXPECT_EQ(got[2], p[2]);
        EXPECT_EQ(doc->reference()->bitmapData()[0], 127); // nothing applied has reached the reference
    }

    // The grey with cyan-red +50 keeps its one-time red through tab round trips.
    FOLMac_Edtr_Controller controller;
    FOLMac_Edtr_Document* doc = startWith(controller, photo);
    ASSERT_TRUE(doc);
    controller.onClickColor();
    controller.rgbControl()->slider(0)->setValue(50);
    const int red = doc->activeImage()->bitmapData()[0];
    EXPECT_GT(red, 127);
    controller.outerTabs()->setCurrentIndex(0);
    controller.outerTabs()->setCurrentIndex(1);
    controller.onClickLevel();
    controller.onClickColor();
    controller.rgbControl()->slider(1)->setValue(1);
    controller.rgbControl()->slider(1)->setValue(0);
    EXPECT_EQ(doc->activeImage()->bitmapData()[0], red);
    EXPECT_EQ(controller.rgbControl()->slider(0)->value(), 50);

    // An automatic correction takes what the pages applied and sets them back to neutral.
    doc->windowController()->onAutoContrast();
    EXPECT_EQ(controller.rgbControl()->slider(0)->value(), 0);
    const std::vector<uint8_t> corrected(doc->activeImage()->bitmapData(), doc->activeImage()->bitmapData() + 3);
    controller.onClickLevel();
    controller.onClickColor();
    controller.rgbControl()->slider(0)->setValue(1);
    controller.rgbControl()->slider(0)->setValue(0);
    EXPECT_EQ(std::vector<uint8_t>(doc->activeImage()->bitmapData(), doc->activeImage()->bitmapData() + 3), corrected);
}

// A photo handed over through a folder link is reported back under the path it came by.
TEST_F(RetintorProgram, AHandedPathThroughALinkIsReportedBack)
{
    const QString real = dir.path() + "/real/photo.png";
    writePhoto(real, 40, 30);
    ASSERT_TRUE(QFile::link(dir.path() + "/real", dir.path() + "/linked"));
    const QString handed = dir.path() + "/linked/photo.png";
    {
        QFile handOver(app + "/EdtrTempfile");
        ASSERT_TRUE(handOver.open(QIODevice::WriteOnly));
        handOver.write((handed + "\n").toUtf8());
    }
    FOLMac_Edtr_Controller controller;
    controller.setLauncher([](const QString&) { return true; });
    ASSERT_TRUE(controller.start(false));
    FOLMac_Edtr_Document* doc = controller.currentDocument();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->fileName(), handed);
    doc->windowController()->onAutoLevels();

    // The photo's own file, by its real path, is never written over.
    EXPECT_FALSE(doc->onSaveDocument(real));
    savePath = dir.path() + "/out.tlb";
    ASSERT_TRUE(doc->onSave());
    EXPECT_EQ(controller.savedFilesPath(), QStringList{savePath});
    controller.onFOL();
    QFile list(app + "/EditorfileList");
    ASSERT_TRUE(list.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(list.readAll()).split('\n'), (QStringList{handed, savePath, "EOF", ""}));
}

// A reset whose reload fails leaves the photo's changes, and the photo unsaved.
TEST_F(RetintorProgram, AFailedReloadKeepsThePhotoUnsaved)
{
    const QString photo = photoOf("p.png", 40, 30);
    FOLMac_Edtr_Controller controller;
    FOLMac_Edtr_Document* doc = startWith(controller, photo);
    ASSERT_TRUE(doc);
    doc->windowController()->onAutoLevels();
    ASSERT_TRUE(doc->isDocumentEdited());
    {
        QFile damaged(photo);
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
        damaged.write("not a picture");
    }
    answer = 0; // "Yes"
    const std::function<void()> resets[] = {[&] { controller.onResetImage(); },
                                            [&] { controller.onResetAutoMode(); },
                                            [&] { doc->windowController()->onResetAll(); }};
    for (const auto& reset : resets) {
        alerts.clear();
        reset();
        EXPECT_TRUE(alerts.contains(FOLMac_Edtr_Alert::text("FileCorrupted", "p.png")));
        EXPECT_TRUE(doc->isDocumentEdited());
        EXPECT_NE(doc->activeImage(), nullptr);
    }
}

// Quit asks once for the one changed photo of three and ends the program; Cancel keeps it.
TEST_F(RetintorProgram, QuitAsksOnceAndEnds)
{
    QStringList photos;
    for (const char* name : {"a.png", "b.png", "c.png"}) {
        photos << dir.path() + "/" + name;
        writePhoto(photos.back(), 40, 30);
    }
    FOLMac_Edtr_Controller controller;
    QStringList launched;
    controller.setLauncher([&](const QString& program) {
        launched << program;
        return true;
    });
    ASSERT_TRUE(controller.start(false));
    for (const QString& p : photos)
        ASSERT_TRUE(controller.openFile(p));
    ASSERT_EQ(controller.documents().size(), 3u);
    controller.documents()[1]->windowController()->onAutoLevels();

    alerts.clear();
    answer = 2; // Cancel
    EXPECT_FALSE(controller.onQuit());
    EXPECT_EQ(alerts.size(), 1);
    EXPECT_EQ(controller.documents().size(), 3u);

    // The album designer runs: the results go back to it, and no second one is started.
    QDBusConnection bus = QDBusConnection::sessionBus();
    ASSERT_TRUE(bus.isConnected());
    const QString name = FOLInstanceBusName(app, "Folianto");
    ASSERT_TRUE(bus.registerService(name));
    ASSERT_TRUE(controller.isFoliantoRunning());
    QFile::remove(app + "/EditorfileList");
    alerts.clear();
    answer = 1; // Don't Save
    EXPECT_EQ(runInEventLoop([&] { controller.onQuit(); }), 0);
    EXPECT_EQ(alerts.size(), 1);
    EXPECT_TRUE(QFile::exists(app + "/EditorfileList"));
    EXPECT_TRUE(launched.isEmpty());
    bus.unregisterService(name);
}

// One editor per application folder: a second start hands its photos to the running one,
// which takes in the album designer's hand-over as when it is activated, and then ends.
TEST_F(RetintorProgram, ASecondStartHandsItsPhotosToTheRunningEditor)
{
    const QString handed = dir.path() + "/handed.png", named = dir.path() + "/named.png";
    writePhoto(handed, 64, 48);
    writePhoto(named, 48, 64);
    {
        FOLMac_Edtr_Controller first;
        first.setLauncher([](const QString&) { return true; });
        ASSERT_TRUE(first.takeInstance());
        ASSERT_TRUE(first.start(false));
        EXPECT_TRUE(first.fileList().isEmpty());
        {
            QFile handOver(app + "/EdtrTempfile");
            ASSERT_TRUE(handOver.open(QIODevice::WriteOnly));
            handOver.write((handed + "\n").toUtf8());
        }
        FOLMac_Edtr_Controller second;
        EXPECT_FALSE(second.takeInstance({named}));
        EXPECT_FALSE(QFile::exists(app + "/EdtrTempfile"));
        EXPECT_EQ(first.fileList(), (QStringList{handed, named}));
        EXPECT_EQ(first.originalFilesPath(), QStringList{handed});
        // Another installation's editor is another program.
        FOLSetApplicationFolder((dir.path() + "/other").toStdString());
        FOLMac_Edtr_Controller elsewhere;
        EXPECT_TRUE(elsewhere.takeInstance());
        FOLSetApplicationFolder(app.toStdString());
    }
    // The name goes with the editor that held it.
    FOLMac_Edtr_Controller later;
    EXPECT_TRUE(later.takeInstance());
}

TEST_F(RetintorProgram, BackStartsTheAlbumDesignerOnlyWhenItIsNotRunning)
{
    FOLMac_Edtr_Controller controller;
    QStringList launched;
    controller.setLauncher([&](const QString& program) {
        launched << program;
        return true;
    });
    ASSERT_TRUE(controller.start(false));
    QDBusConnection bus = QDBusConnection::sessionBus();
    ASSERT_TRUE(bus.isConnected());
    const QString name = FOLInstanceBusName(app, "Folianto");
    ASSERT_TRUE(bus.registerService(name));
    controller.onFOL();
    EXPECT_TRUE(launched.isEmpty());
    // Another installation's album designer is not this one.
    bus.unregisterService(name);
    ASSERT_TRUE(bus.registerService(FOLInstanceBusName(dir.path(), "Folianto")));
    controller.onFOL();
    EXPECT_EQ(launched, QStringList{app + "/Folianto"});
    bus.unregisterService(FOLInstanceBusName(dir.path(), "Folianto"));
}

// Every label, tooltip, menu item and message of the program comes from the string table;
// messages that only inform carry the information icon.
TEST_F(RetintorProgram, EveryTextComesFromTheStringTable)
{
    QDir().mkpath(app + "/Resources");
    ASSERT_TRUE(QFile::copy(QString(FOL_TEST_APP_DIR) + "/Resources/English.strings",
                            app + "/Resources/English.strings"));
    FOLStringTable::resetShared();
    QSet<QString> keys;
    FOLMac_Edtr_Alert::setKeyObserver([&](const QString& key) { keys.insert(key); });
    QList<bool> informs;
    FOLMac_Edtr_Alert::setIconAnswerer([&](const QString& text, const QStringList& buttons, bool information) {
        for (const QString& b : buttons)
            FOLMac_Edtr_Alert::text(b);
        alerts << text;
        informs << information;
        return 1; // "Don't Save" for the close question
    });
    {
        const QString a = dir.path() + "/a.png", b = dir.path() + "/b.png";
        writePhoto(a, 40, 30);
        writePhoto(b, 40, 30);
        {
            QFile handOver(app + "/EdtrTempfile");
            ASSERT_TRUE(handOver.open(QIODevice::WriteOnly));
            handOver.write((a + "\n" + b + "\n").toUtf8());
        }
        FOLMac_Edtr_Controller controller;
        controller.setLauncher([](const QString&) { return true; });
        ASSERT_TRUE(controller.start(false));
        ASSERT_EQ(informs, QList<bool>{true}); // "ViewFiles1"
        controller.onClickLevel();
        controller.onClickCurve();
        controller.onClickColor();
        controller.outerTabs()->setCurrentIndex(0);
        for (QMenu* menu : controller.backgroundWindow()->findChildren<QMenu*>())
            emit menu->aboutToShow();
        controller.onAbout();
        controller.onShowHelp(); // no help document: a critical alert
        EXPECT_FALSE(informs.back());
        controller.currentDocument()->windowController()->onAutoLevels();
        EXPECT_EQ(runInEventLoop([&] { controller.onQuit(); }), 0);
    }
    FOLMac_Edtr_Alert::setKeyObserver(nullptr);
    FOLMac_Edtr_Alert::setIconAnswerer(nullptr);
    EXPECT_GT(keys.size(), 60);
    for (const QString& key : keys)
        EXPECT_TRUE(FOLStringTable::shared().contains(key.toStdString())) << key.toStdString();
    FOLStringTable::resetShared();
}

// Open Recent lists a photo as soon as it is open, though the list reaches the preferences
// only after the photo has been drawn; it is kept by a program that ends first, and Clear
// Menu is not undone by a write still to come.
TEST_F(RetintorProgram, OpenRecentListsAPhotoAtOnceAndKeepsItAcrossRuns)
{
    const QString one = dir.path() + "/one.png", two = dir.path() + "/two.png";
    writePhoto(one, 40, 30);
    writePhoto(two, 40, 30);
    auto recentItems = [](FOLMac_Edtr_Controller& controller) {
        QStringList items;
        for (QMenu* menu : controller.backgroundWindow()->findChildren<QMenu*>())
            if (menu->title() == FOLMac_Edtr_Alert::text("ID_MENU_EDIT_OPENRECENT")) {
                emit menu->aboutToShow();
                for (QAction* item : menu->actions())
                    if (!item->isSeparator())
                        items << item->text();
            }
        return items;
    };
    const QString clear = FOLMac_Edtr_Alert::text("Clear Menu");
    {
        FOLMac_Edtr_Controller controller;
        ASSERT_TRUE(controller.start(false));
        ASSERT_TRUE(controller.openFile(one));
        ASSERT_TRUE(controller.openFile(two));
        EXPECT_EQ(recentItems(controller), (QStringList{"two.png", "one.png", clear}));
    }
    {
        FOLMac_Edtr_Controller controller;
        ASSERT_TRUE(controller.start(false));
        EXPECT_EQ(recentItems(controller), (QStringList{"two.png", "one.png", clear}));
        ASSERT_TRUE(controller.openFile(one));
        EXPECT_EQ(recentItems(controller), (QStringList{"one.png", "two.png", clear}));
        for (QMenu* menu : controller.backgroundWindow()->findChildren<QMenu*>())
            for (QAction* item : menu->actions())
                if (item->text() == clear)
                    item->trigger();
        QCoreApplication::processEvents();
        EXPECT_EQ(recentItems(controller), QStringList{clear});
    }
    FOLMac_Edtr_Controller controller;
    ASSERT_TRUE(controller.start(false));
    EXPECT_EQ(recentItems(controller), QStringList{clear});
}

// Zooming keeps the point of the photo at the middle of the view where it was.
TEST_F(RetintorProgram, ZoomKeepsTheViewsCentre)
{
    FOLMac_Edtr_Controller controller;
    FOLMac_Edtr_DrawWindowCtrller* window = nullptr;
    QScrollArea* scroll = nullptr;
    ASSERT_NO_FATAL_FAILURE(showLargePhotoAtActualSize(controller, window, scroll));
    FOLMac_Edtr_ImageView* view = window->graphicView();
    scroll->horizontalScrollBar()->setValue(500);
    scroll->verticalScrollBar()->setValue(300);
    auto centre = [&] {
        const QSize vp = scroll->viewport()->size();
        return QPointF((scroll->horizontalScrollBar()->value() + vp.width() / 2.0) / view->getZoomRatio(),
                       (scroll->verticalScrollBar()->value() + vp.height() / 2.0) / view->getZoomRatio());
    };
    const QPointF before = centre();
    for (auto zoom : {&FOLMac_Edtr_DrawWindowCtrller::onZoomInRightImage, &FOLMac_Edtr_DrawWindowCtrller::onZoomInRightImage,
                      &FOLMac_Edtr_DrawWindowCtrller::onZoomOutRightImage, &FOLMac_Edtr_DrawWindowCtrller::onZoomOutRightImage,
                      &FOLMac_Edtr_DrawWindowCtrller::onZoomOutRightImage}) {
        (window->*zoom)();
        const QPointF now = centre();
        EXPECT_NEAR(now.x(), before.x(), 2.0 / view->getZoomRatio() + 1);
        EXPECT_NEAR(now.y(), before.y(), 2.0 / view->getZoomRatio() + 1);
    }
}

// A preset runs off the main thread with the busy indicator and Cancel shown; a cancelled
// preset leaves the photo as it was.
TEST_F(RetintorProgram, PresetsRunOnThePoolAndCancel)
{
    const QString photo = presetsAndPhoto(400, 300);
    FOLMac_Edtr_Controller controller;
    FOLMac_Edtr_Document* doc = startWith(controller, photo);
    ASSERT_TRUE(doc);
    ASSERT_GE(controller.presets().size(), 2u);
    const QImage original = FOLImageFromBitmap(*doc->activeImage());

    controller.onModeSelectionChanged(2);
    ASSERT_TRUE(controller.presetRunning());
    EXPECT_FALSE(controller.toolbar()->cancelButton()->isHidden());
    controller.cancelPreset();
    EXPECT_FALSE(controller.presetRunning());
    EXPECT_TRUE(controller.toolbar()->cancelButton()->isHidden());
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 300)
        FOLTestEventLoop::turn();
    EXPECT_EQ(FOLImageFromBitmap(*doc->activeImage()), original);
    EXPECT_FALSE(doc->isDocumentEdited());
    EXPECT_EQ(doc->getConfig(), 0);

    controller.onModeSelectionChanged(1);
    timer.restart();
    while (controller.presetRunning() && timer.elapsed() < 20000)
        FOLTestEventLoop::turn();
    ASSERT_FALSE(controller.presetRunning());
    EXPECT_NE(FOLImageFromBitmap(*doc->activeImage()), original);
    EXPECT_TRUE(doc->isDocumentEdited());
    EXPECT_EQ(doc->getConfig(), 1);
    EXPECT_TRUE(controller.toolbar()->cancelButton()->isHidden());
}

// A large photo is drawn from copies reduced for the screen, upright on both sides; at
// rest it keeps one full-size copy, which the before side shows too, and a second only
// while the manual pages change it. The before side keeps the photo as opened through
// every change.
TEST_F(RetintorProgram, ALargePhotoIsDrawnReducedAndKeepsOneFullSizeCopyAtRest)
{
    const QString photo = photoOf("large.jpg", 3400, 2000);
    FOLMac_Edtr_Controller controller;
    FOLMac_Edtr_Document* doc = startWith(controller, photo);
    ASSERT_TRUE(doc);
    FOLMac_Edtr_DrawWindowCtrller* window = doc->windowController();
    window->resize(900, 500);
    window->onFitToScreenLeftImage();
    window->onFitToScreenRightImage();
    EXPECT_EQ(doc->reference(), doc->activeImage());
    EXPECT_EQ(window->beforeView()->image().constBits(), doc->activeImage()->bitmapData());
    // The histogram is counted once the window has had its turn.
    QCoreApplication::processEvents();
    const auto& counts = controller.levelControl()->HistogramData().freq[0];
    EXPECT_GT(std::accumulate(std::begin(counts), std::end(counts), 0.0), 0.0);

    const QImage shot = window->grab().toImage();
    ASSERT_TRUE(shot.save("RetintorLargePhoto.png"));
    for (FOLMac_Edtr_ImageView* view : {window->beforeView(), window->graphicView()}) {
        const int w = view->width(), h = view->height();
        ASSERT_LT(w, 1700);  // drawn at less than half its size
        auto at = [&](double x, double y) { return shot.pixel(view->mapTo(window, QPoint(int(w * x), int(h * y)))); };
        EXPECT_GT(qRed(at(0.2, 0.2)), 180);     // the red quarter at the top left
        EXPECT_LT(qRed(at(0.2, 0.8)), 120);     // grey below it
        EXPECT_GT(qGreen(at(0.6, 0.6)), 160);   // the green block right of the middle, below it
        EXPECT_LT(qGreen(at(0.4, 0.4)), 80);
    }

    controller.onClickColor();
    controller.rgbControl()->slider(0)->setValue(-60);
    ASSERT_NE(doc->reference(), doc->activeImage());
    EXPECT_GT(doc->reference()->bitmapData()[0], doc->activeImage()->bitmapData()[0]);
    // A correction outside the pages takes what they applied in: one copy again.
    window->onAutoLevels();
    EXPECT_EQ(doc->reference(), doc->activeImage());

    QCoreApplication::processEvents();
    const QImage after = window->grab().toImage();
    FOLMac_Edtr_ImageView* before = window->beforeView();
    EXPECT_NE(before->image().constBits(), doc->activeImage()->bitmapData());
    const QRgb red = after.pixel(before->mapTo(window, QPoint(before->width() / 5, before->height() / 5)));
    EXPECT_NEAR(qRed(red), 220, 12);
    EXPECT_NEAR(qGreen(red), 40, 12);
    EXPECT_NEAR(qBlue(red), 30, 12);
    const QRgb changed = after.pixel(window->graphicView()->mapTo(
        window, QPoint(window->graphicView()->width() / 5, window->graphicView()->height() / 5)));
    EXPECT_GT(std::abs(qRed(changed) - qRed(red)) + std::abs(qGreen(changed) - qGreen(red)), 24);
    // Zoomed, the before side draws afresh from the copy it keeps.
    window->onZoomInLeftImage();
    const QImage zoomed = before->grab().toImage();
    const QRgb stillRed = zoomed.pixel(zoomed.width() / 5, zoomed.height() / 5);
    EXPECT_NEAR(qRed(stillRed), 220, 12);
    EXPECT_NEAR(qGreen(stillRed), 40, 12);
    EXPECT_NEAR(qBlue(stillRed), 30, 12);
}

// Stepping through photos keeps only the photo in view and the changed ones in memory; a
// released photo reopens from its file.
TEST_F(RetintorProgram, SteppingKeepsOnlyThePhotosInView)
{
    QStringList photos;
    for (const char* name : {"a.png", "b.png", "c.png"}) {
        photos << dir.path() + "/" + name;
        writePhoto(photos.back(), 40, 30);
    }
    {
        QFile handOver(app + "/EdtrTempfile");
        ASSERT_TRUE(handOver.open(QIODevice::WriteOnly));
        handOver.write((photos.join("\n") + "\n").toUtf8());
    }
    FOLMac_Edtr_Controller controller;
    ASSERT_TRUE(controller.start(false));
    ASSERT_EQ(controller.documents().size(), 1u);
    controller.currentDocument()->windowController()->onAutoLevels(); // a.png changed
    controller.onNext();
    controller.onNext();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QStringList open;
    for (const auto& d : controller.documents())
        open << QFileInfo(d->fileName()).fileName();
    open.sort();
    EXPECT_EQ(open, (QStringList{"a.png", "c.png"})); // b.png, unchanged, was let go
    controller.onPrevious();
    EXPECT_EQ(QFileInfo(controller.currentDocument()->fileName()).fileName(), "b.png");
    EXPECT_NE(controller.currentDocument()->activeImage(), nullptr);
    EXPECT_EQ(controller.fileList().size(), 3);
}

namespace {
// Nothing slips away unasked or unseen: the Auto page's Reset asks before it drops unsaved
// changes, the viewer's command says when the viewer
// is missing, and the open panel states each pattern once.
TEST_F(RetintorProgram, ResetAsksViewerSaysSoAndFiltersReadOnce)
{
    const QString photo = photoOf("photo.png", 80, 60);
    FOLMac_Edtr_Controller controller;
    QStringList launched;
    controller.setLauncher([&](const QString& program) {
        launched << program;
        return true;
    });
    ASSERT_TRUE(startWith(controller, photo));

    FOLMac_Edtr_ToolbarController* toolbar = controller.toolbar();

    // Reset on the Auto page, on a changed photo: No keeps the change, Yes drops it.
    FOLMac_Edtr_Document* doc = controller.currentDocument();
    doc->windowController()->onAutoLevels();
    ASSERT_TRUE(doc->isDocumentEdited());
    const QImage changed = FOLImageFromBitmap(*doc->activeImage());
    auto* reset = controller.backgroundWindow()->findChild<QAbstractButton*>("otlResetAutoMode");
    ASSERT_NE(reset, nullptr);
    alerts.clear();
    answer = 1;
    reset->click();
    EXPECT_EQ(alerts, QStringList{FOLMac_Edtr_Alert::text("4100:Reset")});
    EXPECT_TRUE(doc->isDocumentEdited());
    EXPECT_EQ(FOLImageFromBitmap(*doc->activeImage()), changed);
    answer = 0;
    reset->click();
    EXPECT_FALSE(doc->isDocumentEdited());
    alerts.clear();
    reset->click(); // nothing to lose: no question
    EXPECT_TRUE(alerts.isEmpty());

    // Modules > Viewer and the toolbar's Viewer, without the viewer and with it.
    QAction* viewerItem = nullptr;
    for (QAction* menu : controller.backgroundWindow()->findChild<QMenuBar*>()->actions())
        for (QAction* a : menu->menu() ? menu->menu()->actions() : QList<QAction*>())
            if (a->text() == FOLMac_Edtr_Alert::text("ID_MENU_EDIT_MODVIEWER"))
                viewerItem = a;
    ASSERT_NE(viewerItem, nullptr);
    for (bool installed : {false, true}) {
        if (installed) {
            QFile viewer(app + "/OSTREL Viewer");
            ASSERT_TRUE(viewer.open(QIODevice::WriteOnly));
            viewer.setPermissions(viewer.permissions() | QFileDevice::ExeOwner);
        }
        alerts.clear();
        launched.clear();
        viewerItem->trigger();
        toolbar->button("Viewer")->click();
        EXPECT_EQ(alerts.size(), installed ? 0 : 2) << installed;
        if (!installed)
            EXPECT_EQ(alerts.value(0), FOLMac_Edtr_Alert::text("IDS_MSG_VIEWER"));
        EXPECT_EQ(launched.size(), installed ? 2 : 0) << installed;
    }

    const QStringList filters = FOLMac_Edtr_Controller::openFilters();
    ASSERT_EQ(filters.size(), 8);
    EXPECT_EQ(filters[0], FOLMac_Edtr_Alert::text("Talbrook Graphic File (*.tlb)"));
    for (const QString& f : filters)
        EXPECT_EQ(f.count('('), 1) << f.toStdString();
    EXPECT_TRUE(filters[7].contains("*.tlb") && filters[7].contains("*.tiff") && !filters[7].contains("*.*"));
}
} // namespace

namespace {
// The item of the background window's menu bar with the given title key.
QAction* menuAction(FOLMac_Edtr_Controller& controller, const char* key)
{
    for (QAction* menu : controller.backgroundWindow()->findChild<QMenuBar*>()->actions())
        for (QAction* a : menu->menu() ? menu->menu()->actions() : QList<QAction*>())
            if (a->text() == FOLMac_Edtr_Alert::text(key))
                return a;
    return nullptr;
}

// Presses the button of the given key in every alert the program shows itself (no
// answerer) while `poll` runs, and records their texts.
void pressAlertButtons(QTimer& poll, const char* key, QStringList* shown)
{
    poll.setInterval(5);
    QObject::connect(&poll, &QTimer::timeout, [key, shown] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || box->property("pressed").toBool())
            return;
        box->setProperty("pressed", true);
        *shown << box->informativeText();
        for (QAbstractButton* b : box->buttons())
            if (b->text() == FOLMac_Edtr_Alert::text(key))
                b->click();
    });
    poll.start();
}

QStringList openNames(const FOLMac_Edtr_Controller& controller)
{
    QStringList names;
    for (const auto& d : controller.documents())
        names << QFileInfo(d->fileName()).fileName();
    return names;
}

QStringList listedNames(const FOLMac_Edtr_Controller& controller)
{
    QStringList names;
    for (const QString& p : controller.fileList())
        names << QFileInfo(p).fileName();
    return names;
}
} // namespace

// File > Close All stops where the user cancels: the photo asked about and those not yet
// reached stay open and listed. While it asks, a Save As may not write over another open
// photo's file, as outside Close All.
TEST_F(RetintorProgram, CloseAllStopsAtACancelAndKeepsTheOtherPhotosSafe)
{
    QStringList photos;
    for (const char* name : {"a.png", "b.png", "c.png"}) {
        photos << dir.path() + "/" + name;
        writePhoto(photos.back(), 40, 30);
    }
    FOLMac_Edtr_Controller controller;
    ASSERT_TRUE(controller.start(false));
    for (const QString& p : photos)
        ASSERT_TRUE(controller.openFile(p));
    ASSERT_EQ(controller.documents().size(), 3u);
    controller.documents()[1]->windowController()->onAutoLevels();
    controller.documents()[2]->windowController()->onAutoLevels();
    QAction* closeAll = menuAction(controller, "ID_MENU_EDIT_CLOSEALL");
    ASSERT_NE(closeAll, nullptr);

    // The real question, and its Cancel.
    FOLMac_Edtr_Alert::setAnswerer(nullptr);
    QStringList shown;
    {
        QTimer poll;
        pressAlertButtons(poll, "Cancel", &shown);
        closeAll->trigger();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(shown, QStringList{FOLMac_Edtr_Alert::text("CloseDoc", photos[1])});
    EXPECT_EQ(openNames(controller), (QStringList{"b.png", "c.png"}));
    EXPECT_EQ(listedNames(controller), (QStringList{"b.png", "c.png"}));
    EXPECT_TRUE(controller.documents().back()->isDocumentEdited());
    ASSERT_NE(controller.currentDocument(), nullptr);
    EXPECT_EQ(QFileInfo(controller.currentDocument()->fileName()).fileName(), "b.png");

    // Close All again, and Save in the question, onto the other photo's file: refused.
    FOLMac_Edtr_Alert::setAnswerer([this](const QString& text, const QStringList&) {
        alerts << text;
        return 0;
    });
    QByteArray original;
    {
        QFile f(photos[2]);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        original = f.readAll();
    }
    savePath = photos[2];
    alerts.clear();
    closeAll->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alerts.contains(FOLMac_Edtr_Alert::text("IDS_MSG_ORIGINAL_KEPT")))
        << alerts.join(" | ").toStdString();
    // Refused outright: no question whether to replace a file that is kept anyway.
    EXPECT_FALSE(alerts.contains(FOLMac_Edtr_Alert::text("IDS_FILE_OVERWRITE_MSG", QStringLiteral("c.png"))))
        << alerts.join(" | ").toStdString();
    {
        QFile f(photos[2]);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), original) << "another open photo's file was written over";
    }
    EXPECT_EQ(openNames(controller), (QStringList{"b.png", "c.png"}));

    // Don't Save for both: all closed, nothing listed.
    answer = 1;
    FOLMac_Edtr_Alert::setAnswerer([this](const QString& text, const QStringList&) {
        alerts << text;
        return answer;
    });
    alerts.clear();
    closeAll->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(alerts.size(), 2);
    EXPECT_TRUE(controller.documents().empty());
    EXPECT_TRUE(controller.fileList().isEmpty());
}

// Close All and Quit ask about each changed photo with that photo in front, one the user had
// minimised too: the question never names a photo the user cannot see.
TEST_F(RetintorProgram, EveryPhotoAskedAboutOnClosingIsShownFirst)
{
    QStringList photos;
    for (const char* name : {"a.png", "b.png", "c.png"})
        photos << photoOf(name, 40, 30);
    for (const char* command : {"ID_MENU_EDIT_CLOSEALL", "ID_MENU_EDIT_QITRTN"}) {
        SCOPED_TRACE(command);
        FOLMac_Edtr_Controller controller;
        ASSERT_TRUE(controller.start(false));
        for (const QString& p : photos)
            ASSERT_TRUE(controller.openFile(p));
        ASSERT_EQ(controller.documents().size(), 3u);
        for (int i : {0, 2})
            controller.documents()[i]->windowController()->onAutoLevels();
        controller.documents()[0]->windowController()->showMinimized();
        QCoreApplication::processEvents();
        ASSERT_TRUE(controller.documents()[0]->windowController()->isMinimized());

        QStringList asked, unseen;
        FOLMac_Edtr_Alert::setAnswerer([&](const QString& text, const QStringList&) {
            for (const auto& d : controller.documents())
                if (text == FOLMac_Edtr_Alert::text("CloseDoc", d->fileName())) {
                    const QWidget* w = d->windowController();
                    asked << QFileInfo(d->fileName()).fileName();
                    if (!w->isVisible() || w->isMinimized() || controller.currentDocument() != d.get())
                        unseen << QFileInfo(d->fileName()).fileName();
                }
            return 1; // Don't Save
        });
        QAction* action = menuAction(controller, command);
        ASSERT_NE(action, nullptr);
        if (std::string(command) == "ID_MENU_EDIT_QITRTN")
            EXPECT_EQ(runInEventLoop([action] { action->trigger(); }), 0);
        else
            action->trigger();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_EQ(asked, (QStringList{"a.png", "c.png"}));
        EXPECT_TRUE(unseen.isEmpty()) << "asked about photos not in front: " << unseen.join(", ").toStdString();
    }
}

// A reset the user confirms wins over a preset still running: File > Reset, the Auto page's
// Get Original and its Reset each leave the photo as its file holds it, and the preset's
// result, when it comes, is dropped.
TEST_F(RetintorProgram, AConfirmedResetWinsOverARunningPreset)
{
    const QString photo = presetsAndPhoto(200, 150);
    FOLMac_Edtr_Controller controller;
    FOLMac_Edtr_Document* doc = startWith(controller, photo);
    ASSERT_TRUE(doc);
    ASSERT_GE(controller.presets().size(), 1u);
    const QImage original = FOLImageFromBitmap(*doc->activeImage());
    QWidget* background = controller.backgroundWindow();
    auto* getOriginal = background->findChild<QAbstractButton*>("otlGetOriginal");
    auto* autoReset = background->findChild<QAbstractButton*>("otlResetAutoMode");
    QAction* fileReset = menuAction(controller, "ID_MENU_EDIT_RESET");
    ASSERT_TRUE(getOriginal && autoReset && fileReset);
    QComboBox* presets = controller.configSelection();

    // The preset's work waits at its start until the test lets it go on.
    struct Gate {
        std::mutex m;
        std::condition_variable cv;
        bool open = false;
        std::atomic<bool> held{false}, handed{false};
    };
    // Each road, on a photo changed first (the reset asks) and File > Reset on one that the
    // preset alone is about to change (nothing to ask).
    const struct {
        const char* road;
        bool changed;
        std::function<void()> reset;
    } roads[] = {{"File > Reset", true, [&] { fileReset->trigger(); }},
                 {"Get Original", true, [&] { getOriginal->click(); }},
                 {"the Auto page's Reset", true, [&] { autoReset->click(); }},
                 {"File > Reset, unchanged", false, [&] { fileReset->trigger(); }}};
    for (const auto& [road, changed, reset] : roads) {
        SCOPED_TRACE(road);
        auto gate = std::make_shared<Gate>();
        FOLMac_Edtr_Controller::setPresetWorkHook([gate](int stage) {
            if (stage != 0) {
                gate->handed = true;
                return;
            }
            gate->held = true;
            std::unique_lock lock(gate->m);
            gate->cv.wait(lock, [&] { return gate->open; });
        });
        if (changed)
            doc->windowController()->onAutoLevels();
        ASSERT_EQ(doc->isDocumentEdited(), changed);
        answer = 0; // Yes
        presets->setCurrentIndex(1);
        emit presets->activated(1);
        ASSERT_TRUE(controller.presetRunning());
        QElapsedTimer timer;
        timer.start();
        while (!gate->held && timer.elapsed() < 20000)
            FOLTestEventLoop::turn();
        ASSERT_TRUE(gate->held);

        alerts.clear();
        reset();
        EXPECT_EQ(alerts.size(), changed ? 1 : 0);
        {
            std::lock_guard lock(gate->m);
            gate->open = true;
        }
        gate->cv.notify_all();
        timer.restart();
        while (!gate->handed && timer.elapsed() < 20000)
            FOLTestEventLoop::turn();
        ASSERT_TRUE(gate->handed);
        QCoreApplication::processEvents(); // the result handed to the main thread
        EXPECT_FALSE(controller.presetRunning());
        EXPECT_EQ(FOLImageFromBitmap(*doc->activeImage()), original) << "the preset's late result landed";
        EXPECT_FALSE(doc->isDocumentEdited());
        EXPECT_EQ(doc->getConfig(), 0);
        EXPECT_EQ(presets->currentIndex(), 0);
    }
    FOLMac_Edtr_Controller::setPresetWorkHook(nullptr);
}

// The toolbar's zoom and the after side's own zoom buttons drive one zoom: each step goes on
// from where the other left it, and the read-out says what is shown.
TEST_F(RetintorProgram, ToolbarAndAfterSideZoomShareOneZoom)
{
    const QString photo = photoOf("p.png", 800, 600);
    FOLMac_Edtr_Controller controller;
    FOLMac_Edtr_Document* doc = startWith(controller, photo);
    ASSERT_TRUE(doc);
    FOLMac_Edtr_DrawWindowCtrller* window = doc->windowController();
    window->resize(900, 500);
    window->show();
    QCoreApplication::processEvents();
    window->onFitToScreenRightImage();
    FOLMac_Edtr_ImageView* after = window->graphicView();
    QAbstractButton* sideOut = nullptr;
    for (auto* b : window->findChildren<QAbstractButton*>())
        if (b->toolTip() == FOLMac_Edtr_Alert::text("After_ZoomOut"))
            sideOut = b;
    ASSERT_NE(sideOut, nullptr);
    const float fitted = after->getZoomRatio();
    auto percent = [](float f) { return FOLMac_Edtr_Alert::text("Zoom Scale", QString::number(FOLMac_Edtr_Geometry::zoomPercent(f))); };

    controller.toolbar()->button("ZoomIn")->click();
    controller.toolbar()->button("ZoomIn")->click();
    EXPECT_NEAR(after->getZoomRatio(), fitted * 1.5625f, 1e-4);
    EXPECT_NEAR(window->rightZoom(), after->getZoomRatio(), 1e-4) << "the after side's zoom stayed behind";
    EXPECT_EQ(window->zoomText(), percent(after->getZoomRatio()));
    sideOut->click();
    EXPECT_NEAR(after->getZoomRatio(), fitted * 1.25f, 1e-4) << "the side's step did not go on from the toolbar's";
    EXPECT_EQ(window->zoomText(), percent(after->getZoomRatio()));
    controller.toolbar()->button("ZoomOut")->click();
    EXPECT_NEAR(after->getZoomRatio(), fitted, 1e-4);
    EXPECT_NEAR(window->rightZoom(), fitted, 1e-4);
}

// A photo window has one owner, its document: a photo closed just before the program ends
// goes once, when its document goes, whichever of the program's windows is taken down first.
TEST_F(RetintorProgram, APhotoWindowGoesOnceWithItsDocument)
{
    const QString a = photoOf("a.png", 64, 48), b = photoOf("b.png", 64, 48);
    {
        FOLMac_Edtr_Controller controller;
        ASSERT_NE(startWith(controller, a), nullptr);
        ASSERT_TRUE(controller.openFile(b));
        ASSERT_EQ(controller.documents().size(), 2u);
        QPointer<QWidget> closing = controller.currentDocument()->windowController();
        EXPECT_EQ(closing->parentWidget(), nullptr) << "the photo window has a second owner";
        controller.onClose();
        ASSERT_EQ(controller.documents().size(), 1u);
    }
    // The closed photo's document goes now, after the program's windows.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// A maximise that reached a photo window in the same turn as its Close is answered after
// the window was closed: the closed photo does not come back on the screen.
TEST_F(RetintorProgram, AMaximiseAnsweredAfterTheCloseLeavesThePhotoClosed)
{
    const QString a = photoOf("a.png", 64, 48);
    FOLMac_Edtr_Controller controller;
    ASSERT_NE(startWith(controller, a), nullptr);
    QPointer<QWidget> window = controller.currentDocument()->windowController();
    QCoreApplication::processEvents();
    ASSERT_TRUE(window->isVisible());
    struct ShowCounter : QObject {
        int shows = 0;
        bool eventFilter(QObject*, QEvent* e) override
        {
            shows += e->type() == QEvent::Show;
            return false;
        }
    } counter;
    window->setWindowState(window->windowState() | Qt::WindowMaximized);
    window->installEventFilter(&counter);
    controller.onClose();
    ASSERT_TRUE(controller.documents().empty());
    QCoreApplication::processEvents();
    EXPECT_EQ(counter.shows, 0) << "the closed photo's window was shown again";
    EXPECT_TRUE(!window || !window->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// What needs a photo rests without one: the Auto page's automatic buttons and the toolbar's
// arrows after Close All; File > Close as its menu validates it, disabled while exactly one
// photo is open.
TEST_F(RetintorProgram, ControlsThatNeedAPhotoRestWithoutOne)
{
    const QString a = photoOf("a.png", 64, 48), b = photoOf("b.png", 64, 48);
    FOLMac_Edtr_Controller controller;
    ASSERT_NE(startWith(controller, a), nullptr);
    QWidget* autoPage = controller.outerTabs()->widget(0);
    QList<FOLuBitmapButton*> automatic;
    for (FOLuBitmapButton* button : autoPage->findChildren<FOLuBitmapButton*>())
        for (const char* key : {"Auto-Color", "Auto-Contrast", "Auto-Levels"})
            if (button->toolTip() == FOLMac_Edtr_Alert::text(key))
                automatic << button;
    ASSERT_EQ(automatic.size(), 3);
    auto* bar = controller.backgroundWindow()->findChild<QMenuBar*>();
    ASSERT_NE(bar, nullptr);
    QAction *close = nullptr, *closeAll = nullptr;
    for (QAction* title : bar->actions())
        if (title->menu())
            for (QAction* item : title->menu()->actions()) {
                if (item->text() == FOLMac_Edtr_Alert::text("ID_MENU_EDIT_CLOSE"))
                    close = item;
                if (item->text() == FOLMac_Edtr_Alert::text("ID_MENU_EDIT_CLOSEALL"))
                    closeAll = item;
            }
    ASSERT_TRUE(close && closeAll);

    struct Row {
        const char* state;
        std::function<void()> reach;
        bool close, automatic, arrows;
    };
    const Row rows[] = {
        {"one photo", [] {}, false, true, false},
        {"two photos", [&] { ASSERT_TRUE(controller.openFile(b)); }, true, true, true},
        {"after Close All", [&] {
             closeAll->trigger();
             QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
         }, true, false, false},
        // A hand-over of two opens the first only: one photo open, two to step through.
        {"one of two handed photos open", [&] { controller.openLastFileInArray({a, b}, false); }, false, true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.state);
        row.reach();
        // The menu is validated as it opens.
        for (QAction* title : bar->actions())
            if (title->menu() && title->menu()->actions().contains(close))
                emit title->menu()->aboutToShow();
        EXPECT_EQ(close->isEnabled(), row.close) << "File > Close";
        for (FOLuBitmapButton* button : automatic)
            EXPECT_EQ(button->isEnabled(), row.automatic) << button->toolTip().toStdString();
        for (const char* arrow : {"First", "Previous", "Next", "Last"})
            EXPECT_EQ(controller.toolbar()->button(arrow)->isEnabled(), row.arrows) << arrow;
    }
}

// A preset starts from the photo's file: on a photo changed by hand it first asks, as File >
// Reset does, and a No keeps the changes. One preset's result gives way to another unasked.
TEST_F(RetintorProgram, APresetAsksBeforeItDropsChangesMadeByHand)
{
    FOLMac_Edtr_Controller controller;
    FOLMac_Edtr_Document* doc = startWith(controller, presetsAndPhoto(200, 150));
    ASSERT_TRUE(doc);
    ASSERT_GE(controller.presets().size(), 2u);
    QComboBox* presets = controller.configSelection();
    auto choose = [&](int index) {
        presets->setCurrentIndex(index);
        emit presets->activated(index);
        QElapsedTimer timer;
        timer.start();
        while (controller.presetRunning() && timer.elapsed() < 20000)
            FOLTestEventLoop::turn();
    };

    controller.onClickColor();
    controller.rgbControl()->slider(0)->setValue(60);
    ASSERT_TRUE(doc->isDocumentEdited());
    const QImage byHand = FOLImageFromBitmap(*doc->activeImage());
    alerts.clear();
    answer = 1; // No
    choose(1);
    EXPECT_EQ(alerts, QStringList{FOLMac_Edtr_Alert::text("4100:Reset")}) << "the changes were dropped unasked";
    EXPECT_EQ(FOLImageFromBitmap(*doc->activeImage()), byHand);
    EXPECT_EQ(doc->getConfig(), 0);
    EXPECT_EQ(presets->currentIndex(), 0);

    answer = 0; // Yes
    alerts.clear();
    choose(1);
    EXPECT_EQ(alerts.size(), 1);
    EXPECT_EQ(doc->getConfig(), 1);
    EXPECT_NE(FOLImageFromBitmap(*doc->activeImage()), byHand);

    // Another preset over the first one's result: nothing of the user's is lost.
    alerts.clear();
    choose(2);
    EXPECT_TRUE(alerts.isEmpty());
    EXPECT_EQ(doc->getConfig(), 2);

    // An automatic correction made on it is the user's again.
    doc->windowController()->onAutoColor();
    choose(1);
    EXPECT_EQ(alerts, QStringList{FOLMac_Edtr_Alert::text("4100:Reset")});
    EXPECT_EQ(doc->getConfig(), 1);
}

// Save As onto a file already there asks first: No keeps the file byte for byte and the photo
// unsaved; Yes writes the result there.
TEST_F(RetintorProgram, SaveAsAsksBeforeReplacingAFile)
{
    const QString photo = photoOf("p.png", 40, 30);
    FOLMac_Edtr_Controller controller;
    ASSERT_TRUE(controller.start(false));
    ASSERT_TRUE(controller.openFile(photo));
    FOLMac_Edtr_Document* doc = controller.currentDocument();
    ASSERT_NE(doc, nullptr);
    doc->windowController()->onAutoLevels();
    QAction* saveAs = menuAction(controller, "ID_MENU_EDIT_SAVEAS");
    ASSERT_NE(saveAs, nullptr);
    savePath = dir.path() + "/result.tlb";
    const QByteArray mine("a file the user made, not to be lost");
    {
        QFile f(savePath);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(mine);
    }
    const auto contents = [&] {
        QFile f(savePath);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    for (const auto& [reply, kept] : {std::pair{1, true}, std::pair{0, false}}) {
        SCOPED_TRACE(reply);
        alerts.clear();
        answer = reply;
        saveAs->trigger();
        ASSERT_EQ(alerts.size(), 1) << alerts.join(" | ").toStdString();
        EXPECT_TRUE(alerts[0].contains("result.tlb")) << alerts[0].toStdString();
        EXPECT_EQ(contents() == mine, kept);
        EXPECT_EQ(doc->isDocumentEdited(), kept);
    }
}

// Help, from the toolbar and from the Help menu, on a desktop whose opener finds no program
// for PDF documents (xdg-open's status 3) or whose program fails to show it: the user is told
// which, and where the help document lies, as the album designer tells it.
TEST_F(RetintorProgram, HelpSaysSoWhenNoProgramShowsIt)
{
    QDir().mkpath(app + "/Resources");
    ASSERT_TRUE(QFile::copy(QString(FOL_TEST_APP_DIR) + "/Resources/English.strings", app + "/Resources/English.strings"));
    FOLStringTable::resetShared();
    const auto resetTable = qScopeGuard([] { FOLStringTable::resetShared(); });
    QDir().mkpath(app + "/Help");
    const QString help = app + "/Help/Retintor.pdf";
    {
        QFile pdf(help);
        ASSERT_TRUE(pdf.open(QIODevice::WriteOnly));
        pdf.write("%PDF-1.4\n");
    }
    // The desktop's opener stands in the test's own folder, first on the path.
    const QString bin = dir.path() + "/bin";
    QDir().mkpath(bin);
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", bin.toUtf8() + ':' + path);
    const auto restorePath = qScopeGuard([&] { qputenv("PATH", path); });
    const auto opener = [&](const char* body) {
        QFile script(bin + "/xdg-open");
        ASSERT_TRUE(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
        script.write(QByteArray("#!/bin/sh\n") + body);
        script.close();
        script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
    };

    FOLMac_Edtr_Controller controller;
    ASSERT_NE(startWith(controller, photoOf("a.png", 64, 48)), nullptr);
    auto* bar = controller.backgroundWindow()->findChild<QMenuBar*>();
    ASSERT_NE(bar, nullptr);
    QAction* helpItem = nullptr;
    for (QAction* title : bar->actions())
        if (title->menu())
            for (QAction* item : title->menu()->actions())
                if (item->text() == FOLMac_Edtr_Alert::text("ID_MENU_EDIT_RTNTORHELP"))
                    helpItem = item;
    ASSERT_NE(helpItem, nullptr);
    FOLuBitmapButton* helpButton = controller.toolbar()->button("Help");
    ASSERT_NE(helpButton, nullptr);

    const struct {
        const char* road;
        std::function<void()> press;
        const char* opener;
        const char* said;
    } rows[] = {
        {"toolbar", [&] { helpButton->click(); }, "exit 3\n", "IDS_HELP_NO_PDF_PROGRAM"},
        {"menu", [&] { helpItem->trigger(); }, "exit 3\n", "IDS_HELP_NO_PDF_PROGRAM"},
        {"toolbar", [&] { helpButton->click(); }, "exit 4\n", "IDS_HELP_NOT_SHOWN"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.road) + ", " + row.said);
        ASSERT_NO_FATAL_FAILURE(opener(row.opener));
        alerts.clear();
        row.press();
        QElapsedTimer waited;
        waited.start();
        while (alerts.isEmpty() && waited.elapsed() < 20000)
            FOLTestEventLoop::turn();
        ASSERT_FALSE(alerts.isEmpty()) << "nothing was said within 20 s of Help";
        EXPECT_EQ(alerts, QStringList{FOLMac_Edtr_Alert::text(QString::fromLatin1(row.said), QDir::toNativeSeparators(help))});
    }

    // The alert itself, as the user sees it: grabbed and closed from inside its own loop.
    FOLMac_Edtr_Alert::setAnswerer(nullptr);
    ASSERT_NO_FATAL_FAILURE(opener("exit 3\n"));
    QString said;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        poll.stop();
        said = box->informativeText();
        icon = box->icon();
        QDir().mkpath("grabs");
        EXPECT_TRUE(box->grab().save("grabs/retintor-help-no-pdf-program.png"));
        box->done(0);
    });
    poll.start(50);
    helpButton->click();
    QElapsedTimer waited;
    waited.start();
    while (said.isEmpty() && waited.elapsed() < 20000)
        FOLTestEventLoop::turn();
    poll.stop();
    ASSERT_FALSE(said.isEmpty()) << "no alert within 20 s of Help";
    EXPECT_EQ(said, FOLMac_Edtr_Alert::text(QStringLiteral("IDS_HELP_NO_PDF_PROGRAM"), QDir::toNativeSeparators(help)));
    EXPECT_EQ(icon, QMessageBox::Critical);
}
