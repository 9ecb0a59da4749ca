#include "FOLJpegBands.h"
#include "FOLThreadPool.h"

#include <algorithm>
#include <condition_variable>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <new>
#include <tuple>
#include <utility>
#include <vector>

#include <jpeglib.h>

#include <jerror.h>

namespace {

// libjpeg's error manager with the jump back out of the library. It lives on the heap with
// the compressor, so nothing the jump skips over is an automatic object.
struct BandError {
    jpeg_error_mgr pub;
    jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void keepMessageAndLeave(j_common_ptr cinfo)
{
    auto* err = reinterpret_cast<BandError*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    longjmp(err->jump, 1);
}

void silentOutput(j_common_ptr)
{
}

// One compressor and the stream it writes, in a buffer of its own that grows as needed.
struct BandStream {
    jpeg_compress_struct cinfo{};
    BandError err{};
    jpeg_destination_mgr dest{};
    uint8_t* data = nullptr;
    size_t capacity = 0;
    size_t entropyStart = 0; // the end of the headers
    size_t size = 0;         // once finished
    bool created = false;

    BandStream() = default;
    BandStream(const BandStream&) = delete;
    BandStream& operator=(const BandStream&) = delete;
    ~BandStream()
    {
        if (created)
            jpeg_destroy_compress(&cinfo);
        std::free(data);
    }
    size_t written() const { return capacity - dest.free_in_buffer; }
};

BandStream& streamOf(j_compress_ptr cinfo)
{
    return *static_cast<BandStream*>(cinfo->client_data);
}

void startBuffer(j_compress_ptr cinfo)
{
    BandStream& s = streamOf(cinfo);
    s.dest.next_output_byte = s.data;
    s.dest.free_in_buffer = s.capacity;
}

boolean growBuffer(j_compress_ptr cinfo)
{
    BandStream& s = streamOf(cinfo);
    const size_t used = s.capacity;
    void* bigger = std::realloc(s.data, s.capacity * 2);
    if (!bigger)
        ERREXIT1(cinfo, JERR_OUT_OF_MEMORY, 0);
    s.data = static_cast<uint8_t*>(bigger);
    s.capacity *= 2;
    s.dest.next_output_byte = s.data + used;
    s.dest.free_in_buffer = s.capacity - used;
    return TRUE;
}

void endBuffer(j_compress_ptr cinfo)
{
    BandStream& s = streamOf(cinfo);
    s.size = s.written();
}

// Compresses rows 0 … count − 1 of a picture height rows high into s. With count 0 only
// the headers are written. False with s.err.message set when libjpeg fails.
bool compress(BandStream& s, const FOLJpegSettings& settings, uint32_t height, unsigned restartInterval,
              const uint8_t* const* rows, uint32_t count, size_t firstCapacity)
{
    if (!s.data) {
        s.data = static_cast<uint8_t*>(std::malloc(firstCapacity));
        if (!s.data) {
            std::snprintf(s.err.message, sizeof(s.err.message), "not enough memory");
            return false;
        }
        s.capacity = firstCapacity;
    }
    s.cinfo.err = jpeg_std_error(&s.err.pub);
    s.err.pub.error_exit = keepMessageAndLeave;
    s.err.pub.output_message = silentOutput;
    if (setjmp(s.err.jump))
        return false;
    s.created = true; // the zeroed structure is safe to destroy even if creating fails
    jpeg_create_compress(&s.cinfo);
    s.cinfo.client_data = &s;
    s.dest.init_destination = startBuffer;
    s.dest.empty_output_buffer = growBuffer;
    s.dest.term_destination = endBuffer;
    s.cinfo.dest = &s.dest;
    FOLJpegSettings part = settings;
    part.height = height;
    FOLJpegBands::configure(s.cinfo, part);
    s.cinfo.restart_interval = restartInterval;
    jpeg_start_compress(&s.cinfo, TRUE);
    // The headers go out with the first call; what follows them is entropy-coded data.
    jpeg_write_scanlines(&s.cinfo, nullptr, 0);
    s.entropyStart = s.written();
    if (count == 0)
        return true;
    while (s.cinfo.next_scanline < count)
        jpeg_write_scanlines(&s.cinfo, const_cast<JSAMPARRAY>(rows + s.cinfo.next_scanline),
                             count - s.cinfo.next_scanline);
    jpeg_finish_compress(&s.cinfo);
    if (s.size < s.entropyStart + 2 || s.data[s.size - 2] != 0xFF || s.data[s.size - 1] != JPEG_EOI) {
        std::snprintf(s.err.message, sizeof(s.err.message), "JPEG band without its end marker");
        return false;
    }
    return true;
}

// Bands finished and handed on, shared by the pieces of one encoding.
struct BandQueue {
    std::mutex mutex;
    std::condition_variable handedOn;
    std::vector<std::unique_ptr<BandStream>> finished;
    // Buffers of bands handed on, for the next bands: grown already and their pages
    // touched, so later bands neither reallocate nor fault.
    std::vector<std::pair<uint8_t*, size_t>> spare;
    size_t next = 0; // the first band not handed to the sink yet
    bool failed = false;
    bool sinkStopped = false;
    std::string error;

    BandQueue() = default;
    BandQueue(const BandQueue&) = delete;
    BandQueue& operator=(const BandQueue&) = delete;
    ~BandQueue()
    {
        for (auto& buffer : spare)
            std::free(buffer.first);
    }

