// Picture unit timing and registers: the mode sequence of each line, the STAT
// interrupt line, VBlank, OAM DMA, palette memory and the HBlank half of VRAM
// DMA. Drawing a line lives in ppu_render.cpp.
#include "core/ppu.h"

#include <cstring>

#include "core/vexl.h"
#include "core/vexl_internal.h"
#include "trace/hwtrace.h"

// Light green to near black, the classic handheld's four shades.
const uint32_t dmg_palette[4] = {0xFFE0F8D0, 0xFF88C070, 0xFF346856, 0xFF081820};

namespace {

// The shades the colour console's start-up code gives a monochrome cartridge
// it has no palette of its own for, lightest first, as 15-bit colours:
// white, #7BFF31, #0063C6, black for the background; white, #FF8484,
// #943939, black for both object palettes.
constexpr uint16_t COMPAT_BG_SHADES[4] = {0x7FFF, 0x1BEF, 0x6180, 0x0000};
constexpr uint16_t COMPAT_OBJ_SHADES[4] = {0x7FFF, 0x421F, 0x1CF2, 0x0000};

void put_shades(uint8_t* palette_memory, const uint16_t shades[4]) {
    for (int i = 0; i < 4; ++i) {
        palette_memory[i * 2] = uint8_t(shades[i]);
        palette_memory[i * 2 + 1] = uint8_t(shades[i] >> 8);
    }
}

}  // namespace

namespace {

// Dots per mode; a visible line is 80 + 172 + 204 = 456 dots, as is a VBlank line.
constexpr uint32_t OAM_SCAN_DOTS = 80;
constexpr uint32_t DRAWING_DOTS = 172;
constexpr uint32_t HBLANK_DOTS = 204;
constexpr uint32_t LINE_DOTS = 456;
constexpr uint8_t FIRST_VBLANK_LINE = 144;
constexpr uint8_t LAST_LINE = 153;
constexpr uint32_t LINE_153_DOTS = 4;  // with LY 153 showing

constexpr uint8_t LCDC_ON = 0x80;
constexpr uint8_t IF_VBLANK = 0x01;
constexpr uint8_t IF_STAT = 0x02;

uint32_t drawing_extra(const GBPPU* ppu) {
    return ppu->mode3_extra <= PPU_MAX_DRAWING_EXTRA ? ppu->mode3_extra : 0;
}

bool drawing(const GBPPU* ppu) { return (ppu->lcdc & LCDC_ON) && ppu->mode == 3; }

void fill_light(GBPPU* ppu) {
    for (uint32_t& px : ppu->framebuffer) px = dmg_palette[0];
}

// Mode bits and the LY = LYC flag, mirrored into the I/O bytes the memory map
// reads for OAM access rights.
void update_stat(GBPPU* ppu, GBContext* ctx) {
    uint8_t s = uint8_t((ppu->stat & 0xF8) | (ppu->first_line ? 0 : ppu->mode & 3));
    if (ppu->ly == ppu->lyc) s |= 0x04;
    ppu->stat = s;
    ctx->io[IO_STAT] = s;
    ctx->io[IO_LY] = ppu->ly;
}

// The four STAT sources are ORed into one line; only its rising edge requests
// the interrupt, so a source that turns true while another holds the line
// high requests nothing. The line is tested whenever a source may change:
// every mode change (drawing is no source, so it lowers the line unless LY
// equals LYC), every LY change, LYC and STAT writes.
void test_stat_line(GBPPU* ppu, GBContext* ctx) {
    const uint8_t s = ppu->stat;
    const uint32_t m = ppu->mode;
    const bool oam_scan = (m == 2 && !ppu->first_line) || (m == 0 && ppu->dots + PPU_OAM_INTERRUPT_LEAD >= HBLANK_DOTS - drawing_extra(ppu));
    const bool high = ((s & 0x08) && m == 0) || ((s & 0x10) && m == 1) ||
                      ((s & 0x20) && oam_scan) || ((s & 0x40) && (s & 0x04));
    if (high && !ppu->stat_line) ctx->io[IO_IF] |= IF_STAT;
    ppu->stat_line = high ? 1 : 0;
}

// The OAM scan source where it does not come with the mode: in the last
// dots of HBlank before lines 1-144, and 4 dots into line 0.
void raise_oam_source(GBPPU* ppu, GBContext* ctx) {
    if (!(ppu->stat & 0x20)) return;
    if (!ppu->stat_line) ctx->io[IO_IF] |= IF_STAT;
    ppu->stat_line = 1;
}

void hblank_dma_block(GBPPU* ppu, GBContext* ctx) {
    uint8_t* bank = ctx->vram + (ctx->vram_bank & 1) * 0x2000;
    for (uint16_t i = 0; i < 16; ++i) {
        const uint8_t byte = gb_read8(ctx, uint16_t(ppu->hdma_source + i));
        bank[((ppu->hdma_dest | 0x8000) + i) & 0x1FFF] = byte;
    }
    ppu->hdma_source = uint16_t(ppu->hdma_source + 16);
    ppu->hdma_dest = uint16_t((ppu->hdma_dest + 16) & 0x1FFF);
    if (ppu->hdma_remaining != 0) {
        --ppu->hdma_remaining;
    } else {
        ppu->hdma_remaining = 0xFF;
        ppu->hdma_active = 0;
    }
}

void enter_vblank(GBPPU* ppu, GBContext* ctx) {
    ppu->mode = 1;
    if (!ppu->frame_ready) {
        ppu->frame_ready = 1;
        ctx->frame_done = 1;
    }
    hwtrace_vblank(ctx);
    ctx->io[IO_IF] |= IF_VBLANK;
    update_stat(ppu, ctx);
    raise_oam_source(ppu, ctx);
    test_stat_line(ppu, ctx);
}

}  // namespace

