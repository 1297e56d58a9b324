// Writes a 32 KiB colour Game Boy program for the asset viewer's end-to-end
// test: both video RAM banks full of tiles, both tile maps with attributes
// (palettes, banks, flips), all eight palettes of both colour RAMs, forty
// 8 x 16 sprites with every attribute, the window on, SCX 200 so the
// visible screen wraps past the map's right edge, signed tile addressing,
// and a steady 1024 Hz square wave on the second sound channel.
//
//   platform_asset_rom OUT.gb
#include "rom_code.h"

#include <cstdio>

namespace {

void ldh(Code& c, uint8_t port, uint8_t value) { c.emit({0x3E, value, 0xE0, port}); }  // ld a,value; ldh (port),a

// Copies `length` bytes from `from` in the image to `to` through the copy
// routine (HL source, DE destination, BC count).
void copy(Code& c, uint16_t from, uint16_t to, uint16_t length, uint16_t routine) {
    c.emit({0x21, uint8_t(from), uint8_t(from >> 8), 0x11, uint8_t(to), uint8_t(to >> 8)});
    c.emit({0x01, uint8_t(length), uint8_t(length >> 8), 0xCD, uint8_t(routine), uint8_t(routine >> 8)});
}

// Streams `length` bytes from `from` into a palette data port after setting
// its index port to 0 with auto-increment.
void palette(Code& c, uint16_t from, uint8_t index_port, uint8_t length) {
    ldh(c, index_port, 0x80);
    c.emit({0x21, uint8_t(from), uint8_t(from >> 8), 0x06, length});  // ld hl,from; ld b,length
    const size_t loop = c.at;
    c.emit({0x2A, 0xE0, uint8_t(index_port + 1), 0x05});  // ld a,(hl+); ldh (data),a; dec b
    c.jr(JR_NZ, loop);
}

// Where the data lives in the image.
constexpr uint16_t COPY = 0x0300, TILES0 = 0x1000, TILES1 = 0x2800, MAPS = 0x4000, ATTRS = 0x4800,
                   BG_PALETTES = 0x5000, OBJ_PALETTES = 0x5040, SPRITES = 0x5080;

void put_word(std::vector<uint8_t>& rom, size_t at, uint16_t v) {
    rom[at] = uint8_t(v);
    rom[at + 1] = uint8_t(v >> 8);
}

void fill_data(std::vector<uint8_t>& rom) {
    // Tiles: the first four of bank 0 solid in colours 0-3, then a framed
    // cross, then framed tiles with their number in bars; bank 1 stripes.
    for (int t = 0; t < 384; ++t) {
        for (int r = 0; r < 8; ++r) {
            uint8_t lo, hi;
            if (t < 4) {
                lo = (t & 1) ? 0xFF : 0x00;
                hi = (t & 2) ? 0xFF : 0x00;
            } else if (t == 4) {
                lo = (r == 0 || r == 7) ? 0xFF : uint8_t(0x81 | (0x80 >> r) | (0x01 << r));
                hi = uint8_t(0x80 >> r);
            } else if (r == 0 || r == 7) {
                lo = hi = 0xFF;
            } else {
                // A frame in colour 3 around bars that spell the tile number.
                lo = uint8_t(0x81 | (((t >> (r - 1)) & 1) ? (0x7E & (0xF0 >> (r & 1) * 2)) : 0));
                hi = uint8_t(0x81 | (((t >> (r + 2)) & 1) ? 0x3C : 0));
            }
            rom[TILES0 + t * 16 + r * 2] = lo;
            rom[TILES0 + t * 16 + r * 2 + 1] = hi;
            rom[TILES1 + t * 16 + r * 2] = uint8_t(0xF0 >> (r & 3));
            rom[TILES1 + t * 16 + r * 2 + 1] = uint8_t(t + r);
        }
    }
    // Background map (0x9800) and window map (0x9C00) with their attributes.
    for (int cell = 0; cell < 1024; ++cell) {
        const int c = cell % 32, r = cell / 32;
        rom[MAPS + cell] = uint8_t(c * 7 + r * 3);
        rom[ATTRS + cell] = uint8_t(((c / 4) & 7) | (((r / 4) & 1) << 3) | ((c + r) % 5 == 0 ? 0x20 : 0) |
                                    ((c + r) % 7 == 0 ? 0x40 : 0));
        rom[MAPS + 1024 + cell] = uint8_t(c + r * 32);
        rom[ATTRS + 1024 + cell] = uint8_t(7 - (r & 7));
    }
    // 32 colours in each colour RAM, each distinct.
    for (int e = 0; e < 32; ++e) {
        put_word(rom, BG_PALETTES + e * 2, uint16_t(((e * 5) & 31) | ((e * 11) & 31) << 5 | ((31 - e) & 31) << 10));
        put_word(rom, OBJ_PALETTES + e * 2, uint16_t((31 - e) | ((e * 3) & 31) << 5 | ((e * 7) & 31) << 10));
    }
    // Forty sprites on a grid, every attribute bit in use; sprite 0 has 0x28.
    for (int i = 0; i < 40; ++i) {
        uint8_t* s = &rom[SPRITES + i * 4];
        s[0] = uint8_t(16 + 4 + (i / 8) * 26);
        s[1] = uint8_t(8 + 4 + (i % 8) * 19);
        s[2] = uint8_t(5 + i * 3);
        s[3] = uint8_t((i & 7) | (i & 8) | (i % 3 == 0 ? 0x20 : 0) | (i % 4 == 1 ? 0x40 : 0) | (i % 5 == 4 ? 0x80 : 0));
    }
    rom[SPRITES + 3] = 0x28;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: platform_asset_rom OUT.gb\n");
        return 2;
    }
    std::vector<uint8_t> rom = colour_rom_image("ASSETTEST");
    Code c{rom, COPY};
    fill_data(rom);

