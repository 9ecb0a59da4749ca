#include "FOLDes.h"

#include "FOLDesPaths.h"
#include "FOLThreadPool.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

// The standard's tables; bit numbers count from 1 at the most significant bit.
constexpr uint8_t kIP[64] = {58, 50, 42, 34, 26, 18, 10, 2,  60, 52, 44, 36, 28, 20, 12, 4,
                             62, 54, 46, 38, 30, 22, 14, 6,  64, 56, 48, 40, 32, 24, 16, 8,
                             57, 49, 41, 33, 25, 17, 9,  1,  59, 51, 43, 35, 27, 19, 11, 3,
                             61, 53, 45, 37, 29, 21, 13, 5,  63, 55, 47, 39, 31, 23, 15, 7};

constexpr uint8_t kP[32] = {16, 7, 20, 21, 29, 12, 28, 17, 1,  15, 23, 26, 5,  18, 31, 10,
                            2,  8, 24, 14, 32, 27, 3,  9,  19, 13, 30, 6,  22, 11, 4,  25};

constexpr uint8_t kPC1[56] = {57, 49, 41, 33, 25, 17, 9,  1,  58, 50, 42, 34, 26, 18,
                              10, 2,  59, 51, 43, 35, 27, 19, 11, 3,  60, 52, 44, 36,
                              63, 55, 47, 39, 31, 23, 15, 7,  62, 54, 46, 38, 30, 22,
                              14, 6,  61, 53, 45, 37, 29, 21, 13, 5,  28, 20, 12, 4};

constexpr uint8_t kPC2[48] = {14, 17, 11, 24, 1,  5,  3,  28, 15, 6,  21, 10, 23, 19, 12, 4,
                              26, 8,  16, 7,  27, 20, 13, 2,  41, 52, 31, 37, 47, 55, 30, 40,
                              51, 45, 33, 48, 44, 49, 39, 56, 34, 53, 46, 42, 50, 36, 29, 32};

constexpr uint8_t kShifts[16] = {1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1};

constexpr uint8_t kS[8][4][16] = {
    {{14, 4, 13, 1, 2, 15, 11, 8, 3, 10, 6, 12, 5, 9, 0, 7},
     {0, 15, 7, 4, 14, 2, 13, 1, 10, 6, 12, 11, 9, 5, 3, 8},
     {4, 1, 14, 8, 13, 6, 2, 11, 15, 12, 9, 7, 3, 10, 5, 0},
     {15, 12, 8, 2, 4, 9, 1, 7, 5, 11, 3, 14, 10, 0, 6, 13}},
    {{15, 1, 8, 14, 6, 11, 3, 4, 9, 7, 2, 13, 12, 0, 5, 10},
     {3, 13, 4, 7, 15, 2, 8, 14, 12, 0, 1, 10, 6, 9, 11, 5},
     {0, 14, 7, 11, 10, 4, 13, 1, 5, 8, 12, 6, 9, 3, 2, 15},
     {13, 8, 10, 1, 3, 15, 4, 2, 11, 6, 7, 12, 0, 5, 14, 9}},
    {{10, 0, 9, 14, 6, 3, 15, 5, 1, 13, 12, 7, 11, 4, 2, 8},
     {13, 7, 0, 9, 3, 4, 6, 10, 2, 8, 5, 14, 12, 11, 15, 1},
     {13, 6, 4, 9, 8, 15, 3, 0, 11, 1, 2, 12, 5, 10, 14, 7},
     {1, 10, 13, 0, 6, 9, 8, 7, 4, 15, 14, 3, 11, 5, 2, 12}},
    {{7, 13, 14, 3, 0, 6, 9, 10, 1, 2, 8, 5, 11, 12, 4, 15},
     {13, 8, 11, 5, 6, 15, 0, 3, 4, 7, 2, 12, 1, 10, 14, 9},
     {10, 6, 9, 0, 12, 11, 7, 13, 15, 1, 3, 14, 5, 2, 8, 4},
     {3, 15, 0, 6, 10, 1, 13, 8, 9, 4, 5, 11, 12, 7, 2, 14}},
    {{2, 12, 4, 1, 7, 10, 11, 6, 8, 5, 3, 15, 13, 0, 14, 9},
     {14, 11, 2, 12, 4, 7, 13, 1, 5, 0, 15, 10, 3, 9, 8, 6},
     {4, 2, 1, 11, 10, 13, 7, 8, 15, 9, 12, 5, 6, 3, 0, 14},
     {11, 8, 12, 7, 1, 14, 2, 13, 6, 15, 0, 9, 10, 4, 5, 3}},
    {{12, 1, 10, 15, 9, 2, 6, 8, 0, 13, 3, 4, 14, 7, 5, 11},
     {10, 15, 4, 2, 7, 12, 9, 5, 6, 1, 13, 14, 0, 11, 3, 8},
     {9, 14, 15, 5, 2, 8, 12, 3, 7, 0, 4, 10, 1, 13, 11, 6},
     {4, 3, 2, 12, 9, 5, 15, 10, 11, 14, 1, 7, 6, 0, 8, 13}},
    {{4, 11, 2, 14, 15, 0, 8, 13, 3, 12, 9, 7, 5, 10, 6, 1},
     {13, 0, 11, 7, 4, 9, 1, 10, 14, 3, 5, 12, 2, 15, 8, 6},
     {1, 4, 11, 13, 12, 3, 7, 14, 10, 15, 6, 8, 0, 5, 9, 2},
     {6, 11, 13, 8, 1, 4, 10, 7, 9, 5, 0, 15, 14, 2, 3, 12}},
    {{13, 2, 8, 4, 6, 15, 11, 1, 10, 9, 3, 14, 5, 0, 12, 7},
     {1, 15, 13, 8, 10, 3, 7, 4, 12, 5, 6, 11, 0, 14, 9, 2},
     {7, 11, 4, 1, 9, 12, 14, 2, 0, 6, 10, 13, 15, 3, 5, 8},
     {2, 1, 14, 7, 4, 10, 8, 13, 15, 12, 9, 0, 3, 5, 6, 11}}};

