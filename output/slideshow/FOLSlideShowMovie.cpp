/*
 * Renders a list of page images, and optionally a sound, into a QuickTime movie showing each page
 * for five seconds. All pictures are encoded into memory first, because their count fixes the
 * movie's length, which the sound is then stretched or squeezed to match. The muxing loop
 * alternates one picture with the sound that plays during it, pulling sound through decoder,
 * filters and encoder on demand. Everything goes to a temporary file that gets its album
 * information before it is renamed over the target, so a failed run leaves an earlier movie
 * untouched.
 */
#include "FOLSlideShowMovie.h"

#include "FOLLibavDeleters.h"
#include "FOLMovieMetadata.h"
#include "FOLSlideShowAudio.h"

#include <QImage>
#include <QPainter>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace fs = std::filesystem;

namespace {

constexpr int kAudioRate = 44100;
constexpr int64_t kAudioBitRate = 128000;
// A fixed, fine quantiser: pages are stills, so every frame is a key frame of even quality.
constexpr int kVideoQuantiser = 2;
// The video clock counts whole frames.
constexpr AVRational kFrameTime = {5, 1};
// The picture clock uses kFrameTime while the sound's length uses kSlideShowFrameSeconds; if the
// two differed, sound and pictures would end at different times.
static_assert(kSlideShowFrameSeconds == 5.0);

struct GraphFree {
    void operator()(AVFilterGraph* g) const { avfilter_graph_free(&g); }
};
// Also serves the error paths: a file still open is closed here, while after a successful
// avio_closep pb is null and only the context is freed.
struct OutputFree {
    void operator()(AVFormatContext* f) const
    {
        if (f->pb)
            avio_closep(&f->pb);
        avformat_free_context(f);
    }
};
using FramePtr = std::unique_ptr<AVFrame, FrameFree>;
using PacketPtr = std::unique_ptr<AVPacket, PacketFree>;
using CodecPtr = std::unique_ptr<AVCodecContext, CodecFree>;

std::string avError(int code)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// Sends a frame (or, null, the end) to an encoder and hands on every packet it gives back;
// false, with error, when encoding fails or take refuses a packet.
template <typename Take>
bool encodeFrame(AVCodecContext* encoder, const AVFrame* frame, const char* what, std::string& error, Take&& take)
{
    // Each call empties the encoder before it returns, so the next send finds room and a refusal
    // here is a real error.
    if (const int code = avcodec_send_frame(encoder, frame); code < 0) {
        error = what + avError(code);
        return false;
    }
    for (;;) {
        PacketPtr packet(av_packet_alloc());
        const int code = packet ? avcodec_receive_packet(encoder, packet.get()) : AVERROR(ENOMEM);
        // EAGAIN means the encoder wants another frame, EOF that it has been flushed; both are the
        // normal way out.
        if (code == AVERROR(EAGAIN) || code == AVERROR_EOF)
            return true;
        if (code < 0) {
            error = what + avError(code);
            return false;
        }
        // No text is set here: a take that refuses a packet has to fill in the error itself.
        if (!take(std::move(packet)))
            return false;
    }
}

// The movie's temporary file beside its target, removed unless it was renamed into place.
class TemporaryMovie {
public:
    explicit TemporaryMovie(const fs::path& target)
    {
        // The file sits in the target's own folder so that the later rename stays on one file
        // system and replaces the target in a single step.
        std::string pattern = (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
        const int fd = mkstemp(pattern.data());
        if (fd >= 0) {
            // mkstemp creates the file readable by its owner alone, and the rename would carry
            // that mode over to the finished movie.
            fchmod(fd, 0644);
            close(fd);
            // m_path stays empty when creation failed, which is how the caller detects it and why
            // the destructor then removes nothing.
            m_path = pattern;
        }
    }
    ~TemporaryMovie()
    {
        std::error_code ec;
        if (!m_path.empty())
            fs::remove(m_path, ec);
    }
    const fs::path& path() const { return m_path; }
    bool moveTo(const fs::path& target, std::string& error)
    {
        std::error_code ec;
        fs::rename(m_path, target, ec);
        if (ec) {
            error = "cannot put the movie in place: " + ec.message();
            return false;
        }
        // An empty path tells the destructor that the file now belongs to the target and must not
        // be removed.
        m_path.clear();
        return true;
    }

private:
    fs::path m_path;
};

// The pages as MPEG-4 pictures, encoded before the file is begun so that the movie's
// length (and with it the sound's tempo) is known first.
class VideoTrack {
public:
    // Runs once per track, before encoder(), frames() or packets() are used. Unreadable pages are
    // recorded and skipped without leaving a gap: with three pages and the second missing, the
    // movie has frames 0 and 1 and lasts 10 seconds.
    bool encode(const FOLSlideShowMovieJob& job, bool globalHeader, FOLSlideShowMovieResult& result)
    {
        for (const fs::path& framePath : job.frames) {
            QImage image(QString::fromStdString(framePath.string()));
            if (image.isNull() || image.width() < 2 || image.height() < 2) {
                result.missingFrames.push_back(framePath);
                continue;
            }
            // The encoder is opened at the first readable page, so a null encoder after the loop
            // means that no page was usable.
            if (!m_encoder && !openEncoder(kSlideShowFrameWidth, kSlideShowFrameHeight, globalHeader, result.error))
                return false;
            if (!addFrame(fitted(image), result.error))
                return false;
        }
        if (!m_encoder) {
            result.error = "no page could be read";
            return false;
        }
        // Flushes the encoder; pictures it still holds would otherwise be missing from the queue.
        if (!drain(nullptr, result.error))
            return false;
        result.frameCount = int(m_frames);
        return true;
    }

