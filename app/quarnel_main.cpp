// The player's entry point: command line, ROM intake, start-up of the machine
// and the platform, the frame loop, and the teardown in reverse order.
//
// Built twice: `quarnel` accepts only the supported Oracle of Seasons image;
// `quarnel-dev` (QUARNEL_DEV_BUILD) runs the same front end on any ROM image
// with a cartridge header, so the player can be tried with free test ROMs,
// and its `--game seasons|ages` lets a test program stand in for a game.
#include "app/dev_rom.h"
#include "app/quarnel_rom.h"
#include "core/vexl.h"
#include "gui/games/game_rom.h"
#include "gui/menu_gui.h"
#include "platform/platform_sdl.h"
#include "quarnel_version.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#ifndef QUARNEL_DEV_BUILD
#define QUARNEL_DEV_BUILD 0
#endif

#if QUARNEL_DEV_BUILD
static const char GAME_TITLE[] = "Oracle of Seasons (development build)";
#else
static const char GAME_TITLE[] = "Oracle of Seasons";
#endif

enum { EXIT_OK = 0, EXIT_RUNTIME = 1, EXIT_USAGE = 2 };

#if QUARNEL_DEV_BUILD
static const char PROGRAM[] = "quarnel-dev";
#else
static const char PROGRAM[] = "quarnel";
#endif

static void print_usage() {
    std::printf("Usage: %s --rom PATH [options]\n"
                "       %s PATH\n"
                "Plays your own copy of the USA release of Oracle of Seasons.\n"
                "\n"
                "  --rom PATH                the ROM image to play\n"
                "  --input LIST              scripted presses, e.g. 60:A:10,100:UR:1 (frame:buttons:frames)\n"
                "  --dump-frames LIST        frames whose picture is written as a PPM file and hashed\n"
                "  --screenshot-prefix NAME  file name prefix of those pictures\n"
                "  --trace                   log every instruction to standard error\n"
                "  --limit N                 stop after N instructions\n"
                "  --trace-entries FILE      write every code entry point to FILE\n"
#if QUARNEL_DEV_BUILD
                "  --game seasons|ages       treat the image as that game's for the game tools\n"
#endif
                "  --help                    show this text\n"
                "  --version                 show the version\n",
                PROGRAM, PROGRAM);
}

enum class Parse { run, done, error };

// An unsigned decimal number from the leading digits of `text`; no leading
// digit gives 0.
static uint64_t parse_u64(const char* text) {
    uint64_t value = 0;
    for (const char* p = text; *p >= '0' && *p <= '9'; ++p) value = value * 10 + uint64_t(*p - '0');
    return value;
}

// Applies each option as soon as it is read. A single argument that is not
// an option is the ROM path, as a file manager's "Open with" passes it.
// Returns `done` after --help or --version and `error` on a usage error,
// after reporting it.
static Parse parse_command_line(int argc, char** argv, const char** rom_path) {
    bool bare_path_seen = false;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
            print_usage();
            return Parse::done;
        }
        if (std::strcmp(arg, "--version") == 0) {
            std::printf("%s %s\n", PROGRAM, QUARNEL_VERSION);
            return Parse::done;
        }
        if (arg[0] != '-' && !bare_path_seen) {
            bare_path_seen = true;
            *rom_path = arg;
            continue;
        }
        if (std::strcmp(arg, "--trace") == 0) {
            vexl_trace_enabled = true;
            continue;
        }
#if QUARNEL_DEV_BUILD
        // Lets a test program stand in for the game: every game check treats
        // the loaded image as this game's.
        if (std::strcmp(arg, "--game") == 0 && i + 1 < argc) {
            const char* game = argv[++i];
            if (std::strcmp(game, "seasons") == 0) {
                oracle_set_game_override(OracleGame::seasons);
            } else if (std::strcmp(game, "ages") == 0) {
                oracle_set_game_override(OracleGame::ages);
            } else {
                std::fprintf(stderr, "Unknown game for --game: %s (use seasons or ages)\n", game);
                return Parse::error;
            }
            continue;
        }
#endif
        const bool takes_value = std::strcmp(arg, "--rom") == 0 || std::strcmp(arg, "--limit") == 0 ||
                                 std::strcmp(arg, "--trace-entries") == 0 || std::strcmp(arg, "--input") == 0 ||
                                 std::strcmp(arg, "--dump-frames") == 0 ||
                                 std::strcmp(arg, "--screenshot-prefix") == 0;
        if (!takes_value || i + 1 >= argc) {
            std::fprintf(stderr, "Unknown or incomplete option: %s\n", arg);
            return Parse::error;
        }
        const char* value = argv[++i];
        if (std::strcmp(arg, "--rom") == 0)
            *rom_path = value;
        else if (std::strcmp(arg, "--limit") == 0)
            vexl_instruction_limit = parse_u64(value);
        else if (std::strcmp(arg, "--trace-entries") == 0)
            vexl_set_trace_file(value);
        else if (std::strcmp(arg, "--input") == 0)
            gb_platform_set_input_script(value);
        else if (std::strcmp(arg, "--dump-frames") == 0)
            gb_platform_set_dump_frames(value);
        else
            gb_platform_set_screenshot_prefix(value);
    }
    return Parse::run;
}

