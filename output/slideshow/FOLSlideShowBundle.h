#pragma once
#include "FOLSlideShowInfo.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// A player bundle: a copy of the slideshow player's folder named after the slideshow,
// with the slideshow in "Contents/Resources": "SS_Resource.vls" (a keyed archive of the
// information, the media and the rendered pages) and "SS_Thumb.vls" (the thumbnail in the
// page preview trailer's layout).

// One selected page: its number (index + 1) and its rendered frame; its information file
// is the frame with the extension "inf".
struct FOLSlideShowBundlePage {
    int number = 0;
    std::filesystem::path frame;
};

struct FOLSlideShowBundleJob {
    std::filesystem::path player;  // the player's folder ("Lanternia.app" of the application folder)
    std::filesystem::path bundle;  // the bundle to make: the save folder / name + ".app"
    AlbumInfo info;
    std::filesystem::path audio, cover, lastPage;  // none when empty
    std::string clientURL;
    std::vector<int> selection;  // one entry per album page: 1 selected, 0 not
    std::vector<FOLSlideShowBundlePage> pages;
    std::vector<uint8_t> thumbnail;  // the whole "SS_Thumb.vls"; none when empty
};

struct FOLSlideShowBundleResult {
    bool ok = false;
    std::string error;
};

// Makes the bundle in a temporary folder beside it and puts it in place when whole: an
// earlier bundle of the name is replaced only then. Refuses a bundle inside the player's
// folder. Folders get 0755. Blocking: callers run it on a worker.
FOLSlideShowBundleResult FOLWriteSlideShowBundle(const FOLSlideShowBundleJob& job);

inline constexpr const char* kSlideShowResourceFile = "SS_Resource.vls";
inline constexpr const char* kSlideShowThumbFile = "SS_Thumb.vls";

// What a bundle's resource archive holds, as the player reads it.
struct FOLSlideShowResource {
    AlbumInfo info;
    std::vector<uint8_t> audio, cover, lastPage;
    std::string clientURL;
    std::vector<int> selection;
    struct Page {
        int number = 0;
        std::string info;              // the page information file: lines ended by CR
        std::vector<uint8_t> preview;  // the frame's JPEG
    };
    std::vector<Page> pages;
};

// Reads a resource archive; nothing, with error, when it is damaged or not a slideshow's.
std::optional<FOLSlideShowResource> FOLReadSlideShowResource(const std::filesystem::path& file, std::string& error);
std::optional<FOLSlideShowResource> FOLReadSlideShowResource(const std::vector<uint8_t>& bytes, std::string& error);
