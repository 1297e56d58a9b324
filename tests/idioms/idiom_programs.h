// Small colour Game Boy programs, each doing one thing the way the game does
// it (its start-up speed switch, its bank juggling in interrupt handlers, its
// VRAM and OAM transfers, its serial polling, its nested interrupts, its
// joypad and cartridge writes) and checking the outcome itself. A program
// ends with LD B,B: B, C, D, E, H, L = 3, 5, 8, 13, 21, 34 when every check
// held, all 0x42 (with A = the number of the failed check) otherwise.
#pragma once

#include <cstdint>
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
