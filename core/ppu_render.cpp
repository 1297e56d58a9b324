// The scanline renderer. A line in whose drawing period no register changes
// (nearly all of them) is composed whole when the period ends: one pass over
// 160 columns plus at most ten objects, no allocation. When a register
// changes mid-line, the line is drawn in pieces as the hardware fetches it:
// each piece up to the dot of the write with the registers as they were.
#include <bit>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/ppu.h"
#include "core/vexl.h"
#include "core/vexl_internal.h"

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

// The 32 colours of one palette memory, valid until the next conversion of
// the same memory (`which`).
const uint32_t* converted_palettes(const uint8_t* palette_memory, int which) {
    ConvertedPalettes& cache = g_converted[which];
    if (!cache.valid || std::memcmp(cache.source, palette_memory, 64) != 0) {
        for (unsigned i = 0; i < 32; ++i) cache.argb[i] = convert_colour(palette_memory, i);
        std::memcpy(cache.source, palette_memory, 64);
        cache.valid = true;
    }
    return cache.argb;
}

void convert_palettes(const uint8_t* palette_memory, uint32_t out[32], int which) {
    std::memcpy(out, converted_palettes(palette_memory, which), 32 * sizeof(uint32_t));
}

struct Line {
    GBPPU* ppu;
    const uint8_t* vram;
    bool cgb;
    uint8_t* index_row;
    uint32_t* frame_row;
    uint8_t priority[WIDTH];  // background colour number, bit 7 = tile priority; only kept with objects
    const uint32_t* bg_argb;  // the background colours, 32
    int object_count;                          // objects selected for this line
    uint8_t selected[MAX_OBJECTS_PER_LINE];    // their OAM indexes, highest priority first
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

// A tile row's bit plane as eight bytes of 0 or 1, the leftmost pixel
// (bit 7) in the lowest byte, so the two planes of a row make its eight
// colour numbers as one word.
constexpr auto make_plane_bytes() {
    struct Table {
        uint64_t v[256];
    } t{};
    for (unsigned i = 0; i < 256; ++i) {
        for (unsigned b = 0; b < 8; ++b) t.v[i] |= uint64_t((i >> (7 - b)) & 1u) << (8 * b);
    }
    return t;
}
constexpr auto PLANE_BYTES = make_plane_bytes();
static_assert(std::endian::native == std::endian::little, "whole-tile rows are stored as little-endian words");

// Draws columns [x0, x1) from one tile map. `column` is the map column of x0;
// it wraps at 256. Tile data is fetched once per tile, and each tile's pixels
// are written in one short run.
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
    // The row of the tile at map column `c` (0-255): its planes and attributes.
    struct TileRow {
        unsigned lo, hi;
        uint8_t attr;
    };
    auto fetch = [&](unsigned c) {
        const uint32_t map_index = map_row + (c >> 3);
        const uint8_t tile = vram[map_index];
        const uint8_t attr = CGB ? vram[BANK1 + map_index] : 0;
        const uint32_t tile_offset = tile_base + uint32_t(tile ^ tile_flip) * 16;
        const unsigned tile_row_offset = (attr & ATTR_VFLIP) ? flipped_row_offset : row_offset;
        const uint8_t* data = vram + ((attr & ATTR_BANK) ? BANK1 : 0) + tile_offset + tile_row_offset;
        TileRow t{data[0], data[1], attr};
        if (attr & ATTR_HFLIP) {
            t.lo = REVERSED.v[t.lo];
            t.hi = REVERSED.v[t.hi];
        }
        return t;
    };
    // Part of a tile: `count` pixels from x, at the fine scroll of `column`.
    auto draw_part = [&](int x, int count) {
        const unsigned c = column & 0xFF;
        const TileRow t = fetch(c);
        const uint32_t* colours = CGB ? palette + (t.attr & 7) * 4 : palette;
        const uint8_t priority = t.attr & ATTR_PRIORITY;
        // The leftmost pixel's colour sits in bits 14-15.
        const unsigned bits = unsigned(SPREAD.v[t.lo] | SPREAD.v[t.hi] << 1) << (2 * (c & 7));
        for (int i = 0; i < count; ++i) {
            const uint8_t colour = uint8_t((bits >> (14 - 2 * i)) & 3);
            if (CGB) {
                index_row[x + i] = colour;
                frame_row[x + i] = colours[colour];
                if (PRIORITY) priority_row[x + i] = uint8_t(colour | priority);
            } else {
                const uint8_t shade = (bgp >> (colour * 2)) & 3;
                index_row[x + i] = shade;
                frame_row[x + i] = palette[shade];
                if (PRIORITY) priority_row[x + i] = colour;
            }
        }
        column += unsigned(count);
    };
    int x = x0;
    const int fine = int(column & 7);
    if (fine && x < x1) {
        const int count = (8 - fine) < (x1 - x) ? (8 - fine) : (x1 - x);
        draw_part(x, count);
        x += count;
    }
    // Whole tiles: the eight colour numbers as eight bytes at once.
    for (; x1 - x >= 8; x += 8, column += 8) {
        const TileRow t = fetch(column & 0xFF);
        const uint64_t low = PLANE_BYTES.v[t.lo], high = PLANE_BYTES.v[t.hi];
        const uint64_t numbers = low | high << 1;
        uint8_t* index_out = index_row + x;
        if (PRIORITY) {
            const uint64_t with_priority =
                CGB ? numbers | (uint64_t(t.attr & ATTR_PRIORITY) * 0x0101010101010101ull) : numbers;
            std::memcpy(priority_row + x, &with_priority, 8);
        }
        if (CGB) {
            std::memcpy(index_out, &numbers, 8);
        } else {
            // Each byte's shade: one 0/1 mask per colour number, times
            // that number's shade (under 4, so no byte carries).
            const uint64_t ones = 0x0101010101010101ull;
            const uint64_t shades = ((low ^ ones) & (high ^ ones)) * (bgp & 3u) +
                                    (low & (high ^ ones)) * ((bgp >> 2) & 3u) +
                                    ((low ^ ones) & high) * ((bgp >> 4) & 3u) + (low & high) * (bgp >> 6);
            std::memcpy(index_out, &shades, 8);
        }
        // The bytes just stored pick the colours.
        const uint32_t* colours = CGB ? palette + (t.attr & 7) * 4 : palette;
        for (int i = 0; i < 8; ++i) frame_row[x + i] = colours[index_out[i]];
    }
    if (x < x1) draw_part(x, x1 - x);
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

// The pixel where the window's column 0 lies when the window starts at the
// left edge: WX - 7 for WX 1-6, so the window's first 7 - WX columns are
// cut off. At WX = 0 the window starts before the fine scroll's pixels are
// dropped, so those come off the window too.
int left_window_origin(const GBPPU* ppu) { return ppu->wx - 7 - (ppu->wx == 0 ? int(ppu->line_fine) : 0); }

void draw_background_and_window(Line& line) {
    GBPPU* ppu = line.ppu;
    const int ly = ppu->ly;
    if (!line.cgb && !(ppu->lcdc & LCDC_BG)) {
        // The monochrome background switch blanks background and window alike.
        for (int x = 0; x < WIDTH; ++x) {
            line.index_row[x] = 0;
            line.frame_row[x] = line.bg_argb[0];
        }
        return;
    }
    const bool window_on = (ppu->lcdc & LCDC_WINDOW) && ppu->wx <= 166 && ppu->window_triggered;
    // wx is the window's left edge plus 7; below 7 the window starts off-screen left.
    const int window_left = ppu->wx < 7 ? left_window_origin(ppu) : ppu->wx - 7;
    const int window_start = window_on ? (window_left < 0 ? 0 : window_left) : WIDTH;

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

// `taken`: columns an object of higher priority already covers with a
// colour; the hardware picks the first such object per pixel and only then
// asks the background, so a hidden pixel does not let a lower one through.
void draw_object(Line& line, const uint8_t* entry, int top, int height, const uint32_t* obj_argb, bool* taken) {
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

    // The row's colour numbers, one byte a pixel from the left.
    const uint8_t* flip = (attr & ATTR_HFLIP) ? REVERSED.v : nullptr;
    const uint64_t numbers = PLANE_BYTES.v[flip ? flip[lo] : lo] | PLANE_BYTES.v[flip ? flip[hi] : hi] << 1;
    if (numbers == 0) return;
    const int left = ox - 8;
    const int p0 = left < 0 ? -left : 0, p1 = left + 8 > WIDTH ? WIDTH - left : 8;
    for (int p = p0; p < p1; ++p) {
        const int x = left + p;
        const uint8_t colour = uint8_t(numbers >> (8 * p));
        if (colour == 0 || taken[x]) continue;  // transparent, or covered by a higher object
        taken[x] = true;
        const uint8_t under = line.priority[x];
        if (line.cgb) {
            if (bg_may_win && (under & 3) && ((attr & ATTR_PRIORITY) || (under & ATTR_PRIORITY))) continue;
            line.index_row[x] = colour;
            line.frame_row[x] = obj_argb[(attr & 7) * 4 + colour];
        } else {
            if ((attr & ATTR_PRIORITY) && under != 0) continue;
            const uint8_t shade = (dmg_palette_reg >> (colour * 2)) & 3;
            line.index_row[x] = shade;
            line.frame_row[x] = obj_argb[((attr & ATTR_DMG_PALETTE) ? 4 : 0) + shade];
        }
    }
}

// OAM order picks the first ten objects on the line, off-screen ones
// included. They are listed highest priority first: in OAM order on the
// colour console; for a monochrome cartridge the leftmost first, OAM order
// among equals, as on the monochrome console.
int select_objects(const GBPPU* ppu, const uint8_t* oam, uint8_t selected[MAX_OBJECTS_PER_LINE]) {
    const int ly = ppu->ly;
    const int height = (ppu->lcdc & LCDC_TALL_OBJ) ? 16 : 8;
    int count = 0;
#if defined(__SSE2__)
    // All 40 Y bytes at once. ly + 16 - Y, wrapped to a byte, is under the
    // height exactly for the objects on the line: a Y below the line's wraps
    // to 17 or more, since Y <= 255 and ly + 16 >= 16.
    const __m128i y_byte = _mm_set1_epi32(0xFF);
    auto y_bytes = [&](int first) {  // the Y bytes of entries first .. first + 7, as 16-bit lanes
        const __m128i a = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(oam + first * 4)), y_byte);
        const __m128i b = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(oam + first * 4 + 16)), y_byte);
        return _mm_packs_epi32(a, b);
    };
    const __m128i line_y = _mm_set1_epi8(char(ly + 16)), last_row = _mm_set1_epi8(char(height - 1));
    auto on_line = [&](__m128i y) {
        const __m128i row = _mm_sub_epi8(line_y, y);
        return unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(row, last_row), row)));
    };
    const __m128i y_low = _mm_packus_epi16(y_bytes(0), y_bytes(8));
    const __m128i y_mid = _mm_packus_epi16(y_bytes(16), y_bytes(24));
    const __m128i y_high = _mm_packus_epi16(y_bytes(32), _mm_setzero_si128());
    uint64_t hits = on_line(y_low) | uint64_t(on_line(y_mid)) << 16 | uint64_t(on_line(y_high) & 0xFF) << 32;
    for (; hits && count < MAX_OBJECTS_PER_LINE; hits &= hits - 1) selected[count++] = uint8_t(std::countr_zero(hits));
