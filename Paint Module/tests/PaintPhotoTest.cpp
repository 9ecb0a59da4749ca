/*
 * Checks how a photo object turns its file into the bitmap it draws: reduction for export, crops,
 * the turn before a crop, the crop overlay, and what happens when the file is missing or changed.
 * The picture tests save a small generated image into a temporary folder, put a CPaintPhoto on it,
 * load it with getBitmap, true for export and false for the screen copy, and compare single
 * pixels. Crop rectangles count y from the bottom while QImage counts rows from the top, which
 * explains many of the expected numbers. The fixture sets the shared context and the working copy
 * size before a photo is loaded.
 */
#include "CCommonInterface.h"
#include "CExportDetails.h"
#include "CPaintPhoto.h"
#include "CRotationData.h"
#include "CRotationEffectRenderer.h"
#include "CxDefs.h"
#include "CxFile.h"
#include "FOLArchiver.h"
#include "FOLQImageBridge.h"
#include "support/Pictures.h"
#include "support/RecordingContext.h"
#include "support/TestContext.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <filesystem>
#include <map>
#include <utility>

namespace fs = std::filesystem;

namespace {

// Red grows to the right, green downwards as the picture is shown; blue is 0.
QImage rampPicture(int w, int h)
{
    // Colour tells the place: the last column has red 255 and the last row green 255. Width and
    // height must be at least 2, as w - 1 and h - 1 are divisors. At 1200 pixels one level of red
    // spans nearly five columns.
    QImage image(w, h, QImage::Format_RGB888);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixelColor(x, y, QColor(x * 255 / (w - 1), y * 255 / (h - 1), 0));
    return image;
}

// Compares each channel by itself. On a ramp 1200 pixels wide the default of 6 levels allows a
// shift of about 28 pixels, a tolerance of 2 about 9.
bool near(const QColor& a, const QColor& b, int tolerance = 6)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance && std::abs(a.alpha() - b.alpha()) <= tolerance;
}

class PaintPhoto : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        CHeadlessApplicationContext::Options options = TestContextOptions(m_dir);
        m_app = options.applicationFolder;
        m_context = std::make_unique<RecordingContext>(options);
        // Set before the first use of g_ExportDetails below.
        CApplicationContext::setShared(m_context.get());
        // The setting must be in place before SetWorkingImageSize, which gets no argument of its
        // own.
        m_context->writeProfileInt("Preferences", "WorkingBitmapSize", 3);
        g_ExportDetails().SetWorkingImageSize();
    }
    // Runs before the members are destroyed, so the shared pointer never names a dead context.
    void TearDown() override { CApplicationContext::setShared(nullptr); }

    std::string save(const QImage& image, const std::string& name, uint32_t format = 4)
    {
        const std::string path = (fs::path(m_dir.path().toStdString()) / name).string();
        auto bitmap = FOLBitmapFromImage(image);
        // EXPECT and not ASSERT, because ASSERT needs a function that returns void. The path comes
        // back even after a failed save, so the caller's own checks fail next.
        EXPECT_TRUE(bitmap && bitmap->saveImageToFile(path, format, 100));
        return path;
    }

    // The path need not name a real file: the tests of cloning and archiving pass made-up ones and
    // compare values only.
    std::unique_ptr<CPaintPhoto> photo(const std::string& path, const FOLRect& rect)
    {
        auto p = std::make_unique<CPaintPhoto>(rect);
        p->setPhotoFileName(path);
        return p;
    }

    QTemporaryDir m_dir;
    fs::path m_app;
    std::unique_ptr<RecordingContext> m_context;
};

} // namespace

