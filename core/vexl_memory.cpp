// The memory map: address decoding, I/O registers, VRAM DMA and the
// game-specific memory hooks. The cartridge's controllers are in cartridge.cpp.
#include "audio/audio.h"
#include "core/cartridge.h"
#include "core/game_hooks.h"
#include "core/ppu.h"
#include "core/vexl.h"
#include "core/vexl_internal.h"

#include <array>
#include <type_traits>

uint8_t g_joypad_dpad = 0xFF;
uint8_t g_joypad_buttons = 0xFF;

namespace {

// The extra item buttons steer a few reads of the game's item code in ROM
// bank 6; all of them read work RAM bank 0.
bool sword_read_site(uint16_t pc, uint16_t addr) {
    switch (pc) {
    case 0x5052: case 0x5055: return addr == 0xCC46;
    case 0x48F6: case 0x48F7: return addr == 0xC680;
    case 0x491E: case 0x491F: return addr == 0xCC45 || addr == 0xCC46;
    case 0x53EB: case 0x53EE: return addr == 0xCC45;
    case 0x520A: case 0x520D: return addr == 0xCC2A;
    case 0x4957: case 0x4958: return addr == 0xC688;
    case 0x4979: case 0x497A: return addr == 0xCC29 || addr == 0xCC2A;
    case 0x5499: case 0x549C: return addr == 0xCC29;
    default: return false;
    }
}

bool sword_write_site(uint16_t pc, uint16_t addr) {
    return (addr == 0xD203 || addr == 0xD303 || addr == 0xD403 || addr == 0xD503) &&
           (pc == 0x485D || pc == 0x485E || pc == 0x48AB || pc == 0x48AC);
}

} // namespace

