// Platform lifecycle: SDL start-up, the window and its renderer, the GUI
// context, the remembered window size, fullscreen and scale switching, the
// callbacks handed to the machine, and the ordered teardown. The audio device
// lives in platform_sdl_audio.cpp, the side-file directory in
// platform_sdl_side_files.cpp.
#include "platform/platform_sdl.h"
#include "core/utf8_file.h"

#include "core/vexl.h"
#include "gui/asset_viewer/asset_audio.h"
#include "gui/asset_viewer/asset_viewer.h"
#include "gui/menu_gui.h"
#include "platform/sound/audio_ring.h"
#include "platform/sdl/imgui_backend.h"
#include "platform/sdl/platform_sdl_internal.h"
#include "platform/extra_items/extra_items.h"
#include "platform/sdl/platform_sdl_slots.h"
#include "platform/display/present_math.h"
#include "platform/display/window_geometry.h"

#include <imgui.h>

#include <cstdio>

SDL_Window* g_window = nullptr;
SDL_Renderer* g_renderer = nullptr;
SDL_Texture* g_texture = nullptr;
SDL_Texture* g_texture_2x = nullptr;
SDL_AudioDeviceID g_audio_device = 0;
SDL_GameController* g_gamepad = nullptr;
SDL_Joystick* g_joystick = nullptr;
GBContext* g_ctx = nullptr;

int g_scale = 3;
int g_menu_bar_h = 0;
int g_menu_bar_w = 0;
// The Window Scale setting last acted on.
static int g_scale_setting = 0;
int g_menu_h = 0;
int g_windowed_x = SDL_WINDOWPOS_CENTERED;
int g_windowed_y = SDL_WINDOWPOS_CENTERED;
int g_windowed_w = 480;
int g_windowed_h = 432;
bool g_fullscreen_toggle_requested = false;

static const char WINDOW_SIZE_FILE[] = "window-size.cfg";
static const Uint32 RENDERER_FLAGS = SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC;

// --- Remembered window size ---------------------------------------------------------

// The window for a scale: the picture at that scale with the menu bar's
// height added while the bar shows, so its pixels stay whole; never narrower
// than the bar's menu titles, and the picture is centred in the extra width.
static void scaled_window_size(int scale, int* w, int* h) {
    *w = scale * PRESENT_W;
    if (g_menu_h > 0 && *w < g_menu_bar_w) *w = g_menu_bar_w;
    *h = scale * PRESENT_H + g_menu_h;
}

static void remember_window_size() {
    if (!g_window || (SDL_GetWindowFlags(g_window) & SDL_WINDOW_MINIMIZED)) return;
    int w = 0, h = 0;
    if (gb_fullscreen_active()) {
        w = g_windowed_w;
        h = g_windowed_h;
    } else {
        SDL_GetWindowSize(g_window, &w, &h);
    }
    // The bar starts hidden: a window grown for it is remembered without it.
    int bar_w = 0, bar_h = 0;
    scaled_window_size(g_scale, &bar_w, &bar_h);
    if (g_menu_h > 0 && w == bar_w && h == bar_h) {
        w = g_scale * PRESENT_W;
        h = g_scale * PRESENT_H;
    }
    if (!window_size_valid(w, h, g_menu_h)) return;
    char path[1024], line[64];
    if (!gb_platform_side_file_path(path, sizeof path, WINDOW_SIZE_FILE)) return;
    if (!window_size_format(line, sizeof line, w, h)) return;
    FILE* f = utf8_fopen(path, "w");
    if (!f) return;
    std::fputs(line, f);
    std::fclose(f);
}

static void restore_window_size() {
    char path[1024];
    if (!gb_platform_side_file_path(path, sizeof path, WINDOW_SIZE_FILE)) return;
    FILE* f = utf8_fopen(path, "r");
    if (!f) return;
    char line[128];
    const bool got_line = std::fgets(line, sizeof line, f) != nullptr;
    std::fclose(f);
    int w = 0, h = 0;
    if (!got_line || !window_size_parse(line, &w, &h) || !window_size_valid(w, h, g_menu_h)) return;
    int display = SDL_GetWindowDisplayIndex(g_window);
    if (display < 0) display = 0;
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(display, &usable) == 0 && !window_size_fit(&w, &h, g_menu_h, usable.w, usable.h))
        return;
    SDL_SetWindowSize(g_window, w, h);
}

// --- Fullscreen, scale and menu bar -------------------------------------------------

int gb_fullscreen_active() {
    return g_window && (SDL_GetWindowFlags(g_window) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP)) ? 1 : 0;
}

void gb_fullscreen_toggle() { g_fullscreen_toggle_requested = !g_fullscreen_toggle_requested; }

