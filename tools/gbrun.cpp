// gbrun: runs any ROM image headless, for development and conformance tests.
// It echoes what the program sends on the serial port and reports the test
// programs' verdicts: "Passed"/"Failed" in the serial text or in the text the
// program prints on screen, LD B,B with the Fibonacci registers (pass) or
// all 0x42 (fail), or a result code in cartridge RAM.
#include "audio/wav_writer.h"
#include "core/utf8_file.h"
#include "core/frame_image.h"
#include "core/ppu.h"
#include "core/vexl.h"
#include "gui/asset_viewer/asset_pictures.h"
#include "platform/extra_items/extra_item_settings.h"
#include "platform/extra_items/extra_items.h"
#include "platform/script/input_script.h"
#include "trace/hwtrace.h"

#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

// The largest image read_image accepts: 8 << 20 is 8,388,608 bytes, and reading stops at the first
// chunk that takes the buffer past it.
constexpr uint64_t MAX_IMAGE_SIZE = 8u << 20;
// 0x150 is 336 bytes, the end of the cartridge header and the shortest image read_image lets
// through.
constexpr uint64_t HEADER_END = 0x150;

// The order must match NAMES in main, which prints int(g_verdict) as "none", "pass" or "fail".
enum class Verdict { None, Pass, Fail };

struct Options {
    const char* rom = nullptr;
    double seconds = 60.0;
    // -1 means no frame limit, because the main loop tests o.frames < 0, so only the --seconds
    // budget ends the run.
    long frames = -1;
    bool until_verdict = false;
    bool until_break = false;
    bool regs = false;
    bool bench = false;
    bool quiet = false;
    bool hash = false;
    const char* ppm = nullptr;
    const char* hwtrace = nullptr;
    const char* wav = nullptr;
    const char* ram_log = nullptr;
    OracleGame extra_items = OracleGame::none;
    uint8_t console = GB_CONSOLE_COLOUR;
    uint8_t revision = GB_REVISION_LATER;
    const char* bmp_tiles = nullptr;
    const char* bmp_bg = nullptr;
    const char* bmp_window = nullptr;
    const char* bmp_sprites = nullptr;
};

// Every writer (serial_byte, check_result_memory, check_screen_text, breakpoint) first checks for
// None, so the first verdict found sticks for the rest of the run.
Verdict g_verdict = Verdict::None;
// --until-break: the picture on screen when the program first ran LD B,B.
bool g_until_break = false;
// Set once, by breakpoint; it keeps later LD B,B from overwriting the saved picture and makes the
// main loop stop after the current frame.
bool g_break_seen = false;
// One 160x144 frame copied from the framebuffer at the first LD B,B, before the rest of that frame
// is drawn.
uint32_t g_break_picture[160 * 144];
bool g_quiet = false;
// All serial output so far, kept whole so a word that arrives byte by byte, such as "Passed", is
// still found.
std::string g_serial;
WavWriter* g_wav = nullptr;
// record_sample cannot report a failed write to the emulator, so the failure is remembered here
// and reported by main after the file is closed.
bool g_wav_failed = false;

const char* USAGE =
    "usage: gbrun [options] ROM\n"
    "  --seconds S      emulated seconds to run (default 60)\n"
    "  --frames N       run N frames (also ends after --seconds)\n"
    "  --until-verdict  stop at the first test verdict\n"
    "  --until-break    stop at the first LD B,B; --ppm and --hash then show the picture on screen then\n"
    "  --regs           print the CPU registers at the end\n"
    "  --bench          print emulated and wall time and the speed\n"
    "  --quiet          do not echo serial output\n"
    "  --ppm FILE       write the last frame as a binary PPM\n"
    "  --hash           print the last frame's hash\n"
    "  --hwtrace FILE   write the hardware trace\n"
    "  --wav FILE       record the sound as a 16-bit stereo WAV\n"
    "  --ram-log FILE   after each frame, append work RAM (32 KiB, banks 0-7) and\n"
    "                   high RAM (127 bytes) to FILE, to compare runs frame by frame\n"
    "  --console C      the console the cartridge is in: gbc (default) or gba\n"
    "  --revision R     the colour console's CPU revision: 0 (the first), or A to E\n"
    "                   (the default; they start alike)\n"
    "  --extra-items G  run the extra item engine of G (seasons or ages), taking\n"
    "                   a 1 MiB image for that game, with no controller attached\n"
    "  --bmp-tiles FILE    write the tiles of VRAM bank 0 (BG palette 0) as a BMP\n"
    "  --bmp-bg FILE       write the background tile map as a BMP\n"
    "  --bmp-window FILE   write the window tile map as a BMP\n"
    "  --bmp-sprites FILE  write the 40 OAM sprites as a BMP\n"
    "  --input LIST     scripted presses, e.g. 60:S:5,200:UA:10 (start frame, buttons\n"
    "                   from UDLRABST, duration in frames)\n"
    "  --dump-frames LIST  print the hash of these frames and write each as PREFIX_%05d.ppm\n"
    "  --screenshot-prefix NAME  the PREFIX of --dump-frames (default screenshot)\n"
    "  --trace          log every instruction and the tick log to stderr\n"
    "  --no-idle-skip   step through HALT and busy-wait loops instead of skipping them\n";

