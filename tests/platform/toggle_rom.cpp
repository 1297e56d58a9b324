// Writes a 32 KiB Game Boy program for the front end's end-to-end tests whose
// picture depends on state the player can change and a save state restores:
// it fills the screen with one patterned tile in four greys, and each press
// of A flips background palette 0 between those greys and all black. The
// palette memory is part of the picture unit's record, the flag that says
// which one is shown lives in high RAM.
//
//   platform_toggle_rom OUT.gb
#include "rom_code.h"

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: platform_toggle_rom OUT.gb\n");
        return 2;
    }
    std::vector<uint8_t> rom = colour_rom_image("SLOTTEST");
    Code c{rom, 0x150};

    // Background palette 0 (colour numbers 0-3) as RGB555 words: four greys
    // from white to black, or all black.
    const uint16_t NORMAL = 0x0200, BLACK = 0x0208, WRITE_PALETTE = 0x0400;
    const uint16_t SHADES[4] = {0x7FFF, 0x56B5, 0x294A, 0x0000};
    for (int i = 0; i < 4; ++i) {
        rom[NORMAL + 2 * i] = uint8_t(SHADES[i]);
        rom[NORMAL + 2 * i + 1] = uint8_t(SHADES[i] >> 8);
    }
    const uint8_t CALL_WRITE_PALETTE[] = {0xCD, uint8_t(WRITE_PALETTE), uint8_t(WRITE_PALETTE >> 8)};

    // write_palette: the 8 bytes at HL into palette 0 through BCPS/BCPD.
    c.at = WRITE_PALETTE;
    c.emit({0x3E, 0x80, 0xE0, 0x68, 0x06, 0x08});  // ld a,0x80; ldh (BCPS),a; ld b,8
    const size_t next_byte = c.at;
    c.emit({0x2A, 0xE0, 0x69, 0x05});  // ld a,(hl+); ldh (BCPD),a; dec b
    c.jr(JR_NZ, next_byte);
    c.emit({0xC9});  // ret

    c.at = 0x150;
    c.emit({0x31, 0xFE, 0xFF});  // ld sp,0xFFFE
    // Video RAM and palettes are written in VBlank or with the LCD off.
    const size_t wait_vblank = c.at;
    c.emit({0xF0, 0x44, 0xFE, 0x90});  // ldh a,(LY); cp 144
    c.jr(JR_NZ, wait_vblank);
    c.emit({0xAF, 0xE0, 0x40});  // xor a; ldh (LCDC),a
    // Tile 0: rows 0-3 colours 0,0,2,2,3,3,1,1; rows 4-7 colours 3,3,1,1,0,0,2,2.
    // The tile map and its attributes are all zeros already, so the whole
    // screen shows tile 0 in palette 0.
    c.emit({0x21, 0x00, 0x80});  // ld hl,0x8000
    for (int half = 0; half < 2; ++half) {
        const uint8_t lo = half ? 0xF0 : 0x0F, hi = half ? 0xC3 : 0x3C;
        c.emit({0x06, 0x04});  // ld b,4
        const size_t row = c.at;
        c.emit({0x3E, lo, 0x22, 0x3E, hi, 0x22, 0x05});  // ld a,lo; ld (hl+),a; ld a,hi; ld (hl+),a; dec b
        c.jr(JR_NZ, row);
    }
    c.emit({0xAF, 0xE0, 0x80});  // xor a; ldh (0xFF80),a: the shown palette, 0 normal
    c.emit({0x21, uint8_t(NORMAL), uint8_t(NORMAL >> 8)});  // ld hl,NORMAL
    c.emit({CALL_WRITE_PALETTE[0], CALL_WRITE_PALETTE[1], CALL_WRITE_PALETTE[2]});
    c.emit({0x3E, 0x91, 0xE0, 0x40});  // ld a,0x91; ldh (LCDC),a: LCD and background on, tiles at 0x8000

    // Each press of A (bit 0 falling with the buttons selected) flips the palette.
    const size_t wait_press = c.at;
    c.emit({0x3E, 0x10, 0xE0, 0x00});  // ld a,0x10; ldh (P1),a
    c.emit({0xF0, 0x00, 0xCB, 0x47});  // ldh a,(P1); bit 0,a
    c.jr(JR_NZ, wait_press);
    c.emit({0xF0, 0x80, 0xEE, 0x01, 0xE0, 0x80});  // ldh a,(0xFF80); xor 1; ldh (0xFF80),a
    c.emit({0x21, uint8_t(NORMAL), uint8_t(NORMAL >> 8)});  // ld hl,NORMAL
    c.emit({0xB7, 0x28, 0x03});  // or a; jr z,+3
    c.emit({0x21, uint8_t(BLACK), uint8_t(BLACK >> 8)});  // ld hl,BLACK
    const size_t wait_vblank2 = c.at;
    c.emit({0xF0, 0x44, 0xFE, 0x90});  // ldh a,(LY); cp 144
    c.jr(JR_NZ, wait_vblank2);
    c.emit({CALL_WRITE_PALETTE[0], CALL_WRITE_PALETTE[1], CALL_WRITE_PALETTE[2]});
    const size_t wait_release = c.at;
    c.emit({0xF0, 0x00, 0xCB, 0x47});  // ldh a,(P1); bit 0,a
    c.jr(JR_Z, wait_release);
    c.jr(JR, wait_press);
    if (c.at > NORMAL) {
        std::fprintf(stderr, "program overlaps its palette tables\n");
        return 1;
    }

    return write_rom_file(argv[1], rom);
}
