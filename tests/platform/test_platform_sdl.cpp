// Window lifecycle and per-frame presentation duties on SDL's dummy drivers:
// the remembered window size, fullscreen and scale switching, the textures a
// filter needs, vsync and pacing clocks following the settings, and the menu
// requests. The picture itself is compared in the Xvfb end-to-end test.
#include "tests/platform/sdl_fixture.h"

#include "platform/display/present_math.h"

#include <vector>

namespace {

// All-white picture; the colour is never checked, only the presenting duties.
const std::vector<uint32_t> WHITE(160 * 144, 0xFFFFFFFF);

// Adds a frame-presenting helper and a window-size reader to the SDL fixture; subclasses override
// its start-up side files.
class PlatformWindow : public SdlPlatform {
protected:
    void present() { gb_platform_render_frame(WHITE.data()); }
    void window_size(int* w, int* h) { SDL_GetWindowSize(g_window, w, h); }
};

TEST_F(PlatformWindow, StartsAtThreeTimesThePicture) {
    int w, h;
    window_size(&w, &h);
    // Scale 3 with the menu bar hidden: 160 * 3 = 480 and 144 * 3 = 432.
    EXPECT_EQ(w, 480);
    EXPECT_EQ(h, 432);
    EXPECT_GT(g_menu_bar_h, 0) << "measured even while the bar is hidden";
    EXPECT_EQ(g_menu_h, 0);
}

struct RememberedTall : PlatformWindow {
    // Stands in for the window-size.cfg read at start-up; 2000x1500 is too large for the dummy
    // display.
    const char* remembered_size() override { return "2000 1500\n"; }
};

TEST_F(RememberedTall, RememberedSizeIsFittedToTheDisplay) {
    SDL_Rect usable;
    ASSERT_EQ(SDL_GetDisplayUsableBounds(0, &usable), 0);
    int w, h;
    window_size(&w, &h);
    // A size larger than the display is cut to the usable bounds less a 16-pixel width margin and
    // a 48-pixel height margin.
    EXPECT_EQ(w, usable.w - 16);
    EXPECT_EQ(h, usable.h - 48);
}

struct RememberedBad : PlatformWindow {
    // Three numbers instead of two: the file is rejected and the start size of 480x432 is used.
    const char* remembered_size() override { return "600 500 7\n"; }
};

TEST_F(RememberedBad, MalformedSizeFileIsIgnored) {
    int w, h;
    window_size(&w, &h);
    EXPECT_EQ(w, 480);
    EXPECT_EQ(h, 432);
}

struct SettingsScaleTwo : PlatformWindow {
    // settings' scale 2 gives 160 * 2 by 144 * 2 = 320x288 instead of the default three times.
    const char* settings() override { return "scale 2\n"; }
};

TEST_F(SettingsScaleTwo, SettingsScaleWinsOverTheStartScale) {
    int w, h;
    window_size(&w, &h);
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 288);
}

TEST_F(PlatformWindow, ShutdownRemembersTheWindowSize) {
    SDL_SetWindowSize(g_window, 700, 650);
    gb_platform_shutdown();
    // Saved as "width height" with a newline, the same form the remembered size is read in.
    EXPECT_EQ(read_side_file("window-size.cfg"), "700 650\n");
}

TEST_F(PlatformWindow, FullscreenIsAppliedByTheNextFrameAndClosingKeepsTheWindowedSize) {
    SDL_SetWindowSize(g_window, 500, 460);
    gb_fullscreen_toggle();
    // The toggle only sets g_fullscreen_toggle_requested; the next present() switches and clears
    // it.
    EXPECT_EQ(gb_fullscreen_active(), 0) << "only a request until a frame is presented";
    present();
    EXPECT_FALSE(g_fullscreen_toggle_requested);
    ASSERT_EQ(gb_fullscreen_active(), 1);
    gb_platform_shutdown();
    // The fullscreen size is not saved: the windowed 500x460 from before the switch is.
    EXPECT_EQ(read_side_file("window-size.cfg"), "500 460\n");
}

TEST_F(PlatformWindow, TwoTogglesBeforeAFrameCancel) {
    gb_fullscreen_toggle();
    gb_fullscreen_toggle();
    present();
    // The second toggle withdraws the first, so the frame finds nothing to do.
    EXPECT_EQ(gb_fullscreen_active(), 0);
}

TEST_F(PlatformWindow, LeavingFullscreenRestoresTheWindowedSize) {
    SDL_SetWindowSize(g_window, 500, 460);
    gb_fullscreen_toggle();
    present();
    ASSERT_EQ(gb_fullscreen_active(), 1);
    gb_fullscreen_toggle();
    present();
    ASSERT_EQ(gb_fullscreen_active(), 0);
    int w, h;
    window_size(&w, &h);
    EXPECT_EQ(w, 500);
    EXPECT_EQ(h, 460);
}

