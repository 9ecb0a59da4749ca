#pragma once
#include <QIODevice>
#include <QObject>

#include <filesystem>
#include <memory>
#include <string>

class FOLSlideShowAudioSource;
class QAudioSink;
struct SwrContext;

// An audio file as a stream of 16-bit stereo samples at 44100 Hz, decoded a block at a
// time as it is read (what a pull-mode audio sink asks for).
class FOLSlideShowAudioStream : public QIODevice {
    Q_OBJECT
public:
    static constexpr int kRate = 44100;
    static constexpr int kChannels = 2;

    ~FOLSlideShowAudioStream() override;
    // Nothing, with error, when the file cannot be decoded.
    static std::unique_ptr<FOLSlideShowAudioStream> open(const std::filesystem::path& audio,
                                                         const std::filesystem::path& soundFont, std::string& error);
    bool isSequential() const override { return true; }
    bool atEnd() const override { return m_ended && m_pending.isEmpty(); }
    qint64 bytesAvailable() const override { return m_pending.size() + QIODevice::bytesAvailable(); }

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    FOLSlideShowAudioStream() = default;
    bool decodeMore();

    std::unique_ptr<FOLSlideShowAudioSource> m_source;
    SwrContext* m_resampler = nullptr;
    QByteArray m_pending;
    bool m_ended = false;
};

// Plays an audio file on the desktop's default output until stopped; silent (and false
// from play) when there is no output or the file cannot be decoded.
class FOLSlideShowSoundPlayer : public QObject {
    Q_OBJECT
public:
    explicit FOLSlideShowSoundPlayer(QObject* parent = nullptr);
    ~FOLSlideShowSoundPlayer() override;
    bool play(const std::filesystem::path& audio, const std::filesystem::path& soundFont);
    void stop();
    bool isPlaying() const;

private:
    std::unique_ptr<FOLSlideShowAudioStream> m_stream;
    std::unique_ptr<QAudioSink> m_sink;
};