    AVCodecContext* encoder() const { return m_encoder.get(); }
    int64_t frames() const { return m_frames; }
    std::deque<PacketPtr>& packets() { return m_packets; }

private:
    // The frame at the movie's size: as it is when it has that size, else scaled to fit and
    // centred on black.
    static QImage fitted(const QImage& image)
    {
        if (image.width() == kSlideShowFrameWidth && image.height() == kSlideShowFrameHeight)
            return image.convertToFormat(QImage::Format_RGB888);
        // A frame of 1000 x 500 in a movie of, say, 800 x 600 becomes 800 x 400 with black bars of
        // 100 rows above and below.
        QImage frame(kSlideShowFrameWidth, kSlideShowFrameHeight, QImage::Format_RGB888);
        frame.fill(Qt::black);
        const QImage scaled = image.scaled(frame.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
        QPainter painter(&frame);
        painter.drawImage((frame.width() - scaled.width()) / 2, (frame.height() - scaled.height()) / 2, scaled);
        return frame;
    }

    bool openEncoder(int width, int height, bool globalHeader, std::string& error)
    {
        const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
        m_encoder.reset(codec ? avcodec_alloc_context3(codec) : nullptr);
        if (!m_encoder) {
            error = "no MPEG-4 encoder";
            return false;
        }
        AVCodecContext* c = m_encoder.get();
        c->width = width;
        c->height = height;
        c->pix_fmt = AV_PIX_FMT_YUV420P;
        c->time_base = kFrameTime;
        // The rate is the inverse of the frame time: one fifth of a frame per second.
        c->framerate = av_inv_q(kFrameTime);
        c->gop_size = 1;
        // Without B-frames the packets leave in display order, so the muxing loop can take the
        // queue from the front and count pages.
        c->max_b_frames = 0;
        c->flags |= AV_CODEC_FLAG_QSCALE;
        c->global_quality = FF_QP2LAMBDA * kVideoQuantiser;
        c->thread_count = 1;
        // A container that keeps codec headers in its own header needs them in the encoder's
        // extradata, so the flag has to be set before avcodec_open2.
        if (globalHeader)
            c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if (const int code = avcodec_open2(c, codec, nullptr); code < 0) {
            error = "cannot open the MPEG-4 encoder: " + avError(code);
            return false;
        }
        // One picture buffer is reused for all pages; addFrame refills it each time.
        m_picture.reset(av_frame_alloc());
        if (!m_picture) {
            error = "out of memory";
            return false;
        }
        m_picture->format = c->pix_fmt;
        m_picture->width = width;
        m_picture->height = height;
        if (av_frame_get_buffer(m_picture.get(), 0) < 0) {
            error = "out of memory";
            return false;
        }
        return true;
    }

    bool addFrame(const QImage& rgb, std::string& error)
    {
        AVCodecContext* c = m_encoder.get();
        // sws_getCachedContext either returns the context it is given or frees it and makes
        // another, so ownership is released to it first and the result taken back.
        m_scale.reset(sws_getCachedContext(m_scale.release(), rgb.width(), rgb.height(), AV_PIX_FMT_RGB24, c->width,
                                           c->height, AV_PIX_FMT_YUV420P, SWS_BICUBIC | SWS_ACCURATE_RND, nullptr,
                                           nullptr, nullptr));
        // The encoder may still hold a reference to the previous picture; making the buffer
        // writable gives this page its own copy in that case instead of overwriting it.
        if (!m_scale || av_frame_make_writable(m_picture.get()) < 0) {
            error = "cannot convert a page";
            return false;
        }
        const uint8_t* source[1] = {rgb.constBits()};
        // QImage pads its rows to four bytes, so the stride must come from the image and not from
        // width times three.
        const int sourceStride[1] = {int(rgb.bytesPerLine())};
        sws_scale(m_scale.get(), source, sourceStride, 0, rgb.height(), m_picture->data, m_picture->linesize);
        // Timestamps count pages in units of five seconds: 0, 1, 2 stand for 0 s, 5 s, 10 s.
        m_picture->pts = m_frames++;
        return drain(m_picture.get(), error);
    }

    // Sends a picture (or the end) and keeps what the encoder gives back.
    bool drain(AVFrame* picture, std::string& error)
    {
        return encodeFrame(m_encoder.get(), picture, "cannot encode a page: ", error, [this](PacketPtr packet) {
            packet->duration = 1;  // the last picture's 5 s are written too
            m_packets.push_back(std::move(packet));
            return true;
        });
    }

    CodecPtr m_encoder;
    FramePtr m_picture;
    std::unique_ptr<SwsContext, ScaleFree> m_scale;
    // Holds the entire encoded video until writeMovie takes it, so memory grows with the number of
    // pages.
    std::deque<PacketPtr> m_packets;
    int64_t m_frames = 0;
};

// The sound: decoded, fitted in tempo to the movie, padded or cut to its exact length and
// encoded as AAC, a block at a time so that it interleaves with the pictures.
class AudioTrack {
public:
    // Prepares the whole sound chain without encoding anything. The order matters: the filters
    // need the source's format and the encoder's frame size, so both are opened before them.
    // movieSeconds must be positive, which holds once a page has been encoded.
    bool open(const FOLSlideShowMovieJob& job, double movieSeconds, bool globalHeader, std::string& error)
    {
        const double audioSeconds = FOLSlideShowAudioSeconds(job.audio, job.soundFont, error);
        const std::vector<double> tempi = FOLAudioTempoChain(audioSeconds, movieSeconds);
        if (tempi.empty()) {
            // An empty chain comes either from a length that could not be found, whose error is
            // kept, or from one that gives no usable tempo.
            if (error.empty())
                error = "the sound is empty";
            return false;
        }
        m_source = FOLOpenSlideShowAudio(job.audio, job.soundFont, error);
        return m_source && openEncoder(globalHeader, error) && openFilters(tempi, movieSeconds, error);
    }