#else
    for (int i = 0; i < 40 && count < MAX_OBJECTS_PER_LINE; ++i) {
        const int top = oam[i * 4] - 16;
        if (ly >= top && ly < top + height) selected[count++] = uint8_t(i);
    }
#endif
    if (!ppu->cgb_mode) {
        for (int i = 1; i < count; ++i) {
            const uint8_t index = selected[i];
            int j = i;
            for (; j > 0 && oam[selected[j - 1] * 4 + 1] > oam[index * 4 + 1]; --j) selected[j] = selected[j - 1];
            selected[j] = index;
        }
    }
    return count;
}

// The OAM scan's choice for the line being drawn: made once, as its drawing
// begins (the hardware chooses during the scan, whatever OAM holds later),
// and used by the drawing period's length and by the drawing itself, which
// gives it up when the line is done.
struct LineObjects {
    const GBPPU* owner;
    int ly;
    int count;
    uint8_t selected[MAX_OBJECTS_PER_LINE];
};
LineObjects g_scan;

const LineObjects& line_objects(const GBPPU* ppu, const uint8_t* oam) {
    if (g_scan.owner != ppu || g_scan.ly != ppu->ly) {
        g_scan.owner = ppu;
        g_scan.ly = ppu->ly;
        g_scan.count = select_objects(ppu, oam, g_scan.selected);
    }
    return g_scan;
}

