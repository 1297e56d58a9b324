// A small colour program, assembled here, that sets up a test picture the
// way a game does: palettes through the data ports, tiles, maps and
// attributes in both VRAM banks, OAM by DMA, window and LCDC writes. Running
// it through the whole machine must give the same picture as loading the
// same state straight into a picture unit. The image is also left in the
// test temp directory (ppu_scene.gbc) for a look with `gbrun --ppm`.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/ppu.h"
#include "core/vexl.h"

namespace {

// Where the program keeps its data in the ROM image.
constexpr uint16_t BG_PALETTES = 0x1000, OBJ_PALETTES = 0x1040, TILES0 = 0x1100, TILES1 = 0x1200,
                   MAP = 0x1400, MAP_ATTR = 0x1800, WINDOW_MAP = 0x1C00, WINDOW_ATTR = 0x2000, OAM = 0x2400;
constexpr uint16_t COPY_ROUTINE = 0x0070, DMA_ROUTINE = 0x0080;
constexpr uint8_t WX = 7 + 104, WY = 96, LCDC = 0xF3;  // window from (104, 96); tiles at 0x8000

uint16_t rgb(int r, int g, int b) { return uint16_t(r | g << 5 | b << 10); }

struct Scene {
    std::vector<uint8_t> rom = std::vector<uint8_t>(0x8000, 0x00);

