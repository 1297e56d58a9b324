// Frame pacing for game speeds of 10-500 %. Up to normal speed the loop
// sleeps on the millisecond clock (and vsync, when on, adds the display's
// wait); above it the high-resolution counter paces each frame to its share
// of 70224 machine cycles, sleeping until about a millisecond before the
// deadline and yielding for the rest. Fast periods follow a fixed schedule
// (each starts one period after the previous one), so a frame that ran late
// is made up by the next and the average rate is the chosen speed.
#include "gui/menu_gui.h"
#include "platform/platform_sdl.h"
#include "platform/platform_sdl_internal.h"
#include "platform/present_math.h"

uint32_t gb_platform_vsync() {
    const int percent = menu_gui_get_speed_percent();
    if (percent <= 100) {
        const uint32_t period = present_slow_period_ms(percent);
        const uint32_t elapsed = SDL_GetTicks() - g_last_frame_time;
        if (elapsed < period) SDL_Delay(period - elapsed);
    } else {
        const uint64_t frequency = SDL_GetPerformanceFrequency();
        const uint64_t period = present_fast_period_ticks(frequency, percent);
        uint64_t now = SDL_GetPerformanceCounter();
        if (g_fast_frame_time == 0) g_fast_frame_time = now;
        while (now - g_fast_frame_time < period) {
            const double remaining_ms = double(period - (now - g_fast_frame_time)) * 1000.0 / double(frequency);
            SDL_Delay(present_fast_sleep_ms(remaining_ms));
            now = SDL_GetPerformanceCounter();
        }
        g_fast_frame_time = present_next_fast_base(g_fast_frame_time, now, period);
    }
    g_last_frame_time = SDL_GetTicks();
    return g_last_frame_time;
}