void forget_line_objects() { g_scan.owner = nullptr; }

void select_objects(Line& line, const uint8_t* oam) {
    const LineObjects& scan = line_objects(line.ppu, oam);
    line.object_count = scan.count;
    std::memcpy(line.selected, scan.selected, sizeof line.selected);
}

void draw_objects(Line& line, const uint8_t* oam) {
    GBPPU* ppu = line.ppu;
    const int height = (ppu->lcdc & LCDC_TALL_OBJ) ? 16 : 8;
    const int count = line.object_count;
    const uint8_t* selected = line.selected;
    if (count == 0) return;
    const uint32_t* obj_argb = converted_palettes(ppu->obj_palette, 1);
    bool taken[WIDTH] = {};
    for (int k = 0; k < count; ++k) {
        const uint8_t* entry = oam + selected[k] * 4;
        draw_object(line, entry, entry[0] - 16, height, obj_argb, taken);
    }
}

// --- Lines drawn in pieces ----------------------------------------------------

// Dots from the start of the drawing period to the first pixel leaving the
// pipeline (with no fine scroll), as a CPU write in its own M-cycle meets
// them, with the OAM scan interrupt rising 4 dots before the line as the
// interrupt timing programs measure it. (Measured with mid-line palette and
// SCX writes against the colour console's pictures.)
constexpr int FIRST_PIXEL_DOT = 10;
// Line 0 reads its tiles and sends out its pixels this many dots later into
// the line than the other lines do. (Its OAM scan interrupt comes 8 dots
// later than theirs; the mid-line picture programs, whose handlers wait 4
// cycles less on line 0 to meet the same pixel, measure the pixels 4.)
constexpr int LINE_0_PIXEL_DELAY = 4;
// The fetcher reads a tile's map entry, low plane and high plane this many
// dots before the tile would start to leave (see draw_line_to), working one
// tile ahead of the pixels going out. (Measured against the colour
// console's pictures of map, SCX, SCY and tile data select writes.)
constexpr int FETCH_LEAD = 9;
constexpr int FETCH_LOW_LEAD = 7;
constexpr int FETCH_HIGH_LEAD = 5;
// Starting the window's fetch, and fetching an object's row.
constexpr int WINDOW_START_DOTS = 6;
constexpr int OBJECT_FETCH_DOTS = 6;
constexpr int OFFSCREEN_OBJECT_DOTS = 11;  // an object at X = 0
constexpr int NORMAL_SPEED_END_EARLY = 3;
// An object's low and high planes are read this many dots before its fetch
// ends, each with the object height of that moment.
constexpr int OBJECT_LOW_LEAD = 5;
constexpr int OBJECT_HIGH_LEAD = 3;
// An object left of the screen (X < 8) is fetched while the first tile is
// still going out, its planes read this many dots sooner than those of an
// object at pixel 0.
constexpr int LEFT_OBJECT_EARLY = 3;
// A window at the left edge after an object left of the screen (X < 8)
// reads its first tile this many dots later still, its second at the usual
// time after the first column would leave. (A fit, not a mechanism: measured
// with window map and tile data select writes against the colour console's
// pictures, with objects at X = 0 to 7.)
constexpr int WINDOW_AFTER_LEFT_OBJECT = 2;
constexpr uint8_t NO_WINDOW = 0xFF;

// Whether the current line is being drawn in pieces: tiles of it fetched,
// or read in part, or pixels finished.
bool line_open(const GBPPU* ppu) { return ppu->line_fetched || ppu->line_drawn || ppu->line_reads; }

bool window_shows(const GBPPU* ppu) {
    return (ppu->lcdc & LCDC_WINDOW) && ppu->wx <= 166 && ppu->window_triggered && (ppu->cgb_mode || (ppu->lcdc & LCDC_BG));
}

// The pixel where the window starts on this line, or NO_WINDOW: where it
// did start, or where it will when the pixels reach WX - 7.
int window_start(const GBPPU* ppu) {
    // Only a line being drawn in pieces has a start on record (a state
    // saved before these fields existed holds 0 there).
    if (ppu->line_window_x != NO_WINDOW && line_open(ppu))
        return ppu->line_window_x < WIDTH ? ppu->line_window_x : NO_WINDOW;
    if (!window_shows(ppu)) return NO_WINDOW;
    const int start = ppu->wx < 7 ? 0 : ppu->wx - 7;
    return start >= ppu->line_fetched && start < WIDTH ? start : NO_WINDOW;
}