    // copy: ld a,(hl+); ld (de),a; inc de; dec bc; ld a,b; or c; jr nz,copy; ret
    c.emit({0x2A, 0x12, 0x13, 0x0B, 0x78, 0xB1, 0x20, 0xF8, 0xC9});

    c.at = 0x150;
    c.emit({0x31, 0xFE, 0xFF});  // ld sp,0xFFFE
    const size_t wait_vblank = c.at;
    c.emit({0xF0, 0x44, 0xFE, 0x90});  // ldh a,(LY); cp 144
    c.jr(JR_NZ, wait_vblank);
    ldh(c, 0x40, 0x00);  // LCD off: video RAM, OAM and palettes are free
    ldh(c, 0x4F, 0);     // VBK: bank 0
    copy(c, TILES0, 0x8000, 0x1800, COPY);
    copy(c, MAPS, 0x9800, 0x0800, COPY);
    ldh(c, 0x4F, 1);
    copy(c, TILES1, 0x8000, 0x1800, COPY);
    copy(c, ATTRS, 0x9800, 0x0800, COPY);
    ldh(c, 0x4F, 0);
    palette(c, BG_PALETTES, 0x68, 64);
    palette(c, OBJ_PALETTES, 0x6A, 64);
    copy(c, SPRITES, 0xFE00, 160, COPY);
    ldh(c, 0x43, 200);  // SCX
    ldh(c, 0x42, 16);   // SCY
    ldh(c, 0x4A, 100);  // WY
    ldh(c, 0x4B, 87);   // WX
    ldh(c, 0x47, 0xE4);  // BGP, OBP0, OBP1 for the monochrome palette view
    ldh(c, 0x48, 0xD2);
    ldh(c, 0x49, 0x1B);
    // Sound: on, full volume to both sides, channel 2 at a 50 % duty and
    // frequency 131072 / (2048 - 1920) = 1024 Hz, no envelope, no length.
    ldh(c, 0x26, 0x80);
    ldh(c, 0x24, 0x77);
    ldh(c, 0x25, 0xFF);
    ldh(c, 0x16, 0x80);
    ldh(c, 0x17, 0xF0);
    ldh(c, 0x18, uint8_t(1920 & 0xFF));
    ldh(c, 0x19, uint8_t(0x80 | (1920 >> 8)));
    // LCD on: window map 0x9C00, window on, signed tiles, background map
    // 0x9800, 8 x 16 sprites, sprites and background on.
    ldh(c, 0x40, 0xE7);
    c.jr(JR, c.at);  // stay here
    if (c.at > COPY) {
        std::fprintf(stderr, "program overlaps its copy routine\n");
        return 1;
    }

    return write_rom_file(argv[1], rom);
}
