// Scanline renderer: small scenes built directly in video RAM, OAM and
// palette memory, drawn one line at a time and compared as whole rows.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/ppu.h"
#include "core/vexl.h"

namespace {

// Every palette entry gets its own colour so a picture row reads back as
// symbols: background palette p colour n is BG_SYMBOLS[p * 4 + n], object
// palette p colour n is OBJ_SYMBOLS[p * 4 + n].
const char BG_SYMBOLS[] = "abcdefghijklmnopqrstuvwxyz012345";
const char OBJ_SYMBOLS[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ6789@#";

uint32_t widen(uint16_t w) {
    auto c = [](unsigned v) { return (v << 3) | (v >> 2); };
    return 0xFF000000u | c(w & 31) << 16 | c((w >> 5) & 31) << 8 | c((w >> 10) & 31);
}
// Background entries are pure red shades with green 1, object entries red
// shades with blue 1, so no two entries share a colour.
uint16_t bg_colour(unsigned entry) { return uint16_t(entry | 1 << 5); }
uint16_t obj_colour(unsigned entry) { return uint16_t(entry | 1 << 10); }

std::string repeat(const std::string& s, size_t n) {
    std::string out;
    while (out.size() < n) out += s;
    return out.substr(0, n);
}

class PpuRender : public ::testing::Test {
protected:
    void SetUp() override {
        ctx = gb_context_create(nullptr);
        ASSERT_NE(ctx, nullptr);
        ASSERT_NE(ctx->ppu, nullptr);
        ppu = ctx->ppu;
        std::memset(ctx->vram, 0, GB_VRAM_SIZE);
        std::memset(ctx->oam, 0, GB_OAM_SIZE);  // every object at y = 0: off-screen
        for (unsigned e = 0; e < 32; ++e) {
            ppu->bg_palette[e * 2] = uint8_t(bg_colour(e));
            ppu->bg_palette[e * 2 + 1] = uint8_t(bg_colour(e) >> 8);
            ppu->obj_palette[e * 2] = uint8_t(obj_colour(e));
            ppu->obj_palette[e * 2 + 1] = uint8_t(obj_colour(e) >> 8);
        }
        ppu->lcdc = 0x93;  // LCD, objects, background; tiles at 0x8000; map 0x9800
        ppu->scx = ppu->scy = 0;
        ppu->wx = ppu->wy = 0;
    }
    void TearDown() override { gb_context_destroy(ctx); }

    // A tile from eight rows of colour digits, written at a VRAM offset.
    void tile_at(unsigned bank, uint32_t offset, const char* const rows[8]) {
        uint8_t* t = ctx->vram + bank * 0x2000 + offset;
        for (int r = 0; r < 8; ++r) {
            uint8_t lo = 0, hi = 0;
            for (int p = 0; p < 8; ++p) {
                const int c = rows[r][p] - '0';
                lo |= uint8_t((c & 1) << (7 - p));
                hi |= uint8_t(((c >> 1) & 1) << (7 - p));
            }
            t[r * 2] = lo;
            t[r * 2 + 1] = hi;
        }
    }
    void tile(unsigned bank, unsigned number, const char* const rows[8]) { tile_at(bank, number * 16, rows); }
    void solid_tile(unsigned bank, unsigned number, int colour) {
        std::string row(8, char('0' + colour));
        const char* rows[8];
        for (auto& r : rows) r = row.c_str();
        tile(bank, number, rows);
    }
    void map(uint32_t base, unsigned col, unsigned row, uint8_t number, uint8_t attr = 0) {
        const uint32_t i = base - 0x8000 + row * 32 + col;
        ctx->vram[i] = number;
        ctx->vram[0x2000 + i] = attr;
    }
    void fill_map(uint32_t base, uint8_t number, uint8_t attr = 0) {
        for (unsigned r = 0; r < 32; ++r)
            for (unsigned c = 0; c < 32; ++c) map(base, c, r, number, attr);
    }
    void object(int index, int y, int x, uint8_t number, uint8_t attr) {
        uint8_t* e = ctx->oam + index * 4;
        e[0] = uint8_t(y);
        e[1] = uint8_t(x);
        e[2] = number;
        e[3] = attr;
    }

    void draw(int line) {
        ppu->ly = uint8_t(line);
        ppu_begin_drawing(ppu, ctx);
        ppu_render_scanline(ppu, ctx);
    }
    // The picture row as palette symbols ('?' for a colour no entry has).
    std::string picture(int line) {
        std::string out;
        for (int x = 0; x < 160; ++x) {
            const uint32_t px = ppu->framebuffer[line * 160 + x];
            char symbol = '?';
            for (unsigned e = 0; e < 32; ++e) {
                if (px == widen(bg_colour(e))) symbol = BG_SYMBOLS[e];
                if (px == widen(obj_colour(e))) symbol = OBJ_SYMBOLS[e];
            }
            out += symbol;
        }
        return out;
    }
    // The index buffer row as digits 0-3.
    std::string indices(int line) {
        std::string out;
        for (int x = 0; x < 160; ++x) out += char('0' + ppu->index_buffer[line * 160 + x]);
        return out;
    }

    GBContext* ctx = nullptr;
    GBPPU* ppu = nullptr;
};

// Tile with every row "01230123" except row 7, "33333333": shows horizontal
// offsets and which row was fetched.
const char* const RAMP[8] = {"01230123", "01230123", "01230123", "01230123",
                             "01230123", "01230123", "01230123", "33333333"};
// An asymmetric tile: flips change both the row and the column order.
const char* const ARROW[8] = {"12000000", "12000000", "00000000", "00000000",
                              "00000000", "00000000", "00000000", "00000003"};

TEST_F(PpuRender, PaletteColoursWidenFiveBitChannels) {
    struct Case { uint16_t w; uint32_t argb; };
    const Case cases[] = {
        {0x0000, 0xFF000000}, {0x7FFF, 0xFFFFFFFF}, {0x001F, 0xFFFF0000},
        {0x03E0, 0xFF00FF00}, {0x7C00, 0xFF0000FF}, {0x0421, 0xFF080808}, {0x0010, 0xFF840000},
    };
    solid_tile(0, 0, 2);
    fill_map(0x9800, 0, 0);
    for (const Case& c : cases) {
        ppu->bg_palette[4] = uint8_t(c.w);
        ppu->bg_palette[5] = uint8_t(c.w >> 8);
        draw(0);
        for (int x = 0; x < 160; ++x) ASSERT_EQ(ppu->framebuffer[x], c.argb) << std::hex << c.w << " x=" << x;
    }
}

TEST_F(PpuRender, BackgroundScrollWrapsAroundTheMap) {
    tile(0, 1, RAMP);
    solid_tile(0, 2, 1);
    fill_map(0x9800, 1, 0);
    for (unsigned r = 0; r < 32; ++r) map(0x9800, 31, r, 2, 3);  // last column: palette 3, colour 1
    for (unsigned c = 0; c < 32; ++c) map(0x9800, c, 31, 2, 5);  // last row: palette 5, colour 1

    ppu->scx = 252;  // four pixels of map column 31, then column 0 onwards
    ppu->scy = 0;
    draw(3);
    EXPECT_EQ(picture(3), "nnnn" + repeat("abcd", 156));
    EXPECT_EQ(indices(3), "1111" + repeat("0123", 156));

    ppu->scx = 2;
    ppu->scy = 250;  // line 1 + 250 = map row 251: tile row 31, pixel row 3
    draw(1);
    EXPECT_EQ(picture(1), repeat("v", 160));
    ppu->scy = 254;  // line 1 + 254 = 255: tile row 31, last pixel row
    draw(1);
    EXPECT_EQ(picture(1), repeat("v", 160));
    ppu->scy = 255;  // line 1 + 255 wraps to map row 0
    draw(1);
    EXPECT_EQ(picture(1), repeat("cdab", 160));
}

TEST_F(PpuRender, TileDataAddressingFollowsLcdcBit4) {
    struct Case { bool unsigned_mode; uint8_t number; uint32_t offset; };
    const Case cases[] = {
        {true, 0x00, 0x0000}, {true, 0x80, 0x0800}, {true, 0xFF, 0x0FF0},
        {false, 0x00, 0x1000}, {false, 0x7F, 0x17F0}, {false, 0x80, 0x0800}, {false, 0xFF, 0x0FF0},
    };
    for (const Case& c : cases) {
        std::memset(ctx->vram, 0, GB_VRAM_SIZE);
        fill_map(0x9800, c.number, 0);
        tile_at(0, c.offset, RAMP);
        ppu->lcdc = c.unsigned_mode ? 0x91 : 0x81;
        draw(0);
        EXPECT_EQ(picture(0), repeat("abcd", 160)) << "tile " << int(c.number);
        draw(7);
        EXPECT_EQ(picture(7), repeat("d", 160)) << "tile " << int(c.number);
    }
}

TEST_F(PpuRender, TileAttributesSelectBankFlipsAndPalette) {
    struct Case { uint8_t attr; int line; const char* tile_row; };
    const Case cases[] = {
        {0x00, 0, "bcaaaaaa"},  // ARROW row 0, "12000000"
        {0x00, 7, "aaaaaaad"},  // ARROW row 7, "00000003"
        {0x20, 0, "aaaaaacb"},  // horizontal flip
        {0x40, 0, "aaaaaaad"},  // vertical flip: row 7 on top
        {0x60, 7, "aaaaaacb"},  // both: row 0, reversed, at the bottom
        {0x06, 0, "z0yyyyyy"},  // palette 6
        {0x08, 0, "cccccccc"},  // tile data from bank 1
        {0x2D, 0, "wwwwwwww"},  // bank 1, palette 5 and a flip
    };
    tile(0, 4, ARROW);
    solid_tile(1, 4, 2);
    for (const Case& c : cases) {
        fill_map(0x9800, 4, c.attr);
        draw(c.line);
        EXPECT_EQ(picture(c.line), repeat(c.tile_row, 160)) << "attribute " << std::hex << int(c.attr);
    }
}

char bg_symbol(int palette, int colour) { return BG_SYMBOLS[palette * 4 + colour]; }

// `base` with `s` laid over it from column `at`, clipped to the screen.
std::string overlay(std::string base, int at, const std::string& s) {
    for (int i = 0; i < int(s.size()); ++i)
        if (at + i >= 0 && at + i < int(base.size())) base[at + i] = s[i];
    return base;
}

// Window tile: row r is solid colour r & 3, so each window row shows which
// window line was drawn; its map row k uses palette k so 8-line bands differ.
const char* const STRIPES[8] = {"00000000", "11111111", "22222222", "33333333",
                                "00000000", "11111111", "22222222", "33333333"};

class PpuWindow : public PpuRender {
protected:
    void SetUp() override {
        PpuRender::SetUp();
        solid_tile(0, 2, 1);
        fill_map(0x9800, 2, 7);  // background: palette 7 colour 1
        tile(0, 3, STRIPES);
        for (unsigned r = 0; r < 32; ++r)
            for (unsigned c = 0; c < 32; ++c) map(0x9C00, c, r, 3, uint8_t(r & 7));
        ppu->lcdc = 0xF1;  // LCD, window on with map 0x9C00, tiles at 0x8000, no objects
        ppu->wx = 7;
        ppu->wy = 0;
    }
    // What window line w looks like across the full width.
    static std::string window_row(int w) { return std::string(160, bg_symbol((w / 8) & 7, (w % 8) & 3)); }
    const std::string background = std::string(160, bg_symbol(7, 1));
};

TEST_F(PpuWindow, WindowAtOriginCoversTheScreenLineByLine) {
    for (int line = 0; line < 144; ++line) {
        draw(line);
        ASSERT_EQ(picture(line), window_row(line)) << "line " << line;
    }
    EXPECT_EQ(ppu->window_line, 144);
    EXPECT_EQ(ppu->window_triggered, 1);
}

// WY is met once a frame: the window stays open below it when WY moves
// away (down past the line, or up above it), and a line whose start misses
// WY never opens it.
TEST_F(PpuWindow, WyOpensTheWindowOnceAFrame) {
    struct Case { const char* what; int wy_from_line_3; };
    const Case cases[] = {
        {"WY met at line 2, then moved below", 100},
        {"WY met at line 2, then moved above", 1},
    };
    for (const Case& c : cases) {
        ppu->window_triggered = 0;
        ppu->window_line = 0;
        ppu->wy = 2;
        for (int line = 0; line <= 5; ++line) {
            if (line == 3) ppu->wy = uint8_t(c.wy_from_line_3);
            draw(line);
        }
        EXPECT_EQ(picture(1), background) << c.what;
        EXPECT_EQ(picture(5), window_row(3)) << c.what;
    }
    // WY already passed when the frame starts: never met, no window.
    ppu->window_triggered = 0;
    ppu->wy = 1;
    draw(4);
    EXPECT_EQ(picture(4), background);
}

TEST_F(PpuWindow, HiddenStretchDoesNotAdvanceTheWindowLine) {
    for (int line = 0; line < 30; ++line) {
        ppu->lcdc = (line >= 10 && line < 20) ? 0xD1 : 0xF1;  // window bit off for lines 10-19
        draw(line);
    }
    EXPECT_EQ(picture(9), window_row(9));
    EXPECT_EQ(picture(15), background);
    EXPECT_EQ(picture(20), window_row(10));  // continues, not ly - wy = 20
    EXPECT_EQ(picture(29), window_row(19));
    EXPECT_EQ(ppu->window_line, 20);
}

TEST_F(PpuWindow, WindowPositionAndEdges) {
    // Window tile with a period of 8 so horizontal offsets show.
    const char* const RAMP8[8] = {"00112233", "00112233", "00112233", "00112233",
                                  "00112233", "00112233", "00112233", "00112233"};
    tile(0, 3, RAMP8);
    struct Case { int wx, wy, line; std::string expected; int window_line_after; };
    const std::string b = background;
    const Case cases[] = {
        {7, 0, 0, repeat("aabbccdd", 160), 1},
        {3, 0, 0, repeat("ccddaabb", 160), 1},  // starts 4 columns into the window
        {0, 0, 0, repeat("daabbccd", 160), 1},  // 7 columns in
        {20, 0, 0, overlay(b, 13, repeat("aabbccdd", 147)), 1},
        {166, 0, 0, overlay(b, 159, "a"), 1},  // a single column of window
        {167, 0, 0, b, 0},                     // hidden: the counter stays
        {7, 5, 4, b, 0},                       // above wy
        {7, 5, 5, repeat("aabbccdd", 160), 1},
    };
    for (const Case& c : cases) {
        ppu->wx = uint8_t(c.wx);
        ppu->wy = uint8_t(c.wy);
        ppu->window_line = 0;
        ppu->window_triggered = 0;  // a new frame
        draw(c.line);
        EXPECT_EQ(picture(c.line), c.expected) << "wx " << c.wx << " wy " << c.wy;
        EXPECT_EQ(ppu->window_line, c.window_line_after) << "wx " << c.wx << " wy " << c.wy;
    }
}

class PpuObjects : public PpuRender {
protected:
    void SetUp() override {
        PpuRender::SetUp();
        solid_tile(0, 0, 0);
        fill_map(0x9800, 0, 0);  // background colour 0, palette 0: 'a'
        ppu->lcdc = 0x93;
    }
    const std::string blank = std::string(160, 'a');
};

TEST_F(PpuObjects, AttributesFlipBankAndPaletteAnObject) {
    tile(0, 6, ARROW);
    solid_tile(1, 6, 3);
    struct Case { uint8_t lcdc; int x; uint8_t attr; int line; const char* pixels; };
    const Case cases[] = {
        {0x93, 48, 0x00, 10, "BCaaaaaa"},  // row 0 of the tile, "12000000"
        {0x93, 48, 0x00, 17, "aaaaaaaD"},  // row 7
        {0x93, 48, 0x20, 10, "aaaaaaCB"},  // horizontal flip
        {0x93, 48, 0x40, 10, "aaaaaaaD"},  // vertical flip
        {0x93, 48, 0x03, 10, "NOaaaaaa"},  // palette 3
        {0x93, 48, 0x08, 10, "DDDDDDDD"},  // tile data from bank 1
        {0x93, 48, 0x10, 10, "BCaaaaaa"},  // the DMG palette bit means nothing here
        {0x93, 1, 0x20, 10, "aaaaaaCB"},   // clipped at the left edge: only its last pixel shows
        {0x93, 164, 0x00, 10, "BCaaaaaa"}, // clipped at the right edge
        {0x91, 48, 0x00, 10, "aaaaaaaa"},  // objects switched off
    };
    for (const Case& c : cases) {
        ppu->lcdc = c.lcdc;
        object(0, 16 + 10, c.x, 6, c.attr);
        draw(c.line);
        EXPECT_EQ(picture(c.line), overlay(blank, c.x - 8, c.pixels))
            << "x " << c.x << " attr " << std::hex << int(c.attr) << " line " << std::dec << c.line;
    }
}

TEST_F(PpuObjects, TallObjectsPairEvenAndOddTiles) {
    solid_tile(0, 4, 1);
    tile(0, 5, RAMP);
    ppu->lcdc = 0x97;  // 8x16 objects
    struct Case { uint8_t number; uint8_t attr; int line; const char* pixels; };
    const Case cases[] = {
        {0x05, 0x00, 20, "BBBBBBBB"},  // top half: tile 0x04
        {0x04, 0x00, 27, "BBBBBBBB"},
        {0x05, 0x00, 28, "aBCDaBCD"},  // bottom half: tile 0x05 row 0
        {0x05, 0x00, 35, "DDDDDDDD"},
        {0x05, 0x40, 20, "DDDDDDDD"},  // flipped: tile 0x05 row 7 on top
        {0x05, 0x40, 27, "aBCDaBCD"},
        {0x05, 0x40, 35, "BBBBBBBB"},
        {0x05, 0x00, 36, "aaaaaaaa"},  // below the object
    };
    for (const Case& c : cases) {
        object(0, 16 + 20, 8, c.number, c.attr);
        draw(c.line);
        EXPECT_EQ(picture(c.line), overlay(blank, 0, c.pixels))
            << "tile " << int(c.number) << " attr " << std::hex << int(c.attr) << " line " << std::dec << c.line;
    }
}

TEST_F(PpuObjects, TenObjectsPerLineCountingOffscreenOnes) {
    solid_tile(0, 1, 1);
    // Objects 1-10 side by side, object k at columns 14k..14k+7, palette k & 7.
    for (int k = 1; k <= 10; ++k) object(k, 16 + 50, 14 * k + 8, 1, uint8_t(k & 7));
    std::string ten = blank;
    for (int k = 1; k <= 10; ++k) ten = overlay(ten, 14 * k, std::string(8, OBJ_SYMBOLS[(k & 7) * 4 + 1]));
    const std::string nine = overlay(ten, 140, std::string(8, 'a'));

    object(0, 16 + 50, 0, 1, 0);  // on the line but at x = 0: invisible, still counted
    draw(50);
    EXPECT_EQ(picture(50), nine);

    object(0, 0, 0, 1, 0);  // moved off the line: the eleventh now fits
    draw(50);
    EXPECT_EQ(picture(50), ten);
}

TEST_F(PpuObjects, LowerOamIndexWinsOverlapsWhateverTheX) {
    solid_tile(0, 1, 1);
    struct Case { int x0, x1; std::string expected; };
    const std::string f(8, 'F'), j(8, 'J');  // palette 1 and palette 2, colour 1
    const Case cases[] = {
        {20, 16, overlay(overlay(blank, 8, j), 12, f)},  // object 0 further right, still on top
        {16, 20, overlay(overlay(blank, 12, j), 8, f)},
    };
    for (const Case& c : cases) {
        object(0, 16, c.x0, 1, 0x01);
        object(1, 16, c.x1, 1, 0x02);
        draw(0);
        EXPECT_EQ(picture(0), c.expected) << c.x0 << "," << c.x1;
    }
}

TEST_F(PpuObjects, ColourModeBackgroundPriority) {
    solid_tile(0, 1, 1);
    solid_tile(0, 2, 2);
    struct Case { bool lcdc_bit0; int bg_colour; bool tile_priority; bool object_priority; bool visible; };
    const Case cases[] = {
        {true, 0, true, true, true},     // background colour 0 never hides an object
        {true, 2, false, false, true},
        {true, 2, false, true, false},   // object asks to sit behind
        {true, 2, true, false, false},   // tile asks to sit in front
        {false, 2, true, true, true},    // LCDC bit 0 clear: objects always on top
    };
    for (const Case& c : cases) {
        fill_map(0x9800, uint8_t(c.bg_colour), c.tile_priority ? 0x80 : 0x00);
        if (c.bg_colour == 0) solid_tile(0, 0, 0);
        ppu->lcdc = c.lcdc_bit0 ? 0x93 : 0x92;
        object(0, 16, 48, 1, c.object_priority ? 0x80 : 0x00);
        draw(0);
        const std::string bg(160, bg_symbol(0, c.bg_colour));  // the background is drawn either way
        EXPECT_EQ(picture(0), c.visible ? overlay(bg, 40, "BBBBBBBB") : bg)
            << c.lcdc_bit0 << c.bg_colour << c.tile_priority << c.object_priority;
    }
}

class PpuDmg : public PpuObjects {
protected:
    void SetUp() override {
        PpuObjects::SetUp();
        ppu->cgb_mode = 0;
        tile(0, 1, RAMP);
        fill_map(0x9800, 1, 0x60);  // bank-1 attributes ask for flips: ignored here
        solid_tile(0, 2, 1);
        ppu->bgp = 0x1B;   // colours 0,1,2,3 -> shades 3,2,1,0
        ppu->obp0 = 0xE4;  // identity
        ppu->obp1 = 0x0C;  // colour 1 -> shade 3
        object(0, 16, 8, 2, 0x80);   // behind the background, columns 0-7
        object(1, 16, 16, 2, 0x10);  // OBP1, columns 8-15
    }
};

TEST_F(PpuDmg, ShadesComeFromBgpAndObjectPalettes) {
    ppu->lcdc = 0x93;
    draw(0);
    // Behind-background object shows only where the colour number is 0,
    // whatever shade BGP gives it.
    EXPECT_EQ(indices(0), "12101210" + std::string("33333333") + repeat("32103210", 144));
}

TEST_F(PpuDmg, BackgroundSwitchBlanksBackgroundAndWindow) {
    ppu->lcdc = 0xB2;  // window on, background bit clear
    ppu->wx = 7;
    draw(0);
    EXPECT_EQ(indices(0), "11111111" + std::string("33333333") + std::string(144, '0'));
    EXPECT_EQ(ppu->window_line, 0);
}

TEST_F(PpuDmg, ShadesAreColouredByPaletteZeroAndTheObjectPalettes) {
    ppu->lcdc = 0x93;
    draw(0);
    // Background shade n is background palette 0's colour n; an OBP0 object
    // takes object palette 0, an OBP1 object object palette 1.
    EXPECT_EQ(picture(0), "BcbaBcba" + std::string("HHHHHHHH") + repeat("dcbadcba", 144));
}

TEST_F(PpuDmg, PictureIsShadedLineByLineInAFrame) {
    ppu->lcdc = 0x93;
    ctx->io[IO_IF] = 0;
    for (int d = 0; d < 70224; d += 4) ppu_tick(ppu, ctx, 4);
    ASSERT_TRUE(ppu_frame_ready(ppu));
    for (int line : {0, 1, 77, 142, 143}) {
        // Row 7 of the tile is colour 3 throughout, which BGP makes shade 0.
        EXPECT_EQ(indices(line).substr(16), line % 8 == 7 ? std::string(144, '0') : repeat("32103210", 144)) << line;
        for (int x = 16; x < 160; ++x)
            ASSERT_EQ(ppu->framebuffer[line * 160 + x], widen(bg_colour(ppu->index_buffer[line * 160 + x])))
                << line << "," << x;
    }
}

TEST_F(PpuDmg, MonochromeCartridgeGetsTheStartUpShades) {
    ppu_set_console_mode(ppu, false);
    solid_tile(0, 3, 0);
    solid_tile(0, 4, 1);
    solid_tile(0, 5, 2);
    solid_tile(0, 6, 3);
    for (unsigned c = 0; c < 4; ++c) map(0x9800, c, 0, uint8_t(3 + c));
    ppu->bgp = 0xE4;
    ppu->obp0 = ppu->obp1 = 0xE4;
    object(0, 16, 8 + 32, 4, 0x00);  // colour 1 of OBP0
    object(1, 16, 8 + 40, 5, 0x10);  // colour 2 of OBP1
    ppu->lcdc = 0x93;
    draw(0);
    const uint32_t* row = ppu->framebuffer;
    const uint32_t expected[] = {0xFFFFFFFF, 0xFF7BFF31, 0xFF0063C6, 0xFF000000, 0xFFFF8484, 0xFF943939};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(row[i * 8 + 3], expected[i]) << "background shade " << i;
    EXPECT_EQ(row[32 + 3], expected[4]);
    EXPECT_EQ(row[40 + 3], expected[5]);
}

}  // namespace
