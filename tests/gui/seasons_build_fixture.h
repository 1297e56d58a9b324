// A loaded Seasons file with a draft read from it, and the build's output.
#pragma once

#include <gtest/gtest.h>

#include "gui/editors/seasons_editor.h"
#include "tests/gui/loaded_game.h"

namespace seasons_test {

using seasons_editor::Draft;

// Item rows by name.
enum Row { SWORD, SHIELD, BOOMERANG, SLINGSHOT, FEATHER, SATCHEL, ROD, GLOVES, BRACELET, SHOVEL,
           BOMBS, BOMBCHUS, BIGGORON, FLUTE, FOOLS_ORE, FLIPPERS, POTION };
enum Seed { EMBER, SCENT, PEGASUS, GALE, MYSTERY };

class SeasonsModel : public ::testing::Test {
protected:
    LoadedGame game{SEASONS_RAM};
    Draft draft{};
    uint8_t out[WRAM0_SIZE]{};
    char message[EDITOR_MESSAGE_SIZE] = "";

    uint8_t& live(uint16_t addr) { return game.at(addr); }
    uint8_t built(uint16_t addr) const { return wram0_at(out, addr); }
    void read() { seasons_editor::read_draft(game.ctx(), draft); }
    bool build() { return seasons_editor::build(game.ctx(), draft, out, message, sizeof message); }
    // Builds and expects success.
    void build_ok() { ASSERT_TRUE(build()) << message; }
    // Gives an item to the loaded file the way the game holds it.
    void give(uint8_t id, uint16_t inventory_slot) {
        set_treasure(SEASONS_RAM, game.ctx()->wram, id, true);
        live(inventory_slot) = id;
    }
};

} // namespace seasons_test
