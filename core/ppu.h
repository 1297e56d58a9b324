// The picture processing unit: LCD registers, palette memory, line and mode
// timing, STAT and VBlank interrupts, OAM DMA, the HBlank half of VRAM DMA
// and the finished picture. Its byte image is part of the save-state format.
#pragma once

#include <cstddef>
#include <cstdint>

struct GBContext;

struct GBPPU {
    uint8_t lcdc;
    uint8_t stat;
    uint8_t scy;
    uint8_t scx;
    uint8_t ly;
    uint8_t lyc;
    uint8_t dma;
    uint8_t bgp;
    uint8_t obp0;
    uint8_t obp1;
    uint8_t wy;
    uint8_t wx;
    uint8_t bcps;
    uint8_t ocps;
    uint8_t bg_palette[64];
    uint8_t obj_palette[64];
    uint16_t hdma_source;
    uint16_t hdma_dest;
    uint8_t hdma_remaining;
    uint8_t hdma_active;
    uint8_t cgb_mode;
    uint8_t stat_line;
    // This line's drawing period is 172 dots plus this many: SCX's fine
    // scroll, the window's start and each object's fetch (in normal speed
    // less 3 dots, never below 0: the mode bits change in the M-cycle the
    // last pixel leaves); HBlank is as much shorter.
    uint8_t mode3_extra;
    // SCX & 7 as the line's drawing began: the pixels the fetcher drops.
    uint8_t line_fine;
    uint32_t mode;
    uint32_t dots;
    uint8_t window_line;
    uint8_t window_triggered;
    uint8_t index_buffer[160 * 144];
    // A line drawn in pieces because a register changed during its drawing
    // period: pixels whose tiles are fetched, pixels that are finished.
    // Both 0 while the line is drawn whole when its drawing period ends.
    uint8_t line_fetched;
    uint8_t line_drawn;
    uint32_t framebuffer[160 * 144];
    uint8_t frame_ready;
    // The pixel where the window started on the line drawn in pieces, or
    // 0xFF while it has not.
    uint8_t line_window_x;
    // Set from the LCD's switch-on to the end of the first line's OAM scan
    // period, in which the mode bits read 0 and no OAM scan interrupt comes.
    uint8_t first_line;
    // Of the tile at line_fetched on a line drawn in pieces, how many of
    // the fetcher's reads are done: 1 the map entry, 2 the low plane too.
    uint8_t line_reads;
};

static_assert(sizeof(GBPPU) == 115368, "GBPPU is stored raw in save states");
static_assert(offsetof(GBPPU, bcps) == 12);
static_assert(offsetof(GBPPU, bg_palette) == 14);
static_assert(offsetof(GBPPU, obj_palette) == 78);
static_assert(offsetof(GBPPU, hdma_source) == 142);
static_assert(offsetof(GBPPU, hdma_dest) == 144);
static_assert(offsetof(GBPPU, hdma_remaining) == 146);
static_assert(offsetof(GBPPU, stat_line) == 149);
static_assert(offsetof(GBPPU, mode3_extra) == 150);
static_assert(offsetof(GBPPU, line_fine) == 151);
static_assert(offsetof(GBPPU, mode) == 152);
static_assert(offsetof(GBPPU, dots) == 156);
static_assert(offsetof(GBPPU, window_line) == 160);
static_assert(offsetof(GBPPU, index_buffer) == 162);
static_assert(offsetof(GBPPU, line_fetched) == 23202);
static_assert(offsetof(GBPPU, line_drawn) == 23203);
static_assert(offsetof(GBPPU, framebuffer) == 23204);
static_assert(offsetof(GBPPU, frame_ready) == 115364);
static_assert(offsetof(GBPPU, line_window_x) == 115365);
static_assert(offsetof(GBPPU, first_line) == 115366);

// DMG shades as ARGB, lightest first.
extern const uint32_t dmg_palette[4];

void ppu_init(GBPPU* ppu);
void ppu_reset(GBPPU* ppu);
void ppu_tick(GBPPU* ppu, GBContext* ctx, uint32_t dots);
// Advances by any number of dots exactly as ppu_tick slices of at most 4
// would. Between transitions a slice only adds dots, so a run that ends
// before the current mode does is taken whole, inline; this runs after every
// instruction.
void ppu_advance_slices(GBPPU* ppu, GBContext* ctx, uint32_t dots);

// Dots left in the current mode: OAM scan 80, drawing 172 + mode3_extra,
// HBlank 204 - mode3_extra (up to the OAM scan source's early rise while it
// is due), a VBlank line 456 (line 153 is two of them, LY
// 153 for its first 4 dots and LY 0 for the rest). 0 for a damaged record
// (an overrun or unknown mode). No line has more than 123 extra dots (7
// scrolled away, 6 for the window, 11 for each of ten objects); a damaged
// record's larger count is taken as none.
constexpr uint8_t PPU_MAX_DRAWING_EXTRA = 123;
// Line 0's OAM scan STAT interrupt comes this many dots into the line (the
// other lines', and line 144's though VBlank has no OAM scan, just before
// they start).
constexpr uint32_t PPU_LINE_0_OAM_INTERRUPT_DOT = 4;
// The OAM scan source of lines 1-144 rises this many dots before the line
// starts, in the last dots of HBlank: its interrupt comes one M-cycle ahead
// of the mode bits showing 2 (and at line 144 one ahead of VBlank's).
constexpr uint32_t PPU_OAM_INTERRUPT_LEAD = 4;
inline uint32_t ppu_dots_left(const GBPPU* ppu) {
    constexpr uint32_t MODE_DOTS[4] = {204, 456, 80, 172};
    uint32_t length = ppu->mode < 4 ? MODE_DOTS[ppu->mode] : 0;
    const uint32_t extra = ppu->mode3_extra <= PPU_MAX_DRAWING_EXTRA ? ppu->mode3_extra : 0;
    if (ppu->mode == 3) length += extra;
    if (ppu->mode == 0) length -= extra;
    if (ppu->mode == 0 && (ppu->stat & 0x20) && !ppu->stat_line) length -= PPU_OAM_INTERRUPT_LEAD;
    if (ppu->mode == 2 && ppu->ly == 0 && ppu->dots < PPU_LINE_0_OAM_INTERRUPT_DOT) length = PPU_LINE_0_OAM_INTERRUPT_DOT;
    return length > ppu->dots ? length - ppu->dots : 0;
}

