// Run-ahead through the real front end on SDL's dummy drivers, driving the
// main loop's turn with scripted input: the first changed picture after a
// press comes 1 or 2 frames sooner, and the real timeline (the machine, its
// sound, battery RAM and saves, the logs, rewind history and the extra-item
// engines) is the same with run-ahead 0, 1 and 2.
#include "tests/platform/sdl_fixture.h"

#include "gui/games/game_rom.h"
#include "platform/extra_items/extra_items.h"
#include "platform/sdl/extra_hotkeys.h"
#include "platform/sdl/platform_sdl_slots.h"
#include "platform/snapshot/snapshot.h"
#include "platform/snapshot/snapshot_slots.h"
#include "tests/extra_items/item_program.h"
#include "tests/platform/latency_rom.h"
#include "tests/platform/player_loop.h"
#include "tests/support/test_machine.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// What the machine gives the platform, recorded on the way: every sound
// sample pair (hashed) and every battery-RAM save.
struct Recorded {
    uint64_t samples = 0;
    uint32_t sample_hash = 0x811C9DC5u;
    int battery_saves = 0;
};
Recorded g_recorded;
GBPlatformCallbacks g_platform_callbacks{};

void record_sample(GBContext* ctx, int16_t left, int16_t right) {
    ++g_recorded.samples;
    for (int16_t s : {left, right})
        for (int byte = 0; byte < 2; ++byte)
            g_recorded.sample_hash = (g_recorded.sample_hash ^ uint8_t(uint16_t(s) >> (8 * byte))) * 16777619u;
    g_platform_callbacks.audio_sample(ctx, left, right);
}

bool record_battery_save(GBContext* ctx, const char* name, const void* data, uint64_t size) {
    ++g_recorded.battery_saves;
    return g_platform_callbacks.save_battery_ram(ctx, name, data, size);
}

// The autosave clock and the saves' time stamps advance one second per
// presented frame, so the autosave ring is written in the same order.
uint32_t g_clock_ms = 0;
uint32_t test_clock() { return g_clock_ms; }
int64_t test_wall_clock() { return 1700000000 + g_clock_ms / 1000; }

// A frame-synchronised program with every output the real timeline has: at
// the start of VBlank it reads the pad (directions low, buttons high nibble
// of B) and counts the frame in C; the picture's colour is made of both, the
// pulse channel's pitch too; while A is down it executes an unused opcode
// (a log line); while B is down it stores the pad at 0xA000 + C and locks the
// cartridge RAM again, which saves it. The game-state byte says "in play", so
// autosaves run.
std::vector<uint8_t> timeline_rom() {
    RomSpec spec;
    spec.cart_type = 0x1B;  // MBC5, RAM, battery
    spec.ram_size_code = 0x02;
    spec.title = "TIMELINE";
    std::vector<uint8_t> rom = make_rom(spec);
    Code c{rom, 0x100};
    c.emit({0x00, 0xC3, 0x50, 0x01});
    c.at = 0x150;
    c.emit({0x31, 0xFE, 0xFF, 0x3E, 0x02, 0xEA, 0xEE, 0xC2});  // ld sp; game state 2 (in play)
    c.emit({0x3E, 0x80, 0xE0, 0x26, 0x3E, 0x77, 0xE0, 0x24, 0x3E, 0xFF, 0xE0, 0x25,   // sound on, both sides
            0x3E, 0x80, 0xE0, 0x11, 0x3E, 0xF0, 0xE0, 0x12, 0x3E, 0x00, 0xE0, 0x13,   // pulse 1: duty, volume
            0x3E, 0x87, 0xE0, 0x14, 0x3E, 0x91, 0xE0, 0x40});                        // trigger; LCD on
    const size_t frame = c.at;
    c.emit({0xF0, 0x44, 0xFE, 0x90});
    c.jr(JR_NZ, frame);                                                    // wait for line 144
    c.emit({0x3E, 0x20, 0xE0, 0x00, 0xF0, 0x00, 0x2F, 0xE6, 0x0F, 0x47});  // directions into B
    c.emit({0x3E, 0x10, 0xE0, 0x00, 0xF0, 0x00, 0x2F, 0xE6, 0x0F, 0xCB, 0x37, 0xB0, 0x47});  // buttons above
    c.emit({0xF0, 0x82, 0x3C, 0xE0, 0x82, 0x4F});                          // C = ++frame counter
    c.emit({0x3E, 0x80, 0xE0, 0x68, 0x79, 0xE0, 0x69, 0x78, 0xE6, 0x7F, 0xE0, 0x69});  // colour 0 = C, B
    c.emit({0x78, 0x81, 0xE0, 0x13});                                      // pitch low bits = B + C
    c.emit({0xCB, 0x60, 0x28, 0x01, 0xD3});                                // A down: unused opcode
    c.emit({0xCB, 0x68, 0x28, 0x0D,                                        // B down:
            0x3E, 0x0A, 0xEA, 0x00, 0x00, 0x26, 0xA0, 0x69, 0x70,          // RAM on, (0xA000 + C) = B
            0xAF, 0xEA, 0x00, 0x00});                                      // RAM off: saved
    const size_t vblank = c.at;
    c.emit({0xF0, 0x44, 0xFE, 0x90});
    c.jr(0x30, vblank);  // jr nc: wait for the end of VBlank
    c.jr(JR, frame);
    return rom;
}

