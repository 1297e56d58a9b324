// Rewind (hold F3), fast-forward (hold F4) and screenshots (F12) through the
// real front end on SDL's dummy drivers, driving the main loop's turn with a
// program whose picture and sound change every frame.
#include "tests/platform/sdl_fixture.h"

#include "core/frame_image.h"
#include "platform/sound/audio_ring.h"
#include "platform/sdl/extra_hotkeys.h"
#include "platform/display/present_math.h"
#include "platform/snapshot/snapshot_slots.h"
#include "tests/core/test_snapshot_fixture.h"

#include <filesystem>
#include <fstream>
#include <vector>

namespace fs = std::filesystem;

namespace {

class ExtraHotkeys : public SdlPlatform {
protected:
    TestMachine machine{snapshot_test::program_rom()};
    std::string dir;
    std::vector<uint32_t> pictures;  // the picture presented by each turn

    void SetUp() override {
        SdlPlatform::SetUp();
        char tmpl[] = "/tmp/quarnel-hotkeys-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        gb_platform_set_save_dir(dir.c_str());
        // The device stays paused, so the ring shows what was queued.
        if (g_audio_device) SDL_PauseAudioDevice(g_audio_device, 1);
        gb_platform_register_context(machine.ctx);
        g_menu.vsync = 0;
    }

    void TearDown() override {
        release(HOTKEY_REWIND);
        release(HOTKEY_FAST_FORWARD);
        ASSERT_EQ(gb_platform_poll_events(machine.ctx), 1);
        menu_gui_set_speed_override(0);
        SdlPlatform::TearDown();
        gb_platform_set_save_dir(nullptr);
        fs::remove_all(dir);
    }

    void key_event(SDL_Scancode key, bool down) { push_key_event(key, down); }
    static SDL_Scancode key_of(Hotkey hotkey) { return SDL_Scancode(g_hotkeys[hotkey].key); }
    void hold(Hotkey hotkey) { key_event(key_of(hotkey), true); }
    void release(Hotkey hotkey) { key_event(key_of(hotkey), false); }