// Output bit i (of outBits) takes input bit table[i] (of inBits), both counted from 1 at
// the most significant end.
uint64_t permute(uint64_t in, const uint8_t* table, int outBits, int inBits)
{
    uint64_t out = 0;
    for (int i = 0; i < outBits; ++i)
        out = (out << 1) | ((in >> (inBits - table[i])) & 1);
    return out;
}

uint32_t rotl(uint32_t x, unsigned n)
{
    n &= 31;
    return n ? (x << n) | (x >> (32 - n)) : x;
}

uint32_t rotr(uint32_t x, unsigned n)
{
    return rotl(x, 32 - (n & 31));
}

// Lookup tables derived once from the standard's: the S-boxes combined with P (output
// rotated left by one, as the halves are kept during the rounds; indexed by a whole byte
// whose top two bits do not matter, so a round takes bytes without masking them), and the
// initial and final permutations split by input byte. Immutable after construction.
struct Tables {
    uint32_t sp[8][256];
    uint64_t ip[8][256];
    uint64_t fp[8][256];

    Tables()
    {
        for (int box = 0; box < 8; ++box)
            for (int w = 0; w < 256; ++w) {
                int v = w & 63;
                int row = ((v >> 4) & 2) | (v & 1);
                int col = (v >> 1) & 15;
                uint64_t s = static_cast<uint64_t>(kS[box][row][col]) << (28 - 4 * box);
                sp[box][w] = rotl(static_cast<uint32_t>(permute(s, kP, 32, 32)), 1);
            }
        uint8_t inverse[64];
        for (int i = 0; i < 64; ++i)
            inverse[kIP[i] - 1] = static_cast<uint8_t>(i + 1);
        for (int byte = 0; byte < 8; ++byte)
            for (int v = 0; v < 256; ++v) {
                uint64_t in = static_cast<uint64_t>(v) << (56 - 8 * byte);
                ip[byte][v] = permute(in, kIP, 64, 64);
                fp[byte][v] = permute(in, inverse, 64, 64);
            }
    }
};

const Tables& tables()
{
    static const Tables t;
    return t;
}

uint64_t applyByteTable(const uint64_t (&table)[8][256], uint64_t x)
{
    uint64_t out = 0;
    for (int byte = 0; byte < 8; ++byte)
        out |= table[byte][(x >> (56 - 8 * byte)) & 0xFF];
    return out;
}

uint64_t load64(const uint8_t* p)
{
    uint64_t x = 0;
    for (int i = 0; i < 8; ++i)
        x = (x << 8) | p[i];
    return x;
}

void store64(uint8_t* p, uint64_t x)
{
    for (int i = 7; i >= 0; --i) {
        p[i] = static_cast<uint8_t>(x);
        x >>= 8;
    }
}

// N blocks side by side, so that the table look-ups of one block overlap those of the
// others. Each half is kept rotated left by one bit: the expansion's eight 6-bit groups are
// then bytes 0 to 3 of that word (groups 8, 6, 4, 2) and of the word rotated right by four
// (groups 7, 5, 3, 1), which the round keys are laid out to match.
template <int N>
void cryptBlocks(uint8_t* blocks, const std::array<uint32_t, 32>& keys, bool decipher)
{
    const Tables& t = tables();
    uint32_t l[N], r[N];
    for (int n = 0; n < N; ++n) {
        const uint64_t x = applyByteTable(t.ip, load64(blocks + 8 * n));
        l[n] = rotl(static_cast<uint32_t>(x >> 32), 1);
        r[n] = rotl(static_cast<uint32_t>(x), 1);
    }
    for (int round = 0; round < 16; ++round) {
        const int i = decipher ? 15 - round : round;
        const uint32_t ka = keys[2 * i], kb = keys[2 * i + 1];
        for (int n = 0; n < N; ++n) {
            const uint32_t a = r[n] ^ ka, b = rotr(r[n], 4) ^ kb;
            const uint32_t f = t.sp[7][a & 0xFF] | t.sp[5][(a >> 8) & 0xFF] | t.sp[3][(a >> 16) & 0xFF] |
                               t.sp[1][a >> 24] | t.sp[6][b & 0xFF] | t.sp[4][(b >> 8) & 0xFF] |
                               t.sp[2][(b >> 16) & 0xFF] | t.sp[0][b >> 24];
            const uint32_t next = l[n] ^ f;
            l[n] = r[n];
            r[n] = next;
        }
    }
    for (int n = 0; n < N; ++n) {
        const uint64_t x = (static_cast<uint64_t>(rotr(r[n], 1)) << 32) | rotr(l[n], 1);
        store64(blocks + 8 * n, applyByteTable(t.fp, x));
    }
}

