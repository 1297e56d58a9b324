// Where the two games keep a loaded file's state in work RAM bank 0 and high
// RAM, as the item editors, their play-state gate and the resource caps read
// it. Both USA releases share most of the layout; the rows that differ are
// one table per game. Addresses are Game Boy addresses.
#pragma once

#include <cstddef>
#include <cstdint>

#include "gui/games/game_rom.h"
#include "gui/games/loaded_file.h"

struct GBContext;

// The editors work on an image of 0xC000-0xCFFF.
constexpr uint16_t WRAM0_BASE = 0xC000;
constexpr size_t WRAM0_SIZE = 0x1000;

// Shared by both games (the loaded file's marker is in gui/games/loaded_file.h).
constexpr uint16_t RAM_GAME_STATE = 0xC2EE;     // 2 in normal gameplay
constexpr uint16_t RAM_ROOM_STATE = 0xC2EF;     // 1 once a room is set up
constexpr uint16_t RAM_MENU_DISABLED = 0xCC02;
constexpr uint16_t RAM_ITEM_LOCK = 0xCBCA;
constexpr uint16_t RAM_MENU_OPEN = 0xCBCB;
constexpr uint16_t RAM_TEXT_BOX = 0xCBA0;
constexpr uint16_t RAM_SCROLL_STATE = 0xCD00;   // 1 when no screen transition runs
constexpr uint16_t RAM_SCROLL_MODE = 0xCD04;    // 2 when no screen transition runs
constexpr uint16_t RAM_RING_LIST = 0xC5C0;      // 64 unappraised ring entries, 0xFF empty
constexpr int RING_LIST_SIZE = 64;
constexpr uint16_t RAM_FREE_RING = 0xC615;
constexpr uint16_t RAM_RINGS_COLLECTED = 0xC616;  // 8 bytes, one bit per ring id
constexpr uint16_t RAM_HEALTH_COPY = 0xCBE4;
constexpr int INVENTORY_SIZE = 18;              // two equipped buttons, then 16 storage slots
constexpr int RING_BOX_SLOTS = 5;
constexpr int SEED_TYPES = 5;                   // Ember, Scent, Pegasus, Gale, Mystery

// Treasure ids beyond the items themselves.
constexpr uint8_t TREASURE_EMBER_SEEDS = 0x20;  // 0x20-0x24: the five seed types obtained
constexpr uint8_t TREASURE_RING_BOX = 0x2C;
constexpr uint8_t TREASURE_RINGS = 0x2D;
constexpr uint8_t TREASURE_TRADE_ITEM = 0x41;
// Item ids both games use for the same items.
constexpr uint8_t ITEM_BOMBS = 0x03;
constexpr uint8_t ITEM_BOMBCHUS = 0x0D;
constexpr uint8_t ITEM_SEED_SATCHEL = 0x19;
constexpr uint8_t ITEM_FLAG_ONLY = 0x20;        // ids from here on are only a treasure flag

// The rows that differ between the games.
struct OracleGameRam {
    OracleGame game;
    const char* rom_title;       // cartridge header title at 0x134
    const uint8_t* file_marker;  // expected at FILE_MARKER_ADDR
    const char* no_file_message; // the gate's answer while no such file is loaded
    uint16_t file_slot;          // high RAM: the loaded file slot, 0-2
    uint16_t warp;               // non-zero while a warp runs
    uint16_t forced_action;      // non-zero while Link is moved by the game
    uint16_t inventory;          // INVENTORY_SIZE item ids
    uint16_t treasures;          // one bit per item id
    uint16_t health;             // quarter hearts
    uint16_t max_health;         // quarter hearts
    uint16_t rupees;             // BCD low two digits; the high digits follow
    uint16_t bombs;              // BCD
    uint16_t bomb_capacity;      // BCD
    uint16_t bombchus;           // BCD
    uint16_t satchel_level;
    uint16_t seeds;              // SEED_TYPES BCD counts
    uint16_t trade_item;         // index 0-11
    uint16_t ring_box;           // RING_BOX_SLOTS ring ids, 0xFF empty
    uint16_t equipped_ring;      // ring id, 0xFF none
    uint16_t ring_box_level;     // 0-3
    uint16_t unappraised_count;  // BCD
    uint16_t rupee_copy;         // the game's second copy of the rupee bytes
    uint16_t rupee_copy_marker;  // 0xA5 here means the copy is kept; 0: always kept
    uint16_t edit_done;          // the editor sets bits 0-3 after a change
};

extern const OracleGameRam SEASONS_RAM;
extern const OracleGameRam AGES_RAM;

// A byte of the 0xC000-0xCFFF image at Game Boy address `addr`.
inline uint8_t& wram0_at(uint8_t* image, uint16_t addr) { return image[addr - WRAM0_BASE]; }
inline const uint8_t& wram0_at(const uint8_t* image, uint16_t addr) { return image[addr - WRAM0_BASE]; }

// Treasure flag `id`: bit (id mod 8) of byte treasures + id div 8.
bool treasure_held(const OracleGameRam& ram, const uint8_t* image, uint8_t id);
void set_treasure(const OracleGameRam& ram, uint8_t* image, uint8_t id, bool held);

// Two-digit binary-coded decimal, tens in the high nibble.
inline uint8_t to_bcd(int value) { return uint8_t(((value / 10) % 10) << 4 | (value % 10)); }
inline int from_bcd(uint8_t bcd) { return (bcd >> 4) * 10 + (bcd & 0x0F); }