void ppu_init(GBPPU* ppu) {
    std::memset(ppu, 0, sizeof *ppu);
    ppu_reset(ppu);
}

void ppu_reset(GBPPU* ppu) {
    const uint8_t stat_line = ppu->stat_line;
    ppu->lcdc = 0x91;
    ppu->stat = 1;  // the start-up code hands over in VBlank
    ppu->scy = ppu->scx = 0;
    ppu->ly = FIRST_VBLANK_LINE;
    ppu->lyc = 0;
    ppu->dma = 0;
    ppu->bgp = 0xFC;
    ppu->obp0 = ppu->obp1 = 0;
    ppu->wy = ppu->wx = 0;
    ppu->bcps = ppu->ocps = 0;
    std::memset(ppu->bg_palette, 0xFF, sizeof ppu->bg_palette);
    std::memset(ppu->obj_palette, 0xFF, sizeof ppu->obj_palette);
    ppu->hdma_source = ppu->hdma_dest = 0;
    ppu->hdma_remaining = 0xFF;
    ppu->hdma_active = 0;
    ppu->cgb_mode = 1;
    ppu->stat_line = stat_line;
    ppu->mode3_extra = 0;
    ppu->line_fine = 0;
    ppu->mode = 1;
    ppu->dots = 0;
    ppu->window_line = 0;
    ppu->window_triggered = 0;
    std::memset(ppu->index_buffer, 0, sizeof ppu->index_buffer);
    ppu->line_fetched = ppu->line_drawn = ppu->line_reads = 0;
    fill_light(ppu);
    ppu->frame_ready = 0;
    ppu->line_window_x = 0xFF;
    ppu->first_line = 0;
}

