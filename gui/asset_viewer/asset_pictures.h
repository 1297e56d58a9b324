// The asset viewer's pictures of the machine's graphics memory, decoded from
// video RAM, OAM and colour RAM into ARGB pixels (0xAARRGGBB), and the BMP
// files they are exported as. Plain code: no SDL, no ImGui; the viewer
// window, the headless runner and the tests share it. Nothing here writes
// machine state.
#pragma once

#include <cstdint>

struct GBContext;
struct GBPPU;

// Tiles of one video RAM bank: 384, shown as a sheet of 16 x 24 tiles.
constexpr int TILES_PER_BANK = 384;
constexpr int TILE_SHEET_W = 128;
constexpr int TILE_SHEET_H = 192;
constexpr int TILEMAP_SIZE = 256;  // a 32 x 32 map of 8 x 8 tiles, square
// Forty sprites, ten to a row, each 8 wide and 8 or 16 high.
constexpr int SPRITE_SHEET_W = 80;
constexpr int SPRITE_SHEET_MAX_H = 64;

// A colour-RAM entry (15-bit BGR, red in bits 0-4) as opaque ARGB; each 5-bit
// component v widens to (v << 3) | (v >> 2) so 31 becomes 255.
uint32_t argb_from_rgb555(uint16_t bgr);
// Entry `index` (0..31) of the background or object colour RAM, raw.
uint16_t palette_entry(const GBPPU* ppu, bool obj, int index);

// The 64 pixels of tile `tile` (0..383) of video RAM bank `bank` (0..1),
// row by row, colour number n taking entry palette x 4 + n of the background
// colour RAM, or of the object colour RAM when `obj` is set. Colour 0 is
// drawn like the others.
void decode_tile(const GBContext* ctx, const GBPPU* ppu, int tile, int bank, int palette, bool obj, uint32_t out[64]);
// All tiles of `bank` in a TILE_SHEET_W x TILE_SHEET_H picture, tile t at
// column t % 16, row t / 16.
void render_tile_sheet(const GBContext* ctx, const GBPPU* ppu, int bank, int palette, bool obj, uint32_t* out);

// The maps the background and the window use now (LCDC bits 3 and 6).
uint16_t bg_map_address(const GBPPU* ppu);
uint16_t window_map_address(const GBPPU* ppu);
// The 32 x 32 tile map at `map_address` (0x9800 or 0x9C00) as a 256 x 256
// picture, with the tile addressing of LCDC bit 4 and, in colour mode, the
// attributes in bank 1 (tile bank, palette, flips).
void render_tilemap(const GBContext* ctx, const GBPPU* ppu, uint16_t map_address, uint32_t* out);

// 16 with LCDC bit 2 (8 x 16 sprites), else 8.
int sprite_height(const GBPPU* ppu);
// The sprite sheet's height: 4 rows of sprites, 32 or 64 pixels.
int sprite_sheet_height(const GBPPU* ppu);
// The 40 OAM sprites in an 80 x sprite_sheet_height picture, sprite i at
// ((i % 10) x 8, (i / 10) x height), flipped as the attributes say, colour 0
// and the space around them transparent (0).
void render_sprite_sheet(const GBContext* ctx, const GBPPU* ppu, uint32_t* out);

// Writes a top-down 32-bit BMP (a 54-byte header, then each pixel's ARGB
// value little-endian), replacing any file at `path`. False when the file
// cannot be created or written.
bool write_bmp(const char* path, const uint32_t* pixels, int width, int height);