TEST_F(PaintPhoto, ExportReducesOnlyUncroppedImagesFarLargerThanTheirPlace)
{
    // JPEG files are partly reduced while they are decoded: the result is the same size and
    // the same picture, upright.
    const struct {
        // The base of 50 by 37.5 makes 100 by 75 the size for export. 400 x 300 exceeds it and is
        // reduced. 101 x 40 exceeds it in width alone and still becomes 100 x 75, so the result
        // takes the proportions of the base, not those of the file.
        int w, h;
        bool cropped;
        int expectW, expectH;
        bool jpeg;
    } cases[] = {
        {400, 300, false, 100, 75, false},  // more than twice the 50 x 37.5 base: exactly twice it
        {100, 75, false, 100, 75, false},   // exactly twice: left alone
        {101, 40, false, 100, 75, false},   // too wide only
        {400, 300, true, 400, 300, false},  // a cropped photo is never reduced
        {400, 300, false, 100, 75, true},   // a quarter of the file is exactly twice the base
        {800, 600, false, 100, 75, true},   // an eighth is
        {1000, 700, false, 100, 75, true},  // an eighth, then reduced
        {150, 300, false, 100, 75, true},   // no halving covers both sides
        {400, 300, true, 400, 300, true},
    };
    // Filled by the PNG rows, which come first, and read by the JPEG rows with the same width and
    // crop. Widths 800, 1000 and 150 have no PNG partner and skip the comparison.
    std::map<std::pair<int, bool>, double> pngScales;  // by width and crop
    for (const auto& c : cases) {
        const std::string path = c.jpeg ? save(rampPicture(c.w, c.h), "export.jpg", CXIMAGE_FORMAT_JPG)
                                         : save(rampPicture(c.w, c.h), "export.png");
        auto p = photo(path, FOLMakeRect(0, 0, 50, 37.5f));
        if (c.cropped) {
            p->m_iShape = 1;
            // The crop covers the whole file, so the cut itself changes no size and a smaller
            // result could only come from the reduction.
            p->m_rcShapeRect = FOLMakeRect(0, 0, static_cast<float>(c.w), static_cast<float>(c.h));
        }
        ASSERT_TRUE(p->getBitmap(true, 8)) << c.w;
        EXPECT_EQ(p->m_pBmpImage->pixelsWide(), c.expectW) << c.w << "x" << c.h << " jpeg " << c.jpeg;
        EXPECT_EQ(p->m_pBmpImage->pixelsHigh(), c.expectH) << c.w << "x" << c.h << " jpeg " << c.jpeg;
        EXPECT_TRUE(p->m_bExportImg);
        // The scale to the page view's copy counts from the file's size, not the decoded one.
        if (!c.jpeg)
            pngScales[{c.w, c.cropped}] = p->exportToWorkingScale();
        else if (pngScales.count({c.w, c.cropped}))
            EXPECT_DOUBLE_EQ(p->exportToWorkingScale(), (pngScales[{c.w, c.cropped}])) << c.w;
        const QImage picture = pictureOf(*p);
        // A point off both centre lines, so a mirrored picture would show. At 100 x 75 it is 75,
        // 18 with red 193 and green 62; upside down the green would be 192.
        const int x = picture.width() * 3 / 4, y = picture.height() / 4;
        EXPECT_TRUE(near(picture.pixelColor(x, y), QColor(x * 255 / (picture.width() - 1),
                                                          y * 255 / (picture.height() - 1), 0), 8))
            << c.w << "x" << c.h << " jpeg " << c.jpeg;
    }
}

