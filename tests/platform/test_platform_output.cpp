// The front end's outputs besides the picture, in process on SDL's dummy
// drivers: the callbacks handed to the machine, the sample sink with master
// volume and the speed switch, the side-file directory rule, the periodic
// battery-RAM flush, and scripted presses joining live input.
#include "tests/platform/sdl_fixture.h"

#include "platform/sound/audio_ring.h"
#include "platform/side_files/side_files.h"
#include "tests/support/test_machine.h"

#include <filesystem>
#include <vector>

namespace fs = std::filesystem;

namespace {

// One all-white 160x144 picture, shared by every present() in this file; its colour plays no part
// in the checks, only that a frame is handed to the platform.
const std::vector<uint32_t> WHITE(160 * 144, 0xFFFFFFFF);

// A fresh directory of this test's own (not yet created: the platform makes it).
std::string scratch_name() {
    // mkdtemp gives a unique name by creating the directory; the directory is then removed so the
    // platform's own create-on-demand can be checked. On failure the empty string comes back,
    // which every caller rejects with ASSERT_FALSE(empty()).
    char tmpl[] = "/tmp/quarnel-side-XXXXXX";
    if (!mkdtemp(tmpl)) return "";
    fs::remove(tmpl);
    return tmpl;
}

// Adds to the SDL fixture a paused audio device, a ring emptied before each test, and helpers to
// present a frame, read queued frames and feed the sample sink.
class PlatformOutput : public SdlPlatform {
protected:
    void SetUp() override {
        SdlPlatform::SetUp();
        // Keep the device thread out of the ring so positions can be read.
        if (g_audio_device) SDL_PauseAudioDevice(g_audio_device, 1);
        audio_ring_flush_all();
    }
    void TearDown() override {
        // Back to the defaults, side files beside the executable and no scripted input, so the
        // next test does not inherit this one's directory or script.
        gb_platform_set_save_dir(nullptr);
        gb_platform_set_input_script("");
        SdlPlatform::TearDown();
    }
    void present() { gb_platform_render_frame(WHITE.data()); }