// The line's pipeline stalls: `stall[x]` dots are spent before pixel x
// leaves, for the window's start and for each object's fetch. An object's
// fetch waits for the background tile under its left edge to be fetched:
// the first object on a tile waits for the pixels of it right of its edge,
// less two, counted from the line's start 8 pixels left of the screen, or
// in the window from 8 pixels left of its start (so an object partly off
// the left edge waits less, also over a window at the edge); the first
// object at X = 0 costs 11 dots, the others there 6.
// `stall` may be null when only the total is wanted.
// `fetched_after`, when given, gets for each selected object the dots from
// when its pixel would leave unstalled to the end of its fetch.
// `left_of_screen`, when given, gets the dots spent on objects left of
// the screen (X < 8).
int line_stalls(const GBPPU* ppu, const GBContext* ctx, uint8_t* stall, uint8_t* fetched_after = nullptr,
                int* left_of_screen = nullptr) {
    if (stall) std::memset(stall, 0, WIDTH + 1);
    const int ws = window_start(ppu);
    int total = ppu->line_fine;
    if (ws != NO_WINDOW) {
        // A window at the left edge starts a dot later after a fine scroll.
        const int start = WINDOW_START_DOTS + (ppu->wx < 7 && ppu->line_fine ? 1 : 0);
        if (stall) stall[ws] = uint8_t(stall[ws] + start);
        total += start;
    }
    if (!(ppu->lcdc & LCDC_OBJ) || ctx->oam == nullptr) return total;
    const LineObjects& scan = line_objects(ppu, ctx->oam);
    bool tile_seen[2][33] = {};
    for (int k = 0; k < scan.count; ++k) {
        const int ox = ctx->oam[scan.selected[k] * 4 + 1];
        if (ox >= WIDTH + 8) continue;
        const int left = ox - 8;
        const int at = left < 0 ? 0 : left;
        // Only the first object in a tile waits for that tile's fetch; those
        // left of the screen share the tile before the first (an object at
        // X = 0 waits its longest whatever the fine scroll).
        const bool in_window = ws != NO_WINDOW && at >= ws;
        const int position = (in_window ? left - ws : left + ppu->line_fine) + 8;
        bool& seen = tile_seen[in_window][position >> 3];
        const int wait = ox == 0 ? OFFSCREEN_OBJECT_DOTS - OBJECT_FETCH_DOTS : 5 - (position & 7);
        const int cost = OBJECT_FETCH_DOTS + (!seen && wait > 0 ? wait : 0);
        seen = true;
        if (stall) stall[at] = uint8_t(stall[at] + cost);
        if (fetched_after && stall) fetched_after[k] = stall[at];
        if (left_of_screen && left < 0) *left_of_screen += cost;
        total += cost;
    }
    return total;
}

// What the fetch half of a line drawn in pieces keeps for the output half:
// background colour numbers and attributes, and the winning object pixel.
struct TimedLine {
    const GBPPU* owner;
    int ly;
    int object_count;
    uint8_t selected[MAX_OBJECTS_PER_LINE];
    uint8_t object_reads[MAX_OBJECTS_PER_LINE];  // planes of its row read: 0-2
    uint8_t object_low[MAX_OBJECTS_PER_LINE];
    uint8_t bg_colour[WIDTH];
    uint8_t bg_attr[WIDTH];
    uint8_t obj_colour[WIDTH];  // 0: no object pixel
    uint8_t obj_attr[WIDTH];
    uint8_t obj_rank[WIDTH];    // position of its object in `selected`
    // The background or window tile whose fetch was under way at the last
    // catch-up: its first pixel (-1: none), how many of its reads are done
    // (1: the map entry, 2: the low plane too) and what they read.
    int partial_x;
    int partial_steps;
    bool partial_window;
    uint8_t partial_tile;
    uint8_t partial_attr;
    uint8_t partial_lo;
    // The last tile fetched whole: its first pixel (-1: none), what was read
    // and when its reads were due; and when those of the tile under fetch are.
    int last_x;
    bool last_window;
    uint8_t last_tile, last_attr, last_lo;
    int last_reads_due;
    int partial_reads_due;
    // The last byte read from tile data by unsigned tile number (from
    // 0x8000): every object plane, and the background's while LCDC.4 is set.
    // It stays from line to line (lines drawn whole leave it as it was).
    uint8_t unsigned_data;
    // The window switched off (LCDC.5) at a tile of its own: the background
    // comes back from pixel `bg_origin`, its tiles counted from there. Each
    // start of the window after the first on the line shows its next row.
    bool window_ended;
    int bg_origin;  // -1: the background's tiles are counted from the line's start
    int window_restarts;
    // Where the window's own tiles begin: its start, or left of the screen
    // for WX under 7, whose window is cut off (see left_window_origin).
    int window_origin;
};
TimedLine g_timed;

// The pixel where the window's first tile begins when it starts at pixel
// `start` with WX as it is now (a line restored in mid-drawing takes WX as
// it is then).
int window_origin(const GBPPU* ppu, int start) { return start == 0 && ppu->wx < 7 ? left_window_origin(ppu) : start; }

void begin_timed_line(GBPPU* ppu, const GBContext* ctx) {
    TimedLine& t = g_timed;
    if (t.owner == ppu && t.ly == ppu->ly && line_open(ppu)) return;
    // A fresh line, or one restored in mid-drawing: what was fetched but
    // not yet shown is fetched again.
    ppu->line_fetched = ppu->line_drawn;
    ppu->line_reads = 0;
    if (t.owner != ppu) t.unsigned_data = 0;
    t.owner = ppu;
    t.ly = ppu->ly;
    const LineObjects& scan = line_objects(ppu, ctx->oam);
    t.object_count = scan.count;
    std::memcpy(t.selected, scan.selected, sizeof t.selected);
    std::memset(t.object_reads, 0, sizeof t.object_reads);
    std::memset(t.obj_colour, 0, sizeof t.obj_colour);
    std::memset(t.obj_rank, 0xFF, sizeof t.obj_rank);
    t.partial_x = -1;
    t.partial_steps = 0;
    t.last_x = -1;
    t.window_ended = false;
    t.bg_origin = -1;
    t.window_restarts = 0;
    t.window_origin = window_origin(ppu, ppu->line_window_x);
}

// The window row the fetcher reads on this line.
unsigned window_row(const GBPPU* ppu) { return unsigned(ppu->window_line + g_timed.window_restarts) & 0xFF; }