namespace {

uint8_t read_rom(const GBContext* ctx, uint64_t offset) {
    return offset < ctx->rom_size ? ctx->rom[offset] : 0xFF;
}

// A monochrome cartridge runs in the compatibility mode, in which the
// start-up code has locked the colour console's own registers away: they
// read 0xFF and ignore writes. VBK stays at bank 0 and reads 0xFE.
bool compatibility_mode(const GBContext* ctx) { return ctx->ppu && !ctx->ppu->cgb_mode; }

bool colour_only_register(uint8_t index) {
    switch (index) {
    case IO_KEY1: case 0x4F: case 0x51: case 0x52: case 0x53: case 0x54: case 0x55: case 0x56:
    case 0x69: case 0x6B: case 0x6C: case 0x70: case 0x74:
        return true;
    default:
        return false;
    }
}

// The bits of each I/O byte that read 1 whatever was written: its unused
// bits, all eight where no register answers. The registers with reads of
// their own (the sound chip's, the picture unit's, the timer's) are decoded
// elsewhere. RP's bit 1 is the receiver, which sees no light.
constexpr auto UNUSED_IO_BITS = [] {
    std::array<uint8_t, 0x80> bits{};
    bits.fill(0xFF);
    for (int index : {int(IO_SB), int(IO_TIMA), int(IO_TMA), 0x72, 0x73, 0x74}) bits[index] = 0x00;
    bits[IO_SC] = 0x7C;
    bits[IO_KEY1] = 0x7E;
    bits[0x56] = 0x3E;
    bits[0x6C] = 0xFE;
    bits[0x75] = 0x8F;
    return bits;
}();

void start_vram_dma(GBContext* ctx, uint8_t value) {
    GBPPU* ppu = ctx->ppu;
    if (!ppu) return;
    if (!(value & 0x80) && ppu->hdma_active) {
        ppu->hdma_active = 0;
        return;
    }
    if (value & 0x80) {
        ppu->hdma_remaining = value & 0x7F;
        ppu->hdma_active = 1;
        return;
    }
    uint32_t length = ((value & 0x7F) + 1u) * 16;
    uint8_t* bank = ctx->vram + ctx->vram_bank * 0x2000;
    for (uint32_t i = 0; i < length; ++i) {
        uint8_t byte = gb_read8(ctx, uint16_t(ppu->hdma_source + i));
        bank[((ppu->hdma_dest | 0x8000) + i) & 0x1FFF] = byte;
    }
    ppu->hdma_source = uint16_t(ppu->hdma_source + length);
    ppu->hdma_dest = uint16_t((ppu->hdma_dest + length) & 0x1FFF);
    ppu->hdma_remaining = 0xFF;
    ppu->hdma_active = 0;
    // The CPU is stalled for the copy; only the PPU catches up with it.
    gb_add_cycles(ctx, length * 2);
}

void write_io(GBContext* ctx, uint16_t addr, uint8_t value) {
    uint8_t index = uint8_t(addr - 0xFF00);
    if (index >= 0x10 && index <= 0x3F) {
        gb_audio_flush(ctx);
        // Turning the chip on lines its frame sequencer up with the divider.
        if (index == 0x26) gb_sync_timer(ctx);
        gb_audio_write(ctx, addr, value);
        // Only switching the chip on or off moves its next sequencer step.
        if (index == 0x26) gb_events_changed(ctx);
        return;
    }
    if (index == 0x46) {
        // OAM DMA: the transfer starts two M-cycles after the write.
        if (ctx->ppu) ctx->ppu->dma = value;
        ctx->oam_dma_next_page = value;
        ctx->oam_dma_start_delay = 2;
        gb_events_changed(ctx);  // the transfer counts every M-cycle
        return;
    }
    if ((index >= 0x40 && index <= 0x4B) || (index >= 0x68 && index <= 0x6B)) {
        if (ctx->ppu) {
            ppu_catch_up(ctx);
            ppu_write_register(ctx->ppu, ctx, addr, value);
        }
        if (index == 0x40)
            gb_events_changed(ctx);  // the LCD may have switched on or off
        else
            gb_ppu_event_moved(ctx);
        return;
    }
    if (colour_only_register(index) && compatibility_mode(ctx)) return;
    switch (index) {
    case IO_SC:
        gb_serial_write_control(ctx, value);
        return;
    case IO_DIV: case IO_TIMA: case IO_TMA: case IO_TAC:
        gb_timer_write(ctx, index, value);
        return;
    case IO_KEY1:
        ctx->io[IO_KEY1] = uint8_t((ctx->io[IO_KEY1] & 0x80) | (value & 0x01));
        return;
    case 0x4F:
        ctx->vram_bank = value & 1;
        return;
    case 0x51:
        if (ctx->ppu) ctx->ppu->hdma_source = uint16_t((ctx->ppu->hdma_source & 0x00FF) | value << 8);
        return;
    case 0x52:
        if (ctx->ppu) ctx->ppu->hdma_source = uint16_t((ctx->ppu->hdma_source & 0xFF00) | (value & 0xF0));
        return;
    case 0x53:
        if (ctx->ppu) ctx->ppu->hdma_dest = uint16_t((ctx->ppu->hdma_dest & 0x00FF) | (value & 0x1F) << 8);
        return;
    case 0x54:
        if (ctx->ppu) ctx->ppu->hdma_dest = uint16_t((ctx->ppu->hdma_dest & 0xFF00) | (value & 0xF0));
        return;
    case 0x55:
        start_vram_dma(ctx, value);
        return;
    case 0x70:
        // SVBK keeps the three bits written; 0 maps bank 1 but reads back 0.
        ctx->io[0x70] = value & 7;
        ctx->wram_bank = value & 7;
        if (ctx->wram_bank == 0) ctx->wram_bank = 1;
        return;
    default:
        ctx->io[index] = value;
        return;
    }
}

// The I/O registers whose reads need no device brought up to date.
uint8_t io_register(const GBContext* ctx, uint16_t addr) {
    const uint8_t index = uint8_t(addr - 0xFF00);
    if (colour_only_register(index) && compatibility_mode(ctx)) return index == 0x4F ? 0xFE : 0xFF;
    switch (index) {
    case IO_P1: {
        uint8_t p1 = ctx->io[IO_P1] | 0xCF;
        if (!(p1 & 0x10)) p1 &= g_joypad_dpad | 0xF0;
        if (!(p1 & 0x20)) p1 &= g_joypad_buttons | 0xF0;
        return p1;
    }
    case IO_DIV: return uint8_t(ctx->div_counter >> 8);
    case IO_TAC: return ctx->io[IO_TAC] | 0xF8;  // bits 3-7 are not wired and read 1
    case IO_IF: return ctx->io[IO_IF] | 0xE0;  // bits 5-7 are not wired and read 1
    // The serial clock's speed bit exists only in the colour mode.
    case IO_SC: return ctx->io[IO_SC] | (compatibility_mode(ctx) ? 0x7E : 0x7C);
    // The sound chip's live channel amplitudes; it reports none.
    case 0x76: case 0x77: return 0x00;
    case 0x4F: return ctx->vram_bank | 0xFE;
    case 0x51: case 0x52: case 0x53: case 0x54: return 0xFF;
    case 0x55: return (ctx->ppu && ctx->ppu->hdma_active) ? (ctx->ppu->hdma_remaining & 0x7F) : 0xFF;
    case 0x68: case 0x69: case 0x6A: case 0x6B: return ctx->ppu ? ppu_read_register(ctx->ppu, addr) : 0xFF;
    case 0x70: {
        // Unused bits read 1. A 0 written shows as 0 while bank 1 is mapped
        // for it (a state without the written bits shows the mapped bank).
        const bool zero_written = (ctx->io[0x70] & 7) == 0 && ctx->wram_bank <= 1;
        return uint8_t(0xF8 | (zero_written ? 0 : ctx->wram_bank));
    }
    default: return ctx->io[index] | UNUSED_IO_BITS[index];
    }
}

// An I/O read. The sound chip, the picture unit and the timer are brought up
// to date first; a peek (a const context) reads them as they stand.
template <class Context>
uint8_t read_io(Context* ctx, uint16_t addr) {
    constexpr bool peek = std::is_const_v<Context>;
    const uint8_t index = uint8_t(addr - 0xFF00);
    if (index >= 0x10 && index <= 0x3F) {
        if constexpr (peek) {
            return gb_audio_peek(ctx->audio, addr);
        } else {
            gb_audio_flush(ctx);
            return gb_audio_read(ctx, addr);
        }
    }
    // The picture unit's registers need no catch-up: its mode and line
    // change only at its events, each handled in the M-cycle it falls in.
    // Only the last M-cycle of VBlank needs the unit brought up to date for STAT.
    if constexpr (!peek) {
        if (index == IO_STAT && ctx->ppu && ctx->ppu->mode == 1 && ctx->ppu->ly == 0) {
            gb_sync_ppu(ctx);
            return ppu_read_stat(ctx->ppu, gb_mcycle_dots(ctx));
        }
    }
    if (index >= 0x40 && index <= 0x4B) return ctx->ppu ? ppu_read_register(ctx->ppu, addr) : 0xFF;
    if (index == 0x69 || index == 0x6B) {
        if (!ctx->ppu) return 0xFF;
        if constexpr (!peek) {
            gb_sync_ppu(ctx);
            // The palette data ports read 0xFF while a line is drawn.
            if (ppu_locks_palette(ctx->ppu, gb_mcycle_dots(ctx))) return 0xFF;
        }
        return ppu_read_register(ctx->ppu, addr);
    }
    if constexpr (!peek) {
        if (index == IO_DIV || index == IO_TIMA) gb_sync_timer(ctx);
    }
    return io_register(ctx, addr);
}

// Work RAM bank 0 (0xC000-0xCFFF) with the extra-item read hook.
uint8_t read_wram0(GBContext* ctx, uint16_t addr) {
    uint8_t byte;
    if (ctx->rom_bank == 6 && sword_read_site(ctx->pc, addr) && gb_hook_sword_read(ctx, addr, &byte)) return byte;
    return ctx->wram[addr - 0xC000];
}

void write_wram0(GBContext* ctx, uint16_t addr, uint8_t value) {
    switch (addr) {
    case 0xC6A3: case 0xC6AA: case 0xC6AB: case 0xC6B0: case 0xC6B1:
        value = gb_hook_cap_resource_write(ctx, addr, value);
        break;
    case 0xC6AE: case 0xC6B4:
        value = gb_hook_cap_satchel(ctx, addr, value);
        break;
    default:
        break;
    }
    ctx->wram[addr - 0xC000] = value;
}

void write_wram_banked(GBContext* ctx, uint16_t addr, uint8_t value) {
    if (ctx->rom_bank == 6 && sword_write_site(ctx->pc, addr)) value = gb_hook_sword_assignment(ctx, addr, value);
    ctx->wram[ctx->wram_bank * 0x1000 + (addr - 0xD000)] = value;
}

} // namespace

