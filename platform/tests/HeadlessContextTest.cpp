/*
 * Tests the application context that serves model code without a window: its starting state, its
 * setters, its preference map, its list of redraw requests and its stored profile. Each test gets
 * a folder of its own from the fixture and builds its context from options(), so no state passes
 * from one test to the next. The profile test also changes an environment variable of the whole
 * process and has to put it back.
 */
#include "CHeadlessApplicationContext.h"

#include <QColor>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

class HeadlessContextTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The folder bears the name of the running test, so tests do not share files.
        m_folder = fs::path(FOL_TEST_APP_DIR) / "Temp" / ("headless-" + std::string(
            ::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Emptying the folder first matters when an earlier run ended before TearDown and left a
        // profile behind, which would change the defaults read here.
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
    }
    void TearDown() override { fs::remove_all(m_folder); }

    // The profile goes below the test folder, which keeps the user's own profile out of the tests.
    // profileKey is a callable, not a string.
    CHeadlessApplicationContext::Options options() const
    {
        return {.applicationFolder = m_folder, .profileFolder = m_folder / "Profile",
                .profileKey = [] { return std::string("1001Lab"); },
                .imagePassword = "secret"};
    }

    fs::path m_folder;
};

TEST_F(HeadlessContextTest, StartsWithoutDocumentOrRunningWork)
{
    CHeadlessApplicationContext context(options());
    EXPECT_EQ(context.getApplicationPath(), m_folder);
    EXPECT_EQ(context.GetLMCPassword(), "secret");
    EXPECT_FALSE(context.isExportRunning());
    EXPECT_FALSE(context.isPageSizeExport());
    EXPECT_FALSE(context.isTemplateMode());
    EXPECT_FALSE(context.isChangeModeForFlip());
    EXPECT_FALSE(context.isAlbumOpen());
    EXPECT_EQ(context.currentAlbumIndex(), 0);
    EXPECT_FALSE(context.hasCoverPage());
    EXPECT_FALSE(context.isProportionChecked());
    EXPECT_EQ(context.currentCanvas(), nullptr);
    EXPECT_EQ(context.zoomScale(), 1.0f);
    EXPECT_EQ(context.editMode(), 0);
    EXPECT_FALSE(context.isViewActive());
    // A null object is a permitted question and counts as not selected.
    EXPECT_FALSE(context.isSelected(nullptr));
    EXPECT_TRUE(context.invalidatedRects().empty());
}

TEST_F(HeadlessContextTest, DefaultEffectColoursAreStored)
{
    CHeadlessApplicationContext context(options());
    struct Case {
        const char* key;
        float r, g, b;
    };
    for (const Case& c : {Case{"DefaultInsideOutlineColor", 1, 0, 0}, Case{"DefaultCenterOutlineColor", 0, 0, 1},
                          Case{"DefaultOutsideOutlineColor", 0, 0, 0}, Case{"DefaultColorInnerGlow", 0, 0, 1},
                          Case{"DefaultColorOuterGlow", 1, 0, 0}, Case{"DefaultColorForShadow", 0, 0, 0}}) {
        QVariant value = context.getPrefrenceInfo(c.key);
        // The type is checked before the value because QVariant also converts from other types: a
        // colour name stored as a string would still give a QColor below.
        ASSERT_EQ(value.typeId(), QMetaType::QColor) << c.key;
        QColor color = value.value<QColor>();
        EXPECT_EQ(color.spec(), QColor::Rgb) << c.key;
        EXPECT_FLOAT_EQ(color.redF(), c.r) << c.key;
        EXPECT_FLOAT_EQ(color.greenF(), c.g) << c.key;
        EXPECT_FLOAT_EQ(color.blueF(), c.b) << c.key;
        EXPECT_FLOAT_EQ(color.alphaF(), 1.0f) << c.key;
    }
    // A key that was not stored gives an invalid QVariant, so callers can tell it from a stored
    // black or zero.
    EXPECT_FALSE(context.getPrefrenceInfo("PreviousColorInnerGlow").isValid());
}

TEST_F(HeadlessContextTest, PreferenceMapStoresAndReplaces)
{
    CHeadlessApplicationContext context(options());
    context.setPrefrenceInfo("PrevFillModeForSHAPES", 2);
    context.setPrefrenceInfo("PrevFillModeForSHAPES", 1);
    // The built-in default colours live in the same map, so this replaces the black that the
    // context starts with.
    context.setPrefrenceInfo("DefaultColorForShadow", QColor(Qt::green));
    EXPECT_EQ(context.getPrefrenceInfo("PrevFillModeForSHAPES").toInt(), 1);
    EXPECT_EQ(context.getPrefrenceInfo("DefaultColorForShadow").value<QColor>(), QColor(Qt::green));
}

