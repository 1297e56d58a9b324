// Opening things from the window: a folder in the desktop's file manager,
// and letting go of one game's machine before another is started.
#include "platform/platform_sdl.h"

#include "platform/extra_items/extra_items.h"
#include "platform/sdl/platform_sdl_internal.h"
#include "platform/sdl/platform_sdl_slots.h"

#include <SDL.h>

#include <cstdio>
#include <string>

bool gb_platform_open_folder(const char* dir) {
#if SDL_VERSION_ATLEAST(2, 0, 14)
    if (!dir || !*dir) return false;
    std::string url = "file://";
    // A file URL spells characters outside the plain set as %XX.
    static const char HEX[] = "0123456789ABCDEF";
    for (const unsigned char c : std::string(dir)) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           c == '/' || c == '-' || c == '_' || c == '.' || c == '~' || c == ':';
        if (plain) {
            url += char(c);
        } else {
            url += '%';
            url += HEX[c >> 4];
            url += HEX[c & 15];
        }
    }
    if (SDL_OpenURL(url.c_str()) == 0) return true;
    std::fprintf(stderr, "[SDL] Could not open %s: %s\n", url.c_str(), SDL_GetError());
    return false;
#else
    (void)dir;
    return false;
#endif
}

void gb_platform_release_context(GBContext* ctx) {
    if (!ctx) return;
    quarnel_sword_test::reset(nullptr);
    quarnel_ages_test::reset(nullptr);
    platform_slots_stop();
    gb_platform_rewind_clear();
    if (g_ctx == ctx) g_ctx = nullptr;
}