    // One turn of the player's main loop, without the pacing wait.
    void turn() {
        GBContext* ctx = machine.ctx;
        if (!gb_platform_pause_frame(ctx) && !gb_platform_rewind_frame(ctx)) gb_run_frame(ctx);
        ASSERT_EQ(gb_platform_poll_events(ctx), 1);
        ASSERT_TRUE(ctx->frame_done);
        pictures.push_back(gb_frame_hash(gb_get_framebuffer(ctx)));
        gb_platform_render_frame(gb_get_framebuffer(ctx));
        gb_reset_frame(ctx);
        ctx->yield_requested = 0;
    }
    void turns(int n) {
        for (int i = 0; i < n; ++i) turn();
    }
};

TEST_F(ExtraHotkeys, HoldingF4SwitchesToTheFastScheduleAndReleasingSwitchesBack) {
    g_menu.speed_percent = 100;
    turns(2);
    ASSERT_FALSE(g_fast_forward);
    const uint32_t queued = audio_ring_queued();
    ASSERT_GT(queued, 0u) << "sound is queued at normal speed";

    hold(HOTKEY_FAST_FORWARD);
    turn();
    EXPECT_TRUE(g_fast_forward);
    EXPECT_EQ(menu_gui_get_speed_percent(), FAST_FORWARD_PERCENT);
    EXPECT_EQ(g_menu.speed_percent, 100) << "the chosen speed is kept";
    EXPECT_FALSE(g_vsync);
    // The fast schedule: each frame starts one 500 % period after the last.
    const uint64_t period = present_period_ticks(SDL_GetPerformanceFrequency(), FAST_FORWARD_PERCENT);
    const uint64_t base = g_fast_frame_time;
    for (int i = 0; i < 10; ++i) gb_platform_vsync();
    EXPECT_GE(g_fast_frame_time - base, 10 * period);
    const uint32_t before = audio_ring_write_pos();
    turns(3);
    EXPECT_EQ(audio_ring_write_pos(), before) << "no sound is queued above normal speed";

    key_event(key_of(HOTKEY_FAST_FORWARD), true);  // a repeat press changes nothing
    turn();
    EXPECT_TRUE(g_fast_forward);

    release(HOTKEY_FAST_FORWARD);
    turn();
    EXPECT_FALSE(g_fast_forward);
    EXPECT_EQ(menu_gui_get_speed_percent(), 100);
    turn();  // the switch back emptied the ring; this frame's sound stays
    EXPECT_GT(audio_ring_queued(), 0u) << "sound is queued again";
    // The console's period again. The schedule may start up to
    // PRESENT_CATCH_UP periods behind (the turns above ran unpaced), so 20
    // frames take at least 11 of its periods of wall time.
    const uint64_t normal = present_period_ticks(SDL_GetPerformanceFrequency(), 100);
    const uint64_t normal_base = g_fast_frame_time;
    const uint32_t start = SDL_GetTicks();
    for (int i = 0; i < 20; ++i) gb_platform_vsync();
    EXPECT_GE(g_fast_frame_time - normal_base, 19 * normal) << "a period may be shortened by 1/64";
    EXPECT_GE(SDL_GetTicks() - start, 11u * 16u) << "eleven periods of 16.7 ms";
    EXPECT_EQ(read_side_file("bindings.cfg"), "") << "holding a key is not a settings change";
}

TEST_F(ExtraHotkeys, HoldingF3ShowsEarlierFramesBackwardsSilentlyAndPlayGoesOnFromThere) {
    turns(40);
    ASSERT_GT(audio_ring_queued(), 0u);
    // The key is seen by this turn's event poll, after its frame has run.
    hold(HOTKEY_REWIND);
    turn();
    EXPECT_FALSE(platform_rewinding());
    const std::vector<uint32_t> forward = pictures;

    for (int k = 1; k <= 10; ++k) {
        turn();
        EXPECT_TRUE(platform_rewinding());
        // Turn k back shows the picture presented k turns before the last one.
        EXPECT_EQ(pictures.back(), forward[forward.size() - 1 - size_t(k)]) << k << " back";
        EXPECT_EQ(audio_ring_queued(), 0u) << "silent while rewinding";
        EXPECT_EQ(menu_gui_get_speed_percent(), 100) << "backwards at normal speed";
    }

    release(HOTKEY_REWIND);
    turn();  // seen after this turn's step back, the eleventh
    EXPECT_EQ(pictures.back(), forward[forward.size() - 12]);
    turn();
    EXPECT_FALSE(platform_rewinding());
    // The machine is the one of 11 frames back, so its next frame is the
    // same as then: play goes on exactly from there.
    EXPECT_EQ(pictures.back(), forward[forward.size() - 11]);
    turns(3);
    EXPECT_EQ(pictures.back(), forward[forward.size() - 8]);
    // The sound fades in from silence instead of starting with a step.
    ASSERT_GT(audio_ring_queued(), 600u);
    int16_t left = 1, right = 1;
    audio_ring_frame(audio_ring_read_pos(), &left, &right);
    // Within a few steps of zero: the rate converter's filter lets the
    // first pairs of the ramp ring faintly into the first frame.
    EXPECT_LE(std::abs(int(left)), 16);
    EXPECT_LE(std::abs(int(right)), 16);
    int loudest = 0;
    for (uint32_t i = 520; i < 600; ++i) {
        audio_ring_frame(audio_ring_read_pos() + i, &left, &right);
        loudest = std::max(loudest, std::abs(int(left)));
    }
    EXPECT_GT(loudest, 0) << "and is back at full volume after the fade";
}

TEST_F(ExtraHotkeys, RewindingStopsAtTheOldestFrameAndALoadedStateClearsTheHistory) {
    turns(5);
    hold(HOTKEY_REWIND);
    turn();
    ASSERT_EQ(platform_rewind_history().count(), 6u);
    turns(12);
    EXPECT_EQ(platform_rewind_history().count(), 0u);
    // After six steps back the oldest frame stays on screen.
    for (size_t i = pictures.size() - 6; i < pictures.size(); ++i) EXPECT_EQ(pictures[i], pictures.back());
    EXPECT_TRUE(platform_rewinding());
    release(HOTKEY_REWIND);
    turns(10);
    EXPECT_GT(platform_rewind_history().count(), 5u);

    ASSERT_TRUE(slot_save_state_impl(machine.ctx));
    turns(3);
    ASSERT_TRUE(slot_load_state_impl(machine.ctx));
    EXPECT_EQ(platform_rewind_history().count(), 0u) << "a loaded state has no past to rewind into";
}

TEST_F(ExtraHotkeys, WithRewindSwitchedOffF3DoesNothingAndNothingIsKept) {
    g_rewind_enabled = 0;
    turns(5);
    hold(HOTKEY_REWIND);
    turns(3);
    EXPECT_FALSE(platform_rewinding());
    EXPECT_EQ(platform_rewind_history().count(), 0u);
    EXPECT_NE(pictures[pictures.size() - 1], pictures[pictures.size() - 2]) << "the game keeps running";
    g_rewind_enabled = 1;
}

TEST_F(ExtraHotkeys, F12AndTheMenuWriteNumberedScreenshotsBesideTheExecutable) {
    turns(3);
    hold(HOTKEY_SCREENSHOT);
    release(HOTKEY_SCREENSHOT);
    ASSERT_EQ(gb_platform_poll_events(machine.ctx), 1);
    EXPECT_TRUE(fs::exists(dir + "/screenshot-0001.png"));
    g_screenshot_request = 1;
    turn();
    EXPECT_EQ(menu_gui_screenshot_requested(), 0);
    EXPECT_TRUE(fs::exists(dir + "/screenshot-0002.png")) << "a second screenshot gets a new name";
}

}  // namespace
