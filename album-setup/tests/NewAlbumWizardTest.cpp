#include "support/AppTestSupport.h"

#include "CAlbumConfigData.h"
#include "CAlbumManager.h"
#include "CAlbumSetupState.h"
#include "CCanvasData.h"
#include "CPaintShape.h"
#include "DlgAlbumPageController.h"
#include "FOLAlbumSetup.h"
#include "FOLController.h"
#include "FOLDocument.h"
#include "FOLDocumentController.h"
#include "FOLMac_Edtr_Alert.h"
#include "FOLThreadPool.h"
#include "FOLXmlUnarchiver.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

// Where the grabs of the windows go, to be looked at.
QString grabPath(const char* name)
{
    const QString folder = QStringLiteral(FOL_TEST_APP_DIR "/../grabs");
    QDir().mkpath(folder);
    return folder + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png");
}

class NewAlbumWizard : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        AppTestSupport::widgetApplication("NewAlbumWizardTest");
    }

    void SetUp() override
    {
        m_app = fs::path(m_dir.path().toStdString()) / "Folianto";
        FOLMac_Edtr_Alert::setAnswerer([this](const QString& informative, const QStringList& buttons) {
            m_shown << informative;
            return m_answers.isEmpty() ? 0 : m_answers.takeFirst();
        });
        m_controller = AppTestSupport::startedController(m_app);
        ASSERT_TRUE(m_controller);
        m_wizard = DlgAlbumPageController::sharedInstance();
        m_wizard->setController(m_controller.get());
        CAlbumSetupState::sharedInstance().m_untitledDiscarded = false;
    }
    void TearDown() override
    {
        // With a page in front the close asks: the answerer still answers "Yes".
        m_answers.clear();
        if (m_controller && m_controller->albumData()) {
            m_controller->closeAlbum();
        }
        FOLMac_Edtr_Alert::setAnswerer(nullptr);
        m_wizard->setController(nullptr);
        m_controller.reset();
        // Thumbnail caches are written on the pool as they go: before their folder does.
        FOLThreadPool::shared().waitUntilIdle();
    }

    // No album was made: the controller keeps the empty album model of its start, or none.
    bool noAlbumMade() const
    {
        const CAlbumManager* album = m_controller->albumData();
        return !album || (album->getProjectName().isEmpty() && album->getNoOfAlbumPages() == 0);
    }

    // Runs File > New; while the wizard is up, `step` acts on it.
    void runNew(std::function<void(DlgAlbumPageController&)> step)
    {
        QTimer::singleShot(0, [this, step] {
            step(*m_wizard);
            if (m_wizard->isVisible())
                m_wizard->reject();
        });
        FOLNewAlbumCommand(*m_controller);
    }

    // Runs Page > Page Properties on the open album; while the dialog is up, `step` acts.
    void runPageProperties(std::function<void(DlgAlbumPageController&)> step)
    {
        auto ran = std::make_shared<bool>(false);
        QTimer::singleShot(0, [this, step, ran] {
            if (!m_wizard->isVisible())
                return;  // the command did not open it
            *ran = true;
            step(*m_wizard);
            if (m_wizard->isVisible())
                m_wizard->reject();
        });
        FOLPageChangePropertiesCommand(*m_controller);
        QCoreApplication::processEvents();
        EXPECT_TRUE(*ran);
    }

    // The album's first page as the page in front.
    FOLDocument* pageInFront()
    {
        FOLDocumentController& documents = m_controller->documentController();
        if (documents.documentCount() == 0)
            return nullptr;
        documents.setCurrentDocument(documents.documents().front().get());
        return m_controller->getActiveDoc();
    }

    // An album of a new preset of the size given in centimetres at 300 DPI, its first page open.
    void makeOwnSizeAlbum(const QString& name, const QString& width, const QString& height)
    {
        runNew([&](DlgAlbumPageController& wizard) {
            wizard.otlPopCategory->setCurrentIndex(wizard.otlPopCategory->findText("Your own size"));
            wizard.selProductCat("Your own size");
            wizard.m_btnNew->click();
            wizard.m_popUnits->setCurrentIndex(3);
            wizard.onSelchangeUnitsCombo();
            wizard.m_txtWidth->setText(width);
            wizard.m_txtHeight->setText(height);
            wizard.m_btnUpdate->click();
            wizard.m_txtName->setText(name);
            wizard.otlNext->click();
        });
    }

    QTemporaryDir m_dir;
    fs::path m_app;
    std::unique_ptr<FOLController> m_controller;
    DlgAlbumPageController* m_wizard = nullptr;
    QStringList m_shown;
    QList<int> m_answers;
};

} // namespace

