// The save-state slots on SDL: the hooks the slot module runs through and the
// preview textures. Saving, loading, the autosave clock and the preview
// entries themselves live in the SDL-free slot module; this file turns its
// preview pictures into textures and hands it the platform's services.
#include "platform/sdl/platform_sdl_slots.h"

#include <cstdio>

#include "core/vexl.h"
#include "gui/controller_settings/rebind.h"
#include "gui/menu_gui.h"
#include "platform/platform_sdl.h"
#include "platform/sdl/platform_sdl_internal.h"
#include "platform/extra_items/extra_items.h"
#include "platform/snapshot/snapshot_slots.h"

namespace {

constexpr int PREVIEW_W = 160;
constexpr int PREVIEW_H = 144;

SDL_Texture* g_preview_textures[SLOT_PREVIEW_COUNT] = {};
// One preview picture in the host's pixel order, reused for every upload.
uint32_t g_preview_pixels[PREVIEW_W * PREVIEW_H];

void destroy_preview(int slot) {
    SDL_Texture*& texture = g_preview_textures[slot - 1];
    if (texture) SDL_DestroyTexture(texture);
    texture = nullptr;
}

// The slot module rebuilt a preview entry: `pixels` is the snapshot's picture
// (160 x 144 little-endian 0xAARRGGBB words, pitch 640) or null when the slot
// has none.
void on_preview_changed(int slot, const uint8_t* pixels) {
    if (slot < 1 || slot > SLOT_PREVIEW_COUNT) return;
    destroy_preview(slot);
    if (!pixels || !g_renderer) return;
    SDL_Texture* texture =
        SDL_CreateTexture(g_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, PREVIEW_W, PREVIEW_H);
    if (!texture) return;
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
    // The file stores each pixel little-endian; the texture wants native words.
    for (int i = 0; i < PREVIEW_W * PREVIEW_H; ++i) {
        const uint8_t* p = pixels + 4 * i;
        g_preview_pixels[i] = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    }
    if (SDL_UpdateTexture(texture, nullptr, g_preview_pixels, PREVIEW_W * 4) != 0) {
        SDL_DestroyTexture(texture);
        return;
    }
    g_preview_textures[slot - 1] = texture;
}

// Refuses a save while an item started by an extra button is still acting:
// the snapshot would hold the game halfway through the engine's steering.
bool extra_item_save_blocked(GBContext* ctx) {
    if (quarnel_ages_test::enabled_for(ctx))
        return quarnel_ages_test::call_running(ctx) || snapshot_item_objects_busy(ctx, quarnel_ages_test::usable_item);
    if (quarnel_sword_test::enabled_for(ctx))
        return quarnel_sword_test::call_running(ctx) ||
               snapshot_item_objects_busy(ctx, quarnel_sword_test::usable_item);
    return false;
}

// A loaded snapshot starts with no extra-item action in flight and, while an
// engine runs, with every button released, so nothing held before the load
// acts on the restored game.
void reset_extra_items(GBContext* ctx) {
    quarnel_sword_test::reset(ctx);
    quarnel_ages_test::reset(ctx);
    if (quarnel_sword_test::enabled_for(ctx) || quarnel_ages_test::enabled_for(ctx)) {
        g_joypad_dpad = 0xFF;
        g_joypad_buttons = 0xFF;
    }
}

uint32_t sdl_ticks() { return SDL_GetTicks(); }

uint8_t configured_console() {
    return menu_gui_console() == MENU_CONSOLE_ADVANCE ? GB_CONSOLE_ADVANCE : GB_CONSOLE_COLOUR;
}

// The restored game has no past of its own: sound and rewind start afresh.
void after_state_load() {
    gb_platform_audio_flush();
    gb_platform_rewind_clear();
}

const char* load_state_key() { return hotkey_bound(HOTKEY_LOAD_STATE) ? hotkey_label(HOTKEY_LOAD_STATE) : nullptr; }

}  // namespace

void platform_slots_hooks(SnapshotHooks* out) {
    if (!out) return;
    *out = SnapshotHooks{};
    out->side_file_path = gb_platform_side_file_path;
    out->save_blocked = extra_item_save_blocked;
    out->reset_extra_items = reset_extra_items;
    out->flush_audio_ring = after_state_load;
    out->preview_changed = on_preview_changed;
    out->ticks_ms = sdl_ticks;
    out->wall_clock = nullptr;  // time()
    out->notify = gb_platform_notify;
    out->load_state_key = load_state_key;
}

void platform_slots_start(GBContext* ctx) {
    SnapshotHooks hooks;
    platform_slots_hooks(&hooks);
    gb_slots_set_hooks(&hooks);
    gb_slots_bind_context(ctx);
}

void platform_slots_stop() {
    gb_slots_shutdown();
    for (int slot = 1; slot <= SLOT_PREVIEW_COUNT; ++slot) destroy_preview(slot);
    gb_slots_bind_context(nullptr);
    gb_slots_set_hooks(nullptr);
}

SDL_Texture* gb_slots_preview(int slot) {
    if (!gb_slots_preview_info(slot)) return nullptr;
    return g_preview_textures[slot - 1];
}

SDL_Texture* gb_autosaves_preview(int rank) {
    const int slot = gb_autosaves_slot(rank);
    return slot ? gb_slots_preview(slot) : nullptr;
}

bool gb_platform_reset(GBContext* ctx) {
    if (!ctx || !ctx->rom) return false;
    reset_extra_items(ctx);
    const uint8_t before = ctx->console;
    ctx->console = configured_console();
    if (!gb_context_power_cycle(ctx)) {
        ctx->console = before;
        return false;
    }
    gb_platform_audio_flush();
    const char* text = "Reset: the game starts again.";
    if (ctx->console != before)
        text = ctx->console == GB_CONSOLE_ADVANCE ? "Reset: the game starts again, on a Game Boy Advance."
                                                  : "Reset: the game starts again, on a Game Boy Color.";
    std::fprintf(stderr, "[STATE] %s\n", text);
    gb_platform_notify(text);
    return true;
}

void gb_platform_power_on(GBContext* ctx) {
    if (!ctx) return;
    ctx->console = configured_console();
    gb_context_reset(ctx, true);
}

bool gb_platform_save_state(GBContext* ctx) { return slot_save_state_impl(ctx); }
bool gb_platform_load_state(GBContext* ctx) { return slot_load_state_impl(ctx); }