// Whether pixel x comes from the window: the window starts when the pixels
// reach WX - 7 while it shows. Once LCDC.5 is cleared the fetcher goes back
// to the background at its next tile, and the window stays off for the line
// unless LCDC.5 is set again before the pixels reach WX - 7 once more: then
// it starts again, from its first column and its next row.
bool window_at(GBPPU* ppu, int x) {
    TimedLine& t = g_timed;
    if (ppu->line_window_x != NO_WINDOW && !t.window_ended) {
        if ((ppu->lcdc & LCDC_WINDOW) || ((x - t.window_origin) & 7)) return true;
        t.window_ended = true;
        t.bg_origin = x;
        return false;
    }
    if (!window_shows(ppu) || x != (ppu->wx < 7 ? 0 : ppu->wx - 7)) return false;
    if (ppu->line_window_x != NO_WINDOW) ++t.window_restarts;
    ppu->line_window_x = uint8_t(x);
    t.window_origin = window_origin(ppu, x);
    t.window_ended = false;
    return true;
}

// Where the background's tiles are counted from at pixel x: the line's
// start, less the fine scroll, or where the window last gave way to it.
int background_origin(const GBPPU* ppu, int x) {
    const int origin = g_timed.bg_origin;
    return origin >= 0 && x >= origin ? origin : -int(ppu->line_fine);
}

// The first pixel of the tile that pixel x belongs to, and x's place in it.
int tile_first_pixel(const GBPPU* ppu, int x, bool in_window) {
    const int first = x - ((x - (in_window ? g_timed.window_origin : background_origin(ppu, x))) & 7);
    return first < 0 ? 0 : first;
}

// Pixel x's colour number from its tile's planes.
uint8_t tile_pixel(const GBPPU* ppu, int x, bool in_window, uint8_t attr, uint8_t lo, uint8_t hi) {
    const int offset = (x - (in_window ? g_timed.window_origin : background_origin(ppu, x))) & 7;
    const unsigned bit = (attr & ATTR_HFLIP) ? unsigned(offset) : 7u - unsigned(offset);
    return uint8_t(((hi >> bit) & 1) << 1 | ((lo >> bit) & 1));
}

// The background fetcher reads a tile in three steps, each with the
// registers of its own moment: the map entry (the map select bits, SCX's
// tile part, SCY or the window's line), then each plane of the tile's row
// (the tile data select bit, SCY for the row in the tile).
uint32_t map_entry_index(const GBPPU* ppu, int x, bool in_window) {
    uint32_t map;
    unsigned column, row;
    if (in_window) {
        map = (ppu->lcdc & LCDC_WINDOW_MAP) ? 0x1C00 : 0x1800;
        column = unsigned(x - g_timed.window_origin);
        row = window_row(ppu);
    } else {
        // The fetcher counts tiles from the line's start and adds SCX's
        // tile part as it reads each; the fine part was dropped at the start.
        map = (ppu->lcdc & LCDC_BG_MAP) ? 0x1C00 : 0x1800;
        column = (ppu->scx & 0xF8u) + (unsigned(x + ppu->line_fine) & ~7u);
        row = (ppu->ly + ppu->scy) & 0xFF;
    }
    return map + ((row >> 3) & 31) * 32 + ((column >> 3) & 31);
}

uint8_t read_plane(const GBPPU* ppu, const uint8_t* vram, uint8_t tile, uint8_t attr, bool in_window, int plane) {
    const uint32_t tile_offset =
        (ppu->lcdc & LCDC_UNSIGNED_TILES) ? uint32_t(tile) * 16 : 0x0800 + uint32_t(tile ^ 0x80) * 16;
    const unsigned row = in_window ? window_row(ppu) : unsigned(ppu->ly + ppu->scy);
    const unsigned tile_row = (attr & ATTR_VFLIP) ? 7 - (row & 7) : (row & 7);
    return vram[((attr & ATTR_BANK) ? BANK1 : 0) + tile_offset + tile_row * 2 + unsigned(plane)];
}

// Carries the fetch of the tile starting at pixel x on to `steps` reads
// done, with the registers as they are now.
void fetch_tile_steps(GBPPU* ppu, const GBContext* ctx, int x, bool in_window, int steps) {
    TimedLine& t = g_timed;
    if (t.partial_x != x || t.partial_window != in_window) {
        t.partial_x = x;
        t.partial_window = in_window;
        t.partial_steps = 0;
    }
    if (t.partial_steps < 1 && steps >= 1) {
        const uint32_t index = map_entry_index(ppu, x, in_window);
        t.partial_tile = ctx->vram[index];
        t.partial_attr = ppu->cgb_mode ? ctx->vram[BANK1 + index] : 0;
        t.partial_steps = 1;
    }
    if (t.partial_steps < 2 && steps >= 2) {
        t.partial_lo = read_plane(ppu, ctx->vram, t.partial_tile, t.partial_attr, in_window, 0);
        if (ppu->lcdc & LCDC_UNSIGNED_TILES) t.unsigned_data = t.partial_lo;
        t.partial_steps = 2;
    }
    ppu->line_reads = uint8_t(t.partial_steps);
}

void fetch_pixels(GBPPU* ppu, const GBContext* ctx, int x0, int x1) {
    TimedLine& t = g_timed;
    const uint8_t* vram = ctx->vram;
    uint8_t lo = 0, hi = 0, attr = 0;
    int tile_x = -1;
    bool tile_window = false;
    for (int x = x0; x < x1; ++x) {
        const bool in_window = window_at(ppu, x);
        const int first = tile_first_pixel(ppu, x, in_window);
        if (first != tile_x || in_window != tile_window) {
            // The rest of a tile whose fetch began at an earlier catch-up.
            fetch_tile_steps(ppu, ctx, first, in_window, 2);
            tile_x = first;
            tile_window = in_window;
            attr = t.partial_attr;
            lo = t.partial_lo;
            hi = read_plane(ppu, vram, t.partial_tile, attr, in_window, 1);
            t.last_x = first;
            t.last_window = in_window;
            t.last_tile = t.partial_tile;
            t.last_attr = attr;
            t.last_lo = lo;
            if (ppu->lcdc & LCDC_UNSIGNED_TILES) t.unsigned_data = hi;
            t.partial_x = -1;
            ppu->line_reads = 0;
        }
        t.bg_colour[x] = tile_pixel(ppu, x, in_window, attr, lo, hi);
        t.bg_attr[x] = attr;
    }
}