TEST_F(NewAlbumWizard, NextOnTheDemoCatalogueMakesAndOpensTheAlbum)
{
    runNew([](DlgAlbumPageController& wizard) {
        EXPECT_EQ(wizard.otlPopCategory->currentText(), "Photo Books");
        EXPECT_EQ(wizard.SelectedConfigs, QStringList({"Config0", "Config1"}));
        EXPECT_EQ(wizard.otlNoOfPages->currentText(), "20");
        EXPECT_EQ(wizard.otltxtPageWidth->text(), "300.00 mm");
        EXPECT_FALSE(wizard.otlTxtPrice->text().isEmpty());
        EXPECT_TRUE(wizard.otlNext->isEnabled());
        wizard.grab().save(grabPath("wizard-product"));
        wizard.otlNext->click();
    });
    ASSERT_TRUE(m_shown.isEmpty()) << m_shown.join("\n").toStdString();
    CAlbumManager* album = m_controller->albumData();
    ASSERT_NE(album, nullptr);
    EXPECT_EQ(album->getProjectName(), "$Untitled_Album");
    EXPECT_EQ(album->noOfPages(), 20);
    const int pages = album->getNoOfAlbumPages();
    EXPECT_EQ(pages, 11);  // ten spreads and the cover
    for (int i = 0; i < pages; ++i)
        EXPECT_TRUE(QFileInfo::exists(album->getAbsolutePathOfPage(i))) << i;
    // The first page is open in a page document.
    ASSERT_EQ(m_controller->documentController().documentCount(), 1);
    EXPECT_EQ(album->getIndex(m_controller->documentController().documents().front().get()), 0);
    FOLUnarchiver reader;
    const auto read = reader.unarchiveAlbum(album->get_LBM_FilePath());
    ASSERT_TRUE(read) << reader.lastError();
    EXPECT_EQ(read->getNoOfAlbumPages(), pages);
    EXPECT_EQ(m_controller->appInfo().getPrefrenceInfo("Last Album Name").toString(), "$Untitled_Album");
}

TEST_F(NewAlbumWizard, ChangingConfigurationAndPageCountUpdatesTheChoice)
{
    runNew([](DlgAlbumPageController& wizard) {
        const QString first = wizard.otltxtPageHeight->text();
        wizard.onFirstButtonClick(1);
        EXPECT_EQ(wizard.butstate, 1);
        EXPECT_NE(wizard.otltxtPageHeight->text(), first);
        const QString price = wizard.otlTxtPrice->text();
        ASSERT_GT(wizard.otlNoOfPages->count(), 1);
        wizard.otlNoOfPages->setCurrentIndex(1);
        wizard.onNoOfPageChange();
        EXPECT_NE(wizard.otlTxtPrice->text(), price);
        EXPECT_EQ(wizard.otlTxtNoofpages->text(), wizard.otlNoOfPages->currentText());
    });
}

TEST_F(NewAlbumWizard, FailedCreationIsReportedAndTheWizardStaysOpen)
{
    const QString blocker = QString::fromStdString((m_app / "not-a-folder").string());
    QFile file(blocker);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    m_controller->writeProfileString("Preferences", "Album Path", blocker.toStdString());
    bool stayedOpen = false;
    runNew([&](DlgAlbumPageController& wizard) {
        wizard.otlNext->click();
        stayedOpen = wizard.isVisible();
    });
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(m_shown.size(), 1);
    EXPECT_TRUE(noAlbumMade());
}

TEST_F(NewAlbumWizard, AnUntitledAlbumACrashLeftIsReplacedOnlyWhenTheUserAgrees)
{
    const fs::path left = m_app / "Projects" / "$Untitled_Album";
    fs::create_directories(left);
    QFile keep(QString::fromStdString((left / "Page001.xpg").string()));
    ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
    keep.close();
    m_answers = {1};  // "No"
    runNew([](DlgAlbumPageController& wizard) { wizard.otlNext->click(); });
    EXPECT_TRUE(noAlbumMade());
    EXPECT_TRUE(fs::exists(left / "Page001.xpg"));
    ASSERT_EQ(m_shown.size(), 2);  // the question, then why nothing was made

    m_shown.clear();
    m_answers = {0};  // "Yes"
    runNew([](DlgAlbumPageController& wizard) { wizard.otlNext->click(); });
    ASSERT_NE(m_controller->albumData(), nullptr);
    EXPECT_EQ(m_shown.size(), 1);
}