TEST_F(PaintPhoto, ScreenCropCutsTheWorkingCopyAtTheMatchingPlace)
{
    const std::string path = save(rampPicture(1200, 900), "ramp.png");
    auto p = photo(path, FOLMakeRect(0, 0, 300, 200));
    p->m_iShape = 1;
    p->m_rcShapeRect = FOLMakeRect(300, 150, 900, 600);
    ASSERT_TRUE(p->getBitmap(false, 8));
    EXPECT_FALSE(p->m_bExportImg);
    // The size of the file is kept although the screen copy is smaller, and the crop rectangle is
    // given in these file pixels.
    EXPECT_FLOAT_EQ(p->m_structImgInfo.m_nImageSize.width, 1200);
    EXPECT_FLOAT_EQ(p->m_structImgInfo.m_nImageSize.height, 900);
    const QImage cut = pictureOf(*p);
    // The copy is a third of the file, 400 by 300, so a crop of 900 by 600 comes out as 300 by
    // 200.
    ASSERT_EQ(cut.size(), QSize(300, 200));
    // The crop's lower edge lies 150 pixels above the picture's bottom: the cut shows the
    // picture from x 300 and y 150 (from its top) on.
    EXPECT_TRUE(near(cut.pixelColor(0, 0), QColor(300 * 255 / 1199, 150 * 255 / 899, 0)));
    // One pixel of the cut stands for three of the file: column 299 is 300 + 3 * 299 = 1197 and
    // row 199 is 150 + 3 * 199 = 747.
    EXPECT_TRUE(near(cut.pixelColor(299, 199), QColor(1197 * 255 / 1199, 747 * 255 / 899, 0)));
    EXPECT_TRUE(near(cut.pixelColor(150, 100), QColor(750 * 255 / 1199, 450 * 255 / 899, 0)));

    // On export the full file is cut at the crop itself.
    ASSERT_TRUE(p->getBitmap(true, 8));
    const QImage full = pictureOf(*p);
    ASSERT_EQ(full.size(), QSize(900, 600));
    // Nothing is scaled here, so a tighter tolerance applies.
    EXPECT_TRUE(near(full.pixelColor(0, 0), QColor(300 * 255 / 1199, 150 * 255 / 899, 0), 2));
}

TEST_F(PaintPhoto, CropBeyondTheImageIsTransparentAndAWholeCropUncrops)
{
    const std::string path = save(markedPicture(90, 60), "marked.png");
    auto p = photo(path, FOLMakeRect(0, 0, 100, 100));
    p->m_iShape = 1;
    // Covers x from -30 to 60 and y from -30 to 30, counted from the lower left. The image
    // therefore fills columns 30 to 89 and the upper 30 rows of the cut.
    p->m_rcShapeRect = FOLMakeRect(-30, -30, 90, 60);
    ASSERT_TRUE(p->getBitmap(true, 8));
    QImage cut = pictureOf(*p);
    ASSERT_EQ(cut.size(), QSize(90, 60));
    EXPECT_EQ(cut.pixelColor(10, 50).alpha(), 0);   // left of the image
    EXPECT_EQ(cut.pixelColor(50, 10).alpha(), 255); // the image's lower-left part
    EXPECT_EQ(cut.pixelColor(50, 45).alpha(), 0);   // below the image
    EXPECT_EQ(p->m_iShape, 1);

    // The fractions fall away, leaving 90 by 60, the whole image. Such a crop cuts nothing, so
    // m_iShape goes back to 0.
    p->m_rcShapeRect = FOLMakeRect(0, 0, 90.7f, 60.2f);
    ASSERT_TRUE(p->getBitmap(true, 8));
    EXPECT_EQ(p->m_iShape, 0);
    EXPECT_EQ(pictureOf(*p).size(), QSize(90, 60));

    p->m_iShape = 1;
    // Lies wholly outside the 90 by 60 image.
    p->m_rcShapeRect = FOLMakeRect(500, 500, 10, 10);
    ASSERT_TRUE(p->getBitmap(true, 8));
    EXPECT_EQ(pictureOf(*p).size(), QSize(90, 60));  // missed: left uncut
    EXPECT_FALSE(p->cropPhotoBitmap());
}

