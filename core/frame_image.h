// The finished picture as files and numbers: the frame hash that scripted
// runs log, and binary PPM dumps.
#pragma once

#include <cstdint>

constexpr uint32_t GB_PPM_FILE_SIZE = 69135;

// h = h * 33 ^ pixel over the 160 x 144 pixels, row-major, modulo 2^32.
uint32_t gb_frame_hash(const uint32_t* pixels);

// Writes a binary PPM of the 160 x 144 ARGB picture; false when the file
// cannot be written whole.
bool gb_write_ppm(const char* path, const uint32_t* pixels);
