/*
 * Splits and joins paths as plain text and wraps stat, statfs and stdio streams in forms that
 * accept null. The text functions never touch the disk, so the path they are given need not exist.
 * A stream from openfile goes through readfile or writefile and ends at closefile, whose result
 * also covers bytes still buffered.
 */
#include "FOLFileHelpers.h"

#include <cctype>
#include <cerrno>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace {

std::string lastComponent(const std::string& path)
{
    // A path ending in "/" has an empty last component: "/a/b/" gives "".
    auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// File-system types whose files live on another machine.
bool isNetworkFileSystem(unsigned long type)
{
    switch (type) {
    case NFS_SUPER_MAGIC:
    case SMB_SUPER_MAGIC:
    case 0xFF534D42UL: // CIFS
    case 0xFE534D42UL: // SMB2
    case CODA_SUPER_MAGIC:
    case NCP_SUPER_MAGIC:
    case AFS_SUPER_MAGIC:
    case 0x6B414653UL: // kAFS
    case 0x01021997UL: // 9p
    case 0x47504653UL: // GPFS
    case 0x0BD00BD0UL: // Lustre
    case 0x00C36400UL: // Ceph
        return true;
    default:
        return false;
    }
}

} // namespace

std::string FindExtensionThm(const std::string& path, std::string& out)
{
    std::string name = lastComponent(path);
    // Searched in the last component only, so the dot in "/a.b/c" is not taken for an extension;
    // ".profile" gives "profile".
    auto dot = name.rfind('.');
    out = dot == std::string::npos ? std::string() : name.substr(dot + 1);
    return out;
}

std::string GetFilePathEx(const std::string& path, std::string& out)
{
    auto slash = path.rfind('/');
    if (slash == std::string::npos)
        out.clear();
    else
        out = slash == 0 ? std::string("/") : path.substr(0, slash);
    return out;
}

bool GetFileNameEx(const std::string& path, std::string& out)
{
    out.clear();
    if (path.find('/') == std::string::npos)
        return false;
    out = lastComponent(path);
    return !out.empty();
}

std::string PathCombine(std::string& out, const std::string& folder, const std::string& name)
{
    // Trailing slashes go, but the loop stops at one character so the root survives: "/a//" and
    // "x" give "/a/x", "/" and "x" give "/x".
    std::string base = folder;
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    out = (base == "/" ? base : base + "/") + lastComponent(name);
    return out;
}

std::string ConvertPath(const std::string& path, const std::string&)
{
    std::string flat = path;
    for (char& c : flat)
        if (c == '/')
            c = '_';
    return flat;
}

int ConvertToUpperCase(char* text)
{
    if (!text)
        return 0;
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // bytes above 127 may be.
    for (char* p = text; *p; ++p)
        *p = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
    return 0;
}

std::string ConvertToUpperCase(const std::string& text)
{
    std::string upper = text;
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper;
}

uint64_t GetFileSize(const char* path)
{
    struct stat st {};
    if (!path || ::stat(path, &st) != 0)
        return 0;
    return static_cast<uint64_t>(st.st_size);
}

bool PathIsUNC(const std::string& path)
{
    struct statfs fs {};
    // statfs needs an existing path, so a file not created yet counts as local.
    if (path.empty() || ::statfs(path.c_str(), &fs) != 0)
        return false;
    return isNetworkFileSystem(static_cast<unsigned long>(fs.f_type));
}

FILE* openfile(const char* path, bool bUpdate)
{
    if (!path)
        return nullptr;
    FILE* file = std::fopen(path, bUpdate ? "rb+" : "rb");
    if (file || !bUpdate || errno != ENOENT)
        return file;
    // Create only a file that is really missing; O_EXCL keeps a file that appeared
    // meanwhile (or one that merely failed to open) from being truncated.
    int fd = ::open(path, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0)
        return errno == EEXIST ? std::fopen(path, "rb+") : nullptr;
    // On success the stream owns the descriptor; on failure it is still ours to close.
    file = ::fdopen(fd, "wb+");
    if (!file)
        ::close(fd);
    return file;
}

int closefile(FILE* file)
{
    return file ? std::fclose(file) : 0;
}

int readfile(FILE* file, void* buffer, size_t length, size_t* count)
{
    if (!file || length == 0 || !buffer)
        return 0;
    size_t got = std::fread(buffer, 1, length, file);
    if (count)
        *count = got;
    // A short read counts as success. At the end of the file the result is also 0, with a count of
    // 0, so callers must look at the count.
    return got > 0 ? 0 : std::ferror(file);
}

bool writefile(FILE* file, const void* data, size_t length)
{
    if (!file)
        return false;
    if (length == 0)
        return true;
    // True means the stream took the bytes; a full disk may show only when closefile flushes them.
    return data && std::fwrite(data, 1, length, file) == length;
}
