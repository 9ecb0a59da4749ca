// The slideshow movie, read back by libavformat and by ffprobe.
#include "FOLMovieMetadata.h"
#include "FOLMoviePoster.h"
#include "FOLSlideShowMovie.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

#include <cmath>
#include <fstream>
#include <map>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

namespace fs = std::filesystem;

namespace {

// The size the export renderer gives slideshow frames.
constexpr int kWidth = 1024;
// These numbers repeat the movie size of the header on purpose for the checks: a change there
// makes the size tests fail until both agree.
constexpr int kHeight = 768;

// A page: a gradient, a block whose place depends on the page, and a letter "F".
QImage pageImage(int page)
{
    // Pages have to differ clearly for the order checks. The hue moves by 70 degrees a page and
    // the white block by 30 pixels: page 1 has it at x = 50, page 2 at x = 80. The "F" looks
    // different when mirrored or turned.
    QImage image(kWidth, kHeight, QImage::Format_RGB888);
    QPainter painter(&image);
    QLinearGradient gradient(0, 0, kWidth, kHeight);
    gradient.setColorAt(0, QColor::fromHsv((page * 70) % 360, 200, 230));
    gradient.setColorAt(1, QColor::fromHsv((page * 70 + 120) % 360, 150, 90));
    painter.fillRect(image.rect(), gradient);
    painter.fillRect(20 + page * 30, 40, 60, 50, Qt::white);
    painter.setPen(QPen(Qt::black, 8));
    painter.drawLine(200, 60, 200, 200);
    painter.drawLine(200, 60, 270, 60);
    painter.drawLine(200, 120, 250, 120);
    return image;
}

struct SlideShowMovie : ::testing::Test {
    QTemporaryDir temp;
    fs::path dir() const { return temp.path().toStdString(); }

    // Pages count from 1 and the vector from 0, so files[0] is Page001.jpg. The high JPEG quality
    // keeps the loss small beside that of the video.
    std::vector<fs::path> frames(int count)
    {
        std::vector<fs::path> out;
        for (int i = 1; i <= count; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "Page%03d.jpg", i);
            out.push_back(dir() / name);
            EXPECT_TRUE(pageImage(i).save(QString::fromStdString(out.back().string()), "JPG", 95));
        }
        return out;
    }

    // A tone of tone seconds followed by silence up to total seconds, as mp3.
    fs::path mp3(double tone, double total)
    {
        // Both lengths are in the name, so the files of different cases do not overwrite each
        // other; fractions of a second are dropped.
        const fs::path out = dir() / ("tone" + std::to_string(int(tone)) + "_" + std::to_string(int(total)) + ".mp3");
        QProcess ffmpeg;
        // The tone is made first and then padded with silence to the whole length; where both
        // lengths are equal the padding adds nothing.
        ffmpeg.start("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i",
                                QString("sine=frequency=440:sample_rate=22050:duration=%1").arg(tone), "-af",
                                QString("apad=whole_dur=%1").arg(total), "-ac", "1", "-c:a", "libmp3lame", "-b:a",
                                "32k", QString::fromStdString(out.string())});
        EXPECT_TRUE(ffmpeg.waitForFinished(60000));
        EXPECT_EQ(ffmpeg.exitCode(), 0) << ffmpeg.readAllStandardError().toStdString();
        return out;
    }

    // A standard MIDI file: one organ note held for four beats at 120 beats a minute (2 s).
    fs::path midi()
    {
        // The two bytes 0x83, 0x00 hold 7 bits each: 3 * 128 + 0 = 384 ticks, which is 4 beats of
        // 96. At 500000 us a beat the note lasts 2 s. The track length must be recounted when an
        // event changes: 7 + 3 + 4 + 5 + 4 = 23.
        const unsigned char bytes[] = {
            'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96,                  // format 0, 96 ticks a beat
            'M', 'T', 'r', 'k', 0, 0, 0, 23,                                     // track of 23 bytes
            0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20,                            // 500000 us a beat
            0x00, 0xC0, 19,                                                      // church organ
            0x00, 0x90, 60, 100,                                                 // note on
            0x83, 0x00, 0x80, 60, 0,                                             // 384 ticks later, off
            0x00, 0xFF, 0x2F, 0x00};                                             // end of track
        const fs::path out = dir() / "tune.mid";
        std::ofstream(out, std::ios::binary).write(reinterpret_cast<const char*>(bytes), sizeof bytes);
        return out;
    }

    FOLSlideShowMovieJob job(std::vector<fs::path> pages)
    {
        FOLSlideShowMovieJob j;
        j.frames = std::move(pages);
        j.output = dir() / "Show.mov";
        j.soundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";
        // Counted from j.frames, since pages has already been moved from. It counts the paths
        // given, readable or not.
        j.info = {"Summer", "8x8 inch", int(j.frames.size()), 12, 9};
        return j;
    }

    // Entries of the folder other than the given files: leftovers of the writer.
    std::vector<std::string> strayFiles(const std::vector<fs::path>& known)
    {
        // Entries are compared by whole path, so the files given have to be built from dir() as
        // well.
        std::vector<std::string> out;
        for (const auto& entry : fs::directory_iterator(dir())) {
            if (std::find(known.begin(), known.end(), entry.path()) == known.end())
                out.push_back(entry.path().filename().string());
        }
        return out;
    }
};