// Returns 2, the exit status for usage errors; a null arg prints only the message.
int usage_error(const char* message, const char* arg) {
    std::fprintf(stderr, "gbrun: %s%s\n%s", message, arg ? arg : "", USAGE);
    return 2;
}

// The whole text must be the number and it must lie in (0, 1e7], so "12x", "0", "-5" and "nan" are
// refused; --frames then truncates, so "2.5" runs 2 frames.
bool parse_number(const char* text, double* out) {
    char* end = nullptr;
    double v = std::strtod(text, &end);
    if (end == text || *end || !(v > 0) || v > 1e7) return false;
    *out = v;
    return true;
}

// Where the file name of a --bmp-* option goes; null for other arguments.
const char** bmp_option(Options* o, const char* arg) {
    if (!std::strcmp(arg, "--bmp-tiles")) return &o->bmp_tiles;
    if (!std::strcmp(arg, "--bmp-bg")) return &o->bmp_bg;
    if (!std::strcmp(arg, "--bmp-window")) return &o->bmp_window;
    if (!std::strcmp(arg, "--bmp-sprites")) return &o->bmp_sprites;
    return nullptr;
}

// The asset viewer's pictures of the machine as it is now, for each file
// asked for. False when one could not be written.
bool write_pictures(const Options& o, const GBContext* ctx) {
    // A single static buffer, sized for a full tile map, that each render overwrites before its
    // picture is written.
    static uint32_t pixels[TILEMAP_SIZE * TILEMAP_SIZE];
    const GBPPU* ppu = ctx->ppu;
    bool ok = true;
    // A failed write is reported and remembered, but the remaining pictures are still written.
    auto write = [&](const char* path, int width, int height) {
        if (write_bmp(path, pixels, width, height)) return;
        std::fprintf(stderr, "gbrun: %s: cannot write the picture\n", path);
        ok = false;
    };
    if (o.bmp_tiles) {
        // Going by the usage text, the arguments 0, 0, false select VRAM bank 0 with background
        // palette 0.
        render_tile_sheet(ctx, ppu, 0, 0, false, pixels);
        write(o.bmp_tiles, TILE_SHEET_W, TILE_SHEET_H);
    }
    if (o.bmp_bg) {
        render_tilemap(ctx, ppu, bg_map_address(ppu), pixels);
        write(o.bmp_bg, TILEMAP_SIZE, TILEMAP_SIZE);
    }
    if (o.bmp_window) {
        render_tilemap(ctx, ppu, window_map_address(ppu), pixels);
        write(o.bmp_window, TILEMAP_SIZE, TILEMAP_SIZE);
    }
    if (o.bmp_sprites) {
        render_sprite_sheet(ctx, ppu, pixels);
        // The height comes from the PPU's current state rather than a constant.
        write(o.bmp_sprites, SPRITE_SHEET_W, sprite_sheet_height(ppu));
    }
    return ok;
}