void gb_sync_ppu(GBContext* ctx) { gb_sync_ppu_inline(ctx); }

namespace {

// Whether the picture unit, brought up to this M-cycle, holds video memory
// (or OAM) from the CPU. With the LCD off nothing is held and nothing needs
// bringing up to date.
bool vram_locked(GBContext* ctx) {
    if (!gb_lcd_on(ctx)) return false;
    gb_sync_ppu_inline(ctx);
    return ppu_locks_vram(ctx->ppu);
}

bool oam_locked(GBContext* ctx, bool write) {
    if (!gb_lcd_on(ctx)) return false;
    gb_sync_ppu_inline(ctx);
    return ppu_locks_oam(ctx->ppu, gb_mcycle_dots(ctx), write);
}

} // namespace

void gb_joypad_changed(GBContext* ctx, uint8_t prev_dpad, uint8_t prev_buttons) {
    // P1's select lines are active low: bit 4 the directions, bit 5 the buttons.
    const uint8_t p1 = ctx->io[IO_P1];
    const uint8_t new_dpad = uint8_t(prev_dpad & ~g_joypad_dpad & 0x0F);
    const uint8_t new_buttons = uint8_t(prev_buttons & ~g_joypad_buttons & 0x0F);
    if ((!(p1 & 0x10) && new_dpad) || (!(p1 & 0x20) && new_buttons)) {
        ctx->io[IO_IF] |= 0x10;
        ctx->halted = 0;
    }
}

