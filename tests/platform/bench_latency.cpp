// Input latency through the player's frame loop (emulate, poll, run ahead,
// present, pace) at 100 %: the A key is pressed as an SDL event (with the
// keyboard state SDL would report) at a known time, spread evenly over the
// frame period, and the bench counts the presented frames until the picture
// shows it and the milliseconds from the event to the end of the present call
// that shows it. On the two latency programs (tests/platform/latency_rom.h,
// reacting 1 and 2 frames after they read the pad), with run-ahead 0, 1 and
// 2, vsync off and on.
//
//   latency_bench [PRESSES_PER_CASE]        (default 30)
//
// SDL's dummy video and audio drivers unless SDL_VIDEODRIVER and
// SDL_AUDIODRIVER name others; the dummy display has no refresh to wait for,
// so there "vsync on" only asks the renderer for it.
#include "core/vexl.h"
#include "gui/settings/menu_gui_settings.h"
#include "platform/platform_sdl.h"
#include "tests/platform/bench_player.h"
#include "tests/platform/latency_rom.h"
#include "tests/platform/player_loop.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr SDL_Scancode KEY_A = SDL_SCANCODE_Z;  // the default binding of A
constexpr double FRAME_SECONDS = 70224.0 / 4194304.0;
constexpr uint32_t WHITE = 0xFFFFFFFFu;

double seconds_since(uint64_t start) {
    return double(SDL_GetPerformanceCounter() - start) / double(SDL_GetPerformanceFrequency());
}

// The key goes down or up the way SDL reports a real one: in its keyboard
// state, which the joypad reads, and as an event in the queue.
void set_key(bool down) {
    const_cast<Uint8*>(SDL_GetKeyboardState(nullptr))[KEY_A] = down ? 1 : 0;
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.scancode = KEY_A;
    e.key.keysym.sym = SDL_GetKeyFromScancode(KEY_A);
    SDL_PushEvent(&e);
}

// The picture's centre: white while A reads released, black once it shows.
bool shows_press(const uint32_t* picture) { return picture && picture[72 * 160 + 80] != WHITE; }

// One presented frame, paced; the picture shown and when its present ended.
struct Shown {
    const uint32_t* picture = nullptr;
    uint64_t presented_at = 0;
};

Shown paced_turn(GBContext* ctx) {
    Shown shown;
    while (player_loop_turn(ctx, &shown.picture) != LoopTurn::presented) {
    }
    shown.presented_at = SDL_GetPerformanceCounter();
    gb_platform_vsync();
    return shown;
}

struct Sample {
    int frames;
    double ms;
};

template <typename T>
T percentile(std::vector<T> values, double p) {
    std::sort(values.begin(), values.end());
    const size_t i = size_t(std::lround(p * double(values.size() - 1)));
    return values[i];
}

// `presses` presses, each at a phase of the frame period spread evenly
// (golden-ratio steps), waiting for the picture to settle back in between.
std::vector<Sample> measure(GBContext* ctx, int presses) {
    std::vector<Sample> samples;
    for (int i = 0; i < 30; ++i) paced_turn(ctx);
    for (int press = 0; press < presses; ++press) {
        // Settled: white for two frames, then a varying number more.
        int white = 0;
        while (white < 2 + press % 3) white = shows_press(paced_turn(ctx).picture) ? 0 : white + 1;
        // The pacing wait after this present ends about one period after
        // the previous one's: press somewhere inside it.
        while (player_loop_turn(ctx) != LoopTurn::presented) {
        }
        const uint64_t presented = SDL_GetPerformanceCounter();
        const double phase = std::fmod(double(press) * 0.6180339887498949, 1.0);
        while (seconds_since(presented) < phase * FRAME_SECONDS * 0.9) SDL_Delay(0);
        set_key(true);
        const uint64_t event_at = SDL_GetPerformanceCounter();
        gb_platform_vsync();
        for (int frames = 1; frames <= 20; ++frames) {
            const Shown shown = paced_turn(ctx);
            if (!shows_press(shown.picture)) continue;
            const double ms = double(shown.presented_at - event_at) * 1000.0 / double(SDL_GetPerformanceFrequency());
            samples.push_back({frames, ms});
            break;
        }
        set_key(false);
    }
    return samples;
}

}  // namespace

int main(int argc, char** argv) {
    const int presses = argc > 1 ? std::max(1, std::atoi(argv[1])) : 30;
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    SDL_SetMainReady();
    bench_write_settings("vsync 0\n");
    double load[3] = {0, 0, 0};
    getloadavg(load, 3);

    std::printf("Input latency at 100 %%, %d presses per case (load average %.1f)\n", presses, load[0]);
    std::printf("frames: presented frames from the key event to the first that shows it (the picture presented\n"
                "right after the event is frame 1); ms: from the event to the end of that present call\n\n");
    std::printf("%-26s %-9s %-5s %-14s %-28s\n", "program", "run-ahead", "vsync", "frames med/min-max",
                "ms median (p10-p90, min-max)");
    bool platform_up = false;
    for (int lag : {1, 2}) {
        const std::vector<uint8_t> rom = latency_rom_image(lag);
        GBContext* ctx = gb_context_create(nullptr);
        if (!ctx || (!platform_up && !gb_platform_init(3))) return 1;
        platform_up = true;
        gb_platform_register_context(ctx);
        if (!gb_context_load_rom(ctx, rom.data(), rom.size())) return 1;
        for (int vsync : {0, 1}) {
            for (int ahead = 0; ahead <= 2; ++ahead) {
                g_menu.vsync = uint8_t(vsync);
                g_run_ahead_frames = ahead;
                const std::vector<Sample> samples = measure(ctx, presses);
                if (samples.empty()) return 1;
                std::vector<int> frames;
                std::vector<double> ms;
                for (const Sample& s : samples) frames.push_back(s.frames), ms.push_back(s.ms);
                char label[40];
                std::snprintf(label, sizeof label, "reacts %d frame%s after read", lag, lag == 1 ? "" : "s");
                std::printf("%-26s %-9d %-5s %d / %d-%-9d %5.1f (%5.1f-%5.1f, %5.1f-%5.1f)\n", label, ahead,
                            vsync ? "on" : "off", percentile(frames, 0.5), percentile(frames, 0.0),
                            percentile(frames, 1.0), percentile(ms, 0.5), percentile(ms, 0.1), percentile(ms, 0.9),
                            percentile(ms, 0.0), percentile(ms, 1.0));
                std::fflush(stdout);
            }
        }
        gb_context_destroy(ctx);
    }
    SDL_DisplayMode mode{};
    SDL_GetDesktopDisplayMode(0, &mode);
    SDL_RendererInfo info{};
    if (SDL_Renderer* renderer = SDL_GetRenderer(SDL_GetWindowFromID(1))) SDL_GetRendererInfo(renderer, &info);
    getloadavg(load, 3);
    std::printf("\nvideo driver %s, renderer %s, display refresh %d Hz (0 = unknown); load average %.1f\n",
                SDL_GetCurrentVideoDriver(), info.name ? info.name : "?", mode.refresh_rate, load[0]);
    gb_platform_shutdown();
    return 0;
}