struct Stream {
    AVMediaType type = AVMEDIA_TYPE_UNKNOWN;
    AVCodecID codec = AV_CODEC_ID_NONE;
    uint32_t tag = 0;
    double seconds = 0;
};

struct Probe {
    bool opened = false;
    std::vector<Stream> streams;
    std::vector<QImage> pictures;     // decoded video frames, as RGB
    std::vector<float> sound;         // the first channel, 44100 a second
    std::vector<double> pictureTimes;  // seconds
};

// Opens the movie with libavformat and decodes every stream.
Probe probe(const fs::path& movie)
{
    // A file that cannot be opened gives opened = false and empty lists, so a test can check that
    // first.
    Probe result;
    AVFormatContext* format = nullptr;
    if (avformat_open_input(&format, movie.c_str(), nullptr, nullptr) < 0)
        return result;
    result.opened = avformat_find_stream_info(format, nullptr) >= 0;
    std::map<int, AVCodecContext*> decoders;
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        const AVStream* s = format->streams[i];
        // A stream's duration is in units of its own time base and becomes seconds only when
        // multiplied by it.
        result.streams.push_back({s->codecpar->codec_type, s->codecpar->codec_id, s->codecpar->codec_tag,
                                  s->duration * av_q2d(s->time_base)});
        const AVCodec* codec = avcodec_find_decoder(s->codecpar->codec_id);
        AVCodecContext* c = avcodec_alloc_context3(codec);
        avcodec_parameters_to_context(c, s->codecpar);
        avcodec_open2(c, codec, nullptr);
        decoders[int(i)] = c;
    }
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    // Takes whatever pictures or sound the decoder has ready. One packet may give no frame or
    // several, so this loops until the decoder asks for more input.
    auto take = [&](int index) {
        AVCodecContext* c = decoders[index];
        while (avcodec_receive_frame(c, frame) == 0) {
            if (c->codec_type == AVMEDIA_TYPE_VIDEO) {
                QImage rgb(frame->width, frame->height, QImage::Format_RGB888);
                SwsContext* sws = sws_getContext(frame->width, frame->height, AVPixelFormat(frame->format),
                                                 frame->width, frame->height, AV_PIX_FMT_RGB24,
                                                 SWS_BICUBIC | SWS_ACCURATE_RND, nullptr, nullptr, nullptr);
                uint8_t* dst[1] = {rgb.bits()};
                // A QImage pads its lines to a multiple of 4 bytes, so the distance between lines
                // comes from the image and not from its width.
                const int stride[1] = {int(rgb.bytesPerLine())};
                sws_scale(sws, frame->data, frame->linesize, 0, frame->height, dst, stride);
                sws_freeContext(sws);
                result.pictures.push_back(rgb);
                result.pictureTimes.push_back(frame->best_effort_timestamp *
                                              av_q2d(format->streams[index]->time_base));
            } else if (c->codec_type == AVMEDIA_TYPE_AUDIO && frame->format == AV_SAMPLE_FMT_FLTP) {
                // In this planar format each channel has its own array, and the first one is
                // enough for measuring loudness. Sound in another sample format is skipped and
                // leaves result.sound empty.
                const float* left = reinterpret_cast<const float*>(frame->data[0]);
                result.sound.insert(result.sound.end(), left, left + frame->nb_samples);
            }
            av_frame_unref(frame);
        }
    };
    // Packets of the streams come interleaved; stream_index picks the decoder that belongs to
    // each.
    while (av_read_frame(format, packet) >= 0) {
        avcodec_send_packet(decoders[packet->stream_index], packet);
        take(packet->stream_index);
        av_packet_unref(packet);
    }
    for (auto& [index, c] : decoders) {
        // An empty packet tells the decoder that the input is over, so it hands out frames it has
        // held back. Without this the last pictures or samples could be lost.
        avcodec_send_packet(c, nullptr);
        take(index);
        avcodec_free_context(&c);
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    avformat_close_input(&format);
    return result;
}