// Carries the fetch of object k's row on to `planes` planes read, each
// with the object height of its moment.
void fetch_object(const GBPPU* ppu, const GBContext* ctx, int k, int planes = 2) {
    TimedLine& t = g_timed;
    const uint8_t* entry = ctx->oam + t.selected[k] * 4;
    const int left = entry[1] - 8;
    const uint8_t attr = entry[3];
    auto read = [&](int plane) {
        const int height = (ppu->lcdc & LCDC_TALL_OBJ) ? 16 : 8;
        int row = (ppu->ly - (entry[0] - 16)) & (height - 1);
        if (attr & ATTR_VFLIP) row = height - 1 - row;
        unsigned number = entry[2];
        if (height == 16) number &= 0xFE;
        const uint32_t bank = (ppu->cgb_mode && (attr & ATTR_BANK)) ? BANK1 : 0;
        return ctx->vram[bank + number * 16 + unsigned(row) * 2 + unsigned(plane)];
    };
    if (t.object_reads[k] < 1 && planes >= 1) {
        t.object_low[k] = t.unsigned_data = read(0);
        t.object_reads[k] = 1;
    }
    if (t.object_reads[k] >= 2 || planes < 2) return;
    t.object_reads[k] = 2;
    const uint8_t data[2] = {t.object_low[k], read(1)};
    t.unsigned_data = data[1];
    for (int p = 0; p < 8; ++p) {
        const int x = left + p;
        if (x < 0 || x >= WIDTH) continue;
        const unsigned bit = (attr & ATTR_HFLIP) ? unsigned(p) : 7u - unsigned(p);
        const uint8_t colour = uint8_t(((data[1] >> bit) & 1) << 1 | ((data[0] >> bit) & 1));
        if (colour == 0 || t.obj_rank[x] < k) continue;
        t.obj_colour[x] = colour;
        t.obj_attr[x] = attr;
        t.obj_rank[x] = uint8_t(k);
    }
}

// The pixel at which WX, written while the window shows, starts the window
// again, or -1. The window's start is compared with the pixel count all the
// time; met again at one of the shown window's own tile starts, as that
// tile's map entry is read, it starts the window once more: the fetcher
// begins anew and that pixel goes out as background colour 0 (so an object
// behind the background shows through it). Elsewhere a match does nothing.
int window_restart_pixel(const GBPPU* ppu) {
    const TimedLine& t = g_timed;
    const int start = ppu->line_window_x, x = ppu->wx - 7;
    if (start == NO_WINDOW || !(ppu->lcdc & LCDC_WINDOW) || x <= start || x >= WIDTH) return -1;
    if ((x - t.window_origin) & 7) return -1;
    return t.window_ended && x >= t.bg_origin ? -1 : x;
}

// Mixes and colours pixels [x0, x1) with the palettes and LCDC bits of now.
void output_pixels(GBPPU* ppu, int x0, int x1) {
    const TimedLine& t = g_timed;
    const int restart = window_restart_pixel(ppu);
    uint32_t bg_argb[32], obj_argb[32];
    convert_palettes(ppu->bg_palette, bg_argb, 0);
    convert_palettes(ppu->obj_palette, obj_argb, 1);
    uint8_t* index_row = ppu->index_buffer + ppu->ly * WIDTH;
    uint32_t* frame_row = ppu->framebuffer + ppu->ly * WIDTH;
    const bool objects = ppu->lcdc & LCDC_OBJ;
    const bool bg_bit = ppu->lcdc & LCDC_BG;
    for (int x = x0; x < x1; ++x) {
        const uint8_t oc = objects ? t.obj_colour[x] : 0;
        const uint8_t oattr = t.obj_attr[x];
        if (ppu->cgb_mode) {
            const uint8_t c = x == restart ? 0 : t.bg_colour[x], attr = t.bg_attr[x];
            const bool bg_wins = bg_bit && c && ((oattr & ATTR_PRIORITY) || (attr & ATTR_PRIORITY));
            if (oc && !bg_wins) {
                index_row[x] = oc;
                frame_row[x] = obj_argb[(oattr & 7) * 4 + oc];
            } else {
                index_row[x] = c;
                frame_row[x] = bg_argb[(attr & 7) * 4 + c];
            }
        } else {
            const uint8_t c = bg_bit && x != restart ? t.bg_colour[x] : 0;
            if (oc && !((oattr & ATTR_PRIORITY) && c)) {
                const uint8_t shade = ((oattr & ATTR_DMG_PALETTE ? ppu->obp1 : ppu->obp0) >> (oc * 2)) & 3;
                index_row[x] = shade;
                frame_row[x] = obj_argb[((oattr & ATTR_DMG_PALETTE) ? 4 : 0) + shade];
            } else {
                const uint8_t shade = bg_bit ? (ppu->bgp >> (c * 2)) & 3 : 0;
                index_row[x] = shade;
                frame_row[x] = bg_argb[shade];
            }
        }
    }
}

// The drawing period is over: every tile is fetched. The last pixels are
// still on their way out (see FIRST_PIXEL_DOT) and are finished in HBlank.
void fetch_rest_of_line(GBPPU* ppu, GBContext* ctx) {
    begin_timed_line(ppu, ctx);
    if (ppu->line_fetched < WIDTH) fetch_pixels(ppu, ctx, ppu->line_fetched, WIDTH);
    ppu->line_fetched = WIDTH;
    for (int k = 0; k < g_timed.object_count; ++k) fetch_object(ppu, ctx, k);
}

