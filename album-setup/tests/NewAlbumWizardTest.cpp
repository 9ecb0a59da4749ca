#include "support/AppTestSupport.h"
#include "../../panels/controls/tests/support/SharedChooserRun.h"

#include "CAlbumConfigData.h"
#include "CAlbumManager.h"
#include "CAlbumSetupState.h"
#include "CCanvasData.h"
#include "CPaintPhoto.h"
#include "CPaintShape.h"
#include "CPaintText.h"
#include "DlgAlbumPageController.h"
#include "CAlbumManagerFiles.h"
#include "FOLAlbumSaving.h"
#include "FOLOpenAlbumRules.h"
#include "FOLAlbumSetup.h"
#include "FOLController.h"
#include "FOLDocument.h"
#include "FOLDocumentController.h"
#include "FOLMac_Edtr_Alert.h"
#include "FOLThreadPool.h"
#include "FOLWindowRoles.h"
#include "FOLXmlUnarchiver.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSlider>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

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
        FOLMac_Edtr_Alert::setFullAnswerer([this](const FOLMac_Edtr_Alert::Shown& alert) {
            m_shown << alert.informative;
            m_details << alert.details;
            if (const auto given = m_answerTo.constFind(alert.informative); given != m_answerTo.cend())
                return *given;
            return m_answers.isEmpty() ? 0 : m_answers.takeFirst();
        });
        m_controller = AppTestSupport::startedController(m_app);
        ASSERT_TRUE(m_controller);
        m_wizard = DlgAlbumPageController::sharedInstance();
        m_wizard->setController(m_controller.get());
        CAlbumSetupState::sharedInstance().forgetUntitledLetGo();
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

    // An album of a new preset of the size given in centimetres at 300 DPI, its first page open;
    // in `folder` where one is given, else in the folder the wizard offers.
    void makeOwnSizeAlbum(const QString& name, const QString& width, const QString& height,
                          const QString& folder = {})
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
            if (!folder.isEmpty())
                wizard.m_txtPath->setText(folder);
            wizard.m_txtName->setText(name);
            wizard.otlNext->click();
        });
    }

    // Runs New and chooses the category of that title, then Next; `check` looks at the
    // wizard first.
    void makeProductAlbum(const QString& category, std::function<void(DlgAlbumPageController&)> check = {})
    {
        runNew([&](DlgAlbumPageController& wizard) {
            const int at = wizard.otlPopCategory->findText(category);
            ASSERT_GE(at, 0) << category.toStdString();
            wizard.otlPopCategory->setCurrentIndex(at);
            wizard.selProductCat(category);
            if (check)
                check(wizard);
            wizard.otlNext->click();
        });
    }

    // File > Save of the untitled album: the save panel names it `name` in the projects
    // folder. Answers the album file.
    QString saveAs(const QString& name)
    {
        const QString file = QString::fromStdString((m_app / "Projects").string()) + QLatin1Char('/') + name +
                             QStringLiteral(".xlb");
        m_controller->setSaveAsPanel([this, file](CAlbumManager&) { return FOLAlbumSaveAs(*m_controller, file); });
        EXPECT_TRUE(FOLSaveAlbumCommand(*m_controller)) << m_shown.join("\n").toStdString();
        return file;
    }

    // Closes the album and opens its file again.
    CAlbumManager* reopen(const QString& file)
    {
        m_controller->closeAlbum();
        EXPECT_TRUE(m_controller->openAlbumFile(file)) << m_shown.join("\n").toStdString();
        return m_controller->albumData();
    }

    // A page as its file holds it.
    std::unique_ptr<FOLDocument> pageFile(const CAlbumManager& album, int index)
    {
        auto page = std::make_unique<FOLDocument>();
        page->setCanvasData(std::make_unique<CCanvasData>());
        EXPECT_TRUE(FOLUnarchiver().unarchivePage(album.getAbsolutePathOfPage(index).toUtf8().constData(), page.get()))
            << index;
        return page;
    }

    // The page document of the album's page `index`, opened.
    FOLDocument* openedPage(int index)
    {
        m_controller->openPage(index);
        return dynamic_cast<FOLDocument*>(m_controller->albumData()->getDocPtr(index));
    }

    QTemporaryDir m_dir;
    fs::path m_app;
    std::unique_ptr<FOLController> m_controller;
    DlgAlbumPageController* m_wizard = nullptr;
    QStringList m_shown;
    QStringList m_details;  // what each alert holds under Show Details
    QList<int> m_answers;
    QHash<QString, int> m_answerTo;  // the answer to one question whenever it comes
};

} // namespace