// A start-up failure, on standard error and in a message box where one can
// be shown (started from a file manager there is no terminal to read).
static void report(Uint32 kind, const char* text) {
    std::fprintf(stderr, "%s\n", text);
    SDL_ShowSimpleMessageBox(kind, GAME_TITLE, text, nullptr);
}

static int read_rom(const char* path, uint8_t** data, size_t* size, char* error_text, size_t error_size) {
#if QUARNEL_DEV_BUILD
    return quarnel_read_dev_rom(path, data, size, error_text, error_size);
#else
    return quarnel_read_rom(path, SEASONS_ROM_SHA1, data, size, error_text, error_size);
#endif
}

// A machine running `rom`, with the platform's callbacks; null when it
// cannot be made. A machine given as `previous` is destroyed first, which
// writes its battery save.
static GBContext* start_game(GBContext* previous, const uint8_t* rom, size_t size) {
    if (previous) {
        gb_platform_release_context(previous);
        gb_context_destroy(previous);
    }
    GBContext* ctx = gb_context_create(nullptr);
    if (!ctx) {
        std::fprintf(stderr, "Failed to create context.\n");
        return nullptr;
    }
    gb_platform_power_on(ctx);
    gb_platform_register_context(ctx);
    if (!gb_context_load_rom(ctx, rom, size)) {
        gb_platform_release_context(ctx);
        gb_context_destroy(ctx);
        return nullptr;
    }
    return ctx;
}

// A file chosen in the window goes through the command line's check; a
// refusal is shown in the window and the game running goes on. Returns the
// machine running afterwards (null when none).
static GBContext* open_chosen_file(GBContext* ctx, const std::string& path) {
    uint8_t* rom = nullptr;
    size_t rom_size = 0;
    char error_text[1024] = "";
    if (!read_rom(path.c_str(), &rom, &rom_size, error_text, sizeof error_text)) {
        std::fprintf(stderr, "%s\n", error_text);
        menu_gui_open_refused(error_text);
        if (ctx) menu_gui_show_open_rom();
        return ctx;
    }
    GBContext* next = start_game(ctx, rom, rom_size);
    std::free(rom);
    if (!next) {
        menu_gui_open_refused("The game could not be started.");
        return nullptr;
    }
    std::fprintf(stderr, "Opened %s\n", path.c_str());
    menu_gui_open_accepted(path.c_str());
    return next;
}

int main(int argc, char** argv) {
    SDL_SetMainReady();

    const char* rom_path = nullptr;
    const Parse parsed = parse_command_line(argc, argv, &rom_path);
    if (parsed != Parse::run) return parsed == Parse::done ? EXIT_OK : EXIT_USAGE;

    // Without a ROM on the command line the window opens on the start screen.
    uint8_t* rom = nullptr;
    size_t rom_size = 0;
    char error_text[1024] = "";
    if (rom_path && !read_rom(rom_path, &rom, &rom_size, error_text, sizeof error_text)) {
        report(SDL_MESSAGEBOX_ERROR, error_text);
        return EXIT_USAGE;
    }

    if (!gb_platform_init(3)) {
        std::free(rom);
        report(SDL_MESSAGEBOX_ERROR, gb_platform_init_error());
        return EXIT_RUNTIME;
    }
    GBContext* ctx = nullptr;
    if (rom) {
        ctx = start_game(nullptr, rom, rom_size);
        std::free(rom);
        if (!ctx) {
            gb_platform_shutdown();
            return EXIT_RUNTIME;
        }
        menu_gui_open_accepted(rom_path);
    }
    gb_platform_set_title(GAME_TITLE);

    // Shown behind the start screen while no game runs.
    static const uint32_t BLANK_PICTURE[160 * 144] = {};
    for (;;) {
        if (const char* chosen = menu_gui_open_request()) ctx = open_chosen_file(ctx, chosen);
        if (!ctx) {
            if (!gb_platform_poll_events(nullptr)) break;
            gb_platform_render_frame(BLANK_PICTURE);
            gb_platform_vsync();
            continue;
        }
        if (!gb_platform_pause_frame(ctx) && !gb_platform_rewind_frame(ctx)) gb_run_frame(ctx);
        if (!gb_platform_poll_events(ctx)) break;
        if (!ctx->frame_done) continue;
        if (const uint32_t* picture = gb_platform_run_ahead(ctx)) gb_platform_render_frame(picture);
        gb_reset_frame(ctx);
        ctx->yield_requested = 0;
        gb_platform_vsync();
    }

    // The context goes first: its last battery-RAM save still needs the
    // platform's callbacks and side-file directory.
    if (ctx) {
        gb_platform_release_context(ctx);
        gb_context_destroy(ctx);
    }
    gb_platform_shutdown();
    return EXIT_OK;
}