    void put(uint16_t at, std::initializer_list<int> bytes) {
        for (int b : bytes) rom[at++] = uint8_t(b);
    }
    void colour(uint16_t base, int palette, int n, uint16_t value) {
        rom[base + (palette * 4 + n) * 2] = uint8_t(value);
        rom[base + (palette * 4 + n) * 2 + 1] = uint8_t(value >> 8);
    }
    void tile(uint16_t base, int number, const char* const rows[8]) {
        for (int r = 0; r < 8; ++r) {
            uint8_t lo = 0, hi = 0;
            for (int p = 0; p < 8; ++p) {
                const int c = rows[r][p] - '0';
                lo |= uint8_t((c & 1) << (7 - p));
                hi |= uint8_t((c >> 1) << (7 - p));
            }
            rom[base + number * 16 + r * 2] = lo;
            rom[base + number * 16 + r * 2 + 1] = hi;
        }
    }
    void cell(uint16_t map, uint16_t attrs, int col, int row, int number, int attr) {
        rom[map + row * 32 + col] = uint8_t(number);
        rom[attrs + row * 32 + col] = uint8_t(attr);
    }
    int objects = 0;
    void object(int top, int left, int number, int attr) {
        put(uint16_t(OAM + objects++ * 4), {top + 16, left + 8, number, attr});
    }
};

const char* const BLANK[8] = {"00000000", "00000000", "00000000", "00000000",
                              "00000000", "00000000", "00000000", "00000000"};
const char* const QUADRANTS[8] = {"11110000", "11110000", "11110000", "11110000",
                                  "00002222", "00002222", "00002222", "00002222"};
const char* const GLYPH_F[8] = {"03322221", "03300000", "03300000", "03322200",
                                "03300000", "03300000", "03300000", "00000000"};
const char* const SOLID[8] = {"33333333", "33333333", "33333333", "33333333",
                              "33333333", "33333333", "33333333", "33333333"};
const char* const STRIPES[8] = {"00112233", "00112233", "00112233", "00112233",
                                "00112233", "00112233", "00112233", "00112233"};
const char* const FRAME[8] = {"33333333", "31111113", "31222213", "31200213",
                              "31200213", "31222213", "31111113", "33333333"};
const char* const BALL[8] = {"00111100", "01222210", "12233221", "12333321",
                             "12333321", "12233221", "01222210", "00111100"};
const char* const DIAMOND[8] = {"00011000", "00122100", "01233210", "12333321",
                                "12333321", "01233210", "00122100", "00011000"};

Scene build_scene() {
    Scene s;
    // Header: entry jumps to 0x0150; colour-compatible flag; plain ROM, no RAM.
    s.put(0x0100, {0x00, 0xC3, 0x50, 0x01});
    const char title[] = "PPU SCENE";
    std::memcpy(&s.rom[0x0134], title, sizeof title - 1);
    s.rom[0x0143] = 0x80;

    // copy: HL = source, DE = destination, BC = length.
    s.put(COPY_ROUTINE, {0x2A, 0x12, 0x13, 0x0B, 0x78, 0xB1, 0x20, 0xF8, 0xC9});
    // OAM DMA from A's page, waited out in high RAM: the transfer holds the
    // bus the ROM is on. ldh (0x46), a; ld a, 40; dec a; jr nz, -1; ret.
    s.put(DMA_ROUTINE, {0xE0, 0x46, 0x3E, 0x28, 0x3D, 0x20, 0xFD, 0xC9});

    std::vector<int> code;
    auto emit = [&](std::initializer_list<int> bytes) {
        for (int b : bytes) code.push_back(b);
    };
    auto ldh = [&](int reg, int value) { emit({0x3E, value, 0xE0, reg}); };
    auto copy = [&](int src, int dst, int len) {
        emit({0x21, src & 0xFF, src >> 8, 0x11, dst & 0xFF, dst >> 8, 0x01, len & 0xFF, len >> 8,
              0xCD, COPY_ROUTINE & 0xFF, COPY_ROUTINE >> 8});
    };
    auto palettes = [&](int index_reg, int data_reg, int src) {
        ldh(index_reg, 0x80);  // auto-increment from byte 0
        emit({0x21, src & 0xFF, src >> 8, 0x06, 64, 0x2A, 0xE0, data_reg, 0x05, 0x20, 0xFA});
    };
    emit({0xF3, 0x31, 0xFE, 0xFF});  // di; ld sp, 0xFFFE
    ldh(0x40, 0x00);                 // LCD off while setting up
    palettes(0x68, 0x69, BG_PALETTES);
    palettes(0x6A, 0x6B, OBJ_PALETTES);
    ldh(0x4F, 0);
    copy(TILES0, 0x8000, 256);
    copy(MAP, 0x9800, 1024);
    copy(WINDOW_MAP, 0x9C00, 1024);
    ldh(0x4F, 1);
    copy(TILES1, 0x8000, 256);
    copy(MAP_ATTR, 0x9800, 1024);
    copy(WINDOW_ATTR, 0x9C00, 1024);
    ldh(0x4F, 0);
    copy(DMA_ROUTINE, 0xFF80, 8);
    emit({0x3E, OAM >> 8, 0xCD, 0x80, 0xFF});  // ld a, OAM >> 8; call 0xFF80
    ldh(0x4A, WY);
    ldh(0x4B, WX);
    ldh(0x40, LCDC);
    emit({0x18, 0xFE});  // wait here forever
    for (size_t i = 0; i < code.size(); ++i) s.rom[0x0150 + i] = uint8_t(code[i]);

    // Background palettes: colour 0 a shared dark blue, 1-3 a ramp of one hue.
    const int hues[8][3] = {{31, 4, 4}, {31, 16, 2}, {30, 28, 4}, {6, 28, 6},
                            {4, 26, 28}, {8, 10, 31}, {22, 8, 30}, {26, 26, 26}};
    for (int p = 0; p < 8; ++p) {
        s.colour(BG_PALETTES, p, 0, rgb(2, 3, 8));
        for (int n = 1; n < 4; ++n)
            s.colour(BG_PALETTES, p, n, rgb(hues[p][0] * n / 3, hues[p][1] * n / 3, hues[p][2] * n / 3));
    }
    // Object palettes: 1 black outline, 2 white, 3 a bright hue.
    for (int p = 0; p < 8; ++p) {
        s.colour(OBJ_PALETTES, p, 0, rgb(31, 0, 31));  // transparent, never shown
        s.colour(OBJ_PALETTES, p, 1, rgb(0, 0, 0));
        s.colour(OBJ_PALETTES, p, 2, rgb(31, 31, 31));
        s.colour(OBJ_PALETTES, p, 3, rgb(hues[(p + 3) % 8][0], hues[(p + 3) % 8][1], hues[(p + 3) % 8][2]));
    }

    s.tile(TILES0, 0, BLANK);
    s.tile(TILES0, 1, QUADRANTS);
    s.tile(TILES0, 2, GLYPH_F);
    s.tile(TILES0, 3, SOLID);
    s.tile(TILES0, 4, STRIPES);
    s.tile(TILES0, 5, FRAME);
    s.tile(TILES0, 7, BALL);
    s.tile(TILES1, 2, DIAMOND);

    // Row 0: frame tiles; row 1: stripes in palettes 0-7.
    for (int c = 0; c < 20; ++c) {
        s.cell(MAP, MAP_ATTR, c, 0, 5, 7);
        s.cell(MAP, MAP_ATTR, c, 1, 4, c % 8);
    }
    // Row 3: the F glyph plain, flipped each way, then bank-1 diamonds.
    const int glyph_attrs[] = {0x00, 0x21, 0x42, 0x63, 0x0C, 0x0D, 0x0E, 0x0F, 0x08};
    for (int i = 0; i < 9; ++i) s.cell(MAP, MAP_ATTR, 1 + 2 * i, 3, 2, glyph_attrs[i]);
    // Rows 7-9: quadrant tiles, the left half asking for priority over objects.
    for (int r = 7; r <= 9; ++r)
        for (int c = 0; c < 20; ++c) s.cell(MAP, MAP_ATTR, c, r, 1, c < 10 ? 0x80 | 3 : 3);
    // Window: a frame row, then F glyphs in alternating flips and palettes.
    for (int c = 0; c < 7; ++c) s.cell(WINDOW_MAP, WINDOW_ATTR, c, 0, 5, 4);
    for (int r = 1; r < 6; ++r)
        for (int c = 0; c < 7; ++c) s.cell(WINDOW_MAP, WINDOW_ATTR, c, r, 2, ((c + r) & 1 ? 0x20 : 0) | (r + 1));

    // Objects on line 40: F in every object palette, with flips.
    const int object_attrs[] = {0x00, 0x21, 0x42, 0x63, 0x04, 0x25, 0x46, 0x67};
    for (int i = 0; i < 8; ++i) s.object(40, 8 + 16 * i, 2, object_attrs[i]);
    // Balls across the priority boundary at line 60: in front and behind.
    s.object(60, 20, 7, 0x00);
    s.object(60, 52, 7, 0x81);
    s.object(60, 100, 7, 0x02);
    s.object(60, 132, 7, 0x83);
    // Overlap on line 92: the lower OAM index is on top although further right.
    s.object(92, 44, 7, 0x04);
    s.object(92, 40, 7, 0x05);
    // Twelve objects on line 128: only the first ten are drawn.
    for (int i = 0; i < 12; ++i) s.object(128, 8 * i, 7, i & 7);
    return s;
}

// The same state loaded straight into a picture unit and drawn line by line.
void render_directly(const Scene& s, GBContext* ctx) {
    GBPPU* p = ctx->ppu;
    std::memcpy(p->bg_palette, &s.rom[BG_PALETTES], 64);
    std::memcpy(p->obj_palette, &s.rom[OBJ_PALETTES], 64);
    std::memcpy(ctx->vram, &s.rom[TILES0], 256);
    std::memcpy(ctx->vram + 0x1800, &s.rom[MAP], 1024);
    std::memcpy(ctx->vram + 0x1C00, &s.rom[WINDOW_MAP], 1024);
    std::memcpy(ctx->vram + 0x2000, &s.rom[TILES1], 256);
    std::memcpy(ctx->vram + 0x3800, &s.rom[MAP_ATTR], 1024);
    std::memcpy(ctx->vram + 0x3C00, &s.rom[WINDOW_ATTR], 1024);
    std::memcpy(ctx->oam, &s.rom[OAM], 160);
    p->lcdc = LCDC;
    p->wx = WX;
    p->wy = WY;
    p->window_line = 0;
    p->window_triggered = 0;
    for (int line = 0; line < 144; ++line) {
        p->ly = uint8_t(line);
        ppu_begin_drawing(p, ctx);
        ppu_render_scanline(p, ctx);
    }
}

TEST(PpuSceneRom, ProgramBuiltPictureMatchesDirectRendering) {
    const Scene scene = build_scene();
    const std::string path = ::testing::TempDir() + "ppu_scene.gbc";
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(scene.rom.data(), 1, scene.rom.size(), f);
        std::fclose(f);
    }