    AVCodecContext* encoder() const { return m_encoder.get(); }

    // Encodes until the sound reaches the time (in seconds) or ends; the packets go to
    // write(). False on an encoding failure.
    template <typename Write>
    bool pumpUntil(double seconds, Write&& write, std::string& error)
    {
        // Stops at the first block that reaches the time, so it may run past it by less than a
        // block. With blocks of 1024 samples, 5 s (220500 samples) takes 216 blocks, which is
        // 221184 samples.
        while (!m_done && double(m_samples) / kAudioRate < seconds) {
            const int got = av_buffersink_get_frame(m_sink, m_block.get());
            if (got == 0) {
                // The filters' own timestamps are replaced by a running sample count, which
                // matches the encoder's time base of 1/44100.
                m_block->pts = m_samples;
                m_samples += m_block->nb_samples;
                const bool sent = send(m_block.get(), write, error);
                av_frame_unref(m_block.get());
                if (!sent)
                    return false;
            } else if (got == AVERROR(EAGAIN)) {
                // The filters have no full block yet; one decoded block goes in and the loop asks
                // again.
                if (!feed(error))
                    return false;
            } else if (got == AVERROR_EOF) {
                // The encoder is flushed exactly once: m_done keeps later calls out of the loop,
                // so nothing is sent after the end.
                m_done = true;
                return send(nullptr, write, error);
            } else {
                error = "cannot fit the sound: " + avError(got);
                return false;
            }
        }
        return true;
    }

private:
    bool openEncoder(bool globalHeader, std::string& error)
    {
        const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_AAC);
        m_encoder.reset(codec ? avcodec_alloc_context3(codec) : nullptr);
        if (!m_encoder) {
            error = "no AAC encoder";
            return false;
        }
        AVCodecContext* c = m_encoder.get();
        c->sample_fmt = AV_SAMPLE_FMT_FLTP;
        c->sample_rate = kAudioRate;
        av_channel_layout_default(&c->ch_layout, 2);
        c->bit_rate = kAudioBitRate;
        c->time_base = {1, kAudioRate};
        if (globalHeader)
            c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if (const int code = avcodec_open2(c, codec, nullptr); code < 0) {
            error = "cannot open the AAC encoder: " + avError(code);
            return false;
        }
        m_decoded.reset(av_frame_alloc());
        m_block.reset(av_frame_alloc());
        return m_decoded && m_block;
    }