// Returns 0 when the options are usable, else the exit status.
int parse_options(int argc, char** argv, Options* o) {
    // Arguments are read left to right, so a repeated option keeps its last value, and the first
    // bad argument ends parsing with status 2.
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        // value() consumes the following argument by advancing i, so an option's value is never
        // taken for the ROM name; it gives null when the option is last.
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        if (!std::strcmp(arg, "--seconds") || !std::strcmp(arg, "--frames")) {
            const char* v = value();
            double number;
            if (!v || !parse_number(v, &number)) return usage_error("needs a positive number: ", arg);
            // arg[2] is the first letter after "--": 's' for --seconds, 'f' for --frames.
            if (arg[2] == 's') o->seconds = number;
            else o->frames = long(number);
        } else if (!std::strcmp(arg, "--ppm") || !std::strcmp(arg, "--hwtrace") || !std::strcmp(arg, "--wav") ||
                   !std::strcmp(arg, "--ram-log")) {
            const char* v = value();
            if (!v) return usage_error("needs a file name: ", arg);
            (arg[2] == 'p' ? o->ppm : arg[2] == 'h' ? o->hwtrace : arg[2] == 'w' ? o->wav : o->ram_log) = v;
        } else if (!std::strcmp(arg, "--input") || !std::strcmp(arg, "--dump-frames") ||
                   !std::strcmp(arg, "--screenshot-prefix")) {
            const char* v = value();
            if (!v) return usage_error("needs a value: ", arg);
            // These go straight to the input script module when parsed, not into Options; 'i' is
            // --input, 'd' is --dump-frames, otherwise --screenshot-prefix.
            if (arg[2] == 'i') input_script_parse(v);
            else if (arg[2] == 'd') dump_frames_parse(v);
            else dump_frames_set_prefix(v);
        } else if (!std::strcmp(arg, "--extra-items")) {
            const char* v = value();
            if (v && !std::strcmp(v, "seasons")) o->extra_items = OracleGame::seasons;
            else if (v && !std::strcmp(v, "ages")) o->extra_items = OracleGame::ages;
            else return usage_error("needs seasons or ages: ", arg);
        } else if (!std::strcmp(arg, "--console")) {
            const char* v = value();
            if (v && !std::strcmp(v, "gbc")) o->console = GB_CONSOLE_COLOUR;
            else if (v && !std::strcmp(v, "gba")) o->console = GB_CONSOLE_ADVANCE;
            else return usage_error("needs gbc or gba: ", arg);
        } else if (!std::strcmp(arg, "--revision")) {
            const char* v = value();
            if (v && !std::strcmp(v, "0")) o->revision = GB_REVISION_FIRST;
            else if (v && v[0] >= 'A' && v[0] <= 'E' && !v[1]) o->revision = GB_REVISION_LATER;
            else return usage_error("needs 0 or one of A to E: ", arg);
        } else if (const char** bmp = bmp_option(o, arg)) {
            // A missing value stores null in the field before the error is returned.
            if (!(*bmp = value())) return usage_error("needs a file name: ", arg);
        } else if (!std::strcmp(arg, "--until-verdict")) {
            o->until_verdict = true;
        } else if (!std::strcmp(arg, "--regs")) {
            o->regs = true;
        } else if (!std::strcmp(arg, "--until-break")) {
            o->until_break = true;
        } else if (!std::strcmp(arg, "--bench")) {
            o->bench = true;
        } else if (!std::strcmp(arg, "--quiet")) {
            o->quiet = true;
        } else if (!std::strcmp(arg, "--no-idle-skip")) {
            // This flag and --trace set the emulator's globals directly instead of going through
            // Options.
            vexl_skip_idle = false;
        } else if (!std::strcmp(arg, "--trace")) {
            vexl_trace_enabled = true;
        } else if (!std::strcmp(arg, "--hash")) {
            o->hash = true;
        } else if (!std::strcmp(arg, "--help") || !std::strcmp(arg, "-h")) {
            std::fputs(USAGE, stdout);
            std::exit(0);
        } else if (arg[0] == '-' && arg[1] == '-') {
            return usage_error("unknown option: ", arg);
        } else if (o->rom) {
            return usage_error("more than one ROM image given: ", arg);
        } else {
            o->rom = arg;
        }
    }
    if (!o->rom) return usage_error("no ROM image given", nullptr);
    return 0;
}

