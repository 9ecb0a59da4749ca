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

FILE* FOLSafeFile::open()
{
    abort();
    auto folder = m_target.parent_path();
    if (folder.empty())
        folder = ".";
    std::string pattern = (folder / ("." + m_target.filename().string() + ".XXXXXX")).string();
    int fd = mkstemp(pattern.data());
    if (fd < 0) {
        m_error = std::string("cannot create a temporary file: ") + std::strerror(errno);
        return nullptr;
    }
    // mkstemp makes the file private; a saved document gets the usual permissions.
    mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    m_temp = pattern;
    m_file = fdopen(fd, "wb+");
    if (!m_file) {
        m_error = std::string("cannot open the temporary file: ") + std::strerror(errno);
        ::close(fd);
        std::error_code ec;
        std::filesystem::remove(m_temp, ec);
        m_temp.clear();
    }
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
