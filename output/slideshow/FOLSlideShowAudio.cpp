/*
 * Gives the sound of a file as a run of AVFrames, whatever the file's kind. FOLOpenSlideShowAudio
 * looks at the first bytes and returns an opened source: one that decodes through libav or one
 * that renders MIDI through FluidSynth. The caller then calls next until it returns something
 * other than 1, releasing the frame's contents between calls. FOLSlideShowAudioSeconds does just
 * that to measure a file, adding up the samples. The accessors and next rely on state that open
 * sets up, so a source is of use only after open has succeeded.
 */
#include "FOLSlideShowAudio.h"

#include <fluidsynth.h>

#include <cstring>
#include <fstream>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

namespace {

constexpr int kMidiRate = 44100;
// Samples per channel in one rendered frame, about 23 ms at 44100 Hz.
constexpr int kMidiBlock = 1024;
// A MIDI file may loop or crawl; its rendering stops after an hour of sound.
constexpr int64_t kMidiMaxSamples = int64_t(kMidiRate) * 3600;

// Pulls packets from the demuxer and frames from the decoder. The raw pointers are owned here;
// open may stop halfway, and the destructor copes because the libav free functions accept pointers
// that are still null.
class LibavAudio : public FOLSlideShowAudioSource {
public:
    ~LibavAudio() override
    {
        av_packet_free(&m_packet);
        avcodec_free_context(&m_decoder);
        avformat_close_input(&m_format);
    }

    bool open(const std::filesystem::path& path, std::string& error)
    {
        if (avformat_open_input(&m_format, path.c_str(), nullptr, nullptr) < 0) {
            error = "cannot open the audio file";
            return false;
        }
        const AVCodec* codec = nullptr;
        if (avformat_find_stream_info(m_format, nullptr) < 0 ||
            (m_stream = av_find_best_stream(m_format, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0)) < 0 || !codec) {
            error = "the file holds no sound";
            return false;
        }
        m_decoder = avcodec_alloc_context3(codec);
        m_packet = av_packet_alloc();
        // A zero rate is refused here because FOLSlideShowAudioSeconds divides by sampleRate().
        if (!m_decoder || !m_packet ||
            avcodec_parameters_to_context(m_decoder, m_format->streams[m_stream]->codecpar) < 0 ||
            avcodec_open2(m_decoder, codec, nullptr) < 0 || m_decoder->sample_rate <= 0 ||
            m_decoder->ch_layout.nb_channels <= 0) {
            error = "cannot decode the sound";
            return false;
        }
        return true;
    }

    int next(AVFrame* frame) override
    {
        // One packet can hold several frames and some packets give none, so the decoder is emptied
        // first and a new packet is read only when it answers EAGAIN.
        for (;;) {
            const int got = avcodec_receive_frame(m_decoder, frame);
            if (got == 0) {
                // Some decoders leave the channel order open; the filters want it named.
                if (frame->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC) {
                    // The count is saved first because the uninit clears the whole layout, channel
                    // count included.
                    const int channels = frame->ch_layout.nb_channels;
                    av_channel_layout_uninit(&frame->ch_layout);
                    av_channel_layout_default(&frame->ch_layout, channels);
                }
                return 1;
            }
            if (got == AVERROR_EOF)
                return 0;
            if (got != AVERROR(EAGAIN))
                return -1;
            if (m_flushed)
                return 0;
            const int read = av_read_frame(m_format, m_packet);
            if (read < 0) {
                // Any read failure counts as the end of the file. The null packet puts the decoder
                // into draining, so the frames it still holds come out on the next rounds before
                // AVERROR_EOF ends the run.
                m_flushed = true;
                avcodec_send_packet(m_decoder, nullptr);
                continue;
            }
            // A damaged packet is skipped; what decodes around it still plays.
            if (m_packet->stream_index == m_stream)
                avcodec_send_packet(m_decoder, m_packet);
            av_packet_unref(m_packet);
        }
    }

    int sampleRate() const override { return m_decoder->sample_rate; }
    AVSampleFormat sampleFormat() const override { return m_decoder->sample_fmt; }
    // Names an open channel order in the same way as next, so the layout announced for such a
    // stream, for instance stereo for two channels, agrees with its frames. The result is the
    // caller's own copy, to be released with av_channel_layout_uninit.
    AVChannelLayout channelLayout() const override
    {
        AVChannelLayout layout{};
        if (m_decoder->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
            av_channel_layout_default(&layout, m_decoder->ch_layout.nb_channels);
        else
            av_channel_layout_copy(&layout, &m_decoder->ch_layout);
        return layout;
    }

private:
    AVFormatContext* m_format = nullptr;
    AVCodecContext* m_decoder = nullptr;
    AVPacket* m_packet = nullptr;
    int m_stream = -1;
    bool m_flushed = false;
};

// Plays the MIDI file into memory, one block per call to next. The player drives the synthesiser,
// which was built from the settings, so the destructor deletes them in the reverse order of their
// creation.
class MidiAudio : public FOLSlideShowAudioSource {
public:
    ~MidiAudio() override
    {
        if (m_player)
            delete_fluid_player(m_player);
        if (m_synth)
            delete_fluid_synth(m_synth);
        if (m_settings)
            delete_fluid_settings(m_settings);
    }