// A line drawn whole as its drawing period ended, as a line drawn in
// pieces: fetched again with the same registers, every pixel still to be
// finished (with the same result until a register changes).
void reopen_line(GBPPU* ppu, GBContext* ctx) {
    if (window_shows(ppu) && (ppu->wx < 7 ? 0 : ppu->wx - 7) < WIDTH) --ppu->window_line;
    ppu->line_fetched = ppu->line_drawn = ppu->line_reads = 0;
    ppu->line_window_x = NO_WINDOW;
    begin_timed_line(ppu, ctx);
    fetch_pixels(ppu, ctx, 0, WIDTH);
    ppu->line_fetched = WIDTH;
    for (int k = 0; k < g_timed.object_count; ++k) fetch_object(ppu, ctx, k);
}

// Draws the line in its drawing period up to dot `dot` of the period: the
// pixels that have left the pipeline are finished, the tiles and object rows
// whose reads are done are fetched, and the reads so far of the tile under
// fetch are kept, all with the registers as they are.
void draw_line_to(GBPPU* ppu, GBContext* ctx, int dot) {
    if (ppu->ly >= HEIGHT || ctx->vram == nullptr || ctx->oam == nullptr) return;
    if (ppu->ly == 0) dot -= LINE_0_PIXEL_DELAY;
    if (ppu->line_fetched > WIDTH || ppu->line_drawn > ppu->line_fetched) ppu->line_fetched = ppu->line_drawn = ppu->line_reads = 0;
    uint8_t stall[WIDTH + 1], object_fetch[MAX_OBJECTS_PER_LINE] = {};
    int hidden_objects = 0;
    line_stalls(ppu, ctx, stall, object_fetch, &hidden_objects);
    bool object_left_of_screen = false;
    if (ppu->lcdc & LCDC_OBJ) {
        const LineObjects& scan = line_objects(ppu, ctx->oam);
        for (int k = 0; k < scan.count; ++k) object_left_of_screen |= ctx->oam[scan.selected[k] * 4 + 1] < 8;
    }
    int unstalled[WIDTH];  // the dot pixel x would leave without its own stall
    const int ws = window_start(ppu);
    // Where the window's tiles begin: as it started, or as it will start.
    const bool started = ppu->line_window_x != NO_WINDOW && g_timed.owner == ppu && g_timed.ly == ppu->ly;
    const int wo = started ? g_timed.window_origin : ws != NO_WINDOW ? window_origin(ppu, ws) : 0;
    int out = FIRST_PIXEL_DOT + ppu->line_fine;  // the dot pixel x leaves
    int drawn = ppu->line_drawn, fetched = ppu->line_fetched;
    int steps = 0;  // reads done of the tile at `fetched`
    int fetched_reads = 0, before_reads = 0;  // when its reads and the tile before's are due
    bool fetch_found = false;
    // The fetcher reads a tile while the one before it leaves: from when
    // that one's first column would leave, whatever objects then stall the
    // pixels (their fetch waits for the tile's reads). The first tile is
    // read before the fine scroll's pixels are dropped, the window's first
    // as the window starts (at the left edge, after the objects left of the
    // screen are fetched).
    int reads_due = FIRST_PIXEL_DOT;
    for (int x = 0; x < WIDTH; ++x) {
        const bool tile_start = (ws != NO_WINDOW && x >= ws) ? ((x - wo) & 7) == 0 : ((x + ppu->line_fine) & 7) == 0;
        if (x == 0 || tile_start) {
            int first_column = x == 0 ? out + hidden_objects - ppu->line_fine : out;
            if (x == ws) {
                reads_due = out + WINDOW_START_DOTS + (x == 0 ? hidden_objects : 0);
                // A window cut off at the left edge drops its first columns.
                first_column = reads_due - (ws - wo);
                if (x == 0 && object_left_of_screen) reads_due += WINDOW_AFTER_LEFT_OBJECT;
            }
            if (!fetch_found && x >= fetched && reads_due - FETCH_HIGH_LEAD >= dot) {
                fetched = x;
                fetched_reads = reads_due;
                steps = (reads_due - FETCH_LEAD < dot) + (reads_due - FETCH_LOW_LEAD < dot);
                fetch_found = true;
            }
            if (!fetch_found) before_reads = reads_due;
            reads_due = first_column + 8;
        }
        unstalled[x] = out;
        out += stall[x];
        if (x >= drawn && out < dot) drawn = x + 1;
        ++out;
    }
    if (!fetch_found) fetched = WIDTH;
    if (drawn > fetched) {
        fetched = drawn;
        steps = 0;
    }
    if (fetched == 0 && steps == 0) return;  // nothing is read yet: the line may still be drawn whole
    begin_timed_line(ppu, ctx);
    if (fetched > ppu->line_fetched) fetch_pixels(ppu, ctx, ppu->line_fetched, fetched);
    ppu->line_fetched = uint8_t(fetched);
    if (steps > 0 && fetched < WIDTH) fetch_tile_steps(ppu, ctx, fetched, window_at(ppu, fetched), steps);
    g_timed.partial_reads_due = fetched_reads;
    g_timed.last_reads_due = before_reads;
    // Each object's row is read near the end of its fetch.
    const TimedLine& t = g_timed;
    for (int k = 0; k < t.object_count; ++k) {
        const int left = ctx->oam[t.selected[k] * 4 + 1] - 8;
        if (left >= WIDTH) continue;
        const int fetch_end = (left < 0 ? unstalled[0] - LEFT_OBJECT_EARLY : unstalled[left]) + object_fetch[k];
        const int planes = (fetch_end - OBJECT_LOW_LEAD < dot) + (fetch_end - OBJECT_HIGH_LEAD < dot);
        if (planes) fetch_object(ppu, ctx, k, planes);
    }
    if (drawn > ppu->line_drawn) output_pixels(ppu, ppu->line_drawn, drawn);
    ppu->line_drawn = uint8_t(drawn);
}

}  // namespace

void ppu_catch_up(GBContext* ctx) { ppu_catch_up_ahead(ctx, 0); }