    void fail(const std::string& text)
    {
        if (!failed)
            error = text;
        failed = true;
        handedOn.notify_all();
    }
};

} // namespace

void FOLJpegBands::configure(jpeg_compress_struct& cinfo, const FOLJpegSettings& settings)
{
    cinfo.image_width = settings.width;
    cinfo.image_height = settings.height;
    cinfo.input_components = 3;
    cinfo.in_color_space = settings.bgr ? JCS_EXT_BGR : JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 100, TRUE);
    cinfo.density_unit = 1;
    cinfo.X_density = settings.xDensity;
    cinfo.Y_density = settings.yDensity;
}

uint32_t FOLJpegBands::bandRows(uint32_t width, uint32_t height, uint32_t bandMcuRows)
{
    if (width == 0 || bandMcuRows == 0)
        return 0;
    const uint64_t rows = uint64_t(bandMcuRows) * kMcuSide;
    const uint64_t interval = uint64_t((width + kMcuSide - 1) / kMcuSide) * bandMcuRows;
    if (interval > kMaxRestartInterval || height < rows * kMinBands)
        return 0;
    return static_cast<uint32_t>(rows);
}

bool FOLJpegBands::encode(const FOLJpegSettings& settings, const uint8_t* const* rows, uint32_t bandRows,
                          const Sink& sink, std::string& error)
{
    error.clear();
    const uint32_t w = settings.width, h = settings.height;
    const uint64_t interval = uint64_t((w + kMcuSide - 1) / kMcuSide) * (bandRows / kMcuSide);
    if (w == 0 || h == 0 || bandRows == 0 || bandRows % kMcuSide != 0 || interval > kMaxRestartInterval) {
        error = "JPEG bands do not fit the picture";
        return false;
    }
    const size_t bands = (size_t(h) + bandRows - 1) / bandRows;

    // The whole picture's headers, restart interval included, from a compressor that is
    // given no rows.
    try {
        auto headers = std::make_unique<BandStream>();
        if (!compress(*headers, settings, h, static_cast<unsigned>(interval), rows, 0, 4096)) {
            error = headers->err.message;
            return false;
        }
        // The bands and the restart interval are counted in 16 × 16 MCUs.
        if (headers->cinfo.max_h_samp_factor * DCTSIZE != int(kMcuSide) ||
            headers->cinfo.max_v_samp_factor * DCTSIZE != int(kMcuSide)) {
            error = "JPEG bands need 16 x 16 MCUs";
            return false;
        }
        if (!sink(headers->data, headers->entropyStart))
            return false;
    } catch (const std::bad_alloc&) {
        error = "not enough memory";
        return false;
    }

    // A band is started only while fewer than `window` bands wait to be handed on, so the
    // memory held stays a few bands whatever the picture's height.
    FOLThreadPool& pool = FOLThreadPool::shared();
    const size_t window = std::max<size_t>(2, size_t(pool.threadsForCaller()) * 2);
    BandQueue queue;
    queue.finished.resize(bands);
    queue.spare.reserve(window + 1); // never grows while a buffer waits to be put back
    const size_t firstCapacity = std::max<size_t>(4096, size_t(w) * bandRows);

    auto handOn = [&](BandStream& band, size_t index) {
        uint8_t marker[2] = {0xFF, static_cast<uint8_t>(index + 1 < bands ? JPEG_RST0 + index % 8 : JPEG_EOI)};
        return sink(band.data + band.entropyStart, band.size - 2 - band.entropyStart) && sink(marker, 2);
    };

    auto piece = [&](size_t index) {
        try {
            auto band = std::make_unique<BandStream>();
            {
                std::unique_lock<std::mutex> lock(queue.mutex);
                queue.handedOn.wait(lock, [&] { return queue.failed || index < queue.next + window; });
                if (queue.failed)
                    return;
                if (!queue.spare.empty()) {
                    std::tie(band->data, band->capacity) = queue.spare.back();
                    queue.spare.pop_back();
                }
            }
            const uint32_t first = static_cast<uint32_t>(index * bandRows);
            const uint32_t count = std::min<uint32_t>(bandRows, h - first);
            const bool encoded = compress(*band, settings, count, 0, rows + first, count, firstCapacity);

            std::unique_lock<std::mutex> lock(queue.mutex);
            if (!encoded) {
                queue.fail(band->err.message);
                return;
            }
            queue.finished[index] = std::move(band);
            // The thread that finishes the oldest band still waiting hands on every finished
            // band from there, in order, while the other threads go on encoding.
            if (index != queue.next)
                return;
            while (!queue.failed && queue.next < bands && queue.finished[queue.next]) {
                const size_t next = queue.next;
                std::unique_ptr<BandStream> ready = std::move(queue.finished[next]);
                lock.unlock();
                const bool taken = handOn(*ready, next);
                const std::pair<uint8_t*, size_t> buffer(std::exchange(ready->data, nullptr), ready->capacity);
                ready.reset();
                lock.lock();
                queue.spare.push_back(buffer);
                if (!taken) {
                    queue.sinkStopped = true;
                    queue.fail(std::string());
                    return;
                }
                ++queue.next;
                queue.handedOn.notify_all();
            }
        } catch (const std::bad_alloc&) {
            std::lock_guard<std::mutex> lock(queue.mutex);
            queue.fail("not enough memory");
        } catch (...) {
            // Never leave the bands behind this one waiting for it.
            std::lock_guard<std::mutex> lock(queue.mutex);
            queue.fail("JPEG band failed");
        }
    };
    bool complete = false;
    try {
        complete = pool.parallelFor(bands, piece);
    } catch (const std::bad_alloc&) {
        // The pieces catch their own; this is the pool failing to start the job.
        error = "not enough memory";
        return false;
    }
    if (queue.failed) {
        if (!queue.sinkStopped)
            error = queue.error.empty() ? std::string("JPEG band failed") : queue.error;
        return false;
    }
    if (!complete || queue.next != bands) {
        error = "Cancelled";
        return false;
    }
    return true;
}