// The likeness of two pictures in decibels, from the mean squared difference over the three colour
// channels; higher is closer. A mean of 65 gives 10 * log10(65025 / 65), about 30.
double psnr(const QImage& a, const QImage& b)
{
    const QImage x = a.convertToFormat(QImage::Format_RGB888);
    const QImage y = b.convertToFormat(QImage::Format_RGB888);
    // Pictures of different size give 0, which fails the checks that ask for a least likeness.
    if (x.size() != y.size())
        return 0;
    double sum = 0;
    for (int row = 0; row < x.height(); ++row) {
        const uchar* p = x.constScanLine(row);
        const uchar* q = y.constScanLine(row);
        // Runs over the pixels only, because the padding at the end of a line may hold anything.
        for (int i = 0; i < x.width() * 3; ++i)
            sum += double(p[i] - q[i]) * (p[i] - q[i]);
    }
    const double mse = sum / (double(x.width()) * x.height() * 3);
    // Equal pictures would divide by zero, so 99 stands for a perfect match.
    return mse == 0 ? 99 : 10 * std::log10(255.0 * 255.0 / mse);
}

// The loudness of the sound around a time.
double rmsAt(const std::vector<float>& sound, double seconds)
{
    // The window starts at the given time and runs for 4410 samples, a tenth of a second. Past the
    // end of the sound the result is 0, the same as silence, so the tests check the sound's length
    // as well.
    const size_t from = size_t(seconds * 44100);
    double sum = 0;
    size_t n = 0;
    for (size_t i = from; i < sound.size() && i < from + 4410; ++i, ++n)
        sum += double(sound[i]) * sound[i];
    return n ? std::sqrt(sum / double(n)) : 0;
}

// The pointer leads into p.streams, so the probe has to outlive it; null means that there is no
// stream of that type.
const Stream* streamOf(const Probe& p, AVMediaType type)
{
    for (const Stream& s : p.streams)
        if (s.type == type)
            return &s;
    return nullptr;
}

// What ffprobe, a separate reader, says of the movie: "key=value" lines.
std::map<std::string, std::vector<std::string>> ffprobe(const fs::path& movie)
{
    QProcess process;
    process.start("ffprobe", {"-v", "error", "-show_entries", "stream=codec_type,codec_tag_string,duration",
                              "-of", "default=noprint_wrappers=1", QString::fromStdString(movie.string())});
    process.waitForFinished(60000);
    std::map<std::string, std::vector<std::string>> out;
    // A key comes once for each stream, so its values are gathered in stream order:
    // at("duration").at(1) is the second stream's.
    for (const QByteArray& line : process.readAllStandardOutput().split('\n')) {
        const int eq = line.indexOf('=');
        // Passes over the empty piece after the last line end and lines without a key.
        if (eq > 0)
            out[line.left(eq).toStdString()].push_back(line.mid(eq + 1).toStdString());
    }
    return out;
}

}  // namespace

