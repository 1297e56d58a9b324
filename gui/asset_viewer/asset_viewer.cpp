// The asset viewer window and its graphics tabs. The pictures come from
// asset_pictures (plain decoding); this file only shows and exports them.
#include "gui/asset_viewer/asset_viewer.h"

#include <SDL.h>
#include <imgui.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>

#include "core/ppu.h"
#include "core/vexl.h"
#include "gui/asset_viewer/asset_audio.h"
#include "gui/asset_viewer/asset_export.h"
#include "gui/asset_viewer/asset_pictures.h"
#include "gui/asset_viewer/asset_viewer_internal.h"
#include "gui/menus/menu_gui_internal.h"
#include "platform/platform_sdl.h"

namespace {

// Set through asset_viewer_set_visible, and cleared by the window's close button, which
// ImGui::Begin writes through its pointer.
bool g_visible = false;
// Null until asset_viewer_init and again after shutdown. While it is null, upload creates no
// textures and no pictures are shown.
SDL_Renderer* g_renderer = nullptr;

// The Tiles tab's settings, kept across frames: bank 0..1, palette 0..7 and zoom 1..4, as the
// sliders bound them. A selected tile of -1 means none.
int g_tile_bank = 0;
int g_tile_palette = 0;
int g_tile_zoom = 2;
int g_selected_tile = -1;
bool g_tile_obj_palette = false;
// Map zoom is 1..3. g_show_viewport decides whether the BG map gets the screen outline.
int g_tilemap_zoom = 1;
bool g_show_viewport = true;

// Each texture is created at its picture's size on first upload and destroyed only by
// asset_viewer_shutdown, so each always receives pictures of a single size.
SDL_Texture* g_tile_texture = nullptr;
SDL_Texture* g_bgmap_texture = nullptr;
SDL_Texture* g_winmap_texture = nullptr;
SDL_Texture* g_sprite_texture = nullptr;  // the sprite sheet, the previews' atlas

// The last export's result, shown under the export buttons of its tab.
AssetTab g_report_tab = AssetTab::none;
std::string g_report;
bool g_report_failed = false;

// Per-frame pictures; static only to keep them off the stack.
uint32_t g_tile_pixels[TILE_SHEET_W * TILE_SHEET_H];
// Both maps share this buffer, so it holds whichever map was rendered last.
uint32_t g_map_pixels[TILEMAP_SIZE * TILEMAP_SIZE];
// Sized for tall sprites. With 8-row sprites, only the top 32 rows are rendered into it each
// frame.
uint32_t g_sprite_pixels[SPRITE_SHEET_W * SPRITE_SHEET_MAX_H];

// The SDL texture pointer itself serves as ImGui's texture id, converted through intptr_t to fit
// the ImTextureID type.
ImTextureID texture_id(SDL_Texture* texture) { return (ImTextureID)(intptr_t)texture; }

// Uploads a picture into *texture, creating it on first use; its alpha is
// blended (the sprites' colour 0 is transparent). Null when there is no
// renderer or SDL refuses the texture.
SDL_Texture* upload(SDL_Texture** texture, const uint32_t* pixels, int width, int height) {
    // A texture is made only when it is missing, at the size of that first picture; later uploads
    // reuse it.
    if (!*texture && g_renderer) {
        *texture = SDL_CreateTexture(g_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
        if (*texture) SDL_SetTextureBlendMode(*texture, SDL_BLENDMODE_BLEND);
    }
    // The pitch is width x 4 bytes: one 32-bit pixel per column and no padding between rows.
    if (*texture) SDL_UpdateTexture(*texture, nullptr, pixels, width * 4);
    return *texture;
}

// Resetting the pointer lets a later upload create a fresh texture and makes a second destroy do
// nothing.
void destroy(SDL_Texture** texture) {
    if (*texture) SDL_DestroyTexture(*texture);
    *texture = nullptr;
}

// Writes a picture into the side-file folder as `path` and reports the
// result in `tab`; the caller logs a success.
bool export_picture(AssetTab tab, const char* name, const uint32_t* pixels, int width, int height, char* path,
                    size_t size) {
    // Fills `path` first, so the caller's success log can name the file.
    asset_export_path(path, size, name);
    // errno is cleared first so the report reflects only this write. If write_bmp fails without
    // the system setting errno, the 0 selects the generic reason.
    errno = 0;
    const bool written = write_bmp(path, pixels, width, height);
    const std::string result = asset_export_result(path, written, errno);
    // Failures are logged here and shown in red. A success is logged by the caller, which knows
    // what was saved.
    if (!written) std::fprintf(stderr, "[ASSET] %s\n", result.c_str());
    asset_viewer_report(tab, result, !written);
    return written;
}

// Pictures are shown at whole multiples of their pixels.
float whole_zoom(float zoom) { return zoom < 1.0f ? 1.0f : std::floor(zoom); }

// -1, or any value past 383, means no tile is selected.
bool tile_selected() { return g_selected_tile >= 0 && g_selected_tile < TILES_PER_BANK; }

// Outlines the selected tile on the sheet whose image was drawn last: dark
// outside, bright inside, so it shows on any colour.
void outline_selected_tile(float zoom) {
    // Must run right after the sheet's ImGui::Image, because the item rectangle is the last
    // item's. At zoom 2, tile 17 is outlined from 16,16 to 32,32 pixels past the sheet's corner.
    const ImVec2 corner = ImGui::GetItemRectMin();
    const float cell = 8.0f * zoom;
    const ImVec2 from(corner.x + (g_selected_tile % 16) * cell, corner.y + (g_selected_tile / 16) * cell);
    const ImVec2 to(from.x + cell, from.y + cell);
    ImDrawList* draw = ImGui::GetWindowDrawList();
    // The dark rectangle lies one pixel outside the cell; the bright one lies on the cell's edge.
    draw->AddRect(ImVec2(from.x - 1, from.y - 1), ImVec2(to.x + 1, to.y + 1), IM_COL32(0, 0, 0, 255), 0.0f, 0, 1.0f);
    draw->AddRect(from, to, IM_COL32(255, 230, 0, 255), 0.0f, 0, 2.0f);
}

void draw_tiles_tab(const GBContext* ctx, const GBPPU* ppu) {
    ImGui::SliderInt("VRAM Bank", &g_tile_bank, 0, 1);
    ImGui::SliderInt("Palette", &g_tile_palette, 0, 7);
    // The row's right edge is measured before the zoom slider is drawn, so the checkbox test below
    // compares against the row's full width.
    const float line_start = ImGui::GetCursorScreenPos().x, line_end = line_start + ImGui::GetContentRegionAvail().x;
    ImGui::SliderInt("Zoom", &g_tile_zoom, 1, 4);
    // Beside the slider when it fits there, else below it.
    const ImGuiStyle& style = ImGui::GetStyle();
    // The checkbox's width: its square (one frame height), the inner spacing, and its label.
    const float box = ImGui::GetFrameHeight() + style.ItemInnerSpacing.x + ImGui::CalcTextSize("OBJ Palette").x;
    // The checkbox goes on the slider's line only if the slider's right edge, plus the item
    // spacing and the box, stays within the row.
    if (ImGui::GetItemRectMax().x + style.ItemSpacing.x + box <= line_end) ImGui::SameLine();
    ImGui::Checkbox("OBJ Palette", &g_tile_obj_palette);

    // The sheet is decoded again every frame, so it follows video RAM and the controls as they
    // change.
    render_tile_sheet(ctx, ppu, g_tile_bank, g_tile_palette, g_tile_obj_palette, g_tile_pixels);
    const float zoom = float(g_tile_zoom);
    if (SDL_Texture* texture = upload(&g_tile_texture, g_tile_pixels, TILE_SHEET_W, TILE_SHEET_H)) {
        ImGui::Image(texture_id(texture), ImVec2(TILE_SHEET_W * zoom, TILE_SHEET_H * zoom));
        if (ImGui::IsItemHovered() && ImGui::IsMouseClicked(0)) {
            const ImVec2 corner = ImGui::GetItemRectMin();
            const ImVec2 mouse = ImGui::GetMousePos();
            // The mouse offset is divided by the zoom to get sheet pixels, then by 8 to get the
            // cell. At zoom 2, a click 40,20 pixels in gives column 2, row 1, which is tile 18.
            const int column = int((mouse.x - corner.x) / zoom) / 8;
            const int row = int((mouse.y - corner.y) / zoom) / 8;
            // A click that computes a cell outside the 16 x 24 grid leaves the selection
            // unchanged.
            if (column >= 0 && column < 16 && row >= 0 && row < TILES_PER_BANK / 16) g_selected_tile = column + 16 * row;
        }
        if (tile_selected()) outline_selected_tile(zoom);
    }
    if (tile_selected())
        ImGui::Text("Selected: Tile %d (0x%03X)", g_selected_tile, g_selected_tile);

    // Both export buttons share this buffer, which export_picture fills with the file's full path.
    char path[512];
    if (ImGui::Button("Export All Tiles (BMP)")) {
        char name[64];
        // The file name is built from the bank and palette numbers.
        std::snprintf(name, sizeof name, "tiles_bank%d_pal%d.bmp", g_tile_bank, g_tile_palette);
        if (export_picture(AssetTab::tiles, name, g_tile_pixels, TILE_SHEET_W, TILE_SHEET_H, path, sizeof path))
            std::fprintf(stderr, "[ASSET] Saved tiles to %s\n", path);
    }
    if (tile_selected()) {
        ImGui::SameLine();
        if (ImGui::Button("Export Selected Tile")) {
            uint32_t tile[64];
            // The selected tile is decoded again with the current bank and colours, instead of
            // being cut from the sheet, to give an 8 x 8 picture.
            decode_tile(ctx, ppu, g_selected_tile, g_tile_bank, g_tile_palette, g_tile_obj_palette, tile);
            char name[64];
            std::snprintf(name, sizeof name, "tile_%d.bmp", g_selected_tile);
            if (export_picture(AssetTab::tiles, name, tile, 8, 8, path, sizeof path))
                std::fprintf(stderr, "[ASSET] Saved tile %d to %s\n", g_selected_tile, path);
        }
    }
    asset_viewer_show_report(AssetTab::tiles);
}

void draw_sprites_tab(const GBContext* ctx, const GBPPU* ppu) {
    const int height = sprite_height(ppu);
    // Shows bit 2 of LCDC, the bit that sprite_height reads to choose 8 or 16 rows.
    ImGui::Text("Sprite Size: 8x%d  (LCDC bit 2 = %d)", height, (ppu->lcdc >> 2) & 1);
    ImGui::Separator();
    // The sheet the export writes is also the previews' atlas: sprite i in
    // the cell at column i % 10, row i / 10.
    render_sprite_sheet(ctx, ppu, g_sprite_pixels);
    // The texture is always uploaded at the full 64 rows, so its size never changes when the
    // sprite height does.
    SDL_Texture* sheet = upload(&g_sprite_texture, g_sprite_pixels, SPRITE_SHEET_W, SPRITE_SHEET_MAX_H);
    // Previews scale to about one control line high, in whole steps: a frame height of 19 gives
    // 2.375, shown at 2.
    const float zoom = whole_zoom(ImGui::GetFrameHeight() / 8.0f);
    const ImVec2 cell(8.0f * zoom, float(height) * zoom);

    // The table takes the height left above the export button and its
    // report, and shows a few rows at least; the window scrolls beyond that.
    const ImGuiStyle& style = ImGui::GetStyle();
    // A table row is the preview's height plus the cell padding above and below it.
    const float row = cell.y + 2 * style.CellPadding.y;
    // Room kept below the table for the export button's line and two lines of report text.
    const float below = ImGui::GetFrameHeightWithSpacing() + 2 * ImGui::GetTextLineHeightWithSpacing();
    float table_height = ImGui::GetContentRegionAvail().y - below;
    // The table is at least the header plus four rows high; past that, the window itself scrolls.
    if (table_height < ImGui::GetFrameHeight() + 4 * row) table_height = ImGui::GetFrameHeight() + 4 * row;

    const bool colour_mode = ppu->cgb_mode != 0;
    const ImGuiTableFlags flags = ImGuiTableFlags_BordersInnerV | ImGuiTableFlags_ScrollY | ImGuiTableFlags_RowBg;
    if (ImGui::BeginTable("oam_table", 7, flags, ImVec2(0, table_height))) {
        // Freezing one row keeps the column headers in view while the 40 rows scroll.
        ImGui::TableSetupScrollFreeze(0, 1);
        ImGui::TableSetupColumn("#", ImGuiTableColumnFlags_WidthFixed);
        ImGui::TableSetupColumn("Preview", ImGuiTableColumnFlags_WidthFixed);
        ImGui::TableSetupColumn("Pos", ImGuiTableColumnFlags_WidthFixed);
        ImGui::TableSetupColumn("Tile", ImGuiTableColumnFlags_WidthFixed);
        ImGui::TableSetupColumn("Flags", ImGuiTableColumnFlags_WidthFixed);
        ImGui::TableSetupColumn("Pal", ImGuiTableColumnFlags_WidthFixed);
        ImGui::TableSetupColumn("Info", ImGuiTableColumnFlags_WidthStretch);
        ImGui::TableHeadersRow();
        for (int i = 0; i < 40; ++i) {
            const uint8_t* e = ctx->oam + i * 4;
            const uint8_t attr = e[3];
            ImGui::TableNextRow(0, row);
            ImGui::TableNextColumn();
            ImGui::Text("%2d", i);
            ImGui::TableNextColumn();
            if (sheet) {
                // UVs address sprite i's cell within the 80 x 64 texture. Sprite 23 with 8 rows
                // spans u 0.3 to 0.4 and v 0.25 to 0.375.
                const ImVec2 uv0(float(i % 10 * 8) / SPRITE_SHEET_W, float(i / 10 * height) / SPRITE_SHEET_MAX_H);
                const ImVec2 uv1(uv0.x + 8.0f / SPRITE_SHEET_W, uv0.y + float(height) / SPRITE_SHEET_MAX_H);
                ImGui::Image(texture_id(sheet), cell, uv0, uv1);
            }
            ImGui::TableNextColumn();
            // Shows byte 1 less 8 and byte 0 less 16 as the position, so an entry whose bytes are
            // 16 and 8 shows (0,0).
            ImGui::Text("(%d,%d)", e[1] - 8, e[0] - 16);
            ImGui::TableNextColumn();
            ImGui::Text("0x%02X", e[2]);
            ImGui::TableNextColumn();
            ImGui::Text("0x%02X", attr);
            ImGui::TableNextColumn();
            // Attribute bits 0-2 are shown only in colour mode; otherwise 0 is shown, matching the
            // palette the sprite sheet uses.
            ImGui::Text("%d", colour_mode ? attr & 7 : 0);
            ImGui::TableNextColumn();
            // Bits 5 and 6 print as X and Y flips; bit 7 prints as BG when set and FG when clear.
            ImGui::Text("%s%s %s", (attr & 0x20) ? "X" : "", (attr & 0x40) ? "Y" : "", (attr & 0x80) ? "BG" : "FG");
        }
        ImGui::EndTable();
    }
    if (ImGui::Button("Export Sprite Sheet (BMP)")) {
        char path[512];
        // Exported at the current sprite height, 32 or 64 rows, while the texture stays 64 rows
        // high.
        if (export_picture(AssetTab::sprites, "sprite_sheet.bmp", g_sprite_pixels, SPRITE_SHEET_W, sprite_sheet_height(ppu),
                           path, sizeof path))
            std::fprintf(stderr, "[ASSET] Saved sprite sheet to %s\n", path);
    }
    asset_viewer_show_report(AssetTab::sprites);
}

// Shows one map; with `viewport`, outlines the screen at (SCX, SCY), not
// wrapped at the map's edge.
void show_map(const GBContext* ctx, const GBPPU* ppu, uint16_t address, SDL_Texture** texture, bool viewport) {
    render_tilemap(ctx, ppu, address, g_map_pixels);
    // Neither the map nor the outline is drawn when no texture can be made.
    if (!upload(texture, g_map_pixels, TILEMAP_SIZE, TILEMAP_SIZE)) return;
    const float zoom = float(g_tilemap_zoom);
    ImGui::Image(texture_id(*texture), ImVec2(TILEMAP_SIZE * zoom, TILEMAP_SIZE * zoom));
    if (!viewport) return;
    const ImVec2 corner = ImGui::GetItemRectMin();
    // The outline covers 160 x 144 screen pixels from SCX,SCY, scaled by the zoom. At zoom 2 with
    // SCX 100 it spans x 200 to 520 past the corner, beyond the 512-pixel-wide map.
    const ImVec2 from(corner.x + zoom * ppu->scx, corner.y + zoom * ppu->scy);
    const ImVec2 to(from.x + zoom * 160, from.y + zoom * 144);
    ImGui::GetWindowDrawList()->AddRect(from, to, IM_COL32(255, 0, 0, 255), 0.0f, 0, 2.0f);
}

void export_map(const GBContext* ctx, const GBPPU* ppu, uint16_t address, const char* name, const char* what) {
    // Renders the map again because, after the tab draws, g_map_pixels holds the window map, not
    // necessarily this one.
    render_tilemap(ctx, ppu, address, g_map_pixels);
    char path[512];
    if (export_picture(AssetTab::tilemaps, name, g_map_pixels, TILEMAP_SIZE, TILEMAP_SIZE, path, sizeof path))
        std::fprintf(stderr, "[ASSET] Saved %s to %s\n", what, path);
}

void draw_tilemaps_tab(const GBContext* ctx, const GBPPU* ppu) {
    ImGui::SliderInt("Map Zoom", &g_tilemap_zoom, 1, 3);
    ImGui::Checkbox("Show Viewport", &g_show_viewport);
    // Both map addresses are read from LCDC every frame, so the labels and pictures follow changes
    // to LCDC.
    const uint16_t bg = bg_map_address(ppu), win = window_map_address(ppu);
    ImGui::Text("BG Map (0x%04X):", bg);
    show_map(ctx, ppu, bg, &g_bgmap_texture, g_show_viewport);
    ImGui::Spacing();
    ImGui::Text("Window Map (0x%04X):", win);
    // The window map gets no viewport outline.
    show_map(ctx, ppu, win, &g_winmap_texture, false);
    if (ImGui::Button("Export BG Map (BMP)")) export_map(ctx, ppu, bg, "bg_map.bmp", "BG map");
    ImGui::SameLine();
    if (ImGui::Button("Export Window Map (BMP)")) export_map(ctx, ppu, win, "win_map.bmp", "Window map");
    asset_viewer_show_report(AssetTab::tilemaps);
}

// Colour swatches a little taller than a line of controls.
ImVec2 swatch() {
    // Rounded so each swatch has a whole number of pixels per side.
    const float side = std::round(ImGui::GetFrameHeight() * 1.25f);
    return ImVec2(side, side);
}

void colour_palettes(const GBPPU* ppu, bool obj) {
    for (int p = 0; p < 8; ++p) {
        ImGui::Text(obj ? "OBP%d:" : "BGP%d:", p);
        for (int e = 0; e < 4; ++e) {
            const uint16_t raw = palette_entry(ppu, obj, p * 4 + e);
            const uint32_t argb = argb_from_rgb555(raw);
            // The swatch and tooltip use the widened 8-bit components, shown beside the raw 15-bit
            // value.
            const int r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
            char id[32];
            // The hidden ## ids differ by list, palette and entry, so ImGui can tell the 64
            // buttons apart without showing a label.
            std::snprintf(id, sizeof id, obj ? "##ob%d_%d" : "##bg%d_%d", p, e);
            ImGui::SameLine();
            ImGui::ColorButton(id, ImVec4(r / 255.0f, g / 255.0f, b / 255.0f, 1.0f), ImGuiColorEditFlags_NoTooltip,
                               swatch());
            if (ImGui::IsItemHovered()) ImGui::SetTooltip("RGB555: 0x%04X\nR=%d G=%d B=%d", raw, r, g, b);
        }
    }
}

void draw_palettes_tab(const GBPPU* ppu) {
    ImGui::Text("BG Palettes");
    ImGui::Separator();
    colour_palettes(ppu, false);
    ImGui::Spacing();
    ImGui::Text("OBJ Palettes");
    ImGui::Separator();
    colour_palettes(ppu, true);
    ImGui::Spacing();
    ImGui::Text("DMG Palettes");
    ImGui::Separator();
    const struct {
        const char* name;
        uint8_t value;
    } registers[3] = {{"BGP", ppu->bgp}, {"OBP0", ppu->obp0}, {"OBP1", ppu->obp1}};
    for (int i = 0; i < 3; ++i) {
        ImGui::Text("%s (0x%02X):", registers[i].name, registers[i].value);
        for (int j = 0; j < 4; ++j) {
            // Each register packs four 2-bit shades, with colour j in bits 2j and 2j+1. For
            // example, 0xE4 gives shades 0, 1, 2 and 3 for colours 0 to 3.
            const int shade = (registers[i].value >> (2 * j)) & 3;
            // Shade 0 shows as white and shade 3 as black: 1 - shade/3 gives 1, 0.67, 0.33 and 0.
            const float grey = 1.0f - shade / 3.0f;
            char id[32];
            std::snprintf(id, sizeof id, "##dmg%d_%d", i, j);
            ImGui::SameLine();
            ImGui::ColorButton(id, ImVec4(grey, grey, grey, 1.0f), ImGuiColorEditFlags_NoTooltip, swatch());
            if (ImGui::IsItemHovered()) ImGui::SetTooltip("Color %d -> Shade %d", j, shade);
        }
    }
}

// A graphics tab: drawn only while selected and while there is a picture unit.
bool graphics_tab(const char* label, const GBContext* ctx) {
    // When the tab is not selected, there is nothing to close.
    if (!ImGui::BeginTabItem(label)) return false;
    // Without a picture unit the opened tab is closed here, and false tells the caller not to
    // close it again. When true is returned, the caller must call EndTabItem.
    if (ctx->ppu) return true;
    ImGui::EndTabItem();
    return false;
}

}  // namespace

// Only one report is kept; a later export on any tab replaces it.
void asset_viewer_report(AssetTab tab, const std::string& text, bool failed) {
    g_report_tab = tab;
    g_report = text;
    g_report_failed = failed;
}

void asset_viewer_show_report(AssetTab tab) {
    // Only the tab named by the last report shows it.
    if (g_report_tab != tab) return;
    // Push and pop depend on the same flag, so the style stack stays balanced.
    if (g_report_failed) ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(1.0f, 0.5f, 0.5f, 1.0f));
    ImGui::TextWrapped("%s", g_report.c_str());
    if (g_report_failed) ImGui::PopStyleColor();
}