    bool openFilters(const std::vector<double>& tempi, double movieSeconds, std::string& error)
    {
        m_graph.reset(avfilter_graph_alloc());
        if (!m_graph) {
            error = "out of memory";
            return false;
        }
        AVChannelLayout layout = m_source->channelLayout();
        // The source filter takes its layout as text; the layout itself is released as soon as it
        // has been described.
        char layoutText[128] = {};
        av_channel_layout_describe(&layout, layoutText, sizeof layoutText);
        av_channel_layout_uninit(&layout);
        char sourceArgs[256];
        std::snprintf(sourceArgs, sizeof sourceArgs, "time_base=1/%d:sample_rate=%d:sample_fmt=%s:channel_layout=%s",
                      m_source->sampleRate(), m_source->sampleRate(),
                      av_get_sample_fmt_name(m_source->sampleFormat()), layoutText);
        // The target length in samples at the output rate: two pages are 10 s, or 441000 samples.
        const int64_t total = std::llround(movieSeconds * kAudioRate);
        std::string chain;
        char step[64];
        for (double tempo : tempi) {
            std::snprintf(step, sizeof step, "atempo=%.9f,", tempo);
            chain += step;
        }
        // apad lengthens a sound that ends early and atrim cuts one that runs over, so together
        // they give exactly total samples. Both count samples, so they have to follow aformat,
        // which converts to 44100 Hz.
        std::snprintf(step, sizeof step, "apad=whole_len=%lld,atrim=end_sample=%lld", (long long)total,
                      (long long)total);
        chain += "aformat=sample_fmts=fltp:sample_rates=44100:channel_layouts=stereo,";
        chain += step;

        AVFilterInOut* outputs = avfilter_inout_alloc();
        AVFilterInOut* inputs = avfilter_inout_alloc();
        int code = avfilter_graph_create_filter(&m_src, avfilter_get_by_name("abuffer"), "in", sourceArgs, nullptr,
                                                m_graph.get());
        if (code >= 0)
            code = avfilter_graph_create_filter(&m_sink, avfilter_get_by_name("abuffersink"), "out", nullptr, nullptr,
                                                m_graph.get());
        if (code >= 0 && outputs && inputs) {
            // The names look reversed because they are seen from the filters already in the graph:
            // the source's output feeds the chain's unlabelled input, known as "in", and the
            // chain's "out" feeds the sink. The names are duplicated because avfilter_inout_free
            // frees them.
            outputs->name = av_strdup("in");
            outputs->filter_ctx = m_src;
            inputs->name = av_strdup("out");
            inputs->filter_ctx = m_sink;
            code = avfilter_graph_parse_ptr(m_graph.get(), chain.c_str(), &inputs, &outputs, nullptr);
        } else if (code >= 0) {
            code = AVERROR(ENOMEM);
        }
        avfilter_inout_free(&inputs);
        avfilter_inout_free(&outputs);
        if (code >= 0)
            code = avfilter_graph_config(m_graph.get(), nullptr);
        if (code < 0) {
            error = "cannot build the sound filters: " + avError(code);
            return false;
        }
        // The AAC encoder takes blocks of a fixed size, with only the last one allowed to be
        // shorter, so the sink regroups whatever the filters produce. This needs the encoder to be
        // open already.
        av_buffersink_set_frame_size(m_sink, m_encoder->frame_size);
        return true;
    }

