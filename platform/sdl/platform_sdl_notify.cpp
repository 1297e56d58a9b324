// Short messages over the picture: what became of a save, a load or a reset
// the player asked for, shown for a few seconds while the menu bar is hidden
// as much as while it shows (drawn by platform_sdl_overlays.cpp).
#include <SDL.h>

#include <cstdio>
#include <cstring>

#include "platform/platform_sdl.h"
#include "platform/sdl/platform_sdl_internal.h"

namespace {

constexpr uint32_t SHOW_MS = 3000;
constexpr uint32_t FADE_MS = 500;

// Room for a save problem naming two files and the system's reason.
char g_notice[320] = "";
uint32_t g_notice_since = 0;
uint32_t g_notice_ms = SHOW_MS;

}  // namespace

void platform_notify_for(const char* text, uint32_t ms) {
    if (!text || !*text) return;
    std::snprintf(g_notice, sizeof g_notice, "%s", text);
    g_notice_since = SDL_GetTicks();
    g_notice_ms = ms;
}

void gb_platform_notify(const char* text) { platform_notify_for(text, SHOW_MS); }

void platform_dismiss_notice(const char* text) {
    if (std::strcmp(g_notice, text) == 0) g_notice[0] = '\0';
}

const char* gb_platform_notice() {
    if (!g_notice[0]) return nullptr;
    if (SDL_GetTicks() - g_notice_since >= g_notice_ms) {
        g_notice[0] = '\0';
        return nullptr;
    }
    return g_notice;
}

const char* platform_notice_shown(float* alpha) {
    const char* text = gb_platform_notice();
    if (!text) return nullptr;
    const uint32_t left = g_notice_ms - (SDL_GetTicks() - g_notice_since);
    *alpha = left < FADE_MS ? float(left) / float(FADE_MS) : 1.0f;
    return text;
}