void asset_export_path(char* out, size_t size, const char* name) {
    gb_platform_side_file_path(out, size, name);  // empty when it does not fit: the export then fails
}

// Only stores the pointer; textures are created by the first upload after this.
void asset_viewer_init(SDL_Renderer* renderer) { g_renderer = renderer; }

void asset_viewer_set_visible(bool visible) { g_visible = visible; }

bool asset_viewer_is_visible() { return g_visible; }

void asset_viewer_draw(GBContext* ctx) {
    // Nothing is drawn while hidden or when there is no machine.
    if (!g_visible || !ctx) return;
    menu_gui_first_use_window(600.0f, 600.0f);
    // ImGui needs End even when Begin returns false for a collapsed window, so the early return
    // comes after End.
    if (!ImGui::Begin("Asset Viewer", &g_visible)) {
        ImGui::End();
        return;
    }
    // ppu may be null: the graphics tabs check ctx->ppu through graphics_tab before using it.
    const GBPPU* ppu = ctx->ppu;
    if (ImGui::BeginTabBar("AssetTabs", ImGuiTabBarFlags_FittingPolicyScroll)) {
        if (graphics_tab("Tiles", ctx)) {
            draw_tiles_tab(ctx, ppu);
            ImGui::EndTabItem();
        }
        if (graphics_tab("Sprites", ctx)) {
            draw_sprites_tab(ctx, ppu);
            ImGui::EndTabItem();
        }
        if (graphics_tab("Tilemaps", ctx)) {
            draw_tilemaps_tab(ctx, ppu);
            ImGui::EndTabItem();
        }
        // The Audio tab draws from the sound capture alone, so it opens even without a picture
        // unit.
        if (ImGui::BeginTabItem("Audio")) {
            asset_viewer_draw_audio_tab();
            ImGui::EndTabItem();
        }
        if (graphics_tab("Palettes", ctx)) {
            draw_palettes_tab(ppu);
            ImGui::EndTabItem();
        }
        ImGui::EndTabBar();
    }
    ImGui::End();
}

void asset_viewer_shutdown() {
    // Any open recording is finished first, then the four textures are destroyed.
    asset_recording_stop();
    destroy(&g_tile_texture);
    destroy(&g_bgmap_texture);
    destroy(&g_winmap_texture);
    destroy(&g_sprite_texture);
    // With no renderer, upload makes no new textures until asset_viewer_init is called again.
    g_renderer = nullptr;
}
