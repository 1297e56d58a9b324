// A small program that behaves like the games' item code at their bank-6
// addresses: a main loop that reads the joypad into the held and newly-
// pressed bytes, calls the per-button item routine for B from the entry
// point's call site, and updates the item objects. The routine reads the B
// item and the button byte at the read points and starts an object in the
// first free slot, storing its button byte at the write point; an object
// reads the held byte at the object read point every frame and ends (its
// slot cleared) when its button is released. Each pass through the button
// check counts a use at 0xC100 + item.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "platform/extra_items/extra_item_tables.h"
#include "tests/support/test_machine.h"

namespace extra_test {

struct RamWrite {
    uint16_t address;
    uint8_t value;
};

constexpr uint16_t USE_COUNTERS = 0xC100;
constexpr uint16_t MAIN_LOOP = 0x4100;
constexpr uint16_t OBJECT_LOOP = 0x4180;

class ProgramImage {
public:
    explicit ProgramImage(std::vector<uint8_t>& rom) : rom_(rom) {}
    // Code at a bank-6 address (0x4000-0x7FFF).
    void bank6(uint16_t address, std::initializer_list<uint8_t> bytes) { put(0x18000 + (address - 0x4000), bytes); }
    void bank0(uint16_t address, std::initializer_list<uint8_t> bytes) { put(address, bytes); }

private:
    void put(size_t offset, std::initializer_list<uint8_t> bytes) {
        for (uint8_t b : bytes) rom_.at(offset++) = b;
    }
    std::vector<uint8_t>& rom_;
};

inline uint8_t lo(uint16_t v) { return uint8_t(v & 0xFF); }
inline uint8_t hi(uint16_t v) { return uint8_t(v >> 8); }

// The RAM of a loaded file in plain play owning `items` (id, level).
inline std::vector<RamWrite> loaded_file_writes(const ExtraGameTable& g,
                                                std::initializer_list<std::pair<int, uint8_t>> items) {
    std::vector<RamWrite> out{{g.file_state_hram, 1}, {FILE_SLOT_ADDRESS, g.file_slot_value}};
    for (int i = 0; i < FILE_MARKER_SIZE; ++i)
        out.push_back({uint16_t(FILE_MARKER_ADDRESS + i), uint8_t(g.file_marker[i])});
    for (int i = 0; i < g.gate_count; ++i) out.push_back({g.gate[i].address, g.gate[i].value});
    uint8_t bits[4] = {};
    for (auto [id, level] : items) {
        bits[id / 8] |= uint8_t(1u << (id % 8));
        if (const uint16_t at = extra_level_address(g, id)) out.push_back({at, level});
    }
    for (int i = 0; i < 4; ++i) out.push_back({uint16_t(g.owned_bits + i), bits[i]});
    return out;
}

// A 1 MiB MBC5 image running the item code of `g`'s column; `init` is
// written to RAM once at start.
inline std::vector<uint8_t> item_program_rom(const ExtraGameTable& g, const std::vector<RamWrite>& init = {}) {
    RomSpec spec;
    spec.cart_type = 0x19;
    spec.size = ORACLE_ROM_SIZE;
    spec.title = "ITEMCODE";
    std::vector<uint8_t> rom = make_rom(spec);
    ProgramImage p(rom);

    // Start: stack, ROM bank 6, work RAM bank 1, the LCD on, the RAM set-up.
    p.bank0(0x0100, {0x00, 0xC3, 0x50, 0x01});
    p.bank0(0x0150, {0x31, 0xF0, 0xDF, 0x3E, 0x06, 0xEA, 0x00, 0x20, 0x3E, 0x01, 0xE0, 0x70, 0x3E, 0x91, 0xE0, 0x40});
    uint16_t at = 0x0160;
    for (const RamWrite& w : init) {
        if (w.address >= 0xFF80) {
            p.bank0(at, {0x3E, w.value, 0xE0, lo(w.address)});  // LD A,n; LDH (n),A
            at = uint16_t(at + 4);
        } else {
            p.bank0(at, {0x3E, w.value, 0xEA, lo(w.address), hi(w.address)});  // LD A,n; LD (nn),A
            at = uint16_t(at + 5);
        }
    }
    p.bank0(at, {0xC3, lo(MAIN_LOOP), hi(MAIN_LOOP)});

    // Main loop: buttons into the held and newly-pressed bytes, then the B call.
    const uint16_t call_site = uint16_t(g.entry_point - 5);
    p.bank6(MAIN_LOOP, {0x3E, 0x10, 0xE0, 0x00, 0xF0, 0x00, 0x2F, 0xE6, 0x0F, 0x47,  // held buttons in B
                        0xFA, lo(g.held), hi(g.held), 0x2F, 0xA0,                     // new = B & ~old held
                        0xEA, lo(g.newly), hi(g.newly), 0x78, 0xEA, lo(g.held), hi(g.held),
                        0xC3, lo(call_site), hi(call_site)});
    // LD D,2; CALL routine; then at the entry point: JP to the object loop.
    p.bank6(call_site, {0x16, 0x02, 0xCD, lo(g.item_routine), hi(g.item_routine), 0xC3, lo(OBJECT_LOOP),
                        hi(OBJECT_LOOP)});

    // The routine: E = B item; HL = held for Shield and Power Bracelet, else new.
    const uint16_t r = g.item_routine;
    const uint16_t br = g.button_read[0];
    p.bank6(r, {0x21, lo(g.b_item), hi(g.b_item), 0x7E, 0x5F, 0xB7, 0xC8,  // LD HL,b; LD A,(HL); LD E,A; OR A; RET Z
                0x21, lo(g.newly), hi(g.newly), 0xFE, 0x01, 0x20, 0x03, 0x21, lo(g.held), hi(g.held),
                0xFE, 0x16, 0x20, 0x03, 0x21, lo(g.held), hi(g.held), 0xC3, lo(br), hi(br)});
    const uint16_t write_call = g.button_write[0];
    p.bank6(br, {0x7E, 0xA2, 0xC8,                    // LD A,(HL); AND D; RET Z
                 0x26, hi(USE_COUNTERS), 0x6B, 0x34,  // count the use at 0xC100 + E
                 0x26, 0xD2,                          // LD H,0xD2
                 0x2E, 0x00, 0x7E, 0xB7, 0x28, 0x0B,  // loop: LD L,0; LD A,(HL); OR A; JR Z,found
                 0x2C, 0x7E, 0xBB, 0xC8,              // INC L; LD A,(HL); CP E; RET Z (already acting)
                 0x24, 0x7C, 0xFE, 0xD6, 0x20, 0xF0,  // INC H; LD A,H; CP 0xD6; JR NZ,loop
                 0xC9,                                // no free slot
                 0x36, 0x01, 0x2C, 0x73, 0x2C, 0x2C,  // found: in use, item, L = 3
                 0xCD, lo(write_call), hi(write_call), 0xC9});
    p.bank6(write_call, {0x72, 0x2C, 0x36, 0x00, 0xC9});  // LD (HL),D; INC L; LD (HL),0; RET

    // Objects: for each slot in use, D = slot, HL = its button byte.
    const uint16_t o = g.object_read[0];
    p.bank6(OBJECT_LOOP, {0x16, 0xD2, 0x62, 0x2E, 0x00, 0x7E, 0xB7, 0x28, 0x05, 0x2E, 0x03, 0xCD, lo(o), hi(o),
                          0x14, 0x7A, 0xFE, 0xD6, 0x20, 0xEE,
                          0xF0, 0x44, 0xFE, 0x90, 0x20, 0xFA,  // wait for line 144
                          0xF0, 0x44, 0xFE, 0x90, 0x28, 0xFA,  // and for its end
                          0xC3, lo(MAIN_LOOP), hi(MAIN_LOOP)});
    // LD A,(held); AND (HL); RET NZ; else clear bytes 0-4 of the slot.
    p.bank6(o, {0xFA, lo(g.held), hi(g.held), 0xA6, 0xC0, 0x2E, 0x00, 0xAF, 0x22, 0x22, 0x22, 0x22, 0x22, 0xC9});

    // The header checksum, so that the development player takes the image.
    uint8_t sum = 0;
    for (size_t i = 0x134; i <= 0x14C; ++i) sum = uint8_t(sum - rom[i] - 1);
    rom[0x14D] = sum;
    return rom;
}

}  // namespace extra_test
