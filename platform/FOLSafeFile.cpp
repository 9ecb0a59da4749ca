#include "FOLSafeFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

FOLSafeFile::FOLSafeFile(std::filesystem::path target) : m_target(std::move(target)) {}

FOLSafeFile::~FOLSafeFile()
{
    abort();
}

namespace {

// The process's file-creation mask, read without changing it: umask() can only be read by
// setting it, and setting it for a moment lets another thread create files unprotected.
mode_t currentUmask()
{
    if (FILE* status = std::fopen("/proc/self/status", "r")) {
        char line[256];
        unsigned int mask = 0;
        bool found = false;
        while (!found && std::fgets(line, sizeof line, status))
            found = std::sscanf(line, "Umask: %o", &mask) == 1;
        std::fclose(status);
        if (found)
            return static_cast<mode_t>(mask & 0777);
    }
    return 022;
}

// A replaced file keeps its permissions; a new one gets the usual ones.
mode_t modeFor(const std::filesystem::path& target)
{
    struct stat info {};
    if (::stat(target.c_str(), &info) == 0 && S_ISREG(info.st_mode))
        return info.st_mode & 07777;
    return 0666 & ~currentUmask();
}

} // namespace

FILE* FOLSafeFile::open()
{
    abort();
    auto folder = m_target.parent_path();
    if (folder.empty())
        folder = ".";
    std::string name = ".";
    name += m_target.filename().string();
    name += ".XXXXXX";
    std::string pattern = (folder / name).string();
    int fd = mkstemp(pattern.data());
    if (fd < 0) {
        m_error = std::string("cannot create a temporary file: ") + std::strerror(errno);
        return nullptr;
    }
    // mkstemp makes the file private; a saved document gets the permissions it would
    // have had if written in place.
    fchmod(fd, modeFor(m_target));
    m_temp = pattern;
    m_file = fdopen(fd, "wb+");
    if (!m_file) {
        m_error = std::string("cannot open the temporary file: ") + std::strerror(errno);
        ::close(fd);
        std::error_code ec;
        std::filesystem::remove(m_temp, ec);
        m_temp.clear();
        return nullptr;
    }
    // Pictures are written a row at a time; the system's page-sized buffer would make a
    // call into the kernel of nearly every row.
    constexpr size_t kBufferBytes = size_t(256) << 10;
    if (!m_buffer)
        m_buffer = std::make_unique<char[]>(kBufferBytes);
    std::setvbuf(m_file, m_buffer.get(), _IOFBF, kBufferBytes);
    return m_file;
}

bool FOLSafeFile::commit()
{
    if (!m_file) {
        if (m_error.empty())
            m_error = "no file is open";
        return false;
    }
    bool ok = std::fflush(m_file) == 0 && !std::ferror(m_file) && fsync(fileno(m_file)) == 0;
    if (!ok)
        m_error = std::string("cannot write the file: ") + std::strerror(errno);
    ok = (std::fclose(m_file) == 0) && ok;
    m_file = nullptr;
    if (ok) {
        std::error_code ec;
        std::filesystem::rename(m_temp, m_target, ec);
        if (ec) {
            m_error = "cannot replace " + m_target.string() + ": " + ec.message();
            ok = false;
        }
    }
    if (ok) {
        m_temp.clear();
    } else {
        std::error_code ec;
        std::filesystem::remove(m_temp, ec);
        m_temp.clear();
    }
    return ok;
}

void FOLSafeFile::abort()
{
    if (m_file) {
        std::fclose(m_file);
        m_file = nullptr;
    }
    if (!m_temp.empty()) {
        std::error_code ec;
        std::filesystem::remove(m_temp, ec);
        m_temp.clear();
    }
}
