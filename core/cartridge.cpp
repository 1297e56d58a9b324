// Cartridge bank controllers and cartridge RAM. A bank number always selects
// a bank of the image: the controllers drive only as many address lines as
// the ROM and RAM chips have, so larger numbers wrap.
#include "core/cartridge.h"

#include <cstdio>
#include <cstring>

namespace {

int g_sram_blocked = 0;

bool is_mbc3(uint8_t type) { return type >= 0x0F && type <= 0x13; }
bool is_mbc5(uint8_t type) { return type >= 0x19 && type <= 0x1E; }

bool ram_enable_value(uint8_t value) { return (value & 0x0F) == 0x0A; }

uint16_t wrap_rom_bank(const GBContext* ctx, uint32_t bank) {
    const uint64_t banks = ctx->rom_size / 0x4000;
    return uint16_t(banks ? bank % banks : bank);
}

uint8_t wrap_ram_bank(const GBContext* ctx, uint32_t bank) {
    const uint64_t banks = ctx->eram_size / 0x2000;
    return uint8_t(banks ? bank % banks : 0);
}

// MBC1: a 5-bit bank register (0x2000) whose value 0 reads as 1, a 2-bit
// register (0x4000) giving ROM bits 5-6 and, in mode 1, the RAM bank and the
// bank at 0x0000-0x3FFF. `rom_bank` holds the bank at 0x4000-0x7FFF, which
// always takes both registers; its low bits are the bank register as far as
// the ROM can see it, so that is all a later write needs to keep.
void write_mbc1(GBContext* ctx, uint16_t addr, uint8_t value) {
    const bool multicart = ctx->mbc1_multicart;
    const uint8_t low_mask = multicart ? 0x0F : 0x1F;
    const int high_shift = multicart ? 4 : 5;
    uint8_t low = uint8_t(ctx->rom_bank & low_mask);
    switch (addr >> 13) {
    case 0:
        ctx->ram_enabled = ram_enable_value(value);
        return;
    case 1:
        // The 0 -> 1 rule looks at all five bits, wired or not.
        low = value & 0x1F;
        if (low == 0) low = 1;
        low &= low_mask;
        break;
    case 2:
        ctx->mbc1_high_bits = value & 3;
        break;
    default:
        ctx->mbc1_mode = value & 1;
        break;
    }
    ctx->rom_bank = wrap_rom_bank(ctx, uint32_t(ctx->mbc1_high_bits) << high_shift | low);
    ctx->ram_bank = ctx->mbc1_mode ? wrap_ram_bank(ctx, ctx->mbc1_high_bits) : 0;
}

// MBC2: address bit 8 selects the register in 0x0000-0x3FFF: clear, RAM
// enable; set, the 4-bit ROM bank (0 reads as 1). 0x4000-0x7FFF is not decoded.
void write_mbc2(GBContext* ctx, uint16_t addr, uint8_t value) {
    if (addr >= 0x4000) return;
    if (addr & 0x100) {
        const uint8_t bank = value & 0x0F;
        ctx->rom_bank = wrap_rom_bank(ctx, bank ? bank : 1);
    } else {
        ctx->ram_enabled = ram_enable_value(value);
    }
}

void write_mbc3(GBContext* ctx, uint16_t addr, uint8_t value) {
    if (addr < 0x2000) {
        ctx->ram_enabled = ram_enable_value(value);
    } else if (addr < 0x4000) {
        ctx->rom_bank = value & 0x7F;
        if (ctx->rom_bank == 0) ctx->rom_bank = 1;
    } else if (addr < 0x6000) {
        if (value <= 3) {
            ctx->rtc_mapped = 0;
            ctx->ram_bank = value;
        } else if (value >= 0x08 && value <= 0x0C) {
            ctx->rtc_mapped = 1;
            ctx->rtc_register = value;
        }
    } else {
        // Only a 0 then a 1 latches the clock.
        if (ctx->rtc_latch_state == 0 && value == 0) {
            ctx->rtc_latch_state = 1;
        } else {
            bool latch = ctx->rtc_latch_state == 1 && value == 1;
            ctx->rtc_latch_state = 0;
            if (latch) {
                gb_sync_timer(ctx);  // the clock counts with the divider
                ctx->rtc_latched_seconds = ctx->rtc_seconds;
                ctx->rtc_latched_minutes = ctx->rtc_minutes;
                ctx->rtc_latched_hours = ctx->rtc_hours;
                ctx->rtc_latched_day_low = ctx->rtc_day_low;
                ctx->rtc_latched_day_high = ctx->rtc_day_high;
            }
        }
    }
}

void write_mbc5(GBContext* ctx, uint16_t addr, uint8_t value) {
    if (addr < 0x2000) {
        bool was_enabled = ctx->ram_enabled;
        ctx->ram_enabled = ram_enable_value(value);
        // The game locks its cartridge RAM after saving: persist it now.
        if (was_enabled && !ctx->ram_enabled) gb_context_save_ram(ctx);
    } else if (addr < 0x3000) {
        ctx->rom_bank = wrap_rom_bank(ctx, (ctx->rom_bank & 0x100) | value);
    } else if (addr < 0x4000) {
        ctx->rom_bank = uint16_t((ctx->rom_bank & 0xFF) | ((value & 1) << 8));
    } else if (addr < 0x6000) {
        ctx->ram_bank = value & 0x0F;
    }
}

constexpr uint64_t HEADER_LOGO_OFFSET = 0x104;

} // namespace

