// Writes the item-code program as a ROM file, for the player under Xvfb and
// for benchmarks: item_program_rom OUT seasons|ages [--loaded]. With
// --loaded its start-up code sets up a loaded file in plain play that owns
// the Sword, Roc's Feather, Bombs and Shovel.
#include "tests/extra_items/item_program.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    if (argc < 3 || (std::strcmp(argv[2], "seasons") && std::strcmp(argv[2], "ages"))) {
        std::fprintf(stderr, "usage: item_program_rom OUT seasons|ages [--loaded]\n");
        return 2;
    }
    const ExtraGameTable& game = std::strcmp(argv[2], "ages") ? SEASONS_EXTRA : AGES_EXTRA;
    std::vector<extra_test::RamWrite> init;
    if (argc > 3 && !std::strcmp(argv[3], "--loaded"))
        init = extra_test::loaded_file_writes(game, {{ITEM_SWORD, 2}, {ITEM_FEATHER, 1}, {3, 0}, {21, 0}});
    const std::vector<uint8_t> rom = extra_test::item_program_rom(game, init);
    FILE* f = std::fopen(argv[1], "wb");
    if (!f) return 1;
    const bool ok = std::fwrite(rom.data(), 1, rom.size(), f) == rom.size();
    return std::fclose(f) == 0 && ok ? 0 : 1;
}
