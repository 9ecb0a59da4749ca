/*
 * Decodes gzip, MacBinary and BinHex downloads while their bytes arrive. A decoder comes from its
 * own factory or is chosen by content type; the caller feeds pieces of any size to decode() and
 * then calls finish(), which detects data that stops too early. Each decoder keeps its state
 * between calls, so it does not matter where the input is split. Decoded bytes go to the caller's
 * output function, and a false result from it stops the work. Of the two Macintosh formats only
 * the data fork is passed on. Output may be delivered before a later check fails, so it is
 * complete only once finish() succeeds.
 */
#include "CDownloadDecoders.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace {

// Entry i is the remainder left by eight shift steps with i in the top byte. For i = 1, crc starts
// as 0x0100, seven shifts make it 0x8000, and the eighth gives 0x10000 ^ 0x1021, which is cut to
// 0x1021.
constexpr std::array<unsigned short, 256> makeCrcTable()
{
    std::array<unsigned short, 256> table{};
    for (unsigned i = 0; i < 256; ++i) {
        unsigned crc = i << 8;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) ? (crc << 1) ^ 0x1021 : crc << 1;
        // Bits shifted beyond the sixteenth stay in the wider crc; they do not affect the 0x8000
        // test, and the cast drops them.
        table[i] = static_cast<unsigned short>(crc);
    }
    return table;
}
constexpr auto kCrcTable = makeCrcTable();

// Advances the remainder by a whole byte: its high byte combined with the input selects the table
// entry, and its low byte moves up. From crc 0, byte 1 gives 0x1021.
unsigned short crcByte(unsigned short crc, unsigned char byte)
{
    return static_cast<unsigned short>((crc << 8) ^ kCrcTable[((crc >> 8) ^ byte) & 0xFF]);
}

// Each byte shifted far is widened to unsigned first, because a promoted int shifted by 24 could
// run into the sign bit. The bytes 0, 0, 1, 2 give 258.
std::uint32_t bigEndian32(const unsigned char* p)
{
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
}

unsigned short bigEndian16(const unsigned char* p)
{
    return static_cast<unsigned short>(p[0] << 8 | p[1]);
}

// gzip members one after another, as gzip itself writes and reads them.
class GzipDecoder : public CDownloadDecoder {
public:
    // Adding 16 to the window bits makes zlib expect a gzip header and trailer instead of its own
    // format.
    GzipDecoder() { m_ready = inflateInit2(&m_stream, 16 + MAX_WBITS) == Z_OK; }
    ~GzipDecoder() override
    {
        if (m_ready)
            inflateEnd(&m_stream);
    }

    bool decode(const unsigned char* data, std::size_t length, const Output& out) override
    {
        if (!m_ready)
            return fail("gzip: cannot start zlib");
        // zlib counts its input in 32-bit units.
        while (length > 0) {
            const auto piece = static_cast<uInt>(std::min<std::size_t>(length, 1u << 30));
            // inflate() only reads its input; the cast merely suits the declared type of next_in.
            m_stream.next_in = const_cast<Bytef*>(data);
            m_stream.avail_in = piece;
            if (!run(out))
                return false;
            // A true result from run() means that the whole piece was consumed, so no byte is
            // skipped here.
            data += piece;
            length -= piece;
        }
        return true;
    }

