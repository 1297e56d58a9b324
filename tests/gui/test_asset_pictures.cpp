// The asset viewer's pictures: tile, map and sprite decoding on fixtures
// built in video RAM, OAM and colour RAM, and the BMP files byte for byte.
#include <gtest/gtest.h>

#include <cerrno>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/ppu.h"
#include "core/vexl.h"
#include "gui/asset_viewer/asset_export.h"
#include "gui/asset_viewer/asset_pictures.h"
#include "tests/support/test_machine.h"

namespace fs = std::filesystem;

namespace {

// SetUp clears both 0x2000-byte VRAM banks and all 40 four-byte OAM entries, then turns on colour
// mode. Expected pixels are read back through palette_entry, so they follow whatever colour RAM
// holds.
class AssetPictures : public ::testing::Test {
protected:
    TestMachine m{make_rom()};
    GBPPU* ppu = m->ppu;

    void SetUp() override {
        std::fill(m->vram, m->vram + 0x4000, 0);
        std::fill(m->oam, m->oam + 160, 0);
        // Colour RAM entry i of either RAM holds a colour of its own, so a
        // pixel tells which entry coloured it.
        for (int i = 0; i < 32; ++i) {
            // Entry i holds i + 1 rather than i, so entry 0 is not black and stays distinct from a
            // cleared pixel.
            set_entry(false, i, uint16_t(i + 1));
            set_entry(true, i, uint16_t((i + 1) << 5));
        }
        ppu->cgb_mode = 1;
        // LCDC 0x91 has bit 4 set, so tile numbers are unsigned.
        ppu->lcdc = 0x91;
    }

    // Two little-endian bytes per entry, with four entries per palette: palette p starts at entry
    // 4p.
    void set_entry(bool obj, int index, uint16_t bgr) {
        uint8_t* ram = obj ? ppu->obj_palette : ppu->bg_palette;
        ram[index * 2] = uint8_t(bgr);
        ram[index * 2 + 1] = uint8_t(bgr >> 8);
    }
    uint32_t bg(int index) const { return argb_from_rgb555(palette_entry(ppu, false, index)); }
    uint32_t obj(int index) const { return argb_from_rgb555(palette_entry(ppu, true, index)); }

