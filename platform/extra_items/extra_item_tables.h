// What the extra item buttons know about the two games: the items an extra
// button can drive, how to tell that the loaded file owns one, when the game
// may start one, where it keeps its item objects, and the program addresses
// in ROM bank 6 where its item code reads and writes the values the engine
// steers. Plain data and RAM checks; no SDL, no ImGui.
#pragma once

#include <cstdint>

#include "gui/games/game_rom.h"

struct GBContext;

constexpr int EXTRA_BUTTON_COUNT = 4;  // X, Y, left shoulder, right shoulder
constexpr int EXTRA_INPUT_COUNT = 15;  // one input entry per usable item
constexpr int ITEM_SLOT_COUNT = 4;

constexpr int ITEM_SHIELD = 1;
constexpr int ITEM_BOMBS = 3;
constexpr int ITEM_SWORD = 5;
constexpr int ITEM_BOOMERANG = 6;
constexpr int ITEM_SWITCH_HOOK = 10;
constexpr int ITEM_FLUTE = 14;
constexpr int ITEM_SLINGSHOT = 19;
constexpr int ITEM_POWER_BRACELET = 22;
constexpr int ITEM_FEATHER = 23;
constexpr int ITEM_SEED_SATCHEL = 25;

// An item's upgrade level byte and the values a genuine file holds there.
struct ItemLevelByte {
    uint8_t item;
    uint16_t address;
    uint8_t lowest, highest;
};

struct ItemInput {
    uint8_t item;
    uint8_t button_bit;  // the virtual joypad bit standing for the item
};

struct RamCondition {
    uint16_t address;
    uint8_t mask;
    uint8_t value;
};

// One game's column. All addresses are Game Boy addresses; 0xD000-0xDFFF
// means work RAM bank 1 whatever bank is mapped.
struct ExtraGameTable {
    OracleGame game;
    uint32_t usable_mask;  // bit n: item id n can go on an extra button
    int largest_id;
    ItemInput inputs[EXTRA_INPUT_COUNT];

    // Loaded-file check.
    uint16_t file_state_hram;  // at most 2 once a file is loaded
    uint8_t file_slot_value;   // 0xC611
    const char* file_marker;   // eight characters at 0xC5B2

    uint16_t owned_bits;  // owned-items bit field
    ItemLevelByte levels[9];
    int level_count;

    RamCondition gate[10];  // gameplay gate
    int gate_count;

    uint16_t b_item, a_item, held, newly;

    uint16_t entry_point, item_routine;
    uint8_t routine_e;
    uint16_t b_item_read[2], button_read[2], throw_read[2], object_read[2], button_write[2];
};

extern const ExtraGameTable SEASONS_EXTRA;
extern const ExtraGameTable AGES_EXTRA;

constexpr uint16_t ITEM_SLOT_BASES[ITEM_SLOT_COUNT] = {0xD200, 0xD300, 0xD400, 0xD500};
constexpr uint16_t FILE_SLOT_ADDRESS = 0xC611;
constexpr uint16_t FILE_MARKER_ADDRESS = 0xC5B2;
constexpr int FILE_MARKER_SIZE = 8;

// A single joypad bit from bit 2 to bit 7: a button the engine made up.
constexpr bool is_virtual_button(uint8_t bit) { return bit >= 0x04 && (bit & (bit - 1)) == 0; }

bool extra_usable(const ExtraGameTable& game, int id);
// A work-RAM or high-RAM byte by Game Boy address (0xD000-0xDFFF bank 1);
// 0xFF when the context has no such memory.
uint8_t extra_ram(const GBContext* ctx, uint16_t address);
// Machine with work RAM and high RAM and a game file loaded in it.
bool extra_file_loaded(const GBContext* ctx, const ExtraGameTable& game);
// The item's level byte address, or 0 when the item has none.
uint16_t extra_level_address(const ExtraGameTable& game, int id);
// Owned bit set and level byte in range, in a loaded file; false for an id
// that is not usable in this game.
bool extra_owned(const GBContext* ctx, const ExtraGameTable& game, int id);
// The game is in plain play: no menu, text, transition or cutscene.
bool extra_gameplay_ready(const GBContext* ctx, const ExtraGameTable& game);
// The input entry for an item, or -1.
int extra_input_index(const ExtraGameTable& game, int id);
// True for the items that act for as long as their button is held.
constexpr bool acts_while_held(int id) { return id == ITEM_SHIELD || id == ITEM_POWER_BRACELET; }
// The game's own name of a usable item ("Rod of Seasons", "Switch Hook"),
// or null for an id the game cannot put on an extra button.
const char* extra_item_name(const ExtraGameTable& game, int id);
