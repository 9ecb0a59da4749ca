#pragma once
#include <filesystem>
#include <memory>
#include <string>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
#include <libavutil/samplefmt.h>
}

// The General MIDI sound font that "mid" files are played with (Debian's timgm6mb-soundfont).
inline constexpr const char* kSlideShowSoundFont = "/usr/share/sounds/sf2/TimGM6mb.sf2";

// Decoded sound from an audio file: any format libavformat reads, or a standard MIDI file
// rendered through a sound font.
class FOLSlideShowAudioSource {
public:
    virtual ~FOLSlideShowAudioSource() = default;
    // The next block of samples into frame: 1 a block, 0 the end, -1 an error.
    virtual int next(AVFrame* frame) = 0;
    virtual int sampleRate() const = 0;
    virtual AVSampleFormat sampleFormat() const = 0;
    virtual AVChannelLayout channelLayout() const = 0;
};

// Opens the audio file: a MIDI file (by its "MThd" header) through the sound font, any
// other file through libavformat. Null, with error, when it cannot be opened.
std::unique_ptr<FOLSlideShowAudioSource> FOLOpenSlideShowAudio(const std::filesystem::path& audio,
                                                               const std::filesystem::path& soundFont,
                                                               std::string& error);

// The length of the audio in seconds, decoding it all; 0 when it cannot be read or is
// silent by having no samples.
double FOLSlideShowAudioSeconds(const std::filesystem::path& audio, const std::filesystem::path& soundFont,
                                std::string& error);