    bool finish(const Output& out) override
    {
        if (!m_ready)
            return fail("gzip: cannot start zlib");
        m_stream.next_in = nullptr;
        m_stream.avail_in = 0;
        if (!run(out))
            return false;
        // An empty download never reaches the end of a member, so it fails here as well.
        return m_ended ? true : fail("gzip: the data ends before the stream does");
    }

private:
    // Inflates until the current input is used up, passing on each bufferful. It returns false
    // when zlib reports damage or the output function refuses.
    bool run(const Output& out)
    {
        for (;;) {
            if (m_ended) {
                if (m_stream.avail_in == 0)
                    return true;
                // The reset waits until more input is there. A member that ends exactly with the
                // piece thus leaves m_ended true, which finish() needs.
                inflateReset(&m_stream);  // another member follows
                m_ended = false;
            }
            m_stream.next_out = m_buffer.data();
            m_stream.avail_out = static_cast<uInt>(m_buffer.size());
            const int rc = inflate(&m_stream, Z_NO_FLUSH);
            const std::size_t produced = m_buffer.size() - m_stream.avail_out;
            // Output goes out before rc is examined, because the call that ends a member can also
            // produce its last bytes.
            if (produced && !out(m_buffer.data(), produced))
                return false;
            if (rc == Z_STREAM_END) {
                m_ended = true;
                continue;
            }
            if (rc == Z_BUF_ERROR)
                return true;  // needs more input
            if (rc != Z_OK)
                return fail(std::string("gzip: ") + (m_stream.msg ? m_stream.msg : "damaged data"));
            // Spare room in the buffer shows that zlib has nothing more to give. If the buffer is
            // full, output may still be waiting although the input is used up, so the loop goes
            // round again.
            if (m_stream.avail_in == 0 && m_stream.avail_out != 0)
                return true;
        }
    }

    z_stream m_stream{};
    bool m_ready = false;
    // True from the end of one member until the first byte of another.
    bool m_ended = false;
    std::array<unsigned char, 64 * 1024> m_buffer{};
};

// Collects decoded bytes and hands them on in pieces.
class PendingOutput {
public:
    void push(unsigned char byte) { m_bytes.push_back(byte); }
    // A threshold, not a limit: one BinHex run can push 254 bytes before decode() looks, so the
    // buffer may grow a little beyond it.
    bool full() const { return m_bytes.size() >= 64 * 1024; }
    bool flush(const CDownloadDecoder::Output& out)
    {
        const bool ok = m_bytes.empty() || out(m_bytes.data(), m_bytes.size());
        // Cleared even when the output function refuses, since a refusal ends the decoding.
        m_bytes.clear();
        return ok;
    }

private:
    std::vector<unsigned char> m_bytes;
};

// MacBinary I, II and III: a 128-byte header, an optional secondary header, the data
// fork and the resource fork, each padded to 128 bytes, then the Get Info comment.
class MacBinaryDecoder : public CDownloadDecoder {
public:
    bool decode(const unsigned char* data, std::size_t length, const Output& out) override
    {
        // Each pass takes no more than the current stage still needs and leaves the rest to the
        // next pass, so a piece may cross several stages.
        while (length > 0) {
            switch (m_stage) {
            case Stage::Header: {
                const std::size_t take = std::min(length, m_header.size() - m_have);
                std::copy(data, data + take, m_header.begin() + static_cast<std::ptrdiff_t>(m_have));
                m_have += take;
                data += take;
                length -= take;
                // The header is judged only when all 128 bytes are there. On success readHeader()
                // moves to another stage, so the full buffer is not filled again.
                if (m_have == m_header.size() && !readHeader())
                    return false;
                break;
            }
            case Stage::SkipSecondary:
            case Stage::SkipToTheEnd: {
                const std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>(length, m_left));
                data += take;
                length -= take;
                m_left -= take;
                if (m_left == 0)
                    next();
                break;
            }
            case Stage::Data: {
                const std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>(length, m_left));
                if (take && !out(data, take))
                    return false;
                data += take;
                length -= take;
                m_left -= take;
                if (m_left == 0)
                    next();
                break;
            }
            case Stage::Done:
                return true;  // padding and the comment
            }
        }
        return true;
    }

    bool finish(const Output&) override
    {
        if (m_stage == Stage::Done)
            return true;
        return fail(m_stage == Stage::Header ? "MacBinary: the header is incomplete"
                                             : "MacBinary: the data ends before the forks do");
    }

