#include "CAppModeManager.h"
#include "CDrawBezier.h"
#include "CDrawPhoto.h"
#include "CDrawRect.h"
#include "CDrawTool.h"
#include "FOLDrawView.h"
#include "FOLMacColourCorrectionSettingsController.h"
#include "FOLMacEnhancementController.h"
#include "FOLMacEnhancementDocument.h"
#include "FOLMacEnhancementDrawWindowController.h"
#include "FOLMacEnhancementSidebarController.h"
#include "FOLMacEnhancementToolbarController.h"
#include "../../panels/controls/tests/support/SharedChooserRun.h"
#include "../../panels/controls/tests/support/TestApplication.h"

#include "CUndoManager.h"
#include "FOLApplicationFolder.h"
#include "FOLDistributedNotificationCenter.h"
#include "FOLInstanceBusName.h"
#include "FOLMacCMBitmap.h"
#include "FOLMac_Edtr_Alert.h"
#include "FOLQImageBridge.h"
#include "FOLSmallControls.h"
#include "FOLSteppedFields.h"
#include "FOLStringTable.h"
#include "FOLToneFile.h"
#include "FOLuBitmapButton.h"
#include "TECustomSlider.h"
#include "support/TestEventLoop.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>
#include <gtest/gtest.h>

#include <cmath>

// fontconfig keeps its font cache until the process ends.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig\n"; }

namespace {

// A photo whose top-left quarter is red and whose bottom-right eighth is green: a region
// in the top-left must come out top-left, neither flipped nor mirrored.
void writeMarkedPhoto(const QString& path, int w, int h)
{
    QImage image(w, h, QImage::Format_RGB888);
    image.fill(QColor(90, 120, 160));
    QPainter painter(&image);
    painter.fillRect(0, 0, w / 2, h / 2, QColor(200, 40, 30));
    painter.fillRect(w * 3 / 4, h * 3 / 4, w / 4, h / 4, QColor(30, 200, 60));
    painter.end();
    QDir().mkpath(QFileInfo(path).absolutePath());
    ASSERT_TRUE(image.save(path));
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A press and release on a window's button, as the pointer gives them.
void clickButton(QWidget* button)
{
    const QPointF at = QRectF(button->rect()).center();
    QMouseEvent press(QEvent::MouseButtonPress, at, button->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, {});
    QMouseEvent release(QEvent::MouseButtonRelease, at, button->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, {});
    QCoreApplication::sendEvent(button, &press);
    QCoreApplication::sendEvent(button, &release);
}

// Triggers a command of the installed menu bar as the user picks it: its menu is about to
// show (the validation), then the item. False when the item is missing or disabled.
bool pickMenuItem(FOLMacEnhancementController& c, const QString& action)
{
    for (QAction* item : c.menuBar()->findChildren<QAction*>()) {
        if (item->objectName() != action)
            continue;
        for (QObject* w : item->associatedObjects())
            if (auto* menu = qobject_cast<QMenu*>(w))
                emit menu->aboutToShow();
        if (!item->isEnabled())
            return false;
        item->trigger();
        return true;
    }
    return false;
}

void waitFor(const std::function<bool()>& done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 5000)
        FOLTestEventLoop::turn();
}

class Enhancement : public ::testing::Test {
protected:
    void SetUp() override
    {
        TestApplication();
        ASSERT_TRUE(dir.isValid());
        app = dir.path() + "/app";
        QDir().mkpath(app);
        FOLSetApplicationFolder(app.toStdString());
        FOLMac_Edtr_Alert::setAnswerer([this](const QString& text, const QStringList&) {
            alerts << text;
            return answers.isEmpty() ? 0 : answers.takeFirst();
        });
        FOLMacEnhancementController::setSavePanel([this](const QString& folder, const QString& type) {
            panelFolders << folder;
            panelTypes << type;
            return savePath;
        });
        FOLMacEnhancementController::setQuitter([this] { ++quits; });
        listener.addObserver(QString(), QString(), [this](const FOLDistributedNotification& n) {
            heard << n.name + "/" + n.object;
        });
        photo = dir.path() + QString::fromUtf8("/Fotos \xc3\xa9t\xc3\xa9/Stra\xc3\x9f" "e.png");
        writeMarkedPhoto(photo, 120, 80);
    }
    void TearDown() override
    {
        FOLMac_Edtr_Alert::setAnswerer(nullptr);
        FOLMacEnhancementController::setSavePanel(nullptr);
        FOLMacEnhancementController::setQuitter(nullptr);
    }

    void handOver(const QByteArray& bytes)
    {
        QFile f(app + "/tempfile");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    QString tempfile() const { return QString::fromUtf8(readAll(app + "/tempfile")); }

    // Starts on the photo.
    std::unique_ptr<FOLMacEnhancementController> startOnPhoto()
    {
        handOver(photo.toUtf8());
        auto controller = std::make_unique<FOLMacEnhancementController>();
        EXPECT_EQ(controller->start(), FOLMacEnhancementController::Start::Running);
        return controller;
    }

    // Drags a region with the rectangle (or ellipse) tool.
    static CDrawObj* drawRegion(FOLMacEnhancementController& c, QRectF r, bool ellipse = false)
    {
        if (ellipse)
            c.sidebar()->onEllipseSelected();
        else
            c.sidebar()->onRectangleSelected();
        FOLDrawView* view = c.canvas();
        view->onLButtonDown({}, FOLPoint{float(r.left()), float(r.top())});
        view->onMouseDrag({}, FOLPoint{float(r.center().x()), float(r.center().y())});
        view->onMouseDrag({}, FOLPoint{float(r.right()), float(r.bottom())});
        view->onLButtonUp({}, FOLPoint{float(r.right()), float(r.bottom())});
        return c.document()->getObjects().back().get();
    }

    // Switches the selected regions' correction on.
    static void correct(FOLMacEnhancementController& c, CDrawObj* region)
    {
        c.canvas()->select(region, false);
        c.sidebar()->onConvertSelectionInEnhancementModeSelected();
    }

    // Two correction regions apart from each other.
    static std::pair<CDrawObj*, CDrawObj*> twoCorrectionRegions(FOLMacEnhancementController& c)
    {
        CDrawObj* a = drawRegion(c, QRectF(5, 5, 30, 20));
        CDrawObj* b = drawRegion(c, QRectF(60, 40, 30, 20));
        correct(c, a);
        correct(c, b);
        EXPECT_NE(a->correctionPhoto(), nullptr);
        EXPECT_NE(b->correctionPhoto(), nullptr);
        return {a, b};
    }

    QTemporaryDir dir;
    QString app;
    QString photo;
    QStringList alerts;
    QList<int> answers;
    QString savePath;
    QStringList panelFolders, panelTypes;
    int quits = 0;
    FOLDistributedNotificationCenter listener;
    QStringList heard;
};

// --- hand-over ---------------------------------------------------------------------------------------

TEST_F(Enhancement, NonAsciiPathOpensAndBackWithoutSaveHandsNothingBack)
{
    auto c = startOnPhoto();
    ASSERT_NE(c->document(), nullptr);
    EXPECT_EQ(QString::fromStdString(c->document()->docName()), photo);
    EXPECT_EQ(c->document()->getSize().width, 120);
    EXPECT_EQ(c->toolbar()->otlDocName()->text(), photo);
    EXPECT_EQ(c->modeManager()->currentModeNumber(), kModeColorCorrect);
    // Another photo offered while running is accepted and the photo stays.
    EXPECT_TRUE(c->application_openFile(dir.path() + "/other.png"));
    EXPECT_EQ(QString::fromStdString(c->document()->docName()), photo);

    EXPECT_TRUE(c->onBackToFOL());
    EXPECT_TRUE(alerts.isEmpty()); // nothing edited: no question
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(tempfile(), photo);
    waitFor([&] { return heard.contains("EnhancementTermination/myObj"); });
    EXPECT_TRUE(heard.contains("EnhancementTermination/myObj"));
}

TEST_F(Enhancement, MissingPhotoAlertsTellsTheAlbumDesignerAndQuits)
{
    // A line end after the path names a file that does not exist.
    handOver(photo.toUtf8() + "\n");
    FOLMacEnhancementController c;
    EXPECT_EQ(c.start(), FOLMacEnhancementController::Start::Failed);
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts[0], photo + "\n" + FOLMac_Edtr_Alert::text("IDS_FILE_NOTFOUND"));
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(c.document(), nullptr);
    waitFor([&] { return heard.contains("EnhancementTermination/myObj"); });
    EXPECT_TRUE(heard.contains("EnhancementTermination/myObj"));
}

// A photo handed over while a modal window is up (a question, a file panel) waits for it:
// the document beneath is in use.
TEST_F(Enhancement, OpenWaitsForAModalWindow)
{
    const QString other = dir.path() + "/other.png";
    writeMarkedPhoto(other, 60, 90);
    auto c = startOnPhoto();
    QDialog modal;
    QString docWhileModal;
    QTimer::singleShot(0, &modal, [&] {
        ASSERT_TRUE(c->openHandedPhoto(other) == false);
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 500)
            FOLTestEventLoop::turn();
        docWhileModal = QString::fromStdString(c->document()->docName());
        modal.accept();
    });
    modal.exec();
    EXPECT_EQ(docWhileModal, photo);
    waitFor([&] { return c->document()->getSize().width == 60; });
    EXPECT_EQ(QString::fromStdString(c->document()->docName()), other);
}

// One editor per application folder: a second start hands the photo of "tempfile" to the
// running copy and ends; another folder's editor is another program; the name goes with
// the editor that held it.
TEST_F(Enhancement, SecondStartHandsItsPhotoToTheRunningCopy)
{
    const QString other = dir.path() + "/other.png";
    writeMarkedPhoto(other, 60, 90);
    QDBusConnectionInterface* bus = QDBusConnection::sessionBus().interface();
    ASSERT_NE(bus, nullptr);
    const QString name = FOLInstanceBusName(app, "Deduzizivuz");
    {
        auto first = startOnPhoto();
        EXPECT_TRUE(bus->isServiceRegistered(name).value());
        handOver(other.toUtf8());
        {
            FOLMacEnhancementController second;
            EXPECT_EQ(second.start(), FOLMacEnhancementController::Start::AlreadyRunning);
        }
        waitFor([&] { return first->document()->getSize().width == 60; });
        EXPECT_EQ(QString::fromStdString(first->document()->docName()), other);
        EXPECT_EQ(first->raiseCount(), 1);
        EXPECT_EQ(quits, 0);

        const QString elsewhere = dir.path() + "/elsewhere";
        QDir().mkpath(elsewhere);
        FOLSetApplicationFolder(elsewhere.toStdString());
        {
            QFile f(elsewhere + "/tempfile");
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(photo.toUtf8());
        }
        {
            FOLMacEnhancementController copy;
            EXPECT_EQ(copy.start(), FOLMacEnhancementController::Start::Running);
        }
        FOLSetApplicationFolder(app.toStdString());
    }
    EXPECT_FALSE(bus->isServiceRegistered(name).value());
    auto later = startOnPhoto();
    EXPECT_TRUE(bus->isServiceRegistered(name).value());
}