void ppu_catch_up_ahead(GBContext* ctx, int ahead) {
    gb_sync_ppu_inline(ctx);
    GBPPU* ppu = ctx->ppu;
    if (!ppu || !(ppu->lcdc & 0x80)) return;
    if (ppu->mode == 3) {
        draw_line_to(ppu, ctx, int(ppu->dots) + ahead);
    } else if (ppu->mode == 0 && ppu->ly < HEIGHT && ctx->vram && ctx->oam) {
        // The last pixels leave in early HBlank; a line drawn whole is
        // opened again for them.
        const bool open = line_open(ppu);
        if (!open && int(ppu->dots) + 13 > FIRST_PIXEL_DOT) return;
        if (!open) reopen_line(ppu, ctx);
        const int extra = ppu->mode3_extra <= PPU_MAX_DRAWING_EXTRA ? ppu->mode3_extra : 0;
        draw_line_to(ppu, ctx, 172 + extra + int(ppu->dots) + ahead);
    }
}

void ppu_scroll_written(GBPPU* ppu) {
    if (ppu->line_drawn == 0 && window_shows(ppu) && ppu->wx < 7) ppu->line_fine = ppu->scx & 7;
}

void ppu_tile_select_write(GBContext* ctx, uint8_t value) {
    GBPPU* ppu = ctx->ppu;
    TimedLine& t = g_timed;
    if (ppu->mode != 3 || !line_open(ppu) || t.owner != ppu || t.ly != ppu->ly) return;
    // The plane read in the dot just before the write, with the write.
    const int read_dot = int(ppu->dots) - (ppu->ly == 0 ? LINE_0_PIXEL_DELAY : 0) - 1;
    // Cleared: the plane is read by unsigned tile number, the latest such
    // read, but the fetcher takes the tile number. Set: the fetcher takes the
    // byte of the latest read by unsigned tile number, before this one.
    auto plane = [&](uint8_t tile, uint8_t attr, bool in_window, int which) -> uint8_t {
        if (value & LCDC_UNSIGNED_TILES) return t.unsigned_data;
        t.unsigned_data = read_plane(ppu, ctx->vram, tile, attr, in_window, which);
        return tile;
    };
    if (ppu->line_reads == 2 && t.partial_reads_due - FETCH_LOW_LEAD == read_dot) {
        t.partial_lo = plane(t.partial_tile, t.partial_attr, t.partial_window, 0);
    } else if (t.last_x >= 0 && t.last_reads_due - FETCH_HIGH_LEAD == read_dot) {
        const uint8_t hi = plane(t.last_tile, t.last_attr, t.last_window, 1);
        for (int x = t.last_x; x < t.last_x + 8 && x < ppu->line_fetched; ++x) {
            if (x < ppu->line_drawn || tile_first_pixel(ppu, x, t.last_window) != t.last_x) continue;
            t.bg_colour[x] = tile_pixel(ppu, x, t.last_window, t.last_attr, t.last_lo, hi);
        }
    }
}

void ppu_finish_line(GBPPU* ppu, GBContext* ctx) {
    if (!line_open(ppu)) return;
    if (ppu->ly < HEIGHT && ctx->vram && ctx->oam) {
        fetch_rest_of_line(ppu, ctx);
        if (ppu->line_drawn < WIDTH) output_pixels(ppu, ppu->line_drawn, WIDTH);
        // The window keeps its own line count, so lines where it was hidden
        // do not skip rows of it.
        if (ppu->line_window_x != NO_WINDOW) ppu->window_line = uint8_t(window_row(ppu) + 1);
    }
    ppu->line_fetched = ppu->line_drawn = ppu->line_reads = 0;
    ppu->line_window_x = NO_WINDOW;
    forget_line_objects();
}

void ppu_begin_drawing(GBPPU* ppu, const GBContext* ctx) {
    forget_line_objects();
    // The window opens for the rest of the frame once a line starts with LY
    // equal to WY; WY written later, smaller or larger, does not close it.
    if (ppu->ly == ppu->wy) ppu->window_triggered = 1;
    ppu->line_fine = ppu->scx & 7;
    ppu->line_fetched = ppu->line_drawn = ppu->line_reads = 0;
    ppu->line_window_x = NO_WINDOW;
    ppu->mode3_extra = ppu_drawing_extra(ppu, ctx);
}

uint8_t ppu_drawing_extra(const GBPPU* ppu, const GBContext* ctx) {
    int extra = line_stalls(ppu, ctx, nullptr);
    // In normal speed the mode bits, their interrupt and the memory locks
    // change in the M-cycle in which the last pixel leaves, not the one
    // after: as they change on 4-dot M-cycle boundaries, that is the drawing
    // period ending 3 dots sooner, and never sooner than a plain line's,
    // which ends on a boundary. Fine scroll, window and object stalls all
    // round alike (SCX & 7 = 0-3 and 4-7 end together; one object at X = 0
    // to 169 as the interrupt timing programs measure). In double speed an
    // M-cycle is 2 dots and HBlank shows from the first one after the last
    // pixel (SCX & 7 = 1-2, 3-4 and 5-6 end together).
    if (!(ctx->io[IO_KEY1] & 0x80)) extra = extra > NORMAL_SPEED_END_EARLY ? extra - NORMAL_SPEED_END_EARLY : 0;
    return uint8_t(extra < PPU_MAX_DRAWING_EXTRA ? extra : PPU_MAX_DRAWING_EXTRA);
}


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
    if (line_open(ppu)) {
        fetch_rest_of_line(ppu, ctx);
        return;
    }
    line.bg_argb = converted_palettes(ppu->bg_palette, 0);

    line.object_count = 0;
    if (ppu->lcdc & LCDC_OBJ) select_objects(line, ctx->oam);
    if (line.object_count) std::memset(line.priority, 0, sizeof line.priority);
    draw_background_and_window(line);
    draw_objects(line, ctx->oam);
    forget_line_objects();
}