// Clockwise as shown for a positive angle, as the rotation effect turns an object.
TEST_F(PaintPhoto, RotationBeforeCropTurnsLikeTheRotationEffectAfterTheFlips)
{
    const std::string path = save(markedPicture(80, 40), "turn.png");
    const struct {
        int angle;
        bool flipH;
        QSize size;
        // Where the two marked corners must end up. A quarter turn clockwise takes x, y of the 80
        // by 40 picture to 39 - y, x, so a point at 5, 5 lands at 34, 5, next to the tested 35, 5.
        QPoint red, grey;
    } cases[] = {
        {90, false, {40, 80}, {35, 5}, {5, 75}},   // top-left corner goes to the top-right
        {-90, false, {40, 80}, {5, 75}, {35, 5}},  // ... or, turned the other way, the bottom-left
        {90, true, {40, 80}, {35, 75}, {5, 5}},    // mirrored first: the marked corner was top-right
        {180, false, {80, 40}, {75, 35}, {5, 5}},
    };
    for (const auto& c : cases) {
        auto p = photo(path, FOLMakeRect(0, 0, 40, 80));
        p->m_iShape = 1;
        p->m_iRotateAngelB4Crop = c.angle;
        p->m_iFlipH = c.flipH;
        // As large as the turned picture, so the crop cuts nothing away and the corners show the
        // turn and the flip alone.
        p->m_rcShapeRect = FOLMakeRect(0, 0, static_cast<float>(c.size.width()), static_cast<float>(c.size.height()));
        ASSERT_TRUE(p->getBitmap(true, 8));
        const QImage turned = pictureOf(*p);
        SCOPED_TRACE(testing::Message() << "angle " << c.angle << " flip " << c.flipH);
        ASSERT_EQ(turned.size(), c.size);
        EXPECT_TRUE(near(turned.pixelColor(c.red), QColor(Qt::red), 30));
        EXPECT_TRUE(near(turned.pixelColor(c.grey), QColor(Qt::gray), 30));
    }
    // The rotation effect turns the same picture by the same angle the same way.
    for (const int angle : {90, -90}) {
        CRotationData turn;
        turn.setProperty(PROP_ROTATION_ANGLE, angle);
        FOLRect position = FOLMakeRect(0, 0, 80, 40);
        // Runs the rotation effect on the same picture and looks for the red corner at the points
        // of the first two rows above; a change of direction in one place must be made in the
        // other.
        const QImage effect = pictureOf(CRotationEffectRenderer().applyRotation(
            turn, bitmapOf(markedPicture(80, 40)), position, FOLMakeRect(0, 0, 80, 40)));
        ASSERT_EQ(effect.size(), QSize(40, 80));
        EXPECT_TRUE(near(effect.pixelColor(angle == 90 ? QPoint(35, 5) : QPoint(5, 75)), QColor(Qt::red), 30)) << angle;
    }
}

TEST_F(PaintPhoto, CropRectangleFollowsNewImageSizesAndFlips)
{
    CPaintPhoto p(FOLMakeRect(0, 0, 10, 10));
    // No file is loaded; the size is set by hand because both calls below work from it.
    p.m_structImgInfo.m_nImageSize = FOLSize{1200, 900};
    p.m_rcShapeRect = FOLMakeRect(300, 150, 901, 601);
    // The factor is 400 / 1200 = 300 / 900 = 1/3: x goes from 300 to 100, y from 150 to 50, and
    // the height of 200.33 becomes 200.
    p.resizeCropRect(400, 300);
    EXPECT_FLOAT_EQ(p.m_rcShapeRect.origin.x, 100);
    EXPECT_FLOAT_EQ(p.m_rcShapeRect.origin.y, 50);
    EXPECT_FLOAT_EQ(p.m_rcShapeRect.size.width, 300);  // 300.33 truncated
    EXPECT_FLOAT_EQ(p.m_rcShapeRect.size.height, 200);

    p.m_rcShapeRect = FOLMakeRect(100, 50, 300.5f, 200.5f);
    p.m_iFlipH = true;
    // The new x is the image width less the crop's width and old x: 1200 - 300.5 - 100 = 799.5.
    // The width is cut to 300 after that; cut before, x would be 800.
    p.updateFlippedShapeRect();
    EXPECT_FLOAT_EQ(p.m_rcShapeRect.origin.x, 1200 - 300.5f - 100);
    EXPECT_FLOAT_EQ(p.m_rcShapeRect.size.width, 300);
    EXPECT_FLOAT_EQ(p.m_rcShapeRect.origin.y, 50);
    p.m_iFlipH = false;
    p.m_iFlipV = true;
    // The horizontal flip has left the height at 200.5, so y becomes 900 - 200.5 - 50 = 649.5 and
    // the height is then cut to 200.
    p.updateFlippedShapeRect();
    EXPECT_FLOAT_EQ(p.m_rcShapeRect.origin.y, 900 - 200.5f - 50);
    EXPECT_FLOAT_EQ(p.m_rcShapeRect.size.height, 200);
}

