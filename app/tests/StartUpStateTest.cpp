// What start-up and the opening of an album leave for the rest of the program: the
// application mode, the catalogue's currency position, the user-defined-size flag, and
// the project information of the demo album.
#include "support/AppTestSupport.h"

#include "CAlbumManager.h"
#include "CAlbumSetupState.h"
#include "CCommonInterface.h"
#include "FOLApplicationFolder.h"
#include "FOLController.h"
#include "FOLInformationCommands.h"
#include "FOLMac_Edtr_Alert.h"
#include "FOLStringTable.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Each test works on its own copy of the application folder, since some of them rewrite the
// catalogue or add an album, and SetUp replaces the process-wide setup state, which would
// otherwise carry over from the test before.
class StartUpStateTest : public ::testing::Test {
protected:
    // Done once for the suite, because a process can hold only one QApplication at a time.
    static void SetUpTestSuite() { AppTestSupport::guiApplication("StartUpStateTest"); }
    void SetUp() override
    {
        m_app = std::filesystem::path(m_dir.path().toStdString()) / "Folianto";
        AppTestSupport::copyApplicationFolder(m_app);
        FOLSetApplicationFolder(m_app);
        FOLStringTable::resetShared();
        FOLMac_Edtr_Alert::setAnswerer([](const QString&, const QStringList&) { return 0; });
        CAlbumSetupState::sharedInstance() = CAlbumSetupState();
    }
    void TearDown() override
    {
        // The controller goes first, while alerts raised during its closing still get an answer
        // and its folder still exists.
        m_controller.reset();
        FOLMac_Edtr_Alert::setAnswerer({});
    }
    // Uses EXPECT because ASSERT needs a function returning void. make_unique builds the new
    // controller before the old one is released, so a test that starts several resets m_controller
    // in between.
    FOLController& startedController()
    {
        m_controller = std::make_unique<FOLController>(AppTestSupport::controllerOptions(m_app));
        EXPECT_EQ(m_controller->start(), FOLController::StartResult::Running);
        return *m_controller;
    }
    // The catalogue with its Setting element replaced by the text given (nothing: none).
    void setCatalogueSetting(const QString& setting)
    {
        const QString path = QString::fromStdString((m_app / "Config" / "software_config.xml").string());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        QString text = QString::fromUtf8(file.readAll());
        file.close();
        const qsizetype open = text.indexOf(QStringLiteral("<Setting"));
        if (open >= 0) {
            const qsizetype close = text.indexOf(QStringLiteral("</Setting>"), open);
            // Also catches a missing end tag, where indexOf returns -1.
            ASSERT_GT(close, open);
            // The 10 is the length of the end tag, so the element goes together with its tags.
            // Since the old one is removed first, repeated calls replace the setting instead of
            // adding more.
            text.remove(open, close + 10 - open);
        }
        text.replace(QStringLiteral("</software_configuration>"), setting + QStringLiteral("</software_configuration>"));
        // The new text can be shorter than the old, so the file is truncated.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text.toUtf8());
    }
    QString demoAlbum() const { return QString::fromStdString((m_app / "Demo Album" / "Demo.xlb").string()); }

    QTemporaryDir m_dir;
    std::filesystem::path m_app;
    std::unique_ptr<FOLController> m_controller;
};

TEST_F(StartUpStateTest, StartSetsTheApplicationModeAndReadsTheCurrencyPosition)
{
    struct Case {
        QString setting;
        QString position;
        bool behind;
    };
    const Case cases[] = {
        {"<Setting><Curr_Pos>R</Curr_Pos></Setting>", "R", true},
        {"<Setting><Curr_Pos>L</Curr_Pos></Setting>", "L", false},
        {"<Setting><Curr_Pos></Curr_Pos></Setting>", "L", false},  // no text: the default
        {"<Setting><A9001>x</A9001></Setting>", "L", false},
        {"", "L", false},
    };
    for (const Case& c : cases) {
        setCatalogueSetting(c.setting);
        // Without a fresh state the R of the first case could remain, and the L of a later one
        // would prove nothing. The mode is set to 0 for the same reason: the 1 checked below must
        // come from the start.
        CAlbumSetupState::sharedInstance() = CAlbumSetupState();
        CCommonInterface::SetAppMode(0);
        startedController();
        EXPECT_EQ(CAlbumSetupState::sharedInstance().m_strCurrPso, c.position) << c.setting.toStdString();
        EXPECT_EQ(CAlbumSetupState::sharedInstance().currencyBehind(), c.behind);
        EXPECT_EQ(CCommonInterface::GetAppMode(), 1u);
        // Ends this controller before the next round rewrites the catalogue it was started with.
        m_controller.reset();
    }
}

