/*
 * Checks the geometry helpers of CCommonInterface and the answers it draws from a shared
 * application context. The arithmetic tests call static functions with fixed numbers and install
 * no application. The others go through g_CommonInterface(), whose answers depend on the pointer
 * last given to CApplicationContext::setShared. That pointer is shared by the whole process, so
 * the fixture sets it before a test and clears it afterwards, and the test that wants no
 * application clears it itself.
 */
#include "CCommonInterface.h"

#include "CHeadlessApplicationContext.h"
#include "FOLApplicationFolder.h"
#include "FOLImageKeys.h"
#include "FOLStringTable.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <vector>

namespace {

// Installs a headless application for one test and removes it afterwards.
class WithApplication : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        CHeadlessApplicationContext::Options options;
        options.applicationFolder = m_dir.path().toStdString();
        options.profileFolder = options.applicationFolder / "profile";
        m_context = std::make_unique<CHeadlessApplicationContext>(options);
        CApplicationContext::setShared(m_context.get());
    }
    // The fixture still owns the context, since setShared got only a raw pointer. Clearing it
    // here, before the fixture is destroyed, keeps later calls through g_CommonInterface() from
    // reaching a deleted object.
    void TearDown() override { CApplicationContext::setShared(nullptr); }

    // Declared before m_context because members are destroyed in reverse order: the context goes
    // first, while its folder still exists.
    QTemporaryDir m_dir;
    std::unique_ptr<CHeadlessApplicationContext> m_context;
};

// Pixel (x, y) of the picture holds bytes 100 + 10 y + x, then + 1, + 2 (and + 3).
std::unique_ptr<FOLMacCMBitmap> numberedBitmap(int w, int h, int samples, int padding)
{
    const int stride = w * samples + padding;
    // The filler 0xEE (238) lies above the highest pixel byte used here, 100 + 20 + 2 + 3 = 125,
    // so a sample taken from the padding shows up as a mismatch.
    std::vector<uint8_t> bytes(static_cast<size_t>(stride * h), 0xEE);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int s = 0; s < samples; ++s)
                bytes[y * stride + x * samples + s] = static_cast<uint8_t>(100 + 10 * y + x + s);
    auto bitmap = std::make_unique<FOLMacCMBitmap>();
    EXPECT_TRUE(bitmap->createBitmapImageRep(bytes.data(), w, h, 8, samples, samples == 4, stride, samples * 8));
    return bitmap;
}

const uint8_t* pixel(const FOLMacCMBitmap& bitmap, int x, int y)
{
    return bitmap.bitmapData() + y * bitmap.bytesPerRow() + x * bitmap.samplesPerPixel();
}

} // namespace

// The side that is too long for the source ratio is shortened, and the amount removed goes into
// the matching part of cut while the other part becomes 0. For 400 × 200 the ratio is 2, so 300 ×
// 300 becomes 300 × 150 with a cut of (0, 150).
TEST(CommonInterfaceArithmetic, PersistRatioShrinksTheTargetToTheSourceRatio)
{
    struct Case {
        FOLSize source, expectedTarget;
        FOLPoint expectedCut;
    } cases[] = {
        {{400, 200}, {300, 150}, {0, 150}},
        {{200, 400}, {150, 300}, {150, 0}},
        {{200, 200}, {300, 300}, {7, 9}}, // equal ratios: nothing touched
        {{200, 0}, {300, 300}, {7, 9}},   // no ratio: nothing touched
    };
    for (const Case& c : cases) {
        FOLSize target{300, 300};
        // Start values that no computed case yields, so an untouched cut can be told from one set
        // to zero.
        FOLPoint cut{7, 9};
        CCommonInterface::PersistRatio(c.source, target, cut);
        EXPECT_EQ(target, c.expectedTarget) << c.source.width << "x" << c.source.height;
        EXPECT_EQ(cut, c.expectedCut) << c.source.width << "x" << c.source.height;
    }
}