    bool open(const std::filesystem::path& path, const std::filesystem::path& soundFont, std::string& error)
    {
        m_settings = new_fluid_settings();
        if (!m_settings) {
            error = "cannot start the synthesiser";
            return false;
        }
        // The settings must be filled in before the synthesiser and the player are created, as
        // these take the sample rate and the timing source from them at that point.
        fluid_settings_setnum(m_settings, "synth.sample-rate", kMidiRate);
        // The synthesiser's own default is far quieter than recorded music.
        fluid_settings_setnum(m_settings, "synth.gain", 0.6);
        // Rendered faster than it plays: the player's clock is the samples made, not the wall.
        fluid_settings_setstr(m_settings, "player.timing-source", "sample");
        m_synth = new_fluid_synth(m_settings);
        if (!m_synth || fluid_synth_sfload(m_synth, soundFont.c_str(), 1) == FLUID_FAILED) {
            error = "cannot load the sound font";
            return false;
        }
        m_player = new_fluid_player(m_synth);
        if (!m_player || fluid_player_add(m_player, path.c_str()) != FLUID_OK ||
            fluid_player_play(m_player) != FLUID_OK) {
            error = "cannot read the MIDI file";
            return false;
        }
        return true;
    }

    int next(AVFrame* frame) override
    {
        // The limit is tested before a block is rendered, so the sound can run past it by less
        // than one block: 155040 blocks make 158760960 samples, 960 over the hour.
        if (fluid_player_get_status(m_player) != FLUID_PLAYER_PLAYING || m_samples >= kMidiMaxSamples)
            return 0;
        frame->format = AV_SAMPLE_FMT_FLT;
        frame->sample_rate = kMidiRate;
        frame->nb_samples = kMidiBlock;
        av_channel_layout_default(&frame->ch_layout, 2);
        // The buffer's size is worked out from the format, sample count and layout set above, so
        // they have to come first. The frame must arrive without buffers of its own.
        if (av_frame_get_buffer(frame, 0) < 0)
            return -1;
        float* samples = reinterpret_cast<float*>(frame->data[0]);
        // Left and right go into the same buffer, starting at 0 and 1 and each stepping by 2. That
        // gives the interleaved order of AV_SAMPLE_FMT_FLT: sample i lies at 2i and 2i + 1.
        if (fluid_synth_write_float(m_synth, kMidiBlock, samples, 0, 2, samples, 1, 2) != FLUID_OK)
            return -1;
        m_samples += kMidiBlock;
        return 1;
    }

    int sampleRate() const override { return kMidiRate; }
    AVSampleFormat sampleFormat() const override { return AV_SAMPLE_FMT_FLT; }
    AVChannelLayout channelLayout() const override
    {
        AVChannelLayout layout{};
        av_channel_layout_default(&layout, 2);
        return layout;
    }

private:
    fluid_settings_t* m_settings = nullptr;
    fluid_synth_t* m_synth = nullptr;
    fluid_player_t* m_player = nullptr;
    int64_t m_samples = 0;
};

// Goes by content, not by extension. A file that cannot be read or is shorter than 4 bytes is not
// MIDI, and so is left to libavformat.
bool isMidiFile(const std::filesystem::path& path)
{
    char head[4] = {};
    std::ifstream in(path, std::ios::binary);
    return in.read(head, 4) && std::memcmp(head, "MThd", 4) == 0;
}

}  // namespace

std::unique_ptr<FOLSlideShowAudioSource> FOLOpenSlideShowAudio(const std::filesystem::path& audio,
                                                               const std::filesystem::path& soundFont,
                                                               std::string& error)
{
    std::error_code ec;
    if (!std::filesystem::is_regular_file(audio, ec)) {
        error = "no audio file";
        return nullptr;
    }
    if (isMidiFile(audio)) {
        auto midi = std::make_unique<MidiAudio>();
        if (!midi->open(audio, soundFont, error))
            return nullptr;
        return midi;
    }
    auto decoded = std::make_unique<LibavAudio>();
    if (!decoded->open(audio, error))
        return nullptr;
    return decoded;
}

double FOLSlideShowAudioSeconds(const std::filesystem::path& audio, const std::filesystem::path& soundFont,
                                std::string& error)
{
    auto source = FOLOpenSlideShowAudio(audio, soundFont, error);
    if (!source)
        return 0;
    AVFrame* frame = av_frame_alloc();
    int64_t samples = 0;
    int got = 0;
    // nb_samples counts per channel, so the channel count does not matter: 88200 samples at 44100
    // Hz are 2 seconds. MIDI comes in whole blocks, so its length is a multiple of 1024 samples.
    while (frame && (got = source->next(frame)) == 1) {
        samples += frame->nb_samples;
        av_frame_unref(frame);
    }
    av_frame_free(&frame);
    // An error after some sound was decoded is not reported; the length up to that point is
    // returned.
    if (got < 0 && samples == 0)
        error = "cannot decode the sound";
    return double(samples) / source->sampleRate();
}
