// Register writes in a line's drawing period, through the memory map as the
// CPU makes them: each takes effect from the pixel that leaves (palettes) or
// the tile that is fetched (scroll) after it, and how long drawing takes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/ppu.h"
#include "core/vexl.h"

namespace {

constexpr uint32_t LINE = 456;
constexpr uint32_t OAM_SCAN = 80;
// Pixel x leaves the pipeline this many dots into the drawing period, as a
// CPU write in its own M-cycle sees it (no fine scroll, no stalls).
constexpr uint32_t FIRST_PIXEL = 10;
// A tile's map entry is read this many dots before its first pixel leaves.
constexpr uint32_t FETCH_LEAD = 9;

class PpuMidLine : public ::testing::Test {
protected:
    void SetUp() override {
        ctx = gb_context_create(nullptr);
        ASSERT_NE(ctx, nullptr);
        ppu = ctx->ppu;
        ppu->dots = 0;  // time counts from the start of line 144, not from the start-up code's hand-over
        std::memset(ctx->vram, 0, GB_VRAM_SIZE);
        std::memset(ctx->oam, 0, GB_OAM_SIZE);
        ppu_set_console_mode(ppu, false);
        // Tile 1 is colour 1 throughout, tile 2 colour 2; the map alternates
        // them by column, so a scroll of one tile swaps the pattern.
        for (int row = 0; row < 8; ++row) {
            ctx->vram[16 + row * 2] = 0xFF;
            ctx->vram[32 + row * 2 + 1] = 0xFF;
        }
        for (int i = 0; i < 0x800; ++i) ctx->vram[0x1800 + i] = uint8_t(1 + (i & 1));
        ctx->io[IO_KEY1] = 0;
        ctx->cycles = ctx->ppu_cycles = 0;
        ppu->bgp = 0xE4;
        // From power-on (line 144) to the start of line 0.
        advance(10 * LINE);
        ASSERT_EQ(ppu->ly, 0);
        ASSERT_EQ(ppu->mode, 2u);
        ppu->lcdc = 0x93;  // tiles at 0x8000, objects on
    }
    void TearDown() override { gb_context_destroy(ctx); }

    void advance(uint32_t dots) {
        ctx->cycles += dots;
        gb_sync_ppu(ctx);
    }
    // Runs to `dot` of line `ly` of this frame.
    void run_to(int ly, uint32_t dot) { advance(uint32_t(ly) * LINE + dot - now()); }
    uint32_t now() const {
        const uint32_t line_dot = ppu->mode == 2   ? ppu->dots
                                  : ppu->mode == 3 ? OAM_SCAN + ppu->dots
                                  : ppu->mode == 0 ? LINE - ppu_dots_left(ppu)
                                                   : ppu->dots;
        return ppu->ly * LINE + line_dot;
    }
    // The shades of a line two lines on, written to at `mode3_dot` of its
    // drawing period.
    std::string line_written_at(uint32_t mode3_dot, uint16_t addr, uint8_t value) {
        const int line = ppu->ly + 2;
        run_to(line, OAM_SCAN + mode3_dot);
        gb_write8(ctx, addr, value);
        run_to(line + 1, 0);
        return shades(line);
    }
    std::string shades(int line) {
        std::string out;
        for (int x = 0; x < 160; ++x) out += char('0' + ppu->index_buffer[line * 160 + x]);
        return out;
    }

