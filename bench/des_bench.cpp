// Enciphering a 5 MB buffer with DES in ECB mode, as the QVZ writer does with a 300-DPI
// page's JPEG stream: ours (FOLDes::encryptMac, the fastest vector path the processor runs)
// against OpenSSL's DES_ecb_encrypt, and against our own table code, each anchor split into
// the same stretches on the same thread pool, at 1 thread and at every core. The last line
// is the worst ratio.
#include "BenchSupport.h"
#include "BenchThreads.h"
#include "FOLDes.h"
#include "FOLDesPaths.h"
#include "FOLThreadPool.h"

#include <benchmark/benchmark.h>

#ifdef FOL_HAVE_OPENSSL
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/des.h>
#endif

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

constexpr size_t kBytes = 5'000'000;
constexpr size_t kStretch = size_t(256) << 10;
const uint8_t kKey[8] = {0x13, 0x34, 0x57, 0x79, 0x9B, 0xBC, 0xDF, 0xF1};

std::vector<uint8_t> makeBuffer()
{
    std::vector<uint8_t> buffer(kBytes);
    uint32_t noise = 2463534242u;
    for (auto& byte : buffer) {
        noise ^= noise << 13;
        noise ^= noise >> 17;
        noise ^= noise << 5;
        byte = static_cast<uint8_t>(noise);
    }
    return buffer;
}

// The anchors take the buffer in the stretches ours uses, on the same pool.
void inStretches(uint8_t* buffer, size_t len, const std::function<void(uint8_t*, size_t)>& stretch)
{
    const size_t whole = len / 8 * 8;
    FOLThreadPool::shared().parallelFor((whole + kStretch - 1) / kStretch, [&](size_t i) {
        const size_t begin = i * kStretch;
        stretch(buffer + begin, std::min(whole, begin + kStretch) - begin);
    });
}

struct Anchor {
    const char* name;
    std::function<void(uint8_t*, size_t)> encipher; // one stretch
};

struct Keys {
    FOLDes des;
#ifdef FOL_HAVE_OPENSSL
    DES_key_schedule schedule;
#endif
    Keys()
    {
        des.initkey(kKey);
#ifdef FOL_HAVE_OPENSSL
        DES_cblock key;
        std::copy(kKey, kKey + 8, key);
        DES_set_key_unchecked(&key, &schedule);
#endif
    }
};

std::vector<Anchor> anchors(Keys& keys)
{
    std::vector<Anchor> all;
#ifdef FOL_HAVE_OPENSSL
    all.push_back({"OpenSSL DES_ecb_encrypt", [&keys](uint8_t* p, size_t len) {
                       for (size_t i = 0; i + 8 <= len; i += 8)
                           DES_ecb_encrypt(reinterpret_cast<const_DES_cblock*>(p + i),
                                           reinterpret_cast<DES_cblock*>(p + i), &keys.schedule, DES_ENCRYPT);
                   }});
#endif
    const FOLDes& des = keys.des;
    all.push_back({"our table code", [&des](uint8_t* p, size_t len) {
                       FOLDesPaths::crypt(des, p, len, false, FOLDesPaths::Path::Table);
                   }});
    return all;
}

void BM_DesEncipher(benchmark::State& state)
{
    const unsigned threads = bench::threadsOf(state, 0);
    const size_t which = static_cast<size_t>(state.range(1));
    bench::SameThreads same(threads);
    Keys keys;
    const FOLDes& des = keys.des;
    const auto all = anchors(keys);
    if (which >= all.size()) {
        state.SkipWithError("no such anchor");
        return;
    }
    const Anchor& anchor = all[which];
    // Both sides must do the same work: one pass of each over the same bytes agrees.
    auto ours = makeBuffer(), theirs = ours;
    des.encryptMac(ours.data(), ours.size());
    inStretches(theirs.data(), theirs.size(), anchor.encipher);
    if (ours != theirs) {
        state.SkipWithError("ours and the anchor disagree");
        return;
    }
    bench::compare(
        state, bench::label((std::string("DES-ECB 5 MB vs ") + anchor.name).c_str(), threads),
        [&] { des.encryptMac(ours.data(), ours.size()); },
        [&] { inStretches(theirs.data(), theirs.size(), anchor.encipher); });
    state.counters["ours_MB_s"] = double(kBytes) / 1e6 / (state.counters["ours_ms"] / 1e3);
    state.counters["anchor_MB_s"] = double(kBytes) / 1e6 / (state.counters["anchor_ms"] / 1e3);
    state.counters["avx512"] = FOLDesPaths::available(FOLDesPaths::Path::Avx512);
}

// Threads (1: one; 0: every core) by anchor (OpenSSL when built with it, then the table code).
void arguments(benchmark::internal::Benchmark* b)
{
#ifdef FOL_HAVE_OPENSSL
    const int count = 2;
#else
    const int count = 1;
#endif
    for (int anchor = 0; anchor < count; ++anchor)
        for (int threads : {1, 0})
            b->Args({threads, anchor});
}

BENCHMARK(BM_DesEncipher)->Apply(arguments)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    bench::printRatios("DES-ECB buffer cipher / anchor");
    benchmark::Shutdown();
    return 0;
}