TEST_F(SlideShowMovie, EveryPageIsOneFrameOfFiveSecondsCloseToItsJpeg)
{
    // One page is the edge case, where the first frame is also the last and its length cannot come
    // from a following frame.
    for (int pages : {1, 3}) {
        SCOPED_TRACE(pages);
        const auto files = frames(pages);
        const FOLSlideShowMovieResult result = FOLWriteSlideShowMovie(job(files));
        ASSERT_TRUE(result.ok) << result.error;
        EXPECT_EQ(result.frameCount, pages);
        EXPECT_FALSE(result.hasSound);

        const Probe p = probe(dir() / "Show.mov");
        ASSERT_TRUE(p.opened);
        ASSERT_EQ(p.streams.size(), 1u);  // no sound without audio
        EXPECT_EQ(p.streams[0].codec, AV_CODEC_ID_MPEG4);
        EXPECT_EQ(p.streams[0].tag, MKTAG('m', 'p', '4', 'v'));
        // The length is compared exactly: the last page must last its full 5 s like the others, so
        // 3 pages make 15 s.
        EXPECT_DOUBLE_EQ(p.streams[0].seconds, 5.0 * pages);
        ASSERT_EQ(p.pictures.size(), size_t(pages));
        for (int i = 0; i < pages; ++i) {
            EXPECT_DOUBLE_EQ(p.pictureTimes[i], 5.0 * i);
            const QImage jpeg(QString::fromStdString(files[i].string()));
            // The video coding loses detail, so the picture has to be close to its JPEG, not
            // equal.
            EXPECT_GE(psnr(p.pictures[i], jpeg), 30.0) << "frame " << i;
        }
        // A neighbour's picture is far from it: the frames are in page order.
        if (pages > 1)
            EXPECT_LT(psnr(p.pictures[1], QImage(QString::fromStdString(files[0].string()))), 25.0);

        const auto tool = ffprobe(dir() / "Show.mov");
        EXPECT_EQ(tool.at("codec_type"), std::vector<std::string>{"video"});
        EXPECT_EQ(tool.at("codec_tag_string"), std::vector<std::string>{"mp4v"});
        EXPECT_NEAR(std::stod(tool.at("duration").at(0)), 5.0 * pages, 1e-3);
        // Besides the page files only the movie may lie in the folder; a temporary file left by
        // the writer would show up here.
        EXPECT_EQ(strayFiles(files), std::vector<std::string>{"Show.mov"});
        // Cleared so that the next round cannot pass on this round's movie.
        fs::remove(dir() / "Show.mov");
        for (const auto& f : files)
            fs::remove(f);
    }
}

TEST_F(SlideShowMovie, UnreadableFramesAreLeftOutAndNamed)
{
    auto files = frames(2);
    const fs::path absent = dir() / "Page009.jpg";
    const fs::path broken = dir() / "Page010.jpg";
    std::ofstream(broken) << "not a picture";
    // The two unreadable files stand between good ones, which shows that the writer goes on after
    // them. Their order in the result is the order of the job.
    const FOLSlideShowMovieResult result = FOLWriteSlideShowMovie(job({files[0], absent, broken, files[1]}));
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.missingFrames, (std::vector<fs::path>{absent, broken}));
    // The information the library shows counts the pages the movie holds.
    std::string error;
    const auto archive = FOLReadMovieInfoArchive(dir() / "Show.mov", error);
    ASSERT_TRUE(archive) << error;
    const auto info = FOLDecodeSlideShowInfo(*archive);
    ASSERT_TRUE(info);
    // The job's information said 4, one for each path given; the writer has to put in the number
    // of frames it really used.
    EXPECT_EQ(info->NoOfPages, 2);
    const Probe p = probe(dir() / "Show.mov");
    ASSERT_EQ(p.pictures.size(), 2u);
    EXPECT_DOUBLE_EQ(p.streams.at(0).seconds, 10.0);
    // The last page follows the first directly, with no empty time where the unreadable ones
    // stood: two pictures, 10 s.
    EXPECT_GE(psnr(p.pictures[1], QImage(QString::fromStdString(files[1].string()))), 30.0);
}

