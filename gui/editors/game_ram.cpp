/*
 * Defines the per-game RAM tables and the treasure-flag accessors the editors and the gate apply
 * to a 0xC000-0xCFFF image.
 */
#include "gui/editors/game_ram.h"

const OracleGameRam SEASONS_RAM = {
    .game = OracleGame::seasons,
    .rom_title = "ZELDA DIN",
    .file_marker = SEASONS_FILE_MARKER,
    .no_file_message = "No loaded Seasons file was detected. Load your game first.",
    .file_slot = SEASONS_FILE_SLOT_ADDR,
    .warp = 0xCC67,
    .forced_action = 0xCC6A,
    .inventory = 0xC680,
    .treasures = 0xC692,
    .health = 0xC6A2,
    .max_health = 0xC6A3,
    .rupees = 0xC6A5,
    .bombs = 0xC6AA,
    .bomb_capacity = 0xC6AB,
    .bombchus = 0xC6AD,
    .satchel_level = 0xC6AE,
    .seeds = 0xC6B5,
    .trade_item = 0xC6BC,
    .ring_box = 0xC6C0,
    .equipped_ring = 0xC6C5,
    .ring_box_level = 0xC6C6,
    .unappraised_count = 0xC6C7,
    .rupee_copy = 0xCBE6,
    .rupee_copy_marker = 0xCBE5,
    .edit_done = 0xCBEA,
};

// A rupee_copy_marker of 0 means the Ages rupee copy is always kept, with no marker byte to check.
const OracleGameRam AGES_RAM = {
    .game = OracleGame::ages,
    .rom_title = "ZELDA NAYRU",
    .file_marker = AGES_FILE_MARKER,
    .no_file_message = "No loaded Ages file was detected. Load your game first.",
    .file_slot = AGES_FILE_SLOT_ADDR,
    .warp = 0xCC4B,
    .forced_action = 0xCC4F,
    .inventory = 0xC688,
    .treasures = 0xC69A,
    .health = 0xC6AA,
    .max_health = 0xC6AB,
    .rupees = 0xC6AD,
    .bombs = 0xC6B0,
    .bomb_capacity = 0xC6B1,
    .bombchus = 0xC6B3,
    .satchel_level = 0xC6B4,
    .seeds = 0xC6B9,
    .trade_item = 0xC6C0,
    .ring_box = 0xC6C6,
    .equipped_ring = 0xC6CB,
    .ring_box_level = 0xC6CC,
    .unappraised_count = 0xC6CD,
    .rupee_copy = 0xCBE5,
    .rupee_copy_marker = 0,
    .edit_done = 0xCBE9,
};

// Worked case: id 0x2D (TREASURE_RINGS) with Ages reads byte 0xC69A + 5 = 0xC69F, bit 5.
bool treasure_held(const OracleGameRam& ram, const uint8_t* image, uint8_t id) {
    return (wram0_at(image, uint16_t(ram.treasures + id / 8)) >> (id % 8)) & 1;
}

// Changes only the one bit, leaving the byte's other seven flags as they were.
void set_treasure(const OracleGameRam& ram, uint8_t* image, uint8_t id, bool held) {
    uint8_t& byte = wram0_at(image, uint16_t(ram.treasures + id / 8));
    const uint8_t bit = uint8_t(1u << (id % 8));
    byte = held ? uint8_t(byte | bit) : uint8_t(byte & ~bit);
}