bool gb_cartridge_is_mbc1_multicart(const uint8_t* rom, uint64_t size, uint8_t type) {
    constexpr uint64_t second_game = 0x10 * 0x4000 + HEADER_LOGO_OFFSET;
    return gb_is_mbc1(type) && size == 0x100000 &&
           std::memcmp(rom + second_game, GB_HEADER_LOGO, sizeof GB_HEADER_LOGO) == 0;
}

void gb_cartridge_write_register(GBContext* ctx, uint16_t addr, uint8_t value) {
    const uint8_t type = ctx->cart_type;
    if (is_mbc5(type)) {
        write_mbc5(ctx, addr, value);
    } else if (gb_is_mbc1(type)) {
        write_mbc1(ctx, addr, value);
    } else if (is_mbc3(type)) {
        write_mbc3(ctx, addr, value);
    } else if (gb_is_mbc2(type)) {
        write_mbc2(ctx, addr, value);
    } else if (addr >= 0x2000 && addr < 0x4000) {
        ctx->rom_bank = value & 0x1F;
        if (ctx->rom_bank == 0) ctx->rom_bank = 1;
    }
}

uint8_t gb_cartridge_ram_read(const GBContext* ctx, uint16_t addr) {
    if (!ctx->ram_enabled) return 0xFF;
    if (ctx->rtc_mapped) {
        switch (ctx->rtc_register) {
        case 0x08: return ctx->rtc_latched_seconds;
        case 0x09: return ctx->rtc_latched_minutes;
        case 0x0A: return ctx->rtc_latched_hours;
        case 0x0B: return ctx->rtc_latched_day_low;
        case 0x0C: return ctx->rtc_latched_day_high;
        default: return 0xFF;
        }
    }
    if (!ctx->eram) return 0xFF;
    // The MBC2's 512 four-bit cells repeat through the whole area; the upper
    // nibble is not wired and reads as 1s.
    if (gb_is_mbc2(ctx->cart_type)) return ctx->eram[addr & 0x1FF] | 0xF0;
    uint64_t offset = uint64_t(ctx->ram_bank) * 0x2000 + (addr - 0xA000);
    return offset < ctx->eram_size ? ctx->eram[offset] : 0xFF;
}

void gb_cartridge_ram_write(GBContext* ctx, uint16_t addr, uint8_t value) {
    if (!ctx->ram_enabled) {
        if (g_sram_blocked < 20 && !vexl_lookahead) {
            ++g_sram_blocked;
            std::fprintf(stderr, "[SRAM] BLOCKED write to 0x%04X = 0x%02X (RAM not enabled, bank=%d)\n", addr, value,
                         ctx->ram_bank);
        }
        return;
    }
    if (ctx->rtc_mapped) {
        gb_sync_timer(ctx);  // the clock counts with the divider
        switch (ctx->rtc_register) {
        case 0x08: ctx->rtc_seconds = value % 60; break;
        case 0x09: ctx->rtc_minutes = value % 60; break;
        case 0x0A: ctx->rtc_hours = value % 24; break;
        case 0x0B: ctx->rtc_day_low = value; break;
        case 0x0C:
            ctx->rtc_day_high = value;
            ctx->rtc_running = !(value & 0x40);
            break;
        default: break;
        }
        return;
    }
    if (!ctx->eram) return;
    if (gb_is_mbc2(ctx->cart_type)) {
        ctx->eram[addr & 0x1FF] = value & 0x0F;
        return;
    }
    uint64_t offset = uint64_t(ctx->ram_bank) * 0x2000 + (addr - 0xA000);
    if (offset < ctx->eram_size) ctx->eram[offset] = value;
}
