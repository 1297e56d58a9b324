// ROM intake: read the user's image, insist on the supported size and
// compare its SHA-1 digest with the one the caller requires.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/sha1.h"

constexpr size_t QUARNEL_ROM_SIZE = 1048576;

// 1 when accepted (*out_data is a QUARNEL_ROM_SIZE heap buffer the caller
// frees with free()); 0 otherwise, with the reason in error_text: the file's
// name, what it is (its size, or why it cannot be opened) and what was expected.
int quarnel_read_rom(const char* path, const char* required_sha1, uint8_t** out_data, size_t* out_size,
                     char* error_text, size_t error_size);
