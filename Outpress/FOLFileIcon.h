#pragma once
#include <QImage>

#include <filesystem>
#include <string>

// Gives a written file its picture as the icon file managers show, the way the desktop
// keeps pictures of files: thumbnails of the normal (128) and large (256) sizes in the
// user's thumbnail cache ($XDG_CACHE_HOME/thumbnails), named by the MD5 of the file's
// URI and carrying its URI and change time. `upsideDown`: the picture's rows run from its
// bottom. False when no thumbnail could be written; the file itself is never touched.
bool FOLSetFileIconFromPicture(const QImage& picture, const std::filesystem::path& file, bool upsideDown = false);

// The thumbnail file of the given size folder ("normal", "large") for the file.
std::filesystem::path FOLThumbnailPathFor(const std::filesystem::path& file, const std::string& size);
