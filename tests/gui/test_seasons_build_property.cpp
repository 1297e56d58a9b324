// Random valid Seasons drafts on random valid Seasons files.
#include "tests/gui/item_build_property.h"
#include "tests/gui/seasons_build_fixture.h"

namespace seasons_test {
namespace {

using namespace item_build_property;

// Gives the shared random-draft checker the Seasons parts: the rod byte that holds the seasons,
// how to randomise it and the gale trees, and that no power need be owned.
const GameRules SEASONS_RULES = {
    .game = seasons_editor::GAME,
    .power_bytes = {seasons_editor::RAM_ROD_SEASONS},
    .random_powers = [](Random& rng, uint8_t* ram) {
        // With below(8)=3 and below(16)=5 this writes 0x80|0x30|0x05 = 0xB5.
        wram0_at(ram, seasons_editor::RAM_ROD_SEASONS) = uint8_t(0x80 | rng.below(8) << 4 | rng.below(16));
    },
    .random_gale_trees = [](Random& rng, uint8_t* ram) {
        if (rng.chance()) wram0_at(ram, seasons_editor::GALE_TREES[rng.below(6)]) |= 0x10;
    },
    .min_powers_owned = 0,
};

TEST_F(SeasonsModel, RandomValidDraftsBuildTouchOnlyTheirBytesAndReadBack) {
    check_random_drafts<Draft>(SEASONS_RULES, game, 300, 20261213);
}

} // namespace
} // namespace seasons_test