inline void ppu_advance(GBPPU* ppu, GBContext* ctx, uint32_t dots) {
    if (!(ppu->lcdc & 0x80)) return;
    if (dots < ppu_dots_left(ppu)) {
        ppu->dots += dots;
        return;
    }
    ppu_advance_slices(ppu, ctx, dots);
}

// What the CPU may touch while the LCD is on: the picture unit holds OAM
// through the OAM scan and the drawing period, video memory and the colour
// palette data ports through the drawing period; there the CPU reads 0xFF
// and its writes are lost. Each lock is taken as the CPU sees it in the
// M-cycle of its access (the unit brought up to that cycle), against the
// mode bits STAT shows in the same M-cycle:
// - video memory: exactly while STAT shows the drawing period, however long
//   the line's drawing period is (mode3_extra);
// - OAM: while STAT shows the OAM scan or the drawing period, and already in
//   the M-cycle before a line's OAM scan shows (the one in which its
//   interrupt comes), in double speed for writes only. The line the LCD
//   starts with has no OAM scan: OAM is open until its drawing begins;
// - the palette data ports: until one M-cycle after the drawing period
//   ends, and in double speed from one M-cycle after it starts.
// `mcycle_dots` is the unit's dots in one M-cycle: 4, or 2 in double speed.
inline bool ppu_locks_vram(const GBPPU* ppu) { return (ppu->lcdc & 0x80) && ppu->mode == 3; }
bool ppu_locks_oam(const GBPPU* ppu, uint32_t mcycle_dots, bool write);
bool ppu_locks_palette(const GBPPU* ppu, uint32_t mcycle_dots);

uint8_t ppu_read_register(const GBPPU* ppu, uint16_t addr);
// STAT as the CPU reads it in the current M-cycle, the unit brought up to it.
uint8_t ppu_read_stat(const GBPPU* ppu, uint32_t mcycle_dots);
void ppu_write_register(GBPPU* ppu, GBContext* ctx, uint16_t addr, uint8_t value);
bool ppu_frame_ready(const GBPPU* ppu);
void ppu_clear_frame_ready(GBPPU* ppu);
uint32_t* ppu_get_framebuffer(GBPPU* ppu);

// Draws line `ly` into index_buffer and framebuffer as its drawing period
// ends: whole, or the rest of a line drawn in pieces, whose last pixels
// are finished by ppu_finish_line as its HBlank ends.
void ppu_render_scanline(GBPPU* ppu, GBContext* ctx);
void ppu_finish_line(GBPPU* ppu, GBContext* ctx);

// The memory map calls this before a write that may change what is drawn
// (an LCD register, palette memory): the picture unit is brought up to the
// current cycle and, in a drawing period, the current line is drawn up to
// the present dot with the registers as they were, so the write takes
// effect from the pixel the hardware would use it for.
void ppu_catch_up(GBContext* ctx);
// The same, drawing `ahead` dots further: for a write whose effect reaches
// the pixels later than a palette write's does.
void ppu_catch_up_ahead(GBContext* ctx, int ahead);
// LCDC is being written with its tile data select bit (4) changed, in a
// drawing period, after the catch-up to the write. On the colour console a
// tile plane read in the same dot as the change does not reach the fetcher:
// when the bit is cleared the fetcher takes the tile's number instead, when it
// is set the byte of the last read made by unsigned tile number (an object
// plane, a plane read with the bit set, or the plane a clearing on its read
// dot hid), on this line or an earlier one.
void ppu_tile_select_write(GBContext* ctx, uint8_t value);
// SCX was written in a drawing period. With the window at the left edge
// (WX < 7) the fine scroll is taken as the window starts, so a write before
// the first pixel leaves still sets it (measured with WX = 0).
void ppu_scroll_written(GBPPU* ppu);

// The OAM scan is over and drawing begins: the objects of the line are
// chosen and the drawing period's length is known.
void ppu_begin_drawing(GBPPU* ppu, const GBContext* ctx);

// The extra dots of the current line's drawing period (see mode3_extra),
// from the registers, OAM and what is drawn so far.
uint8_t ppu_drawing_extra(const GBPPU* ppu, const GBContext* ctx);

// A monochrome cartridge on the colour console: the compatibility mode, in
// which BGP, OBP0 and OBP1 map colour numbers to four shades of background
// palette 0 and object palettes 0 and 1, loaded with the start-up shades.
// `colour` true is the colour console's own mode.
void ppu_set_console_mode(GBPPU* ppu, bool colour);