// The album designer asks the running editor forward over unsaved work only: with nothing to
// save it stays where it is, edited it comes forward.
TEST_F(Enhancement, ComesForwardOverTheAlbumDesignerOnlyWithUnsavedWork)
{
    auto c = startOnPhoto();
    auto ask = [&] {
        const QDBusMessage call = QDBusMessage::createMethodCall(FOLInstanceBusName(app, "Deduzizivuz"), "/Deduzizivuz",
                                                                 "org.folianto.Deduzizivuz", "raiseWithUnsavedWork");
        // Answered once the editor has taken the request.
        return QDBusConnection::sessionBus().call(call, QDBus::BlockWithGui, 10000).type() == QDBusMessage::ReplyMessage;
    };
    ASSERT_FALSE(c->document()->isDocumentEdited());
    ASSERT_TRUE(ask());
    EXPECT_EQ(c->raiseCount(), 0) << "the editor came forward with nothing to save";
    drawRegion(*c, QRectF(10, 10, 30, 20));
    ASSERT_TRUE(c->document()->isDocumentEdited());
    ASSERT_TRUE(ask());
    EXPECT_EQ(c->raiseCount(), 1) << "the editor with unsaved work stayed under the album designer";
}

// The album designer's "Open" on the running editor: the photo replaces the open one as a
// start on it would, after the save question when edited; "tempfile" names it.
TEST_F(Enhancement, OpenReplacesThePhotoAsAStartOnItWould)
{
    const QString other = dir.path() + "/other.png";
    writeMarkedPhoto(other, 60, 90);
    auto c = startOnPhoto();
    int requests = 0;
    auto open = [&](const QString& path) {
        QDBusMessage call = QDBusMessage::createMethodCall(FOLInstanceBusName(app, "Deduzizivuz"), "/Deduzizivuz",
                                                           "org.folianto.Deduzizivuz", "Open");
        call << path;
        ASSERT_TRUE(QDBusConnection::sessionBus().send(call));
        ++requests;
        waitFor([&] { return c->raiseCount() == requests; });
        ASSERT_EQ(c->raiseCount(), requests);
    };
    auto docName = [&] { return QString::fromStdString(c->document()->docName()); };

    // The photo being edited comes forward as it is, without a question.
    drawRegion(*c, QRectF(10, 10, 30, 20));
    ASSERT_TRUE(c->document()->isDocumentEdited());
    open(photo);
    EXPECT_EQ(c->document()->objectCount(), 1u);
    EXPECT_TRUE(alerts.isEmpty());
    // A missing photo is reported and the work stays.
    open(dir.path() + "/missing.png");
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts[0], dir.path() + "/missing.png" + FOLMac_Edtr_Alert::text("IDS_FILE_NOTFOUND"));
    // "Yes", then Cancel in the save panel: the work stays.
    alerts.clear();
    answers = {0};
    open(other);
    // The question says what happens next: the other photo opens, nothing goes back.
    EXPECT_EQ(alerts, QStringList{FOLMac_Edtr_Alert::text("IDS_ENH_REPLACE_MSG")});
    EXPECT_EQ(docName(), photo);
    EXPECT_EQ(c->document()->objectCount(), 1u);
    EXPECT_EQ(tempfile(), photo);

    // "No" drops the work; the other photo opens in the colour-correction mode with a fresh
    // history, as at a start.
    answers = {1};
    c->toolbar()->onLassoModeSelected();
    ASSERT_EQ(c->modeManager()->currentModeNumber(), kModeLasso);
    c->document()->updateChangeCount(true);
    alerts.clear();
    answers = {1};
    open(other);
    EXPECT_EQ(alerts.size(), 1);
    EXPECT_EQ(docName(), other);
    EXPECT_EQ(c->document()->getSize().width, 60);
    EXPECT_EQ(c->document()->objectCount(), 0u);
    EXPECT_FALSE(c->document()->isDocumentEdited());
    EXPECT_EQ(c->handedPhoto(), other);
    EXPECT_EQ(tempfile(), other);
    EXPECT_EQ(c->toolbar()->otlDocName()->text(), other);
    EXPECT_EQ(c->modeManager()->currentModeNumber(), kModeColorCorrect);
    EXPECT_FALSE(c->canvas()->canDoUndo());
    ASSERT_NE(c->windowController(), nullptr);
    EXPECT_TRUE(c->windowController()->isVisible());
    // The new photo is worked on as the first was, and Back hands nothing back unsaved.
    drawRegion(*c, QRectF(5, 5, 20, 30));
    EXPECT_EQ(c->document()->objectCount(), 1u);
    EXPECT_TRUE(c->canvas()->canDoUndo());
    answers = {1};
    EXPECT_TRUE(c->onBackToFOL());
    EXPECT_EQ(tempfile(), other);
}

TEST_F(Enhancement, Temp1IsEmptiedWithoutFollowingLinks)
{
    const QString outside = dir.path() + "/outside";
    QDir().mkpath(outside);
    QFile(outside + "/keep.txt").open(QIODevice::WriteOnly);
    QDir().mkpath(app + "/Temp1/old");
    QFile(app + "/Temp1/old/1.tga").open(QIODevice::WriteOnly);
    ASSERT_TRUE(QFile::link(outside, app + "/Temp1/link"));
    EXPECT_TRUE(FOLMacEnhancementController::createTemp1Folder());
    EXPECT_TRUE(QDir(app + "/Temp1").isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System | QDir::Hidden));
    EXPECT_TRUE(QFile::exists(outside + "/keep.txt"));

    // "Temp1" itself a link: the link goes, a folder comes, the target stays.
    QDir(app + "/Temp1").removeRecursively();
    ASSERT_TRUE(QFile::link(outside, app + "/Temp1"));
    EXPECT_TRUE(FOLMacEnhancementController::createTemp1Folder());
    EXPECT_FALSE(QFileInfo(app + "/Temp1").isSymLink());
    EXPECT_TRUE(QFileInfo(app + "/Temp1").isDir());
    EXPECT_TRUE(QFile::exists(outside + "/keep.txt"));

    // A plain file there is left alone.
    QDir(app + "/Temp1").removeRecursively();
    QFile(app + "/Temp1").open(QIODevice::WriteOnly);
    EXPECT_FALSE(FOLMacEnhancementController::createTemp1Folder());
    EXPECT_TRUE(QFileInfo(app + "/Temp1").isFile());
}

TEST_F(Enhancement, AnotherImageReplacesThePhotoOnlyOnceLoaded)
{
    auto c = startOnPhoto();
    const QString broken = dir.path() + "/broken.jpg";
    {
        QFile f(broken);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a picture");
    }
    QString choice = broken;
    FOL_Mac_OpenPanel::setAnswerer([&](const QString&, const QStringList& types) {
        EXPECT_EQ(types, (QStringList{"jpg", "bmp", "tlb", "tga"}));
        return choice;
    });
    EXPECT_FALSE(c->loadImage());
    EXPECT_EQ(alerts.size(), 1);
    EXPECT_EQ(c->document()->getSize().width, 120);
    ASSERT_NE(c->document()->mCMBitmap(), nullptr);
    EXPECT_EQ(c->document()->mCMBitmap()->pixelsWide(), 120);

    choice = dir.path() + "/bigger.bmp";
    writeMarkedPhoto(choice, 200, 150);
    EXPECT_TRUE(c->loadImage());
    EXPECT_EQ(c->document()->getSize().width, 200);
    EXPECT_EQ(c->document()->getSize().height, 150);
    EXPECT_EQ(c->canvas()->boundsSize(), QSizeF(205, 155));
    FOL_Mac_OpenPanel::setAnswerer(nullptr);
}

// --- saving ---------------------------------------------------------------------------------------------

TEST_F(Enhancement, SaveWritesTheImageThenTheHandOverAndSavesTwiceTheSame)
{
    auto c = startOnPhoto();
    CDrawObj* region = drawRegion(*c, QRectF(5, 5, 40, 25));
    correct(*c, region);
    c->colourPanel()->applyObjProperties(FOLMacColourCorrectionSettingsController::kBrightness, 60);
    ASSERT_TRUE(c->document()->isDocumentEdited());

    // ".jpg" typed: the file is a TLB file named ".tlb".
    savePath = dir.path() + "/out one.jpg";
    answers = {0}; // "Yes" to saving
    c->toolbar()->onSaveAsSelected();
    const QString one = dir.path() + "/out one.tlb";
    ASSERT_TRUE(QFile::exists(one)) << alerts.join("|").toStdString();
    EXPECT_FALSE(QFile::exists(savePath));
    EXPECT_EQ(panelTypes.last(), "tlb");
    EXPECT_EQ(panelFolders.last(), QFileInfo(photo).absolutePath());
    EXPECT_EQ(tempfile(), one);
    EXPECT_EQ(QString::fromStdString(c->document()->docName()), one);
    EXPECT_EQ(c->toolbar()->otlDocName()->text(), one);
    EXPECT_EQ(c->windowController()->windowTitle(), "out one.tlb[*]");
    EXPECT_FALSE(c->document()->isDocumentEdited());
    EXPECT_EQ(FOLMacCMBitmap::getImageFormat(one.toStdString(), false), FOLMacCMBitmap::getImageFormat("x.tlb", false));

    // Upright, not mirrored: the corrected red corner is top-left in the file; the rest
    // shows through the grey background region.
    std::unique_ptr<FOLMacCMBitmap> saved = FOLMacCMBitmap::fromFile(one.toStdString(), "");
    ASSERT_NE(saved, nullptr);
    const QImage out = FOLImageFromBitmap(*saved);
    ASSERT_EQ(out.size(), QSize(120, 80));
    const QColor topLeft = out.pixelColor(20, 15);
    EXPECT_EQ(topLeft, QColor(255, 100, 90)) << topLeft.name().toStdString();
    for (QPoint p : {QPoint(100, 10), QPoint(10, 70), QPoint(50, 35)}) {
        const QColor c2 = out.pixelColor(p);
        EXPECT_EQ(c2.red(), c2.green()) << p.x() << "," << p.y();
        EXPECT_EQ(c2.green(), c2.blue()) << p.x() << "," << p.y();
    }
    // The green corner, grey now, is still bottom-right: (30 + 200 + 60) / 3.
    EXPECT_NEAR(out.pixelColor(110, 75).red(), 96, 1);

    // A second save gives the same file: the corrections are not burnt in twice.
    c->document()->updateChangeCount(true);
    savePath = dir.path() + "/out two.tlb";
    answers = {0};
    c->toolbar()->onSaveAsSelected();
    EXPECT_EQ(readAll(dir.path() + "/out two.tlb"), readAll(one));
    EXPECT_EQ(tempfile(), savePath);
    EXPECT_EQ(c->windowController()->windowTitle(), "out two.tlb[*]");
    // The handed photo is untouched.
    EXPECT_EQ(QImage(photo).pixelColor(20, 15), QColor(200, 40, 30));
}

