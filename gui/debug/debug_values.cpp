/*
 * Reads Link's status, the game and menu state and, in Seasons, the room, dungeon and key count
 * from the work RAM of whichever Oracle game runs with a file loaded, and turns them into display
 * lines. It also writes cheat values back into that RAM and formats CPU registers, I/O registers
 * and hex rows of memory. debug_read_game and debug_apply_cheats both go through debug_game, so
 * without a loaded file nothing is read or written. Addresses come from a per-game table plus a
 * few shared ones, and counters are converted to and from BCD. After a cheat changes a counter,
 * the status bar's refresh bits are set.
 */
#include "gui/debug/debug_values.h"

#include <cstdarg>
#include <cstdio>

#include "core/vexl.h"
#include "gui/games/loaded_file.h"
#include "gui/settings/menu_gui_settings.h"

namespace {

// Where each game keeps the values, all in work RAM bank 0.
struct GameAddresses {
    uint16_t health, max_health;  // quarter hearts
    uint16_t rupees_low, rupees_high;
    uint16_t bombs, bomb_capacity;
    uint16_t seeds;               // five BCD counts
    uint16_t satchel_level;
    uint16_t treasures;           // one bit per item id
    uint16_t refresh;             // status bar: bits 0-3 redraw the counters
};
constexpr GameAddresses SEASONS = {0xC6A2, 0xC6A3, 0xC6A5, 0xC6A6, 0xC6AA, 0xC6AB, 0xC6B5, 0xC6AE, 0xC692, 0xCBEA};
constexpr GameAddresses AGES = {0xC6AA, 0xC6AB, 0xC6AD, 0xC6AE, 0xC6B0, 0xC6B1, 0xC6B9, 0xC6B4, 0xC69A, 0xCBE9};

// Shared by both games.
constexpr uint16_t GAME_STATE = 0xC2EE;
constexpr uint16_t OPENED_MENU = 0xCBCB;
// Seasons only.
constexpr uint16_t ACTIVE_ROOM = 0xCC4C;
constexpr uint16_t ROOM_GROUP = 0xCC49;
constexpr uint16_t DUNGEON_INDEX = 0xCC55;
constexpr uint16_t DUNGEON_KEYS = 0xC66E;  // one count per dungeon
constexpr uint8_t NO_DUNGEON = 0xFF;
// The key counts end where the inventory begins (0xC680).
constexpr int KEY_DUNGEONS = 0xC680 - DUNGEON_KEYS;

constexpr uint8_t TREASURE_BOMBS = 0x03;
constexpr uint8_t TREASURE_SATCHEL = 0x19;
constexpr uint8_t TREASURE_EMBER_SEEDS = 0x20;  // then Scent, Pegasus, Gale, Mystery
// Indexed by satchel level; level 0 gives no capacity.
constexpr int SATCHEL_CAPACITY[4] = {0, 20, 50, 99};

const GameAddresses& addresses(OracleGame game) { return game == OracleGame::ages ? AGES : SEASONS; }

// Subtracts the work RAM base, so only addresses from 0xC000 up can be passed.
uint8_t& ram(GBContext* ctx, uint16_t addr) { return ctx->wram[addr - 0xC000]; }
uint8_t ram(const GBContext* ctx, uint16_t addr) { return ctx->wram[addr - 0xC000]; }

// 0x47 reads as 47, and to_bcd(99) gives 0x99; to_bcd needs 0..99.
int from_bcd(uint8_t b) { return (b >> 4) * 10 + (b & 0x0F); }
uint8_t to_bcd(int v) { return uint8_t((v / 10) << 4 | v % 10); }

bool has_treasure(const GBContext* ctx, const GameAddresses& a, uint8_t id) {
    // Id 0x19 reads byte treasures + 3, bit 1.
    return (ram(ctx, uint16_t(a.treasures + id / 8)) >> (id % 8)) & 1;
}

int satchel_capacity(const GBContext* ctx, const GameAddresses& a) {
    const uint8_t level = ram(ctx, a.satchel_level);
    // level < 4 keeps the table index in range; without the satchel treasure the capacity is 0.
    return has_treasure(ctx, a, TREASURE_SATCHEL) && level < 4 ? SATCHEL_CAPACITY[level] : 0;
}

// Text longer than 127 characters is cut.
std::string format(const char* fmt, ...) {
    char text[128];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    return text;
}

} // namespace

// Seasons is tried first; a game counts only when its ROM runs and a file is loaded.
OracleGame debug_game(const GBContext* ctx) {
    for (OracleGame game : {OracleGame::seasons, OracleGame::ages}) {
        if (oracle_rom_is(ctx, game) && oracle_file_loaded(ctx, game)) return game;
    }
    return OracleGame::none;
}

