// A 1 MiB machine standing in for one of the two games: the header title, the
// development override that makes game checks accept it, and a loaded file
// standing still in normal gameplay, so the gate passes.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "gui/editors/game_ram.h"
#include "tests/support/test_machine.h"

// An early file: a Wooden Sword on a button, three hearts, 50 rupees, an empty
// ring list and ring box, bomb capacity 10 but no bombs yet.
inline void put_loaded_file(const OracleGameRam& ram, GBContext* ctx) {
    uint8_t* wram = ctx->wram;
    std::memset(wram, 0, WRAM0_SIZE);
    std::memcpy(&wram0_at(wram, FILE_MARKER_ADDR), ram.file_marker, 8);
    wram0_at(wram, 0xC611) = ram.game == OracleGame::ages;  // the game's own file byte
    ctx->hram[ram.file_slot - 0xFF80] = 1;
    wram0_at(wram, RAM_GAME_STATE) = 2;
    wram0_at(wram, RAM_ROOM_STATE) = 1;
    wram0_at(wram, RAM_SCROLL_MODE) = 2;
    wram0_at(wram, RAM_SCROLL_STATE) = 1;

    std::memset(&wram0_at(wram, RAM_RING_LIST), 0xFF, RING_LIST_SIZE);
    std::memset(&wram0_at(wram, ram.ring_box), 0xFF, RING_BOX_SLOTS);
    wram0_at(wram, ram.equipped_ring) = 0xFF;
    wram0_at(wram, ram.inventory) = 0x05;  // sword
    set_treasure(ram, wram, 0x05, true);
    wram0_at(wram, ram.game == OracleGame::seasons ? 0xC6AC : 0xC6B2) = 1;  // sword level
    wram0_at(wram, ram.max_health) = 0x0C;
    wram0_at(wram, ram.health) = 0x0C;
    wram0_at(wram, ram.rupees) = 0x50;
    wram0_at(wram, ram.bomb_capacity) = 0x10;
}

struct LoadedGame {
    const OracleGameRam& ram;
    std::vector<uint8_t> rom;
    TestMachine machine;

    explicit LoadedGame(const OracleGameRam& game_ram)
        : ram(game_ram),
          rom(make_rom({.cart_type = 0x1B, .ram_size_code = 0x03, .size = ORACLE_ROM_SIZE,
                        .title = game_ram.rom_title})),
          machine(rom) {
        oracle_set_game_override(ram.game);
        put_loaded_file(ram, machine.ctx);
    }
    ~LoadedGame() { oracle_set_game_override(OracleGame::none); }
    LoadedGame(const LoadedGame&) = delete;
    LoadedGame& operator=(const LoadedGame&) = delete;

    GBContext* ctx() const { return machine.ctx; }
    uint8_t& at(uint16_t addr) const { return addr >= 0xFF80 ? ctx()->hram[addr - 0xFF80] : wram0_at(ctx()->wram, addr); }
};
