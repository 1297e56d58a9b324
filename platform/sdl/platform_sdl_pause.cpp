// Pause and frame advance. While paused the main loop keeps turning (the GUI
// stays usable and the window keeps its picture) but the machine runs no
// frame, the presented-frame count stands still, and the sound is cut at
// once and fades back in on resuming, as after rewinding. Frame advance runs
// exactly one frame and holds again; its sound is dropped, since a frame's
// worth would only click. The title says "Paused" while the game is.
#include "core/vexl.h"
#include "gui/menu_gui.h"
#include "platform/platform_sdl.h"
#include "platform/sdl/platform_sdl_internal.h"

#include <cstdio>

namespace {

bool g_paused = false;
// Paused because the window lost focus: getting it back resumes.
bool g_paused_for_focus = false;
// A frame to run while paused.
bool g_advance_pending = false;
// The last turn ran a frame while paused: its sound is to go.
bool g_advanced = false;
// This turn's frame was held back.
bool g_held = false;

char g_title[256] = "";

void show_title() {
    if (!g_window || !g_title[0]) return;
    char title[sizeof g_title + 16];
    std::snprintf(title, sizeof title, g_paused ? "%s - Paused" : "%s", g_title);
    SDL_SetWindowTitle(g_window, title);
}

}  // namespace

void gb_platform_set_title(const char* title) {
    if (!title) return;
    std::snprintf(g_title, sizeof g_title, "%s", title);
    show_title();
}

bool gb_platform_paused() { return g_paused; }

void gb_platform_set_paused(bool paused) {
    g_paused_for_focus = false;
    g_advance_pending = false;
    if (paused == g_paused) return;
    g_paused = paused;
    if (paused)
        gb_platform_audio_flush();
    else
        platform_audio_fade_in();
    std::fprintf(stderr, "[SDL] %s\n", paused ? "Paused" : "Resumed");
    show_title();
}

void gb_platform_toggle_pause() { gb_platform_set_paused(!g_paused); }

void gb_platform_frame_advance() {
    if (!g_paused)
        gb_platform_set_paused(true);
    else
        g_advance_pending = true;
}

bool gb_platform_pause_frame(GBContext* ctx) {
    g_held = false;
    if (g_advanced) {
        g_advanced = false;
        gb_platform_audio_flush();
    }
    if (!ctx || !g_paused) return false;
    if (g_advance_pending) {
        g_advance_pending = false;
        g_advanced = true;
        return false;
    }
    ctx->frame_done = 1;  // present the same picture, with the GUI
    g_held = true;
    return true;
}

bool platform_frame_held() { return g_held; }

void platform_pause_follow_focus(bool focused) {
    if (!focused && !g_paused && menu_gui_pause_on_focus_loss()) {
        gb_platform_set_paused(true);
        g_paused_for_focus = true;
    } else if (focused && g_paused_for_focus) {
        gb_platform_set_paused(false);
    }
}
