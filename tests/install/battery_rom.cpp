// Writes a 32 KiB colour Game Boy program on an MBC5 cartridge with 8 KiB of
// battery-backed RAM: it adds one to the first byte of that RAM and locks the
// RAM again (when the player saves it), then shows a blank screen. Each run
// of the player on it therefore leaves a ".sav" file one higher.
//
//   install_battery_rom OUT.gb
#include "tests/platform/rom_code.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: install_battery_rom OUT.gb\n");
        return 2;
    }
    std::vector<uint8_t> rom = colour_rom_image("BATTERYTEST");
    rom[0x147] = 0x1B;  // MBC5 + RAM + battery
    rom[0x149] = 0x02;  // 8 KiB of cartridge RAM
    set_header_checksum(rom);
    Code c{rom, 0x150};
    c.emit({0x3E, 0x0A, 0xEA, 0x00, 0x00});  // ld a,0x0A; ld (0x0000),a: RAM on
    c.emit({0xFA, 0x00, 0xA0, 0x3C});        // ld a,(0xA000); inc a
    c.emit({0xEA, 0x00, 0xA0});              // ld (0xA000),a
    c.emit({0xAF, 0xEA, 0x00, 0x00});        // xor a; ld (0x0000),a: RAM off, saved
    c.emit({0x3E, 0x91, 0xE0, 0x40});        // ld a,0x91; ldh (LCDC),a: display on
    c.jr(JR, c.at);                          // jr -2
    return write_rom_file(argv[1], rom);
}