    // Hands the filters the next decoded block, or the end of the sound.
    bool feed(std::string& error)
    {
        // A result of 1 means a block was decoded; anything else is treated as the end.
        const int got = m_sourceDone ? 0 : m_source->next(m_decoded.get());
        int code = 0;
        if (got == 1) {
            code = av_buffersrc_add_frame(m_src, m_decoded.get());
            av_frame_unref(m_decoded.get());
        } else if (!m_sourceDone) {
            // A decoding failure ends the sound there; the rest of the movie is silent.
            m_sourceDone = true;
            // A null frame marks the end of the input, which lets apad start filling with silence.
            code = av_buffersrc_add_frame(m_src, nullptr);
        } else {
            // The end was already handed over, so a further request cannot be met; failing here
            // keeps pumpUntil from looping forever.
            code = AVERROR_EOF;
        }
        if (code < 0) {
            error = "cannot fit the sound: " + avError(code);
            return false;
        }
        return true;
    }

    template <typename Write>
    bool send(AVFrame* block, Write&& write, std::string& error)
    {
        // The packet is lent to write() and its structure freed on return, so write() must have
        // consumed its contents by then.
        return encodeFrame(m_encoder.get(), block, "cannot encode the sound: ", error,
                      [&](PacketPtr packet) { return write(packet.get()); });
    }

