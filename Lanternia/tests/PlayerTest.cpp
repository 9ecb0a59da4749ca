// The bundle's player on a slideshow of a cover, two pages and a thank-you page.
#include "CSlideShowPlayer.h"

#include "TestApplication.h"
#include "support/TestEventLoop.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDeadlineTimer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QScreen>
#include <QPainter>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <cmath>
#include <cstdlib>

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

// On a screen lower than the player's own size the window stays inside the free area, and the
// page's caption and the lab's address below the picture stay in sight.
TEST(SlideShowPlayer, FitsAScreenLowerThanItsOwnSize)
{
    TestApplication();
    CSlideShowPlayer player(slideshow());
    player.show();
    player.showSlide(1);
    QCoreApplication::processEvents();
    const QRect area = player.screen()->availableGeometry();
    ASSERT_LE(area.height(), 800) << "the test's screen is not lower than the player";
    EXPECT_TRUE(area.contains(player.frameGeometry()))
        << player.frameGeometry().width() << " x " << player.frameGeometry().height() << " on " << area.width() << " x "
        << area.height();
    const auto* address = player.findChild<QLabel*>();
    ASSERT_NE(address, nullptr);
    EXPECT_TRUE(address->isVisible() && area.contains(QRect(address->mapToGlobal(QPoint(0, 0)), address->size())))
        << "the address line lies out of the screen";
    player.grab().save("LanterniaLowScreen.png");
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

namespace {

// One and a half seconds of a 440 Hz tone, 16-bit stereo at 44100 Hz, as a WAV file.
std::vector<uint8_t> toneWav()
{
    const int rate = 44100, frames = rate * 3 / 2;
    QByteArray samples;
    for (int i = 0; i < frames; ++i) {
        const auto v = static_cast<int16_t>(8000 * std::sin(2 * M_PI * 440 * i / rate));
        for (int channel = 0; channel < 2; ++channel)
            samples.append(char(v & 0xFF)).append(char((v >> 8) & 0xFF));
    }
    auto le = [](QByteArray& to, uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            to.append(char((value >> (8 * i)) & 0xFF));
    };
    QByteArray wav("RIFF");
    le(wav, uint32_t(36 + samples.size()), 4);
    wav.append("WAVEfmt ");
    le(wav, 16, 4);
    le(wav, 1, 2);  // PCM
    le(wav, 2, 2);
    le(wav, uint32_t(rate), 4);
    le(wav, uint32_t(rate * 4), 4);
    le(wav, 4, 2);
    le(wav, 16, 2);
    wav.append("data");
    le(wav, uint32_t(samples.size()), 4);
    wav.append(samples);
    return std::vector<uint8_t>(wav.begin(), wav.end());
}

// A sound server of the test's own whose only output is a null sink, ended by its process.
class NullSinkServer {
public:
    bool start(const QString& folder)
    {
        m_socket = folder + "/native";
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("XDG_RUNTIME_DIR", folder);
        environment.insert("HOME", folder);
        m_server.setProcessEnvironment(environment);
        m_server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_server.start("pulseaudio", {"-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
                                      "--load=module-null-sink sink_name=check",
                                      "--load=module-native-protocol-unix auth-anonymous=1 socket=" + m_socket});
        if (!m_server.waitForStarted(5000))
            return false;
        QDeadlineTimer deadline(10000);
        while (!QFile::exists(m_socket) && !deadline.hasExpired() && m_server.state() == QProcess::Running)
            QThread::msleep(20);
        return QFile::exists(m_socket);
    }
    QString address() const { return "unix:" + m_socket; }
    ~NullSinkServer()
    {
        m_server.terminate();
        if (!m_server.waitForFinished(5000))
            m_server.kill();
        m_server.waitForFinished(5000);
    }

private:
    QProcess m_server;
    QString m_socket;
};

// The loudest sample of 16-bit little-endian audio.
int loudest(const QByteArray& audio)
{
    int peak = 0;
    for (qsizetype i = 0; i + 1 < audio.size(); i += 2)
        peak = std::max(peak, std::abs(int(int16_t(uint8_t(audio[i]) | uint8_t(audio[i + 1]) << 8))));
    return peak;
}

}  // namespace

// The slideshow's sound reaches the desktop's sound output: played into a null sink and
// heard on its monitor.
TEST(SlideShowPlayer, PlaysItsSoundOnTheSoundOutput)
{
    if (QStandardPaths::findExecutable("pulseaudio").isEmpty() || QStandardPaths::findExecutable("parec").isEmpty())
        GTEST_SKIP() << "no pulseaudio to play into";
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    NullSinkServer server;
    ASSERT_TRUE(server.start(folder.path()));
    // Before the first look at the outputs: this process plays into the test's server.
    qputenv("PULSE_SERVER", server.address().toUtf8());
    TestApplication();

    QProcess monitor;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("PULSE_SERVER", server.address());
    monitor.setProcessEnvironment(environment);
    monitor.start("parec", {"--device=check.monitor", "--raw", "--format=s16le", "--channels=2", "--rate=44100"});
    ASSERT_TRUE(monitor.waitForStarted(5000));

    FOLSlideShowResource r = slideshow();
    r.audio = toneWav();
    CSlideShowPlayer player(r);
    ASSERT_TRUE(player.startSound());
    QByteArray heard;
    QDeadlineTimer deadline(15000);
    while (loudest(heard) < 4000 && !deadline.hasExpired()) {
        FOLTestEventLoop::turn();
        monitor.waitForReadyRead(20);
        heard += monitor.readAllStandardOutput();
    }
    monitor.kill();
    monitor.waitForFinished(5000);
    EXPECT_GE(loudest(heard), 4000) << heard.size() << " bytes heard";
    EXPECT_LE(loudest(heard), 8100);  // the tone as it was written, not louder
}