// An oversized photo is fitted to the given percentage of the target. At 40 % the 2000 × 1000
// photo becomes 500 × 0.4 = 200 wide and 100 high, with x = 10 + (500 - 200) / 2 = 160 and y = 20
// + (500 - 100) / 2 = 220. The odd origin (-3, -4) reveals an axis that was left alone.
TEST(CommonInterfaceArithmetic, ResizePhotoFitsAndCentres)
{
    const FOLRect target = FOLMakeRect(10, 20, 500, 500);
    struct Case {
        FOLRect photo;
        int percent;
        FOLRect expected;
    } cases[] = {
        // Width fits exactly, so x stays where the photo was.
        {FOLMakeRect(-3, -4, 2000, 1000), 100, FOLMakeRect(-3, 20 + 125, 500, 250)},
        {FOLMakeRect(-3, -4, 2000, 1000), 40, FOLMakeRect(10 + 150, 20 + 200, 200, 100)},
        // Width first (500 × 1500), then height; height fits, so y stays.
        {FOLMakeRect(-3, -4, 1000, 3000), 100, FOLMakeRect(10 + 250 - 250.f / 3, -4, 500.f / 3, 500)},
        // Above 100 % the second fit must not shrink the width again and again.
        {FOLMakeRect(-3, -4, 2000, 1000), 150, FOLMakeRect(10 - 125, 20 + 62.5f, 750, 375)},
        // A photo that fits is only centred.
        {FOLMakeRect(-3, -4, 100, 50), 40, FOLMakeRect(210, 245, 100, 50)},
    };
    for (const Case& c : cases) {
        const FOLRect r = CCommonInterface::ResizePhoto(target, c.photo, c.percent);
        SCOPED_TRACE(std::to_string(c.photo.size.width) + " at " + std::to_string(c.percent));
        EXPECT_NEAR(r.origin.x, c.expected.origin.x, 0.01);
        EXPECT_NEAR(r.origin.y, c.expected.origin.y, 0.01);
        EXPECT_NEAR(r.size.width, c.expected.size.width, 0.01);
        EXPECT_NEAR(r.size.height, c.expected.size.height, 0.01);
    }
}

// Growing 3 pixels to 6 reads source index x / 3 in integer division, so target columns 0 to 5
// take source columns 0, 0, 0, 1, 1, 1 and column 2 is not reached. This matches a step of (3 - 1)
// / 6, not 3 / 6.
TEST(CommonInterfaceArithmetic, NearestNeighbourNeverSamplesTheLastRowOrColumn)
{
    for (int samples : {3, 4}) {
        SCOPED_TRACE(samples);
        auto source = numberedBitmap(3, 3, samples, 3); // padded rows: the stride must be used
        auto big = CCommonInterface::GetThumbnailImage(6, 6, source.get());
        ASSERT_TRUE(big);
        EXPECT_EQ(big->pixelsWide(), 6);
        EXPECT_EQ(big->pixelsHigh(), 6);
        EXPECT_EQ(big->samplesPerPixel(), samples);
        EXPECT_EQ(big->hasAlpha(), samples == 4);
        EXPECT_EQ(big->bytesPerRow(), 6 * samples);
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 6; ++x)
                for (int s = 0; s < samples; ++s)
                    ASSERT_EQ(pixel(*big, x, y)[s], 100 + 10 * (y / 3) + x / 3 + s) << x << "," << y;

        auto one = CCommonInterface::GetThumbnailImage(1, 1, source.get());
        ASSERT_TRUE(one);
        EXPECT_EQ(pixel(*one, 0, 0)[0], 100);
    }
}

TEST(CommonInterfaceArithmetic, NearestNeighbourRefusesWhatItCannotSample)
{
    auto source = numberedBitmap(3, 3, 3, 0);
    EXPECT_FALSE(CCommonInterface::GetThumbnailImage(6, 6, nullptr));
    EXPECT_FALSE(CCommonInterface::GetThumbnailImage(0, 6, source.get()));
    EXPECT_FALSE(CCommonInterface::GetThumbnailImage(6, -1, source.get()));
    FOLMacCMBitmap empty;
    EXPECT_FALSE(CCommonInterface::GetThumbnailImage(6, 6, &empty));
}

TEST(CommonInterfaceArithmetic, ResampleFastSamplesOneBytePlanes)
{
    const unsigned char source[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    unsigned char target[36] = {};
    CCommonInterface::__resample_fast(source, 3, 3, target, 6, 6);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x)
            EXPECT_EQ(target[y * 6 + x], source[(y / 3) * 3 + x / 3]) << x << "," << y;
    unsigned char one = 0;
    CCommonInterface::__resample_fast(source, 3, 3, &one, 1, 1);
    EXPECT_EQ(one, 1);
}

// Without selection each side grows by 16 at zoom 1, so the width is 40 + 16 + 16 = 72. Handles
// add room on the left and bottom only: 5 at zoom 1 and 10 at zoom 2, where the left edge moves by
// 9.5 + 10 = 19.5 and the width is 40 + 19.5 + 9.5 = 69.
TEST(CommonInterfaceArithmetic, InvalAreaGrowsForZoomAndHandles)
{
    const FOLRect r = FOLMakeRect(100, 50, 40, 30);
    EXPECT_EQ(CCommonInterface::InvalArea(r, 1, false), FOLMakeRect(84, 34, 72, 62));
    // Selected: 21 more on the left and bottom, still 16 on the right and top.
    EXPECT_EQ(CCommonInterface::InvalArea(r, 1, true), FOLMakeRect(79, 29, 77, 67));
    // Zoom 2: handles int(10), growth 2 + 7.5 on every side.
    EXPECT_EQ(CCommonInterface::InvalArea(r, 2, true), FOLMakeRect(80.5f, 30.5f, 69, 59));
    // A zoom of zero is taken as 1 instead of dividing by it.
    EXPECT_EQ(CCommonInterface::InvalArea(r, 0, false), FOLMakeRect(84, 34, 72, 62));
}