TEST_F(PaintPhoto, PlaceholderGetsTheLargestCentredCropOfItsProportions)
{
    const std::string placeholder = g_CommonInterface().Get_H_Dummy_Path();
    auto bitmap = FOLBitmapFromImage(rampPicture(160, 120));
    ASSERT_TRUE(bitmap->saveImageToFile(placeholder, 3, 90));
    auto p = photo(placeholder, FOLMakeRect(0, 0, 300, 300));
    p->imageDataSerialization();
    // The photo's place is square, so the largest crop of a 160 by 120 picture is 120 by 120, and
    // (160 - 120) / 2 = 20 centres it.
    EXPECT_EQ(p->m_rcShapeRect, FOLMakeRect(20, 0, 120, 120));
    EXPECT_EQ(p->m_iShape, 1);
    EXPECT_TRUE(p->m_blResize);
    EXPECT_TRUE(p->m_bValueChanged);
    EXPECT_FALSE(p->m_pBmpImage);
    ASSERT_TRUE(p->getBitmap(true, 8));
    EXPECT_EQ(pictureOf(*p).size(), QSize(120, 120));

    // A photo with an outline is drawn again; its crop stays.
    auto outlined = photo(save(rampPicture(20, 20), "o.png"), FOLMakeRect(0, 0, 20, 20));
    outlined->setProperty(PROP_OUTER_OUTLINE_SIZE, 3);
    // Lowered first, so that the raised flag is known to come from imageDataSerialization.
    outlined->m_bValueChanged = false;
    outlined->m_bUpdateCrpoRect = true;
    outlined->imageDataSerialization();
    EXPECT_TRUE(outlined->m_bValueChanged);
    EXPECT_FALSE(outlined->m_bUpdateCrpoRect);
}

TEST_F(PaintPhoto, CropOverlayIsClearWhereTheMaskShowsAndMagentaWhereItHides)
{
    // Mask: white left half, black right half.
    QImage mask(90, 60, QImage::Format_RGB888);
    mask.fill(Qt::black);
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 45; ++x)
            mask.setPixelColor(x, y, Qt::white);
    // The overlay is made at a third of the given size: 270 by 180 gives 90 by 60, the size of the
    // mask.
    CPaintPhoto p(FOLMakeRect(0, 0, 270, 180));
    p.setProperty(PROP_ALPHA_MASK_FILE, save(mask, "mask.png"));
    ASSERT_TRUE(p.createCropMaskImage(FOLSize{270, 180}));
    const fs::path overlayPath = CPaintPhoto::cropMaskPath();
    EXPECT_EQ(overlayPath, m_app / "Temp" / "CropMask.tlb");
    auto overlay = FOLMacCMBitmap::fromFile(overlayPath.string(), "");
    ASSERT_TRUE(overlay);
    // Converted to a format without premultiplied alpha, so the colour can be compared exactly.
    // The expected alpha of 153 is 60 percent of 255.
    const QImage picture = FOLImageFromBitmap(*overlay).convertToFormat(QImage::Format_RGBA8888);
    ASSERT_EQ(picture.size(), QSize(90, 60));
    EXPECT_EQ(picture.pixelColor(10, 30).alpha(), 0);
    EXPECT_EQ(picture.pixelColor(80, 30), QColor(255, 0, 255, 153));

    EXPECT_FALSE(p.createCropMaskImage(FOLSize{2, 180}));  // a third of it is no pixel
    // Without a mask or frame there is nothing to make an overlay from.
    CPaintPhoto bare(FOLMakeRect(0, 0, 270, 180));
    EXPECT_FALSE(bare.createCropMaskImage(FOLSize{270, 180}));
}