namespace {

// The memory map's read side. A const context is a peek: the bytes the
// memory holds under the banks mapped now, with no side effect at all (no
// device brought up to date, no game hook), and OAM and video memory shown
// even while an OAM transfer or the picture unit locks the CPU out of them.
template <class Context>
inline uint8_t read_byte(Context* ctx, uint16_t addr) {
    constexpr bool peek = std::is_const_v<Context>;
    if constexpr (!peek) {
        if (ctx->oam_dma_active) {
            // A timed OAM transfer holds OAM and the bus it reads from.
            if (gb_oam_dma_blocks(ctx, addr)) {
                uint8_t byte;
                uint16_t hooked = (addr >= 0xE000 && addr < 0xFE00) ? uint16_t(addr - 0x2000) : addr;
                if (ctx->rom_bank == 6 && sword_read_site(ctx->pc, hooked) && gb_hook_sword_read(ctx, hooked, &byte))
                    return byte;
                return 0xFF;
            }
        }
    }
    switch (addr >> 12) {
    case 0x0: case 0x1: case 0x2: case 0x3:
        if (ctx->mbc1_mode && gb_is_mbc1(ctx->cart_type))
            return read_rom(ctx, uint64_t(gb_mbc1_zero_bank(ctx)) * 0x4000 + addr);
        return read_rom(ctx, addr);
    case 0x4: case 0x5: case 0x6: case 0x7:
        return read_rom(ctx, uint64_t(ctx->rom_bank) * 0x4000 + (addr - 0x4000));
    case 0x8: case 0x9:
        if constexpr (!peek) {
            if (vram_locked(ctx)) return 0xFF;
        }
        return ctx->vram[ctx->vram_bank * 0x2000 + (addr - 0x8000)];
    case 0xA: case 0xB:
        return gb_cartridge_ram_read(ctx, addr);
    case 0xC:
        if constexpr (peek) return ctx->wram[addr - 0xC000];
        else return read_wram0(ctx, addr);
    case 0xD:
        return ctx->wram[ctx->wram_bank * 0x1000 + (addr - 0xD000)];
    case 0xE:
        if constexpr (peek) return ctx->wram[addr - 0xE000];
        else return read_wram0(ctx, uint16_t(addr - 0x2000));
    default:
        break;
    }
    if (addr < 0xFE00) return ctx->wram[ctx->wram_bank * 0x1000 + (addr - 0xF000)];
    if (addr < 0xFEA0) {
        if constexpr (!peek) {
            if (oam_locked(ctx, false)) return 0xFF;
        }
        return ctx->oam[addr - 0xFE00];
    }
    if (addr < 0xFF00) return 0xFF;
    if (addr < 0xFF80) return read_io(ctx, addr);
    if (addr < 0xFFFF) return ctx->hram[addr - 0xFF80];
    return ctx->io[GB_IE_INDEX];
}

} // namespace

