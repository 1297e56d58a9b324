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
    uint8_t pad0[2];
    uint32_t mode;
    uint32_t dots;
    uint8_t window_line;
    uint8_t window_triggered;
    uint8_t index_buffer[160 * 144];
    uint8_t pad1[2];
    uint32_t framebuffer[160 * 144];
    uint8_t frame_ready;
    uint8_t pad2[3];
};

static_assert(sizeof(GBPPU) == 115368, "GBPPU is stored raw in save states");
static_assert(offsetof(GBPPU, bcps) == 12);
static_assert(offsetof(GBPPU, bg_palette) == 14);
static_assert(offsetof(GBPPU, obj_palette) == 78);
static_assert(offsetof(GBPPU, hdma_source) == 142);
static_assert(offsetof(GBPPU, hdma_dest) == 144);
static_assert(offsetof(GBPPU, hdma_remaining) == 146);
static_assert(offsetof(GBPPU, stat_line) == 149);
static_assert(offsetof(GBPPU, mode) == 152);
static_assert(offsetof(GBPPU, dots) == 156);
static_assert(offsetof(GBPPU, window_line) == 160);
static_assert(offsetof(GBPPU, index_buffer) == 162);
static_assert(offsetof(GBPPU, framebuffer) == 23204);
static_assert(offsetof(GBPPU, frame_ready) == 115364);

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

// Dots left in the current mode: OAM scan 80, drawing 172, HBlank 204, a
// VBlank line 456 (line 153 is two of them, LY 153 for its first 4 dots and
// LY 0 for the rest). 0 for a damaged record (an overrun or unknown mode).
inline uint32_t ppu_dots_left(const GBPPU* ppu) {
    constexpr uint32_t MODE_DOTS[4] = {204, 456, 80, 172};
    const uint32_t length = ppu->mode < 4 ? MODE_DOTS[ppu->mode] : 0;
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

uint8_t ppu_read_register(const GBPPU* ppu, uint16_t addr);
void ppu_write_register(GBPPU* ppu, GBContext* ctx, uint16_t addr, uint8_t value);
bool ppu_frame_ready(const GBPPU* ppu);
void ppu_clear_frame_ready(GBPPU* ppu);
uint32_t* ppu_get_framebuffer(GBPPU* ppu);

// Draws line `ly` into index_buffer and (colour mode) framebuffer.
void ppu_render_scanline(GBPPU* ppu, GBContext* ctx);
