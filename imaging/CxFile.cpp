/*
 * Gives the same read, write and seek calls to a C stream and to a block of memory. The stream
 * class passes its calls to the C library and reports failure while no stream is set. The memory
 * class keeps one position that reads, writes and seeks share, over the caller's read-only bytes
 * or its own growing buffer.
 */
#include "CxFile.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <sys/stat.h>

bool CxIOFile::Open(const char* path, const char* mode)
{
    Close();
    m_fp = std::fopen(path, mode);
    m_owns = m_fp != nullptr;
    return m_fp != nullptr;
}

bool CxIOFile::Close()
{
    bool ok = true;
    // A borrowed stream is only forgotten here, since its owner still has to close it.
    if (m_fp && m_owns)
        ok = std::fclose(m_fp) == 0;
    m_fp = nullptr;
    m_owns = false;
    return ok;
}

size_t CxIOFile::Read(void* buffer, size_t size, size_t count)
{
    return m_fp ? std::fread(buffer, size, count, m_fp) : 0;
}

size_t CxIOFile::Write(const void* buffer, size_t size, size_t count)
{
    return m_fp ? std::fwrite(buffer, size, count, m_fp) : 0;
}

bool CxIOFile::Seek(int64_t offset, int origin)
{
    return m_fp && fseeko(m_fp, static_cast<off_t>(offset), origin) == 0;
}

int64_t CxIOFile::Tell()
{
    return m_fp ? static_cast<int64_t>(ftello(m_fp)) : -1;
}

int64_t CxIOFile::Size()
{
    if (!m_fp)
        return -1;
    // Writes still held in the stream's buffer must reach the file first, or fstat would report
    // too small a size.
    std::fflush(m_fp);
    struct stat st;
    if (fstat(fileno(m_fp), &st) != 0)
        return -1;
    return static_cast<int64_t>(st.st_size);
}

bool CxIOFile::Flush()
{
    return m_fp && std::fflush(m_fp) == 0;
}

bool CxIOFile::Eof()
{
    return !m_fp || std::feof(m_fp) != 0;
}

bool CxIOFile::Error()
{
    return !m_fp || std::ferror(m_fp) != 0;
}

size_t CxMemFile::Read(void* buffer, size_t size, size_t count)
{
    if (size == 0 || count == 0 || m_pos >= m_size)
        return 0;
    // Only whole items count: with 10 bytes left and a size of 4, two items are copied and 2 bytes
    // stay unread.
    size_t items = std::min(count, (m_size - m_pos) / size);
    std::memcpy(buffer, Data() + m_pos, items * size);
    m_pos += items * size;
    return items;
}

size_t CxMemFile::Write(const void* buffer, size_t size, size_t count)
{
    if (m_readOnly || size == 0 || count == 0)
        return 0;
    // Dividing first keeps size * count from wrapping around.
    if (count > std::numeric_limits<size_t>::max() / size)
        return 0;
    size_t bytes = size * count;
    if (m_pos + bytes > m_buffer.size())
        m_buffer.resize(m_pos + bytes);
    std::memcpy(m_buffer.data() + m_pos, buffer, bytes);
    m_pos += bytes;
    m_size = std::max(m_size, m_pos);
    return count;
}

bool CxMemFile::Seek(int64_t offset, int origin)
{
    int64_t base = origin == SEEK_SET ? 0 : origin == SEEK_CUR ? static_cast<int64_t>(m_pos)
                                                                : static_cast<int64_t>(m_size);
    int64_t target = base + offset;
    if (target < 0)
        return false;
    if (m_readOnly && target > static_cast<int64_t>(m_size))
        return false;
    // Seeking past the end grows the block with zero bytes.
    if (!m_readOnly && static_cast<uint64_t>(target) > m_buffer.size()) {
        m_buffer.resize(static_cast<size_t>(target));
        m_size = m_buffer.size();
    }
    m_pos = static_cast<size_t>(target);
    return true;
}
