#include "app/quarnel_rom.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

uint32_t rotl(uint32_t v, int n) { return (v << n) | (v >> (32 - n)); }

void sha1_block(uint32_t state[5], const uint8_t* block) {
    uint32_t w[80];
    for (int i = 0; i < 16; ++i)
        w[i] = uint32_t(block[i * 4]) << 24 | uint32_t(block[i * 4 + 1]) << 16 |
               uint32_t(block[i * 4 + 2]) << 8 | uint32_t(block[i * 4 + 3]);
    for (int i = 16; i < 80; ++i) w[i] = rotl(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);

    uint32_t a = state[0], b = state[1], c = state[2], d = state[3], e = state[4];
    for (int i = 0; i < 80; ++i) {
        uint32_t f, k;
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
    size_t whole = length / 64 * 64;
    for (size_t i = 0; i < whole; i += 64) sha1_block(state, data + i);

    // Padding: 0x80, zeros, then the bit length as a 64-bit big-endian number;
    // a second block when fewer than 9 bytes remain in the first.
    uint8_t tail[128] = {};
    size_t rest = length - whole;
    if (rest) std::memcpy(tail, data + whole, rest);
    tail[rest] = 0x80;
    size_t tail_size = rest + 9 > 64 ? 128 : 64;
    uint64_t bits = uint64_t(length) * 8;
    for (int i = 0; i < 8; ++i) tail[tail_size - 1 - i] = uint8_t(bits >> (8 * i));
    for (size_t i = 0; i < tail_size; i += 64) sha1_block(state, tail + i);

    for (int i = 0; i < 5; ++i) std::snprintf(out_hex + i * 8, 9, "%08x", state[i]);
}

int quarnel_read_rom(const char* path, const char* required_sha1, uint8_t** out_data, size_t* out_size,
                     char* error_text, size_t error_size) {
    *out_data = nullptr;
    *out_size = 0;

    FILE* file = std::fopen(path, "rb");
    if (!file) {
        std::snprintf(error_text, error_size, "Cannot open ROM: %s", path);
        return 0;
    }
    auto* buffer = static_cast<uint8_t*>(std::malloc(QUARNEL_ROM_SIZE));
    if (!buffer) {
        std::fclose(file);
        std::snprintf(error_text, error_size, "Not enough memory to read ROM.");
        return 0;
    }
    size_t got = std::fread(buffer, 1, QUARNEL_ROM_SIZE, file);
    uint8_t extra;
    size_t beyond = std::fread(&extra, 1, 1, file);
    bool at_end = beyond == 0 && std::feof(file);
    bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (got != QUARNEL_ROM_SIZE || !at_end || failed) {
        std::free(buffer);
        std::snprintf(error_text, error_size, "ROM must be exactly 1048576 bytes (1 MiB).");
        return 0;
    }

    char digest[41];
    quarnel_sha1(buffer, QUARNEL_ROM_SIZE, digest);
    if (std::strcmp(digest, required_sha1) != 0) {
        std::free(buffer);
        std::snprintf(error_text, error_size, "Unsupported ROM. SHA-1: %s\nRequired SHA-1: %s", digest, required_sha1);
        return 0;
    }
    *out_data = buffer;
    *out_size = QUARNEL_ROM_SIZE;
    return 1;
}
