// The slideshow player of a bundle on a real X11 desktop (Xvfb and openbox, started and ended
// by the test), on the low screens of common laptops: the bundle made as the album designer
// makes it and its player started as the album designer starts it, without arguments. Its
// window lies inside the free area, and a page's caption and the lab's address line below the
// picture are shown whole.
#include "FOLSlideShowBundle.h"

#include "TestApplication.h"
#include "XDesktop.h"
#include "../../app/tests/support/DesktopPointer.h"

#include <QBuffer>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QScopeGuard>
#include <QScreen>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>

namespace {

using namespace XDesktop;
namespace fs = std::filesystem;

void writeFile(const fs::path& path, const QByteArray& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.constData(), bytes.size());
}

QByteArray jpeg(const QColor& colour)
{
    QImage image(320, 240, QImage::Format_RGB888);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG", 95);
    return bytes;
}

// A bundle of the player of the application folder: a cover, two captioned pages and a
// thank-you page, with the lab's address.
fs::path makeBundle(const fs::path& folder)
{
    FOLSlideShowBundleJob job;
    job.player = fs::path(FOL_TEST_APP_DIR) / "Lanternia.app";
    job.bundle = folder / "Trip.app";
    job.info.Name = "Trip";
    job.clientURL = "https://lab.example";
    job.cover = folder / "cover.jpg";
    writeFile(job.cover, jpeg(Qt::darkGreen));
    job.lastPage = folder / "last.jpg";
    writeFile(job.lastPage, jpeg(Qt::darkYellow));
    job.selection = {1, 1};
    for (int n = 1; n <= 2; ++n) {
        const fs::path frame = folder / ("Page00" + std::to_string(n) + ".jpg");
        writeFile(frame, jpeg(n == 1 ? Qt::darkRed : Qt::darkBlue));
        writeFile(fs::path(frame).replace_extension(".inf"), QByteArray("Page00") + QByteArray::number(n) + "\r1 : beach\r");
        job.pages.push_back({n, frame});
    }
    const FOLSlideShowBundleResult made = FOLWriteSlideShowBundle(job);
    EXPECT_TRUE(made.ok) << made.error;
    return job.bundle;
}