TEST_F(PlatformWindow, ScaleChangeWhileFullscreenAppliesOnLeaving) {
    gb_fullscreen_toggle();
    present();
    ASSERT_EQ(gb_fullscreen_active(), 1);
    // In fullscreen the new scale changes g_scale and the stored windowed size, 320x288, but the
    // window keeps its size until fullscreen ends.
    g_menu.scale = 2;
    present();
    EXPECT_EQ(g_scale, 2);
    EXPECT_EQ(g_windowed_w, 320);
    EXPECT_EQ(g_windowed_h, 288);
    gb_fullscreen_toggle();
    present();
    int w, h;
    window_size(&w, &h);
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 288);
}

TEST_F(PlatformWindow, ScaleChangeResizesIncludingTheMenuBar) {
    g_menu_bar_visible = 1;
    platform_update_menu_height();
    g_menu.scale = 4;
    present();
    int w, h;
    window_size(&w, &h);
    EXPECT_EQ(w, 640);
    // 160 * 4 = 640 wide; the height adds the visible bar to 144 * 4 = 576.
    EXPECT_EQ(h, 576 + g_menu_bar_h);
}

TEST_F(PlatformWindow, Scale2xTextureLivesOnlyWhileTheFilterIsUsed) {
    present();
    // With the default filter no Scale2x texture exists.
    EXPECT_EQ(g_texture_2x, nullptr);
    g_menu.filter = 2;
    present();  // notices the change
    present();  // draws through Scale2x
    EXPECT_NE(g_texture_2x, nullptr);
    g_menu.filter = 1;
    present();
    EXPECT_EQ(g_texture_2x, nullptr) << "freed on the change to bilinear";
    // The filter change rebuilds the game texture as well as freeing the Scale2x one.
    EXPECT_NE(g_texture, nullptr) << "game texture recreated";
    g_menu.filter = 2;
    present();
    present();
    EXPECT_NE(g_texture_2x, nullptr) << "recreated on going back";
}

// vsync is on only at normal speed with the window focused and the setting on; each present()
// reapplies it.
TEST_F(PlatformWindow, VsyncFollowsFocusAtNormalSpeedAndIsOffWhenFast) {
    present();
    EXPECT_TRUE(g_vsync);
    g_window_focused = false;
    present();
    EXPECT_FALSE(g_vsync);
    g_window_focused = true;
    present();
    EXPECT_TRUE(g_vsync);
    g_menu.speed_percent = 200;
    present();
    EXPECT_FALSE(g_vsync) << "fast forward never waits for the display";
    g_menu.speed_percent = 100;
    g_menu.vsync = 0;
    present();
    EXPECT_FALSE(g_vsync) << "switched off in the settings";
}

TEST_F(PlatformWindow, CrossingNormalSpeedRebasesThePacingClocksOnce) {
    present();
    EXPECT_FALSE(g_fast_forward);
    g_menu.speed_percent = 200;
    present();
    EXPECT_TRUE(g_fast_forward);
    // The step into fast mode starts the pacing schedule at a nonzero counter value.
    const uint64_t rebased = g_fast_frame_time;
    EXPECT_NE(rebased, 0u);
    g_menu.speed_percent = 150;
    present();
    // Only crossing 100 % sets the schedule again; 200 to 150 keeps the base.
    EXPECT_EQ(g_fast_frame_time, rebased) << "staying above 100 % does not re-base";
    g_menu.speed_percent = 100;
    present();
    EXPECT_FALSE(g_fast_forward);
}

TEST_F(PlatformWindow, FastPacingAdvancesOnePeriodPerFrameAndNeverReturnsEarly) {
    g_menu.speed_percent = 500;
    present();
    // One frame's length in performance-counter ticks at 500 % speed.
    const uint64_t period = present_period_ticks(SDL_GetPerformanceFrequency(), 500);
    const uint64_t base = g_fast_frame_time;
    for (int i = 0; i < 30; ++i) {
        gb_platform_vsync();
        // Each call waits until the period it scheduled has begun before returning.
        ASSERT_GE(SDL_GetPerformanceCounter(), g_fast_frame_time) << "returned before its period began";
    }
    // Exactly 30 periods later, or later still if a stall made it start afresh.
    EXPECT_GE(g_fast_frame_time - base, 30 * period);
}