TEST_F(HeadlessContextTest, SettersChangeWhatModelCodeSees)
{
    CHeadlessApplicationContext context(options());
    context.setExportRunning(true);
    context.setPageSizeExport(true);
    context.setTemplateMode(true);
    context.setChangeModeForFlip(true);
    context.setAlbumOpen(true);
    context.setCurrentAlbumIndex(5);
    context.setCoverPage(true);
    context.setProportionChecked(true);
    context.setZoomScale(2.5f);
    context.setViewActive(true);
    context.setImagePassword("other");
    // There is no CPaintObj behind this pointer. It serves as a distinct non-null identity, so
    // setSelected and isSelected may compare it but must not dereference it.
    auto* object = reinterpret_cast<const CPaintObj*>(&context);
    context.setSelected(object, true);
    EXPECT_TRUE(context.isExportRunning() && context.isPageSizeExport() && context.isTemplateMode());
    EXPECT_TRUE(context.isChangeModeForFlip() && context.isAlbumOpen() && context.hasCoverPage());
    EXPECT_TRUE(context.isProportionChecked() && context.isViewActive() && context.isSelected(object));
    EXPECT_EQ(context.currentAlbumIndex(), 5);
    EXPECT_EQ(context.zoomScale(), 2.5f);
    EXPECT_EQ(context.GetLMCPassword(), "other");
    context.setSelected(object, false);
    EXPECT_FALSE(context.isSelected(object));
}

TEST_F(HeadlessContextTest, RedrawRequestsAreRecordedInOrder)
{
    CHeadlessApplicationContext context(options());
    // The first rectangle spans -16 to 116 across and -16 to 66 down and so contains the second,
    // yet both must be kept: requests are neither merged nor clipped.
    context.setNeedsDisplayInRect(FOLMakeRect(-16, -16, 132, 82));
    context.setNeedsDisplayInRect(FOLMakeRect(1, 2, 3, 4));
    ASSERT_EQ(context.invalidatedRects().size(), 2u);
    EXPECT_EQ(context.invalidatedRects()[0], FOLMakeRect(-16, -16, 132, 82));
    EXPECT_EQ(context.invalidatedRects()[1], FOLMakeRect(1, 2, 3, 4));
    context.clearInvalidatedRects();
    EXPECT_TRUE(context.invalidatedRects().empty());
}

TEST_F(HeadlessContextTest, BrowseImageFileAnswersOnlyExistingPaths)
{
    CHeadlessApplicationContext context(options());
    std::string photo = (m_folder / "photo 1.jpg").string();
    // The stream is a temporary, so the file is written and closed at the end of this statement,
    // before it is looked up.
    std::ofstream(photo) << "x";
    EXPECT_EQ(context.browseImageFile(photo, 2, FOLSize{}, "Lumio Art", true), photo);
    EXPECT_EQ(context.browseImageFile((m_folder / "gone.jpg").string(), 2, FOLSize{}, "Lumio Art", true), "");
    EXPECT_EQ(context.browseImageFile("", 2, FOLSize{}, "Lumio Art", true), "");
}

// Without a folder of its own the profile lives in the user's configuration folder, so it
// survives the main program emptying "Temp" at start.
TEST_F(HeadlessContextTest, ProfileLivesInTheUsersConfigurationFolderUnlessGiven)
{
    // qgetenv gives an empty value both for an unset and for an empty variable, hence the separate
    // flag that decides how to restore it.
    const QByteArray previous = qgetenv("XDG_CONFIG_HOME");
    const bool hadPrevious = qEnvironmentVariableIsSet("XDG_CONFIG_HOME");
    const fs::path config = m_folder / "config";
    // This has to come before the context is built with an empty profileFolder, as the path is
    // derived from the variable.
    qputenv("XDG_CONFIG_HOME", QByteArray::fromStdString(config.string()));
    auto userProfile = options();
    userProfile.profileFolder.clear();
    fs::create_directories(m_folder / "Temp");
    {
        // The inner scope destroys this context before the second one is built, so the values read
        // later come from the file and not from memory.
        CHeadlessApplicationContext context(userProfile);
        ASSERT_TRUE(context.writeProfileInt("Preferences", "WorkingBitmapSize", 1));
        ASSERT_TRUE(context.writeProfileString("Talbrook", "ConfigPath", "/x y"));
        EXPECT_EQ(context.profileStore().filePath(), config / "Folianto" / "ruv.Folianto.ini");
    }
    fs::remove_all(m_folder / "Temp");
    CHeadlessApplicationContext again(userProfile);
    // The fallback 3 differs from the stored 1, so getting 1 proves that the setting was found.
    EXPECT_EQ(again.getProfileInt("Preferences", "WorkingBitmapSize", 3), 1);
    EXPECT_EQ(again.getProfileString("Talbrook", "ConfigPath", ""), "/x y");

    CHeadlessApplicationContext other(options());
    EXPECT_EQ(other.profileStore().filePath(), m_folder / "Profile" / "ruv.Folianto.ini");
    // A given folder means a separate store: the 1 written above is not seen, and the fallback 3
    // comes back.
    EXPECT_EQ(other.getProfileInt("Preferences", "WorkingBitmapSize", 3), 3);
    // Later tests in the same process would otherwise look for their configuration in a folder
    // that TearDown deletes.
    if (hadPrevious)
        qputenv("XDG_CONFIG_HOME", previous);
    else
        qunsetenv("XDG_CONFIG_HOME");
}

} // namespace