TEST_F(NewAlbumWizard, UserDefinedSizeMakesAnAlbumFromAPreset)
{
    runNew([this](DlgAlbumPageController& wizard) {
        const int own = wizard.otlPopCategory->findText("Your own size");
        ASSERT_GE(own, 0);
        wizard.otlPopCategory->setCurrentIndex(own);
        wizard.selProductCat("Your own size");
        EXPECT_TRUE(wizard.m_blUserDefined);
        EXPECT_TRUE(wizard.SelectedConfigs.isEmpty());
        EXPECT_FALSE(wizard.m_userDefinedView->isHidden());
        EXPECT_TRUE(wizard.otlFirstPageView->isHidden());
        EXPECT_EQ(m_controller->appInfo().getPrefrenceInfo("Show SafeArea").toInt(), 2);
        // A new preset of 21 x 29.7 cm at 300 DPI.
        wizard.m_btnNew->click();
        wizard.m_popUnits->setCurrentIndex(3);
        wizard.onSelchangeUnitsCombo();
        wizard.m_txtWidth->setText("21");
        wizard.m_txtHeight->setText("29.7");
        wizard.m_btnUpdate->click();
        // The preset is named by the description its values give.
        ASSERT_EQ(wizard.m_popSize->currentText(), "21 X 29.7 (300) - Cms");
        EXPECT_EQ(wizard.m_txtWidth->text(), "21.00");  // 2480 pixels shown again
        wizard.m_txtName->setText("  Holiday ");
        wizard.grab().save(grabPath("wizard-user-defined"));
        wizard.otlNext->click();
    });
    ASSERT_TRUE(m_shown.isEmpty()) << m_shown.join("\n").toStdString();
    CAlbumManager* album = m_controller->albumData();
    ASSERT_NE(album, nullptr);
    EXPECT_EQ(album->getProjectName(), "Holiday");
    EXPECT_EQ(album->getAlbumWidth(), 2480);
    EXPECT_EQ(album->getAlbumHeight(), 3507);
    EXPECT_TRUE(album->getDescription().endsWith("Cms"));
    EXPECT_TRUE(CAlbumSetupState::sharedInstance().m_blUserDefined);
    // Its first page was made after the wizard closed.
    EXPECT_EQ(album->getNoOfAlbumPages(), 1);
    EXPECT_EQ(m_wizard->m_iMaxNoofPages, 150);

    // A second album of the same name is refused and nothing is made.
    m_controller->closeAlbum();
    m_shown.clear();
    runNew([](DlgAlbumPageController& wizard) {
        wizard.otlPopCategory->setCurrentIndex(wizard.otlPopCategory->findText("Your own size"));
        wizard.selProductCat("Your own size");
        wizard.m_txtName->setText("Holiday");
        wizard.otlNext->click();
    });
    EXPECT_TRUE(noAlbumMade());
    EXPECT_EQ(m_shown.size(), 1) << m_shown.join("|").toStdString();
}