const char* debug_no_file_message(const GBContext* ctx) {
    // Any ROM that is not Ages, including none at all, gets the Seasons wording.
    return oracle_rom_is(ctx, OracleGame::ages) ? "Game values need a loaded Oracle of Ages file."
                                                 : "Game values need a loaded Oracle of Seasons file.";
}

bool debug_read_game(const GBContext* ctx, DebugGameValues& values) {
    const OracleGame game = debug_game(ctx);
    if (game == OracleGame::none) return false;
    const GameAddresses& a = addresses(game);
    // Filled in a local copy and assigned only at the end, so `values` is left untouched when no
    // game is found.
    DebugGameValues v;
    v.game = game;
    v.game_state = ram(ctx, GAME_STATE);
    v.menu = ram(ctx, OPENED_MENU);
    v.has_rooms = game == OracleGame::seasons;
    if (v.has_rooms) {
        v.room = ram(ctx, ACTIVE_ROOM);
        v.group = ram(ctx, ROOM_GROUP);
        v.dungeon = ram(ctx, DUNGEON_INDEX);
        // The key counts cover indexes below 0xC680 - 0xC66E = 18; NO_DUNGEON (0xFF) and other
        // indexes at or above 18 read no key count.
        if (v.dungeon < KEY_DUNGEONS) v.keys = ram(ctx, uint16_t(DUNGEON_KEYS + v.dungeon));
    }
    v.health = ram(ctx, a.health);
    v.max_health = ram(ctx, a.max_health);
    // Two BCD bytes: high 0x09 and low 0x99 give 9 * 100 + 99 = 999.
    v.rupees = from_bcd(ram(ctx, a.rupees_high)) * 100 + from_bcd(ram(ctx, a.rupees_low));
    v.bombs = from_bcd(ram(ctx, a.bombs));
    v.bomb_capacity = from_bcd(ram(ctx, a.bomb_capacity));
    for (int i = 0; i < 5; ++i) v.seeds[i] = from_bcd(ram(ctx, uint16_t(a.seeds + i)));
    values = v;
    return true;
}

std::vector<std::string> debug_game_state_lines(const DebugGameValues& v) {
    std::vector<std::string> lines = {format("Game state: %02X", v.game_state), format("Menu: %02X", v.menu)};
    if (v.has_rooms) {
        lines.push_back(v.dungeon == NO_DUNGEON ? format("Room: %02X  Group: %d  Dungeon: none", v.room, v.group)
                                                : format("Room: %02X  Group: %d  Dungeon: %d", v.room, v.group,
                                                         v.dungeon));
    }
    return lines;
}

std::vector<std::string> debug_link_lines(const DebugGameValues& v) {
    std::vector<std::string> lines = {
        format("Health: %d/%d (%.2f/%.2f hearts)", v.health, v.max_health, v.health / 4.0, v.max_health / 4.0),
        format("Rupees: %d", v.rupees),
        format("Bombs: %d/%d", v.bombs, v.bomb_capacity),
        format("Seeds: Ember %d  Scent %d  Pegasus %d", v.seeds[0], v.seeds[1], v.seeds[2]),
        format("       Gale %d  Mystery %d", v.seeds[3], v.seeds[4]),
    };
    if (v.has_rooms) lines.push_back(v.keys < 0 ? std::string("Keys: none outside a dungeon") : format("Keys: %d", v.keys));
    return lines;
}

// A max health of zero gives 0 rather than a division by zero; health above max is capped at 1.
float debug_health_fraction(const DebugGameValues& v) {
    if (v.max_health <= 0) return 0.0f;
    const float f = float(v.health) / float(v.max_health);
    return f > 1.0f ? 1.0f : f;
}

