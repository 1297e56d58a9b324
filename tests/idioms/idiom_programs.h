// Small colour Game Boy programs, each doing one thing the way the game does
// it (its start-up speed switch, its bank juggling in interrupt handlers, its
// VRAM and OAM transfers, its serial polling, its nested interrupts, its
// joypad and cartridge writes) and checking the outcome itself. A program
// ends with LD B,B: B, C, D, E, H, L = 3, 5, 8, 13, 21, 34 when every check
// held, all 0x42 (with A = the number of the failed check) otherwise.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct IdiomProgram {
    const char* name;  // also the ROM file's name, without ".gbc"
    std::vector<uint8_t> (*build)();
};

// Every self-checking program.
const std::vector<IdiomProgram>& idiom_programs();

// A program that draws a still picture of background tiles and objects for a
// test that looks at the frame: see test_tile_priority.cpp for what is where.
std::vector<uint8_t> tile_priority_program();

// The window as a 2-pixel strip at the right edge (WX = 0xA5, WY = 8), kept
// through an LY = 15 split that waits for HBlank, then closed from an LY =
// 0x40 interrupt by WY = WX = 0xC7 without waiting: window tile rows are
// coloured by row (palette 1: red, green, blue, black for rows 0-3, 4-7).
// See test_pirate_window.cpp.
std::vector<uint8_t> pirate_window_program();

// The status-bar split: the top rows are the window (WY = 0, WX = 7, map
// 0x9C00, all colour 1), LCDC = 0xEF; at LY = `split_line` (STAT 0x40) the
// handler polls STAT until HBlank, then writes LCDC = 0xE7, SCY = 4, SCX =
// 0, WY = WX = LYC = 0xC7, so the rest comes from the background map 0x9800
// (map rows alternately colour 2 and 3). Optionally ten objects on the split
// line lengthen its drawing. With a `second_split` line, the first split
// keeps the window as the right half (WX = 0x57, LYC = `second_split`), and
// at that line the handler polls for HBlank again and writes LCDC = 0xA7:
// the window's map becomes 0x9800 while it shows. See test_status_split.cpp.
std::vector<uint8_t> status_split_program(uint8_t split_line, bool objects_on_split_line, uint8_t second_split = 0);

// Per-line scroll tables in double speed: from the LY = LYC interrupt the
// handler writes `scroll` (SCX or SCY) = 8 * (LY & 3) (whole tiles) and sets
// LYC = LY + 1, after `delay_nops` NOPs (2 dots each), with the main program
// halted or busy in long instructions. Map cell (row r, column c) shows
// colour (r + c) & 3, so either scroll moves the colours by whole tiles. See
// test_scroll_table.cpp.
enum class Scroll { X, Y };
std::vector<uint8_t> scroll_table_program(Scroll scroll, uint8_t delay_nops, bool busy_main);
// The delays the pictures are looked at with: from a write before the
// drawing period (the whole line new) through it to one after it (the
// whole line keeps the previous line's value).
inline constexpr uint8_t SCROLL_TABLE_DELAYS[] = {0, 16, 24, 32, 40, 48, 64, 80, 96};

// Every picture program above under a name of its own (the ROM file's), in
// the variants the tests look at, for writing out and running elsewhere.
struct IdiomPicture {
    std::string name;  // also the ROM file's name, without ".gbc"
    std::function<std::vector<uint8_t>()> build;
};
std::vector<IdiomPicture> idiom_pictures();
