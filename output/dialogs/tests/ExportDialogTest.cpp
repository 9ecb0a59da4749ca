// The export and order dialog on the demo album: its settings, the order folders, the
// order export through the real renderer, and the deliveries to a folder, an image and a
// disc (a plain file behind the real xorriso).
#include "support/DemoAlbumFixture.h"

#include "CAlbumConfigData.h"
#include "CAlbumManager.h"
#include "CAlbumSetupState.h"
#include "CDefaultEffectRenderers.h"
#include "FOLController.h"
#include "FOLDocument.h"
#include "FOLDocumentController.h"
#include "FOLDiscProgressPanel.h"
#include "FOLMacDlgExportController.h"
#include "FOLQImageBridge.h"
#include "CExportManager.h"
#include "FOLMacCMBitmap.h"
#include "FOLMac_Edtr_Alert.h"
#include "FOLResolutionControls.h"
#include "FOLSteppedFields.h"
#include "FOLThumbListCtrl.h"
#include "FOLuBitmapButton.h"
#include "SharedChooserRun.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>

namespace {

// The order side as the ordering windows will give it: a basket, a delivery mode, a pending
// flag; it notes what the export side asks of it.
class StubOrderSide : public FOLOrderSideRole {
public:
    std::vector<FOLOrderAlbum> basketLines() const override { return lines; }
    void setOrderFolder(int line, const QString& folder) override { lines.at(size_t(line)).orderFolder = folder; }
    int deliveryMode() const override { return mode; }
    bool isPendingOrder() const override { return pending; }
    bool createOrderXml() override { return ++orderXml, true; }
    bool orderProcess() override { return ++online, false; }
    void DeletePendingOrder() override { ++deletedPending; }
    void setExportSide(FOLOrderExportSide* side) override { exportSide = side; }

    mutable std::vector<FOLOrderAlbum> lines;
    FOLOrderExportSide* exportSide = nullptr;
    int mode = 2;
    bool pending = false;
    int orderXml = 0, online = 0, deletedPending = 0;
};

class ExportDialogTest : public DemoAlbumFixture {
protected:
    void closeDialog() override { m_dialog.reset(); }

    // A second album: the demo album copied under another name.
    QString copyDemoAs(const QString& name)
    {
        const QString from = app() + "/Demo Album/Demo";
        const QString to = app() + "/Demo Album/" + name;
        QDir().mkpath(to);
        for (const QString& f : QDir(from).entryList(QDir::Files))
            EXPECT_TRUE(QFile::copy(from + "/" + f, to + "/" + f));
        EXPECT_TRUE(QFile::copy(album("Demo"), album(name)));
        return album(name);
    }

    // With `realSavePanel` the image's save panel is the dialog's own.
    FOLMacDlgExportController& dialog(FOLOrderSideRole* side = nullptr, bool realSavePanel = false)
    {
        m_dialog = std::make_unique<FOLMacDlgExportController>(*m_controller, side);
        // A clock that stands still: the folders still get stamps a second apart.
        m_dialog->setClock([] { return QDateTime(QDate(2026, 12, 14), QTime(10, 0, 0)); });
        m_dialog->setFolderOpener([this](const QString& folder) { m_opened << folder; });
        if (!realSavePanel)
            m_dialog->setSavePanel([this](const QString& folder, const QString& name) {
                m_panels << folder + "|" + name;
                return m_isoChoice;
            });
        m_dialog->show();
        QApplication::processEvents();
        return *m_dialog;
    }

    void waitForOrder() { finishExport(); }

    QStringList listing(const QString& indev)
    {
        const FOLDiscRun r = FOLDiscTool().run({"-indev", indev, "-ls", "/"});
        QStringList names;
        for (const QString& line : r.output.split('\n'))
            if (line.startsWith('\'') && line.endsWith('\''))
                names << line.mid(1, line.size() - 2);
        return names;
    }

    void grab(const char* name) { DemoAlbumFixture::grab(*m_dialog, name); }


