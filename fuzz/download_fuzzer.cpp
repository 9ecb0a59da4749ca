// Feeds arbitrary bytes, in pieces of varying size, to the updater's decoders of encoded
// downloads (gzip, MacBinary, BinHex 4.0), with a bound on what they may yield.
#include "CDownloadDecoders.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const char* types[] = {"application/gzip", "application/macbinary", "application/binhex"};
    auto decoder = CDecoderForDownloadType(types[data[0] % 3]);
    const std::size_t piece = 1 + data[1] % 97;
    data += 2;
    size -= 2;
    // As the downloader does: refuse output past a limit, and stop at the first refusal.
    std::size_t produced = 0;
    const CDownloadDecoder::Output out = [&](const unsigned char* bytes, std::size_t length) {
        if (length == 0 || !bytes)
            std::abort();
        volatile unsigned char touch = bytes[length - 1];
        (void)touch;
        produced += length;
        return produced <= (1u << 22);
    };
    bool ok = true;
    for (std::size_t at = 0; ok && at < size; at += piece)
        ok = decoder->decode(data + at, std::min(piece, size - at), out);
    if (ok)
        decoder->finish(out);
    return 0;
}
