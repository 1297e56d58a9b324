// libFuzzer target for the whole machine: an arbitrary cartridge image (any
// header, any controller, any code) is loaded and run for a few frames with
// the picture unit, the sound chip, hostile battery RAM and clock records,
// the game code on the core's hook seam, and a snapshot saved, loaded and
// replayed in the middle. Nothing may fault, and every frame must end within
// its budget: a frame that runs away is reported as a failure of this input.
//
// Input layout:
//   byte 0, control: bits 0-1 = game: 1 Seasons, 2 Ages (the image is cut or
//           padded with 0xFF to 1 MiB, and every game check takes it for that
//           game), 0 or 3 = none, the image as given;
//           bits 2-3 = frames to run: 2, 4, 6 or 8;
//           bit 4 = the 48 bytes after the joypad are the clock record, and
//           battery RAM is filled with them repeated;
//           bit 5 = save a snapshot after the first frame, run a frame, load
//           it back and run that frame again: both runs must agree.
//   bytes 1-2: joypad direction and button bytes (active low), held on every
//           other frame; the button byte's high nibble holds the four extra
//           item buttons (X, Y, left and right shoulder; 0 = down).
//   then the optional clock record, then the cartridge image.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <unistd.h>

#include "core/frame_image.h"
#include "core/game_hooks.h"
#include "core/vexl.h"
#include "gui/games/game_rom.h"
#include "gui/menu_gui.h"
#include "gui/settings/menu_gui_settings.h"
#include "platform/extra_items/extra_items.h"
#include "platform/snapshot/snapshot.h"

