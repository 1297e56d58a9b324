// The player's front end in a real window with a virtual game controller
// attached in-process (SDL offers virtual controllers only to the process
// that creates them), on the item-code program taken as Seasons the way
// `quarnel-dev --game seasons` takes it. It steps through the indicator
// states and, at each, writes "phase-N" and keeps running frames until the
// test script has taken its screenshot and written "shot-N".
//
//   extra_indicators_driver ROM WORK_DIR
#include <SDL.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/vexl.h"
#include "gui/games/game_rom.h"
#include "gui/settings/menu_gui_settings.h"
#include "platform/platform_sdl.h"

namespace {

std::string g_dir;

bool exists(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f) std::fclose(f);
    return f != nullptr;
}

void push_focus(Uint8 event) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = event;
    e.window.windowID = 1;
    SDL_PushEvent(&e);
}

// One turn of the player's main loop; false when the player was closed.
bool frame(GBContext* ctx) {
    gb_run_frame(ctx);
    if (!gb_platform_poll_events(ctx)) return false;
    if (const uint32_t* picture = gb_get_framebuffer(ctx)) gb_platform_render_frame(picture);
    gb_reset_frame(ctx);
    ctx->yield_requested = 0;
    gb_platform_vsync();
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    g_dir = argv[2];
    SDL_SetMainReady();
    SDL_setenv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1", 1);
    std::vector<uint8_t> rom;
    if (FILE* f = std::fopen(argv[1], "rb")) {
        uint8_t buffer[65536];
        size_t got;
        while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0) rom.insert(rom.end(), buffer, buffer + got);
        std::fclose(f);
    }
    if (rom.size() != ORACLE_ROM_SIZE) return 2;
    oracle_set_game_override(OracleGame::seasons);

    GBContext* ctx = gb_context_create(nullptr);
    if (!ctx || !gb_platform_init(3)) return 1;
    gb_platform_register_context(ctx);
    if (!gb_context_load_rom(ctx, rom.data(), rom.size())) return 1;
    gb_platform_set_title("Extra indicators");
    // The file owns the Sword and Roc's Feather, not the Rod of Seasons.
    g_extra_items_enabled = 1;
    g_extra_indicators = 1;
    g_extra_x_item = 5;
    g_extra_y_item = 23;
    g_extra_l_item = 7;
    g_extra_r_item = 0;

    const int index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                                SDL_CONTROLLER_BUTTON_MAX, 0);
    SDL_Joystick* pad = index >= 0 ? SDL_JoystickOpen(index) : nullptr;
    if (!pad) {
        std::fprintf(stderr, "no virtual controller: %s\n", SDL_GetError());
        return 1;
    }
    auto hold = [&](int button, bool down) { SDL_JoystickSetVirtualButton(pad, button, down ? 1 : 0); };

    // Phase 1: X (owned) and L (not owned) held; 2: the window loses focus
    // with X and Y held; 3: everything released, focus back.
    for (int phase = 1; phase <= 3; ++phase) {
        for (int i = 0; i < 30; ++i)
            if (!frame(ctx)) return 1;
        if (phase == 1) {
            hold(SDL_CONTROLLER_BUTTON_X, true);
            hold(SDL_CONTROLLER_BUTTON_LEFTSHOULDER, true);
        } else if (phase == 2) {
            hold(SDL_CONTROLLER_BUTTON_LEFTSHOULDER, false);
            push_focus(SDL_WINDOWEVENT_FOCUS_LOST);
            frame(ctx);
            hold(SDL_CONTROLLER_BUTTON_Y, true);
        } else {
            hold(SDL_CONTROLLER_BUTTON_X, false);
            hold(SDL_CONTROLLER_BUTTON_Y, false);
            push_focus(SDL_WINDOWEVENT_FOCUS_GAINED);
        }
        for (int i = 0; i < 10; ++i)
            if (!frame(ctx)) return 1;
        const std::string marker = g_dir + "/phase-" + std::to_string(phase);
        if (FILE* f = std::fopen(marker.c_str(), "w")) std::fclose(f);
        const std::string done = g_dir + "/shot-" + std::to_string(phase);
        for (int i = 0; i < 60 * 60 && !exists(done); ++i)
            if (!frame(ctx)) return 1;
        if (phase == 1)  // the X press was on the way: a fresh press starts the sword
            std::printf("sword slot: %d %d %02X\n", ctx->wram[0x1200], ctx->wram[0x1201], ctx->wram[0x1203]);
    }
    SDL_JoystickClose(pad);
    SDL_JoystickDetachVirtual(index);
    gb_context_destroy(ctx);
    gb_platform_shutdown();
    return 0;
}