TEST_F(PaintPhoto, PortraitFrameIsTurnedOverALandscapeCrop)
{
    // A portrait frame companion: black top quarter.
    QImage frame(40, 80, QImage::Format_RGB888);
    frame.fill(Qt::white);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 40; ++x)
            frame.setPixelColor(x, y, Qt::black);
    const std::string framePath = save(frame, "border.png");
    // Saved under the frame's name with the extension .frm, next to the frame itself.
    save(frame, "border.frm");
    CPaintPhoto p(FOLMakeRect(0, 0, 240, 120));
    p.setProperty(PROP_FRAME_FILE, framePath);
    ASSERT_TRUE(p.createCropMaskImage(FOLSize{240, 120}));
    auto overlay = FOLMacCMBitmap::fromFile(CPaintPhoto::cropMaskPath().string(), "");
    ASSERT_TRUE(overlay);
    const QImage picture = FOLImageFromBitmap(*overlay).convertToFormat(QImage::Format_RGBA8888);
    // A third of 240 by 120. The black quarter, 20 of 80 rows, has become the 20 leftmost of 80
    // columns, so column 5 is covered and column 75 is clear.
    ASSERT_EQ(picture.size(), QSize(80, 40));
    // The frame's top edge became the left edge.
    EXPECT_EQ(picture.pixelColor(5, 20).alpha(), 153);
    EXPECT_EQ(picture.pixelColor(75, 20).alpha(), 0);
}

TEST_F(PaintPhoto, UnreadableImageFailsAndNamesTheFileLeavingNoStaleBitmap)
{
    const std::string path = save(rampPicture(40, 30), "gone.png");
    auto p = photo(path, FOLMakeRect(0, 0, 40, 30));
    // Has to succeed first: there must be a bitmap that the failed second attempt could wrongly
    // leave behind.
    ASSERT_TRUE(p->createBitmapOfObject(true, 8));
    ASSERT_TRUE(p->exportRendering().bitmap);
    fs::remove(path);
    EXPECT_FALSE(p->createBitmapOfObject(true, 8));
    EXPECT_FALSE(p->exportRendering().bitmap);
    EXPECT_NE(p->lastError().find(path), std::string::npos);
    // Loading is tried for export and for the screen, as both must drop the bitmap they held.
    EXPECT_FALSE(p->getBitmap(true, 8));
    EXPECT_FALSE(p->m_pBmpImage);
    EXPECT_FALSE(p->getBitmap(false, 8));
    EXPECT_FALSE(p->m_pBmpImage);
}

TEST_F(PaintPhoto, VanishedFileDropsItsWorkingCopy)
{
    const std::string path = save(rampPicture(60, 30), "w.png");
    auto p = photo(path, FOLMakeRect(0, 0, 60, 30));
    // Loading for the screen is what enters the working copy that is looked up next.
    ASSERT_TRUE(p->getBitmap(false, 8));
    const std::string copy = g_ExportDetails().GetWorkingCopyPath(path);
    ASSERT_FALSE(copy.empty());
    p->checkImageExistenceOnDisk();
    EXPECT_FALSE(g_ExportDetails().GetWorkingCopyPath(path).empty());  // still there: nothing to do
    fs::remove(path);
    // Lowered so that the next check alone can raise it.
    p->m_bValueChanged = false;
    p->checkImageExistenceOnDisk();
    EXPECT_TRUE(p->m_bValueChanged);
    EXPECT_FALSE(p->m_pBmpImage);
    EXPECT_TRUE(g_ExportDetails().GetWorkingCopyPath(path).empty());
    // Both the entry and the copied file on disk have to go.
    EXPECT_FALSE(fs::exists(copy));
    // Objects without an image of their own are left alone.
    CPaintObj plain;
    EXPECT_FALSE(g_ExportDetails().RemoveWorkingBitmapEntries(&plain));
}