TEST_F(Enhancement, FailedWriteAlertsAndKeepsTheHandOver)
{
    auto c = startOnPhoto();
    drawRegion(*c, QRectF(10, 10, 30, 20));
    ASSERT_TRUE(c->document()->isDocumentEdited());
    savePath = dir.path() + "/no such folder/out.tlb";
    alerts.clear();
    EXPECT_FALSE(c->modeManager()->OnSave());
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_TRUE(alerts[0].contains("out.tlb"));
    EXPECT_TRUE(c->document()->isDocumentEdited());
    EXPECT_EQ(tempfile(), photo);

    // The panel's type wins: a ".png" name writes a ".tlb" beside it.
    savePath = photo;
    EXPECT_TRUE(c->modeManager()->OnSave());
    EXPECT_TRUE(QFile::exists(QFileInfo(photo).absolutePath() + "/" + QFileInfo(photo).completeBaseName() + ".tlb"));
    EXPECT_EQ(QImage(photo).pixelColor(20, 15), QColor(200, 40, 30));
}

TEST_F(Enhancement, TheHandedPhotoIsNeverWrittenOver)
{
    // A TLB photo from the album: saving under its own name is refused.
    const QString handed = dir.path() + "/handed.tlb";
    {
        std::unique_ptr<FOLMacCMBitmap> bitmap = FOLBitmapFromImage(QImage(photo));
        ASSERT_TRUE(bitmap->saveImageToFile(handed.toStdString(), FOLMacCMBitmap::getImageFormat(handed.toStdString(), false), 100));
    }
    const QByteArray before = readAll(handed);
    handOver(handed.toUtf8());
    FOLMacEnhancementController c;
    ASSERT_EQ(c.start(), FOLMacEnhancementController::Start::Running);
    drawRegion(c, QRectF(10, 10, 30, 20));
    // Refused outright, typed with its own extension or another: no question whether to
    // replace a file that is kept anyway.
    answers = {0};
    for (const QString& typed : {handed, dir.path() + "/handed.jpg"}) {
        SCOPED_TRACE(typed.toStdString());
        alerts.clear();
        savePath = typed;
        EXPECT_FALSE(c.modeManager()->OnSave());
        EXPECT_EQ(alerts, QStringList{FOLMac_Edtr_Alert::text("IDS_ENH_OVERWRITE_PHOTO")});
    }
    // The shared panel itself refuses it the same way and stays up for another name.
    FOLMacEnhancementController::setSavePanel(nullptr);
    alerts.clear();
    ChooserSeen seen;
    bool stayedUp = false;
    workSharedChooserOrCancel(seen, "handed.jpg", stayedUp);
    EXPECT_FALSE(c.modeManager()->OnSave());
    ASSERT_TRUE(seen.shown);
    EXPECT_TRUE(stayedUp);
    EXPECT_EQ(alerts, QStringList{FOLMac_Edtr_Alert::text("IDS_ENH_OVERWRITE_PHOTO")});
    EXPECT_EQ(readAll(handed), before);
    EXPECT_EQ(tempfile(), handed);
    EXPECT_TRUE(c.document()->isDocumentEdited());
}

// A name typed with another extension is written with the panel's required one, and the
// question about a file already there is about that file: No keeps it byte for byte and the
// panel stays for another name; Yes replaces it. Saving a result, a tone and a selection
// alike, through the shared panel itself.
TEST_F(Enhancement, SavePanelsAskAboutTheFileTheyWriteNotTheNameTyped)
{
    auto c = startOnPhoto();
    CDrawObj* region = drawRegion(*c, QRectF(5, 5, 40, 25));
    correct(*c, region);
    c->colourPanel()->applyObjProperties(FOLMacColourCorrectionSettingsController::kBrightness, 30);
    FOLMacEnhancementController::setSavePanel(nullptr);
    c->colourPanel()->show();
    QPushButton* saveTone = nullptr;
    for (QPushButton* b : c->colourPanel()->findChildren<QPushButton*>())
        if (b->toolTip() == FOLMac_Edtr_Alert::text("IDS_TOOLTIPS_EHN_SAVETONE"))
            saveTone = b;
    ASSERT_NE(saveTone, nullptr);
    const QString results = QFileInfo(photo).absolutePath();
    const QString tones = FOLMacColourCorrectionSettingsController::toneFolder();
    const QString masks = app + "/Mask";
    QDir().mkpath(masks);
    const struct {
        const char* name;
        QString folder;
        QString typed, written;
        std::function<void()> save;
    } cases[] = {
        {"Save As", results, "quad-tri.jpg", "quad-tri.tlb", [&] { EXPECT_TRUE(pickMenuItem(*c, "doSaveAs")); }},
        {"Save Tone", tones, "warm.jpg", "warm.ton", [&] { clickButton(saveTone); }},
        {"Save Selection", masks, "face.jpg", "face.msk", [&] { clickButton(c->sidebar()->otlSaveSelE); }},
    };
    const QByteArray mine("a file the user made, not to be lost");
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        const QString written = k.folder + "/" + k.written;
        {
            QFile f(written);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(mine);
        }
        const QString handedOver = tempfile();
        ChooserSeen seen;
        bool stayedUp = false;
        alerts.clear();
        answers = {1}; // No
        workSharedChooserOrCancel(seen, k.typed, stayedUp);
        k.save();
        ASSERT_TRUE(seen.shown);
        EXPECT_TRUE(stayedUp) << "No ends the panel's run";
        ASSERT_EQ(alerts.size(), 1) << alerts.join("|").toStdString();
        EXPECT_TRUE(alerts[0].contains(k.written)) << alerts[0].toStdString();
        EXPECT_EQ(readAll(written), mine);
        EXPECT_EQ(tempfile(), handedOver);
        EXPECT_FALSE(QFile::exists(k.folder + "/" + k.typed));

        alerts.clear();
        answers = {0}; // Yes
        workSharedChooser(seen, k.typed);
        k.save();
        EXPECT_EQ(alerts.size(), 1) << alerts.join("|").toStdString();
        EXPECT_NE(readAll(written), mine);
        EXPECT_FALSE(readAll(written).isEmpty());
        EXPECT_FALSE(QFile::exists(k.folder + "/" + k.typed));
    }
    EXPECT_EQ(tempfile(), results + "/quad-tri.tlb");
}

// Two regions, a change to each, the other one selected: Undo and Redo from the Edit menu
// leave the colour panel showing the values of the region selected, so the next change
// starts from them and goes to it.
TEST_F(Enhancement, AfterUndoAndRedoThePanelShowsTheSelectedRegion)
{
    auto c = startOnPhoto();
    FOLMacColourCorrectionSettingsController& panel = *c->colourPanel();
    FOLDrawView* view = c->canvas();
    const auto regions = twoCorrectionRegions(*c);
    CDrawObj* a = regions.first;
    CDrawObj* b = regions.second;
    ASSERT_TRUE(a->correctionPhoto() && b->correctionPhoto());
    panel.show();
    constexpr int kBrightness = 3, kContrast = 4;
    view->select(a, false);
    panel.field(kBrightness)->setText("40");
    panel.onFieldEntered(kBrightness);
    view->select(b, false);
    panel.field(kContrast)->setText("-30");
    panel.onFieldEntered(kContrast);
    ASSERT_EQ(a->correctionPhoto()->m_nBrightness, 40);
    ASSERT_EQ(b->correctionPhoto()->m_nContrast, -30);
    view->select(a, false);

    const auto shown = [&](const CDrawPhoto& p) {
        const int values[] = {p.m_nSharp, p.m_nFeather, p.m_nOpacity, p.m_nBrightness, p.m_nContrast,
                              p.m_nGamma, p.m_nRed, p.m_nGreen, p.m_nBlue};
        for (int i = 0; i < FOLMacColourCorrectionSettingsController::kSettings; ++i) {
            EXPECT_EQ(panel.slider(i)->value(), values[i]) << "slider " << i;
            EXPECT_EQ(panel.field(i)->text(), QString::number(values[i])) << "field " << i;
        }
    };
    for (const char* command : {"doUndo", "doRedo", "doUndo"}) {
        SCOPED_TRACE(command);
        ASSERT_TRUE(pickMenuItem(*c, command));
        ASSERT_EQ(view->m_selection().size(), 1u);
        const CDrawPhoto* selected = view->m_selection().front()->correctionPhoto();
        ASSERT_NE(selected, nullptr);
        shown(*selected);
    }
    // The next change goes to the region shown, from the values shown.
    CDrawObj* selected = view->m_selection().front();
    const int contrastBefore = selected->correctionPhoto()->m_nContrast;
    panel.field(kBrightness)->setText("15");
    panel.onFieldEntered(kBrightness);
    EXPECT_EQ(selected->correctionPhoto()->m_nBrightness, 15);
    EXPECT_EQ(selected->correctionPhoto()->m_nContrast, contrastBefore);
    EXPECT_EQ(b->correctionPhoto()->m_nContrast, 0);
    EXPECT_EQ(a->correctionPhoto()->m_nBrightness, selected == a ? 15 : 40);
}

TEST_F(Enhancement, BackAsksAndACancelledSaveStays)
{
    auto c = startOnPhoto();
    drawRegion(*c, QRectF(10, 10, 30, 20));
    // "Yes", then Cancel in the panel: the program goes on, edited.
    answers = {0};
    savePath.clear();
    EXPECT_FALSE(c->onBackToFOL());
    EXPECT_EQ(quits, 0);
    EXPECT_TRUE(c->document()->isDocumentEdited());
    // Closing the window asks the same; "No" leaves without saving.
    answers = {1};
    c->windowController()->close();
    EXPECT_EQ(quits, 1);
    EXPECT_TRUE(c->hasTerminated());
    EXPECT_EQ(tempfile(), photo);
    waitFor([&] { return heard.contains("EnhancementTermination/myObj"); });
    EXPECT_EQ(heard.count("EnhancementTermination/myObj"), 1);
}

// The unsaved-changes question is a question of the program, not a failure: Back asks it
// with a way to stay, and closing it loses nothing; Save As does not ask about going back,
// it saves.
TEST_F(Enhancement, TheUnsavedChangesQuestionIsAQuestionAndSaveAsSaves)
{
    auto c = startOnPhoto();
    QList<FOLMac_Edtr_Alert::Shown> shown;
    QList<int> replies;
    FOLMac_Edtr_Alert::setFullAnswerer([&](const FOLMac_Edtr_Alert::Shown& alert) {
        shown << alert;
        // Closing the box answers its last shown button.
        return replies.isEmpty() ? int(alert.buttons.size()) - 1 : replies.takeFirst();
    });
    drawRegion(*c, QRectF(10, 10, 30, 20));
    ASSERT_TRUE(c->document()->isDocumentEdited());

    // Back, and the question closed: the program stays with the work.
    EXPECT_FALSE(c->onBackToFOL());
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].style, FOLMac_Edtr_Alert::Style::Question);
    EXPECT_EQ(shown[0].title, QGuiApplication::applicationDisplayName());
    EXPECT_NE(shown[0].title, FOLMac_Edtr_Alert::text("Error"));
    EXPECT_EQ(shown[0].informative, FOLMac_Edtr_Alert::text("IDS_BACK_MSG"));
    EXPECT_EQ(shown[0].buttons, (QStringList{"Yes", "No", "Cancel"}));
    EXPECT_EQ(quits, 0);
    EXPECT_TRUE(c->document()->isDocumentEdited());

    // Save As saves, without the question.
    shown.clear();
    savePath = dir.path() + "/saved.tlb";
    c->toolbar()->onSaveAsSelected();
    EXPECT_TRUE(shown.isEmpty()) << shown.value(0).informative.toStdString();
    EXPECT_TRUE(QFile::exists(savePath));
    EXPECT_EQ(tempfile(), savePath);
    EXPECT_FALSE(c->document()->isDocumentEdited());

    // Edited again, Back and "No": the program goes back without saving.
    drawRegion(*c, QRectF(40, 30, 30, 20));
    replies = {1};
    EXPECT_TRUE(c->onBackToFOL());
    EXPECT_EQ(quits, 1);
    EXPECT_EQ(tempfile(), savePath);
}

