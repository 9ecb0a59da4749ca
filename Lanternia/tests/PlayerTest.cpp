// The bundle's player on a slideshow of a cover, two pages and a thank-you page.
#include "CSlideShowPlayer.h"

#include "TestApplication.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QSignalSpy>

namespace {

std::vector<uint8_t> jpeg(const QColor& colour, const QString& letter)
{
    QImage image(320, 240, QImage::Format_RGB888);
    image.fill(colour);
    QPainter painter(&image);
    painter.fillRect(20, 20, 40, 30, Qt::white);  // top left: the picture is upright
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 95);
    return std::vector<uint8_t>(bytes.begin(), bytes.end());
}

FOLSlideShowResource slideshow()
{
    FOLSlideShowResource r;
    r.info.Name = "Trip";
    r.clientURL = "https://lab.example";
    r.cover = jpeg(Qt::darkGreen, "C");
    r.selection = {1, 0, 1};
    r.pages.push_back({1, "Page001\r1 : beach\r", jpeg(Qt::red, "1")});
    r.pages.push_back({3, "Page003\r", jpeg(Qt::blue, "3")});
    r.lastPage = jpeg(Qt::yellow, "T");
    return r;
}

}  // namespace

TEST(SlideShowPlayer, PlaysCoverPagesAndThankYouInOrder)
{
    TestApplication();
    CSlideShowPlayer player(slideshow());
    EXPECT_EQ(player.windowTitle(), "Trip");
    ASSERT_EQ(player.slides().size(), 4u);
    const QString captions[] = {"", "Page001", "Page003", ""};
    const QRgb colours[] = {qRgb(0, 128, 0), qRgb(255, 0, 0), qRgb(0, 0, 255), qRgb(255, 255, 0)};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(player.slides()[size_t(i)].caption, captions[i]) << i;
        const QRgb centre = player.slides()[size_t(i)].image.pixel(200, 150);
        EXPECT_NEAR(qRed(centre), qRed(colours[i]), 12) << i;
        EXPECT_NEAR(qGreen(centre), qGreen(colours[i]), 12) << i;
        EXPECT_NEAR(qBlue(centre), qBlue(colours[i]), 12) << i;
    }
    EXPECT_EQ(player.currentSlide(), 0);

    // The first slide as shown: the cover fills the middle, upright.
    player.resize(640, 540);
    const QImage shown = player.grab().toImage();
    shown.save("LanterniaFirstSlide.png");
    EXPECT_NEAR(QColor(shown.pixel(320, 250)).green(), 128, 4);
    EXPECT_GT(qGray(shown.pixel(70, 60)), 240);   // the marker at the top left
    EXPECT_LT(qGray(shown.pixel(570, 420)), 120);  // none at the bottom right
    EXPECT_EQ(shown.pixel(2, 535), qRgb(0, 0, 0)); // the caption band below

    QSignalSpy finished(&player, &CSlideShowPlayer::finished);
    player.next();
    player.next();
    player.next();
    EXPECT_EQ(player.currentSlide(), 3);
    EXPECT_TRUE(finished.isEmpty());
    player.next();  // past the end: the thank-you page stays
    EXPECT_EQ(player.currentSlide(), 3);
    EXPECT_EQ(finished.size(), 1);
    player.previous();
    EXPECT_EQ(player.currentSlide(), 2);
}

TEST(SlideShowPlayer, UnreadablePicturesAreLeftOut)
{
    TestApplication();
    FOLSlideShowResource r = slideshow();
    r.cover = {1, 2, 3};
    r.pages[0].preview.clear();
    r.lastPage.clear();
    CSlideShowPlayer player(r);
    ASSERT_EQ(player.slides().size(), 1u);
    EXPECT_EQ(player.slides()[0].caption, "Page003");

    CSlideShowPlayer empty(FOLSlideShowResource{});
    EXPECT_TRUE(empty.slides().empty());
    EXPECT_EQ(empty.currentSlide(), -1);
}
