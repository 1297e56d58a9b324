/*
 * Reads a ROM file of any size up to DEV_ROM_MAX into a heap buffer and accepts it only when its
 * cartridge header is present, its header checksum matches and the file is at least as long as the
 * header's size code declares. quarnel_read_dev_rom does the file work and hands the bytes to
 * quarnel_dev_rom_problem, which writes why they are refused. The reader then puts the path in
 * front of that reason. On every refusal the buffer is freed and the outputs stay null and 0.
 */
#include "app/dev_rom.h"
#include "core/utf8_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// 336 bytes, enough to cover the size code at 0x148 and the checksum byte at 0x14D that the later
// checks read.
constexpr size_t HEADER_END = 0x150;

// The header checksum over 0x134-0x14C, as the boot ROM checks it.
bool header_checksum_matches(const uint8_t* rom) {
    uint8_t sum = 0;
    // Each of the 25 bytes is subtracted along with 1, wrapping in 8 bits. If all 25 bytes were 0,
    // the sum would be 256 - 25 = 231 (0xE7).
    for (size_t i = 0x134; i <= 0x14C; ++i) sum = uint8_t(sum - rom[i] - 1);
    return sum == rom[0x14D];
}

} // namespace

bool quarnel_dev_rom_problem(const uint8_t* rom, size_t size, char* reason, size_t reason_size) {
    if (size == 0) {
        std::snprintf(reason, reason_size, "it is empty (0 bytes), not a Game Boy ROM image");
        return true;
    }
    if (size < HEADER_END) {
        std::snprintf(reason, reason_size,
                      "it is %zu bytes, too short for a Game Boy ROM image, whose cartridge header alone "
                      "takes the first 336 bytes",
                      size);
        return true;
    }
    if (!header_checksum_matches(rom)) {
        std::snprintf(reason, reason_size,
                      "it is %zu bytes and its cartridge header checksum is wrong, so it is not a Game Boy ROM image",
                      size);
        return true;
    }
    // Size codes 0-8 declare 32 KiB << code; other codes are left to the memory map.
    const uint8_t code = rom[0x148];
    // Code 5 declares 0x8000 << 5 = 1048576 bytes, so a 512 KiB file is refused. Code 8 declares 8
    // MiB, the same as DEV_ROM_MAX.
    if (code <= 8 && size < (size_t(0x8000) << code)) {
        std::snprintf(reason, reason_size, "it is %zu bytes, shorter than the %zu bytes its cartridge header declares",
                      size, size_t(0x8000) << code);
        return true;
    }
    return false;
}

int quarnel_read_dev_rom(const char* path, uint8_t** out_data, size_t* out_size, char* error_text,
                         size_t error_size) {
    *out_data = nullptr;
    *out_size = 0;
    char reason[192];
    auto refuse = [&](const char* why) {
        std::snprintf(error_text, error_size, "Cannot use ROM %s: %s.", path, why);
        return 0;
    };

    struct stat info;
    // The message comes from errno, so a missing file or a denied lookup is named as such.
    if (utf8_stat(path, &info) != 0) return refuse(std::strerror(errno));
    if (S_ISDIR(info.st_mode)) return refuse("it is a directory, not a ROM image file");
    FILE* f = utf8_fopen(path, "rb");
    if (!f) return refuse(std::strerror(errno));
    uint8_t* data = static_cast<uint8_t*>(std::malloc(DEV_ROM_MAX));
    if (!data) {
        std::fclose(f);
        return refuse("not enough memory to read it");
    }
    const size_t got = std::fread(data, 1, DEV_ROM_MAX, f);
    uint8_t extra;
    // The first read stops at DEV_ROM_MAX. A probe that gets nothing, with end-of-file set, shows
    // the file fits, so an image of exactly 8 MiB is accepted.
    const bool at_end = std::fread(&extra, 1, 1, f) == 0 && std::feof(f);
    // errno is taken before fclose, which could change it.
    const int read_error = std::ferror(f) ? errno : 0;
    std::fclose(f);
    // This starts true, so a read error or an oversize file takes the refusal path. Only the
    // header check can clear it.
    bool refused = true;
    if (read_error)
        std::snprintf(reason, sizeof reason, "it cannot be read (%s)", std::strerror(read_error));
    else if (!at_end)
        std::snprintf(reason, sizeof reason, "it is %llu bytes, larger than 8 MiB, the largest Game Boy ROM",
                      static_cast<unsigned long long>(info.st_size));
    else
        refused = quarnel_dev_rom_problem(data, got, reason, sizeof reason);
    if (refused) {
        std::free(data);
        return refuse(reason);
    }
    *out_data = data;
    *out_size = got;
    return 1;
}