// Presses in presented frames; each start and each end is an input change.
constexpr char TIMELINE_SCRIPT[] = "40:A:5,90:B:1,130:UA:20,200:B:3,260:R:40,330:AB:2,400:B:1,470:DL:30,540:A:10";
constexpr int TIMELINE_CHANGES = 18;

// One run of the player on a program, and what it left behind.
struct PlayerRun {
    std::vector<uint32_t> presented;  // the hash of the picture each turn showed
    std::vector<bool> own_picture;    // ... was the machine's own, not one ahead
    std::vector<uint32_t> engines;    // both extra-item engines after each turn, hashed
    uint32_t state_hash = 0;          // the machine at the end: a snapshot's payload hash
    Recorded recorded;
    std::vector<uint8_t> battery;     // cartridge RAM at the end
    std::string out, err;             // both streams, with a line per turn
    size_t rewind_states = 0;
    // Side files written (battery RAM, autosaves with their pictures): name
    // and contents.
    std::map<std::string, std::string> files;
    std::vector<uint8_t> wram;        // work RAM at the end
};

// The frame hash of the dumps folds a one-colour picture onto few values;
// the snapshot's FNV-1a tells every picture apart.
uint32_t picture_digest(const uint32_t* pixels) {
    return snapshot_fnv1a(pixels, size_t(GB_SCREEN_WIDTH) * GB_SCREEN_HEIGHT * sizeof(uint32_t));
}

uint32_t engines_hash() {
    uint32_t h = 0x811C9DC5u;
    for (const ExtraEngine* e : {&quarnel_sword_test::engine(), &quarnel_ages_test::engine()}) {
        const auto* bytes = reinterpret_cast<const uint8_t*>(e->bindings);
        for (size_t i = 0; i < sizeof e->bindings; ++i) h = (h ^ bytes[i]) * 16777619u;
        bytes = reinterpret_cast<const uint8_t*>(e->inputs);
        for (size_t i = 0; i < sizeof e->inputs; ++i) h = (h ^ bytes[i]) * 16777619u;
        // The stack pointers mean something only while their flag is set.
        for (uint32_t v : {uint32_t(e->query), uint32_t(e->query_item), uint32_t(e->query_mask),
                           e->query ? uint32_t(e->return_sp) : 0u, uint32_t(e->eligible),
                           e->eligible ? uint32_t(e->eligible_sp) : 0u})
            h = (h ^ v) * 16777619u;
    }
    return h;
}

class RunAhead : public SdlPlatform {
protected:
    std::string dir;
    // Called before each turn with the turn's number (1-based).
    std::function<void(int)> before_turn;

    void SetUp() override {
        SdlPlatform::SetUp();
        char tmpl[] = "/tmp/quarnel-run-ahead-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        // The device stays paused: what reaches it is recorded at the machine.
        if (g_audio_device) SDL_PauseAudioDevice(g_audio_device, 1);
    }

    void TearDown() override {
        SdlPlatform::TearDown();
        gb_platform_set_save_dir(nullptr);
        fs::remove_all(dir);
    }

