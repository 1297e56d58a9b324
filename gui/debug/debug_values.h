// What the "Debug" window shows and writes, without the drawing: the text of
// its register, game and I/O lines, the memory inspector's rows and the
// cheats. Game values come from the loaded file's own variables in work RAM
// bank 0 (the ones the item editors use), for Seasons or, with the Ages
// image, Ages; nothing here reads or writes work RAM bank 1.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gui/games/game_rom.h"

struct GBContext;

// The game values of a loaded file.
struct DebugGameValues {
    OracleGame game = OracleGame::none;
    uint8_t game_state = 0;  // 2 is normal play
    uint8_t menu = 0;        // the opened menu, 0 none
    bool has_rooms = false;  // Seasons: room, group, dungeon and keys
    uint8_t room = 0;
    uint8_t group = 0;
    uint8_t dungeon = 0xFF;  // 0xFF outside a dungeon
    int health = 0;          // quarter hearts
    int max_health = 0;
    int rupees = 0;
    int bombs = 0;
    int bomb_capacity = 0;
    int seeds[5] = {};       // Ember, Scent, Pegasus, Gale, Mystery
    int keys = -1;           // small keys of the current dungeon, -1 outside one
};

// The game whose values the window shows: Seasons (or Ages) when its image
// runs and one of its files is loaded; none otherwise.
OracleGame debug_game(const GBContext* ctx);
// Shown in place of the game sections when debug_game is none.
const char* debug_no_file_message(const GBContext* ctx);

// Reads the values; false (values untouched) when debug_game is none.
bool debug_read_game(const GBContext* ctx, DebugGameValues& values);

std::vector<std::string> debug_game_state_lines(const DebugGameValues& values);
std::vector<std::string> debug_link_lines(const DebugGameValues& values);
// Health over its maximum for the bar, 0 with no maximum.
float debug_health_fraction(const DebugGameValues& values);

// The cheats ticked in `cheats` (indexed by MenuCheat) for one frame: health
// to its maximum, rupees to 999, bombs to their capacity when Bombs are owned,
// every obtained seed type to the satchel's capacity. Only bytes that differ
// are written, and then the status bar's refresh bits, so the game redraws
// its counters. Writes nothing unless debug_game names a game. Returns true
// when it wrote.
bool debug_apply_cheats(GBContext* ctx, const uint8_t cheats[5]);

std::vector<std::string> debug_cpu_lines(const GBContext& ctx);
// The I/O register summary; empty without an I/O array.
std::vector<std::string> debug_io_lines(const GBContext& ctx);

// The memory viewer: the whole address space as it is mapped now, 16 bytes
// a row, read through the core's side-effect-free peek (no I/O register
// acts on being read, no device is brought up to date).
constexpr int MEMORY_ROW_BYTES = 16;
constexpr int MEMORY_ROWS = 0x10000 / MEMORY_ROW_BYTES;
// Whether the machine has every buffer the viewer reads.
bool debug_memory_readable(const GBContext* ctx);
// Row `row` (0..MEMORY_ROWS - 1): "C000: 00 01 .. 07  08 .. 0F  ABCD...."
// with the bytes in hexadecimal, then as characters (printable ASCII, "."
// for the rest). Call only when debug_memory_readable.
std::string debug_memory_row(const GBContext* ctx, int row);
// A typed "go to" address brought into 0x0000-0xFFFF.
int32_t debug_memory_clamp(int32_t addr);
