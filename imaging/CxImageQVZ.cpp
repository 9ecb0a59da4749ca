/*
 * Reads and writes a tagged picture container: a 12-byte header, a directory of 12-byte tags, then
 * a head block, a thumbnail, a custom block and the pixels, stored as raw rows or as one JPEG
 * stream. Encode settles the header fields, keys and thumbnail first, since the directory needs
 * the block sizes, then writes in file order; the JPEG path finally goes back to fill the head
 * block. Both Decode overloads run the same header, directory and block readers, which leave
 * offsets and flags in members for the pixel readers. m_des is shared, so the key set last is the
 * one in force.
 */
#include "CxImageQVZ.h"
#include "CCustomFileStructure.h"
#include "FOLImageKeys.h"
#include "FOLJpegBands.h"
#include "FOLPixelSwap.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include <jpeglib.h>

namespace {

// The closing zero is part of the signature: all six bytes are written, and the reader compares
// all six.
constexpr char kMagic[6] = {'_', 'X', 'G', 'F', '_', '\0'};
// Used by the writer, whose directory follows the 12-byte header directly; the reader follows the
// offset stored in the header instead.
constexpr uint32_t kDirectoryOffset = 12;
constexpr uint16_t kValueType = 2;
constexpr uint16_t kPixelValueType = 4;
// Size of the header in front of the thumbnail rows. WriteQVZIFD adds it to the block size and the
// reader subtracts it again, so both must use the same value.
constexpr uint32_t kInfoHeaderSize = 40;
// Also keeps row arithmetic inside 32 bits: 65535 pixels of 4 bytes make 262140 bytes. Row bytes
// times height can still pass 32 bits and is worked out in 64.
constexpr uint32_t kMaxSide = 65535;
// libjpeg's own working memory (multi-scan streams) is capped; our writer makes baseline
// streams, so only a damaged or foreign stream comes near it.
constexpr long kJpegMemoryCap = 512L * 1024 * 1024;

// The row scrambler's shape: every kScramblePeriod-th row (row 0 included) is cut into
// chunks of kChunkDesBytes enciphered bytes followed by a run of row length / kRunDivisor
// bytes mixed with the key text; the other rows are mixed byte by byte.
constexpr uint32_t kScramblePeriod = 4;
// Four whole 8-byte DES blocks.
constexpr uint32_t kChunkDesBytes = 32;
// A 3000-byte row gets runs of 3000 / 32 = 93 bytes.
constexpr uint32_t kRunDivisor = 32;

// These numbers are stored in the file, so changing one makes existing files unreadable. For the
// three block tags the count field holds the block's size in bytes; for most others it is 1 and
// the value field carries the data.
enum TagId : uint16_t {
    TAG_WIDTH = 101,
    TAG_HEIGHT = 102,
    TAG_BPP = 103,
    TAG_PLANES = 104,
    TAG_ROW_BYTES = 105,
    TAG_XDPI = 106,
    TAG_YDPI = 107,
    TAG_ALPHA = 108,
    TAG_IMAGE_SIZE = 109,
    TAG_ENCRYPT = 111,
    TAG_COMPRESSION = 201,
    TAG_HEAD_BLOCK = 301,
    TAG_CUSTOM_SIZE = 501,
    TAG_CUSTOM_BLOCK = 502,
    TAG_THUMBNAIL = 800,
    TAG_PIXELS = 999,
};

// Little-endian whatever the machine's own order; bits above the sixteenth are dropped.
void put16(uint8_t* p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

void put32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}

uint16_t get16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

// Each byte is widened to unsigned before its shift, because a top byte of 0x80 or more shifted by
// 24 as a plain int would reach the sign bit.
uint32_t get32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

bool supportedDepth(uint32_t bpp)
{
    return bpp == 8 || bpp == 15 || bpp == 16 || bpp == 24 || bpp == 32;
}

// Depth is rounded up to whole bytes, so 15 bits take 2. Stored rows have no padding: 3 pixels at
// 24 bits take 9 bytes, not 12.
uint32_t storedRowBytes(uint32_t width, uint32_t bpp)
{
    return width * ((bpp + 7) / 8);
}

// A resolution of zero or above 65535 is replaced by 96, so a damaged tag does not reach the image
// object.
int32_t sanitizeDpi(uint32_t dpi)
{
    return (dpi == 0 || dpi > 65535) ? 96 : static_cast<int32_t>(dpi);
}

// The volatile pointer keeps the compiler from dropping these stores as useless when the buffer is
// about to go out of use.
void wipe(void* p, size_t n)
{
    volatile uint8_t* b = static_cast<volatile uint8_t*>(p);
    while (n--)
        *b++ = 0;
}

// libjpeg's error manager extended with the jump back into the codec. It lives on the heap
// with the library's structures, so nothing the jump skips over is an automatic object.
struct QvzJpegError {
    // Must stay the first member: my_error_exit casts libjpeg's pointer to this part back to the
    // whole structure.
    jpeg_error_mgr pub;
    jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// Replaces libjpeg's default, which prints messages to stderr. Warnings are still counted in
// num_warnings, which JpgFileToRGB checks.
void silentOutput(j_common_ptr)
{
}

// The JPEG stream is enciphered and written in chunks of this many bytes (whole DES
// blocks), so it never sits in memory whole.
constexpr size_t kJpegChunkBytes = size_t(1) << 18;
static_assert(kJpegChunkBytes % 8 == 0, "whole DES blocks");

// Takes the stream in order, in pieces of any length, and stores it: its head is kept
// apart with zeros stored in its place, every whole 8-byte block is enciphered where it
// falls in the stream (a block split between pieces waits for its end), and the last
// length mod 8 bytes stay as they are.
struct QvzStreamSink {
    CxFile* file = nullptr;
    const FOLDes* des = nullptr; // null: the stream is stored plain
    // The first 16 bytes of the stream, unenciphered until RGBToJpegFile copies them out, hence
    // the wipe in the destructor.
    std::array<uint8_t, 16> head{};
    uint64_t length = 0; // bytes taken so far
    // Holds the start of an unfinished 8-byte block between calls; carried says how many of its
    // bytes are filled and is below 8 whenever put returns true.
    std::array<uint8_t, 8> carry{};
    size_t carried = 0;
    const char* failure = nullptr;

    ~QvzStreamSink()
    {
        wipe(head.data(), head.size());
    }

    // Works in place, so with a key set the caller's bytes are replaced by their enciphered form.
    // On failure the reason is left in failure for the caller to report.
    bool store(uint8_t* p, size_t n)
    {
        if (des)
            des->encryptMac(p, n);
        if (!file->WriteExact(p, n)) {
            failure = "QVZ write error";
            return false;
        }
        return true;
    }