QString rectText(const QRect& r)
{
    return QStringLiteral("(%1, %2, %3 x %4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// The rows of a band of the screen's picture that hold lettering (light grey on the player's
// black), gathered into runs of rows: one run a line of text.
QList<std::pair<int, int>> letteredRows(const QImage& screen, const QRect& band)
{
    QList<std::pair<int, int>> runs;
    for (int y = band.top(); y <= band.bottom(); ++y) {
        bool lit = false;
        for (int x = band.left(); x <= band.right() && !lit; ++x) {
            const QColor c = screen.pixelColor(x, y);
            lit = c.value() > 100 && c.saturation() < 40;
        }
        if (!lit)
            continue;
        if (!runs.isEmpty() && runs.last().second == y - 1)
            runs.last().second = y;
        else
            runs.append({y, y});
    }
    return runs;
}

class DesktopPlayer : public ::testing::TestWithParam<const char*> {};

// Started from its bundle, the player's frame lies inside the available area; on the second
// slide (reached with the right arrow key) the page's caption and the address line each show
// whole below the picture, inside the window and the screen; so they do after the window is taken
// back from maximised.
TEST_P(DesktopPlayer, ShowsCaptionAndAddressOnTheScreen)
{
    const QString screen = QString::fromLatin1(GetParam());
    Desktop desktop;
    if (const QString why = desktop.start(screen + QStringLiteral("x24")); !why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    qputenv("QT_QPA_PLATFORM", "xcb");
    TestApplicationFolders();
    int argc = 1;
    char name[] = "player-desktop-test";
    char* argv[] = {name, nullptr};
    QApplication application(argc, argv);
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");

    QTemporaryDir folder;
    const fs::path bundle = makeBundle(folder.path().toStdString());
    ASSERT_FALSE(::testing::Test::HasFailure());
    // As the album designer starts it: the bundle's program, without arguments.
    QProcess player;
    player.setProcessChannelMode(QProcess::ForwardedChannels);
    player.start(QString::fromStdString((bundle / "Contents" / "Lanternia").string()), {});
    ASSERT_TRUE(player.waitForStarted(10000));
    const auto stop = qScopeGuard([&] {
        player.terminate();
        if (!player.waitForFinished(5000))
            player.kill();
        player.waitForFinished(1000);
    });

    quint64 window = 0;
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    QRect frame;
    EXPECT_TRUE(waitFor(
        [&] {
            const QStringList ids = run("xdotool", {"search", "--onlyvisible", "--name", "^Trip$"}).split('\n', Qt::SkipEmptyParts);
            window = ids.isEmpty() ? 0 : ids.last().trimmed().toULongLong();
            frame = window ? frameOf(window) : QRect();
            return window && activeWindow() == window && frame.isValid() && area.contains(frame);
        },
        kPatience))
        << "the player's frame " << rectText(frame).toStdString() << " in the available area " << rectText(area).toStdString();
    ASSERT_NE(window, 0u) << "the player's window never showed";
    settle();
    run("xdotool", {"key", "Right"});
    // Below the picture the player keeps two lines' room for the caption, and the address line
    // below that: both lines of lettering must show there, within the screen and the window.
    const auto captionAndAddressWhole = [&](const QString& when) {
        settle();
        const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        shot.save(QStringLiteral("%1/desktop-player-%2-%3.png")
                      .arg(qEnvironmentVariable("FOL_SCREENSHOTS", QStringLiteral(".")), screen, when));
        const QRect inside = insideRectOf(window);
        const int line = QFontMetrics(QApplication::font()).height();
        const QRect band = QRect(inside.left(), inside.bottom() - 5 * line, inside.width(), 5 * line + 1) & area;
        const QList<std::pair<int, int>> lines = letteredRows(shot, band);
        QStringList seen;
        for (const auto& [top, bottom] : lines)
            seen << QStringLiteral("%1-%2").arg(top).arg(bottom);
        ASSERT_EQ(lines.size(), 2) << when.toStdString() << ": lines of lettering at rows " << seen.join(", ").toStdString()
                                   << " in the band " << rectText(band).toStdString() << "; window " << rectText(inside).toStdString();
        for (const auto& [top, bottom] : lines) {
            EXPECT_GT(top, band.top()) << when.toStdString() << ": a line is cut at the top";
            EXPECT_LT(bottom, std::min(band.bottom(), area.bottom())) << when.toStdString() << ": a line is cut at the bottom";
            EXPECT_GE(bottom - top + 1, line / 2) << when.toStdString() << ": a line shows only in part";
        }
    };
    captionAndAddressWhole(QStringLiteral("shown"));

    // Taken back from maximised with a double click on its title bar (the window manager's way),
    // its frame, decorations included, still lies in the free area, and the lines stay whole.
    const auto maximised = [&] { return run("xprop", {"-id", QString::number(window), "_NET_WM_STATE"}).contains("MAXIMIZED_VERT"); };
    if (!maximised()) {
        frame = frameOf(window);
        ASSERT_TRUE(pointer(moveTo(QPoint(frame.center().x(), insideRectOf(window).top() - 4)) +
                            QStringList{"sleep", "0.2", "click", "--repeat", "2", "--delay", "80", "1"}));
        ASSERT_TRUE(waitFor(maximised, kPatience)) << "the double click did not maximise the player";
        settle();
    }
    frame = frameOf(window);
    ASSERT_TRUE(pointer(moveTo(QPoint(frame.center().x(), insideRectOf(window).top() - 4)) +
                        QStringList{"sleep", "0.2", "click", "--repeat", "2", "--delay", "80", "1"}));
    EXPECT_TRUE(waitFor([&] { return !maximised(); }, kPatience)) << "the double click did not take the player back";
    const auto inPlace = [&] {
        frame = frameOf(window);
        return frame.isValid() && area.contains(frame);
    };
    EXPECT_TRUE(waitFor(inPlace, kPatience) && (settle(), inPlace()))
        << "restored, the player's frame " << rectText(frame).toStdString() << " in the available area " << rectText(area).toStdString();
    captionAndAddressWhole(QStringLiteral("restored"));
}

std::string screenName(const ::testing::TestParamInfo<const char*>& info)
{
    return QString::fromLatin1(info.param).replace('x', '_').toStdString();
}

INSTANTIATE_TEST_SUITE_P(LowScreens, DesktopPlayer, ::testing::Values("1024x768", "1280x800"), screenName);

}  // namespace
