// The scanline renderer: composes one finished line of background, window and
// objects from video RAM, OAM and the LCD registers as they are when the
// line's drawing period ends. One pass over 160 columns plus at most ten
// objects, no allocation.
#include <bit>
#include <cstdint>
#include <cstring>

#include "core/ppu.h"
#include "core/vexl.h"

namespace {

constexpr int WIDTH = 160;
constexpr int HEIGHT = 144;
constexpr uint32_t BANK1 = 0x2000;
constexpr int MAX_OBJECTS_PER_LINE = 10;

// LCDC bits.
constexpr uint8_t LCDC_BG = 0x01;  // DMG: background on; colour: objects may yield to it
constexpr uint8_t LCDC_OBJ = 0x02;
constexpr uint8_t LCDC_TALL_OBJ = 0x04;
constexpr uint8_t LCDC_BG_MAP = 0x08;
constexpr uint8_t LCDC_UNSIGNED_TILES = 0x10;
constexpr uint8_t LCDC_WINDOW = 0x20;
constexpr uint8_t LCDC_WINDOW_MAP = 0x40;

// Tile attribute and object attribute bits.
constexpr uint8_t ATTR_BANK = 0x08;
constexpr uint8_t ATTR_DMG_PALETTE = 0x10;
constexpr uint8_t ATTR_HFLIP = 0x20;
constexpr uint8_t ATTR_VFLIP = 0x40;
constexpr uint8_t ATTR_PRIORITY = 0x80;

// A 15-bit colour (red in the low bits) widened to 0xAARRGGBB; each 5-bit
// channel repeats its top bits so 31 becomes 255.
uint32_t convert_colour(const uint8_t* palette_memory, unsigned entry) {
    const unsigned w = palette_memory[entry * 2] | palette_memory[entry * 2 + 1] << 8;
    const unsigned r = w & 0x1F, g = (w >> 5) & 0x1F, b = (w >> 10) & 0x1F;
    const unsigned r8 = (r << 3) | (r >> 2), g8 = (g << 3) | (g >> 2), b8 = (b << 3) | (b >> 2);
    return 0xFF000000u | r8 << 16 | g8 << 8 | b8;
}

// Palette memory changes rarely between lines, so the last conversion of
// each of the two memories is kept and reused while the bytes are the same.
struct ConvertedPalettes {
    uint8_t source[64];
    uint32_t argb[32];
    bool valid;
};
ConvertedPalettes g_converted[2];

void convert_palettes(const uint8_t* palette_memory, uint32_t out[32], int which) {
    ConvertedPalettes& cache = g_converted[which];
    if (!cache.valid || std::memcmp(cache.source, palette_memory, 64) != 0) {
        for (unsigned i = 0; i < 32; ++i) cache.argb[i] = convert_colour(palette_memory, i);
        std::memcpy(cache.source, palette_memory, 64);
        cache.valid = true;
    }
    std::memcpy(out, cache.argb, sizeof cache.argb);
}

struct Line {
    GBPPU* ppu;
    const uint8_t* vram;
    bool cgb;
    uint8_t* index_row;
    uint32_t* frame_row;
    uint8_t priority[WIDTH];  // background colour number, bit 7 = tile priority; only kept with objects
    uint32_t bg_argb[32];
    int object_count;                          // objects selected for this line
    uint8_t selected[MAX_OBJECTS_PER_LINE];    // their OAM indexes, in OAM order
};

// Bit-reversed bytes, for horizontally flipped tile rows.
constexpr auto make_reversed() {
    struct Table {
        uint8_t v[256];
    } t{};
    for (unsigned i = 0; i < 256; ++i) {
        unsigned r = 0;
        for (unsigned b = 0; b < 8; ++b) r |= ((i >> b) & 1) << (7 - b);
        t.v[i] = uint8_t(r);
    }
    return t;
}
constexpr auto REVERSED = make_reversed();

// Each bit of a byte moved to the low bit of a 2-bit field, most significant
// bit first, so a tile row's eight colour numbers read as one 16-bit value.
constexpr auto make_spread() {
    struct Table {
        uint16_t v[256];
    } t{};
    for (unsigned i = 0; i < 256; ++i) {
        unsigned r = 0;
        for (unsigned b = 0; b < 8; ++b) r |= ((i >> b) & 1u) << (2 * b);
        t.v[i] = uint16_t(r);
    }
    return t;
}
constexpr auto SPREAD = make_spread();

// Draws columns [x0, x1) from one tile map. `column` is the map column of x0;
// it wraps at 256. Tile data is fetched once per tile, and each tile's pixels
// are written in one short run.
// A tile row's two bit planes as eight colour numbers, one per byte, the
// leftmost pixel (bit 7) in the lowest byte: each plane byte is copied into
// all eight bytes, each byte keeps its own bit, and any set bit becomes 1.
inline uint64_t plane_bytes(unsigned plane) {
    const uint64_t picked = (plane * 0x0101010101010101ull) & 0x0102040810204080ull;
    return ((picked + 0x7F7F7F7F7F7F7F7Full) & 0x8080808080808080ull) >> 7;
}

inline uint64_t tile_row_colours(unsigned lo, unsigned hi) { return plane_bytes(lo) | plane_bytes(hi) << 1; }
static_assert(std::endian::native == std::endian::little, "whole-tile rows are stored as little-endian words");

// PRIORITY: objects are on this line, so the priority buffer is filled.
template <bool CGB, bool PRIORITY>
void draw_tiles(Line& line, int x0, int x1, uint32_t map_offset, unsigned column, unsigned row) {
    const GBPPU* ppu = line.ppu;
    const uint8_t* vram = line.vram;
    // Tile data addresses: 0x8000 + n * 16, or 0x9000 + (signed n) * 16,
    // which is 0x8800 + (n ^ 0x80) * 16.
    const bool unsigned_tiles = ppu->lcdc & LCDC_UNSIGNED_TILES;
    const unsigned tile_flip = unsigned_tiles ? 0x00 : 0x80;
    const uint32_t tile_base = unsigned_tiles ? 0x0000 : 0x0800;
    const unsigned row_offset = (row & 7) * 2;
    const unsigned flipped_row_offset = (7 - (row & 7)) * 2;
    const uint8_t bgp = ppu->bgp;
    const uint32_t map_row = map_offset + (row >> 3) * 32;
    // Byte stores may alias anything; keep the row pointers in locals.
    uint8_t* __restrict index_row = line.index_row;
    uint32_t* __restrict frame_row = line.frame_row;
    uint8_t* __restrict priority_row = line.priority;
    const uint32_t* __restrict palette = line.bg_argb;
    int x = x0;
    while (x < x1) {
        const unsigned c = column & 0xFF;
        const uint32_t map_index = map_row + (c >> 3);
        const uint8_t tile = vram[map_index];
        const uint8_t attr = CGB ? vram[BANK1 + map_index] : 0;
        const uint32_t tile_offset = tile_base + uint32_t(tile ^ tile_flip) * 16;
        const unsigned tile_row_offset = (attr & ATTR_VFLIP) ? flipped_row_offset : row_offset;
        const uint8_t* data = vram + ((attr & ATTR_BANK) ? BANK1 : 0) + tile_offset + tile_row_offset;
        unsigned lo = data[0], hi = data[1];
        if (attr & ATTR_HFLIP) {
            lo = REVERSED.v[lo];
            hi = REVERSED.v[hi];
        }
        const int first = int(c & 7);
        const int count = (8 - first) < (x1 - x) ? (8 - first) : (x1 - x);
        const uint32_t* colours = palette + (attr & 7) * 4;
        const uint8_t priority = attr & ATTR_PRIORITY;
        // The leftmost pixel's colour sits in bits 14-15.
        unsigned bits = unsigned(SPREAD.v[lo] | SPREAD.v[hi] << 1) << (2 * first);
        uint8_t* index_out = index_row + x;
        uint32_t* frame_out = frame_row + x;
        uint8_t* priority_out = priority_row + x;
        auto put = [&](int i) {
            const uint8_t colour = uint8_t((bits >> (14 - 2 * i)) & 3);
            if (CGB) {
                index_out[i] = colour;
                frame_out[i] = colours[colour];
                if (PRIORITY) priority_out[i] = uint8_t(colour | priority);
            } else {
                index_out[i] = (bgp >> (colour * 2)) & 3;
                if (PRIORITY) priority_out[i] = colour;
            }
        };
        if (count == 8) {
            // Whole tiles: the eight colour numbers as eight bytes at once.
            const uint64_t numbers = tile_row_colours(lo, hi);
            if (CGB) {
                std::memcpy(index_out, &numbers, 8);
                if (PRIORITY) {
                    const uint64_t with_priority = numbers | (uint64_t(priority) * 0x0101010101010101ull);
                    std::memcpy(priority_out, &with_priority, 8);
                }
                for (int i = 0; i < 8; ++i) frame_out[i] = colours[(numbers >> (8 * i)) & 3];
            } else {
                for (int i = 0; i < 8; ++i) put(i);
            }
        } else {
            for (int i = 0; i < count; ++i) put(i);
        }
        x += count;
        column += unsigned(count);
    }
}

void draw_tiles(Line& line, int x0, int x1, uint32_t map_offset, unsigned column, unsigned row) {
    if (line.cgb) {
        if (line.object_count) draw_tiles<true, true>(line, x0, x1, map_offset, column, row);
        else draw_tiles<true, false>(line, x0, x1, map_offset, column, row);
    } else {
        if (line.object_count) draw_tiles<false, true>(line, x0, x1, map_offset, column, row);
        else draw_tiles<false, false>(line, x0, x1, map_offset, column, row);
    }
}

void draw_background_and_window(Line& line) {
    GBPPU* ppu = line.ppu;
    const int ly = ppu->ly;
    if (!line.cgb && !(ppu->lcdc & LCDC_BG)) {
        // The DMG background switch blanks background and window alike.
        for (int x = 0; x < WIDTH; ++x) line.index_row[x] = 0;
        return;
    }
    const bool window_on = (ppu->lcdc & LCDC_WINDOW) && ppu->wx <= 166 && ly >= ppu->wy;
    // wx is the window's left edge plus 7; below 7 the window starts off-screen left.
    const int window_left = ppu->wx - 7;
    const int window_start = window_on ? (window_left < 0 ? 0 : window_left) : WIDTH;
    if (window_on) ppu->window_triggered = 1;

    const uint32_t bg_map = (ppu->lcdc & LCDC_BG_MAP) ? 0x1C00 : 0x1800;
    draw_tiles(line, 0, window_start, bg_map, ppu->scx, (ly + ppu->scy) & 0xFF);
    if (window_on) {
        const uint32_t window_map = (ppu->lcdc & LCDC_WINDOW_MAP) ? 0x1C00 : 0x1800;
        draw_tiles(line, window_start, WIDTH, window_map, unsigned(window_start - window_left),
                   ppu->window_line);
        // The window keeps its own line count, so lines where it was hidden
        // do not skip rows of it.
        ++ppu->window_line;
    }
}

void draw_object(Line& line, const uint8_t* entry, int top, int height, const uint32_t* obj_argb) {
    GBPPU* ppu = line.ppu;
    const int ox = entry[1];
    const uint8_t attr = entry[3];
    int row = ppu->ly - top;
    if (attr & ATTR_VFLIP) row = height - 1 - row;
    unsigned tile = entry[2];
    if (height == 16) tile &= 0xFE;
    const uint32_t bank = (line.cgb && (attr & ATTR_BANK)) ? BANK1 : 0;
    const uint8_t* data = line.vram + bank + tile * 16 + unsigned(row) * 2;
    const uint8_t lo = data[0], hi = data[1];
    const bool bg_may_win = (ppu->lcdc & LCDC_BG) != 0;
    const uint8_t dmg_palette_reg = (attr & ATTR_DMG_PALETTE) ? ppu->obp1 : ppu->obp0;

    for (int p = 0; p < 8; ++p) {
        const int x = ox - 8 + p;
        if (x < 0 || x >= WIDTH) continue;
        const unsigned bit = (attr & ATTR_HFLIP) ? unsigned(p) : 7u - unsigned(p);
        const uint8_t colour = uint8_t(((hi >> bit) & 1) << 1 | ((lo >> bit) & 1));
        if (colour == 0) continue;  // transparent
        const uint8_t under = line.priority[x];
        if (line.cgb) {
            if (bg_may_win && (under & 3) && ((attr & ATTR_PRIORITY) || (under & ATTR_PRIORITY))) continue;
            line.index_row[x] = colour;
            line.frame_row[x] = obj_argb[(attr & 7) * 4 + colour];
        } else {
            if ((attr & ATTR_PRIORITY) && under != 0) continue;
            line.index_row[x] = (dmg_palette_reg >> (colour * 2)) & 3;
        }
    }
}

// OAM order picks the first ten objects on the line, off-screen ones
// included.
void select_objects(Line& line, const uint8_t* oam) {
    const GBPPU* ppu = line.ppu;
    const int ly = ppu->ly;
    const int height = (ppu->lcdc & LCDC_TALL_OBJ) ? 16 : 8;
    line.object_count = 0;
    for (int i = 0; i < 40 && line.object_count < MAX_OBJECTS_PER_LINE; ++i) {
        const int top = oam[i * 4] - 16;
        if (ly >= top && ly < top + height) line.selected[line.object_count++] = uint8_t(i);
    }
}

void draw_objects(Line& line, const uint8_t* oam) {
    GBPPU* ppu = line.ppu;
    const int height = (ppu->lcdc & LCDC_TALL_OBJ) ? 16 : 8;
    const int count = line.object_count;
    const uint8_t* selected = line.selected;
    if (count == 0) return;
    uint32_t obj_argb[32];
    if (line.cgb) convert_palettes(ppu->obj_palette, obj_argb, 1);
    // Drawn last to first so the lowest OAM index ends up on top, whatever
    // the x coordinates; object pixels never enter the priority buffer.
    for (int k = count - 1; k >= 0; --k) {
        const uint8_t* entry = oam + selected[k] * 4;
        draw_object(line, entry, entry[0] - 16, height, obj_argb);
    }
}

}  // namespace

void ppu_render_scanline(GBPPU* ppu, GBContext* ctx) {
    const int ly = ppu->ly;
    if (ly >= HEIGHT) return;  // only reachable from a damaged snapshot
    Line line;
    line.ppu = ppu;
    line.vram = ctx->vram;
    line.cgb = ppu->cgb_mode != 0;
    line.index_row = ppu->index_buffer + ly * WIDTH;
    line.frame_row = ppu->framebuffer + ly * WIDTH;
    if (line.vram == nullptr || ctx->oam == nullptr) return;
    if (line.cgb) convert_palettes(ppu->bg_palette, line.bg_argb, 0);

    line.object_count = 0;
    if (ppu->lcdc & LCDC_OBJ) select_objects(line, ctx->oam);
    if (line.object_count) std::memset(line.priority, 0, sizeof line.priority);
    draw_background_and_window(line);
    draw_objects(line, ctx->oam);
}