uint8_t gb_read8(GBContext* ctx, uint16_t addr) { return read_byte(ctx, addr); }

uint8_t gb_peek8(const GBContext* ctx, uint16_t addr) { return read_byte(ctx, addr); }

void gb_write8(GBContext* ctx, uint16_t addr, uint8_t value) {
    if (ctx->oam_dma_active && gb_oam_dma_blocks(ctx, addr)) return;
    switch (addr >> 12) {
    case 0x0: case 0x1: case 0x2: case 0x3: case 0x4: case 0x5: case 0x6: case 0x7:
        gb_cartridge_write_register(ctx, addr, value);
        return;
    case 0x8: case 0x9:
        if (!vram_locked(ctx)) ctx->vram[ctx->vram_bank * 0x2000 + (addr - 0x8000)] = value;
        return;
    case 0xA: case 0xB:
        gb_cartridge_ram_write(ctx, addr, value);
        return;
    case 0xC:
        write_wram0(ctx, addr, value);
        return;
    case 0xD:
        write_wram_banked(ctx, addr, value);
        return;
    case 0xE:
        write_wram0(ctx, uint16_t(addr - 0x2000), value);
        return;
    default:
        break;
    }
    if (addr < 0xFE00) {
        write_wram_banked(ctx, uint16_t(addr - 0x2000), value);
    } else if (addr < 0xFEA0) {
        if (!oam_locked(ctx, true)) ctx->oam[addr - 0xFE00] = value;
    } else if (addr < 0xFF00) {
        return;
    } else if (addr < 0xFF80) {
        write_io(ctx, addr, value);
    } else if (addr < 0xFFFF) {
        ctx->hram[addr - 0xFF80] = value;
    } else {
        ctx->io[GB_IE_INDEX] = value;
    }
}

uint16_t gb_read16(GBContext* ctx, uint16_t addr) {
    uint8_t low = gb_read8(ctx, addr);
    uint8_t high = gb_read8(ctx, uint16_t(addr + 1));
    return uint16_t(high << 8 | low);
}

void gb_write16(GBContext* ctx, uint16_t addr, uint16_t value) {
    gb_write8(ctx, addr, uint8_t(value));
    gb_write8(ctx, uint16_t(addr + 1), uint8_t(value >> 8));
}

void gb_push16(GBContext* ctx, uint16_t value) {
    ctx->sp = uint16_t(ctx->sp - 2);
    gb_write8(ctx, ctx->sp, uint8_t(value));
    gb_write8(ctx, uint16_t(ctx->sp + 1), uint8_t(value >> 8));
}

uint16_t gb_pop16(GBContext* ctx) {
    uint8_t low = gb_read8(ctx, ctx->sp);
    uint8_t high = gb_read8(ctx, uint16_t(ctx->sp + 1));
    ctx->sp = uint16_t(ctx->sp + 2);
    return uint16_t(high << 8 | low);
}
