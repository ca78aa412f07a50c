/*
 * Computes SHA-256 digests, either in one call or over a message that arrives in pieces. The
 * hasher runs full 64-byte blocks through the compression as they come in and holds back the
 * incomplete rest, which finish pads and compresses before it writes the state out as bytes. Runs
 * of whole blocks go to the processor's SHA instructions where these exist and are allowed, single
 * blocks to the portable code. Both read and leave the eight state words in the same order, so
 * they can take turns within one message.
 */
#include "store/sha256.h"

#include <algorithm>
#include <atomic>

#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
#include <cpuid.h>
#include <immintrin.h>
#endif

namespace korvana {
namespace {

// Indexed by round number: the portable code reads one entry per round, the SHA extensions load
// four neighbours at once, so the order must stay.
constexpr std::array<std::uint32_t, 64> round_constants = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

// n must lie between 1 and 31; with 0 the left shift would be by 32, which is undefined for a
// 32-bit value.
constexpr std::uint32_t rotate_right(std::uint32_t x, int n) {
    return (x >> n) | (x << (32 - n));
}

// Mixes one 64-byte block into the state. The block's bytes are read as 16 big-endian words
// whatever the machine's byte order, and these are stretched to one word per round.
void compress(std::array<std::uint32_t, 8>& state, const unsigned char* block) {
    std::array<std::uint32_t, 64> w{};
    for (int i = 0; i < 16; ++i)
        w[i] = std::uint32_t(block[4 * i]) << 24 | std::uint32_t(block[4 * i + 1]) << 16 |
               std::uint32_t(block[4 * i + 2]) << 8 | std::uint32_t(block[4 * i + 3]);
    for (int i = 16; i < 64; ++i) {
        const std::uint32_t s0 =
            rotate_right(w[i - 15], 7) ^ rotate_right(w[i - 15], 18) ^ (w[i - 15] >> 3);
        const std::uint32_t s1 =
            rotate_right(w[i - 2], 17) ^ rotate_right(w[i - 2], 19) ^ (w[i - 2] >> 10);
        // Reaches back at most 16 words, so w must be filled in ascending order; sums wrap modulo
        // 2^32, as the algorithm requires.
        w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    std::uint32_t e = state[4], f = state[5], g = state[6], h = state[7];
    for (int i = 0; i < 64; ++i) {
        const std::uint32_t s1 = rotate_right(e, 6) ^ rotate_right(e, 11) ^ rotate_right(e, 25);
        const std::uint32_t choice = (e & f) ^ (~e & g);
        const std::uint32_t t1 = h + s1 + choice + round_constants[i] + w[i];
        const std::uint32_t s0 = rotate_right(a, 2) ^ rotate_right(a, 13) ^ rotate_right(a, 22);
        const std::uint32_t majority = (a & b) ^ (a & c) ^ (b & c);
        const std::uint32_t t2 = s0 + majority;
        // The order matters: going from h down to a, each variable takes its neighbour's value
        // before that one is overwritten, and e needs the old d.
        h = g;
        g = f;
        f = e;
        e = d + t1;
        d = c;
        c = b;
        b = a;
        a = t1 + t2;
    }
    // The result is added to the state from before the block, which chains each block to those
    // ahead of it.
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    state[4] += e;
    state[5] += f;
    state[6] += g;
    state[7] += h;
}

#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
// Tells compress_blocks that the function below is compiled in; other compilers and processors get
// the portable loop alone.
#define KORVANA_SHA_EXTENSIONS 1

// The processor's SHA extensions (and the SSE4.1 they come with), asked
// once.
bool has_sha_extensions() {
    static const bool has = [] {
        unsigned a = 0, b = 0, c = 0, d = 0;
        if (!__get_cpuid(1, &a, &b, &c, &d) || !(c & bit_SSSE3) || !(c & bit_SSE4_1))
            return false;
        // Fails where the processor has no leaf 7, which counts as having no SHA extensions.
        if (!__get_cpuid_count(7, 0, &a, &b, &c, &d))
            return false;
        return (b & (1u << 29)) != 0; // SHA
    }();
    return has;
}

// The same compression with the SHA extensions: four rounds per step, the
// state held as ABEF and CDGH as the instructions want it.
__attribute__((target("sha,sse4.1,ssse3"))) void
compress_with_extensions(std::array<std::uint32_t, 8>& state, const unsigned char* data,
                         std::size_t blocks) {
    // Reverses the bytes within each 32-bit lane, since the message words are big-endian and x86
    // loads are little-endian.
    const __m128i byte_order = _mm_set_epi64x(0x0c0d0e0f08090a0bULL, 0x0405060700010203ULL);
    __m128i dcba = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&state[0]));
    __m128i hgfe = _mm_loadu_si128(reinterpret_cast<const __m128i*>(&state[4]));
    const __m128i badc = _mm_shuffle_epi32(dcba, 0xB1);
    const __m128i efgh = _mm_shuffle_epi32(hgfe, 0x1B);
    // The load puts a in the lowest lane, but the SHA instructions want A, and C in the other
    // register, in the highest; the shuffles regroup the words and are undone after the last
    // block.
    __m128i abef = _mm_alignr_epi8(badc, efgh, 8);
    __m128i cdgh = _mm_blend_epi16(efgh, badc, 0xF0);
    for (; blocks > 0; --blocks, data += 64) {
        const __m128i abef_before = abef;
        const __m128i cdgh_before = cdgh;
        __m128i w[4];
#pragma GCC unroll 16
        for (int g = 0; g < 16; ++g) {
            // w is a ring of the last 16 message words, four per register. At g = 4, now still
            // holds words 0 to 3 and becomes 16 to 19; back3, back2 and back1 hold 4 to 7, 8 to 11
            // and 12 to 15.
            __m128i& now = w[g % 4];
            if (g < 4) {
                now = _mm_shuffle_epi8(
                    _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + 16 * g)), byte_order);
            } else {
                // w[t-16] + s0(w[t-15]) + w[t-7], then + s1(w[t-2]).
                const __m128i& back1 = w[(g + 3) % 4];
                const __m128i& back2 = w[(g + 2) % 4];
                const __m128i& back3 = w[(g + 1) % 4];
                now = _mm_sha256msg1_epu32(now, back3);
                // Shifting the pair by one word gives w[t-7]: words 9 to 12 when computing 16 to
                // 19.
                now = _mm_add_epi32(now, _mm_alignr_epi8(back1, back2, 4));
                now = _mm_sha256msg2_epu32(now, back1);
            }
            __m128i message = _mm_add_epi32(
                now, _mm_loadu_si128(reinterpret_cast<const __m128i*>(&round_constants[4 * g])));
            // Each instruction does two rounds with the two low words of message, hence the
            // shuffle between them. It yields the new ABEF, while the old ABEF serves as the new
            // CDGH; after the second call both variables again hold what their names say.
            cdgh = _mm_sha256rnds2_epu32(cdgh, abef, message);
            message = _mm_shuffle_epi32(message, 0x0E);
            abef = _mm_sha256rnds2_epu32(abef, cdgh, message);
        }
        abef = _mm_add_epi32(abef, abef_before);
        cdgh = _mm_add_epi32(cdgh, cdgh_before);
    }
    const __m128i feba = _mm_shuffle_epi32(abef, 0x1B);
    const __m128i dchg = _mm_shuffle_epi32(cdgh, 0xB1);
    dcba = _mm_blend_epi16(feba, dchg, 0xF0);
    hgfe = _mm_alignr_epi8(dchg, feba, 8);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(&state[0]), dcba);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(&state[4]), hgfe);
}
#endif