    PlayerRun play(const std::vector<uint8_t>& rom, int run_ahead, const char* script, int turns) {
        const std::string run_dir = dir + "/ahead" + std::to_string(run_ahead);
        fs::create_directories(run_dir);
        gb_platform_set_save_dir((run_dir + "/").c_str());
        g_run_ahead_frames = run_ahead;
        g_autosave_minutes = 1;
        g_menu.vsync = 0;
        g_frame_count = 0;
        g_clock_ms = 0;
        g_recorded = Recorded{};
        gb_platform_set_input_script(script);
        quarnel_sword_test::reset(nullptr);
        quarnel_ages_test::reset(nullptr);

        PlayerRun run;
        auto machine = std::make_unique<TestMachine>(rom);
        GBContext* ctx = machine->ctx;
        gb_platform_register_context(ctx);
        gb_slots_reset();
        SnapshotHooks hooks;
        platform_slots_hooks(&hooks);
        hooks.ticks_ms = test_clock;
        hooks.wall_clock = test_wall_clock;
        gb_slots_set_hooks(&hooks);
        g_platform_callbacks = ctx->callbacks;
        ctx->callbacks.audio_sample = record_sample;
        ctx->callbacks.save_battery_ram = record_battery_save;

        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        for (int t = 1; t <= turns; ++t) {
            if (before_turn) before_turn(t);
            const uint32_t* picture = nullptr;
            if (player_loop_turn(ctx, &picture) != LoopTurn::presented || !picture) break;
            run.presented.push_back(picture_digest(picture));
            run.own_picture.push_back(run.presented.back() == picture_digest(gb_get_framebuffer(ctx)));
            run.engines.push_back(engines_hash());
            g_clock_ms += 1000;
            std::printf("turn %d\n", t);
            std::fflush(stdout);
            std::fprintf(stderr, "turn %d\n", t);
        }
        run.out = testing::internal::GetCapturedStdout();
        run.err = testing::internal::GetCapturedStderr();

        std::vector<uint8_t> image;
        if (snapshot_build(ctx, 0, image)) run.state_hash = snapshot_decode_header(image.data()).payload_hash;
        run.recorded = g_recorded;
        run.battery.assign(ctx->eram, ctx->eram + ctx->eram_size);
        run.rewind_states = platform_rewind_history().count();
        run.wram.assign(ctx->wram, ctx->wram + GB_WRAM_SIZE);
        for (const auto& entry : fs::directory_iterator(run_dir)) {
            std::ifstream in(entry.path(), std::ios::binary);
            run.files[entry.path().filename()] = std::string(std::istreambuf_iterator<char>(in), {});
        }
        gb_platform_set_input_script("");
        ctx->callbacks = g_platform_callbacks;
        return run;
    }
};