// The offset has opposite signs on the two axes: x = -1000 / 2 + 20 = -480, but y = -500 / 2 - 10
// = -260.
TEST(CommonInterfaceArithmetic, ImageOriginIsTwoPercentInFromTheCorner)
{
    EXPECT_EQ(CCommonInterface::ImageOriginFor({1000, 500}), (FOLPoint{-480, -260}));
    EXPECT_EQ(CCommonInterface::ImageOriginFor({0, 0}), (FOLPoint{0, 0}));
}

TEST(CommonInterfaceWithoutApplication, AnswersNoAndDefaults)
{
    CApplicationContext::setShared(nullptr);
    const CCommonInterface& ci = g_CommonInterface();
    EXPECT_FALSE(ci.IsProportionChecked());
    EXPECT_FALSE(ci.IsTemplateMode());
    EXPECT_FALSE(ci.GetModeChangeFlag());
    EXPECT_EQ(ci.GetLMCPassword(), FOLImageKeys::GetImagePassword());
    // Starts at 99 so that the later check for 0 proves a failed lookup still writes the number.
    unsigned long value = 99;
    EXPECT_FALSE(ci.GetPrefrenceInfo("WorkingBitmapSize", &value));
    EXPECT_EQ(value, 0u);
    ci.InvalRect(FOLMakeRect(0, 0, 1, 1), true); // nowhere to go; must not fail
}

// The proportion flag is reported only while an album is open, hence the check on both sides of
// setAlbumOpen.
TEST_F(WithApplication, FlagsComeFromTheApplication)
{
    const CCommonInterface& ci = g_CommonInterface();
    m_context->setProportionChecked(true);
    EXPECT_FALSE(ci.IsProportionChecked()) << "no album open";
    m_context->setAlbumOpen(true);
    EXPECT_TRUE(ci.IsProportionChecked());
    m_context->setTemplateMode(true);
    m_context->setChangeModeForFlip(true);
    EXPECT_TRUE(ci.IsTemplateMode());
    EXPECT_TRUE(ci.GetModeChangeFlag());
}

TEST_F(WithApplication, PasswordIsTheApplicationsWhenItHasOne)
{
    EXPECT_EQ(g_CommonInterface().GetLMCPassword(), FOLImageKeys::GetImagePassword());
    m_context->setImagePassword("Lab12345");
    EXPECT_EQ(g_CommonInterface().GetLMCPassword(), "Lab12345");
}

// A missing text record returns false and leaves the caller's string as it was, so a default can
// be loaded into it beforehand.
TEST_F(WithApplication, PreferenceRecordsRoundTrip)
{
    const CCommonInterface& ci = g_CommonInterface();
    std::string text = "unchanged";
    EXPECT_FALSE(ci.GetPrefrenceInfo("LastFolder", &text));
    EXPECT_EQ(text, "unchanged");
    ci.SetPrefrenceInfo("LastFolder", "/albums/2024");
    EXPECT_TRUE(ci.GetPrefrenceInfo("LastFolder", &text));
    EXPECT_EQ(text, "/albums/2024");

    m_context->setPrefrenceInfo("Count", 42);
    unsigned long value = 0;
    EXPECT_TRUE(ci.GetPrefrenceInfo("Count", &value));
    EXPECT_EQ(value, 42u);
}

// InvalRect takes no zoom argument; the context supplies it, so it is fixed at 1 here to give the
// selected area checked above: x = 100 - 21 = 79, width = 40 + 21 + 16 = 77.
TEST_F(WithApplication, RedrawAskTheViewForTheGrownArea)
{
    m_context->setZoomScale(1);
    g_CommonInterface().InvalRect(FOLMakeRect(100, 50, 40, 30), true);
    const auto rects = m_context->invalidatedRects();
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_EQ(rects[0], FOLMakeRect(79, 29, 77, 67));
}

TEST_F(WithApplication, PlaceholderPathsUseTheLocalisedNames)
{
    FOLSetApplicationFolder(FOL_TEST_APP_DIR); // where the string table is read from
    FOLStringTable::resetShared();
    // The pictures are expected in the context's own application folder, not in the folder from
    // which the localised names are read.
    const std::string folder = m_dir.path().toStdString();
    EXPECT_EQ(g_CommonInterface().Get_H_Dummy_Path(), folder + "/H.jpg");
    EXPECT_EQ(g_CommonInterface().Get_V_Dummy_Path(), folder + "/V.jpg");
}