// cheats is indexed by the CHEAT_ constants. put writes only bytes that differ, so `wrote` is true
// only when RAM changed.
bool debug_apply_cheats(GBContext* ctx, const uint8_t cheats[5]) {
    const OracleGame game = debug_game(ctx);
    if (game == OracleGame::none) return false;
    const GameAddresses& a = addresses(game);
    bool wrote = false;
    auto put = [&](uint16_t addr, uint8_t value) {
        if (ram(ctx, addr) == value) return;
        ram(ctx, addr) = value;
        wrote = true;
    };
    // Skipped while max health is 0.
    if (cheats[CHEAT_INVINCIBLE] && ram(ctx, a.max_health) != 0) put(a.health, ram(ctx, a.max_health));
    if (cheats[CHEAT_MAX_RUPEES]) {
        // BCD 0999 is 999 rupees.
        put(a.rupees_low, 0x99);
        put(a.rupees_high, 0x09);
    }
    // Bombs fill to the game's own capacity, and only once the bomb treasure is held.
    if (cheats[CHEAT_MAX_BOMBS] && has_treasure(ctx, a, TREASURE_BOMBS)) put(a.bombs, ram(ctx, a.bomb_capacity));
    const int capacity = satchel_capacity(ctx, a);
    if (cheats[CHEAT_MAX_SEEDS] && capacity > 0) {
        for (int i = 0; i < 5; ++i) {
            // Only seed kinds already obtained are filled, to the satchel capacity in BCD: level 2
            // gives 50, written as 0x50.
            if (has_treasure(ctx, a, uint8_t(TREASURE_EMBER_SEEDS + i))) put(uint16_t(a.seeds + i), to_bcd(capacity));
        }
    }
    // Set only after a real write, so the status bar redraws the changed counters.
    if (wrote) ram(ctx, a.refresh) |= 0x0F;
    return wrote;
}

std::vector<std::string> debug_cpu_lines(const GBContext& c) {
    return {
        format("AF=%04X  BC=%04X  DE=%04X  HL=%04X", gb_af(&c), gb_bc(&c), gb_de(&c), gb_hl(&c)),
        format("SP=%04X  PC=%04X  Bank=%d", c.sp, c.pc, c.rom_bank),
        format("Flags: Z=%d N=%d H=%d C=%d  IME=%d", c.flag_z != 0, c.flag_n != 0, c.flag_h != 0, c.flag_c != 0,
               c.ime != 0),
        format("Halted=%d  Cycles=%u", c.halted != 0, unsigned(c.cycles)),
    };
}

std::vector<std::string> debug_io_lines(const GBContext& c) {
    // Without the I/O page no lines are given.
    if (!c.io) return {};
    // The same side-effect-free read as the memory view: several registers
    // live in their device's state, not in the I/O page's bytes.
    const auto r = [&c](uint16_t addr) { return unsigned(gb_peek8(&c, addr)); };
    return {
        format("LCDC=%02X STAT=%02X SCY=%02X SCX=%02X LY=%02X", r(0xFF40), r(0xFF41), r(0xFF42), r(0xFF43), r(0xFF44)),
        format("BGP=%02X  OBP0=%02X OBP1=%02X WY=%02X  WX=%02X", r(0xFF47), r(0xFF48), r(0xFF49), r(0xFF4A), r(0xFF4B)),
        format("IE=%02X   IF=%02X   JOYP=%02X", r(0xFFFF), r(0xFF0F), r(0xFF00)),
        format("VBK=%02X  SVBK=%02X KEY1=%02X", r(0xFF4F), r(0xFF70), r(0xFF4D)),
    };
}

// Each of these pointers must be set before rows are read with gb_peek8.
bool debug_memory_readable(const GBContext* ctx) {
    return ctx && ctx->wram && ctx->vram && ctx->oam && ctx->hram && ctx->io;
}

std::string debug_memory_row(const GBContext* ctx, int row) {
    // The mask wraps any row back into the table, given that MEMORY_ROWS is a power of two.
    const int base = (row & (MEMORY_ROWS - 1)) * MEMORY_ROW_BYTES;
    // The text needs 5 characters for "XXXX:", 3 per byte, 2 for the wider middle gap and 1
    // terminator, all within this size.
    char text[8 + MEMORY_ROW_BYTES * 4];
    char* hex = text + std::snprintf(text, sizeof text, "%04X:", unsigned(base));
    char chars[MEMORY_ROW_BYTES + 1];
    for (int k = 0; k < MEMORY_ROW_BYTES; ++k) {
        const uint8_t b = gb_peek8(ctx, uint16_t(base + k));
        // Each byte adds three characters, or five at the middle byte for the wider gap; the limit
        // of 5 bounds each write together with its terminator.
        hex += std::snprintf(hex, 5, k == MEMORY_ROW_BYTES / 2 ? "  %02X" : " %02X", b);
        chars[k] = b >= 0x20 && b < 0x7F ? char(b) : '.';
    }
    chars[MEMORY_ROW_BYTES] = '\0';
    return std::string(text) + "  " + chars;
}

// Keeps an entered address within the 16-bit space 0x0000..0xFFFF.
int32_t debug_memory_clamp(int32_t addr) { return addr < 0 ? 0 : addr > 0xFFFF ? 0xFFFF : addr; }