// The whole blocks of [begin, end), four at a time while there are four.
void cryptRange(uint8_t* buffer, size_t begin, size_t end, const std::array<uint32_t, 32>& keys, bool decipher)
{
    size_t i = begin;
    for (; i + 32 <= end; i += 32)
        cryptBlocks<4>(buffer + i, keys, decipher);
    for (; i + 8 <= end; i += 8)
        cryptBlocks<1>(buffer + i, keys, decipher);
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define FOL_DES_WIDE 1

// ---- The vector paths: a batch of blocks side by side, one register per bit position ----
//
// The blocks of a batch (512 for AVX-512, 256 for AVX2) are turned so that register s holds
// bit s of every block; the permutations then only say which register to take, and each
// S-box output bit becomes a small network of 3-input functions (AVX-512 takes any of them as
// one instruction), derived here from the S-box tables at compile time.

// Each S-box output bit is a function of six inputs. Split on one input, it is two functions
// of five (F0, F1), and so on down to functions of three, which one instruction computes.
// Each split is joined by one 3-input instruction of the split input and two others: the
// multiplexer of F0 and F1; F0 alone where F1 is a function of F0 and one more input (or the
// same); or F0 ^ (s & (F0 ^ F1)) where the difference is cheaper than F1. The order of the
// inputs and the join of each split are chosen for the fewest instructions.

// A truth table of n inputs: bit i is the value where input k has bit k of i.
constexpr uint64_t tableMask(int n)
{
    return n >= 6 ? ~uint64_t(0) : (uint64_t(1) << (1 << n)) - 1;
}

// The truth table of input k alone, on n inputs.
constexpr uint64_t inputTable(int k, int n)
{
    constexpr uint64_t kInputs[6] = {0xAAAAAAAAAAAAAAAAull, 0xCCCCCCCCCCCCCCCCull, 0xF0F0F0F0F0F0F0F0ull,
                                     0xFF00FF00FF00FF00ull, 0xFFFF0000FFFF0000ull, 0xFFFFFFFF00000000ull};
    return kInputs[k] & tableMask(n);
}

// Whether f1 is a function of f0 and input v (v == n: of f0 alone), on n inputs: f1 is the
// same wherever f0 and v are. Fills the function's table, index f0 << 1 | v (-1: never met).
constexpr bool derives(uint64_t f1, uint64_t f0, int n, int v, int (&h)[4])
{
    const uint64_t all = tableMask(n), in = v < n ? inputTable(v, n) : 0;
    for (int key = 0; key < 4; ++key) {
        const uint64_t where = ((key & 2) ? f0 : ~f0 & all) & ((key & 1) ? in : ~in & all);
        const uint64_t ones = f1 & where;
        if (ones != 0 && ones != where)
            return false;
        h[key] = where == 0 ? -1 : ones != 0;
    }
    return true;
}

// The input (n: none) that f1 derives from with f0, or -1.
constexpr int derivingInput(uint64_t f1, uint64_t f0, int n)
{
    int h[4] = {};
    for (int v = 0; v <= n; ++v)
        if (derives(f1, f0, n, v, h))
            return v;
    return -1;
}

// The joins of a split, for the cost search and the build.
enum Join : uint8_t { Same, Mux, From0, From1, Diff0, Diff1 };

struct Split {
    uint64_t f0, f1, diff;
    int n; // inputs of the halves
};

constexpr Split split(uint64_t f, int level)
{
    const int n = 2 + level;
    const int half = 1 << n;
    const uint64_t f0 = f & tableMask(n), f1 = (f >> half) & tableMask(n);
    return {f0, f1, f0 ^ f1, n};
}

constexpr bool isLeafInput(uint64_t f)
{
    return f == 0xAA || f == 0xCC || f == 0xF0;
}

struct Cost {
    int ops;
    Join join;
};

// Instructions for f, a function of 3 + level inputs.
constexpr Cost cheapest(uint64_t f, int level)
{
    if (level == 0)
        return {isLeafInput(f) ? 0 : 1, Same};
    const Split s = split(f, level);
    const int k0 = cheapest(s.f0, level - 1).ops, k1 = cheapest(s.f1, level - 1).ops;
    Cost best{k0 + k1 + 1, Mux};
    const auto consider = [&best](int ops, Join join) {
        if (ops < best.ops)
            best = {ops, join};
    };
    if (s.f0 == s.f1)
        consider(k0, Same);
    if (derivingInput(s.f1, s.f0, s.n) >= 0)
        consider(k0 + 1, From0);
    if (derivingInput(s.f0, s.f1, s.n) >= 0)
        consider(k1 + 1, From1);
    const int kd = cheapest(s.diff, level - 1).ops;
    consider(k0 + kd + 1, Diff0);
    consider(k1 + kd + 1, Diff1);
    return best;
}

// One instruction of a network. Inputs are S-box inputs (0 = first).
struct Node {
    enum Kind : uint8_t { Input, Leaf, Tern } kind = Input;
    uint8_t in[3] = {}; // Input: in[0]; Leaf: its three inputs as the instruction's c, b, a
    uint8_t imm = 0;
    uint8_t select = 0; // Tern: ternlog(select, node a, node b or input bInput)
    int8_t a = -1, b = -1;
    uint8_t bInput = 0;
};

struct BitNet {
    Node node[40];
    int count = 0;
    int root = 0;
    int cost = 1 << 20;
};

constexpr uint8_t ternImm(int (&table)[2][2][2])
{
    unsigned imm = 0;
    for (int s = 0; s < 2; ++s)
        for (int a = 0; a < 2; ++a)
            for (int b = 0; b < 2; ++b)
                imm |= unsigned(table[s][a][b] & 1) << (s << 2 | a << 1 | b);
    return static_cast<uint8_t>(imm);
}

// Builds f (3 + level inputs, local input k being S-box input order[k]) into net; returns
// its node.
constexpr int buildNet(BitNet& net, uint64_t f, int level, const uint8_t (&order)[6])
{
    if (level == 0) {
        Node n;
        if (isLeafInput(f)) {
            n.in[0] = order[f == 0xAA ? 0 : f == 0xCC ? 1 : 2];
        } else {
            n.kind = Node::Leaf;
            n.in[0] = order[0];
            n.in[1] = order[1];
            n.in[2] = order[2];
            n.imm = static_cast<uint8_t>(f);
        }
        net.node[net.count] = n;
        return net.count++;
    }
    const Split s = split(f, level);
    const Join join = cheapest(f, level).join;
    if (join == Same)
        return buildNet(net, s.f0, level - 1, order);
    Node n;
    n.kind = Node::Tern;
    n.select = order[2 + level];
    int t[2][2][2] = {};
    if (join == Mux) {
        n.a = static_cast<int8_t>(buildNet(net, s.f1, level - 1, order));
        n.b = static_cast<int8_t>(buildNet(net, s.f0, level - 1, order));
        for (int a = 0; a < 2; ++a)
            for (int b = 0; b < 2; ++b) {
                t[0][a][b] = b;
                t[1][a][b] = a;
            }
    } else if (join == From0 || join == From1) {
        // The other half as a function h of this one and one more input.
        const uint64_t base = join == From0 ? s.f0 : s.f1, other = join == From0 ? s.f1 : s.f0;
        const int v = derivingInput(other, base, s.n);
        int h[4] = {};
        derives(other, base, s.n, v, h);
        n.a = static_cast<int8_t>(buildNet(net, base, level - 1, order));
        n.bInput = v < s.n ? order[v] : n.select;
        const int baseSide = join == From0 ? 0 : 1;
        for (int sel = 0; sel < 2; ++sel)
            for (int a = 0; a < 2; ++a)
                for (int b = 0; b < 2; ++b) {
                    const int derived = h[a << 1 | (v < s.n ? b : 0)];
                    t[sel][a][b] = sel == baseSide ? a : (derived < 0 ? 0 : derived);
                }
    } else {
        // One half, and the difference where the select picks the other.
        const uint64_t base = join == Diff0 ? s.f0 : s.f1;
        n.a = static_cast<int8_t>(buildNet(net, base, level - 1, order));
        n.b = static_cast<int8_t>(buildNet(net, s.diff, level - 1, order));
        const int baseSide = join == Diff0 ? 0 : 1;
        for (int sel = 0; sel < 2; ++sel)
            for (int a = 0; a < 2; ++a)
                for (int b = 0; b < 2; ++b)
                    t[sel][a][b] = sel == baseSide ? a : a ^ b;
    }
    n.imm = ternImm(t);
    net.node[net.count] = n;
    return net.count++;
}

// The truth table of one S-box output bit (0 = most significant): bit x is the output for
// input x, whose bit p is input p (0 = first).
constexpr uint64_t sboxTruth(int box, int out)
{
    uint64_t table = 0;
    for (unsigned x = 0; x < 64; ++x) {
        const unsigned row = (x & 1) << 1 | ((x >> 5) & 1);
        const unsigned col = ((x >> 1) & 1) << 3 | ((x >> 2) & 1) << 2 | ((x >> 3) & 1) << 1 | ((x >> 4) & 1);
        table |= uint64_t((kS[box][row][col] >> (3 - out)) & 1) << x;
    }
    return table;
}

// The same table with the inputs taken in the given order: bit i is the output where S-box
// input order[k] has bit k of i.
constexpr uint64_t reorder(uint64_t truth, const uint8_t (&order)[6])
{
    unsigned x[64] = {};
    uint64_t table = truth & 1;
    for (unsigned i = 1; i < 64; ++i) {
        x[i] = x[i & (i - 1)] | 1u << order[std::countr_zero(i)];
        table |= ((truth >> x[i]) & 1) << i;
    }
    return table;
}

// The cheapest network over every choice of the three inputs of the functions at the
// bottom, with each of the other three split first once (trying every order of them as
// well would take twice the compile time for 2 % fewer instructions).
constexpr BitNet bestNet(int box, int out)
{
    constexpr int kOrders[3][3] = {{0, 1, 2}, {0, 2, 1}, {1, 2, 0}};
    const uint64_t truth = sboxTruth(box, out);
    uint8_t bestOrder[6] = {};
    int bestOps = 1 << 20;
    for (uint8_t a = 0; a < 6; ++a)
        for (uint8_t b = a + 1; b < 6; ++b)
            for (uint8_t c = b + 1; c < 6; ++c) {
                uint8_t rest[3] = {};
                int k = 0;
                for (uint8_t v = 0; v < 6; ++v)
                    if (v != a && v != b && v != c)
                        rest[k++] = v;
                for (const auto& o : kOrders) {
                    const uint8_t order[6] = {a, b, c, rest[o[0]], rest[o[1]], rest[o[2]]};
                    const int ops = cheapest(reorder(truth, order), 3).ops;
                    if (ops < bestOps) {
                        bestOps = ops;
                        for (int i = 0; i < 6; ++i)
                            bestOrder[i] = order[i];
                    }
                }
            }
    BitNet net;
    net.cost = bestOps;
    net.root = buildNet(net, reorder(truth, bestOrder), 3, bestOrder);
    return net;
}

// Each one its own constant, so that each search stays within the compilers' limits on
// compile-time evaluation.
template <int Box, int Out>
constexpr BitNet kBitNet = bestNet(Box, Out);

struct Wiring {
    uint8_t expand[8][6]; // right-half bit (0 = first) feeding each S-box input
    uint8_t target[8][4]; // position after P of each S-box output bit
};

constexpr Wiring makeWiring()
{
    Wiring w{};
    for (int box = 0; box < 8; ++box)
        for (int p = 0; p < 6; ++p)
            w.expand[box][p] = static_cast<uint8_t>((4 * box + p + 31) % 32);
    for (int i = 0; i < 32; ++i)
        w.target[(kP[i] - 1) / 4][(kP[i] - 1) % 4] = static_cast<uint8_t>(i);
    return w;
}

constexpr Wiring kWiring = makeWiring();

// The 64 x 64 byte transpose as six swaps of one register-number bit with one byte-number
// bit; each swap is a pair of two-register byte permutes. Index tables for both halves.
struct SwapIndex {
    alignas(64) uint8_t low[6][64];
    alignas(64) uint8_t high[6][64];
};

constexpr SwapIndex makeSwapIndex()
{
    SwapIndex x{};
    for (int t = 0; t < 6; ++t) {
        const int bit = 1 << t;
        for (int s = 0; s < 64; ++s) {
            x.low[t][s] = static_cast<uint8_t>(s & bit ? 64 | (s ^ bit) : s);
            x.high[t][s] = static_cast<uint8_t>(s & bit ? 64 | s : s | bit);
        }
    }
    return x;
}

constexpr SwapIndex kSwap = makeSwapIndex();

// Eight blocks of eight bytes turned into eight rows of one byte from each block.
struct ByteTurn {
    alignas(64) uint8_t index[64];
};

constexpr ByteTurn makeByteTurn()
{
    ByteTurn t{};
    for (int k = 0; k < 8; ++k)
        for (int j = 0; j < 8; ++j)
            t.index[8 * k + j] = static_cast<uint8_t>(8 * j + k);
    return t;
}

constexpr ByteTurn kByteTurn = makeByteTurn();

// One key bit for each S-box input of each round, as a mask of all zeros or all ones, in the
// order the rounds use them.
using RoundMasks = uint64_t[16][48];

void makeRoundMasks(const std::array<uint32_t, 32>& keys, bool decipher, RoundMasks& masks)
{
    for (int round = 0; round < 16; ++round) {
        const int i = decipher ? 15 - round : round;
        for (int box = 0; box < 8; ++box) {
            // Odd boxes (counting from 0) sit in the first word, 7 5 3 1 from byte 0 up.
            const uint32_t word = keys[2 * i + (box % 2 ? 0 : 1)];
            const int byte = box % 2 ? (7 - box) / 2 : (6 - box) / 2;
            const uint32_t group = (word >> (8 * byte)) & 0x3F;
            for (int p = 0; p < 6; ++p)
                masks[round][6 * box + p] = ((group >> (5 - p)) & 1) ? ~uint64_t(0) : 0;
        }
    }
}

void wipe(RoundMasks& masks)
{
    volatile uint64_t* v = &masks[0][0];
    for (size_t i = 0; i < sizeof(RoundMasks) / sizeof(uint64_t); ++i)
        v[i] = 0;
}

// The rounds for one instruction set, stamped out once for each (a target attribute cannot
// depend on a template parameter): its vector type VEC, any 3-input function TERN<imm>(a, b,
// c) with vpternlog's immediate, XOR, and BROADCAST of a key mask. NAME##Round does
// left ^= f(right, key), each S-box output bit through its network.
#define FOL_DES_ROUNDS(NAME, ATTR, ATTR_INLINE, VEC, TERN, XOR, BROADCAST)                                   \
    template <int Box, int Out, int I>                                                                       \
    ATTR_INLINE VEC NAME##Node(const VEC(&x)[6])                                                             \
    {                                                                                                        \
        constexpr Node n = kBitNet<Box, Out>.node[I];                                                        \
        if constexpr (n.kind == Node::Input) {                                                               \
            return x[n.in[0]];                                                                               \
        } else if constexpr (n.kind == Node::Leaf) {                                                         \
            return TERN<n.imm>(x[n.in[2]], x[n.in[1]], x[n.in[0]]);                                          \
        } else {                                                                                             \
            const VEC a = NAME##Node<Box, Out, n.a>(x);                                                      \
            VEC b;                                                                                           \
            if constexpr (n.b >= 0)                                                                          \
                b = NAME##Node<Box, Out, n.b>(x);                                                            \
            else                                                                                             \
                b = x[n.bInput];                                                                             \
            return TERN<n.imm>(x[n.select], a, b);                                                           \
        }                                                                                                    \
    }                                                                                                        \
    template <int Box, int Out>                                                                              \
    ATTR_INLINE void NAME##Bit(const VEC(&x)[6], VEC* left)                                                  \
    {                                                                                                        \
        VEC& target = left[kWiring.target[Box][Out]];                                                        \
        target = XOR(target, NAME##Node<Box, Out, kBitNet<Box, Out>.root>(x));                               \
    }                                                                                                        \
    template <int Box>                                                                                       \
    ATTR_INLINE void NAME##Sbox(const VEC* right, VEC* left, const uint64_t* masks)                          \
    {                                                                                                        \
        const uint8_t* e = kWiring.expand[Box];                                                              \
        const uint64_t* k = masks + 6 * Box;                                                                 \
        const VEC x[6] = {XOR(right[e[0]], BROADCAST(k[0])), XOR(right[e[1]], BROADCAST(k[1])),              \
                          XOR(right[e[2]], BROADCAST(k[2])), XOR(right[e[3]], BROADCAST(k[3])),              \
                          XOR(right[e[4]], BROADCAST(k[4])), XOR(right[e[5]], BROADCAST(k[5]))};             \
        NAME##Bit<Box, 0>(x, left);                                                                          \
        NAME##Bit<Box, 1>(x, left);                                                                          \
        NAME##Bit<Box, 2>(x, left);                                                                          \
        NAME##Bit<Box, 3>(x, left);                                                                          \
    }                                                                                                        \
    ATTR void NAME##Round(const VEC* right, VEC* left, const uint64_t* masks)                                \
    {                                                                                                        \
        NAME##Sbox<0>(right, left, masks);                                                                   \
        NAME##Sbox<1>(right, left, masks);                                                                   \
        NAME##Sbox<2>(right, left, masks);                                                                   \
        NAME##Sbox<3>(right, left, masks);                                                                   \
        NAME##Sbox<4>(right, left, masks);                                                                   \
        NAME##Sbox<5>(right, left, masks);                                                                   \
        NAME##Sbox<6>(right, left, masks);                                                                   \
        NAME##Sbox<7>(right, left, masks);                                                                   \
    }

#define FOL_WIDE __attribute__((target("avx512f,avx512bw,avx512vbmi,gfni")))
#define FOL_WIDE_INLINE __attribute__((target("avx512f,avx512bw,avx512vbmi,gfni"), always_inline)) inline

using V = __m512i;

template <unsigned Imm>
FOL_WIDE_INLINE V ternary512(V a, V b, V c)
{
    return _mm512_ternarylogic_epi64(a, b, c, Imm);
}

FOL_WIDE_INLINE V broadcast512(uint64_t mask)
{
    return _mm512_set1_epi64(static_cast<long long>(mask));
}

FOL_DES_ROUNDS(wide, FOL_WIDE, FOL_WIDE_INLINE, V, ternary512, _mm512_xor_si512, broadcast512)

// The eight bytes of each block into rows of one byte from each of eight blocks; its own
// inverse. (The masked form, as the plain one trips GCC 12's uninitialised-value warning.)
FOL_WIDE_INLINE V turnBytes(V turn, V v)
{
    return _mm512_maskz_permutexvar_epi8(~__mmask64(0), turn, v);
}

// v[s].byte[q] <-> v[q].byte[s]; its own inverse.
FOL_WIDE_INLINE void transpose64(V* v)
{
#pragma GCC unroll 6
    for (int t = 0; t < 6; ++t) {
        const int bit = 1 << t;
        const V low = _mm512_load_si512(kSwap.low[t]), high = _mm512_load_si512(kSwap.high[t]);
#pragma GCC unroll 64
        for (int q = 0; q < 64; ++q)
            if (!(q & bit)) {
                const V a = v[q], b = v[q | bit];
                v[q] = _mm512_permutex2var_epi8(a, low, b);
                v[q | bit] = _mm512_permutex2var_epi8(a, high, b);
            }
    }
}

// 4096 bytes, 512 blocks, in place. Register s holds bit s of every block, counted from the
// least significant bit of byte 0 (that is, standard bit number (s ^ 7) + 1); the order of
// the blocks within a register is the transposes' own, undone on the way out.
FOL_WIDE void wideBatch(uint8_t* data, const RoundMasks& masks)
{
    V s[64];
    const V turn = _mm512_load_si512(kByteTurn.index);
    // Byte j of each 64-bit row becomes bit j of the eight blocks' bytes in that row.
    const V bitsOut = _mm512_set1_epi64(static_cast<long long>(0x8040201008040201ull));
    const V bitsBack = _mm512_set1_epi64(static_cast<long long>(0x0102040810204080ull));
#pragma GCC unroll 64
    for (int q = 0; q < 64; ++q)
        s[q] = _mm512_gf2p8affine_epi64_epi8(bitsOut, turnBytes(turn, _mm512_loadu_si512(data + 64 * q)), 0);
    transpose64(s);

    V left[32], right[32];
#pragma GCC unroll 64
    for (int i = 0; i < 32; ++i) {
        left[i] = s[(kIP[i] - 1) ^ 7];
        right[i] = s[(kIP[32 + i] - 1) ^ 7];
    }
    for (int round = 0; round < 16; round += 2) {
        wideRound(right, left, masks[round]);
        wideRound(left, right, masks[round + 1]);
    }
    // The output takes the halves swapped, through the inverse initial permutation; the
    // registers go back with the bits of each byte in the opposite order, which the way
    // back out of the transposes expects.
#pragma GCC unroll 64
    for (int i = 0; i < 64; ++i)
        s[kIP[i] - 1] = i < 32 ? right[i] : left[i - 32];
    transpose64(s);
#pragma GCC unroll 64
    for (int q = 0; q < 64; ++q)
        _mm512_storeu_si512(data + 64 * q,
                            turnBytes(turn, _mm512_gf2p8affine_epi64_epi8(bitsBack, s[q], 0)));
}


// ---- The same rounds on AVX2: 256 blocks side by side, for processors without AVX-512 ----
//
// AVX2 has no 3-input instruction: each of the networks' 3-input functions becomes one to
// four 2-input ones, chosen at compile time from its truth table. Without GFNI and byte
// permutes across a register, the bits are gathered with movemask and spread back with
// compares.

#define FOL_AVX2 __attribute__((target("avx2")))
#define FOL_AVX2_INLINE __attribute__((target("avx2"), always_inline)) inline

using W = __m256i;

FOL_AVX2_INLINE W ones2()
{
    return _mm256_set1_epi32(-1);
}

// Any function of b and c; truth table bit b << 1 | c.
template <unsigned T>
FOL_AVX2_INLINE W function2(W b, W c)
{
    if constexpr (T == 0x0)
        return _mm256_setzero_si256();
    else if constexpr (T == 0xF)
        return ones2();
    else if constexpr (T == 0xC)
        return b;
    else if constexpr (T == 0xA)
        return c;
    else if constexpr (T == 0x3 || T == 0x5)
        return _mm256_xor_si256(T == 0x3 ? b : c, ones2());
    else if constexpr (T == 0x8)
        return _mm256_and_si256(b, c);
    else if constexpr (T == 0xE)
        return _mm256_or_si256(b, c);
    else if constexpr (T == 0x6)
        return _mm256_xor_si256(b, c);
    else if constexpr (T == 0x4)
        return _mm256_andnot_si256(c, b);
    else if constexpr (T == 0x2)
        return _mm256_andnot_si256(b, c);
    else // the complements of 6, E, 8, 4, 2
        return _mm256_xor_si256(function2<T ^ 0xF>(b, c), ones2());
}

// Any function of a, b and c, truth table bit a << 2 | b << 1 | c (as vpternlog's immediate):
// the halves for a = 0 and a = 1, joined as cheaply as their relation allows.
template <unsigned Imm>
FOL_AVX2_INLINE W function3x(W a, W b, W c)
{
    constexpr unsigned f0 = Imm & 0xF, f1 = Imm >> 4, diff = f0 ^ f1;
    if constexpr (diff == 0)
        return function2<f0>(b, c);
    else if constexpr (f0 == 0)
        return _mm256_and_si256(a, function2<f1>(b, c));
    else if constexpr (f1 == 0)
        return _mm256_andnot_si256(a, function2<f0>(b, c));
    else if constexpr (f1 == 0xF)
        return _mm256_or_si256(a, function2<f0>(b, c));
    else if constexpr (f0 == 0xF)
        return _mm256_xor_si256(_mm256_andnot_si256(function2<f1>(b, c), a), ones2());
    else if constexpr (diff == 0xF)
        return _mm256_xor_si256(a, function2<f0>(b, c));
    else
        return _mm256_xor_si256(function2<f0>(b, c), _mm256_and_si256(a, function2<diff>(b, c)));
}

FOL_AVX2_INLINE W broadcast256(uint64_t mask)
{
    return _mm256_set1_epi64x(static_cast<long long>(mask));
}

FOL_DES_ROUNDS(avx2, FOL_AVX2, FOL_AVX2_INLINE, W, function3x, _mm256_xor_si256, broadcast256)

// w[r].word[k] <-> w[k].word[r] for the eight 16-bit words of each 128-bit lane; its own
// inverse. Three stages, each swapping one register-number bit with one word-number bit.
FOL_AVX2_INLINE void transpose8x8Words(W* w)
{
#pragma GCC unroll 4
    for (int r = 0; r < 8; r += 2) {
        const W a = w[r], b = w[r + 1];
        w[r] = _mm256_blend_epi16(a, _mm256_slli_epi32(b, 16), 0xAA);
        w[r + 1] = _mm256_blend_epi16(_mm256_srli_epi32(a, 16), b, 0xAA);
    }
#pragma GCC unroll 8
    for (int r = 0; r < 8; ++r)
        if (!(r & 2)) {
            const W a = w[r], b = w[r + 2];
            w[r] = _mm256_blend_epi32(a, _mm256_slli_epi64(b, 32), 0xAA);
            w[r + 2] = _mm256_blend_epi32(_mm256_srli_epi64(a, 32), b, 0xAA);
        }
#pragma GCC unroll 4
    for (int r = 0; r < 4; ++r) {
        const W a = w[r], b = w[r + 4];
        w[r] = _mm256_unpacklo_epi64(a, b);
        w[r + 4] = _mm256_unpackhi_epi64(a, b);
    }
}

// Each lane's two blocks into eight 16-bit rows, one per byte number, and back; and for the
// way back from the registers, the byte of a 32-bit word that each byte takes and its bit.
struct PairTurn {
    alignas(32) uint8_t out[32];
    alignas(32) uint8_t back[32];
    alignas(32) uint8_t byteOf[32];
    alignas(32) uint8_t bitOf[32];
};

constexpr PairTurn makePairTurn()
{
    PairTurn t{};
    for (int lane = 0; lane < 2; ++lane)
        for (int k = 0; k < 8; ++k) {
            t.out[16 * lane + 2 * k] = static_cast<uint8_t>(k);
            t.out[16 * lane + 2 * k + 1] = static_cast<uint8_t>(8 + k);
            t.back[16 * lane + k] = static_cast<uint8_t>(2 * k);
            t.back[16 * lane + 8 + k] = static_cast<uint8_t>(2 * k + 1);
        }
    for (int p = 0; p < 32; ++p) {
        t.byteOf[p] = static_cast<uint8_t>(p / 8);
        t.bitOf[p] = static_cast<uint8_t>(1u << (p % 8));
    }
    return t;
}

constexpr PairTurn kPairTurn = makePairTurn();

// 2048 bytes, 256 blocks, in place; registers numbered as on the 512-bit path. Groups of 32
// blocks become one 32-bit word of each register.
FOL_AVX2 void avx2Batch(uint8_t* data, const RoundMasks& masks)
{
    alignas(32) uint32_t bits[64][8];
    const W out = _mm256_load_si256(reinterpret_cast<const W*>(kPairTurn.out));
    for (int g = 0; g < 8; ++g) {
        W w[8];
#pragma GCC unroll 8
        for (int r = 0; r < 8; ++r)
            w[r] = _mm256_shuffle_epi8(_mm256_loadu_si256(reinterpret_cast<const W*>(data + 256 * g + 32 * r)), out);
        transpose8x8Words(w);
        // w[k] holds byte k of the group's 32 blocks; movemask takes their top bits.
#pragma GCC unroll 8
        for (int k = 0; k < 8; ++k) {
            W v = w[k];
#pragma GCC unroll 8
            for (int j = 7; j >= 0; --j) {
                bits[8 * k + j][g] = static_cast<uint32_t>(_mm256_movemask_epi8(v));
                v = _mm256_add_epi8(v, v);
            }
        }
    }
    W left[32], right[32];
#pragma GCC unroll 32
    for (int i = 0; i < 32; ++i) {
        left[i] = _mm256_load_si256(reinterpret_cast<const W*>(bits[(kIP[i] - 1) ^ 7]));
        right[i] = _mm256_load_si256(reinterpret_cast<const W*>(bits[(kIP[32 + i] - 1) ^ 7]));
    }
    for (int round = 0; round < 16; round += 2) {
        avx2Round(right, left, masks[round]);
        avx2Round(left, right, masks[round + 1]);
    }
#pragma GCC unroll 64
    for (int i = 0; i < 64; ++i)
        _mm256_store_si256(reinterpret_cast<W*>(bits[(kIP[i] - 1) ^ 7]), i < 32 ? right[i] : left[i - 32]);

    // Back: each bit of a word to its byte (a compare against the byte's own bit), the
    // bytes built up from the top bit down.
    const W spread = _mm256_load_si256(reinterpret_cast<const W*>(kPairTurn.byteOf));
    const W select = _mm256_load_si256(reinterpret_cast<const W*>(kPairTurn.bitOf));
    const W back = _mm256_load_si256(reinterpret_cast<const W*>(kPairTurn.back));
    for (int g = 0; g < 8; ++g) {
        W w[8];
#pragma GCC unroll 8
        for (int k = 0; k < 8; ++k) {
            W v = _mm256_setzero_si256();
#pragma GCC unroll 8
            for (int j = 7; j >= 0; --j) {
                const W word = _mm256_set1_epi32(static_cast<int>(bits[8 * k + j][g]));
                const W set = _mm256_cmpeq_epi8(_mm256_and_si256(_mm256_shuffle_epi8(word, spread), select), select);
                v = _mm256_sub_epi8(_mm256_add_epi8(v, v), set);
            }
            w[k] = v;
        }
        transpose8x8Words(w);
#pragma GCC unroll 8
        for (int r = 0; r < 8; ++r)
            _mm256_storeu_si256(reinterpret_cast<W*>(data + 256 * g + 32 * r), _mm256_shuffle_epi8(w[r], back));
    }
}
#endif

// Whether this processor runs a path.
bool supported(FOLDesPaths::Path path)
{
#ifdef FOL_DES_WIDE
    static const bool avx512 = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                               __builtin_cpu_supports("avx512vbmi") && __builtin_cpu_supports("gfni");
    static const bool avx2 = __builtin_cpu_supports("avx2");
    switch (path) {
    case FOLDesPaths::Path::Table:
        return true;
    case FOLDesPaths::Path::Avx2:
        return avx2;
    case FOLDesPaths::Path::Avx512:
        return avx512;
    }
    return false;
#else
    return path == FOLDesPaths::Path::Table;
#endif
}

FOLDesPaths::Path bestPath()
{
    using Path = FOLDesPaths::Path;
    return supported(Path::Avx512) ? Path::Avx512 : supported(Path::Avx2) ? Path::Avx2 : Path::Table;
}

// Bytes in one batch of a vector path.
size_t batchBytes(FOLDesPaths::Path path)
{
    return path == FOLDesPaths::Path::Avx512 ? 4096 : path == FOLDesPaths::Path::Avx2 ? 2048 : 0;
}

// One buffer's cipher, shared by its stretches: the key schedule, the direction, the path
// and, for a vector path, the round keys as masks, made once and forgotten afterwards. A
// buffer of less than one batch (the row codec's short runs) is left to the table code.
class BufferCipher {
public:
    BufferCipher(const std::array<uint32_t, 32>& keys, bool decipher, FOLDesPaths::Path path, size_t bytes)
        : m_keys(keys), m_decipher(decipher), m_path(supported(path) ? path : FOLDesPaths::Path::Table),
          m_batch(batchBytes(m_path))
    {
        if (m_batch == 0 || bytes < m_batch)
            m_batch = 0;
#ifdef FOL_DES_WIDE
        if (m_batch)
            makeRoundMasks(keys, decipher, m_masks);
#endif
    }
    ~BufferCipher()
    {
#ifdef FOL_DES_WIDE
        if (m_batch)
            wipe(m_masks);
#endif
    }
    BufferCipher(const BufferCipher&) = delete;
    BufferCipher& operator=(const BufferCipher&) = delete;

    // The whole blocks of [begin, end): whole batches on the vector path, the rest by table.
    void run(uint8_t* buffer, size_t begin, size_t end) const
    {
        size_t i = begin;
#ifdef FOL_DES_WIDE
        if (m_batch)
            for (; i + m_batch <= end; i += m_batch) {
                if (m_path == FOLDesPaths::Path::Avx512)
                    wideBatch(buffer + i, m_masks);
                else
                    avx2Batch(buffer + i, m_masks);
            }
#endif
        cryptRange(buffer, i, end, m_keys, m_decipher);
    }

private:
    const std::array<uint32_t, 32>& m_keys;
    bool m_decipher;
    FOLDesPaths::Path m_path;
    size_t m_batch;
#ifdef FOL_DES_WIDE
    RoundMasks m_masks;
#endif
};

} // namespace

bool FOLDesPaths::available(Path path)
{
    return supported(path);
}

void FOLDesPaths::crypt(const FOLDes& des, uint8_t* buffer, size_t len, bool decipher, Path path)
{
    if (!buffer)
        return;
    const size_t whole = len / 8 * 8;
    BufferCipher(des.m_keys, decipher, path, whole).run(buffer, 0, whole);
}

FOLDes::~FOLDes()
{
    clear();
}

void FOLDes::clear()
{
    volatile uint32_t* p = m_keys.data();
    for (size_t i = 0; i < m_keys.size(); ++i)
        p[i] = 0;
}

void FOLDes::initkey(const uint8_t key[8])
{
    uint64_t k = 0;
    for (int i = 0; i < 8; ++i)
        k = (k << 8) | key[i];
    uint64_t cd = permute(k, kPC1, 56, 64);
    uint8_t groups[8];
    uint32_t c = static_cast<uint32_t>(cd >> 28) & 0x0FFFFFFF;
    uint32_t d = static_cast<uint32_t>(cd) & 0x0FFFFFFF;
    for (int round = 0; round < 16; ++round) {
        for (int s = 0; s < kShifts[round]; ++s) {
            c = ((c << 1) | (c >> 27)) & 0x0FFFFFFF;
            d = ((d << 1) | (d >> 27)) & 0x0FFFFFFF;
        }
        uint64_t sub = permute((static_cast<uint64_t>(c) << 28) | d, kPC2, 48, 56);
        for (int g = 0; g < 8; ++g)
            groups[g] = static_cast<uint8_t>((sub >> (42 - 6 * g)) & 0x3F);
        m_keys[2 * round] = groups[7] | uint32_t(groups[5]) << 8 | uint32_t(groups[3]) << 16 | uint32_t(groups[1]) << 24;
        m_keys[2 * round + 1] =
            groups[6] | uint32_t(groups[4]) << 8 | uint32_t(groups[2]) << 16 | uint32_t(groups[0]) << 24;
    }
    volatile uint8_t* wiped = groups;
    for (size_t i = 0; i < sizeof(groups); ++i)
        wiped[i] = 0;
}

void FOLDes::crypt(uint8_t block[8], bool decipher) const
{
    cryptBlocks<1>(block, m_keys, decipher);
}

void FOLDes::encryptBlock(uint8_t block[8]) const
{
    crypt(block, false);
}

void FOLDes::decryptBlock(uint8_t block[8]) const
{
    crypt(block, true);
}

// Every 8-byte block is ciphered on its own, so a long buffer is split into stretches
// that the thread pool works on side by side. The vector paths cipher 256 KiB in well under
// a tenth of a millisecond, less than handing out pieces to the pool costs: a stretch is
// that long, so the QVZ writer's 256 KiB chunks stay on the calling thread and only longer
// buffers are shared.
void FOLDes::cryptBuffer(uint8_t* buffer, size_t len, bool decipher) const
{
    if (!buffer)
        return;
    constexpr size_t kStretch = size_t(256) << 10;
    const size_t whole = len / 8 * 8;
    const size_t stretches = (whole + kStretch - 1) / kStretch;
    const BufferCipher cipher(m_keys, decipher, bestPath(), whole);
    auto run = [&](size_t stretch) {
        cipher.run(buffer, stretch * kStretch, std::min(whole, (stretch + 1) * kStretch));
    };
    if (stretches <= 1) {
        for (size_t i = 0; i < stretches; ++i)
            run(i);
        return;
    }
    FOLThreadPool::shared().parallelFor(stretches, run);
}

void FOLDes::encryptMac(uint8_t* buffer, size_t len) const
{
    cryptBuffer(buffer, len, false);
}

void FOLDes::decrypt(uint8_t* buffer, size_t len) const
{
    cryptBuffer(buffer, len, true);
}
