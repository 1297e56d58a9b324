// The cartridge's bank controllers (MBC1, MBC2, MBC3 with its clock, MBC5)
// and its RAM, as the memory map sees them. Internal to the core.
#pragma once

#include "core/vexl.h"

inline bool gb_is_mbc1(uint8_t type) { return type >= 0x01 && type <= 0x03; }
inline bool gb_is_mbc2(uint8_t type) { return type == 0x05 || type == 0x06; }

// A write to 0x0000-0x7FFF: the controller's registers.
void gb_cartridge_write_register(GBContext* ctx, uint16_t addr, uint8_t value);
// 0xA000-0xBFFF: cartridge RAM, the MBC2's built-in nibbles or a clock register.
uint8_t gb_cartridge_ram_read(const GBContext* ctx, uint16_t addr);
void gb_cartridge_ram_write(GBContext* ctx, uint16_t addr, uint8_t value);

// The ROM bank an MBC1 maps at 0x0000-0x3FFF in its mode 1.
inline uint16_t gb_mbc1_zero_bank(const GBContext* ctx) {
    return uint16_t(ctx->rom_bank & (ctx->mbc1_multicart ? 0x30 : 0x60));
}

// The logo every cartridge header carries at 0x104 (the boot program checks it).
inline constexpr uint8_t GB_HEADER_LOGO[48] = {
    0xCE, 0xED, 0x66, 0x66, 0xCC, 0x0D, 0x00, 0x0B, 0x03, 0x73, 0x00, 0x83, 0x00, 0x0C, 0x00, 0x0D,
    0x00, 0x08, 0x11, 0x1F, 0x88, 0x89, 0x00, 0x0E, 0xDC, 0xCC, 0x6E, 0xE6, 0xDD, 0xDD, 0xD9, 0x99,
    0xBB, 0xBB, 0x67, 0x63, 0x6E, 0x0E, 0xEC, 0xCC, 0xDD, 0xDC, 0x99, 0x9F, 0xBB, 0xB9, 0x33, 0x3E,
};

// True for a 1 MiB MBC1 image wired as a multi-game cartridge: the bank
// register's fifth bit is not connected and the second register gives ROM
// bits 4-5. Such a cartridge holds a second game from bank 0x10 on, and that
// game's header (its logo) is how it is recognised.
bool gb_cartridge_is_mbc1_multicart(const uint8_t* rom, uint64_t size, uint8_t type);