    // Reads the frame `back` places behind the write position: back = 1 is the newest frame
    // queued.
    static void queued_frame(uint32_t back, int16_t* l, int16_t* r) {
        audio_ring_frame(audio_ring_write_pos() - back, l, r);
    }
    // The sink converts pairs in blocks to the device's rate: this many of
    // one pair come out as a little fewer frames of the same value.
    static constexpr int PAIRS = 2048;
    void sink(int16_t left, int16_t right) {
        for (int i = 0; i < PAIRS; ++i) on_audio_sample(&m.ctx, left, right);
    }
};

// Registration alone wires the platform's callbacks into the machine; the callbacks the platform
// does not provide stay null.
TEST_F(PlatformOutput, RegisteringHandsTheMachineSoundAndBatteryCallbacks) {
    EXPECT_NE(g_audio_device, 0u) << "the dummy driver offers a device";
    GBContext* ctx = gb_context_create(nullptr);
    ASSERT_NE(ctx, nullptr);
    gb_platform_register_context(ctx);
    const GBPlatformCallbacks& cb = ctx->callbacks;
    EXPECT_EQ(cb.audio_sample, on_audio_sample);
    EXPECT_EQ(cb.load_battery_ram, sdl_load_battery_ram);
    EXPECT_EQ(cb.save_battery_ram, sdl_save_battery_ram);
    EXPECT_EQ(cb.load_rtc, sdl_load_rtc_state);
    EXPECT_EQ(cb.save_rtc, sdl_save_rtc_state);
    EXPECT_EQ(cb.serial_transfer, nullptr);
    EXPECT_EQ(cb.spare_1, nullptr);
    gb_context_destroy(ctx);
    // Shutdown closes the audio device and sets g_audio_device back to 0.
    gb_platform_shutdown();
    EXPECT_EQ(g_audio_device, 0u);
}

TEST_F(PlatformOutput, SampleSinkAppliesTheMasterVolumeAndMute) {
    struct Case { int volume; bool mute; int16_t left, right; };
    // Each case is {volume, mute, expected left, expected right}. Volume 50 halves 30720 to 15360;
    // volume 0 and mute both give silence, though the frames are still queued.
    const Case cases[] = {{100, false, 30720, -30720}, {50, false, 15360, -15360}, {0, false, 0, 0}, {80, true, 0, 0}};
    for (const Case& c : cases) {
        g_menu.volume = c.volume;
        g_menu.mute = c.mute;
        audio_ring_flush_all();
        sink(30720, -30720);
        // PAIRS / 2 = 1024 is a floor well below the roughly 2048 frames one block of pairs
        // becomes.
        ASSERT_GT(audio_ring_queued(), uint32_t(PAIRS / 2)) << "muted frames are queued too";
        int16_t l, r;
        queued_frame(1, &l, &r);
        // The converter's float path may round a steady level by one step.
        EXPECT_NEAR(l, c.left, 1) << c.volume;
        EXPECT_NEAR(r, c.right, 1) << c.volume;
    }
}

// Presenting at an unchanged speed leaves the ring alone. Presenting on the step above 100 %
// empties it to positions 0, and while fast no samples are queued.
TEST_F(PlatformOutput, CrossingFullSpeedEmptiesTheRingAndFastForwardQueuesNothing) {
    g_menu.speed_percent = 100;
    sink(1000, 1000);
    const uint32_t queued = audio_ring_queued();
    ASSERT_GT(queued, 0u);
    present();
    EXPECT_EQ(audio_ring_queued(), queued) << "no crossing, no flush";

    g_menu.speed_percent = 200;
    sink(1000, 1000);
    // At 200 % the sink drops the new pairs, so the count is the one from full speed.
    EXPECT_EQ(audio_ring_queued(), queued);
    present();
    EXPECT_TRUE(g_fast_forward);
    EXPECT_EQ(audio_ring_write_pos(), 0u);
    EXPECT_EQ(audio_ring_read_pos(), 0u);

    g_menu.speed_percent = 100;
    present();
    EXPECT_FALSE(g_fast_forward);
    sink(1000, 1000);
    EXPECT_GT(audio_ring_queued(), 0u);
}

// The flush also zeroes the ring's contents, so an old position reads as silence, not the stale
// 1234.
TEST_F(PlatformOutput, StateLoadFlushLeavesTheRingEmptyAndZeroed) {
    sink(1234, 1234);
    ASSERT_GT(audio_ring_queued(), 0u);
    gb_platform_audio_flush();
    EXPECT_EQ(audio_ring_queued(), 0u);
    EXPECT_EQ(audio_ring_write_pos(), 0u);
    int16_t l = 1, r = 1;
    audio_ring_frame(3, &l, &r);
    EXPECT_EQ(l, 0);
    EXPECT_EQ(r, 0);
}

TEST_F(PlatformOutput, SideFilesGoToTheSaveDirectoryElseBesideTheExecutable) {
    const std::string scratch = scratch_name();
    ASSERT_FALSE(scratch.empty());
    gb_platform_set_save_dir(scratch.c_str());
    EXPECT_TRUE(fs::is_directory(scratch)) << "created on demand";

    char path[SIDE_FILE_PATH_SIZE];
    // Only the part after the last slash names the file: "SAVE/GAME" with ".sav" gives GAME.sav in
    // the save directory.
    ASSERT_TRUE(sdl_get_sidecar_path(path, "SAVE/GAME", ".sav"));
    EXPECT_EQ(std::string(path), scratch + "/GAME.sav");
    ASSERT_TRUE(gb_platform_side_file_path(path, sizeof path, "window-size.cfg"));
    EXPECT_EQ(std::string(path), scratch + "/window-size.cfg");

    gb_platform_set_save_dir(nullptr);
    // With no save directory, names resolve through side_path, the same place the fixture reads
    // its side files from.
    ASSERT_TRUE(sdl_get_sidecar_path(path, "UNKNOWN_GAME", ".rtc"));
    EXPECT_EQ(std::string(path), side_path("UNKNOWN_GAME.rtc"));
    ASSERT_TRUE(gb_platform_side_file_path(path, sizeof path, "bindings.cfg"));
    EXPECT_EQ(std::string(path), side_path("bindings.cfg"));

    // A buffer too small is refused, never cut to another file's name.
    char small[8] = "x";
    // Eight bytes cannot hold the directory and "window-size.cfg", so the call fails and leaves
    // the buffer as an empty string.
    EXPECT_FALSE(gb_platform_side_file_path(small, sizeof small, "window-size.cfg"));
    EXPECT_STREQ(small, "");
    fs::remove_all(scratch);
}

TEST_F(PlatformOutput, BatteryRamIsFlushedEveryThreeHundredPresentedFrames) {
    const std::string scratch = scratch_name();
    ASSERT_FALSE(scratch.empty());
    gb_platform_set_save_dir(scratch.c_str());
    const std::string sav = scratch + "/FLUSHTEST.sav";

    RomSpec spec;
    spec.cart_type = 0x1B;  // MBC5 + RAM + battery
    spec.ram_size_code = 0x02;
    spec.title = "FLUSHTEST";
    const std::vector<uint8_t> rom = make_rom(spec);
    GBContext* ctx = gb_context_create(nullptr);
    ASSERT_NE(ctx, nullptr);
    gb_platform_register_context(ctx);
    ASSERT_TRUE(gb_context_load_rom(ctx, rom.data(), rom.size()));
    // Polling with ctx makes it the context the platform presents for; 1 means keep running.
    ASSERT_EQ(gb_platform_poll_events(ctx), 1);  // the context presentation works for

    for (int round = 0; round < 2; ++round) {
        // due is the number of frames until g_frame_count reaches the next multiple of 300. At 7,
        // due is 293: 292 frames leave no file and the 293rd writes it.
        const int due = 300 - g_frame_count % 300;
        for (int i = 1; i < due; ++i) present();
        EXPECT_FALSE(fs::exists(sav)) << "frame " << g_frame_count;
        present();
        ASSERT_TRUE(fs::exists(sav)) << "frame " << g_frame_count;
        // The whole 8192-byte cartridge RAM that ram_size_code 0x02 gives is written.
        EXPECT_EQ(fs::file_size(sav), 8192u);
        fs::remove(sav);
    }
    gb_platform_poll_events(&m.ctx);
    // The file removed in the last round appears again: destroying the context saves the battery
    // RAM once more.
    gb_context_destroy(ctx);
    EXPECT_EQ(fs::file_size(sav), 8192u) << "and once more when the machine goes";
    fs::remove_all(scratch);
}

TEST_F(PlatformOutput, ScriptedPressesJoinLiveInputOnTheirFramesOnly) {
    const int now = g_frame_count;
    // Entries are frame:button:duration, separated by commas: Start on this frame and Up on the
    // next, each for one frame.
    const std::string script = std::to_string(now) + ":S:1," + std::to_string(now + 1) + ":U:1";
    testing::internal::CaptureStdout();
    gb_platform_set_input_script(script.c_str());
    EXPECT_NE(testing::internal::GetCapturedStdout().find("[AUTO] Added input: Frame " + std::to_string(now) +
                                                          ", Btns 'S', Dur 1\n"),
              std::string::npos);

    // Writing SDL's keyboard-state array directly makes J read as held without any event.
    const_cast<Uint8*>(SDL_GetKeyboardState(nullptr))[SDL_SCANCODE_J] = 1;  // A, held by the player
    m.select(0x10);  // button line
    ASSERT_EQ(poll(), 1);
    // Lines are active low: A is bit 0 and Start bit 3, so 0x0F & ~0x09 = 0x06.
    EXPECT_EQ(g_joypad_buttons & 0x0F, 0x0F & ~(0x01 | 0x08)) << "A from the keyboard and scripted Start";
    EXPECT_EQ(g_joypad_dpad & 0x0F, 0x0F);
    EXPECT_TRUE(m.joypad_irq());

    present();
    ASSERT_EQ(poll(), 1);
    EXPECT_EQ(g_joypad_buttons & 0x0F, 0x0F & ~0x01) << "Start ended, A is still held";
    // Up is bit 2 of the direction nibble, pressed by the second script entry on this frame.
    EXPECT_EQ(g_joypad_dpad & 0x0F, 0x0F & ~0x04);

    present();
    ASSERT_EQ(poll(), 1);
    // Both scripted presses lasted one frame, so no direction is pressed now.
    EXPECT_EQ(g_joypad_dpad & 0x0F, 0x0F);
}

}  // namespace
