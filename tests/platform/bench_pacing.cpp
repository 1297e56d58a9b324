// Frame-loop benchmark: runs the player's loop (emulate, poll, run ahead,
// present, pace) on a ROM image for a number of seconds at a chosen game
// speed and reports the presented frame rate and the CPU time the process
// used.
//
//   platform_pacing_bench ROM SPEED_PERCENT SECONDS [--no-idle-skip] [--run-ahead N]
//
// The speed and run-ahead are handed over through the settings file next to
// this executable.
#include "core/vexl.h"
#include "platform/platform_sdl.h"
#include "tests/platform/bench_player.h"

#include <SDL.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

static double cpu_seconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

int main(int argc, char** argv) {
    int run_ahead = 0;
    bool usage = argc < 4;
    for (int i = 4; i < argc && !usage; ++i) {
        if (std::string(argv[i]) == "--no-idle-skip")
            vexl_skip_idle = false;
        else if (std::string(argv[i]) == "--run-ahead" && i + 1 < argc)
            run_ahead = std::atoi(argv[++i]);
        else
            usage = true;
    }
    if (usage) {
        std::fprintf(stderr, "usage: %s ROM SPEED_PERCENT SECONDS [--no-idle-skip] [--run-ahead N]\n", argv[0]);
        return 2;
    }
    SDL_SetMainReady();
    std::vector<uint8_t> rom;
    if (!bench_read_image(argv[1], rom)) return 2;
    const int speed = std::atoi(argv[2]);
    const double seconds = std::atof(argv[3]);

    bench_write_settings("speed " + std::to_string(speed) + "\nrun_ahead " + std::to_string(run_ahead) + "\n");

    GBContext* ctx = bench_start_player(rom);
    if (!ctx) return 1;

    const uint64_t freq = SDL_GetPerformanceFrequency();
    // Warm up for half a second so start-up work is not counted.
    uint64_t start = SDL_GetPerformanceCounter();
    double cpu0 = cpu_seconds();
    long frames = 0;
    bool measuring = false;
    // Where the time goes: emulation, events, run-ahead, presentation, pacing wait.
    uint64_t spent[5] = {0, 0, 0, 0, 0};
    // Frames whose work alone took longer than 2 ms, 4 ms and 8 ms.
    long slow[3] = {0, 0, 0};
    for (;;) {
        const uint64_t t0 = SDL_GetPerformanceCounter();
        gb_run_frame(ctx);
        const uint64_t t1 = SDL_GetPerformanceCounter();
        if (!gb_platform_poll_events(ctx)) break;
        const uint64_t t2 = SDL_GetPerformanceCounter();
        if (!ctx->frame_done) continue;
        const uint32_t* picture = gb_platform_run_ahead(ctx);
        const uint64_t t3 = SDL_GetPerformanceCounter();
        if (picture) gb_platform_render_frame(picture);
        gb_reset_frame(ctx);
        ctx->yield_requested = 0;
        const uint64_t t4 = SDL_GetPerformanceCounter();
        gb_platform_vsync();
        const uint64_t t5 = SDL_GetPerformanceCounter();
        spent[0] += t1 - t0;
        spent[1] += t2 - t1;
        spent[2] += t3 - t2;
        spent[3] += t4 - t3;
        spent[4] += t5 - t4;
        const double work_ms = double(t4 - t0) * 1000.0 / double(freq);
        for (int i = 0; i < 3; ++i)
            if (work_ms > double(2 << i)) ++slow[i];
        const double elapsed = double(SDL_GetPerformanceCounter() - start) / double(freq);
        if (!measuring && elapsed >= 0.5) {
            measuring = true;
            start = SDL_GetPerformanceCounter();
            cpu0 = cpu_seconds();
            frames = 0;
            spent[0] = spent[1] = spent[2] = spent[3] = spent[4] = 0;
            slow[0] = slow[1] = slow[2] = 0;
            continue;
        }
        ++frames;
        if (measuring && elapsed >= seconds) break;
    }
    const double wall = double(SDL_GetPerformanceCounter() - start) / double(freq);
    const double cpu = cpu_seconds() - cpu0;
    std::printf("speed %d%%, run-ahead %d: %ld frames in %.3f s = %.1f fps, frame period %.3f ms, cpu %.1f%% of "
                "one core\n",
                speed, run_ahead, frames, wall, double(frames) / wall, 1000.0 * wall / double(frames),
                100.0 * cpu / wall);
    const double per_frame_ms = 1000.0 / double(freq) / double(frames);
    std::printf("per frame: emulate %.3f ms, events %.3f ms, run-ahead %.3f ms, present %.3f ms, "
                "pacing wait %.3f ms\n",
                double(spent[0]) * per_frame_ms, double(spent[1]) * per_frame_ms, double(spent[2]) * per_frame_ms,
                double(spent[3]) * per_frame_ms, double(spent[4]) * per_frame_ms);
    std::printf("frames whose work took over 2 ms: %ld, over 4 ms: %ld, over 8 ms: %ld\n", slow[0], slow[1], slow[2]);
    gb_context_destroy(ctx);
    gb_platform_shutdown();
    return 0;
}