    // Changes the caller's buffer. For example, a first piece of 20 bytes gives 16 to head, stores
    // 16 enciphered zeros and carries 4; a next piece of 10 completes that block with 4 bytes,
    // stores it and carries the remaining 6.
    bool put(uint8_t* p, size_t n)
    {
        if (length < head.size()) {
            // The head may itself arrive in several pieces, so only what is still lacking of the
            // 16 bytes is taken. The zeros stay in the stream, which keeps later bytes at their
            // true offsets.
            const size_t k = std::min<size_t>(n, head.size() - size_t(length));
            std::memcpy(head.data() + length, p, k);
            std::memset(p, 0, k);
        }
        length += n;
        if (carried) {
            const size_t k = std::min(n, carry.size() - carried);
            std::memcpy(carry.data() + carried, p, k);
            carried += k;
            p += k;
            n -= k;
            // Still short of a block means that this piece was used up entirely, so nothing is
            // left to store or carry.
            if (carried < carry.size())
                return true;
            carried = 0;
            if (!store(carry.data(), carry.size()))
                return false;
        }
        const size_t whole = n / 8 * 8;
        if (whole && !store(p, whole))
            return false;
        // At most 7 bytes remain here, and carry is empty at this point, so they go to its start.
        carried = n - whole;
        std::memcpy(carry.data(), p + whole, carried);
        return true;
    }