TEST_F(NewAlbumWizard, NextOnTheDemoCatalogueMakesAndOpensTheAlbum)
{
    runNew([](DlgAlbumPageController& wizard) {
        EXPECT_EQ(wizard.otlPopCategory->currentText(), "Photo Books");
        EXPECT_EQ(wizard.SelectedConfigs, QStringList({"Config0", "Config1", "Config2"}));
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

// The wizard grows for the own-size view and takes its own height back for each product
// chosen after it, whatever the order of choices: its buttons stay on a low screen.
TEST_F(NewAlbumWizard, ShrinksBackForEachProductAfterYourOwnSize)
{
    runNew([](DlgAlbumPageController& wizard) {
        QApplication::processEvents();
        const int start = wizard.frameGeometry().height();
        const QRect area = wizard.screen()->availableGeometry();
        QStringList products;
        for (int i = 0; i < wizard.otlPopCategory->count(); ++i)
            if (wizard.otlPopCategory->itemText(i) != QLatin1String("Your own size"))
                products << wizard.otlPopCategory->itemText(i);
        ASSERT_FALSE(products.isEmpty());
        for (const QString& product : products) {
            SCOPED_TRACE(product.toStdString());
            // Standing on the screen's lower edge, the wizard grows upwards, not past the edge.
            wizard.move(wizard.x(), wizard.y() + area.bottom() - wizard.frameGeometry().bottom());
            QApplication::processEvents();
            wizard.otlPopCategory->setCurrentIndex(wizard.otlPopCategory->findText("Your own size"));
            wizard.selProductCat("Your own size");
            QApplication::processEvents();
            EXPECT_LE(wizard.frameGeometry().height(), area.height()) << "the own-size view is taller than the screen";
            EXPECT_TRUE(area.contains(wizard.frameGeometry()))
                << "out of the screen: " << wizard.frameGeometry().y() << " + " << wizard.frameGeometry().height();
            wizard.otlPopCategory->setCurrentIndex(wizard.otlPopCategory->findText(product));
            wizard.selProductCat(product);
            QApplication::processEvents();
            EXPECT_LE(wizard.frameGeometry().height(), start + 2) << "grew from " << start;
        }
        wizard.grab().save(grabPath("wizard-after-own-size"));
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
    QFile file(QString::fromStdString((m_app / "Projects" / "$Untitled_Album.xlb").string()));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    m_answers = {1};  // "No": the left album is kept under a name, and the new one is made
    runNew([](DlgAlbumPageController& wizard) { wizard.otlNext->click(); });
    ASSERT_NE(m_controller->albumData(), nullptr) << m_shown.join("\n").toStdString();
    EXPECT_EQ(m_controller->albumData()->getProjectName(), "$Untitled_Album");
    const fs::path kept = m_app / "Projects" / "Recovered Album";
    ASSERT_TRUE(fs::exists(kept / "Page001.xpg"));
    EXPECT_EQ(fs::file_size(kept / "Page001.xpg"), 0u) << "the page left behind, as it was";
    EXPECT_TRUE(fs::exists(m_app / "Projects" / "Recovered Album.xlb"));
    // File > Open lists it.
    EXPECT_TRUE(FOLAlbumNamesInFolder(QString::fromStdString((m_app / "Projects").string())).contains("Recovered Album"));
    ASSERT_EQ(m_shown.size(), 2);  // the question, then where the left album is kept
    EXPECT_TRUE(m_shown[1].contains("Recovered Album")) << m_shown[1].toStdString();
    // The question speaks of the untitled album; its folder is under Show Details.
    EXPECT_EQ(m_shown[0].toStdString(), FOLMac_Edtr_Alert::text(QStringLiteral("IDS_REPLACE_UNTITLED")).toStdString());
    EXPECT_EQ(m_details[0].toStdString(), QDir::toNativeSeparators(QString::fromStdString(left.string())).toStdString());

    // Left behind again (closed without saving, as a crash would leave it): "Yes" replaces it.
    m_answers = {0, 1};  // close: "Yes", "Don't Save"
    ASSERT_NE(pageInFront(), nullptr);
    m_controller->closeAlbum();
    ASSERT_EQ(m_controller->albumData(), nullptr) << m_shown.join("\n").toStdString();
    ASSERT_TRUE(fs::exists(left));
    CAlbumSetupState::sharedInstance().forgetUntitledLetGo();
    m_shown.clear();
    m_answers = {0};
    runNew([](DlgAlbumPageController& wizard) { wizard.otlNext->click(); });
    ASSERT_NE(m_controller->albumData(), nullptr);
    EXPECT_EQ(m_shown.size(), 1);
    EXPECT_FALSE(fs::exists(m_app / "Projects" / "Recovered Album 2"));
}

// The untitled album a crash left lists a page made from a template by its path: kept under
// a name of its own, it lists that page in its new folder, not the page of the new album
// that takes the untitled folder.
TEST_F(NewAlbumWizard, ARecoveredAlbumListsItsTemplatePagesInItsOwnFolder)
{
    makeProductAlbum("Photo Books");
    CAlbumManager* album = m_controller->albumData();
    ASSERT_NE(album, nullptr) << m_shown.join("\n").toStdString();
    const QString page = QFileInfo(album->getAbsolutePathOfPage(1)).fileName();
    // As the template window records a template laid on page 2, and keeps the album file.
    album->appendOrReplaceTemplate(QStringLiteral("Summer.xpg"), album->getAbsolutePathOfPage(1), 0);
    ASSERT_TRUE(saveProject(*album)) << album->lastSaveError().toStdString();
    m_answers = {0, 1};  // close: "Yes", "Don't Save"
    ASSERT_NE(pageInFront(), nullptr);
    m_controller->closeAlbum();
    ASSERT_EQ(m_controller->albumData(), nullptr) << m_shown.join("\n").toStdString();
    CAlbumSetupState::sharedInstance().forgetUntitledLetGo();  // as the next run starts

    m_shown.clear();
    m_answers = {1};  // "No": keep it
    makeProductAlbum("Photo Books");
    ASSERT_EQ(m_shown.size(), 2) << m_shown.join("\n").toStdString();
    const QString projects = QString::fromStdString((m_app / "Projects").string());
    FOLUnarchiver reader;
    const auto kept = reader.unarchiveAlbumForLists(projects + QStringLiteral("/Recovered Album.xlb"));
    ASSERT_TRUE(kept) << reader.lastError();
    EXPECT_EQ(kept->getProjectName().toStdString(), "Recovered Album");
    ASSERT_EQ(kept->getSizeForTemplateIndication(false), 1);
    const QString listed = kept->getAtForTemplateIndication(false, 0);
    EXPECT_EQ(listed.toStdString(), (projects + QStringLiteral("/Recovered Album/") + page).toStdString());
    EXPECT_TRUE(QFileInfo::exists(listed));
    EXPECT_EQ(kept->getAtForTemplateIndication(true, 0).toStdString(), "Summer.xpg");
}

// A crash may leave the untitled album's pages without its album file: kept, they are said
// to be kept in their folder, not announced as an album that File > Open lists.
TEST_F(NewAlbumWizard, UntitledPagesWithoutTheirAlbumFileAreKeptAndSaidPlainly)
{
    const fs::path left = m_app / "Projects" / "$Untitled_Album";
    fs::create_directories(left);
    QFile page(QString::fromStdString((left / "Page001.xpg").string()));
    ASSERT_TRUE(page.open(QIODevice::WriteOnly));
    page.close();
    m_answers = {1};  // "No": keep them
    runNew([](DlgAlbumPageController& wizard) { wizard.otlNext->click(); });
    ASSERT_NE(m_controller->albumData(), nullptr) << m_shown.join("\n").toStdString();
    const fs::path kept = m_app / "Projects" / "Recovered Album";
    EXPECT_TRUE(fs::exists(kept / "Page001.xpg"));
    EXPECT_FALSE(FOLAlbumNamesInFolder(QString::fromStdString((m_app / "Projects").string())).contains("Recovered Album"));
    ASSERT_EQ(m_shown.size(), 2);
    EXPECT_EQ(m_shown[1].toStdString(), FOLMac_Edtr_Alert::text(QStringLiteral("IDS_UNTITLED_PAGES_KEPT"),
                                                                QString::fromStdString(kept.string()))
                                            .toStdString());
}

TEST_F(NewAlbumWizard, SavingTheUntitledAlbumUnderANameLetsTheNextNewGoAhead)
{
    const auto pagesOf = [](const QString& file) {
        FOLUnarchiver reader;
        const auto read = reader.unarchiveAlbumForLists(file);
        int found = 0;
        for (int i = 0; read && i < read->getNoOfAlbumPages(); ++i)
            found += QFileInfo::exists(read->getAbsolutePathOfPage(i)) ? 1 : 0;
        return found;
    };
    const QString projects = QString::fromStdString((m_app / "Projects").string());
    makeProductAlbum("Photo Books");
    ASSERT_TRUE(m_shown.isEmpty()) << m_shown.join("\n").toStdString();
    const QString holiday = saveAs("Holiday");
    EXPECT_EQ(pagesOf(holiday), 11);

    // Closed as File > Close closes it, the next New asks nothing more and makes its album in
    // place of the untitled one.
    m_controller->closeAlbum(true);
    ASSERT_EQ(m_controller->albumData(), nullptr);
    m_shown.clear();
    makeProductAlbum("Photo Books");
    EXPECT_TRUE(m_shown.isEmpty()) << m_shown.join("\n").toStdString();
    ASSERT_NE(m_controller->albumData(), nullptr);
    EXPECT_EQ(m_controller->albumData()->getProjectName(), "$Untitled_Album");
    EXPECT_EQ(m_controller->albumData()->getNoOfAlbumPages(), 11);
    EXPECT_EQ(pagesOf(holiday), 11);

    // Save As of a named album keeps the album it was saved from.
    saveAs("Second");
    EXPECT_TRUE(FOLAlbumSaveAs(*m_controller, projects + QStringLiteral("/Second copy.xlb")));
    EXPECT_EQ(pagesOf(projects + QStringLiteral("/Second copy.xlb")), 11);
    EXPECT_EQ(pagesOf(projects + QStringLiteral("/Second.xlb")), 11);
}

TEST_F(NewAlbumWizard, AnAlbumSavedInsideTheUntitledFolderIsAskedAboutBeforeNewReplacesIt)
{
    makeProductAlbum("Photo Books");
    ASSERT_TRUE(m_shown.isEmpty()) << m_shown.join("\n").toStdString();
    const QString inside = QString::fromStdString((m_app / "Projects" / "$Untitled_Album" / "Inside.xlb").string());
    m_controller->setSaveAsPanel([this, inside](CAlbumManager&) { return FOLAlbumSaveAs(*m_controller, inside); });
    ASSERT_TRUE(FOLSaveAlbumCommand(*m_controller)) << m_shown.join("\n").toStdString();
    FOLUnarchiver reader;
    ASSERT_TRUE(reader.unarchiveAlbumForLists(inside));
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString((m_app / "Projects" / "$Untitled_Album.xlb").string())));

    // The folder holds the saved album now: New asks, and "No" keeps it.
    ASSERT_NE(pageInFront(), nullptr);
    m_controller->closeAlbum();
    ASSERT_TRUE(noAlbumMade());
    m_shown.clear();
    m_answers = {1};
    runNew([](DlgAlbumPageController& wizard) { wizard.otlNext->click(); });
    EXPECT_TRUE(noAlbumMade());
    EXPECT_EQ(m_shown.size(), 2) << m_shown.join("\n").toStdString();  // the question, then why nothing was made
    const auto kept = reader.unarchiveAlbumForLists(inside);
    ASSERT_TRUE(kept);
    for (int i = 0; i < kept->getNoOfAlbumPages(); ++i)
        EXPECT_TRUE(QFileInfo::exists(kept->getAbsolutePathOfPage(i))) << i;
    EXPECT_EQ(kept->getNoOfAlbumPages(), 11);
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
        // The resolution typed last still holds the keys as the preset is saved: the saved
        // preset's fields, emptied and turned off, ask nothing.
        QApplication::setActiveWindow(&wizard);
        wizard.m_txtDPI->setFocus();
        ASSERT_TRUE(wizard.m_txtDPI->hasFocus());
        wizard.m_btnUpdate->click();
        EXPECT_TRUE(m_shown.isEmpty()) << m_shown.join("\n").toStdString();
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
    m_controller->closeAlbum(true);
    ASSERT_EQ(m_controller->albumData(), nullptr);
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

// A second album of your own size under the default name takes the untitled one's place as a
// product album does: at once where the user let it go, after the question where it was left
// as a crash leaves it ("No" keeps it under a name of its own). A named album stays refused.
TEST_F(NewAlbumWizard, AnOwnSizeAlbumOfTheDefaultNameTakesTheUntitledOnesPlace)
{
    // The untitled album's question is answered "No" (keep it); every other alert "Yes".
    const QString replaceQuestion = FOLMac_Edtr_Alert::text(QStringLiteral("IDS_REPLACE_UNTITLED"));
    FOLMac_Edtr_Alert::setFullAnswerer([&](const FOLMac_Edtr_Alert::Shown& alert) {
        m_shown << alert.informative;
        if (alert.informative == replaceQuestion)
            return 1;
        return m_answers.isEmpty() ? 0 : m_answers.takeFirst();
    });
    makeOwnSizeAlbum("$Untitled_Album", "10", "10");
    ASSERT_NE(m_controller->albumData(), nullptr) << m_shown.join("\n").toStdString();
    ASSERT_EQ(m_controller->albumData()->getProjectName(), "$Untitled_Album");
    const QString folder = m_controller->albumData()->get_LBM_ParentPath();
    // File > Close, "Yes", "Don't Save": the next one replaces it without a question.
    m_answers = {0, 1};
    m_controller->closeAlbum(true);
    ASSERT_EQ(m_controller->albumData(), nullptr) << m_shown.join("\n").toStdString();
    m_shown.clear();
    makeOwnSizeAlbum("$Untitled_Album", "12", "12");
    ASSERT_NE(m_controller->albumData(), nullptr) << m_shown.join("\n").toStdString();
    EXPECT_FALSE(m_shown.contains(replaceQuestion));
    EXPECT_TRUE(m_controller->albumData()->getDescription().startsWith("12.00 X 12.00"))
        << m_controller->albumData()->getDescription().toStdString();
    EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/Recovered Album.xlb")));

    // Left unsaved as a crash leaves it: asked first, and "No" keeps it under a name.
    m_answers = {0, 1};
    m_controller->closeAlbum(true);
    ASSERT_EQ(m_controller->albumData(), nullptr);
    CAlbumSetupState::sharedInstance().forgetUntitledLetGo();
    m_shown.clear();
    makeOwnSizeAlbum("$Untitled_Album", "14", "14");
    ASSERT_NE(m_controller->albumData(), nullptr) << m_shown.join("\n").toStdString();
    EXPECT_EQ(m_shown.count(replaceQuestion), 1) << m_shown.join("\n").toStdString();
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/Recovered Album.xlb")));
    EXPECT_TRUE(m_controller->albumData()->getDescription().startsWith("14.00 X 14.00"));
}

// Untitled albums sit in whichever folder the own-size road was given: letting one go in one
// folder lets no other go. The untitled album a crash left in another folder is asked about,
// and "No" keeps it, its page as it was.
TEST_F(NewAlbumWizard, AnUntitledAlbumLetGoInOneFolderLeavesTheOneInAnotherFolderAskedAbout)
{
    const QString replaceQuestion = FOLMac_Edtr_Alert::text(QStringLiteral("IDS_REPLACE_UNTITLED"));
    const QString other = m_dir.filePath(QStringLiteral("Elsewhere"));
    ASSERT_TRUE(QDir().mkpath(other));
    // Left in the other folder as a crash leaves it: its page written, the album not let go.
    makeOwnSizeAlbum("$Untitled_Album", "10", "10", other);
    ASSERT_NE(m_controller->albumData(), nullptr) << m_shown.join("\n").toStdString();
    ASSERT_EQ(m_controller->albumData()->getNoOfAlbumPages(), 1);
    const QString page = QFileInfo(m_controller->albumData()->getAbsolutePathOfPage(0)).fileName();
    ASSERT_TRUE(QFileInfo::exists(other + QStringLiteral("/$Untitled_Album/") + page));
    m_answers = {0, 1};  // close: "Yes", "Don't Save"
    m_controller->closeAlbum(true);
    ASSERT_EQ(m_controller->albumData(), nullptr);
    CAlbumSetupState::sharedInstance().forgetUntitledLetGo();  // as the next run starts
    FOLThreadPool::shared().waitUntilIdle();  // its thumbnails are written as they go
    QFile written(other + QStringLiteral("/$Untitled_Album/") + page);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray work = written.readAll();
    written.close();
    ASSERT_FALSE(work.isEmpty());

    // The untitled album of the projects folder is made and discarded.
    m_shown.clear();
    makeProductAlbum("Photo Books");
    ASSERT_NE(m_controller->albumData(), nullptr) << m_shown.join("\n").toStdString();
    m_answers = {0, 1};
    m_controller->closeAlbum(true);
    ASSERT_EQ(m_controller->albumData(), nullptr);

    // An own-size album of the default name in the other folder: asked, and "No" keeps it.
    m_shown.clear();
    m_answerTo[replaceQuestion] = 1;
    makeOwnSizeAlbum("$Untitled_Album", "12", "12", other);
    EXPECT_EQ(m_shown.count(replaceQuestion), 1) << m_shown.join("\n").toStdString();
    ASSERT_NE(m_controller->albumData(), nullptr) << m_shown.join("\n").toStdString();
    EXPECT_TRUE(m_controller->albumData()->getDescription().startsWith("12.00 X 12.00"));
    FOLUnarchiver reader;
    const auto kept = reader.unarchiveAlbumForLists(other + QStringLiteral("/Recovered Album.xlb"));
    ASSERT_TRUE(kept) << reader.lastError();
    ASSERT_EQ(kept->getNoOfAlbumPages(), 1);
    QFile recovered(kept->getAbsolutePathOfPage(0));
    EXPECT_EQ(recovered.fileName().toStdString(), (other + QStringLiteral("/Recovered Album/") + page).toStdString());
    ASSERT_TRUE(recovered.open(QIODevice::ReadOnly));
    EXPECT_EQ(recovered.readAll(), work);
}

// A folder that holds an album the user saved into it is asked about on both roads, even
// where the untitled album of that folder was let go; "No" makes nothing and keeps it.
TEST_F(NewAlbumWizard, AnAlbumSavedIntoTheUntitledFolderIsAskedAboutAfterTheUntitledOneWasLetGo)
{
    const QString folderQuestion = FOLMac_Edtr_Alert::text(QStringLiteral("IDS_REPLACE_UNTITLED_FOLDER"));
    const QString projects = QString::fromStdString((m_app / "Projects").string());
    const QString untitled = projects + QStringLiteral("/$Untitled_Album");
    const QString saved = untitled + QStringLiteral("/Mine.xlb");
    const QByteArray mine("<album name=\"Mine\"/>\n");
    const std::function<void()> roads[] = {
        [this] { makeProductAlbum("Photo Books"); },
        [this, &projects] { makeOwnSizeAlbum("$Untitled_Album", "10", "10", projects); },
    };
    for (size_t road = 0; road < std::size(roads); ++road) {
        SCOPED_TRACE(road == 0 ? "product" : "own size");
        m_shown.clear();
        makeProductAlbum("Photo Books");
        ASSERT_NE(m_controller->albumData(), nullptr) << m_shown.join("\n").toStdString();
        m_answers = {0, 1};  // close: "Yes", "Don't Save"
        m_controller->closeAlbum(true);
        ASSERT_EQ(m_controller->albumData(), nullptr);
        QFile file(saved);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(mine);
        file.close();

        m_shown.clear();
        m_answerTo[folderQuestion] = 1;  // "No"
        roads[road]();
        EXPECT_EQ(m_shown.count(folderQuestion), 1) << m_shown.join("\n").toStdString();
        EXPECT_TRUE(noAlbumMade());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), mine);
        file.close();
        ASSERT_TRUE(QFile::remove(saved));
    }
}

// A crash may leave the untitled album's file with its folder gone: kept, the file alone
// becomes the recovered album, and the new album is made.
TEST_F(NewAlbumWizard, AnUntitledAlbumFileWithoutItsFolderIsKeptUnderAName)
{
    const QString folder = QString::fromStdString((m_app / "Projects").string());
    makeOwnSizeAlbum("$Untitled_Album", "10", "10", folder);
    ASSERT_NE(m_controller->albumData(), nullptr) << m_shown.join("\n").toStdString();
    m_answers = {0, 1};  // close: "Yes", "Don't Save"
    m_controller->closeAlbum(true);
    ASSERT_EQ(m_controller->albumData(), nullptr);
    CAlbumSetupState::sharedInstance().forgetUntitledLetGo();  // as the next run starts
    FOLThreadPool::shared().waitUntilIdle();  // its thumbnails are written as they go
    ASSERT_TRUE(QDir(folder + QStringLiteral("/$Untitled_Album")).removeRecursively());
    ASSERT_TRUE(QFileInfo::exists(folder + QStringLiteral("/$Untitled_Album.xlb")));

    m_shown.clear();
    const QString replaceQuestion = FOLMac_Edtr_Alert::text(QStringLiteral("IDS_REPLACE_UNTITLED"));
    m_answerTo[replaceQuestion] = 1;  // "No": keep it
    makeOwnSizeAlbum("$Untitled_Album", "12", "12", folder);
    ASSERT_NE(m_controller->albumData(), nullptr) << m_shown.join("\n").toStdString();
    EXPECT_TRUE(m_controller->albumData()->getDescription().startsWith("12.00 X 12.00"));
    // Asked, then told where the left album is kept.
    ASSERT_EQ(m_shown.count(replaceQuestion), 1) << m_shown.join("\n").toStdString();
    EXPECT_TRUE(m_shown.last().contains("Recovered Album")) << m_shown.last().toStdString();
    FOLUnarchiver reader;
    const auto kept = reader.unarchiveAlbumForLists(folder + QStringLiteral("/Recovered Album.xlb"));
    ASSERT_TRUE(kept) << reader.lastError();
    EXPECT_EQ(kept->getProjectName().toStdString(), "Recovered Album");
    EXPECT_TRUE(FOLAlbumNamesInFolder(folder).contains("Recovered Album"));
}

// The album folder's chooser is the programs' shared one: after another dialog chose a file in
// it, it comes up for folders, with its own title and the path field's folder and nothing
// chosen, and Return takes the folder typed.
TEST_F(NewAlbumWizard, TheAlbumFolderChooserStartsCleanAfterAnotherDialogsFile)
{
    QTemporaryDir elsewhere;
    const QString backup = elsewhere.filePath("Trip.dat");
    QFile(backup).open(QIODevice::WriteOnly);
    FOL_Mac_OpenPanel* panel = FOL_Mac_OpenPanel::sharedOpenPanel();
    panel->setCanChooseFiles(true);
    panel->setCanChooseDirectories(false);
    ChooserSeen seen;
    workSharedChooser(seen, backup);
    ASSERT_EQ(panel->runModalForDirectory(elsewhere.path(), QString(), {"dat"}), 1);
    ASSERT_EQ(panel->filename(), backup);

    const QString albums = m_dir.filePath("Albums");
    ASSERT_TRUE(QDir().mkpath(albums + "/Summer"));
    runNew([&](DlgAlbumPageController& wizard) {
        wizard.otlPopCategory->setCurrentIndex(wizard.otlPopCategory->findText("Your own size"));
        wizard.selProductCat("Your own size");
        wizard.m_txtPath->setText(albums);
        QPushButton* browse = nullptr;
        for (QPushButton* b : wizard.m_userDefinedView->findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("…"))
                browse = b;
        ASSERT_TRUE(browse);
        workSharedChooser(seen, albums + "/Summer");
        browse->click();
        ASSERT_TRUE(seen.shown);
        EXPECT_EQ(seen.title.toStdString(), FOLMac_Edtr_Alert::text("Open").toStdString());
        EXPECT_EQ(seen.mode, QFileDialog::Directory);
        EXPECT_EQ(seen.folder.toStdString(), albums.toStdString());
        EXPECT_EQ(seen.name.toStdString(), std::string());
        EXPECT_EQ(wizard.m_txtPath->text().toStdString(), (albums + "/Summer").toStdString());
    });
}

namespace {
// A window whose title names the album and its description, as a page window's does.
struct AlbumTitledWindow : QWidget, FOLAlbumTitleRole {
    int told = 0;
    void albumTitleChanged() override { ++told; }
};
} // namespace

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
    AlbumTitledWindow titled;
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
    // Windows titled with the album's description (the page windows) title themselves afresh.
    EXPECT_EQ(titled.told, 1);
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

namespace {

// The locked photo placeholders a cameo cover puts under its windows.
std::vector<const CPaintPhoto*> cameoPlaceholders(const FOLDocument& page)
{
    std::vector<const CPaintPhoto*> found;
    for (const auto& object : page.getObjects())
        if (const auto* photo = dynamic_cast<const CPaintPhoto*>(object.get()); photo && photo->m_bLock)
            found.push_back(photo);
    return found;
}

// The cameo picture laid over the page, or null.
const CDisplaySides* cameoOverlay(const FOLDocument& page)
{
    for (const auto& side : page.displaySides())
        if (side->getfillPattern() && side->getfillPattern()->getFillPatternType() == 3)
            return side.get();
    return nullptr;
}

} // namespace

TEST_F(NewAlbumWizard, CameoCoverAlbumHasPlaceholdersUnderItsWindowsThroughSaveAndReopen)
{
    makeProductAlbum("Cameo Photo Books", [](DlgAlbumPageController& wizard) {
        EXPECT_EQ(wizard.otltxtCoverType->text(), "Cameo Cutouts");
        EXPECT_EQ(wizard.otlNoOfPages->currentText(), "12");
        EXPECT_TRUE(wizard.otlwCtypenoofpage->isVisibleTo(&wizard));
        // The photo books' buttons have left the list: only the cameo book's is shown.
        int shown = 0;
        for (const QPushButton* button : wizard.centerView->findChildren<QPushButton*>())
            shown += button->isVisibleTo(&wizard) ? 1 : 0;
        EXPECT_EQ(shown, 1);
        EXPECT_FALSE(wizard.otlFirstImageView->pixmap().isNull()) << "the product picture is shown";
        wizard.grab().save(grabPath("wizard-cameo"));
    });
    ASSERT_TRUE(m_shown.isEmpty()) << m_shown.join("\n").toStdString();
    CAlbumManager* album = m_controller->albumData();
    ASSERT_NE(album, nullptr);
    EXPECT_FALSE(album->hasCoverPage()) << "a cut-out cover is printed on the first page";
    EXPECT_EQ(album->getNoOfAlbumPages(), 12);

    // A 20 x 20 cm page at 300 DPI (2362 pixels) under a 1000 x 1000 picture whose windows
    // are 480 x 300 at (120, 140) and 220 x 440 at (660, 420); every window grows by the
    // cover's margins (0 in the catalogue: 12 pixels each side).
    const auto checkFirstPage = [](const FOLDocument& page) {
        ASSERT_EQ(page.getCanvasData()->getWidth(), 2362);
        const auto placeholders = cameoPlaceholders(page);
        ASSERT_EQ(placeholders.size(), 2u);
        struct Expected { const char* file; float x, y, w, h; };
        const Expected expected[] = {{"H.jpg", -910, -863, 1157.76f, 732.6f}, {"V.jpg", 365, -201, 543.64f, 1063.28f}};
        for (const Expected& e : expected) {
            const auto it = std::find_if(placeholders.begin(), placeholders.end(), [&](const CPaintPhoto* p) {
                return QString::fromStdString(p->getPhotoFileName()).endsWith(QLatin1Char('/') + QLatin1String(e.file));
            });
            ASSERT_NE(it, placeholders.end()) << e.file;
            const FOLRect r = (*it)->getPosition();
            EXPECT_NEAR(r.origin.x, e.x, 3) << e.file;
            EXPECT_NEAR(r.origin.y, e.y, 3) << e.file;
            EXPECT_NEAR(r.size.width, e.w, 3) << e.file;
            EXPECT_NEAR(r.size.height, e.h, 3) << e.file;
        }
        const CDisplaySides* overlay = cameoOverlay(page);
        ASSERT_NE(overlay, nullptr);
        EXPECT_EQ(overlay->getfillPattern()->getFillPattFileName(), "cameo7.png");
    };
    {
        SCOPED_TRACE("as made");
        checkFirstPage(*pageFile(*album, 0));
        const auto second = pageFile(*album, 1);
        EXPECT_TRUE(cameoPlaceholders(*second).empty());
        EXPECT_EQ(cameoOverlay(*second), nullptr);
    }

    const QString file = saveAs("Cameo");
    album = reopen(file);
    ASSERT_NE(album, nullptr);
    EXPECT_EQ(CAlbumConfigData::sharedInstance().GetCoverType(), 5);
    EXPECT_EQ(CAlbumConfigData::sharedInstance().GetProductMode(), 4);
    FOLDocument* first = pageInFront();
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(album->getIndex(first), 0);
    {
        SCOPED_TRACE("reopened");
        checkFirstPage(*first);  // opening adds no second set
    }
}

TEST_F(NewAlbumWizard, ParentAlbumTakesTheScaledPagesOfItsSourceAlbum)
{
    // The source: the square photo book with its hard cover, which the parent product binds.
    makeProductAlbum("Photo Books", [](DlgAlbumPageController& wizard) {
        EXPECT_EQ(wizard.otlType->currentIndex(), 0);  // the hard cover
    });
    ASSERT_TRUE(m_shown.isEmpty()) << m_shown.join("\n").toStdString();
    CAlbumManager* source = m_controller->albumData();
    ASSERT_NE(source, nullptr);
    EXPECT_TRUE(source->hasParentAlbum());
    FOLDocument* cover = pageInFront();
    ASSERT_TRUE(cover && source->getIndex(cover) == 0);
    cover->Add(std::make_shared<CPaintShape>(FOLMakeRect(-600, -300, 1200, 600), false), false);
    cover->updateChangeCount(FOLDocument::kChangeDone);
    FOLDocument* spread = openedPage(1);
    ASSERT_NE(spread, nullptr);
    ASSERT_EQ(spread->getCanvasData()->getWidth(), 3543);
    spread->Add(std::make_shared<CPaintShape>(FOLMakeRect(-1000, -400, 2000, 800), false), false);
    spread->updateChangeCount(FOLDocument::kChangeDone);
    FOLDocument* next = openedPage(2);
    ASSERT_NE(next, nullptr);
    next->Add(std::make_shared<CPaintShape>(FOLMakeRect(0, 0, 300, 300), false), false);
    next->updateChangeCount(FOLDocument::kChangeDone);
    const int sourceCoverWidth = cover->getCanvasData()->getWidth();
    const QString sourceFile = saveAs("Holiday");
    ASSERT_FALSE(pageFile(*source, 1)->getObjects().empty());

    // The order basket's parent-album command (the controller's onShowParentAlbum).
    m_controller->m_parentAlbumMode = true;
    m_controller->m_sBackupProjectPath = sourceFile;
    auto ran = std::make_shared<bool>(false);
    QTimer::singleShot(0, [this, ran] {
        if (!m_wizard->isVisible())
            return;  // the command did not run the wizard
        *ran = true;
        DlgAlbumPageController& wizard = *m_wizard;
        EXPECT_EQ(wizard.otlPopCategory->count(), 1);
        EXPECT_EQ(wizard.otlPopCategory->currentText(), "Parent Albums");
        EXPECT_EQ(wizard.SelectedConfigs, QStringList({"Config0"}));
        EXPECT_EQ(wizard.otlNoOfPages->currentText(), "20") << "the source album's page count";
        EXPECT_FALSE(wizard.otlNoOfPages->isVisibleTo(&wizard));
        EXPECT_FALSE(wizard.otlwCtypenoofpage->isVisibleTo(&wizard));
        EXPECT_FALSE(wizard.otlOpenAlbum->isVisibleTo(&wizard));
        EXPECT_TRUE(wizard.otlNext->isEnabled());
        wizard.grab().save(grabPath("wizard-parent-album"));
        wizard.otlNext->click();
        if (wizard.isVisible())
            wizard.reject();
    });
    FOLShowParentAlbumCommand(*m_controller);
    QCoreApplication::processEvents();
    ASSERT_TRUE(*ran);
    // Save As took the untitled album's folder with it: nothing is asked.
    ASSERT_TRUE(m_shown.isEmpty()) << m_shown.join("\n").toStdString();
    EXPECT_FALSE(m_controller->m_parentAlbumMode);
    EXPECT_EQ(m_controller->backupAlbumData(), nullptr);
    CAlbumManager* parent = m_controller->albumData();
    ASSERT_NE(parent, nullptr);
    EXPECT_EQ(parent->getProjectName(), "$Untitled_Album");
    EXPECT_EQ(parent->getNoOfAlbumPages(), 11);  // ten spreads and the cover
    EXPECT_FALSE(parent->hasParentAlbum());
    EXPECT_EQ(CAlbumConfigData::sharedInstance().GetProductMode(), 7);
    EXPECT_EQ(m_controller->documentController().documentCount(), 1);

    // 15 x 15 cm spreads (1772 pixels) from 30 x 30 cm ones (3543): every object about halved.
    const double half = 1772.0 / 3543.0;
    const auto checkPages = [&](const CAlbumManager& album) {
        const auto page1 = pageFile(album, 1);
        ASSERT_EQ(page1->getCanvasData()->getWidth(), 1772);
        ASSERT_EQ(page1->getObjects().size(), 1u);
        const FOLRect r = page1->getObjects().front()->getPosition();
        EXPECT_NEAR(r.size.width, 2000 * half, 2);
        EXPECT_NEAR(r.size.height, 800 * half, 2);
        EXPECT_NEAR(r.origin.x, -1000 * half, 2);
        EXPECT_NEAR(r.origin.y, -400 * half, 2);
        EXPECT_EQ(pageFile(album, 2)->getObjects().size(), 1u);
        EXPECT_TRUE(pageFile(album, 3)->getObjects().empty());
        // The covers are of one type: the source cover's content goes onto the new cover.
        const auto coverPage = pageFile(album, 0);
        ASSERT_EQ(coverPage->getObjects().size(), 1u);
        const double coverRatio = double(coverPage->getCanvasData()->getWidth()) / sourceCoverWidth;
        EXPECT_NEAR(coverPage->getObjects().front()->getPosition().size.width, 1200 * coverRatio, 2);
    };
    {
        SCOPED_TRACE("as made");
        checkPages(*parent);
    }
    const QString file = saveAs("Holiday small");
    parent = reopen(file);
    ASSERT_NE(parent, nullptr);
    EXPECT_EQ(CAlbumConfigData::sharedInstance().GetProductMode(), 7);
    EXPECT_EQ(parent->getNoOfAlbumPages(), 11);
    {
        SCOPED_TRACE("reopened");
        checkPages(*parent);
    }
    // The source album is as it was.
    FOLUnarchiver reader;
    const auto again = reader.unarchiveAlbumForLists(sourceFile);
    ASSERT_TRUE(again);
    EXPECT_EQ(pageFile(*again, 1)->getCanvasData()->getWidth(), 3543);
}

TEST_F(NewAlbumWizard, ParentAlbumOfTheBundledDemoAlbum)
{
    // The demo album is the lab's demo photo book with its soft cover (no cover page), which
    // the lab binds into a parent album.
    const QString demo = QString::fromStdString((m_app / "Demo Album" / "Demo.xlb").string());
    const QString demoPages = QString::fromStdString((m_app / "Demo Album" / "Demo").string());
    std::map<QString, QByteArray> before;
    const auto digests = [&] {
        std::map<QString, QByteArray> found;
        QStringList files = QDir(demoPages).entryList({"*.xpg"}, QDir::Files);
        files << QStringLiteral("../Demo.xlb");
        for (const QString& file : files) {
            QFile f(demoPages + QLatin1Char('/') + file);
            if (f.open(QIODevice::ReadOnly))
                found[file] = f.readAll();
        }
        return found;
    };
    before = digests();
    const auto source = FOLUnarchiver().unarchiveAlbumForLists(demo);
    ASSERT_TRUE(source);
    EXPECT_TRUE(source->hasParentAlbum());
    EXPECT_FALSE(source->hasCoverPage());
    ASSERT_EQ(source->getNoOfAlbumPages(), 3);

    m_controller->m_parentAlbumMode = true;
    m_controller->m_sBackupProjectPath = demo;
    auto ran = std::make_shared<bool>(false);
    QTimer::singleShot(0, [this, ran] {
        if (!m_wizard->isVisible())
            return;
        *ran = true;
        DlgAlbumPageController& wizard = *m_wizard;
        EXPECT_EQ(wizard.otlPopCategory->currentText(), "Parent Albums");
        EXPECT_EQ(wizard.SelectedConfigs, QStringList({"Config1"})) << "the parent of the demo book only";
        EXPECT_EQ(wizard.otlNoOfPages->currentText(), "3");
        EXPECT_EQ(wizard.otlType->currentText(), "Small hard cover");
        EXPECT_FALSE(wizard.otlTxtPrice->text().isEmpty());
        wizard.otlNext->click();
        if (wizard.isVisible())
            wizard.reject();
    });
    FOLShowParentAlbumCommand(*m_controller);
    QCoreApplication::processEvents();
    ASSERT_TRUE(*ran);
    ASSERT_TRUE(m_shown.isEmpty()) << m_shown.join("\n").toStdString();
    CAlbumManager* parent = m_controller->albumData();
    ASSERT_NE(parent, nullptr);
    EXPECT_EQ(CAlbumConfigData::sharedInstance().GetProductMode(), 7);
    // A hard cover of its own and the three pages: the cover stays empty, since the demo
    // book has none; each page takes its demo page at half the size.
    ASSERT_TRUE(parent->hasCoverPage());
    ASSERT_EQ(parent->getNoOfAlbumPages(), 4);
    EXPECT_TRUE(pageFile(*parent, 0)->getObjects().empty());
    for (int i = 1; i <= 3; ++i) {
        SCOPED_TRACE(i);
        const auto page = pageFile(*parent, i);
        const auto from = pageFile(*source, i - 1);
        EXPECT_EQ(page->getCanvasData()->getWidth(), 400);
        EXPECT_EQ(page->getCanvasData()->getHeight(), 300);
        ASSERT_EQ(page->getObjects().size(), from->getObjects().size());
        ASSERT_FALSE(page->getObjects().empty());
        for (size_t o = 0; o < page->getObjects().size(); ++o) {
            const CPaintObj& object = *page->getObjects()[o];
            const FOLRect got = object.getPosition(), was = from->getObjects()[o]->getPosition();
            EXPECT_NEAR(got.origin.x, was.origin.x / 2, 1) << o;
            EXPECT_NEAR(got.origin.y, was.origin.y / 2, 1) << o;
            if (const auto* text = dynamic_cast<const CPaintText*>(&object)) {
                // A text keeps its frame; its letters take half the size.
                EXPECT_FLOAT_EQ(text->getFontSize(),
                                std::trunc(static_cast<const CPaintText&>(*from->getObjects()[o]).getFontSize() / 2))
                    << o;
                continue;
            }
            EXPECT_NEAR(got.size.width, was.size.width / 2, 1) << o;
            EXPECT_NEAR(got.size.height, was.size.height / 2, 1) << o;
        }
    }
    // The spread's right-hand background comes along.
    EXPECT_NE(pageFile(*parent, 1)->getCanvasData()->getShapeObjRight(), nullptr);
    EXPECT_TRUE(digests() == before) << "the demo album is left as it was";
}

TEST_F(NewAlbumWizard, AllPagesSizeChangeReachesPagesOpenedLaterAndStaysAfterReopen)
{
    // A wall calendar: six spreads of 42 x 29.7 cm at 300 DPI, no cover.
    makeProductAlbum("Calendars");
    ASSERT_TRUE(m_shown.isEmpty()) << m_shown.join("\n").toStdString();
    CAlbumManager* album = m_controller->albumData();
    ASSERT_NE(album, nullptr);
    ASSERT_EQ(album->getNoOfAlbumPages(), 6);
    // Opening a page of an unchanged album changes nothing.
    FOLDocument* untouched = openedPage(4);
    ASSERT_NE(untouched, nullptr);
    EXPECT_EQ(untouched->getCanvasData()->getWidth(), 4961);
    EXPECT_EQ(untouched->getCanvasData()->getHeight(), 3508);
    EXPECT_FALSE(untouched->isModified());
    m_controller->documentController().closeDocument(untouched);

    FOLDocument* first = pageInFront();
    ASSERT_TRUE(first && album->getIndex(first) == 0);
    ASSERT_EQ(m_controller->documentController().documentCount(), 1) << "only the first page is open";
    runPageProperties([](DlgAlbumPageController& wizard) {
        EXPECT_EQ(wizard.m_txtWidth->text().toStdString(), "420.03");  // 4961 pixels
        wizard.m_txtWidth->setText("400");
        wizard.m_txtHeight->setText("300");
        wizard.otlNext->click();  // "Yes" to the question
    });
    ASSERT_EQ(first->getCanvasData()->getWidth(), 4724);
    ASSERT_EQ(first->getCanvasData()->getHeight(), 3543);

    // The pages closed during the change are written in the new size at once: an export
    // reads their files.
    EXPECT_EQ(m_controller->getActiveDoc(), first) << "the page in front stays in front";
    for (int index = 1; index < 6; ++index) {
        auto closed = pageFile(*album, index);
        EXPECT_EQ(closed->getCanvasData()->getWidth(), 4724) << index;
        EXPECT_EQ(closed->getCanvasData()->getHeight(), 3543) << index;
    }
    FOLDocument* third = openedPage(2);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->getCanvasData()->getWidth(), 4724);
    EXPECT_EQ(third->getCanvasData()->getHeight(), 3543);
    EXPECT_FALSE(third->isModified());

    const QString file = saveAs("Wall");
    EXPECT_EQ(pageFile(*m_controller->albumData(), 2)->getCanvasData()->getWidth(), 4724);
    album = reopen(file);
    ASSERT_NE(album, nullptr);
    // Page 3 was saved in the new size; page 5 never was, and takes it when it opens.
    for (int index : {2, 4}) {
        FOLDocument* page = openedPage(index);
        ASSERT_NE(page, nullptr) << index;
        EXPECT_EQ(page->getCanvasData()->getWidth(), 4724) << index;
        EXPECT_EQ(page->getCanvasData()->getHeight(), 3543) << index;
    }
}
