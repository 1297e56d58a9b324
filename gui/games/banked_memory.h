// Bounded access to one of the machine's memory buffers by Game Boy bank and
// address. The game tools read and write work RAM, video RAM and cartridge
// RAM straight through the buffers; every offset goes through `span`, so a
// short or damaged buffer (a cartridge RAM smaller than the game expects) is
// never read or written out of range.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/vexl.h"

struct BankedMemory {
    uint8_t* data = nullptr;
    size_t size = 0;

    // The `count` bytes at `offset`, or null when any of them lies outside.
    uint8_t* span(size_t offset, size_t count) const {
        return data && offset <= size && count <= size - offset ? data + offset : nullptr;
    }
};

inline BankedMemory wram_memory(const GBContext* ctx) { return {ctx ? ctx->wram : nullptr, GB_WRAM_SIZE}; }
inline BankedMemory vram_memory(const GBContext* ctx) { return {ctx ? ctx->vram : nullptr, GB_VRAM_SIZE}; }
inline BankedMemory hram_memory(const GBContext* ctx) { return {ctx ? ctx->hram : nullptr, GB_HRAM_SIZE}; }
inline BankedMemory eram_memory(const GBContext* ctx) {
    return {ctx ? ctx->eram : nullptr, ctx && ctx->eram ? size_t(ctx->eram_size) : 0};
}

// Buffer offsets. Work RAM 0xC000-0xCFFF is bank 0; from 0xD000 bank b lives
// at b x 0x1000. Video RAM bank b at b x 0x2000. High RAM starts at 0xFF80.
inline size_t wram_offset(unsigned bank, uint16_t addr) {
    return addr < 0xD000 ? size_t(addr) - 0xC000 : size_t(bank) * 0x1000 + (size_t(addr) - 0xD000);
}
inline size_t vram_offset(unsigned bank, uint16_t addr) { return size_t(bank) * 0x2000 + (size_t(addr) - 0x8000); }
inline size_t hram_offset(uint16_t addr) { return size_t(addr) - 0xFF80; }
