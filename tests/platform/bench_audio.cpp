// Sound-output measurement: runs the player's loop (emulate, poll, present,
// pace) on a ROM image for a number of seconds and reports how well the
// emulation's sample production matched what the audio device consumed:
// frames the full ring dropped, silent frames the device played because the
// ring was empty, the ring level's range and the output latency it makes,
// the steered conversion ratio, and the conversion's cost per frame. Run it
// with a real device, or with SDL's "disk" driver (SDL_AUDIODRIVER=disk) to
// record what the device was given (platform_tone_check measures the tone).
//
//   platform_audio_bench ROM SPEED_PERCENT VSYNC(0|1) SECONDS [normal|low]
//
// The settings (the last one is Config > Audio latency) are handed over
// through the settings file next to this executable. The first second is
// left out of the totals.
#include "audio/audio.h"
#include "core/vexl.h"
#include "platform/sound/audio_convert.h"
#include "platform/sound/audio_ring.h"
#include "platform/platform_sdl.h"
#include "tests/platform/bench_player.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

struct Totals {
    uint64_t dropped, silent, underruns;
};

static Totals totals() { return {audio_ring_dropped_frames(), audio_ring_silent_frames(), audio_ring_underruns()}; }

int main(int argc, char** argv) {
    const bool low = argc == 6 && std::string(argv[5]) == "low";
    if (argc != 5 && !(argc == 6 && (low || std::string(argv[5]) == "normal"))) {
        std::fprintf(stderr, "usage: %s ROM SPEED_PERCENT VSYNC(0|1) SECONDS [normal|low]\n", argv[0]);
        return 2;
    }
    SDL_SetMainReady();
    std::vector<uint8_t> rom;
    if (!bench_read_image(argv[1], rom)) return 2;
    const int speed = std::atoi(argv[2]);
    const int vsync = std::atoi(argv[3]) ? 1 : 0;
    const double seconds = std::atof(argv[4]);

    bench_write_settings("speed " + std::to_string(speed) + "\nvsync " + std::to_string(vsync) +
                         "\naudio_latency " + (low ? "1" : "0") + "\n");

    GBContext* ctx = bench_start_player(rom);
    if (!ctx) return 1;

    const uint64_t freq = SDL_GetPerformanceFrequency();
    const uint64_t start = SDL_GetPerformanceCounter();
    uint64_t measure_start = 0;
    Totals before{};
    long frames = 0;
    uint32_t level_min = AUDIO_RING_FRAMES, level_max = 0;
    double level_sum = 0.0, ratio_min = 1e9, ratio_max = 0.0, convert0 = 0.0;
    for (;;) {
        gb_run_frame(ctx);
        if (!gb_platform_poll_events(ctx)) break;
        if (!ctx->frame_done) continue;
        if (const uint32_t* picture = gb_platform_run_ahead(ctx)) gb_platform_render_frame(picture);
        gb_reset_frame(ctx);
        ctx->yield_requested = 0;
        gb_platform_vsync();
        const double elapsed = double(SDL_GetPerformanceCounter() - start) / double(freq);
        if (!measure_start) {
            if (elapsed < 1.0) continue;
            measure_start = SDL_GetPerformanceCounter();
            before = totals();
            convert0 = audio_convert_seconds();
            frames = 0;
            continue;
        }
        ++frames;
        const uint32_t level = audio_ring_queued();
        level_min = std::min(level_min, level);
        level_max = std::max(level_max, level);
        level_sum += level;
        ratio_min = std::min(ratio_min, audio_convert_last_ratio());
        ratio_max = std::max(ratio_max, audio_convert_last_ratio());
        if (elapsed >= 1.0 + seconds) break;
    }
    const Totals after = totals();
    const double wall = double(SDL_GetPerformanceCounter() - measure_start) / double(freq);
    // 70224 machine cycles per presented frame.
    const double produced = double(frames) * 70224.0 / GB_AUDIO_CYCLES_PER_SAMPLE;
    SDL_DisplayMode mode{};
    SDL_GetDesktopDisplayMode(0, &mode);
    std::printf("display refresh %d Hz (0 = unknown)\n", mode.refresh_rate);
    std::printf("speed %d%%, vsync %d: %ld frames presented in %.3f s (%.2f fps)\n", speed, vsync, frames, wall,
                double(frames) / wall);
    std::printf("chip pairs produced %.0f (%.1f per second)\n", produced, produced / wall);
    std::printf("dropped by the full ring: %llu frames (%.1f per second)\n",
                (unsigned long long)(after.dropped - before.dropped), double(after.dropped - before.dropped) / wall);
    std::printf("silent frames played on an empty ring: %llu frames in %llu device requests\n",
                (unsigned long long)(after.silent - before.silent),
                (unsigned long long)(after.underruns - before.underruns));
    const int device_frames = audio_convert_device_frames();
    const double rate = 44100.0;
    const double mean = level_sum / double(frames ? frames : 1);
    std::printf("ring level after each frame: %u..%u frames, mean %.0f (%.1f ms); output latency about %.1f ms "
                "(mean level and one %d-frame device buffer)\n",
                level_min, level_max, mean, 1000.0 * mean / rate, 1000.0 * (mean + device_frames) / rate,
                device_frames);
    std::printf("steered ratio %.6f..%.6f (nominal %.6f)\n", ratio_min, ratio_max, rate / (4194304.0 / 95.0));
    std::printf("conversion: %.2f us per frame (%.3f %% of one core)\n",
                1e6 * (audio_convert_seconds() - convert0) / double(frames ? frames : 1),
                100.0 * (audio_convert_seconds() - convert0) / wall);
    gb_context_destroy(ctx);
    gb_platform_shutdown();
    return 0;
}
