// A slideshow's sound as the audio sink reads it.
#include "FOLSlideShowAudio.h"
#include "FOLSlideShowSound.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>

#include <cmath>
#include <fstream>

namespace {

// Everything the stream gives, read in the sink's small pieces.
std::vector<int16_t> readAll(FOLSlideShowAudioStream& stream)
{
    std::vector<int16_t> samples;
    char block[4000];
    qint64 n = 0;
    // Both 0 and -1 end the loop. A full block of 4000 bytes is 2000 samples, 1000 for each
    // channel.
    while ((n = stream.read(block, sizeof block)) > 0)
        samples.insert(samples.end(), reinterpret_cast<int16_t*>(block), reinterpret_cast<int16_t*>(block + n));
    return samples;
}

}  // namespace

// The source is mono at half the rate, so both the rate and the channel count have to be
// converted: 2 s become about 88200 samples a channel.
TEST(SlideShowSound, DecodesToStereoAt44100)
{
    QTemporaryDir temp;
    const QString mp3 = temp.filePath("tone.mp3");
    QProcess ffmpeg;
    ffmpeg.start("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", "sine=frequency=440:sample_rate=22050:duration=2",
                            "-ac", "1", "-c:a", "libmp3lame", mp3});
    ASSERT_TRUE(ffmpeg.waitForFinished(60000));
    ASSERT_EQ(ffmpeg.exitCode(), 0);
    std::string error;
    auto stream = FOLSlideShowAudioStream::open(mp3.toStdString(), kSlideShowSoundFont, error);
    ASSERT_TRUE(stream) << error;
    const std::vector<int16_t> samples = readAll(*stream);
    // The division by 2 counts left and right as one moment in time; the tolerance leaves room for
    // the padding MP3 coding adds.
    EXPECT_NEAR(double(samples.size()) / 2 / 44100, 2.0, 0.1);
    EXPECT_TRUE(stream->atEnd());
    // Both channels carry the mono tone.
    const size_t middle = samples.size() / 2 & ~size_t(1);
    double power = 0;
    // middle was made even, so i is a left sample and i + 1 its right partner. The 2000 values are
    // 1000 pairs, hence the division by 1000 below.
    for (size_t i = middle; i < middle + 2000; i += 2) {
        EXPECT_EQ(samples[i], samples[i + 1]);
        power += double(samples[i]) * samples[i];
    }
    EXPECT_GT(std::sqrt(power / 1000), 1000);

    std::ofstream(temp.filePath("noise.mp3").toStdString()) << "not a sound";
    EXPECT_FALSE(FOLSlideShowAudioStream::open(temp.filePath("noise.mp3").toStdString(), kSlideShowSoundFont, error));
    EXPECT_FALSE(error.empty());
}
