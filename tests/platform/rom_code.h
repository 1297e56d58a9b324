// Small colour Game Boy programs for the front end's end-to-end tests: a
// 32 KiB image with its cartridge header, code assembled into it byte by
// byte, and the file it is written to.
#pragma once

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <vector>

struct Code {
    std::vector<uint8_t>& rom;
    size_t at;
    void emit(std::initializer_list<uint8_t> bytes) {
        for (uint8_t b : bytes) rom[at++] = b;
    }
    // JR with condition opcode `op` back or forward to `target`.
    void jr(uint8_t op, size_t target) {
        const long offset = long(target) - long(at + 2);
        emit({op, uint8_t(int8_t(offset))});
    }
};

constexpr uint8_t JR = 0x18, JR_NZ = 0x20, JR_Z = 0x28;

// The header checksum over 0x134-0x14C, which the boot ROM checks.
inline void set_header_checksum(std::vector<uint8_t>& rom) {
    uint8_t sum = 0;
    for (size_t i = 0x134; i <= 0x14C; ++i) sum = uint8_t(sum - rom[i] - 1);
    rom[0x14D] = sum;
}

// A zeroed 32 KiB colour-enabled image without cartridge RAM, titled `title`
// (at most 15 characters), whose entry point jumps to 0x0150.
inline std::vector<uint8_t> colour_rom_image(const char* title) {
    std::vector<uint8_t> rom(0x8000, 0);
    Code c{rom, 0x100};
    c.emit({0x00, 0xC3, 0x50, 0x01});  // nop; jp 0x0150
    for (size_t i = 0; title[i] && i < 15; ++i) rom[0x134 + i] = uint8_t(title[i]);
    rom[0x143] = 0x80;  // colour-enabled
    rom[0x147] = 0x00;  // ROM only
    rom[0x148] = 0x00;  // 32 KiB
    rom[0x149] = 0x00;  // no cartridge RAM
    set_header_checksum(rom);
    return rom;
}

// The exit status for main: 0 when the whole image was written.
inline int write_rom_file(const char* path, const std::vector<uint8_t>& rom) {
    FILE* f = std::fopen(path, "wb");
    if (!f) {
        std::perror(path);
        return 1;
    }
    const bool ok = std::fwrite(rom.data(), 1, rom.size(), f) == rom.size();
    return std::fclose(f) == 0 && ok ? 0 : 1;
}
