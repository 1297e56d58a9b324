// The development build's ROM intake: any Game Boy image up to 8 MiB whose
// cartridge header checks out. A refusal names the file and the reason.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr size_t DEV_ROM_MAX = 8u * 1024 * 1024;

// 1 when accepted (*out_data is a heap buffer of *out_size bytes the caller
// frees with free()); 0 otherwise, with one sentence in error_text.
int quarnel_read_dev_rom(const char* path, uint8_t** out_data, size_t* out_size, char* error_text,
                         size_t error_size);

// Why `size` bytes are not a usable image, or null when they are: the header
// must be there, its checksum must match, and the file must be at least as
// long as the header's ROM size code declares.
const char* quarnel_dev_rom_problem(const uint8_t* rom, size_t size);
