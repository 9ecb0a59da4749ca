/*
 * Vets a zip package by its central directory alone, then has an external program unpack it and
 * vets the result on disk. CCheckZipFile loads the package into memory and passes the bytes to
 * CCheckZipEntries, which finds the end record at the back, follows it to the directory and tests
 * each entry. CUnpackZip runs that check before it creates a folder or starts a process. The first
 * objection ends a check, and refuse() turns it into a listing with ok false, no names and the
 * reason in error.
 */
#include "CZipPackage.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>

#include <fstream>

namespace fs = std::filesystem;

namespace {

constexpr std::uint32_t kEndSignature = 0x06054b50;
constexpr std::uint32_t kEntrySignature = 0x02014b50;
constexpr std::size_t kEndSize = 22;
constexpr std::size_t kEntrySize = 46;
constexpr std::uintmax_t kMaxPackageSize = std::uintmax_t(2) << 30;

// Neither reader checks bounds, so callers must first prove that the bytes exist. The low byte
// comes first: 34 12 gives 0x1234.
std::uint16_t u16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
std::uint32_t u32(const std::uint8_t* p)
{
    // Each byte is widened before its shift; a plain uint8_t would become a signed int, and a top
    // byte of 0x80 or more shifted by 24 would run into the sign bit.
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

CZipListing refuse(const std::string& why)
{
    CZipListing l;
    l.error = why;
    return l;
}

// Returns the objection as text, or an empty string when the name is acceptable.
std::string nameProblem(const std::string& name)
{
    if (name.empty())
        return "an entry without a name";
    if (name.find('\0') != std::string::npos || name.find('\\') != std::string::npos)
        return "the entry name \"" + name + "\" holds a zero byte or \"\\\"";
    // The second test catches drive names such as "C:x", which have no leading slash.
    if (name.front() == '/' || (name.size() > 1 && name[1] == ':'))
        return "the entry name \"" + name + "\" is absolute";
    std::size_t start = 0;
    // Compares whole path segments, so "a/../b" is refused at its second segment while "..a" and
    // "a..b" pass. The bound is <= so that the walk also ends properly on a trailing slash: for
    // "a/" the last start equals the size and yields an empty segment.
    while (start <= name.size()) {
        std::size_t end = name.find('/', start);
        if (end == std::string::npos)
            end = name.size();
        if (name.compare(start, end - start, "..") == 0)
            return "the entry name \"" + name + "\" climbs out with \"..\"";
        start = end + 1;
    }
    return {};
}

} // namespace

CZipListing CCheckZipEntries(const std::uint8_t* data, std::size_t size)
{
    if (!data || size < kEndSize)
        return refuse("not a zip package");
    // The end record lies in the last 22 + 65,535 bytes (its comment may be that long).
    std::size_t end = size - kEndSize + 1;
    // Lowest offset at which the end record can start. A package of 70,000 bytes is searched from
    // 69,978 down to 4,443; one of 100 bytes from 78 down to 0.
    const std::size_t lowest = size > kEndSize + 0xFFFF ? size - kEndSize - 0xFFFF : 0;
    bool found = false;
    while (end-- > lowest) {
        // The comment length must lead exactly to the end of the data, so a signature that merely
        // occurs inside a comment or file data is normally passed over.
        if (u32(data + end) == kEndSignature && end + kEndSize + u16(data + end + 20) == size) {
            found = true;
            break;
        }
    }
    // Must come before `end` is used: a search that fails with `lowest` at 0 leaves `end` wrapped
    // round to a huge value.
    if (!found)
        return refuse("no end of central directory");
    const std::uint8_t* e = data + end;
    const std::uint16_t disk = u16(e + 4), cdDisk = u16(e + 6), onDisk = u16(e + 8), count = u16(e + 10);
    const std::uint32_t cdSize = u32(e + 12), cdOffset = u32(e + 16);
    if (disk != 0 || cdDisk != 0 || onDisk != count)
        return refuse("a multi-part package");
    // These all-ones values are how a zip says that the real number stands in a zip64 record.
    if (count == 0xFFFF || cdSize == 0xFFFFFFFF || cdOffset == 0xFFFFFFFF)
        return refuse("a zip64 package");
    // Added in 64 bits, because two 32-bit values could wrap and appear to fit. The directory may
    // touch the end record but not overlap it.
    if (std::uint64_t(cdOffset) + cdSize > end)
        return refuse("the central directory lies outside the package");

    CZipListing listing;
    std::size_t pos = cdOffset;
    const std::size_t cdEnd = std::size_t(cdOffset) + cdSize;
    for (unsigned i = 0; i < count; ++i) {
        if (pos + kEntrySize > cdEnd || u32(data + pos) != kEntrySignature)
            return refuse("a damaged central directory");
        const std::uint8_t* h = data + pos;
        // The upper byte names the system that made the entry, and so tells whether the file type
        // below has a meaning.
        const unsigned madeBy = u16(h + 4) >> 8;
        const std::uint16_t flags = u16(h + 8);
        const std::size_t nameLength = u16(h + 28), extraLength = u16(h + 30), commentLength = u16(h + 32);
        const std::uint32_t external = u32(h + 38);
        const std::size_t next = pos + kEntrySize + nameLength + extraLength + commentLength;
        // Checked before the name is copied, since the three lengths come from the package and
        // could point past the directory.
        if (next > cdEnd)
            return refuse("a damaged central directory");
        std::string name(reinterpret_cast<const char*>(h + kEntrySize), nameLength);
        if (std::string why = nameProblem(name); !why.empty())
            return refuse(why);
        if (flags & 1)
            return refuse("the entry \"" + name + "\" is encrypted");
        // Unix-made entries carry their file type; only plain files and folders pass.
        const unsigned type = (external >> 16) & 0xF000;
        // The type sits in the top bits of the upper half: 0x81A40000 gives 0x8000, a plain file,
        // and 0xA1FF0000 gives 0xA000, a symbolic link, which is refused. Zero means that no type
        // was recorded.
        if (madeBy == 3 && type != 0 && type != 0x8000 && type != 0x4000)
            return refuse("the entry \"" + name + "\" is a link or special file");
        listing.names.push_back(std::move(name));
        pos = next;
    }
    listing.ok = true;
    return listing;
}

CZipListing CCheckZipFile(const fs::path& package)
{
    std::error_code ec;
    const auto size = fs::file_size(package, ec);
    if (ec)
        return refuse("cannot read " + package.string());
    // Checked before the allocation, as the whole package is held in memory.
    if (size > kMaxPackageSize)
        return refuse("the package is too large");
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    std::ifstream in(package, std::ios::binary);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size())))
        return refuse("cannot read " + package.string());
    return CCheckZipEntries(bytes.data(), bytes.size());
}

