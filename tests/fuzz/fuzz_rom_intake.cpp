// libFuzzer target for ROM intake: the released player's exact-size and
// digest check and the development build's cartridge-header check, both
// reading the input as a file. Nothing may fault; a refusal comes with its
// sentence and no buffer, an acceptance with the file's bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/dev_rom.h"
#include "app/quarnel_rom.h"
#include "gui/games/game_rom.h"
#include "tests/fuzz/fuzz_scratch.h"

namespace {

bool same_bytes(const uint8_t* a, const uint8_t* b, size_t size) { return size == 0 || std::memcmp(a, b, size) == 0; }

bool starts_with(const char* text, const std::string& prefix) { return std::strncmp(text, prefix.c_str(), prefix.size()) == 0; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzz_scratch_file("rom.gbc", data, size);
    char error[512];

    uint8_t* rom = nullptr;
    size_t rom_size = 0;
    error[0] = '\0';
    if (quarnel_read_rom(path.c_str(), SEASONS_ROM_SHA1, &rom, &rom_size, error, sizeof error)) {
        require(size == QUARNEL_ROM_SIZE && rom_size == size && same_bytes(rom, data, size));
        std::free(rom);
    } else {
        require(rom == nullptr && rom_size == 0);
        require(size == QUARNEL_ROM_SIZE ? starts_with(error, "Unsupported ROM: " + path + " (1048576 bytes)")
                                         : starts_with(error, "ROM must be exactly 1048576 bytes (1 MiB): " + path));
    }

    // The development intake refuses exactly what the header check finds a
    // problem with, naming the file and the problem.
    char problem[192];
    const bool refused = quarnel_dev_rom_problem(data, size, problem, sizeof problem);
    error[0] = '\0';
    if (quarnel_read_dev_rom(path.c_str(), &rom, &rom_size, error, sizeof error)) {
        require(!refused && rom_size == size && same_bytes(rom, data, size));
        std::free(rom);
    } else {
        require(refused && rom == nullptr && rom_size == 0);
        require(std::strcmp(error, ("Cannot use ROM " + path + ": " + problem + ".").c_str()) == 0);
    }
    return 0;
}