TEST_F(PaintPhoto, ModifiedDateDecidesWhetherTheCachedBitmapStays)
{
    const std::string path = save(rampPicture(20, 20), "d.png");
    auto p = photo(path, FOLMakeRect(0, 0, 20, 20));
    p->setPhotoModifiedDate(fs::last_write_time(path));
    // Raised beforehand: checkForModifiedFlag sets the flag either way, so an equal date must
    // lower it again.
    p->m_bValueChanged = true;
    p->checkForModifiedFlag();
    EXPECT_FALSE(p->m_bValueChanged);
    p->setPhotoModifiedDate(fs::last_write_time(path) - std::chrono::seconds(5));
    p->checkForModifiedFlag();
    EXPECT_TRUE(p->m_bValueChanged);
    // A page file keeps the time in whole seconds: read back, it still names this file.
    const auto second = std::chrono::floor<std::chrono::seconds>(fs::last_write_time(path));
    // The file is now 700 milliseconds past the whole second that the photo stores. They count as
    // equal, while a stored time one second earlier does not.
    fs::last_write_time(path, second + std::chrono::milliseconds(700));
    p->setPhotoModifiedDate(second);
    p->checkForModifiedFlag();
    EXPECT_FALSE(p->m_bValueChanged);
    p->setPhotoModifiedDate(second - std::chrono::seconds(1));
    p->checkForModifiedFlag();
    EXPECT_TRUE(p->m_bValueChanged);
}

TEST_F(PaintPhoto, UndoCopyAndArchiveKeepThePhotosValues)
{
    auto p = photo("/pictures/a.jpg", FOLMakeRect(1, 2, 300, 200));
    p->m_iShape = 1;
    // The four rectangles hold different numbers, so two exchanged fields would show.
    p->m_rcShapeRect = FOLMakeRect(10, 20, 30, 40);
    p->m_iRotateAngelB4Crop = 15;
    p->m_rcBaseRectB4Crop = FOLMakeRect(5, 6, 7, 8);
    p->m_rcBackupBaseRect = FOLMakeRect(9, 10, 11, 12);
    p->m_nPaintImg = 1;
    p->m_bIsClipArt = true;
    p->m_structImgInfo = tagImageInfo{FOLSize{1200, 900}, 300, 300, 32};
    p->setProperty(PROP_ROTATION_ANGLE, 20);

    auto copy = p->Clone1();
    auto* clone = dynamic_cast<CPaintPhoto*>(copy.get());
    // The cast gives null if Clone1 returned another class, and the lines below use the pointer.
    ASSERT_TRUE(clone);
    EXPECT_EQ(clone->getPhotoFileName(), "/pictures/a.jpg");
    EXPECT_EQ(clone->m_rcShapeRect, FOLMakeRect(10, 20, 30, 40));
    EXPECT_EQ(clone->m_iRotateAngelB4Crop, 15);
    EXPECT_EQ(clone->m_rcBackupBaseRect, FOLMakeRect(9, 10, 11, 12));
    EXPECT_EQ(clone->getIntPropertyValue(PROP_ROTATION_ANGLE), 20);
    EXPECT_FALSE(clone->m_pBmpImage);

    // Starts from a default object, so the values checked next must have come from the clone.
    CPaintPhoto restored;
    restored.retrieveData1(*clone);
    EXPECT_EQ(restored.getPhotoFileName(), "/pictures/a.jpg");
    EXPECT_EQ(restored.m_iShape, 1);
    EXPECT_EQ(restored.m_iRotateAngelB4Crop, 15);

    FOLArchiveWriter writer;
    p->encodeWithCoder(writer);
    FOLArchiveReader reader;
    ASSERT_TRUE(reader.fromBytes(writer.toBytes()));
    CPaintPhoto read;
    ASSERT_TRUE(read.initWithCoder(reader));
    EXPECT_EQ(read.getPhotoFileName(), "/pictures/a.jpg");
    EXPECT_EQ(read.m_nPaintImg, 1);
    EXPECT_TRUE(read.m_bIsClipArt);
    EXPECT_EQ(read.m_rcShapeRect, FOLMakeRect(10, 20, 30, 40));
    EXPECT_EQ(read.m_iRotateAngelB4Crop, 15);
    EXPECT_EQ(read.m_rcBaseRectB4Crop, FOLMakeRect(5, 6, 7, 8));
    EXPECT_EQ(read.m_structImgInfo.m_ndepth, 32);
    EXPECT_FLOAT_EQ(read.m_structImgInfo.m_nImageSize.width, 1200);
}

