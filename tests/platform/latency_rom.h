// The latency test programs: the whole picture is white, and black while
// the A button was down when the program last read it, `lag` frames back.
// Like a game, the program does its work once per frame at the start of
// VBlank: it first shows the state it read `lag` frames ago (writing
// background colour 0, which fills the empty screen), then reads the pad.
// With lag 1 a press read at one VBlank shows in the picture drawn after the
// next one, the frame after the read; with lag 2 one frame later still.
// The player runs a frame, then reads its input, then presents: a press
// first read after frame n is read by the program in frame n + 1 and
// presented in frame n + 1 + lag, or `run-ahead` frames sooner.
#pragma once

#include "rom_code.h"

#include <vector>

inline std::vector<uint8_t> latency_rom_image(int lag) {
    std::vector<uint8_t> rom = colour_rom_image(lag == 1 ? "LATENCY1" : "LATENCY2");
    Code c{rom, 0x150};
    constexpr uint8_t LY = 0x44, LCDC = 0x40, BCPS = 0x68, BCPD = 0x69, P1 = 0x00;
    // High RAM 0xFF80: A as read this frame (1 = down); 0xFF81: a frame older.
    const uint8_t shown = lag == 1 ? 0x80 : 0x81;
    c.emit({0x31, 0xFE, 0xFF});              // ld sp,0xFFFE
    c.emit({0xAF, 0xE0, 0x80, 0xE0, 0x81});  // xor a; ldh (0xFF80),a; ldh (0xFF81),a
    c.emit({0x3E, 0x91, 0xE0, LCDC});        // LCD and background on; tiles and map all zero
    const size_t frame = c.at;
    c.emit({0xF0, LY, 0xFE, 0x90});  // ldh a,(LY); cp 144
    c.jr(JR_NZ, frame);
    c.emit({0x3E, 0x80, 0xE0, BCPS});  // colour 0 of palette 0, auto-increment
    c.emit({0xF0, shown, 0xB7});       // ldh a,(shown); or a
    c.emit({0x3E, 0xFF, 0x28, 0x01, 0xAF, 0xE0, BCPD});  // ld a,0xFF; jr z,+1; xor a; ldh (BCPD),a: low byte
    c.emit({0xE6, 0x7F, 0xE0, BCPD});                    // and 0x7F; ldh (BCPD),a: white 0x7FFF or black 0
    c.emit({0xF0, 0x80, 0xE0, 0x81});                    // the read of this frame grows a frame older
    c.emit({0x3E, 0x10, 0xE0, P1, 0xF0, P1});            // select the buttons; ldh a,(P1)
    c.emit({0x2F, 0xE6, 0x01, 0xE0, 0x80});              // cpl; and 1; ldh (0xFF80),a: A down
    const size_t vblank = c.at;
    c.emit({0xF0, LY, 0xFE, 0x90});  // ldh a,(LY); cp 144
    c.jr(0x30, vblank);              // jr nc: still in VBlank
    c.jr(JR, frame);
    set_header_checksum(rom);
    return rom;
}