void platform_apply_fullscreen_toggle() {
    g_fullscreen_toggle_requested = false;
    if (!gb_fullscreen_active()) {
        SDL_GetWindowPosition(g_window, &g_windowed_x, &g_windowed_y);
        SDL_GetWindowSize(g_window, &g_windowed_w, &g_windowed_h);
        if (SDL_SetWindowFullscreen(g_window, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
            std::fprintf(stderr, "[SDL] Could not enter fullscreen: %s\n", SDL_GetError());
        return;
    }
    if (SDL_SetWindowFullscreen(g_window, 0) != 0) {
        std::fprintf(stderr, "[SDL] Could not leave fullscreen: %s\n", SDL_GetError());
        return;
    }
    SDL_SetWindowSize(g_window, g_windowed_w, g_windowed_h);
    SDL_SetWindowPosition(g_window, g_windowed_x, g_windowed_y);
}

int gb_platform_max_scale() {
    int display = g_window ? SDL_GetWindowDisplayIndex(g_window) : 0;
    if (display < 0) display = 0;
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(display, &usable) != 0) return 8;
    return window_max_scale(usable.w, usable.h, g_menu_bar_h);
}

void platform_apply_scale_change() {
    // A scale kept from a larger display is brought down to what fits here.
    int scale = menu_gui_get_scale();
    if (scale == g_scale_setting) return;
    g_scale_setting = scale;
    const int largest = gb_platform_max_scale();
    if (scale > largest) scale = largest;
    if (scale == g_scale) return;
    g_scale = scale;
    int w, h;
    scaled_window_size(scale, &w, &h);
    if (gb_fullscreen_active()) {
        g_windowed_w = w;
        g_windowed_h = h;
        return;
    }
    SDL_SetWindowSize(g_window, w, h);
    SDL_SetWindowPosition(g_window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
}

// After the bar was shown or hidden, or measured anew for another text
// size: the window grows by the bar (and to the bar's width) rather than
// squeezing the picture to a fractional scale; hiding the bar undoes it. A
// window the user sized by hand keeps its size.
static void relayout_window(int old_menu_h, int old_bar_w) {
    g_menu_h = menu_gui_bar_visible() ? g_menu_bar_h : 0;
    if (!g_window || gb_fullscreen_active() ||
        (SDL_GetWindowFlags(g_window) & (SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED)))
        return;
    int w = 0, h = 0, was_w = 0, was_h = 0;
    SDL_GetWindowSize(g_window, &w, &h);
    const int menu_h = g_menu_h, bar_w = g_menu_bar_w;
    g_menu_h = old_menu_h;
    g_menu_bar_w = old_bar_w;
    scaled_window_size(g_scale, &was_w, &was_h);
    g_menu_h = menu_h;
    g_menu_bar_w = bar_w;
    if (w != was_w || h != was_h) return;
    scaled_window_size(g_scale, &w, &h);
    if (w != was_w || h != was_h) SDL_SetWindowSize(g_window, w, h);
}

void platform_update_menu_height() { relayout_window(g_menu_h, g_menu_bar_w); }

// Runs one empty GUI frame to learn the menu bar's height (the font size
// plus the frame padding above and below) and the width its titles need.
static void measure_menu_bar() {
    const int old_menu_h = g_menu_h, old_bar_w = g_menu_bar_w;
    imgui_backend_new_frame();
    const int h = int(ImGui::GetFrameHeight());
    const int w = int(menu_gui_bar_min_width() + 0.99f);
    ImGui::EndFrame();
    g_menu_bar_h = h < 0 ? 0 : h;
    g_menu_bar_w = w < 0 ? 0 : w;
    relayout_window(old_menu_h, old_bar_w);
}

// --- Text size ------------------------------------------------------------------------

static int g_text_pixels = 0;

// The whole scale of the picture the window holds, the bar left aside (it is
// lower than one picture scale), so the text size never depends on itself.
static int window_picture_scale() {
    int w = 0, h = 0;
    SDL_GetWindowSize(g_window, &w, &h);
    const int by_w = w / PRESENT_W, by_h = h / PRESENT_H;
    const int s = by_w < by_h ? by_w : by_h;
    return s < 1 ? 1 : s;
}

static void set_text_pixels(int pixels) {
    if (pixels == g_text_pixels) return;
    g_text_pixels = pixels;
    imgui_backend_set_text_pixels(pixels);
    menu_gui_style_for_text(pixels);
    measure_menu_bar();
}

void platform_follow_text_size() {
    if (g_window) set_text_pixels(menu_gui_text_pixels(window_picture_scale()));
}

int gb_platform_text_pixels() { return g_text_pixels; }

// --- Start-up -----------------------------------------------------------------------

static void destroy_window_and_renderer() {
    if (g_renderer) SDL_DestroyRenderer(g_renderer);
    if (g_window) SDL_DestroyWindow(g_window);
    g_renderer = nullptr;
    g_window = nullptr;
}

// Why the last start-up failed, for the user.
static char g_init_error[768];

// Logs SDL's reason and keeps the sentence for the user.
static void startup_failed(const char* log_format, const char* user_text) {
    const char* sdl_reason = SDL_GetError();
    std::fprintf(stderr, log_format, sdl_reason);
    std::snprintf(g_init_error, sizeof g_init_error, "%s: %s.", user_text, sdl_reason);
}

const char* gb_platform_init_error() { return g_init_error; }

int gb_platform_init(int scale) {
    g_scale = scale < 1 ? 1 : scale > 8 ? 8 : scale;
    g_init_error[0] = '\0';
    std::fprintf(stderr, "[SDL] Initializing SDL...\n");
    if (!platform_sdl_start(g_init_error, sizeof g_init_error)) return 0;
    sdl_side_files_start();

    std::fprintf(stderr, "[SDL] Creating window...\n");
    g_window = SDL_CreateWindow("Runlathe", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, g_scale * PRESENT_W,
                                g_scale * PRESENT_H, SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE);
    if (!g_window) {
        startup_failed("[SDL] SDL_CreateWindow failed: %s\n", "Could not open the window");
        SDL_Quit();
        return 0;
    }
    std::fprintf(stderr, "[SDL] Window created.\n");
    sdl_set_window_icon(g_window);

    std::fprintf(stderr, "[SDL] Creating renderer...\n");
    g_renderer = SDL_CreateRenderer(g_window, -1, RENDERER_FLAGS);
    if (!g_renderer) {
        std::fprintf(stderr, "[SDL] Hardware renderer failed (flags=0x%x), trying software fallback...\n",
                     unsigned(RENDERER_FLAGS));
        g_renderer = SDL_CreateRenderer(g_window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!g_renderer) {
        startup_failed("[SDL] SDL_CreateRenderer failed: %s\n", "Could not draw in the window");
        destroy_window_and_renderer();
        SDL_Quit();
        return 0;
    }
    SDL_RendererInfo renderer{};
    if (SDL_GetRendererInfo(g_renderer, &renderer) == 0)
        std::fprintf(stderr, "[SDL] Renderer: %s\n", renderer.name);
    g_vsync = true;
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");

    imgui_backend_init(g_window, g_renderer);
    menu_gui_init();
    // The device's buffer size is a setting: the settings come first.
    platform_audio_open();
    menu_gui_install_game_hooks();
    extra_items_install_hooks();
    g_filter_mode = 0;
    g_text_pixels = 0;
    set_text_pixels(menu_gui_text_pixels(1));
    asset_viewer_init(g_renderer);
    audio_ring_set_tap(asset_viewer_push_audio);
    g_scale = g_scale_setting = menu_gui_get_scale();
    if (g_scale > gb_platform_max_scale()) g_scale = gb_platform_max_scale();
    set_text_pixels(menu_gui_text_pixels(g_scale));

    SDL_SetWindowSize(g_window, g_scale * PRESENT_W, g_scale * PRESENT_H + g_menu_h);
    restore_window_size();
    SDL_SetWindowPosition(g_window, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);

    g_texture = SDL_CreateTexture(g_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, PRESENT_W,
                                  PRESENT_H);
    if (!g_texture) {
        startup_failed("[SDL] SDL_CreateTexture failed: %s\n", "Could not create the game picture");
        imgui_backend_shutdown();
        destroy_window_and_renderer();
        platform_audio_close();
        SDL_Quit();
        return 0;
    }
    g_last_frame_time = SDL_GetTicks();
    g_fast_frame_time = 0;  // the first paced frame starts the schedule
    if (!menu_gui_menu_opened()) platform_notify_for(menu_gui_menu_hint(), MENU_HINT_MS);
    return 1;
}

void gb_platform_register_context(GBContext* ctx) {
    if (!ctx) return;
    GBPlatformCallbacks table{};
    table.audio_sample = on_audio_sample;
    table.load_battery_ram = sdl_load_battery_ram;
    table.save_battery_ram = sdl_save_battery_ram;
    table.load_rtc = sdl_load_rtc_state;
    table.save_rtc = sdl_save_rtc_state;
    gb_set_platform_callbacks(ctx, &table);
    platform_slots_start(ctx);
    gb_platform_rewind_clear();
}

// --- Teardown -----------------------------------------------------------------------

void gb_platform_shutdown() {
    quarnel_sword_test::reset(g_ctx);
    quarnel_ages_test::reset(g_ctx);
    remember_window_size();
    menu_gui_remember_windows();
    platform_slots_stop();
    if (g_gamepad) SDL_GameControllerClose(g_gamepad);
    g_gamepad = nullptr;
    if (g_joystick) SDL_JoystickClose(g_joystick);
    g_joystick = nullptr;
    platform_audio_close();
    asset_viewer_shutdown();
    imgui_backend_shutdown();
    if (g_texture_2x) SDL_DestroyTexture(g_texture_2x);
    g_texture_2x = nullptr;
    if (g_texture) SDL_DestroyTexture(g_texture);
    g_texture = nullptr;
    destroy_window_and_renderer();
    g_ctx = nullptr;
    SDL_Quit();
}