TEST_F(NewAlbumWizard, PagePropertiesChangeTheWholeAlbumWithThePageInFront)
{
    makeOwnSizeAlbum("Square", "20", "20");
    ASSERT_TRUE(m_shown.isEmpty()) << m_shown.join("\n").toStdString();
    CAlbumManager* album = m_controller->albumData();
    FOLDocument* page = pageInFront();
    ASSERT_TRUE(album && page);
    ASSERT_EQ(album->getAlbumWidth(), 2362);
    const auto shape = std::make_shared<CPaintShape>(FOLMakeRect(-500, -200, 1000, 400), false);
    page->Add(shape, false);
    const QString product = CAlbumConfigData::sharedInstance().getSelectedProductCat()->getProdCatDescription();
    const bool panoramic = album->isPanaromic();

    // 20 x 20 cm becomes 30 x 20 cm; "No" to the question first keeps the dialog open.
    m_answers = {1};
    bool stayedOpen = false;
    runPageProperties([&](DlgAlbumPageController& wizard) {
        EXPECT_EQ(wizard.windowTitle(), "Change Page Properties");
        EXPECT_FALSE(wizard.m_rdoAllPages->isHidden());
        EXPECT_FALSE(wizard.otlPopCategory->isVisibleTo(&wizard));
        EXPECT_EQ(wizard.m_popUnits->currentIndex(), 3);  // the album's unit
        EXPECT_EQ(wizard.m_txtWidth->text(), "20.00");
        EXPECT_EQ(wizard.m_txtDesc->text(), "20.00 X 20.00 (300) - Cms");
        EXPECT_EQ(wizard.m_txtName->text(), "Square");
        wizard.m_txtWidth->setText("30");
        wizard.grab().save(grabPath("page-properties"));
        wizard.otlNext->click();
        stayedOpen = wizard.isVisible();
        EXPECT_TRUE(m_controller->m_blModifyPageInfo);
        wizard.otlNext->click();  // "Yes"
    });
    EXPECT_TRUE(stayedOpen);
    ASSERT_EQ(m_shown.size(), 2) << m_shown.join("\n").toStdString();
    EXPECT_FALSE(m_controller->m_blModifyPageInfo);
    EXPECT_EQ(album->getAlbumWidth(), 3543);
    EXPECT_EQ(album->getAlbumHeight(), 2362);
    EXPECT_EQ(album->getAlbumUnit(), 3);
    EXPECT_EQ(album->isPanaromic(), panoramic);
    EXPECT_EQ(CAlbumConfigData::sharedInstance().getSelectedProductCat()->getProdCatDescription(), product);
    // The page in front is stretched in the ratio of the unconverted width to its old one.
    EXPECT_EQ(page->getCanvasData()->getWidth(), 3543);
    EXPECT_NEAR(shape->getPosition().size.width, 1000 * 3543.307f / 2362, 0.5);
    EXPECT_NEAR(shape->getPosition().size.height, 400, 0.5);
    // Both the page file and the album file hold the new size.
    FOLDocument saved;
    saved.setCanvasData(std::make_unique<CCanvasData>());
    ASSERT_TRUE(FOLUnarchiver().unarchivePage(album->getAbsolutePathOfPage(0).toUtf8().constData(), &saved));
    EXPECT_EQ(saved.getCanvasData()->getWidth(), 3543);
    FOLUnarchiver reader;
    const auto read = reader.unarchiveAlbum(album->get_LBM_FilePath());
    ASSERT_TRUE(read) << reader.lastError();
    EXPECT_EQ(read->getAlbumWidth(), 3543);

    // The same size typed in pixels moves nothing; the page takes the unit, the album not.
    const FOLRect before = shape->getPosition();
    m_shown.clear();
    runPageProperties([&](DlgAlbumPageController& wizard) {
        wizard.m_popUnits->setCurrentIndex(0);
        wizard.onSelchangeUnitsCombo();
        wizard.m_txtWidth->setText("3543");
        wizard.m_txtHeight->setText("2362");
        wizard.otlNext->click();
    });
    EXPECT_EQ(m_shown.size(), 1);  // the question only
    EXPECT_EQ(shape->getPosition(), before);
    EXPECT_EQ(page->getCanvasData()->getCanvasUnit(), 0);
    EXPECT_EQ(album->getAlbumUnit(), 3);
}

TEST_F(NewAlbumWizard, PagePropertiesOfOnePageChangeOnlyItsBorder)
{
    makeOwnSizeAlbum("Single", "20", "20");
    CAlbumManager* album = m_controller->albumData();
    FOLDocument* page = pageInFront();
    ASSERT_TRUE(album && page);
    const int albumBorder = album->getAlbumOutlineWidth();
    m_shown.clear();
    runPageProperties([&](DlgAlbumPageController& wizard) {
        wizard.m_txtWidth->setText("30");  // edited, then left for the single page
        wizard.m_rdoSinglePage->click();
        EXPECT_FALSE(wizard.m_txtWidth->isEnabled());
        wizard.m_slrThick->setValue(albumBorder + 7);
        wizard.otlNext->click();
        EXPECT_FALSE(wizard.isVisible());
    });
    EXPECT_TRUE(m_shown.isEmpty()) << m_shown.join("\n").toStdString();  // no question
    EXPECT_EQ(page->getCanvasData()->getCanvasOutlineWidth(), albumBorder + 7);
    EXPECT_EQ(page->getCanvasData()->getWidth(), 2362);
    EXPECT_EQ(album->getAlbumWidth(), 2362);
    EXPECT_EQ(album->getAlbumOutlineWidth(), albumBorder);
    EXPECT_FALSE(album->getActiveAlbumPage(0)->applyAlbumManagerSettings());
    EXPECT_TRUE(page->isModified());

    // A later New finds the size view as it was before the page-properties mode.
    runNew([](DlgAlbumPageController& wizard) {
        wizard.otlPopCategory->setCurrentIndex(wizard.otlPopCategory->findText("Your own size"));
        wizard.selProductCat("Your own size");
        EXPECT_TRUE(wizard.otlPopCategory->isVisibleTo(&wizard));
        EXPECT_TRUE(wizard.m_popSize->isEnabled());
        EXPECT_TRUE(wizard.m_txtName->isEnabled());
        EXPECT_FALSE(wizard.m_rdoAllPages->isVisibleTo(&wizard));
        EXPECT_EQ(wizard.otlNext->text(), "Next");
    });
}
