#include "CHeadlessApplicationContext.h"
#include "CPaintPhoto.h"
#include "FOLApplicationFolder.h"
#include "FOLCanvasDrawing.h"
#include "FOLMacCMBitmap.h"
#include "FOLStringTable.h"

#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace FOLCanvasDrawing;

namespace {
// A photo of a picture file of that many pixels in a frame of w x h; its working copy is a
// quarter of the picture's side.
std::shared_ptr<CPaintPhoto> photoOf(int pixelsWide, int pixelsHigh, float w, float h)
{
    static QTemporaryDir folder;
    auto photo = std::make_shared<CPaintPhoto>(FOLMakeRect(-w / 2, -h / 2, w, h));
    if (pixelsWide > 0) {
        const QString file = folder.filePath(QStringLiteral("%1x%2.png").arg(pixelsWide).arg(pixelsHigh));
        if (!QFileInfo::exists(file))
            EXPECT_TRUE(QImage(pixelsWide, pixelsHigh, QImage::Format_RGB32).save(file));
        photo->setPhotoFileName(file.toStdString());
        auto bitmap = std::make_shared<FOLMacCMBitmap>();
        EXPECT_TRUE(bitmap->initWithGeometry(nullptr, pixelsWide / 4, pixelsHigh / 4, 8, 3, false, pixelsWide / 4 * 3, 24));
        photo->setBmpImage(bitmap);
    }
    return photo;
}
} // namespace

TEST(PixelQuality, TableOfEnlargements)
{
    // A picture with as many pixels as its frame is Q 300; the same picture in frames two,
    // three and four times as large falls to 75, 33 and 18.
    struct Case {
        float factor;
        int q, level;
        Warning warning;
    } cases[] = {
        {1, 300, 1, Warning::None},
        {2, 75, 3, Warning::None},
        {3, 33, 4, Warning::Orange},
        {4, 18, 5, Warning::Red},
    };
    for (const Case& c : cases) {
        const auto photo = photoOf(400, 200, 400 * c.factor, 200 * c.factor);
        const std::optional<int> q = qualityOf(*photo);
        ASSERT_TRUE(q);
        EXPECT_EQ(*q, c.q) << c.factor;
        EXPECT_EQ(qualityLevel(*q), c.level);
        EXPECT_EQ(warningFor(*q), c.warning);
    }
}

TEST(PixelQuality, LevelBoundaries)
{
    struct Case {
        int q;
        std::optional<int> level;
        Warning warning;
    } cases[] = {
        {255, 1, Warning::None}, {254, 2, Warning::None}, {128, 2, Warning::None}, {127, 3, Warning::None},
        {65, 3, Warning::None},  {64, 4, Warning::Orange}, {33, 4, Warning::Orange}, {32, 5, Warning::Red},
        {0, 5, Warning::Red},    {-1, std::nullopt, Warning::None},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(qualityLevel(c.q), c.level) << c.q;
        EXPECT_EQ(warningFor(c.q), c.warning) << c.q;
    }
    EXPECT_EQ(warningToolTip(Warning::Orange), "There could be loss of quality in the finished print");
    EXPECT_EQ(warningToolTip(Warning::Red), "The Photo is not suitable for the required format");
}

TEST(PixelQuality, PixelsNotPointsAndZeroSizesGuarded)
{
    // A bitmap of 300 dpi has a point size of a quarter of its pixels: the pixels count.
    const auto photo = photoOf(400, 400, 400, 400);
    photo->m_pBmpImage->setSize(24, 24);
    EXPECT_EQ(qualityOf(*photo), 300);
    // A cropped photo shows its window: half of each side of the picture.
    photo->m_iShape = 1;
    photo->m_structImgInfo.m_nImageSize = FOLSize{400, 400};
    photo->m_rcShapeRect = FOLMakeRect(100, 100, 200, 200);
    EXPECT_EQ(qualityOf(*photo), 75);
    // Without a bitmap Q is 0 (red sign); a frame of no area has no quality at all.
    EXPECT_EQ(qualityOf(*photoOf(0, 0, 400, 400)), 0);
    EXPECT_FALSE(qualityOf(*photoOf(100, 100, 0.5f, 400)));
    EXPECT_FALSE(qualityOf(*photoOf(0, 0, 400, 0)));
    EXPECT_FALSE(qualityValue(10, 10, 0, 0));
    // Frame sides are truncated before dividing.
    EXPECT_EQ(qualityValue(400, 400, 400.9f, 400.9f), 300);
}

TEST(Caption, ProjectCutAtFiftyCharacters)
{
    const QString sixty(60, QLatin1Char('x'));
    EXPECT_EQ(caption(sixty, "Page 001", "8 x 10"), QString(50, QLatin1Char('x')) + "... : Page 001 -- 8 x 10");
    EXPECT_EQ(caption("Trip", "Page 002", "A4"), "Trip : Page 002 -- A4");
    const QString fifty(50, QLatin1Char('y'));
    EXPECT_EQ(caption(fifty, "P", "D"), fifty + " : P -- D");
}

TEST(Placeholders, ThePlaceholderPicturesOfTheApplicationFolder)
{
    FOLSetApplicationFolder(FOL_TEST_APP_DIR);
    FOLStringTable::resetShared();
    CHeadlessApplicationContext context{{.applicationFolder = FOL_TEST_APP_DIR}};
    CApplicationContext::setShared(&context);
    const std::string h = (std::filesystem::path(FOL_TEST_APP_DIR) / "H.jpg").string();
    auto photo = std::make_shared<CPaintPhoto>(FOLMakeRect(0, 0, 10, 10));
    photo->setPhotoFileName(h);
    EXPECT_TRUE(isPlaceholder(*photo));
    QString upper = QString::fromStdString(h);
    upper.replace("H.jpg", "h.JPG");
    photo->setPhotoFileName(upper.toStdString());
    EXPECT_TRUE(isPlaceholder(*photo));
    photo->m_nPaintImg = 1;  // clip-art showing the same file is not a placeholder
    EXPECT_FALSE(isPlaceholder(*photo));
    photo->m_nPaintImg = 0;
    photo->setPhotoFileName("/elsewhere/H.jpg");
    EXPECT_FALSE(isPlaceholder(*photo));
    CApplicationContext::setShared(nullptr);
}