// --- modes ----------------------------------------------------------------------------------------------

TEST_F(Enhancement, ModeChangesAskWhenEdited)
{
    auto c = startOnPhoto();
    CAppModeManager& modes = *c->modeManager();
    FOLMacEnhancementToolbarController& tb = *c->toolbar();
    // The toolbar's title names the mode it serves.
    EXPECT_EQ(tb.windowTitle(), FOLMac_Edtr_Alert::text("ID_MENU_MODE_ENHANCE"));
    // Unedited: no question.
    EXPECT_TRUE(modes.ChangeMode(kModeLasso));
    EXPECT_TRUE(alerts.isEmpty());
    EXPECT_EQ(modes.currentModeNumber(), kModeLasso);
    EXPECT_EQ(tb.windowTitle(), FOLMac_Edtr_Alert::text("ID_MENU_MODE_LASSO"));
    EXPECT_EQ(tb.otlLassoMode()->state(), 1);
    EXPECT_EQ(tb.otlEnhancementMode()->state(), 0);
    EXPECT_TRUE(tb.otlUndo()->isHidden());
    EXPECT_TRUE(c->sidebar()->otlEnhTools()->isHidden());
    EXPECT_TRUE(modes.ChangeMode(kModeColorCorrect));
    EXPECT_FALSE(tb.otlUndo()->isHidden());

    drawRegion(*c, QRectF(10, 10, 30, 20));
    drawRegion(*c, QRectF(50, 30, 30, 20), true);
    ASSERT_EQ(c->document()->objectCount(), 2u);
    ASSERT_TRUE(c->canvas()->canDoUndo());
    // Cancel: mode, objects and history stay; only the current mode's button is on.
    answers = {2};
    tb.otlTouchUpMode()->setState(1);
    EXPECT_FALSE(modes.ChangeMode(kModeNormal));
    EXPECT_EQ(alerts.size(), 1);
    EXPECT_EQ(modes.currentModeNumber(), kModeColorCorrect);
    EXPECT_EQ(c->document()->objectCount(), 2u);
    EXPECT_TRUE(c->canvas()->canDoUndo());
    EXPECT_EQ(tb.otlTouchUpMode()->state(), 0);
    EXPECT_EQ(tb.otlEnhancementMode()->state(), 1);
    // "Yes" and a cancelled panel: the same.
    answers = {0};
    savePath.clear();
    EXPECT_FALSE(modes.ChangeMode(kModeNormal));
    EXPECT_EQ(modes.currentModeNumber(), kModeColorCorrect);
    EXPECT_EQ(c->document()->objectCount(), 2u);
    EXPECT_TRUE(c->document()->isDocumentEdited());
    // "No": the regions go, the history starts again.
    answers = {1};
    EXPECT_TRUE(modes.ChangeMode(kModeNormal));
    EXPECT_EQ(modes.currentModeNumber(), kModeNormal);
    EXPECT_EQ(c->document()->objectCount(), 0u);
    EXPECT_FALSE(c->canvas()->canDoUndo());
    EXPECT_FALSE(c->document()->isDocumentEdited());
    EXPECT_TRUE(c->sidebar()->isHidden());
    EXPECT_EQ(tb.windowTitle(), FOLMac_Edtr_Alert::text("ID_MENU_MODE_TOUCHUP"));
    // "Yes" with a file: saved, then switched.
    c->document()->updateChangeCount(true);
    answers = {0};
    savePath = dir.path() + "/touched.tlb";
    EXPECT_TRUE(modes.ChangeMode(kModeColorCorrect));
    EXPECT_TRUE(QFile::exists(savePath));
    EXPECT_EQ(tempfile(), savePath);
    EXPECT_EQ(modes.currentModeNumber(), kModeColorCorrect);
    EXPECT_FALSE(c->sidebar()->isHidden());
    EXPECT_EQ(tb.windowTitle(), FOLMac_Edtr_Alert::text("ID_MENU_MODE_ENHANCE"));
    // The menu follows the mode.
    EXPECT_FALSE(c->validateMenuItem("goToEnhancementMode"));
    EXPECT_TRUE(c->validateMenuItem("goToLassoMode"));
}

// --- canvas, regions and undo ------------------------------------------------------------------------

TEST_F(Enhancement, ZoomStepsAndDashPeriod)
{
    auto c = startOnPhoto();
    FOLDrawView* view = c->canvas();
    view->zoomToActualSizeFromPoint({});
    EXPECT_EQ(view->size(), QSize(125, 85));
    for (int i = 0; i < 6; ++i)
        c->toolbar()->onZoomInSelected();
    EXPECT_NEAR(view->mZoomScale(), 3.8147, 1e-4);
    EXPECT_EQ(view->dashPeriod(), 4);
    c->toolbar()->onZoomInSelected();
    EXPECT_NEAR(view->mZoomScale(), 3.8147, 1e-4);
    EXPECT_EQ(view->size(), QSize(int(std::lround(125 * view->mZoomScale())), int(std::lround(85 * view->mZoomScale()))));
    c->toolbar()->onActualSizeSelected();
    for (int i = 0; i < 11; ++i)
        c->toolbar()->onZoomOutSelected();
    EXPECT_NEAR(view->mZoomScale(), 0.0859, 1e-4);
    EXPECT_EQ(view->dashPeriod(), 93);
    c->toolbar()->onZoomOutSelected();
    EXPECT_NEAR(view->mZoomScale(), 0.0859, 1e-4);
    // Fitting 120 x 80 into 66 wide: 66 / 120 / 1.1.
    view->DoZoomFitToScreenForSize(66, 1000);
    EXPECT_NEAR(view->mZoomScale(), 0.5, 1e-4);
    EXPECT_EQ(view->size().width(), int(std::lround(125 * view->mZoomScale())));
    view->setZoomScale(0.5f);
    EXPECT_EQ(view->dashPeriod(), 16);
    // The space bar holds the hand; any key release ends it.
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier);
    QCoreApplication::sendEvent(view, &space);
    EXPECT_TRUE(view->isKeyHand());
    QKeyEvent up(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier);
    QCoreApplication::sendEvent(view, &up);
    EXPECT_FALSE(view->isKeyHand());
}

TEST_F(Enhancement, RegionsDrawMoveResizeAndDeleteWithUndo)
{
    auto c = startOnPhoto();
    FOLDrawView* view = c->canvas();
    FOLMacEnhancementDocument* doc = c->document();
    CDrawObj* rect = drawRegion(*c, QRectF(10, 10, 40, 30));
    EXPECT_EQ(rect->m_position, FOLMakeRect(10, 10, 40, 30));
    EXPECT_EQ(static_cast<CDrawRect*>(rect)->m_blColorCorrection, 1);
    CDrawObj* ellipse = drawRegion(*c, QRectF(60, 20, 30, 30), true);
    EXPECT_EQ(static_cast<CDrawRect*>(ellipse)->m_nShape, 2);
    ASSERT_EQ(doc->objectCount(), 2u);
    EXPECT_TRUE(c->toolbar()->otlUndo()->isEnabled() || view->canDoUndo());

    // A click without a drag leaves nothing and ends with the select tool.
    c->sidebar()->onRectangleSelected();
    view->onLButtonDown({}, FOLPoint{100, 70});
    view->onLButtonUp({}, FOLPoint{100, 70});
    EXPECT_EQ(doc->objectCount(), 2u);
    EXPECT_EQ(GetTheTools().GetActiveTool()->mDrawAction(), kDrawSelect);
    EXPECT_EQ(c->sidebar()->otlSelectE->state(), 1);
    EXPECT_EQ(c->sidebar()->otlRectangle->state(), 0);

    // Move the rectangle with the select tool, then undo.
    view->onLButtonDown({}, FOLPoint{20, 20});
    view->onMouseDrag({}, FOLPoint{25, 22});
    view->onMouseDrag({}, FOLPoint{30, 24});
    view->onLButtonUp({}, FOLPoint{30, 24});
    EXPECT_EQ(rect->m_position, FOLMakeRect(20, 14, 40, 30));
    c->toolbar()->onUndoSelected();
    EXPECT_EQ(rect->m_position, FOLMakeRect(10, 10, 40, 30));
    c->toolbar()->onRedoSelected();
    EXPECT_EQ(rect->m_position, FOLMakeRect(20, 14, 40, 30));

    // Delete the selected rectangle with the key, undo brings it back in place.
    view->select(rect, false);
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QCoreApplication::sendEvent(view, &del);
    ASSERT_EQ(doc->objectCount(), 1u);
    EXPECT_EQ(doc->objectAtIndex(0), ellipse);
    c->toolbar()->onUndoSelected();
    ASSERT_EQ(doc->objectCount(), 2u);
    EXPECT_EQ(doc->objectAtIndex(0), rect);

    // Undo back to the start: no regions, undo disabled.
    while (view->canDoUndo())
        c->toolbar()->onUndoSelected();
    EXPECT_EQ(doc->objectCount(), 0u);
    c->toolbar()->windowUpdated();
    EXPECT_FALSE(c->toolbar()->otlUndo()->isEnabled());
    EXPECT_TRUE(c->toolbar()->otlRedo()->isEnabled());
}

// --- the colour-correction panel -------------------------------------------------------------------------

