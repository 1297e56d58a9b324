// Bringing SDL up on a video driver that shows a window.
//
// When SDL reaches no display it falls back to a driver that shows nothing
// (offscreen) and the game would run unseen, playing and saving with no word
// to the user. So without SDL_VIDEODRIVER only the drivers of the displays
// the session names (DISPLAY, WAYLAND_DISPLAY) are tried, and a driver that
// shows nothing is accepted only when SDL_VIDEODRIVER asks for it by name, as
// the headless tests do.
//
// An X server resets when its last client leaves and hangs up on any client
// still connecting at that moment; SDL then reports "x11 not available" for
// a display that answers a moment later. A failed start is tried twice more
// after a short wait.
#include "platform/sdl/platform_sdl_internal.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

static const Uint32 SDL_SUBSYSTEMS = SDL_INIT_AUDIO | SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER;
// Drivers without a window on any screen. KMSDRM and the like draw on the
// console's own screen: they show the game.
static const char* const WINDOWLESS_DRIVERS[] = {"offscreen", "dummy", "evdev"};
static const Uint32 RETRY_DELAYS_MS[] = {250, 500};
// Windows has one video driver of its own and no display variables (a
// DISPLAY set there, as under Wine, names no display for it): SDL chooses.
#ifdef _WIN32
static const bool DISPLAYS_FROM_ENVIRONMENT = false;
#else
static const bool DISPLAYS_FROM_ENVIRONMENT = true;
#endif

static const char* env_value(const char* name) {
    const char* value = std::getenv(name);
    return value && *value ? value : nullptr;
}

static bool shows_no_window(const char* driver) {
    for (const char* name : WINDOWLESS_DRIVERS)
        if (SDL_strcasecmp(driver, name) == 0) return true;
    return false;
}

// True when the comma-separated `list` names `driver`.
static bool list_names(const char* list, const char* driver) {
    const size_t length = std::strlen(driver);
    for (const char* p = list; *p;) {
        const char* end = std::strchr(p, ',');
        const size_t n = end ? size_t(end - p) : std::strlen(p);
        if (n == length && SDL_strncasecmp(p, driver, n) == 0) return true;
        if (!end) break;
        p = end + 1;
    }
    return false;
}

// The displays the session names, for the user: "on DISPLAY=:0",
// "on DISPLAY=:0 or WAYLAND_DISPLAY=wayland-0", or that none is named.
static void describe_displays(char* out, size_t size) {
    const char* x11 = env_value("DISPLAY");
    const char* wayland = env_value("WAYLAND_DISPLAY");
    if (x11 && wayland)
        std::snprintf(out, size, "on DISPLAY=%s or WAYLAND_DISPLAY=%s", x11, wayland);
    else if (x11)
        std::snprintf(out, size, "on DISPLAY=%s", x11);
    else if (wayland)
        std::snprintf(out, size, "on WAYLAND_DISPLAY=%s", wayland);
    else
        std::snprintf(out, size, "(DISPLAY and WAYLAND_DISPLAY are not set)");
}

// The sentence for the user, on two lines (message boxes do not wrap).
// `user_drivers` is the user's SDL_VIDEODRIVER, or null.
static void refuse(char* reason, size_t size, const char* user_drivers, const char* why) {
    char displays[512];
    describe_displays(displays, sizeof displays);
    std::snprintf(reason, size,
                  "Could not open a window %s%s%s: %s.\nThe player shows the game in a window and needs a running "
                  "X11 or Wayland display.",
                  displays, user_drivers ? " with SDL_VIDEODRIVER=" : "", user_drivers ? user_drivers : "", why);
}

bool platform_sdl_start(char* reason, size_t size) {
    // The drivers to try: those SDL_VIDEODRIVER (or a hint) names, else
    // those of the displays the session names, else SDL's own order.
    char drivers[128] = "";
    if (const char* hint = SDL_GetHint(SDL_HINT_VIDEODRIVER)) std::snprintf(drivers, sizeof drivers, "%s", hint);
    const bool user_chose = *drivers != 0;
    if (!user_chose && DISPLAYS_FROM_ENVIRONMENT) {
        if (env_value("DISPLAY")) std::strcat(drivers, "x11");
        if (env_value("WAYLAND_DISPLAY")) std::strcat(drivers, *drivers ? ",wayland" : "wayland");
    }
    bool started = false;
    for (size_t attempt = 0;; ++attempt) {
        // Set for each attempt, as SDL_Quit clears every hint; the override
        // beats an SDL_VIDEODRIVER that is set but empty.
        if (*drivers) SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, drivers, SDL_HINT_OVERRIDE);
        const int status = SDL_Init(SDL_SUBSYSTEMS);
        if (*drivers) SDL_ResetHint(SDL_HINT_VIDEODRIVER);
        if (status == 0) {
            const char* driver = SDL_GetCurrentVideoDriver();
            if (!shows_no_window(driver) || (user_chose && list_names(drivers, driver))) {
                std::fprintf(stderr, "[SDL] SDL initialized.\n[SDL] Video driver: %s\n", driver);
                started = true;
                break;
            }
            std::fprintf(stderr, "[SDL] No display reached: SDL chose its %s video driver, which shows no window.\n",
                         driver);
            char why[128];
            std::snprintf(why, sizeof why, "SDL offers only its %s video driver, which shows nothing", driver);
            refuse(reason, size, user_chose ? drivers : nullptr, why);
            SDL_Quit();
            break;
        }
        std::fprintf(stderr, "[SDL] SDL_Init failed: %s\n", SDL_GetError());
        char why[256];
        std::snprintf(why, sizeof why, "%s", SDL_GetError());
        SDL_Quit();
        if (attempt == SDL_arraysize(RETRY_DELAYS_MS)) {
            refuse(reason, size, user_chose ? drivers : nullptr, why);
            break;
        }
        std::fprintf(stderr, "[SDL] Trying again in %u ms...\n", unsigned(RETRY_DELAYS_MS[attempt]));
        SDL_Delay(RETRY_DELAYS_MS[attempt]);
    }
    return started;
}
