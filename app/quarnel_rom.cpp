#include "app/quarnel_rom.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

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