// Called with at most 4 dots after every instruction: every mode lasts at
// least 80 dots, so one transition per call is enough and the excess carries.
void ppu_tick(GBPPU* ppu, GBContext* ctx, uint32_t dots) {
    if (!(ppu->lcdc & LCDC_ON)) return;
    ppu->dots += dots;
    switch (ppu->mode) {
    case 2:
        if (ppu->dots < OAM_SCAN_DOTS) {
            if (ppu->ly == 0 && ppu->dots >= PPU_LINE_0_OAM_INTERRUPT_DOT && !ppu->first_line)
                raise_oam_source(ppu, ctx);
            return;
        }
        ppu->dots -= OAM_SCAN_DOTS;
        ppu->mode = 3;
        ppu->first_line = 0;
        ppu_begin_drawing(ppu, ctx);
        update_stat(ppu, ctx);
        // Drawing is no source: only LY = LYC (unchanged) may hold the line.
        ppu->stat_line = (ppu->stat & 0x44) == 0x44;
        return;
    case 3: {
        const uint32_t length = DRAWING_DOTS + drawing_extra(ppu);
        if (ppu->dots < length) return;
        ppu->dots -= length;
        ppu_render_scanline(ppu, ctx);
        if (ppu->hdma_active) hblank_dma_block(ppu, ctx);
        ppu->mode = 0;
        update_stat(ppu, ctx);
        hwtrace_scanline(ctx, ppu->ly);
        test_stat_line(ppu, ctx);
        return;
    }
    case 0: {
        const uint32_t length = HBLANK_DOTS - drawing_extra(ppu);
        if (ppu->dots < length) {
            if (ppu->dots + PPU_OAM_INTERRUPT_LEAD >= length) raise_oam_source(ppu, ctx);
            return;
        }
        ppu->dots -= length;
        ppu_finish_line(ppu, ctx);
        ppu->mode3_extra = 0;
        ++ppu->ly;
        if (ppu->ly < FIRST_VBLANK_LINE) {
            ppu->mode = 2;
            update_stat(ppu, ctx);
            test_stat_line(ppu, ctx);
        } else {
            enter_vblank(ppu, ctx);
        }
        return;
    }
    case 1:
        if (ppu->dots < LINE_DOTS) return;
        ppu->dots -= LINE_DOTS;
        // Line 153 shows LY 153 for its first 4 dots only, then LY 0 (and
        // LYC is compared with 0) for the rest of the line. Those 4 dots run
        // as a VBlank period of their own: LY 153 starts 4 dots short of a
        // whole line, and LY 0 in VBlank carries them on into the line.
        if (ppu->ly == LAST_LINE - 1) {
            ppu->ly = LAST_LINE;
            ppu->dots += LINE_DOTS - LINE_153_DOTS;
        } else if (ppu->ly == LAST_LINE) {
            ppu->ly = 0;
            ppu->dots += LINE_153_DOTS;
        } else if (ppu->ly != 0 && ppu->ly < LAST_LINE) {
            ++ppu->ly;
        } else {
            ppu->window_line = 0;
            ppu->window_triggered = 0;
            ppu->mode = 2;
            update_stat(ppu, ctx);
            // Line 0's OAM scan source joins a few dots late: it keeps a line
            // already high, but raises one only then.
            const bool lyc = (ppu->stat & 0x44) == 0x44;
            if (lyc && !ppu->stat_line) ctx->io[IO_IF] |= IF_STAT;
            ppu->stat_line = lyc || ((ppu->stat & 0x20) && ppu->stat_line);
            return;
        }
        update_stat(ppu, ctx);
        test_stat_line(ppu, ctx);
        return;
    default:
        // Only a damaged snapshot gets here: restart the line as HBlank.
        ppu->mode = 0;
        ppu->dots = 0;
        return;
    }
}

// Within one run nothing else touches the unit, so where the slices fall
// does not matter: only that each call makes at most one transition. Each
// step therefore runs to the end of the current mode, or to the end of the
// run, and leaves the unit exactly as slices of 4 would.
void ppu_advance_slices(GBPPU* ppu, GBContext* ctx, uint32_t dots) {
    while (dots > 0 && (ppu->lcdc & LCDC_ON)) {
        // A damaged record (a mode already overrun, an unknown mode) moves
        // one 4-dot slice at a time, as the slices would.
        const uint32_t left = ppu_dots_left(ppu) ? ppu_dots_left(ppu) : 4;
        const uint32_t step = dots < left ? dots : left;
        ppu_tick(ppu, ctx, step);
        dots -= step;
    }
}

bool ppu_locks_oam(const GBPPU* ppu, uint32_t mcycle_dots, bool write) {
    if (!(ppu->lcdc & LCDC_ON)) return false;
    if (ppu->mode == 3 || (ppu->mode == 2 && !ppu->first_line)) return true;
    if (mcycle_dots < 4 && !write) return false;
    // The M-cycle before the OAM scan of lines 1-143 (out of HBlank) and of
    // line 0 (out of the last VBlank line, LY 0 already).
    uint32_t length;
    if (ppu->mode == 0 && ppu->ly < FIRST_VBLANK_LINE - 1) length = HBLANK_DOTS - drawing_extra(ppu);
    else if (ppu->mode == 1 && ppu->ly == 0) length = LINE_DOTS;
    else return false;
    return ppu->dots + mcycle_dots >= length;
}