TEST_F(Enhancement, PanelAppliesToEverySelectedRegionAsOneStepEach)
{
    auto c = startOnPhoto();
    FOLMacColourCorrectionSettingsController& panel = *c->colourPanel();
    FOLDrawView* view = c->canvas();
    const auto regions = twoCorrectionRegions(*c);
    CDrawObj* a = regions.first;
    CDrawObj* b = regions.second;
    ASSERT_TRUE(a->correctionPhoto() && b->correctionPhoto());
    EXPECT_EQ(c->colordlg(), 1);
    EXPECT_TRUE(panel.slider(0)->isEnabled());

    // Ready tone 4: yellowish grey; the grayscale button keeps its state.
    view->select(a, false);
    panel.onSelectingReadyTone(4);
    CDrawPhoto& pa = *a->correctionPhoto();
    EXPECT_EQ(pa.m_nBlue, -36);
    EXPECT_EQ(pa.m_nRed, 0);
    EXPECT_EQ(pa.m_nGreen, 0);
    EXPECT_EQ(pa.m_nGrayscale, 1);
    EXPECT_FALSE(panel.m_bIsGreyScale);
    EXPECT_EQ(panel.slider(8)->value(), -36);
    EXPECT_EQ(panel.field(8)->text(), "-36");

    // Typed values are clamped, shown and applied.
    panel.field(4)->setText("250");
    panel.onFieldEntered(4);
    EXPECT_EQ(panel.field(4)->text(), "100");
    EXPECT_EQ(panel.slider(4)->value(), 100);
    EXPECT_EQ(pa.m_nContrast, 100);
    panel.field(5)->setText("-20");
    panel.onFieldEntered(5);
    EXPECT_EQ(panel.field(5)->text(), "-10");
    EXPECT_EQ(pa.m_nGamma, -10);

    // A right-click on the opacity knob puts 100 back and applies it.
    panel.slider(2)->setIntValue(40);
    panel.onSliderMouseUp(2);
    EXPECT_EQ(pa.m_nOpacity, 40);
    panel.show();
    panel.slider(2)->grab(); // lays the knob out
    const QPointF knob = panel.slider(2)->rcKnobPos().center();
    QMouseEvent right(QEvent::MouseButtonPress, knob, panel.slider(2)->mapToGlobal(knob), Qt::RightButton, Qt::RightButton, {});
    QCoreApplication::sendEvent(panel.slider(2), &right);
    EXPECT_EQ(panel.slider(2)->value(), 100);
    EXPECT_EQ(pa.m_nOpacity, 100);

    // Two regions: two edits, each its own undo step.
    view->select(a, false);
    view->select(b, true);
    const long before = gUndoManager->GetStackSize(c->document(), CUndoManager::UNDO);
    panel.applyObjProperties(FOLMacColourCorrectionSettingsController::kBrightness, 50);
    EXPECT_EQ(gUndoManager->GetStackSize(c->document(), CUndoManager::UNDO), before + 2);
    EXPECT_EQ(a->correctionPhoto()->m_nBrightness, 50);
    EXPECT_EQ(b->correctionPhoto()->m_nBrightness, 50);
    c->toolbar()->onUndoSelected();
    EXPECT_EQ(a->correctionPhoto()->m_nBrightness, 50);
    EXPECT_EQ(b->correctionPhoto()->m_nBrightness, 0);
    c->toolbar()->onUndoSelected();
    EXPECT_EQ(a->correctionPhoto()->m_nBrightness, 0);

    // The wheel keeps a -100..100 field in range.
    panel.field(3)->setText("99");
    panel.field(3)->stepWheel(0, 5);
    EXPECT_EQ(panel.field(3)->text(), "100");

    // Tone files: the sliders are written, and a loaded tone is applied.
    panel.setFilePanel([](bool, const QString& folder) { return folder + "/warm.ton"; });
    view->select(a, false);
    panel.onSelectingSaveTone();
    image_tone_type tone;
    ASSERT_TRUE(FOLReadToneFile((app + "/Tone/warm.ton").toStdString(), tone));
    EXPECT_EQ(tone.blue, -36);
    EXPECT_EQ(tone.contrast, 100);
    tone.red = 25;
    ASSERT_TRUE(FOLWriteToneFile((app + "/Tone/warm.ton").toStdString(), tone));
    panel.onSelectingLoadTone();
    EXPECT_EQ(a->correctionPhoto()->m_nRed, 25);
    EXPECT_EQ(panel.slider(6)->value(), 25);
}

// A value typed into a field is one undo step, whether the field is left by Return, by
// going elsewhere or by both; a field left as it was, or a knob put where it is, is none.
TEST_F(Enhancement, OnlyAChangedValueIsAStepToUndo)
{
    auto c = startOnPhoto();
    FOLMacColourCorrectionSettingsController& panel = *c->colourPanel();
    CDrawObj* region = drawRegion(*c, QRectF(5, 5, 30, 20));
    correct(*c, region);
    ASSERT_NE(region->correctionPhoto(), nullptr);
    panel.show();
    constexpr int kBrightness = 3;
    FOLMac_Edtr_TextField* field = panel.field(kBrightness);
    TECustomSlider* slider = panel.slider(kBrightness);
    auto key = [&](Qt::Key k, const QString& text = {}) {
        QKeyEvent press(QEvent::KeyPress, k, Qt::NoModifier, text);
        QKeyEvent release(QEvent::KeyRelease, k, Qt::NoModifier, text);
        QCoreApplication::sendEvent(field, &press);
        QCoreApplication::sendEvent(field, &release);
    };
    auto type = [&](const QString& text) {
        field->selectAll();
        for (QChar ch : text)
            key(ch == QLatin1Char('-') ? Qt::Key_Minus : Qt::Key(Qt::Key_0 + ch.digitValue()), QString(ch));
    };
    auto leave = [&] {
        QFocusEvent out(QEvent::FocusOut, Qt::MouseFocusReason);
        QCoreApplication::sendEvent(field, &out);
    };
    auto rightClickKnob = [&] {
        slider->grab(); // lays the knob out
        const QPointF knob = slider->rcKnobPos().center();
        QMouseEvent right(QEvent::MouseButtonPress, knob, slider->mapToGlobal(knob), Qt::RightButton, Qt::RightButton, {});
        QCoreApplication::sendEvent(slider, &right);
    };
    const struct {
        const char* name;
        std::function<void()> act;
        int brightness;  // what the region has afterwards
        long steps;      // the undo steps it adds
    } cases[] = {
        {"typed and Return", [&] { type("40"); key(Qt::Key_Return); }, 40, 1},
        {"typed and left", [&] { type("-25"); leave(); }, -25, 1},
        {"typed, Return, then left", [&] { type("60"); key(Qt::Key_Return); leave(); }, 60, 1},
        {"left as it was", [&] { leave(); }, 60, 0},
        {"typed back to what it shows", [&] { type("60"); key(Qt::Key_Return); leave(); }, 60, 0},
        {"the knob's right-click", rightClickKnob, 0, 1},
        {"the knob's right-click at its start already", rightClickKnob, 0, 0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        const long before = gUndoManager->GetStackSize(c->document(), CUndoManager::UNDO);
        k.act();
        EXPECT_EQ(region->correctionPhoto()->m_nBrightness, k.brightness);
        EXPECT_EQ(gUndoManager->GetStackSize(c->document(), CUndoManager::UNDO), before + k.steps);
    }
    // Undo and redo from the Edit menu: the field and the knob show the value the region has
    // again, not the one undone.
    for (const auto& [command, brightness] : {std::pair{"doUndo", 60}, std::pair{"doRedo", 0}}) {
        ASSERT_TRUE(pickMenuItem(*c, command));
        EXPECT_EQ(region->correctionPhoto()->m_nBrightness, brightness);
        EXPECT_EQ(field->text(), QString::number(brightness));
        EXPECT_EQ(slider->value(), brightness);
    }
}

// The reset buttons and a loaded tone are one undo step per setting they change, and none
// for a setting that already has the value.
TEST_F(Enhancement, ResetsAndLoadedTonesAreStepsOnlyWhereTheyChangeSomething)
{
    auto c = startOnPhoto();
    FOLMacColourCorrectionSettingsController& panel = *c->colourPanel();
    CDrawObj* region = drawRegion(*c, QRectF(5, 5, 30, 20));
    correct(*c, region);
    ASSERT_NE(region->correctionPhoto(), nullptr);
    CDrawPhoto& photo = *region->correctionPhoto();
    panel.show();
    QString toneFile;
    panel.setFilePanel([&toneFile](bool, const QString& folder) { return toneFile = folder + "/same.ton"; });
    const auto button = [&](const char* label) {
        for (QPushButton* b : panel.findChildren<QPushButton*>())
            if (b->text() == FOLMac_Edtr_Alert::text(QLatin1String(label)))
                return b;
        return static_cast<QPushButton*>(nullptr);
    };
    const auto click = [&](const char* label) {
        QPushButton* b = button(label);
        ASSERT_TRUE(b) << label;
        b->click();
    };
    const auto set = [&](int proptype, int value) { panel.applyObjProperties(proptype, value); };
    using P = FOLMacColourCorrectionSettingsController;
    const struct {
        const char* name;
        std::function<void()> act;
        long steps;
    } cases[] = {
        {"effects reset on two changed of three", [&] { set(P::kSharp, 3); set(P::kOpacity, 40); click("Reset Effects"); }, 2 + 2},
        {"effects reset again", [&] { click("Reset Effects"); }, 0},
        {"adjustments reset on one changed", [&] { set(P::kBrightness, 40); click("Reset Adjustments"); }, 1 + 1},
        {"adjustments reset again", [&] { click("Reset Adjustments"); }, 0},
        {"colour reset on three changed", [&] { set(P::kRed, 25); set(P::kGreen, 5); set(P::kBlue, -5); click("Reset Colour"); }, 3 + 3},
        {"colour reset again", [&] { click("Reset Colour"); }, 0},
        {"the photo's own tone saved and loaded", [&] { click("Save Tone"); click("Load Tone"); }, 0},
        {"a tone that differs in red only", [&] {
             image_tone_type tone;
             ASSERT_TRUE(FOLReadToneFile(toneFile.toStdString(), tone));
             tone.red = 12;
             ASSERT_TRUE(FOLWriteToneFile(toneFile.toStdString(), tone));
             click("Load Tone");
         }, 1},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        // The undo stack has a depth limit: each case counts from an empty one.
        gUndoManager->ClearTarget(c->document());
        k.act();
        EXPECT_EQ(gUndoManager->GetStackSize(c->document(), CUndoManager::UNDO), k.steps);
    }
    EXPECT_EQ(photo.m_nOpacity, 100);
    EXPECT_EQ(photo.m_nRed, 12);
}

TEST_F(Enhancement, ToleranceFieldWrapsOnlyUnderTheWheel)
{
    auto c = startOnPhoto();
    FOLMac_Edtr_TextField* tol = c->toolbar()->otlTolText();
    tol->setText("300");
    c->toolbar()->onToleranceTxt();
    EXPECT_EQ(tol->text(), "255");
    tol->setText("254");
    QStringList seen;
    for (int i = 0; i < 3; ++i) {
        tol->stepWheel(0, 1);
        seen << tol->text();
    }
    EXPECT_EQ(seen, (QStringList{"255", "0", "1"}));
}

TEST_F(Enhancement, CaptureHoldsTheToolbarAndSidebarButBack)
{
    auto c = startOnPhoto();
    c->setCapture(1);
    EXPECT_TRUE(c->isCaptured());
    const float zoom = c->canvas()->mZoomScale();
    c->toolbar()->onZoomInSelected();
    EXPECT_FLOAT_EQ(c->canvas()->mZoomScale(), zoom);
    c->toolbar()->onLassoModeSelected();
    EXPECT_EQ(c->modeManager()->currentModeNumber(), kModeColorCorrect);
    const int active = GetTheTools().GetActiveTool() ? GetTheTools().GetActiveTool()->mDrawAction() : -1;
    c->sidebar()->onEllipseSelected();
    EXPECT_EQ(GetTheTools().GetActiveTool() ? GetTheTools().GetActiveTool()->mDrawAction() : -1, active);
    EXPECT_TRUE(FOLuBitmapButton::inputBlocked());
    // A click on Back goes back with the path still open.
    clickButton(c->toolbar()->otlBack());
    EXPECT_EQ(quits, 1);
    // A key release ends the capture.
    QKeyEvent key(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier);
    QCoreApplication::sendEvent(c->canvas(), &key);
    EXPECT_FALSE(c->isCaptured());
}

// --- how it looks ------------------------------------------------------------------------------------

TEST_F(Enhancement, WindowsLookRight)
{
    writeMarkedPhoto(photo, 600, 400);
    // The program's own texts.
    QDir().mkpath(app + "/Resources");
    for (const char* table : {"English.strings", "Deduzizivuz.strings"})
        ASSERT_TRUE(QFile::copy(QStringLiteral(FOL_TEST_SOURCE_DIR "/../../Resources/") + table, app + "/Resources/" + table));
    FOLStringTable::resetShared();
    auto c = startOnPhoto();
    // The save questions are the editor's own, not the album designer's z-order alert, and
    // each names what follows its answer.
    EXPECT_EQ(FOLMac_Edtr_Alert::text("IDS_BACK_MSG"),
              "The photo has changes that are not saved. Save them before going back?");
    EXPECT_EQ(FOLMac_Edtr_Alert::text("IDS_ENH_REPLACE_MSG"),
              "The photo has changes that are not saved. Save them before opening the other photo?");
    FOLMacEnhancementDrawWindowController* window = c->windowController();
    window->resize(500, 380);
    window->show();
    CDrawObj* a = drawRegion(*c, QRectF(40, 30, 200, 120));
    drawRegion(*c, QRectF(350, 220, 180, 120), true);
    correct(*c, a);
    c->colourPanel()->applyObjProperties(FOLMacColourCorrectionSettingsController::kBrightness, 60);
    CDrawObj* b = c->document()->getObjects().back().get();
    c->canvas()->select(b, false);
    c->canvas()->DoZoomFitToScreen(1.25f);
    QCoreApplication::processEvents();
    const QImage fit = window->grab().toImage();
    ASSERT_TRUE(fit.save("enhancement_fit.png"));
    // The grey ground around the photo, the photo inside.
    EXPECT_EQ(fit.pixelColor(2, fit.height() - 3), QColor(64, 64, 64));
    c->canvas()->zoomToActualSizeFromPoint({});
    QCoreApplication::processEvents();
    ASSERT_TRUE(window->grab().save("enhancement_actual.png"));
    const QImage canvas = c->canvas()->grab().toImage();
    // 1:1: the corrected red corner and the grey background region.
    // The whole region shows its correction, corner to corner.
    for (QPoint p : {QPoint(42, 32), QPoint(100, 60), QPoint(237, 147)}) {
        const QColor inside = canvas.pixelColor(p);
        EXPECT_EQ(inside, QColor(255, 100, 90)) << p.x() << "," << p.y();
    }
    EXPECT_EQ(canvas.pixelColor(36, 60).red(), canvas.pixelColor(36, 60).green());
    const QColor outside = canvas.pixelColor(320, 60);
    EXPECT_EQ(outside.red(), outside.green());
    ASSERT_TRUE(GrabToPng(*c->toolbar(), "enhancement_toolbar"));
    ASSERT_TRUE(GrabToPng(*c->sidebar(), "enhancement_sidebar"));
    c->colourPanel()->enableControls(true);
    ASSERT_TRUE(GrabToPng(*c->colourPanel(), "enhancement_panel"));
    FOLStringTable::resetShared();
}

} // namespace

