/*
 * Builds a slideshow bundle from a copy of the player folder plus one keyed archive of the show's
 * data, and reads such an archive back. FOLWriteSlideShowBundle does its work in a temporary
 * folder beside the target, fills in the resources and the optional thumbnail, and moves the
 * folder into place as the last step, so an earlier failure leaves an existing bundle alone.
 * resourceArchive and FOLReadSlideShowResource are two halves of one format: keys, nesting and
 * page numbering must be changed in both together.
 */
#include "FOLSlideShowBundle.h"

#include "FOLArchiver.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace {

// Equals mode 0755.
constexpr fs::perms kFolderPerms = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                   fs::perms::others_read | fs::perms::others_exec;
// Media larger than this is not put into a bundle (or read from one).
constexpr uintmax_t kMaxMediaFile = 64u * 1024 * 1024;

// An empty path, a missing or non-regular file and one over the limit all give an empty result
// without an error. A file of exactly 67108864 bytes is still read.
std::vector<uint8_t> fileBytes(const fs::path& path)
{
    std::error_code ec;
    if (path.empty() || !fs::is_regular_file(path, ec) || fs::file_size(path, ec) > kMaxMediaFile)
        return {};
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Shared by writer and reader. The number is padded to at least three digits and never cut: 7 with
// "Info" gives Page007Info, 1234 gives Page1234Info.
std::string pageKey(int number, const char* what)
{
    char key[32];
    std::snprintf(key, sizeof key, "Page%03d%s", number, what);
    return key;
}

// Compares whole path components after resolving links and "..", so /a/player2 does not count as
// inside /a/player, which a plain prefix test would claim. Equal paths count as inside. The inner
// path need not exist yet, as weakly_canonical accepts a missing tail.
bool isInside(const fs::path& inner, const fs::path& outer)
{
    std::error_code ec;
    const fs::path a = fs::weakly_canonical(inner, ec);
    const fs::path b = fs::weakly_canonical(outer, ec);
    auto ai = a.begin();
    for (auto bi = b.begin(); bi != b.end(); ++bi, ++ai) {
        if (bi->empty())
            continue;  // a trailing separator
        if (ai == a.end() || *ai != *bi)
            return false;
    }
    return true;
}

std::vector<uint8_t> resourceArchive(const FOLSlideShowBundleJob& job)
{
    FOLArchiveWriter writer(FOLArchiveKind::Keyed);
    FOLEncodeSlideShowInfo(writer, job.info);
    if (!job.audio.empty())
        writer.encodeBytes("AudioData", fileBytes(job.audio));
    if (!job.cover.empty())
        writer.encodeBytes("CoverPage", fileBytes(job.cover));
    writer.encodeString("ClientURL", job.clientURL);
    writer.beginObject("SelectedPhotoDict", FOLArchiveKind::Keyed);
    writer.beginObject("SelectedPhotoArray", FOLArchiveKind::Sequential);
    // The reader takes position i of this list, counted from 0, as page i + 1, and looks for that
    // page's entries only where the value is 1. The page numbers in job.pages have to match: a
    // selection of 1, 0, 1 goes with pages 1 and 3.
    for (int selected : job.selection)
        writer.encodeInt32(selected);
    writer.endObject();
    writer.endObject();
    for (const FOLSlideShowBundlePage& page : job.pages) {
        // The page's information is expected next to its picture, under the same name with the
        // extension .inf.
        fs::path info = page.frame;
        info.replace_extension(".inf");
        writer.encodeBytes(pageKey(page.number, "Info"), fileBytes(info));
        writer.encodeBytes(pageKey(page.number, "Preview"), fileBytes(page.frame));
    }
    if (!job.lastPage.empty())
        writer.encodeBytes("LastPage", fileBytes(job.lastPage));
    return writer.toBytes();
}

bool writeFile(const fs::path& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // Closing flushes the buffer, so a full disk shows up in the stream's state before it is
    // tested. A failed open also ends up as false.
    out.close();
    return bool(out);
}

// The bundle being made, removed unless it was put in place.
class TemporaryBundle {
public:
    explicit TemporaryBundle(const fs::path& target)
    {
        // The folder is made in the target's own parent so that the final rename stays within one
        // directory. For Show.app the pattern is .Show.app.XXXXXX; mkdtemp replaces the X's in the
        // string itself. If it fails, m_path stays empty, which the caller must check.
        std::string pattern = (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
        if (mkdtemp(pattern.data()))
            m_path = pattern;
    }
    ~TemporaryBundle()
    {
        std::error_code ec;
        if (!m_path.empty())
            fs::remove_all(m_path, ec);
    }
    const fs::path& path() const { return m_path; }
    // Replaces the target: the old bundle is moved aside first and removed only once the
    // new one is in place.
    bool moveTo(const fs::path& target, std::string& error)
    {
        std::error_code ec;
        fs::path aside;
        // symlink_status looks at the link and not at what it points to, so a target that is a
        // link, even a dangling one, is itself moved aside.
        if (fs::exists(fs::symlink_status(target, ec))) {
            aside = m_path;
            aside += ".old";
            fs::rename(target, aside, ec);
            if (ec) {
                error = "cannot replace the earlier bundle: " + ec.message();
                return false;
            }
        }
        fs::rename(m_path, target, ec);
        if (ec) {
            error = "cannot put the bundle in place: " + ec.message();
            // The new bundle could not be moved, so the earlier one goes back to its old name.
            // m_path is still set, and the destructor removes the unfinished folder.
            if (!aside.empty())
                fs::rename(aside, target, ec);
            return false;
        }
        // From here on the folder belongs to the target, and the empty path leaves the destructor
        // nothing to remove. Failing to delete the old bundle afterwards does not undo the
        // success.
        m_path.clear();
        if (!aside.empty())
            fs::remove_all(aside, ec);
        return true;
    }

private:
    fs::path m_path;
};

}  // namespace

FOLSlideShowBundleResult FOLWriteSlideShowBundle(const FOLSlideShowBundleJob& job)
{
    FOLSlideShowBundleResult result;
    std::error_code ec;
    if (!fs::is_directory(job.player, ec)) {
        result.error = "the slideshow player is missing";
        return result;
    }
    // Tested before anything is created, since the recursive copy below would otherwise be writing
    // into the very folder it is reading. Choosing the player itself as the target is refused as
    // well.
    if (isInside(job.bundle, job.player)) {
        result.error = "the save folder lies inside the slideshow player";
        return result;
    }
    TemporaryBundle temporary(job.bundle);
    if (temporary.path().empty()) {
        result.error = "cannot create a folder in the save folder";
        return result;
    }
    // The temporary folder exists already, so the player's contents land directly in it. Symbolic
    // links are copied as links and not followed.
    fs::copy(job.player, temporary.path(), fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
    if (ec) {
        result.error = "cannot copy the slideshow player: " + ec.message();
        return result;
    }
    const fs::path resources = temporary.path() / "Contents" / "Resources";
    fs::create_directories(resources, ec);
    // mkdtemp makes its folder accessible to the owner only; without this step other users could
    // not open the finished bundle.
    for (const fs::path& folder : {temporary.path(), temporary.path() / "Contents", resources})
        fs::permissions(folder, kFolderPerms, ec);

    const std::vector<uint8_t> archive = resourceArchive(job);
    // An empty archive counts as a failure, so a bundle without its data is not put in place.
    if (archive.empty() || !writeFile(resources / kSlideShowResourceFile, archive)) {
        result.error = "cannot write the slideshow's resources";
        return result;
    }
    if (!job.thumbnail.empty() && !writeFile(resources / kSlideShowThumbFile, job.thumbnail)) {
        result.error = "cannot write the slideshow's thumbnail";
        return result;
    }
    if (!temporary.moveTo(job.bundle, result.error))
        return result;
    result.ok = true;
    return result;
}

std::optional<FOLSlideShowResource> FOLReadSlideShowResource(const std::vector<uint8_t>& bytes, std::string& error)
{
    FOLArchiveReader reader;
    if (!reader.fromBytes(bytes)) {
        error = reader.error();
        return std::nullopt;
    }
    FOLSlideShowResource resource;
    const std::optional<AlbumInfo> info = FOLDecodeSlideShowInfo(reader);
    if (!info) {
        error = "not a slideshow";
        return std::nullopt;
    }
    resource.info = *info;
    reader.decodeBytes("AudioData", resource.audio);
    reader.decodeBytes("CoverPage", resource.cover);
    reader.decodeBytes("LastPage", resource.lastPage);
    reader.decodeString("ClientURL", resource.clientURL);
    if (reader.beginObject("SelectedPhotoDict")) {
        if (reader.kind() == FOLArchiveKind::Keyed && reader.beginObject("SelectedPhotoArray")) {
            int32_t selected = 0;
            // Stops at the end of the list or at the first value that does not decode. Both
            // objects are then closed, because the page entries read below lie at the top level of
            // the archive.
            while (reader.kind() == FOLArchiveKind::Sequential && !reader.atEnd() && reader.decodeInt32(selected))
                resource.selection.push_back(selected);
            reader.endObject();
        }
        reader.endObject();
    }
    // The selection decides which page keys are looked up: 1, 0, 1 reads the Page001 and Page003
    // entries and skips Page002. Testing ok() on each round stops a long list once the reader has
    // failed.
    for (size_t i = 0; i < resource.selection.size() && reader.ok(); ++i) {
        if (resource.selection[i] != 1)
            continue;
        FOLSlideShowResource::Page page;
        page.number = int(i) + 1;
        std::vector<uint8_t> info;
        reader.decodeBytes(pageKey(page.number, "Info"), info);
        page.info.assign(info.begin(), info.end());
        reader.decodeBytes(pageKey(page.number, "Preview"), page.preview);
        resource.pages.push_back(std::move(page));
    }
    // The results of the single decode calls above are not looked at; the reader's state is tested
    // once here, and a failure discards what was gathered.
    if (!reader.ok()) {
        error = reader.error().empty() ? "damaged slideshow resources" : reader.error();
        return std::nullopt;
    }
    return resource;
}

std::optional<FOLSlideShowResource> FOLReadSlideShowResource(const fs::path& file, std::string& error)
{
    std::error_code ec;
    // The size is checked before reading so that an oversized file is not loaded into memory.
    const uintmax_t size = fs::file_size(file, ec);
    if (ec || size > kFOLArchiveMaxFileSize) {
        error = ec ? "cannot read the slideshow's resources" : "slideshow resources too large";
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return FOLReadSlideShowResource(bytes, error);
}
