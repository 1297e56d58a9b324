// Writes a 1 MiB Game Boy program for the Linked Game window's end-to-end
// test. It sets up work RAM the way Oracle of Seasons holds it on its
// new-game secret screen for the empty file slot 1, puts a font of 64 glyphs
// (32 bytes each) in work RAM bank 5 where the game keeps its own, and shows
// video RAM bank 1 from 0x8C00 on two lines of the screen between two black
// bars, so the glyphs a fill writes there appear in the picture. Then it
// loops without touching memory.
//
//   platform_linked_screen_rom OUT.gb
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <vector>

#include "rom_code.h"

namespace {

struct ScreenCode : Code {
    // JR NZ back to `target`.
    void jr_nz(size_t target) { jr(JR_NZ, target); }
    void ld_hl(uint16_t v) { emit({0x21, uint8_t(v), uint8_t(v >> 8)}); }
    void ld_a(uint8_t v) { emit({0x3E, v}); }
    void ldh(uint8_t reg) { emit({0xE0, reg}); }  // ldh (reg),a
    void store(uint16_t addr, uint8_t v) { emit({0x3E, v, 0xEA, uint8_t(addr), uint8_t(addr >> 8)}); }
    // b times: ld (hl+),a, then a += step.
    void fill(uint8_t count, uint8_t step) {
        emit({0x06, count});
        const size_t loop = at;
        emit({0x22});
        for (uint8_t i = 0; i < step; ++i) emit({0x3C});  // inc a
        emit({0x05});
        jr_nz(loop);
    }
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: platform_linked_screen_rom OUT.gb\n");
        return 2;
    }
    std::vector<uint8_t> rom(0x100000, 0);
    ScreenCode c{{rom, 0x100}};
    c.emit({0x00, 0xC3, 0x50, 0x01});  // nop; jp 0x0150

    const char title[] = "LINKTEST";
    for (size_t i = 0; title[i]; ++i) rom[0x134 + i] = uint8_t(title[i]);
    rom[0x143] = 0x80;  // colour-enabled
    rom[0x147] = 0x1B;  // MBC5, RAM, battery
    rom[0x148] = 0x05;  // 1 MiB
    rom[0x149] = 0x03;  // 32 KiB cartridge RAM
    set_header_checksum(rom);

    // Background palette 0: white, light grey, dark grey, black (RGB555).
    const uint16_t PALETTE = 0x0300;
    const uint16_t SHADES[4] = {0x7FFF, 0x56B5, 0x294A, 0x0000};
    for (int i = 0; i < 4; ++i) {
        rom[PALETTE + 2 * i] = uint8_t(SHADES[i]);
        rom[PALETTE + 2 * i + 1] = uint8_t(SHADES[i] >> 8);
    }

    c.at = 0x150;
    c.emit({0x31, 0xFE, 0xFF});  // ld sp,0xFFFE
    const size_t wait_vblank = c.at;
    c.emit({0xF0, 0x44, 0xFE, 0x90});  // ldh a,(LY); cp 144
    c.jr_nz(wait_vblank);
    c.emit({0xAF});  // xor a
    c.ldh(0x40);     // LCD off

    // Palette 0 through BCPS/BCPD.
    c.ld_a(0x80);
    c.ldh(0x68);
    c.ld_hl(PALETTE);
    c.emit({0x06, 0x08});
    const size_t next_colour = c.at;
    c.emit({0x2A, 0xE0, 0x69, 0x05});  // ld a,(hl+); ldh (BCPD),a; dec b
    c.jr_nz(next_colour);

    // The font: 0x800 bytes of work RAM bank 5, each byte (low address
    // nibbles swapped) xor (high address), so every glyph differs.
    c.ld_a(5);
    c.ldh(0x70);
    c.ld_hl(0xD000);
    c.emit({0x01, 0x00, 0x08});  // ld bc,0x0800
    const size_t next_font_byte = c.at;
    c.emit({0x7D, 0xCB, 0x37, 0xAC, 0x22, 0x0B, 0x78, 0xB1});  // ld a,l; swap a; xor h; ld (hl+),a; dec bc; ld a,b; or c
    c.jr_nz(next_font_byte);
    c.ld_a(1);
    c.ldh(0x70);

    // Video RAM bank 0: tile 0 blank, tile 1 black; the map's rows 3 and 6
    // are black bars, rows 4 and 5 the top and bottom halves of the 20
    // characters of the entry line (tiles 0xC0 + 2i and 0xC1 + 2i).
    c.emit({0xAF});
    c.ldh(0x4F);
    c.ld_hl(0x8000);
    c.emit({0xAF});
    c.fill(16, 0);
    c.ld_a(0xFF);
    c.fill(16, 0);
    c.ld_hl(0x9860);
    c.ld_a(1);
    c.fill(20, 0);
    c.ld_hl(0x98C0);
    c.ld_a(1);
    c.fill(20, 0);
    c.ld_hl(0x9880);
    c.ld_a(0xC0);
    c.fill(20, 2);
    c.ld_hl(0x98A0);
    c.ld_a(0xC1);
    c.fill(20, 2);
    // Video RAM bank 1: the entry line's attributes take their tiles from bank 1.
    c.ld_a(1);
    c.ldh(0x4F);
    c.ld_hl(0x9880);
    c.ld_a(0x08);
    c.fill(20, 0);
    c.ld_hl(0x98A0);
    c.ld_a(0x08);
    c.fill(20, 0);
    c.emit({0xAF});
    c.ldh(0x4F);

    // The game's secret-entry screen for a new file in slot 1.
    c.store(0xC2EE, 0);
    c.store(0xCBB3, 6);
    c.store(0xCBB4, 1);
    c.store(0xCBB7, 0x82);
    c.store(0xCBB8, 0x13);
    c.store(0xCBCB, 0);
    c.store(0xCCA2, 0);
    c.store(0xC4AB, 0);
    c.ld_a(1);
    c.ldh(0x98);

    c.ld_a(0x91);
    c.ldh(0x40);  // LCD and background on, tiles at 0x8000
    const size_t idle = c.at;
    c.emit({0x18, uint8_t(int8_t(long(idle) - long(idle + 2)))});  // jr idle
    if (c.at > PALETTE) {
        std::fprintf(stderr, "program overlaps its palette\n");
        return 1;
    }

    return write_rom_file(argv[1], rom);
}
