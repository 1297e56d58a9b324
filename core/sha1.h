// SHA-1 of a byte range as 40 lowercase hexadecimal digits: the identity of a
// ROM image for the start-up check and for every game-specific feature.
#pragma once

#include <cstddef>
#include <cstdint>

// Writes the digest of `length` bytes and a NUL into out_hex (41 bytes).
void quarnel_sha1(const uint8_t* data, size_t length, char* out_hex);
