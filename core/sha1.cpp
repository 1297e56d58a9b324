// SHA-1 (FIPS 180-1), used to identify ROM images.
#include "core/sha1.h"

#include <cstdio>
#include <cstring>

namespace {

// Shifts by 32 - n, so n must be 1 to 31; it is called here only with 1, 5 and 30.
uint32_t rotl(uint32_t v, int n) { return (v << n) | (v >> (32 - n)); }

// Mixes one 64-byte block into the five-word state. The block is read as sixteen big-endian words,
// and the working variables are added back into the state at the end.
void sha1_block(uint32_t state[5], const uint8_t* block) {
    uint32_t w[80];
    for (int i = 0; i < 16; ++i)
        w[i] = uint32_t(block[i * 4]) << 24 | uint32_t(block[i * 4 + 1]) << 16 |
               uint32_t(block[i * 4 + 2]) << 8 | uint32_t(block[i * 4 + 3]);
    // Expands the sixteen words to eighty. Each new word is the one-bit rotation of four earlier
    // ones XORed together.
    for (int i = 16; i < 80; ++i) w[i] = rotl(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);

    uint32_t a = state[0], b = state[1], c = state[2], d = state[3], e = state[4];
    for (int i = 0; i < 80; ++i) {
        uint32_t f, k;
        // Eighty steps in four groups of twenty, each group with its own mixing function and
        // constant. The second and fourth groups share the parity function.
        if (i < 20) { f = (b & c) | (~b & d); k = 0x5A827999; }
        else if (i < 40) { f = b ^ c ^ d; k = 0x6ED9EBA1; }
        else if (i < 60) { f = (b & c) | (b & d) | (c & d); k = 0x8F1BBCDC; }
        else { f = b ^ c ^ d; k = 0xCA62C1D6; }
        uint32_t t = rotl(a, 5) + f + e + k + w[i];
        e = d; d = c; c = rotl(b, 30); b = a; a = t;
    }
    state[0] += a; state[1] += b; state[2] += c; state[3] += d; state[4] += e;
}

} // namespace

void quarnel_sha1(const uint8_t* data, size_t length, char* out_hex) {
    uint32_t state[5] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};
    // The largest multiple of 64 not above length. For example, length 150 gives whole 128 and
    // rest 22.
    size_t whole = length / 64 * 64;
    for (size_t i = 0; i < whole; i += 64) sha1_block(state, data + i);

    // Padding: 0x80, zeros, then the bit length as a 64-bit big-endian number;
    // a second block when fewer than 9 bytes remain in the first.
    uint8_t tail[128] = {};
    size_t rest = length - whole;
    if (rest) std::memcpy(tail, data + whole, rest);
    tail[rest] = 0x80;
    // The last block must fit 0x80 and the eight length bytes. A rest of 55 gives 55 + 9 = 64, so
    // one block is enough; a rest of 56 gives 65, so two blocks are needed.
    size_t tail_size = rest + 9 > 64 ? 128 : 64;
    uint64_t bits = uint64_t(length) * 8;
    // The length in bits is stored big-endian in the last eight bytes of the final block.
    for (int i = 0; i < 8; ++i) tail[tail_size - 1 - i] = uint8_t(bits >> (8 * i));
    for (size_t i = 0; i < tail_size; i += 64) sha1_block(state, tail + i);

    // Each call writes eight hex digits and a NUL, and the next call overwrites that NUL. The last
    // NUL lands at out_hex[40].
    for (int i = 0; i < 5; ++i) std::snprintf(out_hex + i * 8, 9, "%08x", state[i]);
}
