// Presenting a finished frame: palette and scanlines, upload (optionally
// through Scale2x), letterboxing below the menu bar, the LCD grid, the
// overlays and the GUI; plus the per-frame duties that ride on
// it (fullscreen switch, frame dumps, battery-RAM flush, autosaves, display
// settings, save and load requests). What is drawn over the picture beneath
// the GUI is in platform_sdl_overlays.cpp.
#include "core/vexl.h"
#include "gui/menu_gui.h"
#include "platform/sdl/extra_hotkeys.h"
#include "platform/sdl/imgui_backend.h"
#include "platform/script/input_script.h"
#include "platform/platform_sdl.h"
#include "platform/sdl/platform_sdl_internal.h"
#include "platform/extra_items/extra_items.h"
#include "platform/display/present_math.h"
#include "platform/snapshot/snapshot_slots.h"

#include <imgui.h>

#include <cstring>

bool g_vsync = true;
int g_filter_mode = 0;
int g_frame_count = 0;
bool g_fast_forward = false;
uint64_t g_fast_frame_time = 0;
uint32_t g_last_frame_time = 0;

static uint32_t fb_work[PRESENT_PIXELS];

// Battery RAM is written back every this many presented frames.
static const int BATTERY_FLUSH_FRAMES = 300;

static void draw_lcd_grid(const PresentRect& rect, int mode) {
    LcdGrid grid;
    if (!present_lcd_grid(rect, mode, &grid)) return;

    Uint8 r, g, b, a;
    SDL_BlendMode blend;
    SDL_GetRenderDrawColor(g_renderer, &r, &g, &b, &a);
    SDL_GetRenderDrawBlendMode(g_renderer, &blend);
    const bool clipped = SDL_RenderIsClipEnabled(g_renderer) == SDL_TRUE;
    SDL_Rect old_clip{0, 0, 0, 0};
    SDL_Rect clip{rect.x, rect.y, rect.w, rect.h};
    if (clipped) {
        SDL_RenderGetClipRect(g_renderer, &old_clip);
        const SDL_Rect picture = clip;
        if (!SDL_IntersectRect(&picture, &old_clip, &clip)) return;
    }
    SDL_RenderSetClipRect(g_renderer, &clip);
    SDL_SetRenderDrawBlendMode(g_renderer, SDL_BLENDMODE_BLEND);

    const int bottom = rect.y + rect.h - 1, right = rect.x + rect.w - 1;
    SDL_SetRenderDrawColor(g_renderer, 8, 16, 12, Uint8(grid.dark_alpha));
    for (int i = 0; i < grid.dark_x_count; ++i)
        SDL_RenderDrawLine(g_renderer, grid.dark_x[i], rect.y, grid.dark_x[i], bottom);
    for (int i = 0; i < grid.dark_y_count; ++i)
        SDL_RenderDrawLine(g_renderer, rect.x, grid.dark_y[i], right, grid.dark_y[i]);
    SDL_SetRenderDrawColor(g_renderer, 240, 255, 244, Uint8(grid.light_alpha));
    for (int i = 0; i < grid.light_x_count; ++i)
        SDL_RenderDrawLine(g_renderer, grid.light_x[i], rect.y, grid.light_x[i], bottom);

    SDL_SetRenderDrawColor(g_renderer, r, g, b, a);
    SDL_SetRenderDrawBlendMode(g_renderer, blend);
    SDL_RenderSetClipRect(g_renderer, clipped ? &old_clip : nullptr);
}

// Uploads fb_work into the texture the filter needs; null when it cannot.
static SDL_Texture* upload_picture() {
    if (g_filter_mode == 2) {
        if (!g_texture_2x)
            g_texture_2x = SDL_CreateTexture(g_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                             2 * PRESENT_W, 2 * PRESENT_H);
        if (!g_texture_2x) return nullptr;
        void* pixels = nullptr;
        int pitch = 0;
        if (SDL_LockTexture(g_texture_2x, nullptr, &pixels, &pitch) != 0) return nullptr;
        present_scale2x(fb_work, static_cast<uint32_t*>(pixels), pitch / 4);
        SDL_UnlockTexture(g_texture_2x);
        return g_texture_2x;
    }
    void* pixels = nullptr;
    int pitch = 0;
    if (SDL_LockTexture(g_texture, nullptr, &pixels, &pitch) != 0) return nullptr;
    if (pitch == PRESENT_W * 4) {
        std::memcpy(pixels, fb_work, sizeof fb_work);
    } else {
        for (int y = 0; y < PRESENT_H; ++y)
            std::memcpy(static_cast<uint8_t*>(pixels) + y * pitch, fb_work + y * PRESENT_W, PRESENT_W * 4);
    }
    SDL_UnlockTexture(g_texture);
    return g_texture;
}