    std::unique_ptr<FOLMacDlgExportController> m_dialog;
    QStringList m_opened;
    QStringList m_panels;
    QString m_isoChoice;
};

TEST_F(ExportDialogTest, SettingsComeFromThePreferencesAndTheResolutionIsKeptInRange)
{
    FOLMacDlgExportController& d = dialog();
    EXPECT_EQ(d.m_nDPI, 300);  // stored when missing
    EXPECT_EQ(m_controller->getPrefrenceInfo("DPI").toInt(), 300);
    EXPECT_EQ(d.m_szFilePath, app());
    EXPECT_EQ(d.m_resolution->button(5)->state(), 1);
    EXPECT_TRUE(d.isViewShown(FOLMacDlgExportController::view01));
    grab("ExportDialog_view01");
    d.hideViews();
    EXPECT_FALSE(d.isViewShown(FOLMacDlgExportController::view01));
    d.showView(FOLMacDlgExportController::view01);

    // 250 after a custom 333: the 250 button alone ON, the value shown.
    d.m_nDPI = 333;
    d.m_resolution->customButton()->setChecked(true);
    d.m_resolution->onCustomDPIButtonClick();
    d.m_resolution->customButton()->setChecked(false);
    d.m_resolution->onCustomDPIButtonClick();  // OFF with 333: the states stay
    EXPECT_EQ(d.m_resolution->button(5)->state(), 1);
    d.m_resolution->onDPIButtonClick(4);
    EXPECT_EQ(d.m_nDPI, 250);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(d.m_resolution->button(i)->state(), i == 4 ? 1 : 0) << i;
    EXPECT_EQ(d.m_resolution->customField()->text(), "250");

    // The fold mark: its field and stepper follow the check box and each other; the wheel
    // steps the field (which cannot be typed in) within 0 to 5.
    EXPECT_EQ(d.m_nFoldSize, 5);
    EXPECT_EQ(d.m_pCenterFoldMarkTextField->text(), "5");
    EXPECT_FALSE(d.m_pCenterFoldMarkTextField->isEnabled());
    d.onCenterFoldMarkButtonClick();
    EXPECT_TRUE(d.m_blCenterLine);
    EXPECT_TRUE(d.m_pCenterFoldMarkTextField->isEnabled() && d.m_pCenterFoldMarkStepper->isEnabled());
    d.m_pCenterFoldMarkStepper->stepBy(-2);
    EXPECT_EQ(d.m_nFoldSize, 3);
    EXPECT_EQ(d.m_pCenterFoldMarkTextField->text(), "3");
    const struct {
        double wheel;
        int size;
    } steps[] = {{-1, 2}, {-5, 0}, {+9, 5}};
    for (const auto& s : steps) {
        d.m_pCenterFoldMarkTextField->stepWheel(0, s.wheel);
        EXPECT_EQ(d.m_nFoldSize, s.size) << s.wheel;
        EXPECT_EQ(d.m_pCenterFoldMarkStepper->value(), s.size) << s.wheel;
    }
    grab("ExportDialog_settings");
    d.onCenterFoldMarkButtonClick();
    EXPECT_FALSE(d.m_pCenterFoldMarkTextField->isEnabled() || d.m_pCenterFoldMarkStepper->isEnabled());

    // Re-enabled controls: the custom field works whatever its check box says.
    d.setControls(false);
    d.setControls(true);
    EXPECT_TRUE(d.m_resolution->customField()->isEnabled());

    const struct {
        int dpi, kept;
        bool alerted;
    } cases[] = {{49, 50, true}, {601, 600, true}};
    for (const auto& c : cases) {
        m_alerts.clear();
        d.m_nDPI = c.dpi;
        d.onStartStopExportButtonClick();
        EXPECT_EQ(d.m_nDPI, c.kept);
        EXPECT_EQ(m_alerts, QStringList{text("IDS_DLGEXPORT_MSG1")});
        EXPECT_EQ(d.m_resolution->customField()->text(), QString::number(c.kept));
        EXPECT_FALSE(m_controller->isOrderExportRunning());
    }
}

// The album view sums the open album up: its project, product, page size, cover type and
// pages. A catalogue product counts the pages the project was made with; a page size of the
// user's own has no cover type and counts the album's entries.
TEST_F(ExportDialogTest, TheAlbumViewNamesTheProductDescriptionCoverTypeAndPages)
{
    CAlbumManager& demo = *m_controller->albumData();
    demo.getProjectSettings().setNoOfPages(24);  // a spread counts two pages
    ASSERT_EQ(demo.getNoOfAlbumPages(), 3);
    const QString product = CAlbumConfigData::sharedInstance().GetProduct();
    ASSERT_FALSE(product.isEmpty());
    struct Case {
        bool userDefined;
        const char* coverType;
        const char* pages;
    };
    for (const Case& c : {Case{false, "Standard", "24"}, Case{true, "", "3"}}) {
        SCOPED_TRACE(c.userDefined);
        CAlbumSetupState::sharedInstance().m_blUserDefined = c.userDefined;
        FOLMacDlgExportController& d = dialog();
        EXPECT_TRUE(d.isViewShown(FOLMacDlgExportController::view01));
        EXPECT_EQ(d.otltxtProjName->text(), demo.getProjectName());
        EXPECT_EQ(d.otltxtProduct->text(), product);
        EXPECT_EQ(d.otltxtDesc->text(), "800.00 X 600.00 ( 100 ) - Pixels");
        EXPECT_EQ(d.otltxtCoverType->text(), c.coverType);
        EXPECT_EQ(d.otltxtPages->text(), c.pages);
        if (!c.userDefined)
            grab("ExportDialog_albumSummary");
    }
    CAlbumSetupState::sharedInstance().m_blUserDefined = false;
}

TEST_F(ExportDialogTest, ABasketOfTwoAlbumsIsSavedRenderedAndMovedToTheChosenFolder)
{
    StubOrderSide side;
    side.lines = {{album("Demo"), "Demo", {}}, {copyDemoAs("Second"), "Second", {}}};
    side.pending = true;
    QFile basketFile(app() + "/MyBasket.xml");
    ASSERT_TRUE(basketFile.open(QIODevice::WriteOnly));
    basketFile.close();
    FOLMacDlgExportController& d = dialog(&side);
    EXPECT_TRUE(d.otlSaveToFolder->isHidden());  // the order side has its own order button
    d.m_mode = 2;
    d.savingExportFiles();
    waitForOrder();

    // One order folder with an album folder a line, stamps a second apart though the clock
    // stood still.
    const QString order = app() + "/Order/Order_14122026_100000";
    EXPECT_EQ(d.m_strOrderFolderName, "Order_14122026_100000");
    EXPECT_EQ(QDir(order).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
              (QStringList{"Mac_14122026_100001", "Mac_14122026_100002"}));
    EXPECT_EQ(side.lines[1].orderFolder, order + "/Mac_14122026_100002");
    // The order log beside the orders holds the dialog's steps.
    QFile log(app() + "/Order/Order.log");
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray logged = log.readAll();
    EXPECT_TRUE(logged.startsWith("\nInside FOLMacDlgExportController init Method")) << logged.left(80).toStdString();
    EXPECT_TRUE(logged.contains("Mac_14122026_100001") && logged.contains("Mac_14122026_100002"));
    const int pages = m_controller->albumData()->getNoOfAlbumPages();
    for (int line = 0; line < 2; ++line) {
        d.ExportPagePath(line);
        EXPECT_EQ(d.arrExportFiles.size(), pages) << line;
        EXPECT_EQ(d.iExportFileCount, 2 * pages) << line;  // previews and pages
    }
    EXPECT_EQ(side.orderXml, 1);
    EXPECT_TRUE(d.isViewShown(FOLMacDlgExportController::view03));
    EXPECT_EQ(d.otlFilePathField->text(), app() + "/Order");
    EXPECT_EQ(QString::fromStdString(m_controller->getProfileString("Preferences", "ExportPath", "")), order);
    grab("ExportDialog_view03");

    // A destination that is not a folder: reported, nothing completed, the basket kept.
    d.otlFilePathField->setText(m_dir.filePath("nowhere"));
    m_alerts.clear();
    d.onExportClick();
    EXPECT_FALSE(d.m_orderCompleted);
    EXPECT_TRUE(QFileInfo::exists(app() + "/MyBasket.xml"));
    EXPECT_EQ(side.deletedPending, 0);
    ASSERT_EQ(m_alerts.size(), 1);
    EXPECT_TRUE(m_alerts[0].startsWith(text("IDS_ORDER_NOT_DELIVERED")));

    const QString chosen = m_dir.filePath("Delivered");
    QDir().mkpath(chosen);
    d.otlFilePathField->setText(chosen);
    m_alerts.clear();
    d.onExportClick();
    EXPECT_TRUE(d.m_orderCompleted);
    EXPECT_EQ(m_alerts, QStringList{text("MSG_ORDER_COMPLETED")});
    EXPECT_TRUE(QFileInfo(chosen + "/Order_14122026_100000/Mac_14122026_100002").isDir());
    EXPECT_FALSE(QFileInfo::exists(order));
    EXPECT_FALSE(QFileInfo::exists(app() + "/MyBasket.xml"));
    EXPECT_EQ(side.deletedPending, 1);
}

TEST_F(ExportDialogTest, AnOrderRootThatCannotBeMadeStopsTheSaveWithAnAlert)
{
    // A file where the order root belongs: no folder is made anywhere else, the user is told.
    QFile blocker(app() + "/Order");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    StubOrderSide side;
    side.lines = {{album("Demo"), "Demo", {}}};
    FOLMacDlgExportController& d = dialog(&side);
    EXPECT_EQ(d.getDefaultOrderPath(), "");
    EXPECT_FALSE(d.m_OrderLog.hasFile());
    d.savingExportFiles();
    EXPECT_FALSE(m_controller->isOrderExportRunning());
    ASSERT_EQ(m_alerts.size(), 1);
    EXPECT_TRUE(m_alerts[0].startsWith(text("IDS_EXPORT_FAILED")));
    EXPECT_TRUE(QFileInfo(app() + "/Order").isFile());
    EXPECT_TRUE(side.lines[0].orderFolder.isEmpty());
    EXPECT_EQ(side.orderXml, 0);
}

TEST_F(ExportDialogTest, AFailedPageStopsTheOrderNamingThePage)
{
    StubOrderSide side;
    side.lines = {{copyDemoAs("Broken"), "Broken", {}}};
    const QString page = m_controller->albumData()->getPageNameFromLst(1);
    QFile broken(app() + "/Demo Album/Broken/" + page + ".xpg");
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
    broken.write("<PageOrTemplate><broken");
    broken.close();
    FOLMacDlgExportController& d = dialog(&side);
    d.savingExportFiles();
    waitForOrder();
    EXPECT_EQ(side.orderXml, 0);
    EXPECT_EQ(d.currentView(), FOLMacDlgExportController::view01);  // no delivery view
    EXPECT_TRUE(d.otlUploadSaveOrderText->text().contains(page)) << d.otlUploadSaveOrderText->text().toStdString();
    EXPECT_TRUE(d.m_pCancelButton->isEnabled());
    ASSERT_FALSE(m_alerts.isEmpty());
    EXPECT_TRUE(m_alerts.last().contains(page));
}

TEST_F(ExportDialogTest, ABasketIsImagedAndACancelledSavePanelMakesNoImage)
{
    if (FOLDiscTool().programPath().isEmpty())
        GTEST_SKIP() << "xorriso is not installed";
    StubOrderSide side;
    side.lines = {{album("Demo"), "Demo", {}}, {copyDemoAs("Second"), "Second", {}}};
    side.mode = 0;
    FOLMacDlgExportController& d = dialog(&side);
    d.m_mode = side.mode;
    d.savingExportFiles();
    waitForOrder();
    EXPECT_TRUE(d.isViewShown(FOLMacDlgExportController::view04));
    EXPECT_GE(d.m_pDeviceName->count(), 1);
    EXPECT_EQ(d.m_pDeviceName->itemText(0), text("Build ISO Image"));
    grab("ExportDialog_view04");

    m_isoChoice.clear();  // Cancel
    m_alerts.clear();
    d.onBurnDiskClk();
    EXPECT_FALSE(d.m_orderCompleted);
    EXPECT_TRUE(m_alerts.isEmpty());
    EXPECT_TRUE(d.m_pDeviceName->isEnabled());
    EXPECT_EQ(m_panels, QStringList{app() + "/Export|Demo"});

    // A tool that fails: reported, the basket kept, no completion.
    QFile basketFile(app() + "/MyBasket.xml");
    ASSERT_TRUE(basketFile.open(QIODevice::WriteOnly));
    basketFile.close();
    d.setDiscTool(FOLDiscTool(AppTestSupport::writeScript(m_dir.filePath("failing-xorriso"),
                                                          "echo 'xorriso : FAILURE : Image cannot be written' >&2\nexit 5\n")));
    m_isoChoice = m_dir.filePath("Images/Demo.iso");
    d.onBurnDiskClk();
    EXPECT_FALSE(d.m_orderCompleted);
    ASSERT_EQ(m_alerts.size(), 1);
    EXPECT_TRUE(m_alerts[0].contains("Image cannot be written")) << m_alerts[0].toStdString();
    EXPECT_TRUE(QFileInfo::exists(app() + "/MyBasket.xml"));
    EXPECT_TRUE(d.isVisible());

    m_alerts.clear();
    m_panels.clear();
    d.setDiscTool(FOLDiscTool());
    d.onBurnDiskClk();
    EXPECT_TRUE(d.m_orderCompleted);
    EXPECT_EQ(m_alerts, QStringList{text("MSG_ORDER_COMPLETED")});
    EXPECT_FALSE(QFileInfo::exists(app() + "/MyBasket.xml"));
    // The album order folders at the image's root.
    EXPECT_EQ(listing(m_isoChoice), (QStringList{"Mac_14122026_100001", "Mac_14122026_100002"}));
    EXPECT_FALSE(QFileInfo::exists(app() + "/Folianto Order"));  // nothing is staged
    EXPECT_EQ(QString::fromStdString(m_controller->getProfileString("Preferences", "ISODirPath", "")),
              m_dir.filePath("Images"));
    EXPECT_EQ(m_panels, QStringList{m_dir.filePath("Images") + "|Demo"});  // the folder chosen last
}

// The image's own save panel, shown for real: a name typed without ".iso" is written with it,
// and the question about a file already there is about that image. No keeps it byte for byte
// and leaves the panel up; Yes writes the image over it.
TEST_F(ExportDialogTest, TheImagePanelAsksAboutTheImageItWrites)
{
    if (FOLDiscTool().programPath().isEmpty())
        GTEST_SKIP() << "xorriso is not installed";
    StubOrderSide side;
    side.lines = {{album("Demo"), "Demo", {}}};
    side.mode = 0;
    FOLMacDlgExportController& d = dialog(&side, true);
    d.m_mode = side.mode;
    d.savingExportFiles();
    waitForOrder();
    ASSERT_TRUE(d.isViewShown(FOLMacDlgExportController::view04));
    QDir().mkpath(m_dir.filePath("Images"));
    const QString image = m_dir.filePath("Images/Trip.iso");
    const QByteArray mine("an image the user made, not to be lost");
    {
        QFile f(image);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(mine);
    }
    const auto contents = [&] {
        QFile f(image);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    ChooserSeen seen;
    bool stayedUp = false;
    m_alerts.clear();
    m_answers = {1};  // No
    workSharedChooserOrCancel(seen, m_dir.filePath("Images/Trip"), stayedUp);
    d.m_pBurnbtn->click();
    ASSERT_TRUE(seen.shown);
    EXPECT_TRUE(stayedUp) << "No ends the panel's run";
    ASSERT_EQ(m_alerts.size(), 1) << m_alerts.join("|").toStdString();
    EXPECT_TRUE(m_alerts[0].contains("Trip.iso")) << m_alerts[0].toStdString();
    EXPECT_EQ(contents(), mine);
    EXPECT_FALSE(d.m_orderCompleted);

    m_alerts.clear();
    m_answers = {0};  // Yes
    workSharedChooser(seen, m_dir.filePath("Images/Trip"));
    d.m_pBurnbtn->click();
    ASSERT_FALSE(m_alerts.isEmpty());
    EXPECT_TRUE(m_alerts[0].contains("Trip.iso")) << m_alerts[0].toStdString();
    EXPECT_TRUE(d.m_orderCompleted);
    EXPECT_EQ(listing(image), QStringList{"Mac_14122026_100001"});
}

TEST_F(ExportDialogTest, TheOrderIsBurntToADiscFile)
{
    if (FOLDiscTool().programPath().isEmpty())
        GTEST_SKIP() << "xorriso is not installed";
    // The drive list names a plain file; everything else goes to the real xorriso.
    const QString disc = m_dir.filePath("disc.img");
    QFile(disc).open(QIODevice::WriteOnly);
    const QString tool = AppTestSupport::writeScript(
        m_dir.filePath("xorriso-with-file-drive"),
        "if [ \"$1\" = -devices ]; then echo \"0  -dev 'stdio:" + disc.toUtf8() +
            "' rwrw-- :  'File' 'Disc'\"; exit 0; fi\nexec xorriso \"$@\"\n");
    StubOrderSide side;
    side.lines = {{album("Demo"), "Demo", {}}, {copyDemoAs("Second"), "Second", {}}};
    side.mode = 0;
    FOLMacDlgExportController& d = dialog(&side);
    d.setDiscTool(FOLDiscTool(tool));
    d.m_mode = side.mode;
    d.savingExportFiles();
    waitForOrder();
    EXPECT_EQ(side.orderXml, 1);
    ASSERT_EQ(d.m_pDeviceName->count(), 2);
    d.showBurnView();  // shown again: each writer once
    ASSERT_EQ(d.m_pDeviceName->count(), 2);
    EXPECT_EQ(d.m_pDeviceName->itemText(1), "File Disc");
    d.m_pDeviceName->setCurrentIndex(1);
    d.onBurnDeviceClk();
    EXPECT_TRUE(d.m_pBurnbtn->isEnabled()) << m_alerts.join(" | ").toStdString();
    EXPECT_EQ(d.m_pBurnSpeed->itemText(0), text("Maximum Possible"));
    d.onBurnDiskClk();
    EXPECT_TRUE(d.m_orderCompleted) << m_alerts.join(" | ").toStdString();
    EXPECT_EQ(listing(disc), QStringList{d.m_strOrderFolderName});
    // Both albums' folders are on the disc inside the order folder.
    const FOLDiscRun inside = FOLDiscTool().run({"-indev", disc, "-ls", "/" + d.m_strOrderFolderName + "/*"});
    EXPECT_EQ(inside.output.count("Mac_"), 2) << inside.output.toStdString();
}

TEST_F(ExportDialogTest, EraseAndBurnShowTheToolsProgressAndCancelStopsTheTool)
{
    // A rewritable CD with an old session in a drive that exists only in recorded answers;
    // the erase and the burn report their progress as the real tool does. With "hang" in
    // place the burn stops at a quarter and would go on for half a minute.
    const QString dir = m_dir.path();
    const QString tool = AppTestSupport::writeScript(
        m_dir.filePath("burner"),
        "d='" + dir.toUtf8() + "'\necho \"$*\" >> \"$d/tool.log\"\n"
        "case \"$*\" in\n"
        "  -devices) echo \"0  -dev '/dev/sr0' rwrw-- :  'ACME' 'Burner'\";;\n"
        "  *-list_profiles*) echo 'Profile      : 0x000A (CD-RW)';;\n"
        "  *-toc*) printf 'Media current: CD-RW\\nMedia status : is written , is appendable\\n';;\n"
        "  *-list_speeds*) echo 'Write speed  :  1764k ,  10.0xC';;\n"
        "  *-tell_media_space*) echo 'Media space  : 332800s';;\n"
        "  *-blank*) echo 'xorriso : UPDATE : Blanking  ( 40.0% done in 1 seconds )'\n"
        "            echo 'xorriso : UPDATE : Blanking  ( 100.0% done in 2 seconds )';;\n"
        "  *-commit*) if [ -f \"$d/hang\" ]; then echo $$ > \"$d/pid\"\n"
        "               echo 'xorriso : UPDATE : Writing:    100s   25.0%   fifo 100%  buf  99%'; exec sleep 30; fi\n"
        "             echo 'xorriso : UPDATE : Writing:    300s   60.0%   fifo 100%  buf  99%' >&2\n"
        "             echo 'xorriso : UPDATE : Writing:    500s  100.0%   fifo   0%  buf   0%';;\n"
        "esac\nexit 0\n");
    QFile(m_dir.filePath("hang")).open(QIODevice::WriteOnly);
    FOLMacDlgExportController& d = dialog();
    d.setDiscTool(FOLDiscTool(tool));
    // A saved order.
    d.m_strOrderFolderName = "Order_14122026_100000";
    const QString order = app() + "/Order/" + d.m_strOrderFolderName;
    QDir().mkpath(order + "/Mac_14122026_100001");
    QFile page(order + "/Mac_14122026_100001/Page001.qvz");
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.write(QByteArray(4000, 'q'));
    page.close();

    FOLDiscProgressPanel* panel = d.m_discPanel;
    QStringList shown;  // title and value as the sheet showed them
    bool cancelAtQuarter = true;
    QObject::connect(panel->bar(), &QProgressBar::valueChanged, panel, [&](int value) {
        if (value == 0)
            return;
        shown << panel->titleLabel()->text() + " " + QString::number(value / 10.0);
        if (value == 600)
            DemoAlbumFixture::grab(*panel, "ExportDialog_burnProgress");
        if (cancelAtQuarter && value == 250)
            QTimer::singleShot(0, panel->cancelButton(), &QPushButton::click);
    });
    const auto chooseBurner = [&] {
        d.showBurnView();
        ASSERT_EQ(d.m_pDeviceName->count(), 2);
        d.m_pDeviceName->setCurrentIndex(1);
        d.onBurnDeviceClk();  // "Erase_disk": Yes
        ASSERT_TRUE(d.m_pBurnbtn->isEnabled()) << m_alerts.join(" | ").toStdString();
        ASSERT_TRUE(d.m_blEraseDisk);
    };

    // Cancelled in the middle of the burn: the tool is stopped, nothing is reported done, and
    // the disc is looked at again ("Erase_disk" answered No: back to the disc image).
    m_answers = {0, 1};
    ASSERT_NO_FATAL_FAILURE(chooseBurner());
    d.onBurnDiskClk();
    EXPECT_FALSE(d.m_orderCompleted);
    EXPECT_FALSE(panel->isVisible());
    const QString erasing = text("IDS_DISC_ERASING"), burning = text("IDS_DISC_BURNING");
    EXPECT_EQ(shown, (QStringList{erasing + " 40", erasing + " 100", burning + " 25"}));
    EXPECT_EQ(d.otlUploadSaveOrderText->text(), text("IDS_DISC_CANCELLED"));
    EXPECT_FALSE(m_alerts.contains(text("MSG_ORDER_COMPLETED")));
    EXPECT_EQ(m_alerts.count(text("Erase_disk")), 2);
    EXPECT_TRUE(d.m_pDeviceName->isEnabled());
    EXPECT_EQ(d.m_pDeviceName->currentIndex(), 0);
    QFile pidFile(m_dir.filePath("pid"));
    ASSERT_TRUE(pidFile.open(QIODevice::ReadOnly));
    const pid_t pid = pid_t(pidFile.readAll().trimmed().toInt());
    ASSERT_GT(pid, 0);
    EXPECT_NE(::kill(pid, 0), 0);  // the burner is gone
    EXPECT_TRUE(QFileInfo(order).isDir());

    // Run to its end: erased, then burnt with the order folder at the disc's root.
    QFile::remove(m_dir.filePath("hang"));
    cancelAtQuarter = false;
    shown.clear();
    m_alerts.clear();
    m_alertStyles.clear();
    m_answers = {0};
    ASSERT_NO_FATAL_FAILURE(chooseBurner());
    d.onBurnDiskClk();
    EXPECT_TRUE(d.m_orderCompleted) << m_alerts.join(" | ").toStdString();
    EXPECT_EQ(shown, (QStringList{erasing + " 40", erasing + " 100", burning + " 60", burning + " 100"}));
    EXPECT_EQ(m_alerts, (QStringList{text("Erase_disk"), text("MSG_ORDER_COMPLETED")}));
    ASSERT_EQ(m_alertStyles.size(), 2);
    EXPECT_EQ(m_alertStyles[0], FOLMac_Edtr_Alert::Style::Question) << "erasing the disc is asked as a question";
    QFile log(m_dir.filePath("tool.log"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(log.readAll().contains("-outdev /dev/sr0 -map " + order.toUtf8() + " /" +
                                       d.m_strOrderFolderName.toUtf8() + " -commit"));
}

TEST_F(ExportDialogTest, AnOrderTooBigForTheDiscBecomesAnImageInExport)
{
    // A drive whose recorded answers say 650 MB are free; the order holds 700 MB.
    const QString log = m_dir.filePath("tool.log");
    const QString tool = AppTestSupport::writeScript(
        m_dir.filePath("fake-xorriso"),
        "echo \"$*\" >> '" + log.toUtf8() +
            "'\n"
            "case \"$*\" in\n"
            "  -devices) echo \"0  -dev '/dev/sr0' rwrw-- :  'ACME' 'Burner'\";;\n"
            "  *-list_profiles*) echo 'Profile      : 0x0009 (CD-R)';;\n"
            "  *-toc*) printf 'Media current: CD-R\\nMedia status : is blank\\n';;\n"
            "  *-list_speeds*) printf 'Write speed  :  1764k ,  10.0xC\\nWrite speed  :  3528k ,  20.0xC\\nWrite speed  :  7056k ,  40.0xC\\n';;\n"
            "  *-tell_media_space*) echo 'Media space  : 332800s';;\n"
            "  -as*) for a; do [ \"$prev\" = -o ] && : > \"$a\"; prev=$a; done;;\n"
            "esac\nexit 0\n");
    EXPECT_FALSE(dialog().otlBurnToDisc->isHidden());  // the open album alone may go on disc
    // A pending order delivered on disc.
    StubOrderSide side;
    side.lines = {{album("Demo"), "Demo", {}}};
    side.mode = 0;
    side.pending = true;
    FOLMacDlgExportController& d = dialog(&side);
    d.setDiscTool(FOLDiscTool(tool));
    d.m_mode = side.mode;
    d.savingExportFiles();
    waitForOrder();
    QFile basketFile(app() + "/MyBasket.xml");
    ASSERT_TRUE(basketFile.open(QIODevice::WriteOnly));
    basketFile.close();
    QFile big(app() + "/Order/" + d.m_strOrderFolderName + "/big.bin");
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    ASSERT_TRUE(big.resize(700ll * 1024 * 1024));
    big.close();
    d.m_pDeviceName->setCurrentIndex(1);
    d.onBurnDeviceClk();
    QStringList speeds;
    for (int i = 0; i < d.m_pBurnSpeed->count(); ++i)
        speeds << d.m_pBurnSpeed->itemText(i);
    EXPECT_EQ(speeds, (QStringList{text("Maximum Possible"), "10x", "20x", "40x"}));
    m_alerts.clear();
    d.onBurnDiskClk();
    const QString fallback = app() + "/Export/Demo.iso";
    EXPECT_EQ(d.m_szISOPath, fallback);
    EXPECT_TRUE(QFileInfo::exists(fallback));
    ASSERT_EQ(m_alerts.size(), 2);
    EXPECT_TRUE(m_alerts[0].contains("Demo.iso")) << m_alerts[0].toStdString();
    // The image is the delivery: the order is completed as an image made by choice is.
    EXPECT_EQ(m_alerts[1], text("MSG_ORDER_COMPLETED"));
    EXPECT_TRUE(d.m_orderCompleted);
    EXPECT_EQ(side.deletedPending, 1);
    EXPECT_FALSE(QFileInfo::exists(app() + "/MyBasket.xml"));
    EXPECT_FALSE(d.isVisible());
}

TEST_F(ExportDialogTest, TheViewerGetsTheFolderAsItIs)
{
    FOLMacDlgExportController& d = dialog();
    d.m_szFilePath = m_dir.filePath("Some Folder");
    d.onViewerButtonClick();
    EXPECT_EQ(m_opened, QStringList{d.m_szFilePath});  // no viewer program: the file manager
    const QString prefs =
        QString::fromStdString((m_controller->reporterPreferencesFile().parent_path() / "ruv.Norvane.ini").string());
    QSettings viewer(prefs, QSettings::IniFormat);
    EXPECT_EQ(viewer.value("NVX Viewer/LastSelectedPath").toString(), d.m_szFilePath);
}

TEST_F(ExportDialogTest, FileSizesBelongToTheRenderedPagesOfTheLine)
{
    // An album order folder: two rendered pages (one a link to a file elsewhere, whose size
    // counts), previews beside them, and a link that leads nowhere.
    const QString folder = m_dir.filePath("Mac_14122026_100001");
    QDir().mkpath(folder);
    const auto write = [](const QString& path, int bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(bytes, 'x'));
    };
    write(folder + "/Page001.jpg", 7);
    write(folder + "/Page001.qvz", 3);
    write(m_dir.filePath("elsewhere.qvz"), 10);
    ASSERT_TRUE(QFile::link(m_dir.filePath("elsewhere.qvz"), folder + "/Page002.qvz"));
    write(folder + "/Page002.jpg", 5);
    ASSERT_TRUE(QFile::link(m_dir.filePath("gone.qvz"), folder + "/Page003.qvz"));
    StubOrderSide side;
    side.lines = {{album("Demo"), "Demo", folder}, {album("Demo"), "Demo", m_dir.filePath("missing")}};
    {
        FOLMacDlgExportController& d = dialog(&side);
        ASSERT_EQ(side.exportSide, &d);  // the order side reads the saved order through it
        EXPECT_EQ(side.exportSide->exportPagePaths(0), (QStringList{folder + "/Page001.qvz", folder + "/Page002.qvz"}));
        const struct {
            int entry, line;
            const char* size;
        } cases[] = {{0, 0, "3"}, {1, 0, "10"}, {2, 0, ""}, {-1, 0, ""}, {0, 1, ""}, {0, 2, ""}};
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << c.entry << ", " << c.line);
            EXPECT_EQ(d.CalcutateFileSize(c.entry, c.line), c.size);
            if (c.line < 2)
                EXPECT_EQ(d.m_szFilePath, side.lines[size_t(c.line)].orderFolder);
        }
        QFile log(app() + "/Order/Order.log");
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        const QByteArray logged = log.readAll();
        EXPECT_TRUE(logged.contains("\nInside CalcutateFileSize FileSize:: 3"));
        EXPECT_TRUE(logged.contains("\nInside CalcutateFileSize FileSize:: 10"));
    }
    m_dialog.reset();
    EXPECT_EQ(side.exportSide, nullptr);
}

TEST_F(ExportDialogTest, PagePreviewsAreDrawnUprightAndStopAtAPageThatCannotBeRead)
{
    CAlbumManager* demo = m_controller->albumData();
    const int pages = demo->getNoOfAlbumPages();
    ASSERT_GE(pages, 3);
    const auto preview = [](const QString& folder, int n) {
        return FOLMacCMBitmap::fromFile(
            (folder + QString("/Page%1").arg(n, 3, 10, QLatin1Char('0'))).toStdString(), "");
    };
    FOLMacDlgExportController& d = dialog();
    for (bool rightFirst : {false, true}) {
        SCOPED_TRACE(rightFirst ? "first page on the right" : "first page on the left");
        demo->setAlbumFirstPgPosition(rightFirst);
        const QString folder = m_dir.filePath(rightFirst ? "right" : "left");
        QDir().mkpath(folder);
        EXPECT_EQ(d.PreviewThumbCntl(folder), pages);
        EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), pages);
        for (int i = 0; i < pages; ++i) {
            const auto picture = preview(folder, i + 1);
            ASSERT_TRUE(picture) << i;
            const bool half = rightFirst && (i == 0 || i == pages - 1);
            EXPECT_EQ(picture->pixelsWide(), half ? 403 : 806) << i;
            EXPECT_EQ(picture->pixelsHigh(), 306) << i;
        }
    }
    // Drawn as the compositor draws the page, not turned upside down: rows near the top and
    // the bottom compared.
    demo->setAlbumFirstPgPosition(false);
    const auto page = dynamic_cast<FOLDocument*>(demo->getDocPtr(0));
    ASSERT_TRUE(page);
    const QImage drawn = FOLImageFromBitmap(*CExportManager().createThumbnailImage(
        {806, 306}, CExportManager::pageObjectsOf(*page), *page->getCanvasData(), true, false));
    const QImage written = FOLImageFromBitmap(*preview(m_dir.filePath("left"), 1));
    ASSERT_EQ(drawn.size(), written.size());
    int differing = 0, againstFlipped = 0, compared = 0;
    const auto apart = [](QRgb a, QRgb b) { return qAbs(qGray(a) - qGray(b)) > 8; };
    for (int y = 8; y < 306; y += 14)
        for (int x = 10; x < 806; x += 24, ++compared) {
            differing += apart(drawn.pixel(x, y), written.pixel(x, y));
            againstFlipped += apart(drawn.pixel(x, 305 - y), written.pixel(x, y));
        }
    EXPECT_EQ(differing, 0) << "of " << compared;
    EXPECT_GT(againstFlipped, compared / 20);  // the points can tell a flipped preview
    written.save(QString::fromStdString(
        (std::filesystem::path(FOL_TEST_APP_DIR).parent_path() / "grabs" / "ExportDialog_Page001Preview.png").string()));

    // The third page, not open, has a broken file: two previews, then the run stops.
    ASSERT_EQ(demo->getDocPtr(2), nullptr);
    QFile broken(demo->getAbsolutePathOfPage(2));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
    broken.write("<PageOrTemplate><broken");
    broken.close();
    const QString stopped = m_dir.filePath("stopped");
    QDir().mkpath(stopped);
    EXPECT_EQ(d.PreviewThumbCntl(stopped), 2);
    EXPECT_EQ(QDir(stopped).entryList(QDir::Files), (QStringList{"Page001", "Page002"}));
}

TEST_F(ExportDialogTest, PreviewNavigationStopsAtTheEnds)
{
    FOLMacDlgExportController& d = dialog();
    const int last = d.m_ctrl->itemCount() - 1;
    ASSERT_GE(last, 1);
    d.navigateLeftClicked();
    EXPECT_EQ(d.m_previewIndex, 0);
    for (int i = 0; i < last + 2; ++i)
        d.navigateRightClicked();
    EXPECT_EQ(d.m_previewIndex, last);
    EXPECT_TRUE(d.m_ctrl->isItemSelected(last));
    EXPECT_FALSE(d.m_ctrl->isItemSelected(last - 1));
}

} // namespace