uint8_t ppu_read_stat(const GBPPU* ppu, uint32_t mcycle_dots) {
    const uint8_t stat = uint8_t(ppu->stat | 0x80);
    // VBlank's mode bits are gone in the M-cycle before line 0's OAM scan
    // shows, the one in which OAM reads are already held: it reads HBlank,
    // as that M-cycle of every other line does.
    const bool leaving_vblank = ppu->mode == 1 && ppu_locks_oam(ppu, mcycle_dots, false);
    return leaving_vblank ? uint8_t(stat & ~3) : stat;
}

bool ppu_locks_palette(const GBPPU* ppu, uint32_t mcycle_dots) {
    if (!(ppu->lcdc & LCDC_ON)) return false;
    if (ppu->mode == 3) return mcycle_dots == 4 || ppu->dots >= mcycle_dots;
    return ppu->mode == 0 && ppu->dots < mcycle_dots;
}

uint8_t ppu_read_register(const GBPPU* ppu, uint16_t addr) {
    switch (addr) {
    case 0xFF40: return ppu->lcdc;
    case 0xFF41: return uint8_t(ppu->stat | 0x80);
    case 0xFF42: return ppu->scy;
    case 0xFF43: return ppu->scx;
    case 0xFF44: return ppu->ly;
    case 0xFF45: return ppu->lyc;
    case 0xFF46: return ppu->dma;
    case 0xFF47: return ppu->bgp;
    case 0xFF48: return ppu->obp0;
    case 0xFF49: return ppu->obp1;
    case 0xFF4A: return ppu->wy;
    case 0xFF4B: return ppu->wx;
    // Bit 6 of the palette indices is not wired and reads 1. In the
    // compatibility mode palette memory is the start-up code's alone.
    case 0xFF68: return ppu->bcps | 0x40;
    // The data ports as they stand: the memory map adds the drawing
    // period's lock for the CPU.
    case 0xFF69: return !ppu->cgb_mode ? 0xFF : ppu->bg_palette[ppu->bcps & 0x3F];
    case 0xFF6A: return ppu->ocps | 0x40;
    case 0xFF6B: return !ppu->cgb_mode ? 0xFF : ppu->obj_palette[ppu->ocps & 0x3F];
    default: return 0xFF;
    }
}

namespace {

// Palette data port: bits 0-5 of the index select the byte, bit 7 advances it
// after each write. The increment is plain byte arithmetic, so a carry out of
// bit 5 lands in bit 6. While a line is drawn the picture unit holds palette
// memory: the write is lost, the index still advances.
void write_palette(const GBPPU* ppu, const GBContext* ctx, uint8_t* memory, uint8_t* index, uint8_t value) {
    if (!ppu_locks_palette(ppu, gb_mcycle_dots(ctx))) memory[*index & 0x3F] = value;
    if (*index & 0x80) *index = uint8_t((*index + 1) | 0x80);
}

// A write in the drawing period that moves the window or the scroll, or
// turns objects or the window on or off, changes how long the rest of the
// line takes; it ends no earlier than the next dot.
void redraw_extra(GBPPU* ppu, const GBContext* ctx) {
    if (!drawing(ppu)) return;
    uint32_t extra = ppu_drawing_extra(ppu, ctx);
    if (DRAWING_DOTS + extra <= ppu->dots) extra = ppu->dots + 1 - DRAWING_DOTS;
    ppu->mode3_extra = uint8_t(extra < PPU_MAX_DRAWING_EXTRA ? extra : PPU_MAX_DRAWING_EXTRA);
}

}  // namespace