private:
    enum class Stage { Header, SkipSecondary, Data, SkipToTheEnd, Done };

    // Rounds up to a multiple of 128: 0 stays 0, 1 gives 128, 128 stays 128 and 129 gives 256.
    static std::uint64_t padded(std::uint64_t n) { return (n + 127) / 128 * 128; }

    bool readHeader()
    {
        const unsigned char* h = m_header.data();
        if (h[0] != 0 || h[74] != 0 || h[82] != 0)
            return fail("MacBinary: not a MacBinary header");
        if (h[1] < 1 || h[1] > 63)
            return fail("MacBinary: the file name's length is out of range");
        m_dataLength = bigEndian32(h + 83);
        m_resourceLength = bigEndian32(h + 87);
        if (m_dataLength > 0x7FFFFFFF || m_resourceLength > 0x7FFFFFFF)
            return fail("MacBinary: a fork's length is out of range");
        std::uint64_t secondary = 0;
        if (CCrc16Xmodem(0, h, 124) == bigEndian16(h + 124)) {
            // MacBinary II or III.
            if (h[123] > 130)
                return fail("MacBinary: written for a later version");
            secondary = bigEndian16(h + 120);
        } else {
            // MacBinary I leaves everything after the creation and change dates zero.
            for (std::size_t i = 99; i < 126; ++i)
                if (h[i] != 0)
                    return fail("MacBinary: the header's checksum does not match");
        }
        // Starting at the secondary header even when there is none gives every version the same
        // path; next() steps over it.
        m_stage = Stage::SkipSecondary;
        m_left = padded(secondary);
        if (m_left == 0)
            next();
        return true;
    }

    // The stage after the current one, skipping empty ones.
    void next()
    {
        // Several stages in a row can be empty. With no secondary header and two empty forks this
        // runs straight to Done; otherwise finish() would call such a file cut short, as no
        // further byte arrives to move it on.
        while (m_left == 0 && m_stage != Stage::Done) {
            if (m_stage == Stage::SkipSecondary) {
                m_stage = Stage::Data;
                m_left = m_dataLength;
            } else if (m_stage == Stage::Data) {
                // The data fork's padding and the whole resource fork; the resource
                // fork's own padding and the comment may be left out at the end.
                m_stage = Stage::SkipToTheEnd;
                // A data fork of 200 bytes and a resource fork of 50 leave 256 - 200 + 50 = 106
                // bytes to skip.
                m_left = padded(m_dataLength) - m_dataLength + m_resourceLength;
            } else {
                m_stage = Stage::Done;
            }
        }
    }

    std::array<unsigned char, 128> m_header{};
    std::size_t m_have = 0;
    Stage m_stage = Stage::Header;
    // Bytes still to come in the current stage, once the header has been read.
    std::uint64_t m_left = 0;
    std::uint64_t m_dataLength = 0;
    std::uint64_t m_resourceLength = 0;
};

// BinHex 4.0: text between two colons, six bits a character, a run-length encoding with
// the marker 0x90, then a header, the data fork and the resource fork, each followed by
// its CRC.
class BinHexDecoder : public CDownloadDecoder {
public:
    BinHexDecoder()
    {
        // A character's place in this string is its six-bit value: '!' is 0 and 'r' is 63.
        // Characters not in it keep -1.
        static const char alphabet[] = "!\"#$%&'()*+,-012345689@ABCDEFGHIJKLMNPQRSTUVXYZ[`abcdefhijklmpqr";
        m_values.fill(-1);
        for (int i = 0; i < 64; ++i)
            m_values[static_cast<unsigned char>(alphabet[i])] = static_cast<signed char>(i);
    }

    bool decode(const unsigned char* data, std::size_t length, const Output& out) override
    {
        for (std::size_t i = 0; i < length; ++i) {
            if (!character(data[i]))
                return false;
            if (m_output.full() && !m_output.flush(out))
                return false;
        }
        // Flushing after each piece means that no decoded byte waits for the next call.
        return m_output.flush(out);
    }

