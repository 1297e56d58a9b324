// Decoding of tiles, tile maps and sprites from the machine's graphics memory,
// and the BMP writer for the pictures.
#include "gui/asset_viewer/asset_pictures.h"
#include "core/utf8_file.h"

#include "core/ppu.h"
#include "core/vexl.h"

#include <cstdio>
#include <cstring>

namespace {

// Video RAM is read as two 8 KiB banks laid end to end; tile_row masks each offset to 0x1FFF, so
// every read stays inside the bank it names.
constexpr int VRAM_BANK_BYTES = 0x2000;
constexpr int TILE_BYTES = 16;
constexpr uint16_t VRAM_BASE = 0x8000;
// Far above the viewer's pictures; bounds the row buffer.
constexpr int MAX_BMP_SIDE = 4096;

// LCDC bits the pictures follow.
constexpr uint8_t LCDC_OBJ_TALL = 0x04;
constexpr uint8_t LCDC_BG_MAP_HIGH = 0x08;
constexpr uint8_t LCDC_TILES_UNSIGNED = 0x10;
constexpr uint8_t LCDC_WIN_MAP_HIGH = 0x40;

// Attribute bits shared by map cells and OAM entries.
constexpr uint8_t ATTR_PALETTE = 0x07;
constexpr uint8_t ATTR_BANK = 0x08;
constexpr uint8_t ATTR_FLIP_X = 0x20;
constexpr uint8_t ATTR_FLIP_Y = 0x40;

// Colour number of pixel x (0 = left) of the row whose two bit planes start
// at `row` in video RAM.
int colour_number(const uint8_t* row, int x) {
    // Byte 0 of a row holds each pixel's low bit and byte 1 its high bit, with the leftmost pixel
    // in bit 7. With row[0] = 0x80 and row[1] = 0x80, pixel 0 is colour 3 and pixel 1 is colour 0.
    const int bit = 7 - x;
    return ((row[1] >> bit) & 1) << 1 | ((row[0] >> bit) & 1);
}

const uint8_t* tile_row(const GBContext* ctx, int bank, int offset, int row) {
    // Each tile row takes two bytes, so row y of a tile starts at offset + 2y. For tile 383, whose
    // offset is 6128, row 7 is byte 6142.
    return ctx->vram + bank * VRAM_BANK_BYTES + ((offset + row * 2) & (VRAM_BANK_BYTES - 1));
}

// Each palette holds four entries, so colour number n of palette p is entry p x 4 + n. Palette 7,
// colour 3 is entry 31, the last one.
uint32_t colour(const GBPPU* ppu, bool obj, int palette, int number) {
    return argb_from_rgb555(palette_entry(ppu, obj, palette * 4 + number));
}

void put_u16le(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

void put_u32le(uint8_t* p, uint32_t v) {
    put_u16le(p, v);
    put_u16le(p + 2, v >> 16);
}

}  // namespace

// Repeating a component's top three bits in its low bits spreads 0..31 over 0..255: 16 becomes 132
// and 31 becomes 255. Alpha is always 0xFF.
uint32_t argb_from_rgb555(uint16_t bgr) {
    auto widen = [](uint32_t v) { return (v << 3) | (v >> 2); };
    const uint32_t r = widen(bgr & 0x1F);
    const uint32_t g = widen((bgr >> 5) & 0x1F);
    const uint32_t b = widen((bgr >> 10) & 0x1F);
    return 0xFF000000u | r << 16 | g << 8 | b;
}

uint16_t palette_entry(const GBPPU* ppu, bool obj, int index) {
    const uint8_t* ram = obj ? ppu->obj_palette : ppu->bg_palette;
    // The index is masked to 0..31, so index 32 reads entry 0 again. Each entry is two bytes, low
    // byte first.
    const int at = (index & 31) * 2;
    return uint16_t(ram[at] | ram[at + 1] << 8);
}

void decode_tile(const GBContext* ctx, const GBPPU* ppu, int tile, int bank, int palette, bool obj, uint32_t out[64]) {
    // Tile numbers wrap at 384 and each tile takes 16 bytes, so tile 385 reads the same bytes as
    // tile 1.
    const int offset = int(unsigned(tile) % TILES_PER_BANK) * TILE_BYTES;
    for (int y = 0; y < 8; ++y) {
        const uint8_t* row = tile_row(ctx, bank & 1, offset, y);
        for (int x = 0; x < 8; ++x) out[y * 8 + x] = colour(ppu, obj, palette & 7, colour_number(row, x));
    }
}

void render_tile_sheet(const GBContext* ctx, const GBPPU* ppu, int bank, int palette, bool obj, uint32_t* out) {
    uint32_t tile[64];
    for (int t = 0; t < TILES_PER_BANK; ++t) {
        decode_tile(ctx, ppu, t, bank, palette, obj, tile);
        // Tiles fill the sheet 16 to a row. Tile 17 starts 8 pixel rows down and 8 pixels in, and
        // its eight rows are copied TILE_SHEET_W apart.
        uint32_t* corner = out + (t / 16) * 8 * TILE_SHEET_W + (t % 16) * 8;
        for (int y = 0; y < 8; ++y) std::memcpy(corner + y * TILE_SHEET_W, tile + y * 8, sizeof(uint32_t) * 8);
    }
}

uint16_t bg_map_address(const GBPPU* ppu) { return (ppu->lcdc & LCDC_BG_MAP_HIGH) ? 0x9C00 : 0x9800; }

uint16_t window_map_address(const GBPPU* ppu) { return (ppu->lcdc & LCDC_WIN_MAP_HIGH) ? 0x9C00 : 0x9800; }

void render_tilemap(const GBContext* ctx, const GBPPU* ppu, uint16_t map_address, uint32_t* out) {
    // 0x9800 becomes bank offset 0x1800 and 0x9C00 becomes 0x1C00, so the 1024 cells end at 0x1BFF
    // or 0x1FFF, inside the bank.
    const int map = (map_address - VRAM_BASE) & (VRAM_BANK_BYTES - 1);
    const bool colour_mode = ppu->cgb_mode != 0;
    for (int cell = 0; cell < 32 * 32; ++cell) {
        const int column = cell % 32, row = cell / 32;
        const int at = (map + cell) & (VRAM_BANK_BYTES - 1);
        const uint8_t number = ctx->vram[at];
        // A cell's attributes sit in bank 1 at the same offset as its tile number in bank 0.
        // Outside colour mode the attribute byte is 0, which means bank 0, palette 0 and no flips.
        const uint8_t attr = colour_mode ? ctx->vram[VRAM_BANK_BYTES + at] : 0;
        // Signed addressing puts tile 0 at 0x9000: numbers 0x80-0xFF reach
        // down into 0x8800-0x8FFF.
        const int offset =
            (ppu->lcdc & LCDC_TILES_UNSIGNED) ? number * TILE_BYTES : 0x1000 + int8_t(number) * TILE_BYTES;
        // In signed mode, number 0x80 gives offset 0x1000 - 0x800 = 0x800 (address 0x8800) and
        // 0x7F gives 0x17F0. Attribute bit 3 then picks the bank those bytes come from.
        const int bank = (attr & ATTR_BANK) ? 1 : 0;
        for (int y = 0; y < 8; ++y) {
            const uint8_t* line = tile_row(ctx, bank, offset, (attr & ATTR_FLIP_Y) ? 7 - y : y);
            uint32_t* dst = out + (row * 8 + y) * TILEMAP_SIZE + column * 8;
            for (int x = 0; x < 8; ++x)
                dst[x] = colour(ppu, false, attr & ATTR_PALETTE, colour_number(line, (attr & ATTR_FLIP_X) ? 7 - x : x));
        }
    }
}

int sprite_height(const GBPPU* ppu) { return (ppu->lcdc & LCDC_OBJ_TALL) ? 16 : 8; }

int sprite_sheet_height(const GBPPU* ppu) { return sprite_height(ppu) * 4; }

void render_sprite_sheet(const GBContext* ctx, const GBPPU* ppu, uint32_t* out) {
    const int height = sprite_height(ppu);
    const bool colour_mode = ppu->cgb_mode != 0;
    // Clearing first leaves every pixel no sprite draws at 0 (transparent). Only
    // sprite_sheet_height rows are cleared.
    std::memset(out, 0, sizeof(uint32_t) * SPRITE_SHEET_W * sprite_sheet_height(ppu));
    for (int i = 0; i < 40; ++i) {
        const uint8_t* entry = ctx->oam + i * 4;
        // A tall sprite is an even tile over the next one.
        const int tile = height == 16 ? (entry[2] & 0xFE) : entry[2];
        const uint8_t attr = entry[3];
        // Outside colour mode, every sprite uses bank 0 and object palette 0, whatever its
        // attribute bits say.
        const int bank = (colour_mode && (attr & ATTR_BANK)) ? 1 : 0;
        const int palette = colour_mode ? (attr & ATTR_PALETTE) : 0;
        // With 16-row sprites, rows 8 to 15 run on into the next tile, since row 8 lies 16 bytes
        // past the even tile's start.
        for (int y = 0; y < height; ++y) {
            const uint8_t* line = tile_row(ctx, bank, tile * TILE_BYTES, (attr & ATTR_FLIP_Y) ? height - 1 - y : y);
            // Sprite 23 lands in sheet row 2, column 3: x = 24 and y = 2 x height.
            uint32_t* dst = out + ((i / 10) * height + y) * SPRITE_SHEET_W + (i % 10) * 8;
            for (int x = 0; x < 8; ++x) {
                const int n = colour_number(line, (attr & ATTR_FLIP_X) ? 7 - x : x);
                if (n) dst[x] = colour(ppu, true, palette, n);
            }
        }
    }
}

bool write_bmp(const char* path, const uint32_t* pixels, int width, int height) {
    // Capping the sides at MAX_BMP_SIDE lets one row fit the 16 KiB row buffer and keeps width x
    // height x 4 (at most 64 MiB) within 32 bits.
    if (!path || !pixels || width <= 0 || height <= 0 || width > MAX_BMP_SIDE || height > MAX_BMP_SIDE) return false;
    constexpr uint32_t HEADER_BYTES = 54;
    const uint32_t image_bytes = uint32_t(width) * uint32_t(height) * 4;
    uint8_t h[HEADER_BYTES] = {'B', 'M'};
    // The file size is the header plus the pixels: an 8 x 8 tile gives 256 image bytes and a
    // 310-byte file.
    put_u32le(h + 2, HEADER_BYTES + image_bytes);
    put_u32le(h + 10, HEADER_BYTES);
    put_u32le(h + 14, 40);  // size of the information header
    put_u32le(h + 18, uint32_t(width));
    put_u32le(h + 22, uint32_t(-height));  // negative: rows run top-down
    put_u16le(h + 26, 1);                  // planes
    put_u16le(h + 28, 32);                 // bits per pixel
    put_u32le(h + 34, image_bytes);        // compression 0 stays zero above
    FILE* file = utf8_fopen(path, "wb");
    if (!file) return false;
    bool ok = std::fwrite(h, 1, HEADER_BYTES, file) == HEADER_BYTES;
    uint8_t row[MAX_BMP_SIDE * 4];
    for (int y = 0; ok && y < height; ++y) {
        // Writing each ARGB value little-endian stores its bytes as blue, green, red, alpha, the
        // byte order of a 32-bit BMP pixel.
        for (int x = 0; x < width; ++x) put_u32le(row + x * 4, pixels[y * width + x]);
        ok = std::fwrite(row, 4, size_t(width), file) == size_t(width);
    }
    // The result of fclose counts as well, so data that fails to reach the file while it is
    // flushed on close also gives false.
    return (std::fclose(file) == 0) && ok;
}