// Sets `error` only when it returns false. A late failure can leave unpacked files in
// `destination`; removing them is up to the caller.
bool CUnpackZip(const fs::path& package, const fs::path& destination, int timeoutMs, std::string& error)
{
    const CZipListing listing = CCheckZipFile(package);
    if (!listing.ok) {
        error = listing.error;
        return false;
    }
    std::error_code ec;
    fs::create_directories(destination, ec);
    if (ec) {
        error = "cannot create " + destination.string();
        return false;
    }
    // Only these two folders are searched, not PATH.
    QString unzip = QStandardPaths::findExecutable("unzip", {"/usr/bin", "/bin"});
    if (unzip.isEmpty()) {
        error = "the unzip program is missing";
        return false;
    }
    QProcess process;
    // Options from the environment could switch the unpacker's own path checks off.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("UNZIP");
    env.remove("UNZIPOPT");
    process.setProcessEnvironment(env);
    // With no input to read, a question from the program meets end of file instead of waiting for
    // an answer; -o also makes it overwrite existing files without asking.
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(unzip, {"-qq", "-o", QString::fromStdString(package.string()), "-d",
                          QString::fromStdString(destination.string())});
    if (!process.waitForStarted(timeoutMs)) {
        error = "the unzip program did not start";
        return false;
    }
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        // Gives the killed process time to end before the QProcess object is destroyed.
        process.waitForFinished(2000);
        error = "unpacking took longer than " + std::to_string(timeoutMs / 1000) + " s";
        return false;
    }
    // Even an exit code that unzip uses for mere warnings counts as a failure.
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        error = "unzip failed: " + process.readAllStandardError().trimmed().toStdString();
        return false;
    }
    // Walks everything under `destination`, including what lay there before. increment(ec) reports
    // a failure through `ec` where ++ would throw, and the test after the loop tells such a stop
    // from a normal end.
    for (auto it = fs::recursive_directory_iterator(destination, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        // Links are not followed by the walk; each must be refused before it is used.
        if (it->is_symlink(ec) || (!it->is_directory(ec) && !it->is_regular_file(ec))) {
            error = "the package holds a link or special file: " + it->path().string();
            return false;
        }
    }
    if (ec) {
        error = "cannot read what was unpacked";
        return false;
    }
    return true;
}
