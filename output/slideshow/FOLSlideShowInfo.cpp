/*
 * Writes and reads the two dictionaries that identify a slideshow and describe its album. One
 * encoder serves both the standalone archive and a writer the caller already has open, and the
 * byte decoder only opens a reader and hands it to the other decoder. Both sides spell the keys
 * out separately, so a key changed on one side alone reads back as a default or gets the archive
 * refused.
 */
#include "FOLSlideShowInfo.h"

#include "FOLArchiver.h"

namespace {
// The publisher's host name, stored for the player; nobody checks it.
constexpr const char* kSlideShowURL = "www.folianto.example";
}  // namespace

void FOLEncodeSlideShowInfo(FOLArchiveWriter& writer, const AlbumInfo& info)
{
    writer.beginObject("FileInfo", FOLArchiveKind::Keyed);
    writer.encodeString("FileType", kSlideShowFileType);
    writer.encodeString("Version", "1");
    writer.encodeString("SSVersion", "TAL_PROJ_1.0");
    writer.encodeString("URL", kSlideShowURL);
    writer.endObject();

    writer.beginObject("AlbumInfo", FOLArchiveKind::Keyed);
    writer.encodeString("Name", info.Name);
    writer.encodeString("Size", info.Size);
    writer.encodeInt32("NoOfPages", info.NoOfPages);
    writer.encodeInt32("NoOfPhotos", info.NoOfPhotos);
    writer.encodeInt32("NoOfUnqPhotos", info.NoOfUnqPhotos);
    writer.endObject();
}

std::vector<uint8_t> FOLSlideShowInfoArchive(const AlbumInfo& info)
{
    FOLArchiveWriter writer(FOLArchiveKind::Keyed);
    FOLEncodeSlideShowInfo(writer, info);
    return writer.toBytes();
}

std::optional<AlbumInfo> FOLDecodeSlideShowInfo(FOLArchiveReader& reader)
{
    if (!reader.ok() || reader.kind() != FOLArchiveKind::Keyed || !reader.beginObject("FileInfo"))
        return std::nullopt;
    std::string fileType;
    const bool typed = reader.kind() == FOLArchiveKind::Keyed && reader.decodeString("FileType", fileType);
    // endObject comes first in the test so that the dictionary is left even when FileType is
    // missing or different.
    if (!reader.endObject() || !typed || fileType != kSlideShowFileType)
        return std::nullopt;

    AlbumInfo info;
    if (reader.beginObject("AlbumInfo")) {
        if (reader.kind() == FOLArchiveKind::Keyed) {
            reader.decodeString("Name", info.Name);
            reader.decodeString("Size", info.Size);
            reader.decodeInt32("NoOfPages", info.NoOfPages);
            reader.decodeInt32("NoOfPhotos", info.NoOfPhotos);
            reader.decodeInt32("NoOfUnqPhotos", info.NoOfUnqPhotos);
        }
        if (!reader.endObject())
            return std::nullopt;
    }
    // A missing AlbumInfo reaches this point with the defaults and is accepted only while the
    // reader still reports ok.
    if (!reader.ok())
        return std::nullopt;
    return info;
}

// Bytes that cannot be opened as an archive give the same empty result as an archive of another
// type.
std::optional<AlbumInfo> FOLDecodeSlideShowInfo(const std::vector<uint8_t>& archive)
{
    FOLArchiveReader reader;
    if (!reader.fromBytes(archive))
        return std::nullopt;
    return FOLDecodeSlideShowInfo(reader);
}