// Atomic because it may be changed while another thread hashes; the digest is the same either way.
std::atomic<bool> extensions_allowed{true};

// Whole blocks, with the SHA extensions where the processor has them.
void compress_blocks(std::array<std::uint32_t, 8>& state, const unsigned char* data,
                     std::size_t blocks) {
#ifdef KORVANA_SHA_EXTENSIONS
    if (extensions_allowed && has_sha_extensions()) {
        compress_with_extensions(state, data, blocks);
        return;
    }
#endif
    for (; blocks > 0; --blocks, data += 64)
        compress(state, data);
}

} // namespace

void allow_sha_extensions(bool allowed) {
    extensions_allowed = allowed;
}

sha256_hasher::sha256_hasher()
    : state_{0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
             0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19} {}

// Between calls block_ holds fewer than 64 bytes. With 10 held, adding 150 uses 54 to complete the
// block, compresses one further block straight from the input and keeps the last 32.
void sha256_hasher::add(std::string_view bytes) {
    length_ += bytes.size();
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    std::size_t at = 0;
    if (in_block_ > 0) {
        while (in_block_ < 64 && at < bytes.size())
            block_[in_block_++] = data[at++];
        // The input ran out before the block was full, so nothing is left to compress.
        if (in_block_ < 64)
            return;
        compress(state_, block_.data());
        in_block_ = 0;
    }
    const std::size_t blocks = (bytes.size() - at) / 64;
    compress_blocks(state_, data + at, blocks);
    at += blocks * 64;
    while (at < bytes.size())
        block_[in_block_++] = data[at++];
}

// Works on state_ itself and does not reset it, so a hasher serves one message and finish comes
// last, once.
sha256_digest sha256_hasher::finish() {
    // The bit 1, zeros and the length in bits fill one or two blocks.
    std::array<unsigned char, 128> tail{};
    std::copy_n(block_.begin(), in_block_, tail.begin());
    tail[in_block_] = 0x80;
    // The 0x80 byte and the 8 length bytes need 9 bytes: 55 held bytes still fit one block, 56
    // take two.
    const std::size_t tail_size = in_block_ < 56 ? 64 : 128;
    const std::uint64_t bits = length_ * 8;
    // Big-endian, ending at the last byte: a message of 3 bytes has 24 bits, so the tail ends in
    // 0x18.
    for (int i = 0; i < 8; ++i)
        tail[tail_size - 1 - i] = static_cast<unsigned char>(bits >> (8 * i));
    for (std::size_t at = 0; at < tail_size; at += 64)
        compress(state_, tail.data() + at);

    sha256_digest digest{};
    // State words go out with their highest byte first: 0x6a09e667 would give 6a 09 e6 67.
    for (int i = 0; i < 8; ++i)
        for (int j = 0; j < 4; ++j)
            digest[4 * i + j] = static_cast<std::uint8_t>(state_[i] >> (24 - 8 * j));
    return digest;
}

sha256_digest sha256(std::string_view bytes) {
    sha256_hasher hasher;
    hasher.add(bytes);
    return hasher.finish();
}

std::string hex_of(const sha256_digest& digest) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string hex;
    // Two lowercase digits per byte, leading zero included (10 gives "0a"), so the text's length
    // never varies.
    for (std::uint8_t byte : digest) {
        hex += digits[byte >> 4];
        hex += digits[byte & 15];
    }
    return hex;
}

std::string sha256_hex(std::string_view bytes) {
    return hex_of(sha256(bytes));
}

} // namespace korvana