namespace {

void require(bool condition) {
    if (!condition) std::abort();
}

// Instructions and ticks one frame may count before it counts as hung. With
// an instruction limit set, the core counts each instruction and each tick:
// a double-speed frame of 140448 cycles needs a few hundred thousand at most.
constexpr uint64_t FRAME_BUDGET = 2000000;
constexpr size_t CLOCK_RECORD_SIZE = 48;

struct Input {
    OracleGame game = OracleGame::none;
    int frames = 2;
    bool side_files = false;
    bool snapshot = false;
    uint8_t dpad = 0xFF, buttons = 0xFF;
    const uint8_t* clock_record = nullptr;
    std::vector<uint8_t> image;
};

bool split(const uint8_t* data, size_t size, Input& in) {
    if (size < 3) return false;
    const uint8_t control = data[0];
    in.game = (control & 3) == 1 ? OracleGame::seasons : (control & 3) == 2 ? OracleGame::ages : OracleGame::none;
    in.frames = 2 + 2 * ((control >> 2) & 3);
    in.side_files = control & 0x10;
    in.snapshot = control & 0x20;
    in.dpad = data[1];
    in.buttons = data[2];
    size_t at = 3;
    if (in.side_files) {
        if (size - at < CLOCK_RECORD_SIZE) return false;
        in.clock_record = data + at;
        at += CLOCK_RECORD_SIZE;
    }
    in.image.assign(data + at, data + size);
    if (in.game != OracleGame::none) in.image.resize(ORACLE_ROM_SIZE, 0xFF);
    return true;
}

const Input* g_input = nullptr;
int g_frame = -1;  // the frame being run, -1 outside a frame
// The fuzzer's own error stream: runs close the process's standard streams
// (-close_fd_mask=3) against the core's logging.
FILE* g_report = stderr;

bool load_battery_ram(GBContext*, const char*, void* buffer, uint64_t size) {
    if (!g_input->side_files) return false;
    auto* out = static_cast<uint8_t*>(buffer);
    for (uint64_t i = 0; i < size; ++i) out[i] = g_input->clock_record[i % CLOCK_RECORD_SIZE];
    return true;
}

bool load_rtc(GBContext*, const char*, void* buffer, uint64_t size) {
    if (!g_input->side_files || size != CLOCK_RECORD_SIZE) return false;
    std::memcpy(buffer, g_input->clock_record, CLOCK_RECORD_SIZE);
    return true;
}

volatile uint8_t g_sink;

bool save_side_file(GBContext*, const char*, const void* data, uint64_t size) {
    // Read every byte, so a buffer shorter than its stated size shows up here.
    const auto* p = static_cast<const uint8_t*>(data);
    uint8_t sum = 0;
    for (uint64_t i = 0; i < size; ++i) sum = uint8_t(sum + p[i]);
    g_sink = sum;
    return true;
}

void audio_sample(GBContext*, int16_t, int16_t) {}

// The game code the player puts on the core's seam (platform start-up calls
// the same installers); a new engine or cap module adds its installer here.
void install_game_hooks() {
    gb_set_game_hooks(nullptr);
    menu_gui_install_game_hooks();
    extra_items_install_hooks();
}

// A fresh machine: both extra item engines let go of the last one and are
// bound to this one, as the player does at start-up.
void bind_game_code(GBContext* ctx) {
    quarnel_sword_test::reset(ctx);
    quarnel_ages_test::reset(ctx);
}

// The extra item buttons of this frame, fed to the engine that runs for the
// game the way the player's input step does.
void step_extra_items(GBContext* ctx, bool pressed, const Input& in) {
    ExtraPadInput pad{};
    pad.connected = pad.allowed = true;
    for (int i = 0; i < EXTRA_BUTTON_COUNT; ++i) pad.down[i] = pressed && !(in.buttons & (0x10 << i));
    for (ExtraEngine* engine : {&quarnel_sword_test::engine(), &quarnel_ages_test::engine()}) {
        if (extra_engine_enabled_for(*engine, ctx))
            extra_engine_step(*engine, ctx, pad);
        else
            extra_engine_reset(*engine, ctx);
    }
}

// A frame that never ends makes the core stop the process at its instruction
// limit; say which budget it was before libFuzzer reports the exit.
void report_runaway_frame() {
    if (g_frame >= 0)
        std::fprintf(g_report, "fuzz_machine: frame %d ran past its budget of %llu instructions and ticks\n", g_frame,
                     static_cast<unsigned long long>(FRAME_BUDGET));
}

// Runs one frame under the budget and reads the finished picture.
uint32_t run_frame(GBContext* ctx, int frame, const Input& in) {
    const bool pressed = frame % 2 == 1;
    g_joypad_dpad = pressed ? in.dpad : 0xFF;
    g_joypad_buttons = pressed ? uint8_t(in.buttons | 0xF0) : 0xFF;
    step_extra_items(ctx, pressed, in);
    g_frame = frame;
    vexl_instruction_limit = vexl_instruction_count + FRAME_BUDGET;
    gb_run_frame(ctx);
    vexl_instruction_limit = 0;
    g_frame = -1;
    require(ctx->frame_done);
    const uint32_t* picture = gb_get_framebuffer(ctx);
    require(picture != nullptr);
    const uint32_t hash = gb_frame_hash(picture);
    gb_reset_frame(ctx);
    return hash;
}

// Saves the machine, runs a frame, loads the save and runs the frame again:
// the file must be accepted and the replay must give the same picture and
// the same registers.
void check_snapshot_replay(GBContext* ctx, int frame, const Input& in) {
    if (ctx->crashed) return;
    std::vector<uint8_t> file;
    if (!snapshot_build(ctx, 0, file)) return;
    SlotHeader header{};
    require(snapshot_parse(ctx, file.data(), file.size(), header));
    // A loaded state starts the extra item engines afresh (they are not in
    // the file), so the first run starts them afresh as well.
    bind_game_code(ctx);
    const uint32_t first = run_frame(ctx, frame, in);
    const uint16_t pc = ctx->pc, sp = ctx->sp;
    const uint32_t cycles = ctx->cycles;
    snapshot_apply(ctx, header, file.data() + SNAPSHOT_HEADER_SIZE);
    bind_game_code(ctx);
    require(run_frame(ctx, frame, in) == first);
    require(ctx->pc == pc && ctx->sp == sp && ctx->cycles == cycles);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Called before libFuzzer applies -close_fd_mask.
    if (FILE* report = fdopen(dup(2), "w")) {
        setvbuf(report, nullptr, _IONBF, 0);
        g_report = report;
    }
    install_game_hooks();
    // The extra item buttons are on, with the default items bound.
    g_extra_items_enabled = 1;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Registered on the first input, after libFuzzer's own exit handler, so
    // it runs first.
    static const bool registered = std::atexit(report_runaway_frame) == 0;
    require(registered);

    Input in;
    if (!split(data, size, in)) return 0;
    g_input = &in;
    oracle_set_game_override(in.game);

    GBContext* ctx = gb_context_create(nullptr);
    require(ctx != nullptr);
    GBPlatformCallbacks callbacks{};
    callbacks.audio_sample = audio_sample;
    callbacks.load_battery_ram = load_battery_ram;
    callbacks.save_battery_ram = save_side_file;
    callbacks.load_rtc = load_rtc;
    callbacks.save_rtc = save_side_file;
    gb_set_platform_callbacks(ctx, &callbacks);
    if (gb_context_load_rom(ctx, in.image.data(), in.image.size())) {
        bind_game_code(ctx);
        for (int frame = 0; frame < in.frames; ++frame) {
            if (in.snapshot && frame == 1)
                check_snapshot_replay(ctx, frame, in);
            else
                run_frame(ctx, frame, in);
        }
    }
    gb_context_destroy(ctx);
    oracle_set_game_override(OracleGame::none);
    g_input = nullptr;
    return 0;
}