    bool finish(const Output& out) override
    {
        if (!m_output.flush(out))
            return false;
        // The checks go from the text to the parts inside it, so the message names the outermost
        // thing that is missing.
        if (m_text == Text::Preamble)
            return fail("BinHex: no encoded data");
        if (m_text != Text::Closed)
            return fail("BinHex: the data ends before its closing colon");
        if (m_part != Part::Complete)
            return fail("BinHex: the data ends before the forks do");
        return true;
    }

private:
    enum class Text { Preamble, Body, Closed };
    enum class Part { NameLength, Header, HeaderCrc, Data, DataCrc, Resource, ResourceCrc, Complete };

    // The first of three layers: it gathers characters into bytes, expand() undoes the run-length
    // encoding, and take() sorts the result into header, forks and CRCs.
    bool character(unsigned char c)
    {
        switch (m_text) {
        case Text::Preamble:
            // The data starts at a colon that begins a line.
            if (c == ':' && m_lineStart)
                m_text = Text::Body;
            m_lineStart = c == '\n' || c == '\r';
            return true;
        case Text::Body:
            if (c == '\n' || c == '\r' || c == '\t' || c == ' ')
                return true;
            if (c == ':') {
                m_text = Text::Closed;
                return true;
            }
            if (m_values[c] < 0)
                return fail("BinHex: a character outside the encoding");
            // Twelve bits are enough, since at most six wait when the next six arrive. Four
            // characters make three bytes: the count goes to 6, then 12 less 8 is 4, 10 less 8 is
            // 2, and 8 less 8 is 0.
            m_bits = (m_bits << 6 | static_cast<unsigned>(m_values[c])) & 0xFFF;
            m_bitCount += 6;
            if (m_bitCount >= 8) {
                m_bitCount -= 8;
                // Bits already given out may still stand above the wanted eight; the cast removes
                // them.
                return expand(static_cast<unsigned char>(m_bits >> m_bitCount));
            }
            return true;
        case Text::Closed:
            return true;
        }
        return true;
    }

    // The run-length encoding: 0x90 n repeats the byte before it n - 1 more times, and
    // 0x90 0 stands for 0x90 itself.
    bool expand(unsigned char byte)
    {
        if (m_marker) {
            m_marker = false;
            if (byte == 0) {
                // The literal 0x90 can itself be repeated: 90 00 90 03 yields three bytes of 0x90.
                m_previous = 0x90;
                return take(0x90);
            }
            if (m_previous < 0)
                return fail("BinHex: a run without a byte to repeat");
            // Counting starts at 1 because the first copy has already gone out: 41 90 04 yields 41
            // four times, and a count of 1 adds nothing.
            for (int i = 1; i < byte; ++i)
                if (!take(static_cast<unsigned char>(m_previous)))
                    return false;
            return true;
        }
        if (byte == 0x90) {
            m_marker = true;
            return true;
        }
        m_previous = byte;
        return take(byte);
    }

    bool take(unsigned char byte)
    {
        switch (m_part) {
        case Part::NameLength:
            if (byte < 1 || byte > 63)
                return fail("BinHex: the file name's length is out of range");
            // The length byte is part of what the header's CRC covers, so the sum begins with it.
            m_crc = crcByte(0, byte);
            m_field.clear();
            m_headerLength = std::size_t(byte) + 1 + 4 + 4 + 2 + 4 + 4;  // name, version, type, creator, flags, lengths
            m_part = Part::Header;
            return true;
        case Part::Header:
            m_crc = crcByte(m_crc, byte);
            m_field.push_back(byte);
            if (m_field.size() == m_headerLength) {
                // The fork lengths are the last eight bytes of the header, so they are found from
                // its end. A name of 5 bytes makes m_headerLength 24 and puts them at offsets 16
                // and 20.
                m_dataLength = bigEndian32(m_field.data() + m_headerLength - 8);
                m_resourceLength = bigEndian32(m_field.data() + m_headerLength - 4);
                startCrc(Part::HeaderCrc);
            }
            return true;
        case Part::HeaderCrc:
        case Part::DataCrc:
        case Part::ResourceCrc:
            return crcByteOf(byte);
        case Part::Data:
            m_crc = crcByte(m_crc, byte);
            m_output.push(byte);
            // m_left is above zero here, because crcByteOf() passes over an empty fork; from zero
            // the unsigned count would wrap around.
            if (--m_left == 0)
                startCrc(Part::DataCrc);
            return true;
        case Part::Resource:
            // The resource fork is checked against its CRC but not pushed to the output.
            m_crc = crcByte(m_crc, byte);
            if (--m_left == 0)
                startCrc(Part::ResourceCrc);
            return true;
        case Part::Complete:
            return true;  // what an encoder pads with
        }
        return true;
    }