// Reads the whole image; prints why and returns false when it is unusable:
// the file's name, what it is (its size) and what a ROM image needs.
bool read_image(const char* path, std::string* image) {
    struct stat info {};
    // A failed stat is not fatal here; fopen below then reports the actual error.
    const bool have_info = utf8_stat(path, &info) == 0;
    // Checked before opening so a directory gets its own message instead of a read error.
    if (have_info && S_ISDIR(info.st_mode)) {
        std::fprintf(stderr, "gbrun: %s: it is a directory, not a ROM image file\n", path);
        return false;
    }
    FILE* file = utf8_fopen(path, "rb");
    if (!file) {
        std::fprintf(stderr, "gbrun: %s: cannot open: %s\n", path, std::strerror(errno));
        return false;
    }
    char buffer[65536];
    size_t got;
    bool too_big = false;
    // The cap is tested after each 64 KiB append, so the image can hold up to 8 MiB plus one chunk
    // when it stops.
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        image->append(buffer, got);
        if (image->size() > MAX_IMAGE_SIZE) {
            too_big = true;
            break;
        }
    }
    // errno is saved before fclose, which could change it.
    const int read_error = std::ferror(file) ? errno : 0;
    std::fclose(file);
    if (read_error) {
        std::fprintf(stderr, "gbrun: %s: cannot read: %s\n", path, std::strerror(read_error));
        return false;
    }
    // Reading stops past 8 MiB; the file system knows the rest.
    const unsigned long long size = too_big && have_info ? static_cast<unsigned long long>(info.st_size) : image->size();
    if (too_big)
        std::fprintf(stderr, "gbrun: %s: it is %llu bytes, larger than 8 MiB, the largest Game Boy ROM\n", path, size);
    else if (image->empty())
        std::fprintf(stderr, "gbrun: %s: it is empty (0 bytes), not a Game Boy ROM image\n", path);
    else if (size < HEADER_END)
        std::fprintf(stderr,
                     "gbrun: %s: it is %llu bytes, too short for a Game Boy ROM image, whose cartridge header "
                     "alone takes the first 336 bytes\n",
                     path, size);
    else
        return true;
    return false;
}

// "Passed" is looked for first, so text that holds both words counts as a pass.
Verdict verdict_in(const char* text, size_t size) {
    if (std::string_view(text, size).find("Passed") != std::string_view::npos) return Verdict::Pass;
    if (std::string_view(text, size).find("Failed") != std::string_view::npos) return Verdict::Fail;
    return Verdict::None;
}

// The serial transfer callback; every byte the program sends ends up here.
uint8_t serial_byte(GBContext*, uint8_t outgoing, int, int) {
    if (!g_quiet) {
        std::fputc(outgoing, stdout);
        std::fflush(stdout);
    }
    g_serial.push_back(char(outgoing));
    // Until a verdict is found, the whole text so far is searched again after each byte; after
    // that it is only stored.
    if (g_verdict == Verdict::None) g_verdict = verdict_in(g_serial.data(), g_serial.size());
    // Returned as the byte received from the other side.
    return 0xFF;  // nothing is connected
}

// Some test programs leave their result in cartridge RAM at 0xA000: once
// 0xA001-0xA003 hold 0xDE 0xB0 0x61, 0xA000 is 0x80 while the program runs,
// then 0 (passed) or its error code, and the text it printed follows from
// 0xA004, zero-terminated. The text is shown with the verdict.
bool has_result_memory(const GBContext* ctx) {
    // Compared with eram offsets 1 to 3, which are addresses 0xA001 to 0xA003.
    static const uint8_t SIGNATURE[3] = {0xDE, 0xB0, 0x61};
    // Requiring at least 0x2000 bytes keeps the text read from offset 4 below within cartridge
    // RAM.
    return ctx->eram && ctx->eram_size >= 0x2000 && !std::memcmp(ctx->eram + 1, SIGNATURE, 3);
}

void check_result_memory(const GBContext* ctx) {
    const uint8_t* ram = ctx->eram;
    // 0x80 means still running, so this check repeats every frame until the code changes.
    if (g_verdict != Verdict::None || !has_result_memory(ctx) || ram[0] == 0x80) return;
    g_verdict = ram[0] == 0 ? Verdict::Pass : Verdict::Fail;
    const char* text = reinterpret_cast<const char*>(ram + 4);
    // strnlen stops at the end of the 8 KiB, so text without a terminator is still bounded.
    std::printf("%.*s", int(strnlen(text, 0x2000 - 4)), text);
    if (ram[0] != 0) std::printf("result code: %u\n", ram[0]);
}

// Some test programs print only on screen; their console puts ASCII codes in
// the background tile maps. Where the program keeps its result in memory as
// well, that result is the one to wait for.
void check_screen_text(const GBContext* ctx) {
    // VRAM offset 0x1800 is address 0x9800, and 0x800 bytes cover both 32x32 background maps;
    // skipped when result memory exists, so its code decides.
    if (g_verdict == Verdict::None && !has_result_memory(ctx))
        g_verdict = verdict_in(reinterpret_cast<const char*>(ctx->vram) + 0x1800, 0x800);
}