TEST_F(StartUpStateTest, OpeningAnAlbumSetsTheUserDefinedFlagFromItsProductMode)
{
    FOLController& controller = startedController();
    // The demo album is a product of the catalogue (the demo photo book, mode 1); the same
    // album marked mode 5 is one of a user-defined size.
    const std::filesystem::path userDefined = m_app / "Demo Album" / "Own.xlb";
    // An album is a file plus a folder of the same name, so the copy needs its own folder and,
    // below, its own name inside the file.
    std::filesystem::copy(m_app / "Demo Album" / "Demo", m_app / "Demo Album" / "Own",
                          std::filesystem::copy_options::recursive);
    QFile demo(demoAlbum());
    ASSERT_TRUE(demo.open(QIODevice::ReadOnly));
    QString text = QString::fromUtf8(demo.readAll());
    // Makes sure the replacement below finds something; otherwise the copy would silently stay at
    // mode 1.
    ASSERT_TRUE(text.contains(QStringLiteral("<Mode>1</Mode>")));
    text.replace(QStringLiteral("<Mode>1</Mode>"), QStringLiteral("<Mode>5</Mode>"));
    text.replace(QStringLiteral("<Name>Demo</Name>"), QStringLiteral("<Name>Own</Name>"));
    QFile own(QString::fromStdString(userDefined.string()));
    ASSERT_TRUE(own.open(QIODevice::WriteOnly));
    own.write(text.toUtf8());
    // The file object lives on, so it is closed here to have the whole text on disk before the
    // controller opens it.
    own.close();

    // The user-defined album comes first: the flag goes from false to true and must then return to
    // false, so opening has to write it both ways, not only set it.
    ASSERT_TRUE(controller.openAlbumFile(QString::fromStdString(userDefined.string())));
    EXPECT_TRUE(CAlbumSetupState::sharedInstance().m_blUserDefined);
    ASSERT_TRUE(controller.openAlbumFile(demoAlbum()));
    EXPECT_FALSE(CAlbumSetupState::sharedInstance().m_blUserDefined);
}

TEST_F(StartUpStateTest, DemoAlbumInformationNamesItsPhotosAndPageSize)
{
    FOLController& controller = startedController();
    ASSERT_TRUE(controller.openAlbumFile(demoAlbum()));
    // albumData() returns a pointer that is dereferenced here, which is why opening the album is
    // asserted first.
    const FOLProjectInfoTexts info = projectInformation(*controller.albumData());
    EXPECT_EQ(info.name, "Demo");
    EXPECT_EQ(info.pages, "3");
    EXPECT_EQ(info.photos, "3") << "three photos; the clip-art, mask and frame are not photos";
    // The fields are finished display texts, so the two decimals and the unit are part of what is
    // checked.
    EXPECT_EQ(info.dimensions, "800.00 X 600.00 - Pixels");
    EXPECT_EQ(info.dpi, "100");
    // Every file the pages use is in the album's used-file list: the pictures of the
    // application folder it lies in.
    for (const char* used : {"Pictures/photo1.jpg", "Oval mask.png", "Gold frame.png"})
        EXPECT_TRUE(controller.albumData()->isFileUsedInAlbum(QString::fromStdString((m_app / "Demo Album" / used).string())))
            << used;
}

} // namespace