// Leaving or entering fast-forward empties the audio ring and re-bases both
// pacing clocks, so the first frame after the switch waits a full period.
static void follow_speed_change() {
    const bool fast = menu_gui_get_speed_percent() > 100;
    if (fast == g_fast_forward) return;
    platform_audio_flush_positions();
    g_fast_forward = fast;
    g_fast_frame_time = SDL_GetPerformanceCounter();
    g_last_frame_time = SDL_GetTicks();
}

// Vsync is wanted only at normal speed or slower; then it follows window
// focus, so an unfocused window does not hold the loop to the display.
static void follow_vsync() {
    const bool wanted = menu_gui_get_vsync() && menu_gui_get_speed_percent() <= 100;
    bool target = g_vsync;
    if (wanted)
        target = g_window_focused;
    else if (g_vsync)
        target = false;
    if (target == g_vsync) return;
    g_vsync = target;
    SDL_RenderSetVSync(g_renderer, target ? 1 : 0);
}

// The Sound menu's channel items act on the mix only, never on the chip.
static void follow_channel_items() {
    if (g_ctx) g_ctx->audio_muted_channels = menu_gui_muted_channels();
}

static void follow_filter_change() {
    const int mode = menu_gui_get_filter_mode();
    if (mode == g_filter_mode) return;
    g_filter_mode = mode;
    if (g_texture) SDL_DestroyTexture(g_texture);
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, mode == 1 ? "linear" : "nearest");
    g_texture = SDL_CreateTexture(g_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, PRESENT_W,
                                  PRESENT_H);
    if (g_texture_2x) SDL_DestroyTexture(g_texture_2x);
    g_texture_2x = nullptr;
}

static void run_menu_requests() {
    if (menu_gui_save_state_requested()) {
        slot_save_state_impl(g_ctx);
        menu_gui_clear_save_state_request();
    }
    if (menu_gui_load_state_requested()) {
        slot_load_state_impl(g_ctx);
        menu_gui_clear_load_state_request();
    }
    if (menu_gui_screenshot_requested()) {
        platform_save_screenshot(g_ctx);
        menu_gui_clear_screenshot_request();
    }
    if (menu_gui_reset_requested()) {
        gb_platform_reset(g_ctx);
        menu_gui_clear_reset_request();
    }

}

void gb_platform_render_frame(const void* framebuffer) {
    if (!g_texture || !g_renderer || !framebuffer) return;
    if (g_window && g_fullscreen_toggle_requested) platform_apply_fullscreen_toggle();

    const uint32_t* picture = static_cast<const uint32_t*>(framebuffer);
    // A frame the pause held back is the last one shown again: it is not
    // counted, dumped or autosaved for.
    const bool held = platform_frame_held();
    if (!held) {
        ++g_frame_count;
        dump_frames_step(picture, g_frame_count);
        if (g_ctx && g_frame_count % BATTERY_FLUSH_FRAMES == 0) gb_context_save_ram(g_ctx);
    }
    gb_autosaves_tick(g_ctx, menu_gui_autosave_minutes(), menu_gui_is_active() != 0 || gb_platform_paused());

    present_apply_palette(picture, fb_work, menu_gui_get_palette_idx());
    if (menu_gui_get_scanlines()) present_apply_scanlines(fb_work);

    int out_w = 0, out_h = 0, win_w = 0, win_h = 0;
    if (SDL_GetRendererOutputSize(g_renderer, &out_w, &out_h) != 0 || out_w < 1 || out_h < 1) return;
    SDL_GetWindowSize(g_window, &win_w, &win_h);
    PresentRect rect;
    const int offset = present_menu_offset(g_menu_h, out_h, win_h);
    if (!present_layout(out_w, out_h, offset, &rect)) return;
    if (menu_gui_integer_scaling() && gb_fullscreen_active()) present_whole_scale(&rect);
    SDL_SetRenderDrawColor(g_renderer, 0, 0, 0, 255);

    SDL_Texture* texture = upload_picture();
    SDL_RenderClear(g_renderer);
    if (texture) {
        const SDL_Rect dst{rect.x, rect.y, rect.w, rect.h};
        SDL_RenderCopy(g_renderer, texture, nullptr, &dst);
    }
    draw_lcd_grid(rect, menu_gui_get_lcd_mode());

    const bool extra_enabled = quarnel_sword_test::enabled_for(g_ctx) || quarnel_ages_test::enabled_for(g_ctx);
    imgui_backend_set_gamepad_nav(!extra_enabled);
    imgui_backend_new_frame();
    menu_gui_draw(g_ctx);
    platform_draw_overlays(rect, menu_gui_bar_showed_fps());
    platform_apply_scale_change();
    follow_speed_change();
    follow_vsync();
    follow_filter_change();
    follow_channel_items();
    platform_audio_follow_latency();
    run_menu_requests();

    imgui_backend_render(g_renderer);
    SDL_RenderPresent(g_renderer);
    platform_follow_text_size();
}
