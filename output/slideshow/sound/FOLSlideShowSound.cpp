/*
 * Decodes an audio file into 16-bit stereo samples at 44100 Hz on demand and plays them on the
 * default output. The sink pulls: a read of the stream runs the source's frames through the
 * resampler into a pending buffer and takes bytes from that buffer's front. Decoding, reading and
 * the end test share the buffer and the end flag, so a stream is finished only when the flag is
 * set and the buffer is empty. The player owns stream and sink and drops the sink first, because
 * the sink reads through a raw pointer to the stream.
 */
#include "FOLSlideShowSound.h"

#include "FOLSlideShowAudio.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QMediaDevices>

#include <cstring>

extern "C" {
#include <libswresample/swresample.h>
}

namespace {
// Decoded a block at a time; this many bytes are kept ready beyond what was asked.
constexpr qint64 kReadAhead = 64 * 1024;
}  // namespace

FOLSlideShowAudioStream::~FOLSlideShowAudioStream() { swr_free(&m_resampler); }

std::unique_ptr<FOLSlideShowAudioStream> FOLSlideShowAudioStream::open(const std::filesystem::path& audio,
                                                                       const std::filesystem::path& soundFont,
                                                                       std::string& error)
{
    // The constructor is private, so std::make_unique cannot be used here.
    std::unique_ptr<FOLSlideShowAudioStream> stream(new FOLSlideShowAudioStream);
    stream->m_source = FOLOpenSlideShowAudio(audio, soundFont, error);
    if (!stream->m_source)
        return nullptr;
    AVChannelLayout in = stream->m_source->channelLayout();
    AVChannelLayout out{};
    av_channel_layout_default(&out, kChannels);
    const int made = swr_alloc_set_opts2(&stream->m_resampler, &out, AV_SAMPLE_FMT_S16, kRate, &in,
                                         stream->m_source->sampleFormat(), stream->m_source->sampleRate(), 0, nullptr);
    av_channel_layout_uninit(&in);
    av_channel_layout_uninit(&out);
    if (made < 0 || swr_init(stream->m_resampler) < 0) {
        error = "cannot convert the sound";
        return nullptr;
    }
    // Qualified, because the static open hides the one inherited from QIODevice; read() gives no
    // data until the device is open.
    stream->QIODevice::open(QIODevice::ReadOnly);
    return stream;
}

bool FOLSlideShowAudioStream::decodeMore()
{
    if (m_ended)
        return false;
    AVFrame* frame = av_frame_alloc();
    const int got = frame ? m_source->next(frame) : -1;
    const int inSamples = got == 1 ? frame->nb_samples : 0;
    // An upper bound that also counts samples held back in the resampler, so it can be above zero
    // without input. At the source's end the null input below then drains that tail.
    const int room = swr_get_out_samples(m_resampler, inSamples);
    if (room > 0) {
        QByteArray block(room * kChannels * 2, Qt::Uninitialized);
        uint8_t* outData[1] = {reinterpret_cast<uint8_t*>(block.data())};
        const int converted = swr_convert(m_resampler, outData, room,
                                          got == 1 ? const_cast<const uint8_t**>(frame->extended_data) : nullptr,
                                          inSamples);
        // A converted sample is 2 channels of 2 bytes: 1000 of them add 4000 bytes.
        if (converted > 0)
            m_pending.append(block.constData(), converted * kChannels * 2);
    }
    av_frame_free(&frame);
    if (got != 1)
        m_ended = true;  // the end, or a decoding failure: what was decoded plays
    return true;
}

qint64 FOLSlideShowAudioStream::readData(char* data, qint64 maxSize)
{
    while (m_pending.size() < maxSize + kReadAhead && decodeMore()) {
    }
    const qint64 n = std::min<qint64>(maxSize, m_pending.size());
    std::memcpy(data, m_pending.constData(), size_t(n));
    m_pending.remove(0, n);
    // -1 tells QIODevice that nothing more will come, where 0 would only mean nothing yet.
    return n == 0 && m_ended ? -1 : n;
}

FOLSlideShowSoundPlayer::FOLSlideShowSoundPlayer(QObject* parent) : QObject(parent) {}

FOLSlideShowSoundPlayer::~FOLSlideShowSoundPlayer() { stop(); }

bool FOLSlideShowSoundPlayer::play(const std::filesystem::path& audio, const std::filesystem::path& soundFont)
{
    stop();
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull())
        return false;
    std::string error;
    m_stream = FOLSlideShowAudioStream::open(audio, soundFont, error);
    if (!m_stream)
        return false;
    QAudioFormat format;
    format.setSampleRate(FOLSlideShowAudioStream::kRate);
    format.setChannelCount(FOLSlideShowAudioStream::kChannels);
    format.setSampleFormat(QAudioFormat::Int16);
    if (!device.isFormatSupported(format)) {
        m_stream.reset();
        return false;
    }
    m_sink = std::make_unique<QAudioSink>(device, format);
    m_sink->start(m_stream.get());
    return true;
}

void FOLSlideShowSoundPlayer::stop()
{
    if (m_sink)
        m_sink->stop();
    m_sink.reset();
    m_stream.reset();
}

// A sink that has run out of data goes idle and counts as not playing, though it still exists.
bool FOLSlideShowSoundPlayer::isPlaying() const { return m_sink && m_sink->state() == QAudio::ActiveState; }