// The sidebar's Save Sel. writes the regions to the chosen mask file and Load Sel. adds
// the file's regions to the photo; a damaged file adds nothing and says so, a cancelled
// panel does nothing.
// The shape tools' crosshair and the select tool's handle arrows are the application's
// pictures, hot spot at the centre; each diagonal arrow runs along its handles' diagonal.
TEST_F(Enhancement, ShapeAndSelectCursorsAreTheApplicationsPictures)
{
    QDir().mkpath(app + "/Resources");
    const QDir resources(QStringLiteral(FOL_TEST_SOURCE_DIR "/../../Resources"));
    for (const QString& name : resources.entryList({"*.tif"}, QDir::Files))
        ASSERT_TRUE(QFile::copy(resources.filePath(name), app + "/Resources/" + name));
    auto c = startOnPhoto();
    FOLDrawView* view = c->canvas();
    QWidget* viewport = c->windowController()->view()->viewport();
    auto expectPicture = [&](const char* name) {
        EXPECT_EQ(view->cursorName(), name);
        EXPECT_EQ(viewport->cursor().shape(), Qt::BitmapCursor) << name;
        EXPECT_EQ(viewport->cursor().hotSpot(), QPoint(12, 12)) << name;
    };
    c->sidebar()->onEllipseSelected();
    view->onMouseMove({}, FOLPoint{5, 5});
    expectPicture("Cross");
    CDrawObj* region = drawRegion(*c, QRectF(20, 20, 60, 40));
    view->onMouseMove({}, FOLPoint{5, 5});
    expectPicture("Cross");

    c->sidebar()->onArrowInEnhancementModeSelected();
    view->select(region, false);
    QImage sheet(8 * 30, 30, QImage::Format_ARGB32);
    sheet.fill(QColor(120, 130, 140));
    QPainter painter(&sheet);
    for (int handle = 1; handle <= 8; ++handle) {
        view->onMouseMove({}, region->getHandle(handle));
        const std::string name = region->getHandleCursor(handle);
        expectPicture(name.c_str());
        const QImage picture = viewport->cursor().pixmap().toImage();
        painter.drawImage(30 * (handle - 1) + 3, 3, picture);
        // Handles 1 and 5 (bottom-left, top-right) resize along "/", 3 and 7 along "\".
        if (handle % 2 == 1) {
            const bool rising = handle == 1 || handle == 5;
            EXPECT_GT(qAlpha(picture.pixel(rising ? 5 : 18, 18)), 128) << handle;
            EXPECT_EQ(qAlpha(picture.pixel(rising ? 18 : 5, 18)), 0) << handle;
        }
    }
    painter.end();
    ASSERT_TRUE(sheet.scaled(sheet.size() * 4).save("enhancement_handle_cursors.png"));
    // Off the handles, the platform's arrow.
    view->onMouseMove({}, FOLPoint{50, 40});
    EXPECT_EQ(view->cursorName(), "ARROW");
    EXPECT_EQ(viewport->cursor().shape(), Qt::ArrowCursor);
    // The space bar's hand is the application's picture too.
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    QCoreApplication::sendEvent(view, &space);
    expectPicture("Open_hand");
}

TEST_F(Enhancement, SidebarSavesAndLoadsSelectionFiles)
{
    auto c = startOnPhoto();
    FOLMacEnhancementDocument* doc = c->document();
    drawRegion(*c, QRectF(10, 10, 40, 30));
    drawRegion(*c, QRectF(60, 20, 30, 30), true);
    ASSERT_EQ(doc->objectCount(), 2u);
    QString chosen;
    QList<bool> asked;
    c->sidebar()->setFilePanel([&](bool save, const QString&) {
        asked << save;
        return chosen;
    });

    chosen = dir.path() + "/regions.msk";
    c->sidebar()->onSaveSelectionInEnhancementModeSelected();
    ASSERT_TRUE(QFile::exists(chosen));
    const QByteArray saved = readAll(chosen);

    c->sidebar()->onLoadSelectionInEnhancementModeSelected();
    EXPECT_EQ(asked, (QList<bool>{true, false}));
    ASSERT_EQ(doc->objectCount(), 4u);
    for (size_t i = 0; i < 2; ++i) {
        const auto* before = static_cast<const CDrawRect*>(doc->getObjects()[i].get());
        const auto* loaded = static_cast<const CDrawRect*>(doc->getObjects()[i + 2].get());
        EXPECT_EQ(loaded->m_position, before->m_position) << i;
        EXPECT_EQ(loaded->m_nShape, before->m_nShape) << i;
    }
    EXPECT_TRUE(alerts.isEmpty());

    // Cut short: nothing is added, and the user is told which file.
    const QString damaged = dir.path() + "/damaged.msk";
    {
        QFile f(damaged);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(saved.left(saved.size() / 2));
    }
    chosen = damaged;
    c->sidebar()->onLoadSelectionInEnhancementModeSelected();
    EXPECT_EQ(doc->objectCount(), 4u);
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_TRUE(alerts[0].startsWith(damaged)) << alerts[0].toStdString();
    EXPECT_TRUE(alerts[0].contains(FOLMac_Edtr_Alert::text("IDS_MSG_ERROR")));

    // A cancelled panel writes and reads nothing.
    chosen.clear();
    QFile::remove(dir.path() + "/regions.msk");
    c->sidebar()->onSaveSelectionInEnhancementModeSelected();
    c->sidebar()->onLoadSelectionInEnhancementModeSelected();
    EXPECT_EQ(doc->objectCount(), 4u);
    EXPECT_EQ(alerts.size(), 1);
}

namespace {

QColor pixelOf(const FOLMacCMBitmap* bitmap, QPoint at)
{
    return bitmap ? FOLImageFromBitmap(*bitmap).pixelColor(at) : QColor();
}

QColor filePixel(const QString& path, QPoint at)
{
    std::unique_ptr<FOLMacCMBitmap> bitmap = FOLMacCMBitmap::fromFile(path.toStdString(), "");
    return pixelOf(bitmap.get(), at);
}

// A press and release of the left button on the canvas at an image point.
void clickCanvas(FOLDrawView* view, QPointF image)
{
    const QPointF at = image * view->mZoomScale();
    QMouseEvent press(QEvent::MouseButtonPress, at, view->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, {});
    QMouseEvent release(QEvent::MouseButtonRelease, at, view->mapToGlobal(at), Qt::LeftButton, Qt::NoButton, {});
    QCoreApplication::sendEvent(view, &press);
    QCoreApplication::sendEvent(view, &release);
}

} // namespace

// An open pen path (the pen is the tool the program starts with) ends with Escape, pressed
// in the window that has the keys, and with a press on a side button, which then does what
// it says: the path is dropped, and the toolbar and the side buttons take input again.
TEST_F(Enhancement, AnOpenPenPathEndsWithEscapeOrASideButton)
{
    auto c = startOnPhoto();
    FOLDrawView* view = c->canvas();
    FOLMacEnhancementSidebarController& side = *c->sidebar();
    auto activeTool = [] { return GetTheTools().GetActiveTool() ? GetTheTools().GetActiveTool()->mDrawAction() : -1; };
    auto escape = [&] {
        QWidget* keys = QApplication::focusWidget();
        ASSERT_NE(keys, nullptr);
        for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent key(type, Qt::Key_Escape, Qt::NoModifier);
            QCoreApplication::sendEvent(keys, &key);
        }
    };
    const struct {
        const char* name;
        std::function<void()> end;
        int tool; // the tool afterwards
    } cases[] = {
        {"Escape", escape, int(kDrawSelect)},
        {"the rectangle button", [&] { clickButton(side.otlRectangle); }, int(kDrawRect)},
        {"the ellipse button", [&] { clickButton(side.otlEllipse); }, int(kDrawEllipse)},
        {"the pointer button", [&] { clickButton(side.otlSelectE); }, int(kDrawSelect)},
    };
    c->windowController()->show();
    c->windowController()->activateWindow();
    waitFor([&] { return QApplication::activeWindow() == c->windowController(); });
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        if (activeTool() != kDrawPen)
            clickButton(side.otlPen);
        ASSERT_EQ(activeTool(), kDrawPen);
        const size_t before = c->document()->objectCount();
        clickCanvas(view, {20, 20});
        clickCanvas(view, {60, 25});
        ASSERT_TRUE(c->isCaptured());
        ASSERT_EQ(c->document()->objectCount(), before + 1);
        k.end();
        EXPECT_FALSE(c->isCaptured());
        EXPECT_FALSE(FOLuBitmapButton::inputBlocked());
        EXPECT_EQ(c->document()->objectCount(), before);
        EXPECT_EQ(activeTool(), k.tool);
    }
}

