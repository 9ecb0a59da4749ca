#pragma once
#include "FOLSlideShowInfo.h"

#include <filesystem>
#include <string>
#include <vector>

// One frame of a slideshow movie lasts this long.
inline constexpr double kSlideShowFrameSeconds = 5.0;
// The movie's picture size: that of the frames the export renderer makes of the pages.
inline constexpr int kSlideShowFrameWidth = 1024;
inline constexpr int kSlideShowFrameHeight = 768;

// What a slideshow movie is made of.
struct FOLSlideShowMovieJob {
    std::vector<std::filesystem::path> frames;  // the rendered pages' JPEG files, in page order
    std::filesystem::path audio;                // none when empty; "mid" files are synthesised
    std::filesystem::path soundFont;            // the General MIDI sound font for "mid" files
    std::filesystem::path output;               // the movie file
    AlbumInfo info;
};

struct FOLSlideShowMovieResult {
    bool ok = false;
    std::string error;                                // why no movie was written
    std::vector<std::filesystem::path> missingFrames;  // frames that could not be read, left out
    int frameCount = 0;                                // frames in the movie
    bool hasSound = false;
    std::string soundError;                            // why the chosen audio was left out
};

// Writes the movie: MPEG-4 video ("mp4v") in a QuickTime file, every readable frame shown
// for kSlideShowFrameSeconds at 1024 by 768 (a frame of another size fitted in, centred on
// black, its proportions kept), the audio decoded and fitted in
// tempo to the whole movie as AAC, and the slideshow information in the movie's metadata.
// The file is written beside the output under a temporary name and renamed over it only
// when whole. Blocking: callers run it on a worker.
FOLSlideShowMovieResult FOLWriteSlideShowMovie(const FOLSlideShowMovieJob& job);

// The tempo factors of the chain of "atempo" filters that fit audio of audioSeconds to
// movieSeconds (each factor within the filter's 0.5 … 100); empty when nothing fits.
std::vector<double> FOLAudioTempoChain(double audioSeconds, double movieSeconds);