    GBContext* ctx = nullptr;
    GBPPU* ppu = nullptr;
};

// The column pattern (colour numbers through BGP 0xE4) with the map read
// `shift` tiles further right.
std::string columns(int from, int to, int shift) {
    std::string out;
    for (int x = from; x < to; ++x) out += char('1' + (((x / 8) + shift) & 1));
    return out;
}

TEST_F(PpuMidLine, PaletteWriteReachesThePixelsLeavingAfterIt) {
    struct Case { uint32_t line_dot; int first_new; };
    const Case cases[] = {
        {40, 0},                             // in the OAM scan: the whole line
        {OAM_SCAN, 0},                       // as drawing starts: nothing has left
        {OAM_SCAN + FIRST_PIXEL + 40, 40},
        {OAM_SCAN + FIRST_PIXEL + 151, 151},
        {OAM_SCAN + FIRST_PIXEL + 159, 159}, // the last pixel
        {OAM_SCAN + 250, 160},               // HBlank: from the next line
    };
    for (const Case& c : cases) {
        ppu->bgp = 0xE4;
        const int line = ppu->ly + 2;
        run_to(line, c.line_dot);
        gb_write8(ctx, 0xFF47, 0x1B);  // colour n -> shade 3 - n
        run_to(line + 2, 0);
        std::string inverted = columns(0, 160, 0);
        for (char& shade : inverted) shade = char('0' + 3 - (shade - '0'));
        EXPECT_EQ(shades(line), columns(0, c.first_new, 0) + inverted.substr(c.first_new))
            << "write at dot " << c.line_dot;
        EXPECT_EQ(shades(line + 1), inverted) << "the next line is all new";
    }
}

// Line 0 sends out its pixels 4 dots later into the line than the others.
TEST_F(PpuMidLine, LineZeroPixelsLeaveLater) {
    constexpr int LINE_0_DELAY = 4;
    for (int line : {0, 1}) {
        ppu->bgp = 0xE4;
        run_to(line, OAM_SCAN + FIRST_PIXEL + 40);
        gb_write8(ctx, 0xFF47, 0x1B);  // colour n -> shade 3 - n
        run_to(line + 1, 0);
        std::string inverted = columns(0, 160, 0);
        for (char& shade : inverted) shade = char('0' + 3 - (shade - '0'));
        const int first_new = line == 0 ? 40 - LINE_0_DELAY : 40;
        EXPECT_EQ(shades(line), columns(0, first_new, 0) + inverted.substr(size_t(first_new))) << "line " << line;
    }
}

TEST_F(PpuMidLine, ScrollWriteReachesTheTilesFetchedAfterIt) {
    struct Case { uint32_t mode3_dot; int first_new; };
    const Case cases[] = {
        {0, 0},
        {FIRST_PIXEL + 40 - FETCH_LEAD, 40},      // just as the tile at 40 is fetched
        {FIRST_PIXEL + 40 - FETCH_LEAD + 1, 48},  // just after: the next tile
        {FIRST_PIXEL + 152 - FETCH_LEAD + 1, 160},
    };
    for (const Case& c : cases) {
        ppu->scx = 0;
        EXPECT_EQ(line_written_at(c.mode3_dot, 0xFF43, 8), columns(0, c.first_new, 0) + columns(c.first_new, 160, 1))
            << "write at drawing dot " << c.mode3_dot;
    }
}

// The fetcher reads a tile's map entry, then its low plane, then its high
// plane, each with LCDC's tile data select bit of its own moment: a write
// between the plane reads gives one tile made of both areas' planes. A
// plane read in the very dot the bit is cleared gives the tile's number; one
// in the very dot it is set gives the byte last read by unsigned tile number,
// here the plane the clearing hid.
TEST_F(PpuMidLine, TileDataSelectWriteBetweenPlaneReadsMixesTheTile) {
    constexpr uint32_t READS_LOW = 7, READS_HIGH = 5;
    // Tile 1 at 0x8000 is colour 1 (low plane only); at 0x9000 colour 2.
    // Tile 3, in the column at pixel 48, is colour 2 at 0x9000 too, and at
    // 0x8000 has planes 0x0F and 0x3C.
    for (int i = 0; i < 0x400; ++i) ctx->vram[0x1800 + i] = (i & 31) == 6 ? 3 : 1;
    for (int row = 0; row < 8; ++row) {
        ctx->vram[0x1000 + 16 + row * 2 + 1] = 0xFF;
        ctx->vram[0x1000 + 48 + row * 2 + 1] = 0xFF;
        ctx->vram[48 + row * 2] = 0x0F;
        ctx->vram[48 + row * 2 + 1] = 0x3C;
    }
    // The bit starts set; the writes clear it, set it, clear it... The
    // pixels from 40 on are given, the rest of the line follows the last.
    struct Case { std::vector<uint32_t> mode3_dots; std::string from_40; };
    const uint32_t tile = FIRST_PIXEL + 40;
    const Case cases[] = {
        {{tile - FETCH_LEAD}, "22222222"},      // before its map entry is read: all new
        {{tile - READS_LOW}, "22222222"},       // before its low plane is read: still all new
        {{tile - READS_LOW + 1}, "22222223"},   // the low plane read with the write: tile number 1
        {{tile - READS_LOW + 2}, "33333333"},   // low plane old, high plane new
        {{tile - READS_HIGH}, "33333333"},
        {{tile - READS_HIGH + 1}, "11111113"},  // the high plane read with the write
        {{tile - READS_HIGH + 2}, "11111111"},  // both planes old
        // Cleared on tile 3's low plane read (tile number 3 taken, 0x0F read),
        // set on the next tile's: its low plane is 0x0F.
        {{tile + 8 - READS_LOW + 1, tile + 16 - READS_LOW + 1}, "11111111" "22222233" "00001111"},
        // The same on the high plane reads: the next tile's high plane is 0x3C.
        {{tile + 8 - READS_HIGH + 1, tile + 16 - READS_HIGH + 1}, "11111111" "00001133" "00222200"},
    };
    for (const Case& c : cases) {
        ppu->lcdc = 0x93;
        // The tiles before are fetched, those after are not yet.
        const int line = ppu->ly + 2;
        uint8_t value = 0x83;
        for (uint32_t dot : c.mode3_dots) {
            run_to(line, OAM_SCAN + dot);
            gb_write8(ctx, 0xFF40, value);
            value ^= 0x10;
        }
        run_to(line + 1, 0);
        const char rest = (value & 0x10) ? '2' : '1';
        EXPECT_EQ(shades(line), std::string(40, '1') + c.from_40 + std::string(120 - c.from_40.size(), rest))
            << "first write at drawing dot " << c.mode3_dots[0];
    }
}

// An object stalls the pixels for its fetch (11 dots on a tile's first
// pixel, 6 five pixels in), the fine scroll for its dots, the window's start
// for 6; in normal speed HBlank shows 3 dots before the last pixel leaves,
// but never before a plain line's.
TEST_F(PpuMidLine, DrawingLastsLongerForFineScrollWindowAndObjects) {
    struct Case { const char* what; uint8_t scx; uint8_t lcdc; int object_x; uint32_t extra; };
    const Case cases[] = {
        {"plain", 0, 0x93, -1, 0},
        {"fine scroll 3", 3, 0x93, -1, 0},
        {"fine scroll 5", 5, 0x93, -1, 5 - 3},
        {"window from pixel 0", 0, 0xB3, -1, 6 - 3},
        {"object on a tile's first pixel", 0, 0x93, 8, 11 - 3},
        {"object five pixels into a tile", 0, 0x93, 13, 6 - 3},
        {"object off the left edge", 0, 0x93, 0, 11 - 3},
        {"objects switched off", 0, 0x91, 8, 0},
    };
    for (const Case& c : cases) {
        std::memset(ctx->oam, 0, GB_OAM_SIZE);
        if (c.object_x >= 0) {
            ctx->oam[0] = uint8_t(16 + ppu->ly + 2);
            ctx->oam[1] = uint8_t(c.object_x);
        }
        ppu->scx = c.scx;
        ppu->lcdc = c.lcdc;
        ppu->wx = 7;
        ppu->wy = 0;
        const int line = ppu->ly + 2;
        const uint32_t hblank = OAM_SCAN + 172 + c.extra;
        run_to(line, hblank - 1);
        EXPECT_EQ(ppu->mode, 3u) << c.what;
        advance(1);
        EXPECT_EQ(ppu->mode, 0u) << c.what;
        EXPECT_EQ(gb_read8(ctx, 0xFF41) & 3, 0) << c.what;
    }
}

// With the window at the left edge (WX < 7) the fine scroll is taken as the
// window starts: an SCX write in the first dots of drawing still sets it,
// and the window's start costs a dot more after a fine scroll. At WX = 7
// the fine scroll was taken as drawing began.
TEST_F(PpuMidLine, WindowAtTheLeftEdgeTakesTheFineScrollLate) {
    struct Case { uint8_t wx; uint32_t extra; };
    const Case cases[] = {{0, 3 + 6 + 1 - 3}, {7, 6 - 3}};
    for (const Case& c : cases) {
        ppu->scx = 0;
        ppu->lcdc = 0xB3;
        ppu->wx = c.wx;
        ppu->wy = 0;
        const int line = ppu->ly + 2;
        run_to(line, OAM_SCAN + 8);
        gb_write8(ctx, 0xFF43, 3);
        const uint32_t hblank = OAM_SCAN + 172 + c.extra;
        run_to(line, hblank - 1);
        EXPECT_EQ(ppu->mode, 3u) << "WX " << int(c.wx);
        advance(1);
        EXPECT_EQ(ppu->mode, 0u) << "WX " << int(c.wx);
    }
}

// The window's column 0 sits at WX - 7, so at WX 1-6 its first 7 - WX
// columns are cut off at the left edge. At WX = 0 the window starts before
// the fine scroll's pixels are dropped, and they are cut off the window too
// (the window "stutters" with SCX); at other WX the fine scroll is the
// background's alone.
TEST_F(PpuMidLine, WindowAtTheLeftEdgeIsCutOffBySevenLessWX) {
    struct Case { uint8_t wx, scx; int cut; };
    const Case cases[] = {{7, 3, 0}, {6, 5, 1}, {3, 0, 4}, {1, 7, 6}, {0, 0, 7}, {0, 3, 10}};
    for (const Case& c : cases) {
        ppu->scx = c.scx;
        ppu->lcdc = 0xB3;  // window on, its map the column pattern's
        ppu->wx = c.wx;
        ppu->wy = 0;
        const int line = ppu->ly + 2;
        run_to(line + 1, 0);
        std::string expected;
        for (int x = 0; x < 160; ++x) expected += char('1' + (((x + c.cut) / 8) & 1));
        EXPECT_EQ(shades(line), expected) << "WX " << int(c.wx) << " SCX " << int(c.scx);
    }
}

// LCDC.5 cleared in the drawing period sends the fetcher back to the
// background from its next tile, for the rest of the line; set again before
// the pixels reach WX - 7 once more, it starts the window again there, from
// its first column and its next row (each start on a line takes a row).
TEST_F(PpuMidLine, WindowSwitchedOffAndOnStartsAgainWithItsNextRow) {
    // Window tile 3: its rows show colours 3, 0, 2, 1, 3, ... so the row
    // read is seen; the window map holds only it.
    for (int row = 0; row < 8; ++row) {
        static constexpr uint8_t COLOUR[4] = {3, 0, 2, 1};
        const uint8_t c = COLOUR[row & 3];
        ctx->vram[48 + row * 2] = (c & 1) ? 0xFF : 0x00;
        ctx->vram[48 + row * 2 + 1] = (c & 2) ? 0xFF : 0x00;
    }
    std::memset(ctx->vram + 0x1C00, 3, 0x400);
    struct Write { uint32_t mode3_dot; uint16_t addr; uint8_t value; };
    struct Case { const char* what; std::vector<Write> writes; std::string line; std::string next_line; };
    const Case cases[] = {
        {"on all line", {}, std::string(160, '3'), std::string(160, '0')},
        {"switched off", {{52, 0xFF40, 0x93}}, std::string(48, '3') + columns(48, 160, 0), columns(0, 160, 0)},
        {"off, on, and WX met again",
         {{20, 0xFF4B, 87}, {52, 0xFF40, 0x93}, {60, 0xFF40, 0xF3}},
         std::string(48, '3') + columns(48, 80, 0) + std::string(80, '0'),
         columns(0, 80, 0) + std::string(80, '2')},
        {"off, on after WX is passed", {{52, 0xFF40, 0x93}, {60, 0xFF40, 0xF3}},
         std::string(48, '3') + columns(48, 160, 0), std::string(160, '0')},
    };
    for (const Case& c : cases) {
        ppu->lcdc = 0xF3;  // window on, its map at 0x9C00
        ppu->wx = 7;
        const int line = ppu->ly + 2;
        ppu->wy = uint8_t(line);
        run_to(line, 0);
        for (const Write& w : c.writes) {
            run_to(line, OAM_SCAN + w.mode3_dot);
            gb_write8(ctx, w.addr, w.value);
        }
        run_to(line + 2, 0);
        EXPECT_EQ(shades(line), c.line) << c.what;
        EXPECT_EQ(shades(line + 1), c.next_line) << c.what;
        ppu->wy = 0xFF;
        run_to(line + 3, 0);  // the frame's window line count is reset at VBlank only
        while (ppu->ly != 0) advance(LINE);
    }
}

// A window at the left edge reads its first tile once the objects left of
// the screen are fetched, and 2 dots later still; its second tile is read 8
// dots after the first would have been. Such an object waits for the
// window's tile under it as for the background's: the fewer of that tile's
// pixels are right of its edge, the less (at X = 5 not at all). An object at
// X = 8 is on the screen and stalls neither read. A window map select write
// lands in the first tile read after it.
TEST_F(PpuMidLine, WindowFirstTileIsReadLaterAfterAnObjectLeftOfTheScreen) {
    std::memset(ctx->vram + 0x1C00, 3, 0x400);  // the other map: tile 3
    for (int row = 0; row < 8; ++row) ctx->vram[48 + row * 2] = ctx->vram[48 + row * 2 + 1] = 0xFF;
    // Drawing dots of the two tiles' map reads: pixel 0 at dot 10, the
    // window's start 6, the object's fetch 6 plus its wait.
    constexpr uint32_t START = FIRST_PIXEL + 6 - FETCH_LEAD;
    struct Case { int object_x; uint32_t first_read, second_read; };
    const Case cases[] = {
        {0, START + 11 + 2, START + 11 + 8},
        {1, START + 10 + 2, START + 10 + 8},
        {3, START + 8 + 2, START + 8 + 8},
        {5, START + 6 + 2, START + 6 + 8},
        {8, START, START + 8},
    };
    for (const Case& c : cases) {
        const std::pair<uint32_t, int> writes[] = {
            {c.first_read, 0}, {c.first_read + 1, 8}, {c.second_read, 8}, {c.second_read + 1, 16}};
        for (const auto& [mode3_dot, first_new] : writes) {
            std::memset(ctx->oam, 0, GB_OAM_SIZE);
            ctx->oam[0] = uint8_t(16 + ppu->ly + 2);
            ctx->oam[1] = uint8_t(c.object_x);
            ctx->oam[2] = 0;  // a transparent tile
            ppu->lcdc = 0xB3;  // window on, its map at 0x9800
            ppu->wx = 7;
            ppu->wy = 0;
            EXPECT_EQ(line_written_at(mode3_dot, 0xFF40, 0xF3), columns(0, first_new, 0) + std::string(size_t(160 - first_new), '3'))
                << "object at X " << c.object_x << ", write at drawing dot " << mode3_dot;
        }
    }
}

// WX written while the window shows, so that the pixels meet WX - 7 again
// at one of the window's own tile starts, starts the window once more: that
// one pixel goes out as colour 0. Met inside a tile it does nothing. At
// WX < 7 the window's tiles begin 7 - WX pixels left of the screen.
TEST_F(PpuMidLine, WindowMetAgainAtItsTileStartSendsOutColourZero) {
    std::memset(ctx->vram + 0x1C00, 3, 0x400);  // the window: tile 3, colour 3
    for (int row = 0; row < 8; ++row) ctx->vram[48 + row * 2] = ctx->vram[48 + row * 2 + 1] = 0xFF;
    struct Case { uint8_t wx, new_wx; int zero_at; };
    const Case cases[] = {
        {7, 40 + 7, 40}, {7, 44 + 7, -1}, {7, 152 + 7, 152},
        {4, 45 + 7, 45}, {4, 40 + 7, -1},
    };
    for (const Case& c : cases) {
        ppu->lcdc = 0xF3;  // window on, its map at 0x9C00
        ppu->wx = c.wx;
        ppu->wy = 0;
        std::string expected(160, '3');
        if (c.zero_at >= 0) expected[size_t(c.zero_at)] = '0';
        EXPECT_EQ(line_written_at(FIRST_PIXEL + 20, 0xFF4B, c.new_wx), expected)
            << "WX " << int(c.wx) << " then " << int(c.new_wx);
    }
}

// A line drawn in pieces is the line drawn whole when the writes change
// nothing: background, window, objects and both console modes.
// A window at the left edge (WX under 7) is drawn by both paths too, with and
// without a fine scroll, which the window at WX = 0 takes as it starts.
TEST_F(PpuMidLine, LineDrawnInPiecesEqualsTheLineDrawnWhole) {
    struct Case {
        uint8_t wx, scx;
    };
    for (const Case c : {Case{60, 5}, Case{0, 8}, Case{0, 5}, Case{3, 16}, Case{3, 3}, Case{6, 0}, Case{6, 7},
                         Case{7, 8}, Case{7, 2}})
    for (bool colour : {false, true}) {
        ppu_set_console_mode(ppu, colour);
        uint32_t seed = 12345;
        auto next = [&] { return seed = seed * 1103515245u + 12345u, uint8_t(seed >> 16); };
        for (uint32_t i = 0; i < GB_VRAM_SIZE; ++i) ctx->vram[i] = next();
        for (uint32_t i = 0; i < 0x800; ++i) ctx->vram[0x2000 + 0x1800 + i] &= 0xEF;  // bank bit kept, no gaps
        for (uint32_t i = 0; i < GB_OAM_SIZE; ++i) ctx->oam[i] = next();
        for (int i = 0; i < 64; ++i) ppu->obj_palette[i] = ppu->bg_palette[i] = next();
        ppu->scx = c.scx;
        ppu->scy = 9;
        ppu->wx = c.wx;
        ppu->wy = 30;
        ppu->bgp = 0xD2;
        ppu->obp0 = 0x1E;
        ppu->obp1 = 0x93;
        ppu->lcdc = 0xF7;
        auto frame = [&](bool pieces) {
            while (ppu->ly != 0 || ppu->mode != 2) advance(4);
            for (int line = 0; line < 144; ++line) {
                if (pieces) {
                    for (uint32_t d : {30u, 70u, 140u}) {
                        run_to(line, OAM_SCAN + d);
                        gb_write8(ctx, 0xFF47, ppu->bgp);
                    }
                }
                run_to(line + 1, 0);
            }
            return std::vector<uint32_t>(ppu->framebuffer, ppu->framebuffer + 160 * 144);
        };
        const std::vector<uint32_t> whole = frame(false);
        const std::vector<uint32_t> pieces = frame(true);
        for (int line = 0; line < 144; ++line)
            ASSERT_TRUE(std::equal(whole.begin() + line * 160, whole.begin() + line * 160 + 160,
                                   pieces.begin() + line * 160))
                << (colour ? "colour" : "monochrome") << " WX " << int(c.wx) << " SCX " << int(c.scx) << " line "
                << line;
    }
}

}  // namespace