// Colour corrections kept when the mode changes (saved before, or "Yes" at the question)
// are in the picture the touch-up and cut-out modes work on and save; "No" goes back to
// what was saved last, and without a save drops them.
TEST_F(Enhancement, CorrectionsKeptAtAModeChangeGoOnIntoTheOtherModes)
{
    const QPoint corner(20, 15);
    const QColor corrected(255, 100, 90), original(200, 40, 30);
    enum After { Nothing, Click, Tweak };
    const struct {
        const char* name;
        bool savedFirst;
        After after;  // what the user does after the save
        int answer;
        bool kept;
    } cases[] = {
        {"saved then switched", true, Nothing, -1, true},
        {"saved, a click, No", true, Click, 1, true},
        {"saved, a further tweak, No", true, Tweak, 1, true},
        {"Yes at the question", false, Nothing, 0, true},
        {"No at the question", false, Nothing, 1, false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        alerts.clear();
        auto c = startOnPhoto();
        FOLMacEnhancementToolbarController& tb = *c->toolbar();
        CDrawObj* region = drawRegion(*c, QRectF(5, 5, 40, 25));
        correct(*c, region);
        c->colourPanel()->applyObjProperties(FOLMacColourCorrectionSettingsController::kBrightness, 60);
        savePath = dir.path() + "/" + k.name + " colour.tlb";
        if (k.savedFirst) {
            answers = {0};
            clickButton(tb.otlSaveAs());
            ASSERT_EQ(filePixel(savePath, corner), corrected);
            ASSERT_FALSE(c->document()->isDocumentEdited());
        }
        answers = {k.answer};
        if (k.after == Click) {
            // A click on the photo beside the region changes nothing.
            clickCanvas(c->canvas(), QPointF(100, 60));
            EXPECT_FALSE(c->document()->isDocumentEdited());
        } else if (k.after == Tweak) {
            c->canvas()->select(region, false);
            c->colourPanel()->applyObjProperties(FOLMacColourCorrectionSettingsController::kBrightness, -60);
            ASSERT_TRUE(c->document()->isDocumentEdited());
        }
        clickButton(tb.otlTouchUpMode());
        ASSERT_EQ(c->modeManager()->currentModeNumber(), kModeNormal);
        EXPECT_EQ(pixelOf(c->document()->mCMBitmap(), corner), k.kept ? corrected : original);
        EXPECT_EQ(c->document()->objectCount(), 0u);

        // The touch-up save, then the cut-out mode and its save.
        c->document()->updateChangeCount(true);
        savePath = dir.path() + "/" + k.name + " touched.tlb";
        answers = {0};
        clickButton(tb.otlSaveAs());
        EXPECT_EQ(filePixel(savePath, corner), k.kept ? corrected : original);
        answers = {1};
        clickButton(tb.otlLassoMode());
        ASSERT_EQ(c->modeManager()->currentModeNumber(), kModeLasso);
        EXPECT_EQ(pixelOf(c->document()->mCMBitmap(), corner), k.kept ? corrected : original);
        c->document()->updateChangeCount(true);
        savePath = dir.path() + "/" + k.name + " cut.tlb";
        answers = {0};
        clickButton(tb.otlSaveAs());
        EXPECT_EQ(filePixel(savePath, corner), k.kept ? corrected : original);
        EXPECT_EQ(tempfile(), savePath);
        c.reset();
    }
}

namespace {

QImage flattened(FOLMacEnhancementDocument& document)
{
    std::unique_ptr<FOLMacCMBitmap> flat = FOLFlattenLayers(document);
    return flat ? FOLImageFromBitmap(*flat) : QImage();
}

} // namespace

// Undo and redo through the correction switch give back every state, pixel for pixel: the
// panel's edits are redone on the correction they were made on.
TEST_F(Enhancement, UndoAndRedoThroughTheCorrectionSwitchKeepEveryEdit)
{
    auto c = startOnPhoto();
    FOLMacEnhancementDocument& doc = *c->document();
    CDrawObj* region = drawRegion(*c, QRectF(5, 5, 40, 25));
    // The states after the switch and each edit; the one before the switch is seen at the
    // first undo of it (the grey background region stays).
    QList<QImage> states{QImage()};
    correct(*c, region);
    states << flattened(doc);
    c->colourPanel()->applyObjProperties(FOLMacColourCorrectionSettingsController::kBrightness, 60);
    states << flattened(doc);
    c->colourPanel()->applyObjProperties(FOLMacColourCorrectionSettingsController::kContrast, 40);
    states << flattened(doc);
    ASSERT_EQ(states[2].pixelColor(20, 15), QColor(255, 100, 90));
    ASSERT_NE(states[3], states[2]);

    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        for (int i = 3; i-- > 0;) {
            ASSERT_TRUE(pickMenuItem(*c, "doUndo")) << i;
            if (states[i].isNull())
                states[i] = flattened(doc);
            EXPECT_TRUE(flattened(doc) == states[i]) << "undone to " << i;
        }
        EXPECT_EQ(region->correctionPhoto(), nullptr);
        EXPECT_NE(states[0].pixelColor(20, 15), states[1].pixelColor(20, 15));
        for (int i = 1; i <= 3; ++i) {
            ASSERT_TRUE(pickMenuItem(*c, "doRedo")) << i;
            EXPECT_TRUE(flattened(doc) == states[i]) << "redone to " << i;
        }
    }
    ASSERT_NE(region->correctionPhoto(), nullptr);
    EXPECT_EQ(region->correctionPhoto()->m_nBrightness, 60);
    EXPECT_EQ(region->correctionPhoto()->m_nContrast, 40);
}

// Open Image with corrected regions: after the save question the chosen image starts a
// clean document, and what is saved then is that image alone.
TEST_F(Enhancement, OpenImageStartsACleanDocument)
{
    const QString other = dir.path() + "/other.bmp";
    {
        QImage image(90, 60, QImage::Format_RGB888);
        image.fill(QColor(20, 180, 220));
        ASSERT_TRUE(image.save(other));
    }
    FOL_Mac_OpenPanel::setAnswerer([&](const QString&, const QStringList&) { return other; });
    const struct {
        const char* name;
        QList<int> answers;  // the save question, then for the next save
        QString firstSave;   // the save panel's answer for the question's "Yes"
        bool opened;
    } cases[] = {
        {"No", {1}, {}, true},
        {"Yes and saved", {0}, "/first.tlb", true},
        {"Yes and the panel cancelled", {0}, {}, false},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        auto c = startOnPhoto();
        correct(*c, drawRegion(*c, QRectF(5, 5, 40, 25)));
        c->colourPanel()->applyObjProperties(FOLMacColourCorrectionSettingsController::kBrightness, 60);
        c->canvas()->select(c->document()->getObjects().back().get(), false);
        const size_t regions = c->document()->objectCount();
        answers = k.answers;
        savePath = k.firstSave.isEmpty() ? QString() : dir.path() + k.firstSave;
        alerts.clear();
        ASSERT_TRUE(pickMenuItem(*c, "loadImage"));
        EXPECT_EQ(alerts, QStringList{FOLMac_Edtr_Alert::text("IDS_ENH_REPLACE_MSG")});
        FOLMacEnhancementDocument& doc = *c->document();
        if (!k.opened) {
            EXPECT_EQ(doc.objectCount(), regions);
            EXPECT_TRUE(doc.isDocumentEdited());
            EXPECT_EQ(QString::fromStdString(doc.docName()), photo);
            continue;
        }
        if (!savePath.isEmpty())
            EXPECT_EQ(filePixel(savePath, QPoint(20, 15)), QColor(255, 100, 90));
        EXPECT_EQ(doc.objectCount(), 0u);
        EXPECT_FALSE(doc.isDocumentEdited());
        EXPECT_FALSE(c->canvas()->canDoUndo());
        EXPECT_EQ(doc.getSize().width, 90);
        EXPECT_EQ(c->handedPhoto(), photo);
        EXPECT_TRUE(c->canvas()->m_selection().empty());
        // A plain region and a save: the file is the opened image, nothing of the old one.
        drawRegion(*c, QRectF(10, 10, 20, 20));
        savePath = dir.path() + "/" + k.name + " opened.tlb";
        answers = {0};
        clickButton(c->toolbar()->otlSaveAs());
        std::unique_ptr<FOLMacCMBitmap> saved = FOLMacCMBitmap::fromFile(savePath.toStdString(), "");
        ASSERT_NE(saved, nullptr);
        EXPECT_TRUE(FOLImageFromBitmap(*saved).convertToFormat(QImage::Format_RGB888) == QImage(other).convertToFormat(QImage::Format_RGB888));
    }
    FOL_Mac_OpenPanel::setAnswerer(nullptr);
}

// The editor starts on a screen smaller than 1024 x 768 (the tests' offscreen screen is
// 800 x 800), and a region's image in "Temp1" goes with the region, not with the program.
TEST_F(Enhancement, StartsOnASmallScreenAndRegionImagesGoWithTheirRegions)
{
    ASSERT_LT(QGuiApplication::primaryScreen()->geometry().width(), 1024);
    auto c = startOnPhoto();
    ASSERT_NE(c->document(), nullptr);
    const QDir temp1(app + "/Temp1");
    auto files = [&] { return temp1.entryList(QDir::Files).size(); };
    EXPECT_EQ(files(), 0);
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        CDrawObj* region = drawRegion(*c, QRectF(5, 5, 40, 25));
        correct(*c, region);
        c->canvas()->repaint();
        // The region's image and the grey background's whole-photo image.
        EXPECT_EQ(files(), 2);
        // Deleted, the region can come back with undo: its image stays until the history goes.
        c->canvas()->select(region, false);
        ASSERT_TRUE(pickMenuItem(*c, "doDeleteObject"));
        EXPECT_EQ(files(), 2);
        answers = {1};
        ASSERT_TRUE(pickMenuItem(*c, "goToTouchupMode"));
        EXPECT_EQ(files(), 0);
        ASSERT_TRUE(pickMenuItem(*c, "goToEnhancementMode"));
    }
}