    std::unique_ptr<FOLSlideShowAudioSource> m_source;
    CodecPtr m_encoder;
    std::unique_ptr<AVFilterGraph, GraphFree> m_graph;
    // Both filter contexts belong to m_graph and are freed with it.
    AVFilterContext* m_src = nullptr;
    AVFilterContext* m_sink = nullptr;
    FramePtr m_decoded;
    FramePtr m_block;
    // Samples taken from the filters so far: both the next block's timestamp and the sound's
    // position in the movie.
    int64_t m_samples = 0;
    bool m_sourceDone = false;
    bool m_done = false;
};

// The encoder must be open by now, because its parameters, including any global header, are copied
// into the stream. A null result leaves the stream to the output context, which frees it.
AVStream* addStream(AVFormatContext* output, const AVCodecContext* encoder)
{
    AVStream* stream = avformat_new_stream(output, nullptr);
    if (!stream || avcodec_parameters_from_context(stream->codecpar, encoder) < 0)
        return nullptr;
    // Only a wish: the muxer may choose another time base when it writes the header, so packets
    // are rescaled from encoder to stream units.
    stream->time_base = encoder->time_base;
    return stream;
}

// Writes a complete movie to file or returns false with result.error set. A sound that cannot be
// opened is not fatal: the reason goes to soundError and the movie is silent. A failure once
// muxing has begun, in the sound too, ends the movie.
bool writeMovie(const FOLSlideShowMovieJob& job, const fs::path& file, FOLSlideShowMovieResult& result)
{
    AVFormatContext* raw = nullptr;
    // The format is named outright because the temporary file's random ending gives the muxer
    // nothing to guess from.
    if (avformat_alloc_output_context2(&raw, nullptr, "mov", file.c_str()) < 0 || !raw) {
        result.error = "no QuickTime muxer";
        return false;
    }
    std::unique_ptr<AVFormatContext, OutputFree> output(raw);
    const bool globalHeader = output->oformat->flags & AVFMT_GLOBALHEADER;

    VideoTrack video;
    if (!video.encode(job, globalHeader, result))
        return false;
    const double movieSeconds = double(video.frames()) * kSlideShowFrameSeconds;

    std::unique_ptr<AudioTrack> audio;
    if (!job.audio.empty()) {
        audio = std::make_unique<AudioTrack>();
        if (!audio->open(job, movieSeconds, globalHeader, result.soundError))
            audio.reset();
    }
    result.hasSound = bool(audio);

    AVStream* videoStream = addStream(output.get(), video.encoder());
    AVStream* audioStream = audio ? addStream(output.get(), audio->encoder()) : nullptr;
    if (!videoStream || (audio && !audioStream)) {
        result.error = "cannot add the movie's tracks";
        return false;
    }
    if (const int code = avio_open(&output->pb, file.c_str(), AVIO_FLAG_WRITE); code < 0) {
        result.error = "cannot write the movie: " + avError(code);
        return false;
    }
    if (const int code = avformat_write_header(output.get(), nullptr); code < 0) {
        result.error = "cannot write the movie: " + avError(code);
        return false;
    }

    auto writeAudio = [&](AVPacket* packet) {
        // av_interleaved_write_frame needs times in the stream's units, and after
        // avformat_write_header these can differ from the encoder's.
        av_packet_rescale_ts(packet, audio->encoder()->time_base, audioStream->time_base);
        packet->stream_index = audioStream->index;
        const int code = av_interleaved_write_frame(output.get(), packet);
        if (code < 0)
            result.error = "cannot write the movie: " + avError(code);
        return code >= 0;
    };
    // Each picture, then the sound that plays while it shows.
    for (int64_t frame = 0; !video.packets().empty(); ++frame) {
        PacketPtr packet = std::move(video.packets().front());
        video.packets().pop_front();
        av_packet_rescale_ts(packet.get(), video.encoder()->time_base, videoStream->time_base);
        packet->stream_index = videoStream->index;
        if (const int code = av_interleaved_write_frame(output.get(), packet.get()); code < 0) {
            result.error = "cannot write the movie: " + avError(code);
            return false;
        }
        if (audio && !audio->pumpUntil(double(frame + 1) * kSlideShowFrameSeconds, writeAudio, result.error))
            return false;
    }
    // The loop above stops once the sound's length is reached, before the filters report their
    // end. An infinite limit runs on to that end and flushes the encoder's last packets.
    if (audio && !audio->pumpUntil(HUGE_VAL, writeAudio, result.error))
        return false;
    if (const int code = av_write_trailer(output.get()); code < 0) {
        result.error = "cannot finish the movie: " + avError(code);
        return false;
    }
    // Closing explicitly brings out write errors still pending in the buffer, and it finishes the
    // file before the caller adds metadata to it.
    if (const int code = avio_closep(&output->pb); code < 0) {
        result.error = "cannot finish the movie: " + avError(code);
        return false;
    }
    return true;
}

}  // namespace

// Splits the speed change into factors from 0.5 to 100 whose product is audioSeconds /
// movieSeconds. A 30 s sound for a 120 s movie needs 0.25 and gives {0.5, 0.5}; 1000 s for 5 s
// needs 200 and gives {100, 2}. Lengths that are zero, negative, infinite or not a number give an
// empty chain, which callers treat as failure.
std::vector<double> FOLAudioTempoChain(double audioSeconds, double movieSeconds)
{
    if (!(audioSeconds > 0) || !(movieSeconds > 0) || !std::isfinite(audioSeconds) || !std::isfinite(movieSeconds))
        return {};
    double tempo = audioSeconds / movieSeconds;
    std::vector<double> chain;
    // The limit of 64 factors bounds the loop for extreme ratios; one still out of range
    // afterwards is refused below.
    while (tempo < 0.5 && chain.size() < 64) {
        chain.push_back(0.5);
        tempo /= 0.5;
    }
    while (tempo > 100.0 && chain.size() < 64) {
        chain.push_back(100.0);
        tempo /= 100.0;
    }
    if (tempo < 0.5 || tempo > 100.0)
        return {};
    // A remainder of 1 changes nothing and is dropped, unless the chain would be empty: equal
    // lengths give {1}, since an empty chain means failure.
    if (std::fabs(tempo - 1.0) > 1e-9 || chain.empty())
        chain.push_back(tempo);
    return chain;
}

// Each early return leaves ok false and lets the temporary file's destructor clean up.
// missingFrames and soundError can be filled even when ok is true, so callers have to look at them
// separately.
FOLSlideShowMovieResult FOLWriteSlideShowMovie(const FOLSlideShowMovieJob& job)
{
    FOLSlideShowMovieResult result;
    TemporaryMovie temporary(job.output);
    if (temporary.path().empty()) {
        result.error = "cannot create a file in the save folder";
        return result;
    }
    if (!writeMovie(job, temporary.path(), result))
        return result;
    // The movie shows the pages whose frame could be read; the information says as much.
    auto info = job.info;
    // With ten frames of which two could not be read, the stored count is 8; the photo counts stay
    // as the job gave them.
    info.NoOfPages = int32_t(job.frames.size() - result.missingFrames.size());
    const std::vector<uint8_t> archive = FOLSlideShowInfoArchive(info);
    // The information is added before the rename, so a movie never appears under its final name
    // without it.
    if (!FOLAddMovieInfoItems(temporary.path(), archive, result.error) || !temporary.moveTo(job.output, result.error))
        return result;
    result.ok = true;
    return result;
}