TEST_F(PaintPhoto, TemplateCopiesNameTheirPlaceholder)
{
    m_context->setTemplateMode(true);
    // The place is square, which counts as H, and the name is written with the application folder.
    // The angle before the crop comes back as 0, not 30.
    auto square = photo("/pictures/a.jpg", FOLMakeRect(0, 0, 300, 300));
    square->m_iRotateAngelB4Crop = 30;
    FOLArchiveWriter writer;
    square->encodeWithCoder(writer);
    FOLArchiveReader reader;
    ASSERT_TRUE(reader.fromBytes(writer.toBytes()));
    CPaintPhoto read;
    ASSERT_TRUE(read.initWithCoder(reader));
    EXPECT_EQ(read.getPhotoFileName(), (m_app / "H.jpg").string());
    EXPECT_EQ(read.m_iRotateAngelB4Crop, 0);

    // A photo read without a path becomes the placeholder of its shape.
    m_context->setTemplateMode(false);
    // Higher than wide, 100 by 300, so it becomes V. Outside template mode the name stands without
    // a folder.
    auto tall = photo("", FOLMakeRect(0, 0, 100, 300));
    FOLArchiveWriter tallWriter;
    tall->encodeWithCoder(tallWriter);
    FOLArchiveReader tallReader;
    ASSERT_TRUE(tallReader.fromBytes(tallWriter.toBytes()));
    CPaintPhoto tallRead;
    ASSERT_TRUE(tallRead.initWithCoder(tallReader));
    EXPECT_EQ(tallRead.getPhotoFileName(), "V.jpg");
}

TEST_F(PaintPhoto, CropModeFrameShowsBlackCornersOnly)
{
    CPaintPhoto p(FOLMakeRect(20, 20, 60, 40));
    QImage image(100, 100, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::white);
    {
        // The inner block ends the painter before pixels are read from the image.
        QPainter painter(&image);
        // The last argument selects the crop mode. The place covers 20 to 80 across and 20 to 60
        // down, and the handles are looked for 4 pixels outside it, at 16, 84 and 64.
        p.drawTracker(painter, 1, 1, 1, 300, 1);
    }
    EXPECT_EQ(image.pixelColor(16, 16), QColor(Qt::black));  // handle 7
    EXPECT_EQ(image.pixelColor(84, 64), QColor(Qt::black));  // handle 3
    EXPECT_EQ(image.pixelColor(50, 16), QColor(Qt::white));  // handle 6: no side handles
    // A black ground makes the white side handle of the ordinary mode visible.
    image.fill(Qt::black);
    {
        QPainter painter(&image);
        p.drawTracker(painter, 1, 1, 1, 300, 0);
    }
    EXPECT_EQ(image.pixelColor(50, 16), QColor(Qt::white));
}

TEST_F(PaintPhoto, PlaceholderPathXXXIsNotCheckedAfterReading)
{
    auto p = photo("XXX", FOLMakeRect(0, 0, 10, 10));
    p->m_bValueChanged = false;
    const fs::path side = fs::path(m_dir.path().toStdString()) / "side.bin";
    {
        // The block ends the writer's life before the same file is opened for reading.
        CxIOFile out;
        ASSERT_TRUE(out.Open(side.string().c_str(), "wb"));
        ASSERT_TRUE(p->readWriteImageData(out, true));
    }
    CxIOFile in;
    ASSERT_TRUE(in.Open(side.string().c_str(), "rb"));
    // No file is called XXX, so a check for its existence would raise m_bValueChanged, as it does
    // for a vanished file.
    p->readWriteImageData(in, false);
    EXPECT_FALSE(p->m_bValueChanged);
}
