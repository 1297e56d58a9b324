// Writes a 1 MiB program that stands in for the game in the item editors'
// end-to-end tests (run with quarnel-dev --game seasons, or --game ages for
// the Ages file): it copies a loaded file standing still in gameplay into
// work RAM 0xC000-0xCFFF, then loops showing one of the file's bytes as the
// screen colour (white while it holds its first value, red otherwise: the
// rupee count's low byte for Seasons, the Ages treasure byte that holds the
// Harp of Ages) and opens a "text box" (0xCBA0 = 1) while A is held, so the
// editor's gate has something to refuse.
//
//   platform_seasons_file_rom OUT.gb [ages]
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "rom_code.h"

namespace {

constexpr size_t IMAGE = 0x2000;  // the work-RAM image in bank 0

void put(std::vector<uint8_t>& rom, uint16_t addr, std::initializer_list<uint8_t> bytes) {
    size_t at = IMAGE + (addr - 0xC000);
    for (uint8_t b : bytes) rom[at++] = b;
}

} // namespace

int main(int argc, char** argv) {
    const bool ages = argc == 3 && std::strcmp(argv[2], "ages") == 0;
    if (argc != 2 && !ages) {
        std::fprintf(stderr, "usage: platform_seasons_file_rom OUT.gb [ages]\n");
        return 2;
    }
    std::vector<uint8_t> rom(0x100000, 0);
    Code c{rom, 0x100};
    c.emit({0x00, 0xC3, 0x50, 0x01});  // nop; jp 0x0150
    if (ages) std::memcpy(&rom[0x134], "ZELDA NAYRU", 11);
    else std::memcpy(&rom[0x134], "ZELDA DIN", 9);
    rom[0x143] = 0x80;  // colour-enabled
    rom[0x147] = 0x19;  // MBC5, no cartridge RAM
    rom[0x148] = 0x05;  // 1 MiB
    set_header_checksum(rom);

    // The loaded file: marker, gameplay state, a sword, three hearts, 50
    // rupees, bomb capacity 10, empty ring list and ring box.
    std::memset(&rom[IMAGE + 0x5C0], 0xFF, 64);
    put(rom, 0xC2EE, {2, 1});
    put(rom, 0xCD00, {1});
    put(rom, 0xCD04, {2});
    uint8_t file_slot_addr = 0x98;        // high RAM
    uint16_t watched = 0xC6A5;            // rupees, low digits
    uint8_t watched_value = 0x50;
    if (ages) {
        put(rom, 0xC5B2, {'Z', '2', '1', '2', '1', '6', '-', '0'});
        put(rom, 0xC611, {1});
        put(rom, 0xC688, {0x05});
        put(rom, 0xC69A, {0x20});          // treasure 0x05: the sword
        put(rom, 0xC6AA, {0x0C, 0x0C});
        put(rom, 0xC6AD, {0x50, 0x00});
        put(rom, 0xC6B1, {0x10});
        put(rom, 0xC6B2, {1});
        put(rom, 0xC6C6, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
        put(rom, 0xCBE9, {0x0F});
        file_slot_addr = 0x9A;
        watched = 0xC69C;                   // treasures 0x10-0x17: the harp is 0x11
        watched_value = 0x00;
    } else {
        put(rom, 0xC5B2, {'Z', '1', '1', '2', '1', '6', '-', '0'});
        put(rom, 0xC680, {0x05});
        put(rom, 0xC692, {0x20});          // treasure 0x05: the sword
        put(rom, 0xC6A2, {0x0C, 0x0C});
        put(rom, 0xC6A5, {0x50, 0x00});
        put(rom, 0xC6AB, {0x10});
        put(rom, 0xC6AC, {1});
        put(rom, 0xC6C0, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF});
        put(rom, 0xCBEA, {0x0F});
    }

    c.at = 0x150;
    c.emit({0x21, uint8_t(IMAGE), uint8_t(IMAGE >> 8),  // ld hl,IMAGE
            0x11, 0x00, 0xC0,                           // ld de,0xC000
            0x01, 0x00, 0x10});                         // ld bc,0x1000
    const size_t copy = c.at;
    c.emit({0x2A, 0x12, 0x13, 0x0B, 0x78, 0xB1});       // ld a,(hl+); ld (de),a; inc de; dec bc; ld a,b; or c
    c.jr(JR_NZ, copy);
    c.emit({0x3E, 0x01, 0xE0, file_slot_addr,           // file slot 1
            0x3E, 0x91, 0xE0, 0x40});                   // LCD and background on

    const size_t loop = c.at;
    c.emit({0x3E, 0x80, 0xE0, 0x68,                     // BCPS: colour 0 of palette 0
            0x21, 0xFF, 0x7F,                           // ld hl,white
            0xFA, uint8_t(watched), uint8_t(watched >> 8),  // ld a,(watched)
            0xFE, watched_value});                      // cp first value
    c.emit({0x28, 0x03, 0x21, 0x1F, 0x00});             // jr z,+3; ld hl,red
    c.emit({0x7D, 0xE0, 0x69, 0x7C, 0xE0, 0x69,         // BCPD = l, h
            0x3E, 0x10, 0xE0, 0x00, 0xF0, 0x00,         // select the buttons; read them
            0xCB, 0x47});                               // bit 0,a (A, active low)
    c.jr(JR_NZ, loop);
    c.emit({0x3E, 0x01, 0xEA, 0xA0, 0xCB});             // ld (0xCBA0),1: a text box opens
    c.jr(JR, loop);

    return write_rom_file(argv[1], rom);
}