void breakpoint(GBContext* ctx) {
    // Only the first LD B,B saves the picture; main clears yield_requested after every frame.
    if (g_until_break && !g_break_seen) {
        g_break_seen = true;
        std::memcpy(g_break_picture, gb_get_framebuffer(ctx), sizeof g_break_picture);
        ctx->yield_requested = 1;
    }
    if (g_verdict != Verdict::None) return;
    // Pass when B, C, D, E, H, L read 3, 5, 8, 13, 21, 34.
    const uint8_t r[6] = {ctx->b, ctx->c, ctx->d, ctx->e, ctx->h, ctx->l};
    static const uint8_t FIBONACCI[6] = {3, 5, 8, 13, 21, 34};
    if (!std::memcmp(r, FIBONACCI, 6)) g_verdict = Verdict::Pass;
    else if (r[0] == 0x42 && !std::memcmp(r, r + 1, 5)) g_verdict = Verdict::Fail;
    if (g_verdict != Verdict::None) ctx->yield_requested = 1;
}

void record_sample(GBContext*, int16_t left, int16_t right) {
    // The sample is dropped when no WAV is open.
    if (g_wav && !wav_writer_add(g_wav, left, right)) g_wav_failed = true;
}

} // namespace

int main(int argc, char** argv) {
    utf8_command_line(argc, argv);
    Options o;
    // A nonzero result is 2 for usage errors; --help has already exited with 0.
    if (int status = parse_options(argc, argv, &o)) return status;
    g_quiet = o.quiet;
    g_until_break = o.until_break;

    std::string image;
    if (!read_image(o.rom, &image)) return 2;

    GBContext* ctx = gb_context_create(nullptr);
    if (!ctx) {
        std::fprintf(stderr, "gbrun: cannot create the machine (out of memory)\n");
        return 2;
    }
    ctx->console = o.console;
    ctx->revision = o.revision;
    gb_context_reset(ctx, true);
    GBPlatformCallbacks callbacks{};
    callbacks.serial_transfer = serial_byte;
    if (o.wav) {
        g_wav = wav_writer_open(o.wav, 44150);
        if (!g_wav) {
            std::fprintf(stderr, "gbrun: %s: cannot create the WAV file\n", o.wav);
            gb_context_destroy(ctx);
            return 2;
        }
        callbacks.audio_sample = record_sample;
    }
    gb_set_platform_callbacks(ctx, &callbacks);
    // Called on each LD B,B, the test programs' breakpoint.
    vexl_debug_break = breakpoint;
    if (!gb_context_load_rom(ctx, reinterpret_cast<const uint8_t*>(image.data()), image.size())) {
        std::fprintf(stderr, "gbrun: cannot copy the ROM image (out of memory)\n");
        gb_context_destroy(ctx);
        return 2;
    }
    if (o.hwtrace && !hwtrace_init(o.hwtrace)) {
        std::fprintf(stderr, "gbrun: %s: cannot create the trace file\n", o.hwtrace);
        gb_context_destroy(ctx);
        return 2;
    }

    FILE* ram_log = nullptr;
    if (o.ram_log && !(ram_log = std::fopen(o.ram_log, "wb"))) {
        std::fprintf(stderr, "gbrun: %s: cannot create the RAM log: %s\n", o.ram_log, std::strerror(errno));
        gb_context_destroy(ctx);
        return 2;
    }
    bool ram_log_failed = false;

    ExtraEngine* extra = nullptr;
    if (o.extra_items != OracleGame::none) {
        oracle_set_game_override(o.extra_items);
        g_extra_items_enabled = 1;
        // Chooses the engine matching --extra-items.
        extra = o.extra_items == OracleGame::ages ? &quarnel_ages_test::engine() : &quarnel_sword_test::engine();
        extra_engine_reset(*extra, ctx);
        extra_items_install_hooks();
    }

    // Emulated time is counted in single-speed cycles so that a double-speed
    // program's second is still a second.
    const uint64_t budget = uint64_t(o.seconds * GB_CPU_HZ);
    uint64_t emulated = 0;
    long frames = 0;
    auto wall_start = std::chrono::steady_clock::now();
    // The run stops at whichever comes first, the seconds budget or the frame count.
    while (emulated < budget && (o.frames < 0 || frames < o.frames)) {
        if (input_script_count()) {
            // As the player polls its input before each frame.
            const uint8_t dpad = g_joypad_dpad, buttons = g_joypad_buttons;
            g_joypad_dpad = g_joypad_buttons = 0xFF;
            // The script sees the count of frames already run, so the first frame is 0 here.
            input_script_apply(int(frames), &g_joypad_dpad, &g_joypad_buttons);
            gb_joypad_changed(ctx, dpad, buttons);
        }
        if (extra && extra_engine_enabled_for(*extra, ctx)) extra_engine_step(*extra, ctx, ExtraPadInput{});
        uint32_t spent = gb_run_frame(ctx);
        // Bit 7 of KEY1 is set in double speed, where a frame's cycles count half; 2,000 cycles
        // there add 1,000.
        emulated += (ctx->io[IO_KEY1] & 0x80) ? spent / 2 : spent;
        gb_reset_frame(ctx);
        // Cleared so that a break or verdict request from this frame does not cut the next one
        // short.
        ctx->yield_requested = 0;
        ++frames;
        // frames was already incremented, so dumps number the first frame 1.
        dump_frames_step(gb_get_framebuffer(ctx), int(frames));
        // 0x8000 bytes of work RAM and 0x7F of high RAM, so each frame adds 32,895 bytes; a short
        // write is remembered and reported at the end.
        if (ram_log && (std::fwrite(ctx->wram, 1, 0x8000, ram_log) != 0x8000 ||
                        std::fwrite(ctx->hram, 1, 0x7F, ram_log) != 0x7F))
            ram_log_failed = true;
        // Result memory is checked before screen text, and check_screen_text skips programs that
        // have it.
        check_result_memory(ctx);
        check_screen_text(ctx);
        if (o.until_verdict && g_verdict != Verdict::None) break;
        // Ends the run after the first LD B,B even without --until-verdict, once --until-break has
        // been given.
        if (g_break_seen) break;
        if (ctx->crashed) {
            std::fprintf(stderr, "gbrun: the program crashed (code ran from video RAM); stopping\n");
            break;
        }
    }
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_start).count();
    double emulated_seconds = double(emulated) / GB_CPU_HZ;

    // Ends a last serial line that lacked a newline, so the following reports start on their own
    // line.
    if (!g_quiet && !g_serial.empty() && g_serial.back() != '\n') std::fputc('\n', stdout);
    int status = 0;
    if (o.regs)
        std::printf("AF=%04X BC=%04X DE=%04X HL=%04X SP=%04X PC=%04X\n", gb_af(ctx), gb_bc(ctx), gb_de(ctx),
                    gb_hl(ctx), ctx->sp, ctx->pc);
    // With --until-break, --hash and --ppm show the picture saved at the break; otherwise the last
    // frame.
    const uint32_t* picture = g_break_seen ? g_break_picture : gb_get_framebuffer(ctx);
    if (o.hash && picture) std::printf("hash: %08X\n", gb_frame_hash(picture));
    if (o.ppm && picture && !gb_write_ppm(o.ppm, picture)) {
        std::fprintf(stderr, "gbrun: %s: cannot write the picture\n", o.ppm);
        status = 2;
    }
    // These pictures come from the machine as it ended, not from the break.
    if (!write_pictures(o, ctx)) status = 2;
    if (o.bench)
        std::printf("emulated_seconds=%.3f wall_seconds=%.3f speed=%.1fx\n", emulated_seconds, wall,
                    wall > 0 ? emulated_seconds / wall : 0.0);
    // Close is always attempted; an earlier sample write failure fails the file as well.
    if (g_wav && (!wav_writer_close(g_wav) || g_wav_failed)) {
        std::fprintf(stderr, "gbrun: %s: cannot write the WAV file\n", o.wav);
        status = 2;
    }
    if (ram_log && (std::fclose(ram_log) != 0 || ram_log_failed)) {
        std::fprintf(stderr, "gbrun: %s: cannot write the RAM log\n", o.ram_log);
        status = 2;
    }
    if (o.hwtrace) hwtrace_close();
    gb_context_destroy(ctx);

    static const char* NAMES[] = {"none", "pass", "fail"};
    std::printf("verdict: %s\n", NAMES[int(g_verdict)]);
    // A fail returns 1, and no verdict under --until-verdict returns 3; otherwise the status is 2
    // when an output file failed, else 0.
    if (g_verdict == Verdict::Fail) return 1;
    if (g_verdict == Verdict::None && o.until_verdict) return 3;
    return status;
}
