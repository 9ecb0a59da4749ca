#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

// The kit's file abstraction: codecs read and write through it, so the same decoder
// serves files on disk and blocks in memory (the fuzzers use the latter).
class CxFile {
public:
    virtual ~CxFile() = default;
    // Reads up to count items of size bytes; returns the number of whole items read.
    virtual size_t Read(void* buffer, size_t size, size_t count) = 0;
    virtual size_t Write(const void* buffer, size_t size, size_t count) = 0;
    // origin: SEEK_SET, SEEK_CUR or SEEK_END; true on success. Seeking past the end of a
    // read-only source fails.
    virtual bool Seek(int64_t offset, int origin) = 0;
    virtual int64_t Tell() = 0;
    virtual int64_t Size() = 0;
    virtual bool Flush() = 0;
    virtual bool Eof() = 0;
    virtual bool Error() = 0;
    virtual int GetC()
    {
        uint8_t c;
        return Read(&c, 1, 1) == 1 ? c : EOF;
    }
    virtual bool PutC(uint8_t c) { return Write(&c, 1, 1) == 1; }

    // Exact reads: true only when every byte arrived.
    bool ReadExact(void* buffer, size_t bytes) { return bytes == 0 || Read(buffer, bytes, 1) == 1; }
    bool WriteExact(const void* buffer, size_t bytes) { return bytes == 0 || Write(buffer, bytes, 1) == 1; }
    // Bytes from the current position to the end (0 when unknown or past the end).
    int64_t Remaining()
    {
        int64_t size = Size(), pos = Tell();
        return (size < 0 || pos < 0 || pos > size) ? 0 : size - pos;
    }
};

// A C stream. Does not own the stream unless told to.
class CxIOFile final : public CxFile {
public:
    explicit CxIOFile(FILE* fp = nullptr, bool owns = false) : m_fp(fp), m_owns(owns) {}
    ~CxIOFile() override { Close(); }
    CxIOFile(const CxIOFile&) = delete;
    CxIOFile& operator=(const CxIOFile&) = delete;

    // mode as for fopen ("rb", "wb+", "rb+").
    bool Open(const char* path, const char* mode);
    bool Close();
    FILE* Handle() const { return m_fp; }

    size_t Read(void* buffer, size_t size, size_t count) override;
    size_t Write(const void* buffer, size_t size, size_t count) override;
    bool Seek(int64_t offset, int origin) override;
    int64_t Tell() override;
    int64_t Size() override;
    bool Flush() override;
    bool Eof() override;
    bool Error() override;

private:
    FILE* m_fp;
    bool m_owns;
};

// A block of memory, read-only over a caller's buffer or growing when written.
class CxMemFile final : public CxFile {
public:
    CxMemFile() = default;
    CxMemFile(const uint8_t* data, size_t size) : m_readOnly(data), m_size(size) {}

    const uint8_t* Data() const { return m_readOnly ? m_readOnly : m_buffer.data(); }
    std::vector<uint8_t> TakeBuffer() { return std::move(m_buffer); }

    size_t Read(void* buffer, size_t size, size_t count) override;
    size_t Write(const void* buffer, size_t size, size_t count) override;
    bool Seek(int64_t offset, int origin) override;
    int64_t Tell() override { return static_cast<int64_t>(m_pos); }
    int64_t Size() override { return static_cast<int64_t>(m_size); }
    bool Flush() override { return true; }
    bool Eof() override { return m_pos >= m_size; }
    bool Error() override { return false; }

private:
    const uint8_t* m_readOnly = nullptr;
    std::vector<uint8_t> m_buffer;
    size_t m_size = 0;
    size_t m_pos = 0;
};
