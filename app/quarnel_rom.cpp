/*
 * Reads a ROM file that must be exactly QUARNEL_ROM_SIZE bytes and whose SHA-1 digest equals the
 * one the caller passes, handing back a heap buffer on success. The checks run in order:
 * directory, open, read error, size, digest. Each refusal frees the buffer, writes one message
 * naming the path, and leaves out_data null and out_size 0.
 */
#include "app/quarnel_rom.h"
#include "core/utf8_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

int quarnel_read_rom(const char* path, const char* required_sha1, uint8_t** out_data, size_t* out_size,
                     char* error_text, size_t error_size) {
    *out_data = nullptr;
    *out_size = 0;

    // Every refusal names the file, what it is and what the player needs.
    struct stat info;
    // A failed stat does not stop the read: fopen then reports the error, and the size message
    // falls back on the bytes read.
    const bool have_info = utf8_stat(path, &info) == 0;
    if (have_info && S_ISDIR(info.st_mode)) {
        std::snprintf(error_text, error_size, "Cannot open ROM: %s (it is a directory, not a ROM image file).", path);
        return 0;
    }
    FILE* file = utf8_fopen(path, "rb");
    if (!file) {
        std::snprintf(error_text, error_size, "Cannot open ROM: %s (%s).", path, std::strerror(errno));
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
    // One probe byte past the size tells an exact file from a longer one.
    size_t beyond = std::fread(&extra, 1, 1, file);
    bool at_end = beyond == 0 && std::feof(file);
    const int read_error = std::ferror(file) ? errno : 0;
    std::fclose(file);
    if (read_error) {
        std::free(buffer);
        std::snprintf(error_text, error_size, "Cannot read ROM: %s (%s).", path, std::strerror(read_error));
        return 0;
    }
    // A short file fails the first test and a longer one the second.
    if (got != QUARNEL_ROM_SIZE || !at_end) {
        std::free(buffer);
        // Reading stops one byte past the size; the file system knows the rest.
        const unsigned long long size = have_info ? static_cast<unsigned long long>(info.st_size) : got + beyond;
        if (size == 0)
            std::snprintf(error_text, error_size, "ROM must be exactly 1048576 bytes (1 MiB): %s is empty (0 bytes).",
                          path);
        else
            std::snprintf(error_text, error_size, "ROM must be exactly 1048576 bytes (1 MiB): %s is %llu bytes.", path,
                          size);
        return 0;
    }

    // Room for 40 characters and the terminator that strcmp relies on.
    char digest[41];
    quarnel_sha1(buffer, QUARNEL_ROM_SIZE, digest);
    // The comparison is case-sensitive, so required_sha1 must use the same letter case that
    // quarnel_sha1 writes.
    if (std::strcmp(digest, required_sha1) != 0) {
        std::free(buffer);
        std::snprintf(error_text, error_size,
                      "Unsupported ROM: %s (1048576 bytes) is not the USA release of Oracle of Seasons.\n"
                      "SHA-1: %s\nRequired SHA-1: %s",
                      path, digest, required_sha1);
        return 0;
    }
    *out_data = buffer;
    *out_size = QUARNEL_ROM_SIZE;
    return 1;
}
