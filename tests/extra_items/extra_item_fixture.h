// A 1 MiB machine that counts as either game, with the RAM of a loaded game
// file in plain play; helpers to give the file items and to press the
// controller's extra buttons through an engine's input step.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "gui/settings/menu_gui_settings.h"
#include "platform/extra_items/extra_items.h"
#include "tests/support/test_machine.h"

namespace extra_test {

inline std::vector<uint8_t> oracle_sized_rom() {
    RomSpec spec;
    spec.cart_type = 0x19;  // MBC5
    spec.size = ORACLE_ROM_SIZE;
    return make_rom(spec);
}

// Game Boy address to the machine's memory (0xD000-0xDFFF: bank 1).
inline uint8_t& ram(GBContext* ctx, uint16_t address) {
    if (address >= 0xFF80) return ctx->hram[address - 0xFF80];
    if (address >= 0xD000) return ctx->wram[0x1000 + (address - 0xD000)];
    return ctx->wram[address - 0xC000];
}

inline void load_file(GBContext* ctx, const ExtraGameTable& game) {
    ram(ctx, game.file_state_hram) = 1;
    ram(ctx, FILE_SLOT_ADDRESS) = game.file_slot_value;
    std::memcpy(&ram(ctx, FILE_MARKER_ADDRESS), game.file_marker, FILE_MARKER_SIZE);
}

inline void open_gate(GBContext* ctx, const ExtraGameTable& game) {
    for (int i = 0; i < game.gate_count; ++i) ram(ctx, game.gate[i].address) = game.gate[i].value;
}

// Sets the item's owned bit and, where it has one, its level byte.
inline void give(GBContext* ctx, const ExtraGameTable& game, int id, uint8_t level = 1) {
    ram(ctx, uint16_t(game.owned_bits + id / 8)) |= uint8_t(1u << (id % 8));
    if (const uint16_t at = extra_level_address(game, id)) ram(ctx, at) = level;
}

inline void bind(int x, int y = 0, int l = 0, int r = 0) {
    g_extra_x_item = x;
    g_extra_y_item = y;
    g_extra_l_item = l;
    g_extra_r_item = r;
}

inline ExtraPadInput pad(bool x, bool y = false, bool l = false, bool r = false, bool allowed = true) {
    return ExtraPadInput{true, allowed, {x, y, l, r}};
}

inline ExtraEngine& engine_of(const ExtraGameTable& game) {
    return game.game == OracleGame::ages ? quarnel_ages_test::engine() : quarnel_sword_test::engine();
}

inline const char* game_name(const ExtraGameTable& game) {
    return game.game == OracleGame::ages ? "Ages" : "Seasons";
}

constexpr const ExtraGameTable* BOTH_GAMES[] = {&SEASONS_EXTRA, &AGES_EXTRA};

// A machine that counts as `game`, a file loaded in plain play, extra items
// switched on and nothing bound.
struct GameMachine {
    const ExtraGameTable& game;
    TestMachine machine;
    GBContext* ctx;

    GameMachine(const ExtraGameTable& g, const std::vector<uint8_t>& rom = oracle_sized_rom())
        : game(g), machine(rom), ctx(machine.ctx) {
        menu_gui_settings_reset_all();
        g_extra_items_enabled = 1;
        oracle_set_game_override(g.game);
        load_file(ctx, g);
        open_gate(ctx, g);
        extra_engine_reset(engine_of(g), ctx);
    }
    ~GameMachine() {
        oracle_set_game_override(OracleGame::none);
        quarnel_sword_test::reset(nullptr);
        quarnel_ages_test::reset(nullptr);
        menu_gui_settings_reset_all();
    }
    ExtraEngine& engine() const { return engine_of(game); }
    void step(const ExtraPadInput& input) const { extra_engine_step(engine(), ctx, input); }
    const ExtraInputEntry& entry(int id) const { return engine().inputs[extra_input_index(game, id)]; }
};

}  // namespace extra_test