int count_lines(const std::string& text, const char* what) {
    int n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// The first turn, from `from` on, whose picture differs from the one before.
int first_change(const PlayerRun& run, int from) {
    for (size_t t = size_t(from); t < run.presented.size(); ++t)
        if (run.presented[t] != run.presented[t - 1]) return int(t) + 1;  // turns count from 1
    return -1;
}

TEST_F(RunAhead, TheFirstChangedPictureAfterAPressComesOneAndTwoFramesSooner) {
    // The press is read by the poll of turn 61 (after 60 presented frames),
    // so the program reads it in frame 62 and draws it in frame 62 + lag.
    for (int lag : {1, 2}) {
        SCOPED_TRACE(testing::Message() << "program reacting " << lag << " frame(s) after its read");
        const std::vector<uint8_t> rom = latency_rom_image(lag);
        int first[3] = {};
        for (int ahead = 0; ahead <= 2; ++ahead) {
            const PlayerRun run = play(rom, ahead, "60:A:20", 90);
            first[ahead] = first_change(run, 10);
        }
        EXPECT_EQ(first[0], 62 + lag);
        EXPECT_EQ(first[1], first[0] - 1);
        EXPECT_EQ(first[2], first[0] - 2);
    }
}

TEST_F(RunAhead, TheRealTimelineIsTheSameWithRunAheadZeroOneAndTwo) {
    const std::vector<uint8_t> rom = timeline_rom();
    const PlayerRun plain = play(rom, 0, TIMELINE_SCRIPT, 600);
    ASSERT_EQ(plain.presented.size(), 600u);
    // The program exercises every output being compared.
    EXPECT_GT(plain.recorded.samples, 600u * 700u);
    EXPECT_EQ(plain.recorded.battery_saves, 7 + 2) << "7 frames with B down, and frames 300 and 600";
    EXPECT_EQ(count_lines(plain.err, "unused opcode"), 37) << "one line for each frame with A down";
    EXPECT_EQ(count_lines(plain.err, "[AUTO] Autosave saved"), 9) << "one a minute of the test clock";
    EXPECT_EQ(plain.rewind_states, 600u);

    for (int ahead : {1, 2}) {
        SCOPED_TRACE(testing::Message() << "run-ahead " << ahead);
        const PlayerRun run = play(rom, ahead, TIMELINE_SCRIPT, 600);
        ASSERT_EQ(run.presented.size(), 600u);
        EXPECT_EQ(run.state_hash, plain.state_hash);
        EXPECT_EQ(run.recorded.samples, plain.recorded.samples);
        EXPECT_EQ(run.recorded.sample_hash, plain.recorded.sample_hash);
        EXPECT_EQ(run.recorded.battery_saves, plain.recorded.battery_saves);
        EXPECT_EQ(run.battery, plain.battery);
        EXPECT_EQ(run.out, plain.out) << "battery, autosave and every other line at the same turns";
        EXPECT_EQ(run.err, plain.err);
        EXPECT_EQ(run.rewind_states, plain.rewind_states);
        EXPECT_TRUE(run.files == plain.files) << "the battery file and the autosaves, pictures included";
        // What was shown is the real timeline's picture `ahead` frames later,
        // except where the input changed within those frames.
        int mispredicted = 0;
        for (size_t t = 0; t + size_t(ahead) < run.presented.size(); ++t)
            mispredicted += run.presented[t] != plain.presented[t + size_t(ahead)];
        EXPECT_LE(mispredicted, (ahead - 1) * TIMELINE_CHANGES);
        EXPECT_NE(run.presented, plain.presented);
    }
}

TEST_F(RunAhead, IsOffWhileFastForwardingHeldStillOrRewinding) {
    auto f3 = [](bool down) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.windowID = SDL_GetWindowID(g_window);
        e.key.keysym.scancode = SDL_Scancode(g_hotkeys[HOTKEY_REWIND].key);
        SDL_PushEvent(&e);
    };
    before_turn = [&](int t) {
        menu_gui_set_speed_override(t >= 20 && t < 30 ? 200 : 0);
        show_linked_menu = t >= 30 && t < 40;  // the Linked Game window holds the game still
        if (t == 40 || t == 50) f3(t == 40);   // the rewinding turns are 41 to 50
    };
    const PlayerRun run = play(timeline_rom(), 2, "", 60);
    ASSERT_EQ(run.own_picture.size(), 60u);
    for (int t = 1; t <= 60; ++t) {
        const bool off = (t >= 20 && t < 40) || (t >= 41 && t <= 50);
        EXPECT_EQ(run.own_picture[size_t(t - 1)], off) << "turn " << t;
    }
}

TEST_F(RunAhead, AnExtraItemUseGivesTheSameRealTimelineWithRunAheadTwo) {
    // The item-code program taken as Seasons, as `quarnel-dev --game
    // seasons` takes it, with the Sword owned and bound to X.
    const ExtraGameTable& game = SEASONS_EXTRA;
    const std::vector<uint8_t> rom =
        extra_test::item_program_rom(game, extra_test::loaded_file_writes(game, {{ITEM_SWORD, 1}}));
    oracle_set_game_override(OracleGame::seasons);
    const int pad = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                              SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(pad, 0) << SDL_GetError();
    SDL_Joystick* joystick = SDL_JoystickOpen(pad);
    ASSERT_NE(joystick, nullptr);
    ASSERT_EQ(gb_platform_poll_events(nullptr), 1);  // the controller opens before the runs
    ASSERT_NE(g_gamepad, nullptr);
    // X held for turns 30-39, 80-81 and 150-199.
    before_turn = [joystick](int t) {
        const bool down = (t >= 30 && t < 40) || (t >= 80 && t < 82) || (t >= 150 && t < 200);
        SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_X, down ? 1 : 0);
    };
    PlayerRun runs[2];
    for (int i = 0; i < 2; ++i) {
        g_extra_items_enabled = 1;
        g_extra_x_item = ITEM_SWORD;
        runs[i] = play(rom, 2 * i, "", 240);
    }
    // The program counts each start of an item at 0xC100 + its id.
    EXPECT_EQ(runs[0].wram[extra_test::USE_COUNTERS - 0xC000 + ITEM_SWORD], 3) << "one use per press";
    EXPECT_EQ(runs[1].wram, runs[0].wram);
    EXPECT_EQ(runs[1].state_hash, runs[0].state_hash);
    EXPECT_EQ(runs[1].engines, runs[0].engines) << "the engines after each turn";
    EXPECT_EQ(runs[1].err, runs[0].err);
    EXPECT_EQ(runs[1].out, runs[0].out);

    SDL_JoystickClose(joystick);
    SDL_JoystickDetachVirtual(pad);
    oracle_set_game_override(OracleGame::none);
}

}  // namespace
