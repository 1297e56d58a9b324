// Frame pacing for game speeds of 10-500 %. Every speed follows a fixed
// schedule on the high-resolution counter: each period starts one period
// after the previous one, so a frame that ran late is made up by the next and
// the average rate is exactly the chosen speed of the console's 59.73 frames
// per second. The loop sleeps until about a millisecond before the deadline
// and yields for the rest.
//
// Up to 100 % the sound card's clock has a say as well: when the output ring
// drifts past what the rate steering should absorb, the period is stretched
// or shortened by 1/64 (audio_rate_pace). With vsync on at 100 % and a
// display refreshing within 0.5 % of the console's rate, the display paces the
// frames and the rate steering alone absorbs the difference.
#include "gui/menu_gui.h"
#include "platform/sound/audio_convert.h"
#include "platform/sound/audio_rate.h"
#include "platform/platform_sdl.h"
#include "platform/sdl/platform_sdl_internal.h"
#include "platform/display/present_math.h"

static int display_refresh_hz() {
    SDL_DisplayMode mode;
    if (!g_window || SDL_GetWindowDisplayMode(g_window, &mode) != 0) return 0;
    return mode.refresh_rate;
}

static uint64_t frame_period(uint64_t frequency, int percent) {
    const uint64_t period = present_period_ticks(frequency, percent);
    const int pace = audio_convert_take_pace();
    if (percent > 100) return period;
    if (percent == 100 && g_vsync) {
        const int refresh = display_refresh_hz();
        if (present_display_paces(refresh)) return present_display_period_ticks(frequency, refresh);
    }
    const auto step = uint64_t(double(period) * AUDIO_PACE_STEP);
    return pace > 0 ? period + step : pace < 0 ? period - step : period;
}

uint32_t gb_platform_vsync() {
    const uint64_t frequency = SDL_GetPerformanceFrequency();
    const uint64_t period = frame_period(frequency, menu_gui_get_speed_percent());
    uint64_t now = SDL_GetPerformanceCounter();
    if (g_fast_frame_time == 0) g_fast_frame_time = now;
    while (now - g_fast_frame_time < period) {
        const double remaining_ms = double(period - (now - g_fast_frame_time)) * 1000.0 / double(frequency);
        SDL_Delay(present_sleep_ms(remaining_ms));
        now = SDL_GetPerformanceCounter();
    }
    g_fast_frame_time = present_next_base(g_fast_frame_time, now, period);
    g_last_frame_time = SDL_GetTicks();
    return g_last_frame_time;
}
