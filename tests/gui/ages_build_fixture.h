// A loaded Ages file with a draft read from it, and the build's output.
#pragma once

#include <gtest/gtest.h>

#include "gui/editors/ages_editor.h"
#include "tests/gui/loaded_game.h"

namespace ages_test {

using ages_editor::Draft;

// Item rows by name.
enum Row { SWORD, SHIELD, BOOMERANG, SHOOTER, FEATHER, SATCHEL, HARP, HOOK, BRACELET, SHOVEL, BOMBS, BOMBCHUS,
           BIGGORON, FLUTE, CANE, FLIPPERS, POTION, MERMAID };
enum Seed { EMBER, SCENT, PEGASUS, GALE, MYSTERY };
enum Tune { ECHOES = 1, CURRENTS = 2, AGES = 4 };

class AgesModel : public ::testing::Test {
protected:
    LoadedGame game{AGES_RAM};
    Draft draft{};
    uint8_t out[WRAM0_SIZE]{};
    char message[EDITOR_MESSAGE_SIZE] = "";

    uint8_t& live(uint16_t addr) { return game.at(addr); }
    uint8_t built(uint16_t addr) const { return wram0_at(out, addr); }
    bool held(uint8_t id) const { return treasure_held(AGES_RAM, out, id); }
    void read() { ages_editor::read_draft(game.ctx(), draft); }
    bool build() { return ages_editor::build(game.ctx(), draft, out, message, sizeof message); }
    void build_ok() { ASSERT_TRUE(build()) << message; }
    // Gives an item to the loaded file the way the game holds it.
    void give(uint8_t id, uint16_t inventory_slot = 0) {
        set_treasure(AGES_RAM, game.ctx()->wram, id, true);
        if (inventory_slot) live(inventory_slot) = id;
    }
    // The harp with `tunes` learnt and `selected` chosen.
    void give_harp(int tunes, uint8_t selected) {
        give(ages_editor::HARP_OF_AGES, 0xC68B);
        for (int t = 0; t < 3; ++t) set_treasure(AGES_RAM, game.ctx()->wram, uint8_t(0x25 + t), (tunes >> t) & 1);
        live(0xC6B7) = selected;
    }
};

} // namespace ages_test