TEST_F(SlideShowMovie, ThePosterIsTheFirstPictureScaledDown)
{
    const auto files = frames(2);
    ASSERT_TRUE(FOLWriteSlideShowMovie(job(files)).ok);
    const QString movie = QString::fromStdString((dir() / "Show.mov").string());
    const QImage poster = FOLMoviePosterFrame(movie, 256);
    ASSERT_FALSE(poster.isNull());
    // The 256 bounds the longer side: 1024 by 768 divided by 4 is 256 by 192.
    EXPECT_EQ(poster.size(), QSize(256, 192));
    const QImage first = QImage(QString::fromStdString(files[0].string())).scaled(256, 192, Qt::IgnoreAspectRatio,
                                                                                     Qt::SmoothTransformation);
    // A lower limit than for whole frames, because the poster has gone through the video coding
    // and through a scaling that need not match Qt's.
    EXPECT_GE(psnr(poster, first), 25.0);
    EXPECT_EQ(FOLMoviePosterFrame(movie, 2000).size(), QSize(kWidth, kHeight));  // never scaled up

    // Anything else gives no poster, and nothing worse.
    std::ofstream(dir() / "text.mov") << "not a movie";
    QFile whole(movie);
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    QFile cut(QString::fromStdString((dir() / "cut.mov").string()));
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    // A third of the file has a proper start but not its end. Either outcome is accepted below;
    // the call only has to return.
    cut.write(bytes.left(bytes.size() / 3));
    cut.close();
    EXPECT_TRUE(FOLMoviePosterFrame(QString::fromStdString((dir() / "text.mov").string())).isNull());
    EXPECT_TRUE(FOLMoviePosterFrame(QString::fromStdString((dir() / "absent.mov").string())).isNull());
    FOLMoviePosterFrame(QString::fromStdString((dir() / "cut.mov").string()));  // a picture or none
    EXPECT_TRUE(FOLMoviePosterFrame(QString::fromStdString(files[0].string()) + ".none").isNull());
}

TEST_F(SlideShowMovie, AFrameOfAnotherSizeIsFittedIntoTheMovieSize)
{
    // A square red frame between two of the renderer's size: the movie keeps 1024 by 768,
    // the square scaled to its height and centred on black.
    auto files = frames(2);
    const fs::path square = dir() / "Page003.jpg";
    QImage red(300, 300, QImage::Format_RGB888);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(QString::fromStdString(square.string()), "JPG", 95));
    const FOLSlideShowMovieResult result = FOLWriteSlideShowMovie(job({files[0], square, files[1]}));
    ASSERT_TRUE(result.ok) << result.error;
    const Probe p = probe(dir() / "Show.mov");
    ASSERT_EQ(p.pictures.size(), 3u);
    for (const QImage& picture : p.pictures)
        EXPECT_EQ(picture.size(), QSize(kWidth, kHeight));
    const QImage& fitted = p.pictures[1];
    // The square grows from 300 to 768 pixels, so it covers x from (1024 - 768) / 2 = 128 up to
    // 896. The columns keep at least 8 pixels away from both edges, where scaling and coding blur
    // the colours.
    const struct {
        int x;
        bool red;
    } columns[] = {{40, false}, {120, false}, {140, true}, {512, true}, {880, true}, {904, false}, {1000, false}};
    for (const auto& c : columns)
        for (int y : {10, 384, 750}) {
            const QColor colour = fitted.pixelColor(c.x, y);
            // One condition serves both kinds of column: it has to hold inside the square and fail
            // outside. The dark sum below then makes sure that the outside is black and not merely
            // some other colour.
            EXPECT_EQ(colour.red() > 180 && colour.green() < 80, c.red) << c.x << "," << y;
            if (!c.red)
                EXPECT_LT(colour.red() + colour.green() + colour.blue(), 60) << c.x << "," << y;
        }
    // The frame after the odd one shows that its scaling does not carry over to the next.
    EXPECT_GE(psnr(p.pictures[2], QImage(QString::fromStdString(files[1].string()))), 30.0);
}

TEST_F(SlideShowMovie, FailureWritesNothingAndKeepsAnEarlierMovie)
{
    std::ofstream(dir() / "Show.mov") << "the earlier movie";
    const fs::path broken = dir() / "Page001.jpg";
    std::ofstream(broken) << "not a picture";
    // One file is no picture and the other does not exist, so no frame is left to make a movie of.
    // Leaving out some frames is a success, leaving out all of them is a failure.
    const FOLSlideShowMovieResult result = FOLWriteSlideShowMovie(job({broken, dir() / "Page002.jpg"}));
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.error.empty());
    std::ifstream earlier(dir() / "Show.mov");
    std::string text;
    std::getline(earlier, text);
    EXPECT_EQ(text, "the earlier movie");
    // The failed attempt must not leave its temporary file behind either.
    EXPECT_EQ(strayFiles({broken, dir() / "Show.mov"}), std::vector<std::string>{});

    FOLSlideShowMovieJob intoNowhere = job(frames(1));
    // The writer does not create the output's folder; it reports the failure.
    intoNowhere.output = dir() / "no such folder" / "Show.mov";
    EXPECT_FALSE(FOLWriteSlideShowMovie(intoNowhere).ok);
}

