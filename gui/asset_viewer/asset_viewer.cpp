// The asset viewer window and its graphics tabs. The pictures come from
// asset_pictures (plain decoding); this file only shows and exports them.
#include "gui/asset_viewer/asset_viewer.h"

#include <SDL.h>
#include <imgui.h>

#include <cstdint>
#include <cstdio>

#include "core/ppu.h"
#include "core/vexl.h"
#include "gui/asset_viewer/asset_audio.h"
#include "gui/asset_viewer/asset_pictures.h"
#include "gui/asset_viewer/asset_viewer_internal.h"
#include "gui/menus/menu_gui_internal.h"
#include "platform/platform_sdl.h"

namespace {

bool g_visible = false;
SDL_Renderer* g_renderer = nullptr;

int g_tile_bank = 0;
int g_tile_palette = 0;
int g_tile_zoom = 2;
int g_selected_tile = -1;
bool g_tile_obj_palette = false;
int g_tilemap_zoom = 1;
bool g_show_viewport = true;

SDL_Texture* g_tile_texture = nullptr;
SDL_Texture* g_bgmap_texture = nullptr;
SDL_Texture* g_winmap_texture = nullptr;

// Per-frame pictures; static only to keep them off the stack.
uint32_t g_tile_pixels[TILE_SHEET_W * TILE_SHEET_H];
uint32_t g_map_pixels[TILEMAP_SIZE * TILEMAP_SIZE];
uint32_t g_sprite_pixels[SPRITE_SHEET_W * SPRITE_SHEET_MAX_H];

constexpr float SWATCH = 24.0f;

ImTextureID texture_id(SDL_Texture* texture) { return (ImTextureID)(intptr_t)texture; }

// Uploads a picture into *texture, creating it on first use. Null when there
// is no renderer or SDL refuses the texture.
SDL_Texture* upload(SDL_Texture** texture, const uint32_t* pixels, int width, int height) {
    if (!*texture && g_renderer)
        *texture = SDL_CreateTexture(g_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, width, height);
    if (*texture) SDL_UpdateTexture(*texture, nullptr, pixels, width * 4);
    return *texture;
}

void destroy(SDL_Texture** texture) {
    if (*texture) SDL_DestroyTexture(*texture);
    *texture = nullptr;
}

// Writes a picture into the side-file folder as `path`; the caller logs only
// when it was written.
bool export_picture(const char* name, const uint32_t* pixels, int width, int height, char* path, size_t size) {
    asset_export_path(path, size, name);
    return write_bmp(path, pixels, width, height);
}

void draw_tiles_tab(const GBContext* ctx, const GBPPU* ppu) {
    ImGui::SliderInt("VRAM Bank", &g_tile_bank, 0, 1);
    ImGui::SliderInt("Palette", &g_tile_palette, 0, 7);
    ImGui::SliderInt("Zoom", &g_tile_zoom, 1, 4);
    ImGui::SameLine();
    ImGui::Checkbox("OBJ Palette", &g_tile_obj_palette);

    render_tile_sheet(ctx, ppu, g_tile_bank, g_tile_palette, g_tile_obj_palette, g_tile_pixels);
    const float zoom = float(g_tile_zoom);
    if (SDL_Texture* texture = upload(&g_tile_texture, g_tile_pixels, TILE_SHEET_W, TILE_SHEET_H)) {
        ImGui::Image(texture_id(texture), ImVec2(TILE_SHEET_W * zoom, TILE_SHEET_H * zoom));
        if (ImGui::IsItemHovered() && ImGui::IsMouseClicked(0)) {
            const ImVec2 corner = ImGui::GetItemRectMin();
            const ImVec2 mouse = ImGui::GetMousePos();
            const int column = int((mouse.x - corner.x) / zoom) / 8;
            const int row = int((mouse.y - corner.y) / zoom) / 8;
            if (column >= 0 && column < 16 && row >= 0 && row < TILES_PER_BANK / 16) g_selected_tile = column + 16 * row;
        }
    }
    if (g_selected_tile >= 0 && g_selected_tile < TILES_PER_BANK)
        ImGui::Text("Selected: Tile %d (0x%03X)", g_selected_tile, g_selected_tile);

    char path[512];
    if (ImGui::Button("Export All Tiles (BMP)")) {
        char name[64];
        std::snprintf(name, sizeof name, "tiles_bank%d_pal%d.bmp", g_tile_bank, g_tile_palette);
        if (export_picture(name, g_tile_pixels, TILE_SHEET_W, TILE_SHEET_H, path, sizeof path))
            std::fprintf(stderr, "[ASSET] Saved tiles to %s\n", path);
    }
    if (g_selected_tile >= 0 && g_selected_tile < TILES_PER_BANK) {
        ImGui::SameLine();
        if (ImGui::Button("Export Selected Tile")) {
            uint32_t tile[64];
            decode_tile(ctx, ppu, g_selected_tile, g_tile_bank, g_tile_palette, g_tile_obj_palette, tile);
            char name[64];
            std::snprintf(name, sizeof name, "tile_%d.bmp", g_selected_tile);
            if (export_picture(name, tile, 8, 8, path, sizeof path))
                std::fprintf(stderr, "[ASSET] Saved tile %d to %s\n", g_selected_tile, path);
        }
    }
}

void draw_sprites_tab(const GBContext* ctx, const GBPPU* ppu) {
    ImGui::Text("Sprite Size: 8x%d  (LCDC bit 2 = %d)", sprite_height(ppu), (ppu->lcdc >> 2) & 1);
    ImGui::Separator();
    const bool colour_mode = ppu->cgb_mode != 0;
    const ImGuiTableFlags flags = ImGuiTableFlags_BordersInnerV | ImGuiTableFlags_ScrollY;
    if (ImGui::BeginTable("oam_table", 7, flags, ImVec2(0, 400))) {
        ImGui::TableSetupColumn("#", ImGuiTableColumnFlags_WidthFixed, 25);
        ImGui::TableSetupColumn("Preview", ImGuiTableColumnFlags_WidthFixed, 40);
        ImGui::TableSetupColumn("Pos", ImGuiTableColumnFlags_WidthFixed, 70);
        ImGui::TableSetupColumn("Tile", ImGuiTableColumnFlags_WidthFixed, 40);
        ImGui::TableSetupColumn("Flags", ImGuiTableColumnFlags_WidthFixed, 40);
        ImGui::TableSetupColumn("Pal", ImGuiTableColumnFlags_WidthFixed, 30);
        ImGui::TableSetupColumn("Info", ImGuiTableColumnFlags_WidthStretch);
        ImGui::TableHeadersRow();
        for (int i = 0; i < 40; ++i) {
            const uint8_t* e = ctx->oam + i * 4;
            const uint8_t attr = e[3];
            ImGui::TableNextRow();
            ImGui::TableNextColumn();
            ImGui::Text("%2d", i);
            ImGui::TableNextColumn();  // the preview column stays blank
            ImGui::TableNextColumn();
            ImGui::Text("(%d,%d)", e[1] - 8, e[0] - 16);
            ImGui::TableNextColumn();
            ImGui::Text("0x%02X", e[2]);
            ImGui::TableNextColumn();
            ImGui::Text("0x%02X", attr);
            ImGui::TableNextColumn();
            ImGui::Text("%d", colour_mode ? attr & 7 : 0);
            ImGui::TableNextColumn();
            ImGui::Text("%s%s %s", (attr & 0x20) ? "X" : "", (attr & 0x40) ? "Y" : "", (attr & 0x80) ? "BG" : "FG");
        }
        ImGui::EndTable();
    }
    if (ImGui::Button("Export Sprite Sheet (BMP)")) {
        render_sprite_sheet(ctx, ppu, g_sprite_pixels);
        char path[512];
        if (export_picture("sprite_sheet.bmp", g_sprite_pixels, SPRITE_SHEET_W, sprite_sheet_height(ppu), path,
                           sizeof path))
            std::fprintf(stderr, "[ASSET] Saved sprite sheet to %s\n", path);
    }
}

// Shows one map; with `viewport`, outlines the screen at (SCX, SCY), not
// wrapped at the map's edge.
void show_map(const GBContext* ctx, const GBPPU* ppu, uint16_t address, SDL_Texture** texture, bool viewport) {
    render_tilemap(ctx, ppu, address, g_map_pixels);
    if (!upload(texture, g_map_pixels, TILEMAP_SIZE, TILEMAP_SIZE)) return;
    const float zoom = float(g_tilemap_zoom);
    ImGui::Image(texture_id(*texture), ImVec2(TILEMAP_SIZE * zoom, TILEMAP_SIZE * zoom));
    if (!viewport) return;
    const ImVec2 corner = ImGui::GetItemRectMin();
    const ImVec2 from(corner.x + zoom * ppu->scx, corner.y + zoom * ppu->scy);
    const ImVec2 to(from.x + zoom * 160, from.y + zoom * 144);
    ImGui::GetWindowDrawList()->AddRect(from, to, IM_COL32(255, 0, 0, 255), 0.0f, 0, 2.0f);
}

void export_map(const GBContext* ctx, const GBPPU* ppu, uint16_t address, const char* name, const char* what) {
    render_tilemap(ctx, ppu, address, g_map_pixels);
    char path[512];
    if (export_picture(name, g_map_pixels, TILEMAP_SIZE, TILEMAP_SIZE, path, sizeof path))
        std::fprintf(stderr, "[ASSET] Saved %s to %s\n", what, path);
}

void draw_tilemaps_tab(const GBContext* ctx, const GBPPU* ppu) {
    ImGui::SliderInt("Map Zoom", &g_tilemap_zoom, 1, 3);
    ImGui::Checkbox("Show Viewport", &g_show_viewport);
    const uint16_t bg = bg_map_address(ppu), win = window_map_address(ppu);
    ImGui::Text("BG Map (0x%04X):", bg);
    show_map(ctx, ppu, bg, &g_bgmap_texture, g_show_viewport);
    ImGui::Spacing();
    ImGui::Text("Window Map (0x%04X):", win);
    show_map(ctx, ppu, win, &g_winmap_texture, false);
    if (ImGui::Button("Export BG Map (BMP)")) export_map(ctx, ppu, bg, "bg_map.bmp", "BG map");
    ImGui::SameLine();
    if (ImGui::Button("Export Window Map (BMP)")) export_map(ctx, ppu, win, "win_map.bmp", "Window map");
}

void colour_palettes(const GBPPU* ppu, bool obj) {
    for (int p = 0; p < 8; ++p) {
        ImGui::Text(obj ? "OBP%d:" : "BGP%d:", p);
        for (int e = 0; e < 4; ++e) {
            const uint16_t raw = palette_entry(ppu, obj, p * 4 + e);
            const uint32_t argb = argb_from_rgb555(raw);
            const int r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
            char id[32];
            std::snprintf(id, sizeof id, obj ? "##ob%d_%d" : "##bg%d_%d", p, e);
            ImGui::SameLine();
            ImGui::ColorButton(id, ImVec4(r / 255.0f, g / 255.0f, b / 255.0f, 1.0f), ImGuiColorEditFlags_NoTooltip,
                               ImVec2(SWATCH, SWATCH));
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
            const int shade = (registers[i].value >> (2 * j)) & 3;
            const float grey = 1.0f - shade / 3.0f;
            char id[32];
            std::snprintf(id, sizeof id, "##dmg%d_%d", i, j);
            ImGui::SameLine();
            ImGui::ColorButton(id, ImVec4(grey, grey, grey, 1.0f), ImGuiColorEditFlags_NoTooltip,
                               ImVec2(SWATCH, SWATCH));
            if (ImGui::IsItemHovered()) ImGui::SetTooltip("Color %d -> Shade %d", j, shade);
        }
    }
}

// A graphics tab: drawn only while selected and while there is a picture unit.
bool graphics_tab(const char* label, const GBContext* ctx) {
    if (!ImGui::BeginTabItem(label)) return false;
    if (ctx->ppu) return true;
    ImGui::EndTabItem();
    return false;
}

}  // namespace

void asset_export_path(char* out, size_t size, const char* name) {
    gb_platform_side_file_path(out, size, name);  // empty when it does not fit: the export then fails
}

void asset_viewer_init(SDL_Renderer* renderer) { g_renderer = renderer; }

void asset_viewer_set_visible(bool visible) { g_visible = visible; }

bool asset_viewer_is_visible() { return g_visible; }

void asset_viewer_draw(GBContext* ctx) {
    if (!g_visible || !ctx) return;
    menu_gui_first_use_window(600.0f, 600.0f);
    if (!ImGui::Begin("Asset Viewer", &g_visible)) {
        ImGui::End();
        return;
    }
    const GBPPU* ppu = ctx->ppu;
    if (ImGui::BeginTabBar("AssetTabs")) {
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
    asset_recording_stop();
    destroy(&g_tile_texture);
    destroy(&g_bgmap_texture);
    destroy(&g_winmap_texture);
    g_renderer = nullptr;
}