TEST_F(PlatformWindow, SlowPacingWaitsOutTheScaledConsolePeriod) {
    g_menu.speed_percent = 50;
    // At 50 % each console frame is stretched to about 33.49 ms.
    g_fast_frame_time = 0;  // the next call starts the schedule
    const uint32_t start = SDL_GetTicks();
    for (int i = 0; i < 3; ++i) gb_platform_vsync();
    // Timed from the schedule's start: a frame that a busy machine made late
    // is followed by shorter ones that catch up.
    EXPECT_GE(SDL_GetTicks() - start, 100u) << "three periods of 33.49 ms at 50 %";
}

TEST_F(PlatformWindow, ChannelItemsReachTheMixerEveryFrame) {
    // present() passes the channel choices to g_ctx; it is cleared at the end so it does not point
    // at the fixture machine once the test is over.
    g_ctx = &m.ctx;
    present();
    EXPECT_EQ(m.ctx.audio_muted_channels, 0);
    g_menu.channels[1] = 0;
    g_menu.channels[3] = 0;
    present();
    // Channel n maps to bit n - 1: CH2 gives 0x02 and CH4 gives 0x08, 0x0A together.
    EXPECT_EQ(m.ctx.audio_muted_channels, 0x0A) << "CH2 and CH4 unticked";
    g_menu.channels[1] = 1;
    present();
    EXPECT_EQ(m.ctx.audio_muted_channels, 0x08);
    g_ctx = nullptr;
}

TEST_F(PlatformWindow, MenuRequestsAreClearedOnceHandled) {
    g_menu.save_state_request = 1;
    g_menu.load_state_request = 1;
    present();
    EXPECT_EQ(menu_gui_save_state_requested(), 0);
    EXPECT_EQ(menu_gui_load_state_requested(), 0);
}

TEST_F(PlatformWindow, EveryPresentedFrameIsCounted) {
    const int before = g_frame_count;
    present();
    present();
    EXPECT_EQ(g_frame_count, before + 2);
    // A null picture is ignored and does not advance g_frame_count.
    gb_platform_render_frame(nullptr);
    EXPECT_EQ(g_frame_count, before + 2) << "no picture, no frame";
}

// A file dropped onto the window waits for the player's check like a file
// chosen in the browser; the check's answer clears it.
TEST_F(PlatformWindow, ADroppedFileWaitsToBeOpened) {
    SDL_Event e{};
    e.type = SDL_DROPFILE;
    e.drop.windowID = SDL_GetWindowID(g_window);
    // The path need not exist: the drop only records a request, and the refusal message is made up
    // by the test.
    e.drop.file = SDL_strdup("/games/Oracle of Seasons.gbc");
    ASSERT_EQ(SDL_PushEvent(&e), 1);
    ASSERT_EQ(poll(), 1);
    ASSERT_NE(menu_gui_open_request(), nullptr);
    EXPECT_STREQ(menu_gui_open_request(), "/games/Oracle of Seasons.gbc");
    // A refusal clears the pending request and keeps the message to show the player.
    menu_gui_open_refused("Cannot open ROM: /games/Oracle of Seasons.gbc (No such file or directory).");
    EXPECT_EQ(menu_gui_open_request(), nullptr);
    EXPECT_STREQ(menu_gui_open_refusal(), "Cannot open ROM: /games/Oracle of Seasons.gbc (No such file or directory).");
    // Clears the refusal so no message is left behind for later tests.
    menu_gui_open_refused(nullptr);
}

}  // namespace

struct SettingsScaleFour : PlatformWindow {
    const char* settings() override { return "scale 4\n"; }
};

TEST_F(SettingsScaleFour, TextFollowsTheWindowAndTheBarIsMeasuredWithIt) {
    present();
    // At scale 4 the text is 20 pixels high; g_text_size = 1 below fixes it at 13.
    EXPECT_EQ(gb_platform_text_pixels(), 20);
    const int large_bar = g_menu_bar_h;
    EXPECT_GE(large_bar, 26) << "the bar holds 20-pixel text";
    menu_gui_toggle_bar();
    // Showing the bar makes the window grow by the bar's height under the 576-pixel picture.
    platform_update_menu_height();
    int w, h;
    window_size(&w, &h);
    EXPECT_EQ(h, 4 * 144 + large_bar);

    // A fixed small size: the bar is measured again and the window shrinks
    // with it, the picture keeping its whole scale.
    g_text_size = 1;
    present();
    EXPECT_EQ(gb_platform_text_pixels(), 13);
    EXPECT_LT(g_menu_bar_h, large_bar);
    window_size(&w, &h);
    EXPECT_EQ(w, 640);
    // The width stays 4 * 160 = 640: only the bar's share of the height shrinks.
    EXPECT_EQ(h, 4 * 144 + g_menu_bar_h);
}