    GBContext* machine = gb_context_create(nullptr);
    ASSERT_NE(machine, nullptr);
    ASSERT_TRUE(gb_context_load_rom(machine, scene.rom.data(), scene.rom.size()));
    for (int frame = 0; frame < 10; ++frame) {
        gb_run_frame(machine);
        gb_reset_frame(machine);
        machine->yield_requested = 0;
    }

    GBContext* reference = gb_context_create(nullptr);
    ASSERT_NE(reference, nullptr);
    render_directly(scene, reference);

    const uint32_t* got = machine->ppu->framebuffer;
    const uint32_t* want = reference->ppu->framebuffer;
    int differing_rows = 0;
    for (int line = 0; line < 144; ++line)
        if (std::memcmp(got + line * 160, want + line * 160, 160 * sizeof(uint32_t)) != 0) {
            ++differing_rows;
            int x = 0;
            while (got[line * 160 + x] == want[line * 160 + x]) ++x;
            ADD_FAILURE() << "row " << line << " differs from column " << x << ": " << std::hex
                          << got[line * 160 + x] << " instead of " << want[line * 160 + x];
            if (differing_rows > 5) break;
        }

    // The object limit: on line 128 the eleventh and twelfth balls (columns
    // 80-95) leave the background visible, which is colour 0 there.
    const uint32_t background = want[130 * 160 + 100];
    for (int x = 80; x < 96; ++x) EXPECT_EQ(got[130 * 160 + x], background) << x;
    EXPECT_NE(got[130 * 160 + 76], background);

    gb_context_destroy(reference);
    gb_context_destroy(machine);
}

}  // namespace
