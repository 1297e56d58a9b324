// libFuzzer target for ROM intake: the released player's exact-size and
// digest check and the development build's cartridge-header check, both
// reading the input as a file. Nothing may fault; a refusal comes with its
// fixed sentence and no buffer, an acceptance with the file's bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/quarnel_rom.h"
#include "gui/games/game_rom.h"
#include "tests/fuzz/fuzz_scratch.h"

namespace {

bool same_bytes(const uint8_t* a, const uint8_t* b, size_t size) { return size == 0 || std::memcmp(a, b, size) == 0; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzz_scratch_file("rom.gbc", data, size);
    char error[256];

    uint8_t* rom = nullptr;
    size_t rom_size = 0;
    error[0] = '\0';
    if (quarnel_read_rom(path.c_str(), SEASONS_ROM_SHA1, &rom, &rom_size, error, sizeof error)) {
        require(size == QUARNEL_ROM_SIZE && rom_size == size && same_bytes(rom, data, size));
        std::free(rom);
    } else {
        require(rom == nullptr && rom_size == 0);
        const char* size_text = "ROM must be exactly 1048576 bytes (1 MiB).";
        require(size == QUARNEL_ROM_SIZE ? std::strncmp(error, "Unsupported ROM. SHA-1: ", 24) == 0
                                         : std::strcmp(error, size_text) == 0);
    }

    const bool header = quarnel_has_cartridge_header(data, size);
    require(!header || size >= 0x150);
    error[0] = '\0';
    if (quarnel_read_dev_rom(path.c_str(), &rom, &rom_size, error, sizeof error)) {
        require(header && rom_size == size && same_bytes(rom, data, size));
        std::free(rom);
    } else {
        require(!header && rom == nullptr && rom_size == 0);
        require(std::strcmp(error, "Not a Game Boy ROM image: it needs a valid cartridge header and at most 8 MiB.") == 0);
    }
    return 0;
}