    // Fills a whole tile (bank-relative offset) with one colour number.
    void fill_tile(int bank, int offset, int number) {
        // A tile is 16 bytes, two per row: the low plane, then the high plane. Colour number 2,
        // for example, gives 0x00 then 0xFF.
        for (int row = 0; row < 8; ++row) {
            m->vram[bank * 0x2000 + offset + row * 2] = (number & 1) ? 0xFF : 0x00;
            m->vram[bank * 0x2000 + offset + row * 2 + 1] = (number & 2) ? 0xFF : 0x00;
        }
    }
    // Colour 3 at pixel (x, y) of a tile, colour 0 elsewhere in that row.
    void mark_pixel(int bank, int offset, int x, int y) {
        // 0x80 >> x sets pixel x in both planes, which makes colour 3; every other pixel of the
        // row gets colour 0.
        m->vram[bank * 0x2000 + offset + y * 2] = uint8_t(0x80 >> x);
        m->vram[bank * 0x2000 + offset + y * 2 + 1] = uint8_t(0x80 >> x);
    }
};

// Each 5-bit component c becomes c << 3 | c >> 2. Example: green 16 (0x0200) becomes 128 | 4 =
// 0x84. Red is the low five bits, so 0x001F is full red.
TEST(AssetColour, FiveBitComponentsWidenByRepeatingTheirTopBits) {
    struct Case {
        uint16_t bgr;
        uint32_t argb;
    } cases[] = {
        {0x0000, 0xFF000000}, {0x7FFF, 0xFFFFFFFF}, {0x001F, 0xFFFF0000}, {0x03E0, 0xFF00FF00},
        {0x7C00, 0xFF0000FF}, {0x0001, 0xFF080000}, {0x0200, 0xFF008400}, {0x4000, 0xFF000084},
        {0x8000, 0xFF000000},  // bit 15 is not a colour bit
    };
    for (const Case& c : cases) EXPECT_EQ(argb_from_rgb555(c.bgr), c.argb) << std::hex << c.bgr;
}

TEST_F(AssetPictures, TilePixelsTakeTheChosenPaletteOfEitherColourRam) {
    // Tile 300 of bank 1, row 0: low plane 0x55, high 0x33 gives colour
    // numbers 0,1,2,3,0,1,2,3 from the left.
    const int offset = 300 * 16;
    m->vram[0x2000 + offset] = 0x55;
    m->vram[0x2000 + offset + 1] = 0x33;
    uint32_t out[64];
    // Palette 2 covers entries 8 to 11, so colour number n gives bg(8 + n). Object palette 7 later
    // covers 28 to 31.
    decode_tile(m.ctx, ppu, 300, 1, 2, false, out);
    const int numbers[8] = {0, 1, 2, 3, 0, 1, 2, 3};
    for (int x = 0; x < 8; ++x) EXPECT_EQ(out[x], bg(8 + numbers[x])) << x;
    EXPECT_EQ(out[8], bg(8)) << "colour 0 is drawn, not transparent";
    decode_tile(m.ctx, ppu, 300, 1, 7, true, out);
    for (int x = 0; x < 8; ++x) EXPECT_EQ(out[x], obj(28 + numbers[x])) << x;
}

TEST_F(AssetPictures, TileSheetPlacesSixteenTilesPerRow) {
    // 384 tiles at 16 per row. Tile 17 is column 1, row 1, which starts at pixel (8, 8); tile 383
    // ends at the last corner.
    fill_tile(0, 17 * 16, 1);
    fill_tile(0, 383 * 16, 2);
    std::vector<uint32_t> sheet(TILE_SHEET_W * TILE_SHEET_H);
    render_tile_sheet(m.ctx, ppu, 0, 0, false, sheet.data());
    EXPECT_EQ(sheet[8 * TILE_SHEET_W + 8], bg(1));  // tile 17: column 1, row 1
    EXPECT_EQ(sheet[8 * TILE_SHEET_W + 7], bg(0));
    EXPECT_EQ(sheet[191 * TILE_SHEET_W + 127], bg(2));  // tile 383: the last corner
}

// With bit 4 clear, tile numbers are signed around 0x1000: 0x80 is −128, giving 0x1000 − 0x800 =
// 0x0800, and 0x7F gives 0x17F0. Map 0x9800 is VRAM offset 0x1800.
TEST_F(AssetPictures, SignedTileAddressingReachesBelowTheMiddleBlock) {
    ppu->lcdc = 0x81;  // LCDC bit 4 clear
    m->vram[0x1800] = 0x80;
    m->vram[0x1801] = 0x7F;
    fill_tile(0, 0x0800, 1);
    fill_tile(0, 0x17F0, 2);
    fill_tile(0, 0x07F0, 3);
    std::vector<uint32_t> map(TILEMAP_SIZE * TILEMAP_SIZE);
    render_tilemap(m.ctx, ppu, 0x9800, map.data());
    EXPECT_EQ(map[0], bg(1)) << "0x80 is the tile at 0x0800";
    EXPECT_EQ(map[8], bg(2)) << "0x7F is the tile at 0x17F0";
    ppu->lcdc = 0x91;
    render_tilemap(m.ctx, ppu, 0x9800, map.data());
    EXPECT_EQ(map[0], bg(1));
    EXPECT_EQ(map[8], bg(3)) << "unsigned: 0x7F is the tile at 0x07F0";
}

TEST_F(AssetPictures, MapAttributesChooseBankPaletteAndFlipsInColourModeOnly) {
    // Cell (1, 2) of the map at 0x9C00: tile 5, bank 1, palette 3, both flips.
    const int cell = 0x1C00 + 2 * 32 + 1;
    // Attribute byte in bank 1: 0x08 selects bank 1, 0x03 palette 3, 0x20 a mirrored row, 0x40
    // flipped upside down.
    m->vram[cell] = 5;
    m->vram[0x2000 + cell] = 0x08 | 0x03 | 0x20 | 0x40;
    mark_pixel(1, 5 * 16, 0, 0);
    // Filling bank 0's tile 5 with colour 1 shows which bank was read.
    fill_tile(0, 5 * 16, 1);
    std::vector<uint32_t> map(TILEMAP_SIZE * TILEMAP_SIZE);
    auto at = [&](int x, int y) { return map[(2 * 8 + y) * TILEMAP_SIZE + 8 + x]; };
    render_tilemap(m.ctx, ppu, 0x9C00, map.data());
    EXPECT_EQ(at(7, 7), bg(12 + 3)) << "the marked pixel, flipped both ways";
    EXPECT_EQ(at(0, 0), bg(12));
    ppu->cgb_mode = 0;
    render_tilemap(m.ctx, ppu, 0x9C00, map.data());
    EXPECT_EQ(at(7, 7), bg(1)) << "without colour: bank 0, palette 0, no flip";
    EXPECT_EQ(at(0, 0), bg(1));
}

TEST_F(AssetPictures, MapAddressesFollowLcdcBits3And6) {
    // Bit 3 chooses the background map and bit 6 the window map; 0x48 sets both.
    ppu->lcdc = 0x00;
    EXPECT_EQ(bg_map_address(ppu), 0x9800);
    EXPECT_EQ(window_map_address(ppu), 0x9800);
    ppu->lcdc = 0x48;
    EXPECT_EQ(bg_map_address(ppu), 0x9C00);
    EXPECT_EQ(window_map_address(ppu), 0x9C00);
}

TEST_F(AssetPictures, SpriteSheetDrawsFlippedSpritesWithColourZeroTransparent) {
    // Sprite 0: tile 9, attributes 0x28 (bank 1, mirrored), palette 0.
    // Sprite 13: tile 9 of bank 0, palette 5, flipped vertically.
    m->oam[0 * 4 + 2] = 9;
    m->oam[0 * 4 + 3] = 0x28;
    m->oam[13 * 4 + 2] = 9;
    m->oam[13 * 4 + 3] = 0x45;
    mark_pixel(1, 9 * 16, 1, 2);
    mark_pixel(0, 9 * 16, 0, 0);
    // 40 sprites at 10 per row in an 80-pixel sheet make four 8-pixel rows.
    ASSERT_EQ(sprite_sheet_height(ppu), 32);
    // The 0xDEADBEEF fill proves that transparent pixels are written as 0 rather than left
    // untouched.
    std::vector<uint32_t> sheet(SPRITE_SHEET_W * SPRITE_SHEET_MAX_H, 0xDEADBEEF);
    render_sprite_sheet(m.ctx, ppu, sheet.data());
    auto at = [&](int x, int y) { return sheet[y * SPRITE_SHEET_W + x]; };
    // The pixel at (1, 2) is mirrored to x = 6.
    EXPECT_EQ(at(6, 2), obj(3)) << "bank 1, mirrored";
    EXPECT_EQ(at(1, 2), 0u) << "colour 0 is transparent";
    EXPECT_EQ(at(3 * 8 + 0, 8 + 7), obj(20 + 3)) << "sprite 13 in column 3, row 1, upside down";
    EXPECT_EQ(at(79, 31), 0u);
    ppu->cgb_mode = 0;
    render_sprite_sheet(m.ctx, ppu, sheet.data());
    // Without colour, bank and palette are ignored, but the mirroring still applies: bank 0's
    // pixel (0, 0) appears at (7, 0).
    EXPECT_EQ(at(7, 0), obj(3)) << "without colour: bank 0 and palette 0";
    EXPECT_EQ(at(3 * 8, 8 + 7), obj(3));
}

TEST_F(AssetPictures, TallSpriteWithOddTileIsTheEvenTileOverTheNext) {
    // LCDC bit 2 makes sprites 8×16, so the sheet rows are 16 pixels tall and four rows make 64.
    ppu->lcdc |= 0x04;
    m->oam[2] = 7;  // odd: tiles 6 and 7
    mark_pixel(0, 6 * 16, 2, 0);
    mark_pixel(0, 7 * 16, 5, 7);
    m->oam[4 + 2] = 7;
    m->oam[4 + 3] = 0x40;  // the same, upside down
    ASSERT_EQ(sprite_sheet_height(ppu), 64);
    std::vector<uint32_t> sheet(SPRITE_SHEET_W * SPRITE_SHEET_MAX_H);
    render_sprite_sheet(m.ctx, ppu, sheet.data());
    auto at = [&](int x, int y) { return sheet[y * SPRITE_SHEET_W + x]; };
    EXPECT_EQ(at(2, 0), obj(3));
    EXPECT_EQ(at(5, 15), obj(3));
    // The second sprite is upside down. Tile 6's pixel (2, 0) lands at row 15 of column 1, and
    // tile 7's pixel (5, 7) lands at row 0.
    EXPECT_EQ(at(8 + 2, 15), obj(3));
    EXPECT_EQ(at(8 + 5, 0), obj(3));
}

// Same whole-file reader and little-endian helper as in the audio tests.
std::vector<uint8_t> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

uint32_t u32_at(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

// File size is 54 + width × height × 4; for example, 128 × 192 × 4 + 54 = 98358. A negative height
// stores the top row first. The multiplied index gives each pixel a distinct value, and each one
// must come back unchanged as four little-endian bytes.
TEST(AssetBmp, HeaderSizeAndPixelsOfEveryExportedPicture) {
    struct Case {
        int width, height;
        size_t file_size;
    } cases[] = {{128, 192, 98358}, {256, 256, 262198}, {8, 8, 310}, {80, 32, 10294}, {80, 64, 20534}};
    const std::string path = ::testing::TempDir() + "asset_bmp_test.bmp";
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        std::vector<uint32_t> pixels(size_t(c.width) * c.height);
        for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint32_t(i * 2654435761u);
        ASSERT_TRUE(write_bmp(path.c_str(), pixels.data(), c.width, c.height));
        const std::vector<uint8_t> b = read_file(path);
        ASSERT_EQ(b.size(), c.file_size);
        const uint32_t image = uint32_t(c.width * c.height * 4);
        const uint32_t h = uint32_t(-c.height);
        const uint8_t expected[54] = {
            'B', 'M', uint8_t(c.file_size), uint8_t(c.file_size >> 8), uint8_t(c.file_size >> 16), 0,  // size
            0, 0, 0, 0, 54, 0, 0, 0,                                                                   // offset
            40, 0, 0, 0, uint8_t(c.width), uint8_t(c.width >> 8), 0, 0,                                // width
            uint8_t(h), uint8_t(h >> 8), uint8_t(h >> 16), uint8_t(h >> 24),                           // -height
            1, 0, 32, 0, 0, 0, 0, 0,                                          // planes, bits, compression
            uint8_t(image), uint8_t(image >> 8), uint8_t(image >> 16), 0,     // image size
            0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
        EXPECT_TRUE(std::equal(expected, expected + 54, b.begin()));
        for (size_t i = 0; i < pixels.size(); ++i) ASSERT_EQ(u32_at(b, 54 + i * 4), pixels[i]) << i;
    }
    std::remove(path.c_str());
}

TEST(AssetBmp, IdentifyReadsTheSizeAndTheTopRowFirst) {
    // Skipped without ImageMagick. A red top-left pixel read back at p{0,0} shows that readers
    // take the top row first.
    if (std::system("command -v identify >/dev/null 2>&1") != 0) GTEST_SKIP() << "ImageMagick not installed";
    const std::string path = ::testing::TempDir() + "asset_bmp_identify.bmp";
    std::vector<uint32_t> pixels(128 * 192, 0xFF0000FF);  // blue
    pixels[0] = 0xFFFF0000;                              // red top-left
    ASSERT_TRUE(write_bmp(path.c_str(), pixels.data(), 128, 192));
    const std::string command = "identify -format '%w %h %[pixel:p{0,0}]' " + path;
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char text[128] = {};
    size_t got = std::fread(text, 1, sizeof text - 1, pipe);
    pclose(pipe);
    const std::string out(text, got);
    EXPECT_EQ(out.rfind("128 192 ", 0), 0u) << out;
    EXPECT_NE(out.find("(255,0,0"), std::string::npos) << out;
    std::remove(path.c_str());
}

// An unwritable path, a zero width or null pixels each return false, and none of them leaves a
// file behind.
TEST(AssetBmp, UnwritablePathOrBadSizeWritesNothing) {
    const uint32_t pixel = 0;
    EXPECT_FALSE(write_bmp("/nonexistent-directory/x.bmp", &pixel, 1, 1));
    const std::string path = ::testing::TempDir() + "asset_bmp_bad.bmp";
    EXPECT_FALSE(write_bmp(path.c_str(), &pixel, 0, 1));
    EXPECT_FALSE(write_bmp(path.c_str(), nullptr, 1, 1));
    EXPECT_FALSE(fs::exists(path));
}

// What the window says after an export: the file, or the file and the reason.
TEST(AssetExport, ResultNamesTheFileAndWhyItFailed) {
    EXPECT_EQ(asset_export_result("/home/u/player/tiles_bank0_pal0.bmp", true, 0),
              "Saved /home/u/player/tiles_bank0_pal0.bmp");
    // A failed write names the errno text; errno 0 gets the generic reason.
    EXPECT_EQ(asset_export_result("/full/disk/bg_map.bmp", false, ENOSPC),
              "Could not write /full/disk/bg_map.bmp: No space left on device");
    EXPECT_EQ(asset_export_result("x.bmp", false, 0), "Could not write x.bmp: the file could not be written");

    const uint32_t pixel = 0;
    // errno is cleared so the value passed on comes from the failed write_bmp.
    errno = 0;
    const bool written = write_bmp("/nonexistent-directory/x.bmp", &pixel, 1, 1);
    EXPECT_EQ(asset_export_result("/nonexistent-directory/x.bmp", written, errno),
              "Could not write /nonexistent-directory/x.bmp: No such file or directory");
}

}  // namespace