// The installed menu bar holds every command of the program's menus under its key's text,
// and each command, picked once where it is enabled, does its work.
TEST_F(Enhancement, EveryMenuCommandIsInstalledAndWorks)
{
    auto c = startOnPhoto();
    const QList<QPair<const char*, QStringList>> table = {
        {"ID_MENU_ENHANCEMENT", {"showAbout"}},
        {"ID_MENU_ENHANCE_MODE", {"goToEnhancementMode", "goToLassoMode", "goToTouchupMode"}},
        {"ID_MENU_EDITIMAGE",
         {"loadImage", "doUndo", "doRedo", "doSaveAs", "doLoadSelection", "doSaveSelection", "doConvertSelection",
          "doInvertSelection", "doAlphaInvert", "doViewMask", "doDeleteObject", "doBack"}},
        {"ID_MENU_ENHANCE_TOOLS", {"getFreeHandTool", "getMagicWandTool", "getLassoTool"}},
        {"ID_MENU_ENHANCEMENT_VIEW",
         {"doZoomIn", "doZoomOut", "doFitToScreen", "doActualSize", "doSHSelection", "doShowProperties", "showPalette"}},
    };
    const QList<QAction*> menus = c->menuBar()->actions();
    ASSERT_EQ(menus.size(), table.size());
    for (int i = 0; i < table.size(); ++i) {
        EXPECT_EQ(menus[i]->text(), FOLMac_Edtr_Alert::text(table[i].first)) << table[i].first;
        QStringList items;
        for (QAction* a : menus[i]->menu()->actions())
            if (!a->isSeparator())
                items << a->objectName();
        EXPECT_EQ(items, table[i].second) << table[i].first;
    }
    FOLDrawView* view = c->canvas();
    auto activeTool = [] { return GetTheTools().GetActiveTool() ? GetTheTools().GetActiveTool()->mDrawAction() : -1; };

    // The colour-correction mode.
    ASSERT_TRUE(pickMenuItem(*c, "doFitToScreen"));
    EXPECT_NE(view->mZoomScale(), 1.0f);
    ASSERT_TRUE(pickMenuItem(*c, "doActualSize"));
    EXPECT_FLOAT_EQ(view->mZoomScale(), 1.0f);
    ASSERT_TRUE(pickMenuItem(*c, "doZoomIn"));
    EXPECT_GT(view->mZoomScale(), 1.0f);
    ASSERT_TRUE(pickMenuItem(*c, "doZoomOut"));
    EXPECT_FLOAT_EQ(view->mZoomScale(), 1.0f);
    c->sidebar()->onRectangleSelected();
    ASSERT_TRUE(pickMenuItem(*c, "getLassoTool"));
    EXPECT_EQ(activeTool(), kDrawPen);
    CDrawObj* region = drawRegion(*c, QRectF(5, 5, 40, 25));
    view->select(region, false);
    ASSERT_TRUE(pickMenuItem(*c, "doConvertSelection"));
    EXPECT_NE(region->correctionPhoto(), nullptr);
    ASSERT_TRUE(pickMenuItem(*c, "doSHSelection"));
    EXPECT_TRUE(c->displayFlags() & kFlagHideSelection);
    const bool panelShown = c->colourPanel()->isVisible();
    ASSERT_TRUE(pickMenuItem(*c, "doShowProperties"));
    EXPECT_NE(c->colourPanel()->isVisible(), panelShown);
    const QString mask = dir.path() + "/menu.msk";
    c->sidebar()->setFilePanel([&](bool, const QString&) { return mask; });
    ASSERT_TRUE(pickMenuItem(*c, "doSaveSelection"));
    EXPECT_TRUE(QFile::exists(mask));
    const size_t objects = c->document()->objectCount();
    ASSERT_TRUE(pickMenuItem(*c, "doLoadSelection"));
    EXPECT_GT(c->document()->objectCount(), objects);
    ASSERT_TRUE(pickMenuItem(*c, "doUndo"));
    EXPECT_TRUE(pickMenuItem(*c, "doRedo"));
    view->select(c->document()->getObjects().back().get(), false);
    const size_t before = c->document()->objectCount();
    ASSERT_TRUE(pickMenuItem(*c, "doDeleteObject"));
    EXPECT_EQ(c->document()->objectCount(), before - 1);
    ASSERT_TRUE(pickMenuItem(*c, "showAbout"));
    bool about = false;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible() && box->text().contains(FOL_PROGRAM_VERSION)) {
            about = true;
            box->close();
        }
    EXPECT_TRUE(about);
    c->sidebar()->close();
    ASSERT_TRUE(pickMenuItem(*c, "showPalette"));
    EXPECT_TRUE(c->sidebar()->isVisible());

    // The cut-out mode: a selection by the wand, inverted, converted into a path whose
    // transparency is inverted and whose mask is shown.
    answers = {1};
    ASSERT_TRUE(pickMenuItem(*c, "goToLassoMode"));
    ASSERT_EQ(c->modeManager()->currentModeNumber(), kModeLasso);
    EXPECT_FALSE(pickMenuItem(*c, "doUndo"));
    ASSERT_TRUE(pickMenuItem(*c, "getFreeHandTool"));
    EXPECT_EQ(activeTool(), kDrawFreehand);
    ASSERT_TRUE(pickMenuItem(*c, "getMagicWandTool"));
    EXPECT_EQ(activeTool(), kDrawMagicWand);
    view->onLButtonDown({}, FOLPoint{20, 15});
    view->onLButtonUp({}, FOLPoint{20, 15});
    ASSERT_TRUE(pickMenuItem(*c, "doInvertSelection"));
    EXPECT_TRUE(view->marchingAntsRunning());
    ASSERT_TRUE(pickMenuItem(*c, "doInvertSelection"));
    ASSERT_TRUE(pickMenuItem(*c, "doConvertSelection"));
    ASSERT_GT(c->document()->objectCount(), 0u);
    view->select(c->document()->getObjects().back().get(), false);
    ASSERT_TRUE(pickMenuItem(*c, "doAlphaInvert"));
    EXPECT_TRUE(static_cast<CDrawBezier*>(c->document()->getObjects().back().get())->m_blIsInvert);
    ASSERT_TRUE(pickMenuItem(*c, "doViewMask"));
    EXPECT_TRUE(c->displayFlags() & kFlagMaskView);
    ASSERT_TRUE(pickMenuItem(*c, "getLassoTool"));
    EXPECT_EQ(activeTool(), kDrawPen);

    // The touch-up mode and back; Open Image and Save As cancelled; Back.
    answers = {1};
    ASSERT_TRUE(pickMenuItem(*c, "goToTouchupMode"));
    EXPECT_EQ(c->modeManager()->currentModeNumber(), kModeNormal);
    EXPECT_FALSE(pickMenuItem(*c, "getLassoTool"));
    ASSERT_TRUE(pickMenuItem(*c, "goToEnhancementMode"));
    EXPECT_EQ(c->modeManager()->currentModeNumber(), kModeColorCorrect);
    int opened = 0;
    FOL_Mac_OpenPanel::setAnswerer([&](const QString&, const QStringList&) { return ++opened, QString(); });
    ASSERT_TRUE(pickMenuItem(*c, "loadImage"));
    EXPECT_EQ(opened, 1);
    FOL_Mac_OpenPanel::setAnswerer(nullptr);
    c->document()->updateChangeCount(true);
    savePath.clear();
    answers = {0};
    ASSERT_TRUE(pickMenuItem(*c, "doSaveAs"));
    EXPECT_EQ(panelTypes.size(), 1);
    answers = {1};
    ASSERT_TRUE(pickMenuItem(*c, "doBack"));
    EXPECT_EQ(quits, 1);
}

// A press with the key table's Control is the right button: with the freehand tool, its
// drag and release make no lasso and leave the wand's selection as it was.
TEST_F(Enhancement, AControlDragWithTheFreehandToolSelectsNothing)
{
    auto c = startOnPhoto();
    FOLDrawView* view = c->canvas();
    answers = {1};
    ASSERT_TRUE(pickMenuItem(*c, "goToLassoMode"));
    // A selection by the wand first, which a lasso made by the drag would replace.
    ASSERT_TRUE(pickMenuItem(*c, "getMagicWandTool"));
    view->onLButtonDown({}, FOLPoint{20, 15});
    view->onLButtonUp({}, FOLPoint{20, 15});
    ASSERT_TRUE(view->marchingAntsRunning());
    const QImage before = view->grab().toImage();
    ASSERT_TRUE(pickMenuItem(*c, "getFreeHandTool"));
    const QPointF points[] = {{10, 10}, {60, 10}, {60, 40}, {10, 40}};
    auto send = [&](QEvent::Type type, QPointF image, Qt::MouseButton button, Qt::MouseButtons held) {
        const QPointF at = image * view->mZoomScale();
        QMouseEvent event(type, at, view->mapToGlobal(at), button, held, Qt::MetaModifier);
        QCoreApplication::sendEvent(view, &event);
    };
    send(QEvent::MouseButtonPress, points[0], Qt::LeftButton, Qt::LeftButton);
    for (const QPointF& p : points)
        send(QEvent::MouseMove, p, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, points[3], Qt::LeftButton, Qt::NoButton);
    EXPECT_TRUE(view->marchingAntsRunning());
    EXPECT_EQ(view->grab().toImage(), before);
}

// A region just picked with the pointer stays ready to be moved; a Control-drag over it that
// follows is the right button's and moves nothing.
TEST_F(Enhancement, AControlDragAfterAClickMovesNoRegion)
{
    auto c = startOnPhoto();
    FOLDrawView* view = c->canvas();
    CDrawObj* region = drawRegion(*c, QRectF(20, 10, 50, 30));
    ASSERT_NE(region, nullptr);
    auto send = [&](QEvent::Type type, QPointF image, Qt::MouseButton button, Qt::MouseButtons held,
                    Qt::KeyboardModifiers keys) {
        const QPointF at = image * view->mZoomScale();
        QMouseEvent event(type, at, view->mapToGlobal(at), button, held, keys);
        QCoreApplication::sendEvent(view, &event);
    };
    // The first click leaves the rectangle tool for the pointer; the second picks the region.
    for (int i = 0; i < 2; ++i) {
        send(QEvent::MouseButtonPress, {45, 25}, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        send(QEvent::MouseButtonRelease, {45, 25}, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    }
    ASSERT_EQ(view->m_selection(), std::vector<CDrawObj*>{region});
    const FOLRect before = region->m_position;
    send(QEvent::MouseButtonPress, {45, 25}, Qt::LeftButton, Qt::LeftButton, Qt::MetaModifier);
    if (QWidget* menu = QApplication::activePopupWidget())
        menu->close();
    for (const QPointF& p : {QPointF(55, 30), QPointF(75, 45)})
        send(QEvent::MouseMove, p, Qt::NoButton, Qt::LeftButton, Qt::MetaModifier);
    send(QEvent::MouseButtonRelease, {75, 45}, Qt::LeftButton, Qt::NoButton, Qt::MetaModifier);
    EXPECT_EQ(region->m_position.origin.x, before.origin.x);
    EXPECT_EQ(region->m_position.origin.y, before.origin.y);
    EXPECT_EQ(region->m_position.size.width, before.size.width);
    EXPECT_EQ(region->m_position.size.height, before.size.height);
}
