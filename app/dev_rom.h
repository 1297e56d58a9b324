// The development build's ROM intake: any Game Boy image up to 8 MiB whose
// cartridge header checks out. A refusal names the file, its size and what
// was expected.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr size_t DEV_ROM_MAX = 8u * 1024 * 1024;

// 1 when accepted (*out_data is a heap buffer of *out_size bytes the caller
// frees with free()); 0 otherwise, with one sentence in error_text.
int quarnel_read_dev_rom(const char* path, uint8_t** out_data, size_t* out_size, char* error_text,
                         size_t error_size);

// True when `size` bytes are not a usable image, with why in `reason` (the
// size and what was expected): the header must be there, its checksum must
// match, and the file must be at least as long as the header's ROM size code
// declares.
bool quarnel_dev_rom_problem(const uint8_t* rom, size_t size, char* reason, size_t reason_size);