    void startCrc(Part part)
    {
        m_part = part;
        m_field.clear();
    }

    // Waits for both CRC bytes, compares them with the running sum and then opens the next part.
    bool crcByteOf(unsigned char byte)
    {
        m_field.push_back(byte);
        if (m_field.size() < 2)
            return true;
        if (bigEndian16(m_field.data()) != m_crc)
            return fail(m_part == Part::HeaderCrc ? "BinHex: the header's CRC does not match"
                        : m_part == Part::DataCrc ? "BinHex: the data fork's CRC does not match"
                                                  : "BinHex: the resource fork's CRC does not match");
        // Each part has a CRC of its own, so the sum starts again from 0.
        m_crc = 0;
        m_field.clear();
        if (m_part == Part::HeaderCrc) {
            m_part = Part::Data;
            m_left = m_dataLength;
        } else if (m_part == Part::DataCrc) {
            m_part = Part::Resource;
            m_left = m_resourceLength;
        } else {
            m_part = Part::Complete;
        }
        // An empty fork still has a CRC. No byte has changed m_crc by then, so the stored value
        // must be 0.
        if (m_part == Part::Data && m_left == 0)
            startCrc(Part::DataCrc);
        else if (m_part == Part::Resource && m_left == 0)
            startCrc(Part::ResourceCrc);
        return true;
    }

    std::array<signed char, 256> m_values{};
    Text m_text = Text::Preamble;
    // True at first, so a colon that opens the input counts as the start of a line.
    bool m_lineStart = true;
    unsigned m_bits = 0;
    int m_bitCount = 0;
    bool m_marker = false;
    // The byte a run would repeat; -1 until there is one.
    int m_previous = -1;
    Part m_part = Part::NameLength;
    // Holds the header first and later the two bytes of each CRC, so it is emptied between parts.
    std::vector<unsigned char> m_field;
    std::size_t m_headerLength = 0;
    unsigned short m_crc = 0;
    std::uint64_t m_left = 0;
    std::uint64_t m_dataLength = 0;
    std::uint64_t m_resourceLength = 0;
    PendingOutput m_output;
};

} // namespace

// Passing the result back in as crc continues the sum over a further block; readHeader() begins
// with 0.
unsigned short CCrc16Xmodem(unsigned short crc, const unsigned char* data, std::size_t length)
{
    for (std::size_t i = 0; i < length; ++i)
        crc = crcByte(crc, data[i]);
    return crc;
}

std::unique_ptr<CDownloadDecoder> CMakeGzipDecoder()
{
    return std::make_unique<GzipDecoder>();
}

std::unique_ptr<CDownloadDecoder> CMakeMacBinaryDecoder()
{
    return std::make_unique<MacBinaryDecoder>();
}

std::unique_ptr<CDownloadDecoder> CMakeBinHexDecoder()
{
    return std::make_unique<BinHexDecoder>();
}

// The comparison is exact, so a type in other letter case or with parameters gives null, as does
// any other type; the caller must test for it.
std::unique_ptr<CDownloadDecoder> CDecoderForDownloadType(const std::string& contentType)
{
    if (contentType == "application/gzip")
        return CMakeGzipDecoder();
    if (contentType == "application/macbinary")
        return CMakeMacBinaryDecoder();
    if (contentType == "application/binhex")
        return CMakeBinHexDecoder();
    return nullptr;
}
