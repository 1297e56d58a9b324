// A machine's memory buffers for the game tools' tests: a 1 MiB image (any
// content; the tests name the game with oracle_set_game_override), work RAM,
// video RAM, high RAM, OAM, cartridge RAM and the I/O registers, every byte filled
// with a pattern so that a test can see exactly which bytes a tool wrote.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "core/vexl.h"
#include "gui/games/game_rom.h"
#include "gui/games/loaded_file.h"

struct GameMemory {
    std::vector<uint8_t> rom = std::vector<uint8_t>(ORACLE_ROM_SIZE);
    std::vector<uint8_t> wram = pattern(GB_WRAM_SIZE, 1);
    std::vector<uint8_t> vram = pattern(GB_VRAM_SIZE, 2);
    std::vector<uint8_t> hram = pattern(GB_HRAM_SIZE, 3);
    std::vector<uint8_t> eram = pattern(0x8000, 4);
    std::vector<uint8_t> io = pattern(GB_IO_SIZE, 5);
    std::vector<uint8_t> oam = pattern(GB_OAM_SIZE, 6);
    GBContext ctx{};

    GameMemory() {
        ctx.rom = rom.data();
        ctx.rom_size = rom.size();
        ctx.wram = wram.data();
        ctx.vram = vram.data();
        ctx.hram = hram.data();
        ctx.eram = eram.data();
        ctx.eram_size = eram.size();
        ctx.io = io.data();
        ctx.oam = oam.data();
    }
    GameMemory(const GameMemory&) = delete;

    static std::vector<uint8_t> pattern(size_t size, unsigned seed) {
        std::vector<uint8_t> bytes(size);
        uint32_t x = 0x9E3779B9u * seed;
        for (uint8_t& b : bytes) {
            x = x * 1664525u + 1013904223u;
            b = uint8_t(x >> 24);
        }
        return bytes;
    }

    // Work RAM bank 0 (0xC000-0xCFFF), or bank `bank` from 0xD000.
    uint8_t& w(uint16_t addr, unsigned bank = 1) {
        return addr < 0xD000 ? wram[addr - 0xC000] : wram[bank * 0x1000 + (addr - 0xD000)];
    }
    uint8_t& h(uint16_t addr) { return hram[addr - 0xFF80]; }

    // A loaded file of `game` with slot `slot`: marker, 0xC611 and the slot byte.
    void load_file(OracleGame game, uint8_t slot = 0) {
        const bool ages = game == OracleGame::ages;
        std::memcpy(&w(FILE_MARKER_ADDR), ages ? AGES_FILE_MARKER : SEASONS_FILE_MARKER, 8);
        w(0xC611) = ages ? 1 : 0;
        h(ages ? AGES_FILE_SLOT_ADDR : SEASONS_FILE_SLOT_ADDR) = slot;
    }
};

// Names the game of every 1 MiB image for the test's lifetime.
struct GameOverride {
    explicit GameOverride(OracleGame game) { oracle_set_game_override(game); }
    ~GameOverride() { oracle_set_game_override(OracleGame::none); }
};