TEST_F(SlideShowMovie, AnExistingMovieIsReplacedWhole)
{
    const auto files = frames(2);
    ASSERT_TRUE(FOLWriteSlideShowMovie(job(files)).ok);
    ASSERT_TRUE(FOLWriteSlideShowMovie(job({files[0]})).ok);
    // The first movie lasted 10 s and the second has one page, so 5 s shows that nothing of the
    // first is left.
    EXPECT_DOUBLE_EQ(probe(dir() / "Show.mov").streams.at(0).seconds, 5.0);
    // The movie starts as a temporary file and is then renamed, keeping that file's rights, so
    // other users must be able to read it by then. The check needs a umask that allows this.
    EXPECT_EQ(fs::status(dir() / "Show.mov").permissions() & fs::perms::others_read, fs::perms::others_read);
}

// The sound is fitted to the whole movie: a tone followed by silence shows where the
// audio's end landed.
TEST_F(SlideShowMovie, SoundIsFittedToTheMovie)
{
    struct Case {
        // A total longer than the tone leaves silence at the end, and the place where the tone
        // stops then tells how far the audio was stretched or squeezed.
        double tone, total;  // seconds of tone, seconds of audio
        int pages;
        double loudAt, quietAt;  // movie times (quietAt < 0: none)
    };
    // The movie lasts 4 * 5 = 20 s. The first case needs tempo 60 / 20 = 3, which moves the tone's
    // end to 50 / 3 = 16.7 s; the second needs 10 / 20 = 0.5. Sound cut off or repeated instead of
    // fitted would fail at the times given.
    const Case cases[] = {
        {50, 60, 4, 15.0, 18.5},  // 60 s compressed to 20 s: the tone ends at 16.7 s
        {10, 10, 4, 18.0, -1},    // 10 s stretched over 20 s: still playing near the end
    };
    const auto pages = frames(4);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.total);
        FOLSlideShowMovieJob j = job(pages);
        j.audio = mp3(c.tone, c.total);
        const FOLSlideShowMovieResult result = FOLWriteSlideShowMovie(j);
        ASSERT_TRUE(result.ok) << result.error;
        EXPECT_TRUE(result.hasSound) << result.soundError;
        const Probe p = probe(j.output);
        const Stream* audio = streamOf(p, AVMEDIA_TYPE_AUDIO);
        ASSERT_NE(audio, nullptr);
        EXPECT_EQ(audio->codec, AV_CODEC_ID_AAC);
        // An AAC frame is 1024 samples, about 0.023 s at 44100 Hz, so the tolerance allows for two
        // frames of rounding.
        EXPECT_NEAR(audio->seconds, 20.0, 0.05);
        EXPECT_NEAR(double(p.sound.size()) / 44100, 20.0, 0.05);
        EXPECT_GT(rmsAt(p.sound, 1.0), 0.03);
        EXPECT_GT(rmsAt(p.sound, c.loudAt), 0.03);
        if (c.quietAt >= 0)
            EXPECT_LT(rmsAt(p.sound, c.quietAt), 0.005);
        const auto tool = ffprobe(j.output);
        // The order matters: video is the first stream and audio the second, and the index 1 below
        // relies on it.
        EXPECT_EQ(tool.at("codec_type"), (std::vector<std::string>{"video", "audio"}));
        EXPECT_NEAR(std::stod(tool.at("duration").at(1)), 20.0, 0.05);
    }
}

