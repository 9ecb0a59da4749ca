#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

struct jpeg_compress_struct;

// What the QVZ writer's JPEG stream is made from: rows of three 8-bit components, the first
// row the top of the picture, and the density in dots per inch.
struct FOLJpegSettings {
    uint32_t width = 0;
    uint32_t height = 0;
    bool bgr = false; // components in B, G, R order (else R, G, B)
    uint16_t xDensity = 1;
    uint16_t yDensity = 1;
};

// One baseline JPEG stream encoded in bands side by side. Each band of whole MCU rows gets
// its own compressor on the shared thread pool; their entropy-coded segments are spliced
// into one stream behind the whole picture's headers, with a restart interval of one band
// and RST0 … RST7 between the bands. A restart resets the DC predictions just as a new
// compressor starts, and the default Huffman tables are shared by all, so the stream
// decodes to the pixels of the one-piece stream (it is byte for byte libjpeg's own stream
// with that restart interval).
class FOLJpegBands {
public:
    // libjpeg's defaults sample the colour planes 2 × 2 (4:2:0): an MCU is 16 × 16 pixels.
    static constexpr uint32_t kMcuSide = 16;
    // A fixed band height (64 rows), never derived from the machine, so that a file's bytes
    // are the same everywhere. Measured on a 4800 × 1800 spread: bands of 2, 4 and 8 MCU
    // rows cost the same on one thread; 4 keeps 2 to 8 threads evenly busy, 8 leaves
    // threads idle at the end.
    static constexpr uint32_t kBandMcuRows = 4;
    // Pictures lower than this many bands (512 rows) stay in one piece: they encode in a few
    // milliseconds, where handing out bands gains little, and small files keep the bytes
    // they always had.
    static constexpr uint32_t kMinBands = 8;
    // The restart interval is a 16-bit count of MCUs.
    static constexpr uint32_t kMaxRestartInterval = 65535;

    // libjpeg's defaults for three-component input, quality 100 with baseline forced,
    // density in dots per inch: the settings of every stream the writer makes.
    static void configure(jpeg_compress_struct& cinfo, const FOLJpegSettings& settings);

    // Rows of one band for a picture of this size, or 0 when it is encoded in one piece
    // (too low for kMinBands bands, or a band wider than the restart interval can count).
    static uint32_t bandRows(uint32_t width, uint32_t height, uint32_t bandMcuRows = kBandMcuRows);

    // Receives the stream in order, in pieces of any length; it may change the bytes it is
    // handed. Returning false stops the encoding.
    using Sink = std::function<bool(uint8_t* bytes, size_t length)>;

    // Encodes settings.height rows (rows[0] the top row) in bands of bandRows rows, a
    // multiple of kMcuSide, and hands the stream to sink piece by piece. Only a window of
    // bands is held at once; the sink runs on one thread at a time, while the next bands
    // are encoded. False with error set when libjpeg fails, memory runs out or the work is
    // cancelled; false with error empty when the sink stopped it.
    static bool encode(const FOLJpegSettings& settings, const uint8_t* const* rows, uint32_t bandRows,
                       const Sink& sink, std::string& error);
};