    // To be called once, after the last put: it writes the carried tail of 0 to 7 bytes. A stream
    // under 16 bytes is refused because its head would be incomplete, and DecodeJpegStream refuses
    // such a length too.
    bool finish()
    {
        if (length < head.size()) {
            failure = "QVZ stream length";
            return false;
        }
        const size_t tail = carried;
        carried = 0;
        return store(carry.data(), tail);
    }
};

// Everything the compressor and its callbacks share. The callbacks get only libjpeg's own
// structure and come back here through client_data. The chunk buffer belongs to this object, so it
// is released with it even after a longjmp.
struct JpegEncodeContext {
    jpeg_compress_struct cinfo;
    QvzJpegError err;
    jpeg_destination_mgr dest;
    QvzStreamSink* sink = nullptr;
    std::vector<uint8_t> chunk;
    // Set by code that jumps out for its own reason; it takes precedence over the text libjpeg
    // formatted.
    const char* failure = nullptr;
};

// The decoder's counterpart, with the scanline buffer kept here so that a jump out of libjpeg does
// not skip its destructor.
struct JpegDecodeContext {
    jpeg_decompress_struct cinfo;
    QvzJpegError err;
    std::vector<uint8_t> row;
    const char* failure = nullptr;
};

} // namespace

CxImageQVZ::CxImageQVZ() : CxImage(CXIMAGE_FORMAT_QVZ)
{
}

CxImageQVZ::~CxImageQVZ()
{
    wipe(m_szScratchKey, sizeof(m_szScratchKey));
    wipe(m_head.data(), m_head.size());
}

void CxImageQVZ::Fail(const char* text)
{
    SetLastError(text);
}

// Makes eight DES key bytes, each with odd parity in the top bit: 'A' (0x41) has two ones and
// becomes 0xC1, while '1' (0x31) has three and stays. Version 1 uses characters 0 to 7 and version
// 2 characters 1 to 8, so the array must hold nine. The callers fill at most eight over zeros,
// which leaves version 2's last byte at 0x80.
std::array<uint8_t, 8> CxImageQVZ::FormKey(const char keyText[9], uint32_t keyVersion)
{
    std::array<uint8_t, 8> key{};
    const uint32_t first = keyVersion == 2 ? 1 : 0;
    for (uint32_t i = 0; i < 8; ++i) {
        uint8_t b = static_cast<uint8_t>(keyText[first + i]) & 0x7F;
        int ones = 0;
        // Each pass clears the lowest set bit, so the loop runs once per one bit.
        for (uint8_t v = b; v; v &= static_cast<uint8_t>(v - 1))
            ++ones;
        key[i] = (ones % 2 == 0) ? static_cast<uint8_t>(b | 0x80) : b;
    }
    return key;
}

// The key text is the caller's password, except for key version 1, whose files are always
// enciphered and read with the built-in version-1 key: so a version-1 file the program
// writes is one it can read, whatever password the caller handed in.
bool CxImageQVZ::SetUpKeys(bool)
{
    // Cleared first so that a short key text is followed by zeros and nothing of an earlier,
    // longer one remains.
    std::memset(m_szScratchKey, 0, sizeof(m_szScratchKey));
    if (m_dwKeyVersion == 1) {
        std::string key = FOLImageKeys::GetVersion1Key();
        std::memcpy(m_szScratchKey, key.data(), std::min<size_t>(key.size(), 8));
        wipe(key.data(), key.size());
    } else {
        // Takes at most eight characters and stops at the first zero.
        std::memcpy(m_szScratchKey, info.szKey, strnlen(info.szKey, 8));
    }
    // The formed key goes into m_des and is wiped; the text itself stays in m_szScratchKey because
    // EncrptDecrpt mixes its first four characters into the rows.
    auto formed = FormKey(m_szScratchKey, m_dwKeyVersion);
    m_des.initkey(formed.data());
    wipe(formed.data(), formed.size());
    return true;
}

// Replaces the picture's key in m_des, so it may run only once the pixel stream has been dealt
// with. m_szScratchKey is left alone, and SetUpKeys must run again before m_des is used on pixels.
void CxImageQVZ::SetUpHeadKey()
{
    char text[9] = {};
    std::string key = FOLImageKeys::GetHeadKey();
    std::memcpy(text, key.data(), std::min<size_t>(key.size(), 8));
    wipe(key.data(), key.size());
    auto formed = FormKey(text, m_dwKeyVersion);
    m_des.initkey(formed.data());
    wipe(formed.data(), formed.size());
    wipe(text, sizeof(text));
}

// ---------------------------------------------------------------------------------------
// the row scrambler

void CxImageQVZ::EncrptDecrpt(uint8_t* row, uint32_t length, uint32_t rowIndex, bool bEncrypt)
{
    // With the encryption flag off this leaves the row as it is, so callers need not test the flag
    // themselves.
    if (!m_dwEncrypt || !row)
        return;
    const auto* key = reinterpret_cast<const uint8_t*>(m_szScratchKey);
    if (rowIndex % kScramblePeriod == 0) {
        // For a 3000-byte row the run is 93, so the pattern repeats every 125 bytes: bytes 0 to 31
        // enciphered, 32 to 124 mixed, the next chunk from 125, 24 chunks in all.
        const uint32_t run = std::max<uint32_t>(1, length / kRunDivisor);
        uint32_t pos = 0;
        while (pos < length) {
            // The last chunk may be shorter: a 300-byte row has a run of 9, steps by 41 and
            // reaches 287 with 13 bytes left.
            const uint32_t des = std::min(kChunkDesBytes, length - pos);
            if (bEncrypt)
                m_des.encryptMac(row + pos, des);
            else
                m_des.decrypt(row + pos, des);
            pos += des;
            const uint32_t n = std::min(run, length - pos);
            // The counter restarts with each run, so every run uses the same mask from its start.
            // XOR undoes itself, which is why this loop serves both directions.
            for (uint32_t i = 0; i < n; ++i)
                row[pos + i] ^= static_cast<uint8_t>(key[i & 3] ^ (0xA7 + i));
            pos += n;
        }
        return;
    }
    // The mask depends on the column and not on the row. At i = 300 it is key[0] ^ 0xFD, since 300
    // * 0x9D + 1 = 47101, whose low byte is 0xFD. Without the i >> 8 term the counter part would
    // repeat every 256 bytes.
    for (uint32_t i = 0; i < length; ++i)
        row[i] ^= static_cast<uint8_t>(key[i & 3] ^ (i * 0x9D + (i >> 8)));
}

// ---------------------------------------------------------------------------------------
// encoding

bool CxImageQVZ::Encode(CxFile* hFile)
{
    if (!hFile) {
        Fail("null file handler");
        return false;
    }
    if (!IsValid()) {
        Fail("invalid image");
        return false;
    }
    // Palette images are refused here although the reader accepts stored 8-bit rows.
    if (GetBpp() < 24) {
        Fail("Bit depth must be 24 or 32");
        return false;
    }
    if (GetWidth() > kMaxSide || GetHeight() > kMaxSide) {
        Fail("QVZ pictures are at most 65535 pixels wide and high");
        return false;
    }
    // Zero means the caller made no choice and selects version 2.
    m_dwKeyVersion = info.dwKeyVersion ? info.dwKeyVersion : 2;
    if (m_dwKeyVersion > 2) {
        Fail("Unsupported key version");
        return false;
    }
    m_dwEncrypt = info.dwEncryptOnSave ? 1 : 0;
    const bool jpeg = info.wNvxSaveOption != 0;

    // Starts from a fresh header so that values from an earlier Decode on this object do not reach
    // the new file.
    m_header = tagQvzHeader();
    m_header.width = GetWidth();
    m_header.height = GetHeight();
    // Only raw rows can carry alpha; a JPEG save drops it. A raw picture 100 pixels wide with
    // valid alpha gets 32 bits and 400 bytes per row.
    m_header.bpp = (!jpeg && AlphaIsValid()) ? 32 : 24;
    m_header.bytesPerRow = m_header.width * (m_header.bpp / 8);
    m_header.xdpi = static_cast<uint32_t>(GetXDPI());
    m_header.ydpi = static_cast<uint32_t>(GetYDPI());
    // Bit 5 of the image's own depth: 0 for a 24-bit image even when its alpha channel,
    // kept apart, makes the rows 32 bits wide.
    m_header.alpha = (GetBpp() >> 5) & 1;
    m_header.imageSize = head.biSizeImage;
    m_header.saveOption = jpeg ? 1 : 0;

    // Must come before the pixels are written: the row scrambler and the JPEG sink use the key
    // this leaves in m_des.
    SetUpKeys(false);
    // Must come before WriteQVZIFD, which takes the thumbnail's dimensions to work out the block
    // offsets.
    if (!GetThumbInfo())
        return false;
    if (!WriteQVZHeader(hFile))
        return false;
    if (!WriteQVZIFD(hFile)) {
        Fail("Header writting error");
        return false;
    }
    if (!WriteDataBlocks(hFile))
        return false;
    // The pixels have to start where the directory says, wherever the block writers left the file
    // position.
    if (!hFile->Seek(m_dwPixelOffset, SEEK_SET)) {
        Fail("QVZ write error");
        return false;
    }
    return jpeg ? RGBToJpegFile(hFile) : WriteRawRows(hFile);
}

// Scales the longer side to kThumbSide and the other in proportion, rounded down: a 4000 x 1000
// picture gives a height of kThumbSide / 4. The lower limit of 1 keeps a very long strip from
// getting a side of zero.
bool CxImageQVZ::GetThumbInfo()
{
    const uint32_t w = GetWidth(), h = GetHeight();
    uint32_t tw, th;
    if (w > h) {
        tw = kThumbSide;
        th = std::max<uint32_t>(1, static_cast<uint32_t>(uint64_t(h) * kThumbSide / w));
    } else {
        th = kThumbSide;
        tw = std::max<uint32_t>(1, static_cast<uint32_t>(uint64_t(w) * kThumbSide / h));
    }
    // Resampled from the rows where they are: the filter treats every channel (and the
    // alpha plane, dropped here) apart, so no copy of the picture is needed, and rows lent
    // in R, G, B order give the same thumbnail with red and blue exchanged.
    m_thumb = std::make_unique<CxImage>();
    // The exact size and depth are checked because WriteQVZIFD and WriteThum compute with three
    // bytes per pixel.
    if (!Resample(static_cast<int32_t>(tw), static_cast<int32_t>(th), 0, m_thumb.get()) || !m_thumb->IsValid() ||
        m_thumb->GetWidth() != tw || m_thumb->GetHeight() != th || m_thumb->GetBpp() != 24) {
        m_thumb.reset();
        Fail("QVZ thumbnail could not be made");
        return false;
    }
    m_thumb->AlphaDelete();
    // The thumbnail is stored in B, G, R order. The swap runs in place, so the helper must accept
    // the same row as source and target.
    if (IsRgbOrder())
        for (uint32_t y = 0; y < th; ++y)
            FOLCopyRowSwappingRB(m_thumb->GetBits(y), m_thumb->GetBits(y), size_t(tw) * 3, 3);
    return true;
}

// Layout: 6 signature bytes, 2 of key version, 4 of directory offset. The key version is not
// enciphered, since the reader needs it to form the key.
bool CxImageQVZ::WriteQVZHeader(CxFile* hFile)
{
    uint8_t bytes[12];
    std::memcpy(bytes, kMagic, 6);
    put16(bytes + 6, m_dwKeyVersion);
    put32(bytes + 8, kDirectoryOffset);
    if (!hFile->WriteExact(bytes, sizeof(bytes))) {
        Fail("QVZ write error");
        return false;
    }
    return true;
}

// One record: id, type, count and value in 2, 2, 4 and 4 bytes. For blocks the count is the size
// in bytes and the value is the offset.
bool CxImageQVZ::WriteTag(CxFile* hFile, uint16_t id, uint16_t type, uint32_t count, uint32_t value)
{
    uint8_t bytes[12];
    put16(bytes, id);
    put16(bytes + 2, type);
    put32(bytes + 4, count);
    put32(bytes + 8, value);
    return hFile->WriteExact(bytes, sizeof(bytes));
}

// Lays out the blocks, then writes the tag count and the tags. It needs m_thumb alive, and it
// leaves in m_blocks and m_dwPixelOffset the places that the later writers seek to.
bool CxImageQVZ::WriteQVZIFD(CxFile* hFile)
{
    // Must equal what WriteThum writes: a 120 x 90 thumbnail takes 40 + 32400 = 32440 bytes.
    const uint32_t thumbBytes = kInfoHeaderSize + m_thumb->GetWidth() * m_thumb->GetHeight() * 3;
    const uint32_t customBytes = m_cfs->GetTotalSizeInBytes();

    m_nTags = kTagCount;
    // The reader works this place out as 14 + 12 * tag count, which is 206 for 16 tags, so the
    // constant must agree with that.
    m_dwBlockOffset = kFirstBlockOffset;
    m_blocks.clear();
    uint64_t offset = m_dwBlockOffset;
    // This order must match that of the block tags in the table below, because the reader places
    // blocks by directory order and ignores their stored offsets.
    for (auto [id, size] : {std::pair<uint16_t, uint32_t>{TAG_HEAD_BLOCK, kHeadBlockSize},
                            {TAG_THUMBNAIL, thumbBytes},
                            {TAG_CUSTOM_BLOCK, customBytes}}) {
        m_blocks.push_back(DataInfoQVZ{size, static_cast<uint32_t>(offset), 0, id});
        offset += size;
    }
    // The sum is kept in 64 bits so that it cannot wrap; an offset cut short by the cast in the
    // loop is caught here before anything is written.
    if (offset > UINT32_MAX)
        return false;
    m_dwPixelOffset = static_cast<uint32_t>(offset);

    const struct {
        uint16_t id;
        uint32_t count;
        uint32_t value;
    } tags[] = {
        {TAG_WIDTH, 1, m_header.width},
        {TAG_HEIGHT, 1, m_header.height},
        {TAG_BPP, 1, m_header.bpp},
        {TAG_PLANES, 1, 1},
        {TAG_ROW_BYTES, 1, m_header.bytesPerRow},
        {TAG_XDPI, 1, m_header.xdpi},
        {TAG_YDPI, 1, m_header.ydpi},
        {TAG_ALPHA, 1, m_header.alpha},
        {TAG_IMAGE_SIZE, 1, m_header.imageSize},
        {TAG_ENCRYPT, 1, m_dwEncrypt},
        {TAG_COMPRESSION, 1, m_header.saveOption},
        {TAG_CUSTOM_SIZE, 1, customBytes},
        {TAG_HEAD_BLOCK, kHeadBlockSize, m_blocks[0].offset},
        {TAG_THUMBNAIL, thumbBytes, m_blocks[1].offset},
        {TAG_CUSTOM_BLOCK, customBytes, m_blocks[2].offset},
        {TAG_PIXELS, m_header.imageSize, m_dwPixelOffset},
    };
    static_assert(sizeof(tags) / sizeof(tags[0]) == kTagCount, "the directory holds 16 tags");

    uint8_t count[2];
    put16(count, kTagCount);
    if (!hFile->WriteExact(count, 2))
        return false;
    uint16_t written = 0;
    for (const auto& tag : tags) {
        if (!WriteTag(hFile, tag.id, tag.id == TAG_PIXELS ? kPixelValueType : kValueType, tag.count, tag.value))
            return false;
        ++written;
    }
    return written == kTagCount;
}

// The header is laid out as a BITMAPINFOHEADER: size, width, height, one plane, 24 bits, no
// compression and image size, with the rest zero.
bool CxImageQVZ::WriteThum(CxFile* hFile)
{
    const uint32_t tw = m_thumb->GetWidth(), th = m_thumb->GetHeight();
    uint8_t bytes[kInfoHeaderSize] = {};
    put32(bytes, kInfoHeaderSize);
    put32(bytes + 4, tw);
    put32(bytes + 8, th);
    put16(bytes + 12, 1);
    put16(bytes + 14, 24);
    put32(bytes + 16, 0);
    put32(bytes + 20, tw * th * 3);
    if (!hFile->WriteExact(bytes, sizeof(bytes)))
        return false;
    // Rows go out from the image object's row 0, its bottom row, without padding to four bytes.
    for (uint32_t y = 0; y < th; ++y)
        if (!hFile->WriteExact(m_thumb->GetBits(y), static_cast<size_t>(tw) * 3))
            return false;
    return true;
}

bool CxImageQVZ::WriteDataBlocks(CxFile* hFile)
{
    for (const DataInfoQVZ& block : m_blocks) {
        if (!hFile->Seek(block.offset, SEEK_SET)) {
            Fail("QVZ write error");
            return false;
        }
        bool ok = true;
        if (block.tagId == TAG_HEAD_BLOCK) {
            // Reserves the block's space. RGBToJpegFile fills it once the stream's head and length
            // are known; for raw rows it stays zero.
            const uint8_t zeros[kHeadBlockSize] = {};
            ok = hFile->WriteExact(zeros, sizeof(zeros));
        } else if (block.tagId == TAG_THUMBNAIL) {
            ok = WriteThum(hFile);
            // The thumbnail is no longer needed once written; WriteQVZIFD must have run before
            // this.
            m_thumb.reset();
        } else if (block.tagId == TAG_CUSTOM_BLOCK) {
            // The structure is written at the block's start whatever place it had before.
            tagSectionDataInfo root = m_cfs->GetDataInfo();
            root.m_uiPosition = 0;
            m_cfs->SetDataInfo(root);
            ok = m_cfs->WriteToFile(hFile, block.size, block.offset) == block.size;
        }
        if (!ok) {
            Fail("QVZ write error");
            return false;
        }
    }
    return true;
}

// Builds each row in a buffer of its own, so scrambling leaves the image's pixels untouched. Rows
// are stored and numbered from the object's row 0, and ReadRawRows must count the same way because
// the scrambler depends on the number.
bool CxImageQVZ::WriteRawRows(CxFile* hFile)
{
    const uint32_t w = m_header.width;
    const uint32_t rowBytes = m_header.bytesPerRow;
    std::vector<uint8_t> row(rowBytes);
    // Index of red in the source pixel. With R, G, B rows, red = 0 and dst[0] takes src[2], the
    // blue; with B, G, R rows, red = 2 and the order is kept.
    const int red = IsRgbOrder() ? 0 : 2; // the file keeps B, G, R(, A)
    for (uint32_t y = 0; y < m_header.height; ++y) {
        const uint8_t* src = GetBits(y);
        if (m_header.bpp == 32) {
            const uint8_t* alpha = AlphaGetPointer(0, static_cast<int32_t>(y));
            uint8_t* dst = row.data();
            for (uint32_t x = 0; x < w; ++x, src += 3, dst += 4) {
                dst[0] = src[2 - red];
                dst[1] = src[1];
                dst[2] = src[red];
                // Folds the image's overall opacity into the stored alpha: a value of 200 with
                // m_alphaMax 128 is stored as 200 * 128 / 255 = 100.
                dst[3] = static_cast<uint8_t>(alpha[x] * m_alphaMax / 255);
            }
        } else if (IsRgbOrder()) {
            FOLCopyRowSwappingRB(src, row.data(), rowBytes, 3);
        } else {
            std::memcpy(row.data(), src, rowBytes);
        }
        EncrptDecrpt(row.data(), rowBytes, y, true);
        if (!hFile->WriteExact(row.data(), rowBytes)) {
            Fail("QVZ write error");
            return false;
        }
    }
    return true;
}

namespace {

JpegEncodeContext& contextOf(j_compress_ptr cinfo)
{
    return *static_cast<JpegEncodeContext*>(cinfo->client_data);
}

// Called by jpeg_start_compress, and again by chunkFull to offer the emptied buffer. The chunk
// must already have its full size.
void startChunks(j_compress_ptr cinfo)
{
    JpegEncodeContext& ctx = contextOf(cinfo);
    ctx.dest.next_output_byte = ctx.chunk.data();
    ctx.dest.free_in_buffer = ctx.chunk.size();
}

// libjpeg calls this when the buffer is full and expects all of it to be taken, whatever
// free_in_buffer says. A write failure leaves through longjmp, since returning FALSE would mean
// suspension and not an error.
boolean chunkFull(j_compress_ptr cinfo)
{
    JpegEncodeContext& ctx = contextOf(cinfo);
    if (!ctx.sink->put(ctx.chunk.data(), ctx.chunk.size())) {
        ctx.failure = ctx.sink->failure;
        longjmp(ctx.err.jump, 1);
    }
    startChunks(cinfo);
    return TRUE;
}

// Called by jpeg_finish_compress; here free_in_buffer counts. With 100 bytes free, 262144 - 100 =
// 262044 bytes go to the sink.
void lastChunk(j_compress_ptr cinfo)
{
    JpegEncodeContext& ctx = contextOf(cinfo);
    if (!ctx.sink->put(ctx.chunk.data(), ctx.chunk.size() - ctx.dest.free_in_buffer)) {
        ctx.failure = ctx.sink->failure;
        longjmp(ctx.err.jump, 1);
    }
}

// The whole stream from one compressor, written a chunk at a time as libjpeg makes it.
// False with message set (to a text that lives as long as ctx or is static).
bool encodeOnePiece(JpegEncodeContext& ctx, const FOLJpegSettings& settings, const uint8_t* const* rows,
                    void (*errorExit)(j_common_ptr))
{
    ctx.chunk.resize(kJpegChunkBytes);
    // The error manager is installed before jpeg_create_compress because that call can already
    // report an error.
    ctx.cinfo.err = jpeg_std_error(&ctx.err.pub);
    ctx.err.pub.error_exit = errorExit;
    ctx.err.pub.output_message = silentOutput;
    ctx.err.message[0] = '\0';
    // Errors raised by libjpeg and failures in the chunk callbacks both arrive here. The
    // compressor is released in one place, and the sink's reason is preferred over libjpeg's text.
    if (setjmp(ctx.err.jump)) {
        jpeg_destroy_compress(&ctx.cinfo);
        if (!ctx.failure)
            ctx.failure = ctx.err.message;
        return false;
    }
    jpeg_create_compress(&ctx.cinfo);
    ctx.cinfo.client_data = &ctx;
    ctx.dest.init_destination = startChunks;
    ctx.dest.empty_output_buffer = chunkFull;
    ctx.dest.term_destination = lastChunk;
    ctx.cinfo.dest = &ctx.dest;
    FOLJpegBands::configure(ctx.cinfo, settings);
    jpeg_start_compress(&ctx.cinfo, TRUE);
    const uint32_t h = settings.height;
    // jpeg_write_scanlines may accept fewer lines than offered, so the loop goes on from
    // next_scanline. The cast only drops const for libjpeg's signature; the rows are read, not
    // changed.
    while (ctx.cinfo.next_scanline < h)
        jpeg_write_scanlines(&ctx.cinfo, const_cast<JSAMPARRAY>(rows + ctx.cinfo.next_scanline),
                             h - ctx.cinfo.next_scanline);
    jpeg_finish_compress(&ctx.cinfo);
    jpeg_destroy_compress(&ctx.cinfo);
    return true;
}

} // namespace

// The stream is written as libjpeg makes it, straight from the rows: in one piece, or, for
// a picture high enough, in bands encoded side by side and written in order.
bool CxImageQVZ::RGBToJpegFile(CxFile* hFile)
{
    const uint32_t w = GetWidth(), h = GetHeight();
    FOLJpegSettings settings;
    settings.width = w;
    settings.height = h;
    settings.bgr = !IsRgbOrder();
    // JPEG stores densities in 16 bits, so values are held within 1 to 65535; a resolution of 0
    // becomes 1.
    settings.xDensity = static_cast<uint16_t>(std::clamp<int32_t>(GetXDPI(), 1, 65535));
    settings.yDensity = static_cast<uint16_t>(std::clamp<int32_t>(GetYDPI(), 1, 65535));
    // The stream's first scanline is the top row: the image object's last row.
    std::vector<const uint8_t*> rows(h);
    for (uint32_t i = 0; i < h; ++i)
        rows[i] = GetBits(h - 1 - i);

    QvzStreamSink sink;
    sink.file = hFile;
    sink.des = m_dwEncrypt ? &m_des : nullptr; // holds the picture's key (Encode set it up)
    // A result of zero selects the single compressor. Both ways feed the same sink, so splitting,
    // enciphering and head handling do not depend on the choice.
    if (const uint32_t bandRows = FOLJpegBands::bandRows(w, h)) {
        std::string error;
        if (!FOLJpegBands::encode(
                settings, rows.data(), bandRows, [&](uint8_t* p, size_t n) { return sink.put(p, n); }, error)) {
            Fail(sink.failure ? sink.failure : error.c_str());
            return false;
        }
    } else {
        auto ctx = std::make_unique<JpegEncodeContext>();
        ctx->sink = &sink;
        if (!encodeOnePiece(*ctx, settings, rows.data(), &CxImageQVZ::my_error_exit)) {
            // The text may lie inside ctx, so it must be handed on before ctx is released.
            Fail(ctx->failure);
            return false;
        }
    }
    if (!sink.finish()) {
        Fail(sink.failure);
        return false;
    }
    // The head block has four bytes for the length, so a longer stream cannot be described.
    if (sink.length > UINT32_MAX) {
        Fail("QVZ stream length");
        return false;
    }
    m_dwStreamLength = static_cast<uint32_t>(sink.length);

    // The stream's head travels apart, under the built-in head key.
    SetUpHeadKey();
    // m_des has just lost the picture's key, so this part must follow sink.finish, the last use of
    // that key. The head is enciphered even when m_dwEncrypt is 0, and the reader deciphers it in
    // every case as well.
    std::memcpy(m_head.data(), sink.head.data(), m_head.size());
    m_des.encryptMac(m_head.data(), m_head.size());
    uint8_t block[kHeadBlockSize] = {};
    std::memcpy(block, m_head.data(), m_head.size());
    // The block holds the 16 enciphered head bytes, then the length at offset 16, then zeros.
    put32(block + 16, m_dwStreamLength);
    // Remembered so that the file position returns to the end of the stream after the step back to
    // the head block.
    const int64_t end = hFile->Tell();
    if (!hFile->Seek(m_blocks[0].offset, SEEK_SET) || !hFile->WriteExact(block, sizeof(block)) ||
        !hFile->Seek(end, SEEK_SET)) {
        Fail("QVZ write error");
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------
// decoding

bool CxImageQVZ::ReadQVZHeader(CxFile* hFile)
{
    // Kept for the later readers, which check offsets and sizes from the file against it.
    m_fileSize = hFile->Size();
    uint8_t bytes[12];
    if (m_fileSize < static_cast<int64_t>(sizeof(bytes)) || !hFile->Seek(0, SEEK_SET) ||
        !hFile->ReadExact(bytes, sizeof(bytes)) || std::memcmp(bytes, kMagic, sizeof(kMagic)) != 0) {
        Fail("Invalid Header Format");
        return false;
    }
    const uint32_t version = get16(bytes + 6);
    // Compared below as a 64-bit sum: in 32 bits an offset of 0xFFFFFFFF plus 2 would wrap to 1
    // and pass the size check.
    const uint32_t directory = get32(bytes + 8);
    // Only versions 1 and 2 form a key inside the 9-character key text.
    if ((version != 1 && version != 2) || uint64_t(directory) + 2 > uint64_t(m_fileSize) ||
        !hFile->Seek(directory, SEEK_SET)) {
        Fail("Invalid Header Format");
        return false;
    }
    m_dwKeyVersion = version;
    return true;
}

bool CxImageQVZ::ReadQVZIFD(CxFile* hFile)
{
    uint8_t bytes[2];
    if (!hFile->ReadExact(bytes, 2)) {
        Fail("corrupted QVZ");
        return false;
    }
    m_nTags = get16(bytes);
    // The whole directory must lie in the file before any tag is read: 16 tags need 192 bytes
    // after the count.
    const int64_t directoryEnd = hFile->Tell() + int64_t(12) * m_nTags;
    if (m_nTags == 0 || directoryEnd > m_fileSize) {
        Fail("corrupted QVZ");
        return false;
    }
    // The 12-byte header, the 2-byte count and the tags: 206 for 16 tags. ReadTag moves this on
    // past each block it meets.
    m_dwBlockOffset = 14 + 12u * m_nTags;
    m_blocks.clear();
    // The object may have decoded another file before, so its fields are cleared; a tag lacking in
    // this file must not leave an old value behind.
    m_header = tagQvzHeader();
    m_bHasPixelTag = false;
    m_dwCustomSize = 0;
    m_dwEncrypt = 0;
    for (uint16_t i = 0; i < m_nTags; ++i)
        if (!ReadTag(hFile))
            return false;
    // Checked after the loop because tags may come in any order. Later row arithmetic relies on
    // these limits.
    if (m_header.width == 0 || m_header.height == 0 || m_header.width > kMaxSide || m_header.height > kMaxSide ||
        !supportedDepth(m_header.bpp)) {
        Fail("corrupted QVZ");
        return false;
    }
    return true;
}

// Handles one 12-byte record. The type field is not looked at, and a repeated plain tag replaces
// the earlier value.
bool CxImageQVZ::ReadTag(CxFile* hFile)
{
    uint8_t bytes[12];
    if (!hFile->ReadExact(bytes, sizeof(bytes))) {
        Fail("corrupted QVZ");
        return false;
    }
    const uint16_t id = get16(bytes);
    const uint32_t count = get32(bytes + 4);
    const uint32_t value = get32(bytes + 8);
    switch (id) {
    case TAG_WIDTH: m_header.width = value; break;
    case TAG_HEIGHT: m_header.height = value; break;
    case TAG_BPP: m_header.bpp = value; break;
    case TAG_PLANES: m_header.planes = value; break;
    case TAG_ROW_BYTES: m_header.bytesPerRow = value; break;
    case TAG_XDPI: m_header.xdpi = value; break;
    case TAG_YDPI: m_header.ydpi = value; break;
    case TAG_ALPHA: m_header.alpha = value; break;
    case TAG_IMAGE_SIZE: m_header.imageSize = value; break;
    case TAG_ENCRYPT: m_dwEncrypt = value ? 1 : 0; break;
    case TAG_COMPRESSION: m_header.saveOption = value; break;
    case TAG_CUSTOM_SIZE: m_dwCustomSize = value; break;
    case TAG_PIXELS:
        // Keeps m_fileSize - m_dwPixelOffset from going below zero where the pixel readers work
        // out how many bytes are available.
        if (value > m_fileSize) {
            Fail("corrupted QVZ");
            return false;
        }
        m_dwPixelOffset = value;
        m_bHasPixelTag = true;
        break;
    case TAG_HEAD_BLOCK:
    case TAG_THUMBNAIL:
    case TAG_CUSTOM_BLOCK: {
        // Blocks lie one after another from the end of the directory, in directory order;
        // the tags' values are not used. Each must lie inside the file.
        const uint64_t end = uint64_t(m_dwBlockOffset) + count;
        // The sum is made in 64 bits, so a huge count cannot wrap round and pass as lying inside
        // the file.
        if (end > uint64_t(m_fileSize)) {
            Fail("corrupted QVZ");
            return false;
        }
        m_blocks.push_back(DataInfoQVZ{count, m_dwBlockOffset, 0, id});
        m_dwBlockOffset = static_cast<uint32_t>(end);
        break;
    }
    default: break; // ids this reader does not know
    }
    return true;
}

bool CxImageQVZ::ReadDataBlocks(CxFile* hFile)
{
    // Clears what an earlier file left, so a missing block shows as a false flag or a zero size.
    m_bHasHeadBlock = false;
    m_dwThumbOffset = m_dwThumbSize = 0;
    m_dwStreamLength = 0;
    for (const DataInfoQVZ& block : m_blocks) {
        if (block.tagId == TAG_CUSTOM_BLOCK) {
            m_cfs->SetTotalSizeInBytes(m_dwCustomSize);
            // A block too small for even one section header is passed over. The result of the read
            // is not examined, so it does not decide whether the picture opens.
            if (block.size >= sizeof(tagSectionDataInfo))
                m_cfs->ReadFromFile(hFile, block.size, block.offset);
        } else if (block.tagId == TAG_THUMBNAIL) {
            // Only the place is noted; the rows are read when Decode is asked for the thumbnail.
            m_dwThumbOffset = block.offset;
            m_dwThumbSize = block.size;
        } else if (block.tagId == TAG_HEAD_BLOCK) {
            uint8_t bytes[kHeadBlockSize];
            if (block.size != kHeadBlockSize || !hFile->Seek(block.offset, SEEK_SET) ||
                !hFile->ReadExact(bytes, sizeof(bytes))) {
                Fail("corrupted QVZ");
                return false;
            }
            // Still enciphered at this point; DecodeJpegStream deciphers a copy.
            std::memcpy(m_head.data(), bytes, m_head.size());
            m_dwStreamLength = get32(bytes + 16);
            m_bHasHeadBlock = true;
        }
    }
    return true;
}

// Reports the picture's properties from the directory without touching the pixels, so no key is
// set up.
bool CxImageQVZ::Decode(CxFile* hFile, tagCxImageHeader& header)
{
    if (!hFile) {
        Fail("null file handler");
        return false;
    }
    if (!ReadQVZHeader(hFile) || !ReadQVZIFD(hFile) || !ReadDataBlocks(hFile))
        return false;
    header.xdpi = sanitizeDpi(m_header.xdpi);
    header.ydpi = sanitizeDpi(m_header.ydpi);
    header.width = static_cast<int>(m_header.width);
    header.height = static_cast<int>(m_header.height);
    header.bpp = m_header.bpp;
    // Limited and not simply cut to 16 bits: 65536 would be cut to 0, which means raw rows, while
    // the limit keeps it nonzero.
    header.saveOption = static_cast<unsigned short>(std::min<uint32_t>(m_header.saveOption, 0xFFFF));
    info.wNvxSaveOption = header.saveOption;
    return true;
}

bool CxImageQVZ::Decode(CxFile* hFile, bool bThumbnail)
{
    if (!hFile) {
        Fail("null file handler");
        return false;
    }
    if (!ReadQVZHeader(hFile) || !ReadQVZIFD(hFile) || !ReadDataBlocks(hFile))
        return false;
    info.wNvxSaveOption = static_cast<uint16_t>(std::min<uint32_t>(m_header.saveOption, 0xFFFF));
    SetXDPI(sanitizeDpi(m_header.xdpi));
    SetYDPI(sanitizeDpi(m_header.ydpi));

    if (bThumbnail) {
        // The stored thumbnail: plain rows, never enciphered.
        uint8_t bytes[kInfoHeaderSize];
        // A file without a thumbnail block has size 0 here and fails this test first.
        if (m_dwThumbSize < kInfoHeaderSize || !hFile->Seek(m_dwThumbOffset, SEEK_SET) ||
            !hFile->ReadExact(bytes, sizeof(bytes))) {
            Fail("QVZ has no thumbnail");
            return false;
        }
        // Read as signed, so values from 2^31 up turn negative and are refused along with zero.
        const int32_t tw = static_cast<int32_t>(get32(bytes + 4));
        const int32_t th = static_cast<int32_t>(get32(bytes + 8));
        const uint32_t tbpp = get16(bytes + 14);
        if (tw <= 0 || th <= 0 || uint32_t(tw) > kMaxSide || uint32_t(th) > kMaxSide || !supportedDepth(tbpp)) {
            Fail("corrupted QVZ");
            return false;
        }
        // The rows must fit in the block after its 40-byte header, and the scrambler is left out,
        // so no password is needed.
        if (!ReadRawRows(hFile, uint32_t(tw), uint32_t(th), tbpp, m_dwThumbSize - kInfoHeaderSize, false))
            return false;
        // The raster is the thumbnail's, while these fields record the full picture's dimensions
        // and depth from the directory.
        SetImageWidth(m_header.width);
        SetImageHeight(m_header.height);
        SetImageBpp(static_cast<uint16_t>(m_header.bpp));
        info.dwType = CXIMAGE_FORMAT_QVZ;
        return true;
    }

    if (!m_bHasPixelTag || !hFile->Seek(m_dwPixelOffset, SEEK_SET)) {
        Fail("corrupted QVZ");
        return false;
    }
    bool ok;
    if (m_header.saveOption != 0) {
        ok = DecodeJpegStream(hFile);
    } else {
        // Needed before the rows are read: it forms the key from the version ReadQVZHeader found.
        // The thumbnail path above returns without it.
        SetUpKeys(true);
        ok = ReadRawRows(hFile, m_header.width, m_header.height, m_header.bpp,
                         uint64_t(m_fileSize) - m_dwPixelOffset, true);
    }
    if (ok)
        info.dwType = CXIMAGE_FORMAT_QVZ;
    return ok;
}

// Serves the thumbnail and the full picture. The available count is what the block or the file
// still holds; on cancellation or a short read the partly filled image is destroyed.
bool CxImageQVZ::ReadRawRows(CxFile* hFile, uint32_t width, uint32_t height, uint32_t bpp, uint64_t available,
                             bool bScrambled)
{
    // Rows times height is taken in 64 bits: 65535 x 65535 pixels of 4 bytes come to about 17
    // thousand million bytes.
    const uint32_t rowBytes = storedRowBytes(width, bpp);
    // The rows must all be there before anything is allocated for them.
    if (uint64_t(rowBytes) * height > available) {
        Fail("corrupted QVZ");
        return false;
    }
    if (!Create(width, height, bpp, CXIMAGE_FORMAT_QVZ)) {
        Fail("QVZ Create failed");
        return false;
    }
    if (bpp == 8)
        SetGrayPalette();
    if (bpp == 32)
        AlphaCreate();
    // Stored rows go through this buffer because their length can differ from the image's own
    // rows: 16-bit and 32-bit pixels both become three bytes.
    std::vector<uint8_t> row(rowBytes);
    for (uint32_t y = 0; y < height; ++y) {
        if (GetEscape()) {
            Destroy();
            Fail("Cancelled");
            return false;
        }
        if (!hFile->ReadExact(row.data(), rowBytes)) {
            Destroy();
            Fail("corrupted QVZ");
            return false;
        }
        ExpandUncompressedLine(row.data(), y, width, bpp, bScrambled);
    }
    // Done after the last row, when both colour and alpha are in place.
    if (bpp == 32)
        Update32BitBuffer();
    return true;
}

// Deciphers within the given buffer, then converts to the image's layout. Unscrambling applies to
// 24 and 32 bits, the depths Encode writes; the other depths are taken as they stand.
bool CxImageQVZ::ExpandUncompressedLine(uint8_t* row, uint32_t rowIndex, uint32_t width, uint32_t bpp,
                                        bool bScrambled)
{
    uint8_t* dst = GetBits(rowIndex);
    if (!dst)
        return false;
    switch (bpp) {
    case 8:
        std::memcpy(dst, row, width);
        break;
    case 15:
    case 16:
        for (uint32_t x = 0; x < width; ++x, dst += 3) {
            // Both depths are read as five bits per colour: 0x7C00 gives red 248 with green and
            // blue 0. The low three bits stay zero, so full white comes out as 248.
            const uint32_t v = get16(row + 2 * x);
            dst[0] = static_cast<uint8_t>((v & 0x1F) << 3);
            dst[1] = static_cast<uint8_t>(((v >> 5) & 0x1F) << 3);
            dst[2] = static_cast<uint8_t>(((v >> 10) & 0x1F) << 3);
        }
        break;
    case 24:
        if (bScrambled)
            EncrptDecrpt(row, width * 3, rowIndex, false);
        std::memcpy(dst, row, static_cast<size_t>(width) * 3);
        break;
    case 32: {
        if (bScrambled)
            EncrptDecrpt(row, width * 4, rowIndex, false);
        uint8_t* alpha = AlphaGetPointer(0, static_cast<int32_t>(rowIndex));
        const uint8_t* src = row;
        for (uint32_t x = 0; x < width; ++x, src += 4, dst += 3) {
            dst[0] = src[0];
            dst[1] = src[1];
            dst[2] = src[2];
            if (alpha)
                alpha[x] = src[3];
        }
        break;
    }
    default:
        return false;
    }
    return true;
}

bool CxImageQVZ::DecodeJpegStream(CxFile* hFile)
{
    const uint64_t available = uint64_t(m_fileSize) - m_dwPixelOffset;
    // The stream needs at least the 16 bytes that the head replaces, and its length must fit in
    // the file before memory is taken for it.
    if (!m_bHasHeadBlock || m_dwStreamLength < m_head.size() || m_dwStreamLength > available) {
        Fail("corrupted QVZ");
        return false;
    }
    std::vector<uint8_t> stream;
    try {
        stream.resize(m_dwStreamLength);
    } catch (const std::bad_alloc&) {
        Fail("not enough memory");
        return false;
    }
    if (!hFile->ReadExact(stream.data(), stream.size())) {
        Fail("corrupted QVZ");
        return false;
    }
    // The order matters: the stream is deciphered with the picture's key, then the head key takes
    // its place in m_des. The true head is laid over the stored zeros last, since deciphering the
    // stream afterwards would spoil it.
    SetUpKeys(true);
    if (m_dwEncrypt)
        m_des.decrypt(stream.data(), stream.size());
    SetUpHeadKey();
    // A copy is deciphered, so m_head keeps the enciphered form and the clear bytes can be wiped
    // after use.
    std::array<uint8_t, 16> head = m_head;
    m_des.decrypt(head.data(), head.size());
    std::memcpy(stream.data(), head.data(), head.size());
    wipe(head.data(), head.size());
    return JpgFileToRGB(stream.data(), stream.size());
}

// libjpeg requires that an error exit does not return. This formats the text while the library's
// state is still intact, then jumps to the setjmp of the encoder or decoder in progress.
void CxImageQVZ::my_error_exit(jpeg_common_struct* cinfo)
{
    auto* err = reinterpret_cast<QvzJpegError*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    longjmp(err->jump, 1);
}

bool CxImageQVZ::JpgFileToRGB(const uint8_t* stream, size_t length)
{
    auto ctx = std::make_unique<JpegDecodeContext>();
    jpeg_decompress_struct& cinfo = ctx->cinfo;
    cinfo.err = jpeg_std_error(&ctx->err.pub);
    ctx->err.pub.error_exit = &CxImageQVZ::my_error_exit;
    ctx->err.pub.output_message = silentOutput;
    ctx->err.message[0] = '\0';
    // The single way out for every failure below: the decompressor is released, a partly filled
    // image is destroyed and the reason is reported. Code that jumps here itself sets failure
    // first.
    if (setjmp(ctx->err.jump)) {
        jpeg_destroy_decompress(&ctx->cinfo);
        Destroy();
        Fail(ctx->failure ? ctx->failure : ctx->err.message);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    // Must follow jpeg_create_decompress, which creates the memory manager.
    cinfo.mem->max_memory_to_use = kJpegMemoryCap;
    // libjpeg reads straight from the caller's buffer, so that must outlive the decoding.
    jpeg_mem_src(&cinfo, stream, static_cast<unsigned long>(length));
    jpeg_read_header(&cinfo, TRUE);
    // A stream deciphered with the wrong key seldom gets this far; one that does must still
    // describe the picture the directory describes.
    if (cinfo.image_width != m_header.width || cinfo.image_height != m_header.height ||
        (cinfo.num_components != 1 && cinfo.num_components != 3 && cinfo.num_components != 4)) {
        ctx->failure = "QVZ stream does not match its header (wrong password or damaged file)";
        longjmp(ctx->err.jump, 1);
    }
    jpeg_start_decompress(&cinfo);
    const uint32_t w = cinfo.output_width, h = cinfo.output_height;
    const int components = cinfo.output_components;
    // Unit 2 means dots per centimetre: 118 * 2.54 + 0.5 = 300.22, stored as 300. The stream's
    // values replace those Decode took from the directory.
    if (cinfo.density_unit == 2) {
        SetXDPI(static_cast<int32_t>(cinfo.X_density * 2.54 + 0.5));
        SetYDPI(static_cast<int32_t>(cinfo.Y_density * 2.54 + 0.5));
    } else {
        SetXDPI(cinfo.X_density);
        SetYDPI(cinfo.Y_density);
    }
    // One component becomes an 8-bit image with a gray palette; three or four become 24 bits.
    if (!Create(w, h, components == 1 ? 8 : 24, CXIMAGE_FORMAT_QVZ)) {
        ctx->failure = "QVZ Create failed";
        longjmp(ctx->err.jump, 1);
    }
    if (components == 1)
        SetGrayPalette();
    info.dwColorSpace = components == 1 ? 1 : 2;
    ctx->row.resize(static_cast<size_t>(w) * components);
    JSAMPROW rowPointer = ctx->row.data();
    // The first scanline is the top row: the image object's last row.
    for (uint32_t y = h; y-- > 0;) {
        if (GetEscape()) {
            ctx->failure = "Cancelled";
            longjmp(ctx->err.jump, 1);
        }
        jpeg_read_scanlines(&cinfo, &rowPointer, 1);
        const uint8_t* src = ctx->row.data();
        uint8_t* dst = GetBits(y);
        if (components == 1) {
            std::memcpy(dst, src, w);
        } else if (components == 3) {
            // Turns libjpeg's R, G, B into the B, G, R order of the image rows.
            for (uint32_t x = 0; x < w; ++x, src += 3, dst += 3) {
                dst[0] = src[2];
                dst[1] = src[1];
                dst[2] = src[0];
            }
        } else {
            // The fourth component scales the other three: 200 with 128 gives 200 * 128 / 255 =
            // 100, and 255 leaves a colour unchanged.
            for (uint32_t x = 0; x < w; ++x, src += 4, dst += 3) {
                dst[0] = static_cast<uint8_t>(src[2] * src[3] / 255);
                dst[1] = static_cast<uint8_t>(src[1] * src[3] / 255);
                dst[2] = static_cast<uint8_t>(src[0] * src[3] / 255);
            }
        }
    }
    // Run before the warning count is tested, because finishing reads on to the end of the stream
    // and can add warnings of its own.
    jpeg_finish_decompress(&cinfo);
    // Our writer makes clean streams: any complaint means damage or the wrong key.
    if (ctx->err.pub.num_warnings > 0) {
        ctx->failure = "corrupted QVZ";
        longjmp(ctx->err.jump, 1);
    }
    jpeg_destroy_decompress(&cinfo);
    return true;
}