void ppu_write_register(GBPPU* ppu, GBContext* ctx, uint16_t addr, uint8_t value) {
    switch (addr) {
    case 0xFF40:
        if ((ppu->lcdc & LCDC_ON) && !(value & LCDC_ON)) {
            // Off: the line counter stops at 0 and STAT's mode bits read 0;
            // the LY = LYC flag keeps its last comparison, as LYC writes
            // change nothing until the LCD is on again.
            ppu->stat &= 0xFC;
            ctx->io[IO_STAT] = ppu->stat;
            ppu->ly = 0;
            ppu->window_line = 0;
            ppu->window_triggered = 0;
            ppu->mode = 0;
            ppu->dots = 0;
            ppu->mode3_extra = 0;
            ppu->line_fetched = ppu->line_drawn = ppu->line_reads = 0;
            ctx->io[IO_LY] = 0;
            ppu->frame_ready = 0;
        }
        if (!(ppu->lcdc & LCDC_ON) && (value & LCDC_ON)) {
            // On: line 0 starts at once, without an OAM scan of its own, and
            // LY = 0 is compared with LYC again.
            ppu->lcdc = value;
            ppu->mode = 2;
            ppu->dots = 0;
            ppu->first_line = 1;
            update_stat(ppu, ctx);
            test_stat_line(ppu, ctx);
            return;
        }
        // The pixel leaving next is still mixed with the old object and
        // background enable bits.
        if (drawing(ppu) && ((ppu->lcdc ^ value) & 0x03)) ppu_catch_up_ahead(ctx, 1);
        if (drawing(ppu) && ((ppu->lcdc ^ value) & 0x10)) ppu_tile_select_write(ctx, value);
        ppu->lcdc = value;
        redraw_extra(ppu, ctx);
        return;
    case 0xFF41:
        // A source enabled while its condition holds raises the line.
        ppu->stat = uint8_t((value & 0x78) | (ppu->stat & 0x07));
        if (ppu->lcdc & LCDC_ON) test_stat_line(ppu, ctx);
        return;
    case 0xFF42: ppu->scy = value; return;
    case 0xFF43:
        ppu->scx = value;
        if (drawing(ppu)) ppu_scroll_written(ppu);
        redraw_extra(ppu, ctx);
        return;
    case 0xFF45:
        ppu->lyc = value;
        if (ppu->lcdc & LCDC_ON) {
            update_stat(ppu, ctx);
            test_stat_line(ppu, ctx);
        }
        return;
    case 0xFF46:
        // The whole transfer happens at once; the CPU is not held off the bus.
        ppu->dma = value;
        for (uint16_t i = 0; i < GB_OAM_SIZE; ++i)
            ctx->oam[i] = gb_read8(ctx, uint16_t(value << 8 | i));
        return;
    case 0xFF47: ppu->bgp = value; return;
    case 0xFF48: ppu->obp0 = value; return;
    case 0xFF49: ppu->obp1 = value; return;
    case 0xFF4A:
        // WY is compared with LY all the time: written equal to the line
        // being shown, it opens the window from the next line on.
        ppu->wy = value;
        if ((ppu->lcdc & LCDC_ON) && ppu->ly < 144 && value == ppu->ly) ppu->window_triggered = 1;
        return;
    case 0xFF4B: ppu->wx = value; redraw_extra(ppu, ctx); return;
    case 0xFF68: ppu->bcps = value; return;
    case 0xFF69: if (ppu->cgb_mode) write_palette(ppu, ctx, ppu->bg_palette, &ppu->bcps, value); return;
    case 0xFF6A: ppu->ocps = value; return;
    case 0xFF6B: if (ppu->cgb_mode) write_palette(ppu, ctx, ppu->obj_palette, &ppu->ocps, value); return;
    default: return;  // LY (0xFF44) and everything else is read-only here
    }
}

void ppu_set_console_mode(GBPPU* ppu, bool colour) {
    ppu->cgb_mode = colour ? 1 : 0;
    if (colour) return;
    put_shades(ppu->bg_palette, COMPAT_BG_SHADES);
    put_shades(ppu->obj_palette, COMPAT_OBJ_SHADES);
    put_shades(ppu->obj_palette + 8, COMPAT_OBJ_SHADES);
    // Written through the auto-incrementing ports: one background palette
    // and two object palettes, so the indices stop at 8 and 16.
    ppu->bcps = 0x88;
    ppu->ocps = 0x90;
}

bool ppu_frame_ready(const GBPPU* ppu) { return ppu->frame_ready != 0; }

void ppu_clear_frame_ready(GBPPU* ppu) { ppu->frame_ready = 0; }

uint32_t* ppu_get_framebuffer(GBPPU* ppu) { return ppu->framebuffer; }