TEST_F(SlideShowMovie, MidiIsSynthesisedAndStretched)
{
    FOLSlideShowMovieJob j = job(frames(2));
    j.audio = midi();
    const FOLSlideShowMovieResult result = FOLWriteSlideShowMovie(j);
    ASSERT_TRUE(result.ok) << result.error;
    ASSERT_TRUE(result.hasSound) << result.soundError;
    const Probe p = probe(j.output);
    // Two pages make 10 s, and the tune is stretched to fill them.
    EXPECT_NEAR(double(p.sound.size()) / 44100, 10.0, 0.05);
    EXPECT_GT(rmsAt(p.sound, 0.5), 0.005);
    // The note ends after 2 s of the tune, which plays at about half speed here.
    EXPECT_GT(rmsAt(p.sound, 3.0), 0.005);
    // At about half speed the 2 s note stops near 4 s; by 9 s its fading has to be over too, so
    // the limit is much lower than the ones above.
    EXPECT_LT(rmsAt(p.sound, 9.0), 0.001);
}

TEST_F(SlideShowMovie, UnusableAudioLeavesTheMovieSilent)
{
    std::ofstream(dir() / "noise.mp3") << "not a sound";
    // A file that is no sound and a file that does not exist: in both cases the movie is still
    // written, and the reason goes to soundError while ok stays true.
    for (const fs::path& audio : {dir() / "noise.mp3", dir() / "absent.mp3"}) {
        FOLSlideShowMovieJob j = job(frames(1));
        j.audio = audio;
        const FOLSlideShowMovieResult result = FOLWriteSlideShowMovie(j);
        ASSERT_TRUE(result.ok) << result.error;
        EXPECT_FALSE(result.hasSound);
        EXPECT_FALSE(result.soundError.empty());
        // The sound track has to be absent altogether, not present and empty.
        EXPECT_EQ(probe(j.output).streams.size(), 1u);
    }
}

TEST_F(SlideShowMovie, InformationItemsHoldTheArchiveAndItsLength)
{
    FOLSlideShowMovieJob j = job(frames(2));
    ASSERT_TRUE(FOLWriteSlideShowMovie(j).ok);
    std::string error;
    const auto archive = FOLReadMovieInfoArchive(j.output, error);
    ASSERT_TRUE(archive) << error;
    const auto info = FOLDecodeSlideShowInfo(*archive);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->Name, "Summer");
    EXPECT_EQ(info->Size, "8x8 inch");
    EXPECT_EQ(info->NoOfPages, 2);
    EXPECT_EQ(info->NoOfPhotos, 12);
    EXPECT_EQ(info->NoOfUnqPhotos, 9);

    // The raw items: the first 4 bytes long, holding the second one's length.
    std::ifstream in(j.output, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    const std::string meta(reinterpret_cast<const char*>(FOLMovieInfoMetaBox(*archive).data()),
                           FOLMovieInfoMetaBox(*archive).size());
    // Building the box again from the archive read back gives the same bytes as in the file, so
    // the offsets below can be taken within the box alone.
    ASSERT_NE(bytes.find(meta), std::string::npos);
    const size_t first = meta.find("data");
    ASSERT_NE(first, std::string::npos);
    // Reads a box size, most significant byte first. The casts through uint8_t keep bytes above
    // 127 from turning negative.
    const auto be32 = [&](size_t at) {
        return (uint32_t(uint8_t(meta[at])) << 24) | (uint32_t(uint8_t(meta[at + 1])) << 16) |
               (uint32_t(uint8_t(meta[at + 2])) << 8) | uint8_t(meta[at + 3]);
    };
    // first points at the type, and the size stands in the 4 bytes before it: 4 for the size, 4
    // for the type, 4 for the value's type, 4 for the locale and 4 of content make 20.
    EXPECT_EQ(be32(first - 4), 16u + 4u);  // data box: header, type, locale and 4 bytes
    uint32_t length = 0;
    // The content begins 12 bytes after the start of the word "data". The number is stored least
    // significant byte first, so copying it straight into an integer suits a little-endian
    // machine.
    std::memcpy(&length, meta.data() + first + 12, 4);
    EXPECT_EQ(length, archive->size());
    // The search starts behind the first match, which it would otherwise find again. The second
    // item holds the archive itself, so its size is 16 plus the archive's length.
    const size_t second = meta.find("data", first + 4);
    EXPECT_EQ(be32(second - 4), 16u + archive->size());
}
