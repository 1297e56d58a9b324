// Pause and frame advance, and the hotkeys as a bound table, through the real
// front end on SDL's dummy drivers: the main loop's turn on a program whose
// picture and sound change every frame, key events as SDL delivers them.
#include "tests/platform/sdl_fixture.h"

#include "core/frame_image.h"
#include "gui/controller_settings/rebind.h"
#include "platform/snapshot/snapshot_slots.h"
#include "platform/sound/audio_ring.h"
#include "tests/core/test_snapshot_fixture.h"
#include "tests/platform/player_loop.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Writes into SDL's keyboard state array, which the rebind poll and the joypad bindings read;
// events for hotkeys are pushed separately.
void set_key(int key, bool down) { const_cast<Uint8*>(SDL_GetKeyboardState(nullptr))[key] = down ? 1 : 0; }

class PauseAndHotkeys : public SdlPlatform {
protected:
    TestMachine machine{snapshot_test::program_rom()};
    std::string dir;

    // Saves go to a fresh directory from mkdtemp, removed in TearDown, so save-state files from
    // one test never reach another.
    void SetUp() override {
        SdlPlatform::SetUp();
        char tmpl[] = "/tmp/quarnel-pause-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        gb_platform_set_save_dir(dir.c_str());
        if (g_audio_device) SDL_PauseAudioDevice(g_audio_device, 1);  // the ring keeps what was queued
        gb_platform_register_context(machine.ctx);
        // title_says_paused compares against this title with " - Paused" added.
        gb_platform_set_title("Game");
        g_menu.vsync = 0;
    }

    void TearDown() override {
        // Unpaused before the base teardown so no later test starts paused.
        gb_platform_set_paused(false);
        SdlPlatform::TearDown();
        gb_platform_set_save_dir(nullptr);
        fs::remove_all(dir);
    }

    // A full tap, press then release, as SDL events only; the keyboard state array is left alone.
    void press(int key, Uint16 mod = KMOD_NONE) {
        push_key_event(key, true, mod);
        push_key_event(key, false, mod);
    }
    void press(Hotkey hotkey) {
        const HotkeyBind bind = g_hotkeys[hotkey];
        // Only the Ctrl flag is turned into a modifier (left Ctrl); a binding with other modifiers
        // is sent without them.
        press(bind.key, bind.mods & HOTKEY_MOD_CTRL ? KMOD_LCTRL : KMOD_NONE);
    }

    uint32_t picture() { return gb_frame_hash(gb_get_framebuffer(machine.ctx)); }
    void turns(int n) {
        for (int i = 0; i < n; ++i) ASSERT_EQ(player_loop_turn(machine.ctx), LoopTurn::presented);
    }
    bool title_says_paused() { return std::string(SDL_GetWindowTitle(g_window)) == "Game - Paused"; }
};

// Each frame advance is seen by one turn's poll and runs its frame in the next turn; g_frame_count
// rises by exactly one per step, e.g. frames + 3 after the third.
TEST_F(PauseAndHotkeys, PauseStopsFramesAndFrameAdvanceRunsExactlyOne) {
    turns(5);
    // The key is seen by a turn's event poll, after that turn's frame.
    press(HOTKEY_PAUSE);
    turns(1);
    ASSERT_TRUE(gb_platform_paused());
    EXPECT_TRUE(title_says_paused());
    EXPECT_EQ(audio_ring_queued(), 0u) << "the sound stops at once";
    const int frames = g_frame_count;
    const uint32_t cycles = machine.ctx->cycles, shown = picture();
    turns(20);
    EXPECT_EQ(g_frame_count, frames) << "no frame is counted while paused";
    EXPECT_EQ(machine.ctx->cycles, cycles) << "the machine does not run";
    EXPECT_EQ(picture(), shown);
    EXPECT_EQ(audio_ring_queued(), 0u);

    for (int step = 1; step <= 3; ++step) {
        press(HOTKEY_FRAME_ADVANCE);
        turns(1);  // the advance is seen here
        const uint32_t before = picture();
        turns(1);  // and runs its one frame here
        EXPECT_EQ(g_frame_count, frames + step);
        EXPECT_NE(picture(), before) << "the program's picture changes every frame";
        const uint32_t advanced = picture();
        turns(10);
        EXPECT_EQ(g_frame_count, frames + step) << "and holds again";
        EXPECT_EQ(picture(), advanced);
        EXPECT_TRUE(gb_platform_paused());
        EXPECT_EQ(audio_ring_queued(), 0u) << "a single frame's sound is dropped";
    }

    press(HOTKEY_PAUSE);
    turns(3);
    EXPECT_FALSE(gb_platform_paused());
    EXPECT_FALSE(title_says_paused());
    EXPECT_GT(g_frame_count, frames + 3);
    EXPECT_GT(audio_ring_queued(), 0u) << "the sound comes back";
}

TEST_F(PauseAndHotkeys, FocusLossPausesOnlyWithTheSettingAndFocusResumes) {
    push_window_event(SDL_WINDOWEVENT_FOCUS_LOST);
    turns(1);
    EXPECT_FALSE(gb_platform_paused()) << "off by default";
    push_window_event(SDL_WINDOWEVENT_FOCUS_GAINED);
    // Focus loss pauses only once g_pause_on_focus_loss is set; the first FOCUS_LOST above, with
    // the setting off, changes nothing.
    g_pause_on_focus_loss = 1;
    push_window_event(SDL_WINDOWEVENT_FOCUS_LOST);
    turns(1);
    EXPECT_TRUE(gb_platform_paused());
    push_window_event(SDL_WINDOWEVENT_FOCUS_GAINED);
    turns(1);
    EXPECT_FALSE(gb_platform_paused());
    // Paused by hand, the game stays paused when the focus comes back.
    press(HOTKEY_PAUSE);
    push_window_event(SDL_WINDOWEVENT_FOCUS_LOST);
    push_window_event(SDL_WINDOWEVENT_FOCUS_GAINED);
    turns(1);
    EXPECT_TRUE(gb_platform_paused());
}

TEST_F(PauseAndHotkeys, TheKeyARebindingWaitsForIsTakenAndDoesNothingElse) {
    turns(2);
    g_menu.show_controller = 1;
    controller_rebind_start(4, 1, false);  // A, second key
    const std::string slot = dir + "/savestate-slot01.bin";
    const int f5 = g_hotkeys[HOTKEY_SAVE_STATE].key;
    // Both the event and the state array are set: the event would fire Save State, the state array
    // is what the rebind poll reads.
    push_key_event(f5, true);
    set_key(f5, true);
    turns(1);
    EXPECT_FALSE(fs::exists(slot)) << "F5 did not save while it was being bound";
    ASSERT_TRUE(controller_rebind_poll());
    EXPECT_EQ(g_key_binds[4].key[1], f5);
    // Taking a key already used by a hotkey unbinds that hotkey (-1) and leaves a note naming
    // both.
    EXPECT_EQ(g_hotkeys[HOTKEY_SAVE_STATE].key, -1) << "moved away from Save State";
    EXPECT_STREQ(g_rebind_note, "F5 was on Save State: moved to A.");
    turns(1);
    // The key held while being bound does not press A until it is released and pressed again.
    EXPECT_EQ(gb_platform_get_joypad() & 0x01, 0x01) << "the held key does not press A until released";
    push_key_event(f5, false);
    set_key(f5, false);
    turns(1);
    set_key(f5, true);
    turns(1);
    EXPECT_EQ(gb_platform_get_joypad() & 0x01, 0x00) << "pressed again, F5 is A";
    set_key(f5, false);

    // The same for the menu key while a hotkey waits.
    controller_rebind_start_hotkey(HOTKEY_PAUSE);
    const int f1 = g_hotkeys[HOTKEY_MENU].key;
    push_key_event(f1, true);
    set_key(f1, true);
    turns(1);
    EXPECT_EQ(menu_gui_bar_visible(), 0) << "F1 did not open the menu while it was being bound";
    ASSERT_TRUE(controller_rebind_poll());
    set_key(f1, false);
    EXPECT_EQ(g_hotkeys[HOTKEY_PAUSE].key, f1);
    EXPECT_EQ(g_hotkeys[HOTKEY_MENU].key, -1);
    EXPECT_STREQ(g_rebind_note, "F1 was on Menu Bar: moved to Pause.");
}

TEST_F(PauseAndHotkeys, AHotkeyBoundWithModifiersWorksAfterARestart) {
    controller_rebind_start_hotkey(HOTKEY_PAUSE);
    SDL_SetModState(KMOD_LCTRL);
    set_key(SDL_SCANCODE_LCTRL, true);
    // A modifier alone does not end a hotkey wait; Ctrl+P is stored as key P with HOTKEY_MOD_CTRL.
    EXPECT_FALSE(controller_rebind_poll()) << "a modifier alone is not a hotkey's key";
    set_key(SDL_SCANCODE_P, true);
    ASSERT_TRUE(controller_rebind_poll());
    set_key(SDL_SCANCODE_P, false);
    set_key(SDL_SCANCODE_LCTRL, false);
    SDL_SetModState(KMOD_NONE);
    EXPECT_EQ(g_hotkeys[HOTKEY_PAUSE].key, SDL_SCANCODE_P);
    EXPECT_EQ(g_hotkeys[HOTKEY_PAUSE].mods, HOTKEY_MOD_CTRL);
    ASSERT_TRUE(menu_gui_settings_write(menu_gui_settings_path()));

    // A new start: every setting back to its default, then the file read.
    gb_platform_shutdown();
    // Every setting goes back to its default (Pause on SDL_SCANCODE_PAUSE) before init reads the
    // written file again.
    menu_gui_settings_reset_all();
    ASSERT_EQ(g_hotkeys[HOTKEY_PAUSE].key, SDL_SCANCODE_PAUSE);
    gb_platform_set_save_dir(nullptr);
    ASSERT_EQ(gb_platform_init(3), 1);
    gb_platform_set_save_dir(dir.c_str());
    gb_platform_register_context(machine.ctx);
    EXPECT_EQ(g_hotkeys[HOTKEY_PAUSE].key, SDL_SCANCODE_P);

    press(SDL_SCANCODE_P);
    turns(1);
    EXPECT_FALSE(gb_platform_paused()) << "P alone is not Ctrl+P";
    press(SDL_SCANCODE_PAUSE);
    turns(1);
    EXPECT_FALSE(gb_platform_paused()) << "nor is the old key";
    // Right Ctrl also matches a binding made with left Ctrl held.
    press(SDL_SCANCODE_P, KMOD_RCTRL);
    turns(1);
    EXPECT_TRUE(gb_platform_paused());
}

// The first-start notice and the refused save of a crashed game tell the
// player which key to press: the one bound now, or that there is none.
TEST_F(PauseAndHotkeys, TextsNameTheKeyBoundNowOrSayThereIsNone) {
    EXPECT_STREQ(menu_gui_menu_hint(), "Press F1 for the menu");
    // The hint names the current binding with its modifier, and with key -1 points to the settings
    // file instead.
    g_hotkeys[HOTKEY_MENU] = HotkeyBind{SDL_SCANCODE_F9, HOTKEY_MOD_SHIFT};
    EXPECT_STREQ(menu_gui_menu_hint(), "Press Shift+F9 for the menu");
    g_hotkeys[HOTKEY_MENU].key = -1;
    EXPECT_STREQ(menu_gui_menu_hint(), "The menu bar has no key: see \"hotkey menu\" in bindings.cfg");

    machine->crashed = 1;
    // The crash notice names the Load State key now bound, and with none points to the menu item.
    g_hotkeys[HOTKEY_LOAD_STATE] = HotkeyBind{SDL_SCANCODE_L, HOTKEY_MOD_CTRL};
    press(HOTKEY_SAVE_STATE);
    turns(1);
    EXPECT_STREQ(gb_platform_notice(), "Not saved: the game has crashed. Load a state (Ctrl+L) or use File > Reset.");
    g_hotkeys[HOTKEY_LOAD_STATE].key = -1;
    press(HOTKEY_SAVE_STATE);
    turns(1);
    EXPECT_STREQ(gb_platform_notice(),
                 "Not saved: the game has crashed. Load a state (File > Load State) or use File > Reset.");
}

TEST_F(PauseAndHotkeys, SlotKeysStepRoundTheManualSlotsWithAMessage) {
    ASSERT_EQ(gb_slots_selected(), 1);
    // Slots run from 1 to 10 and wrap: previous from 1 gives 10, and two nexts from 10 give 1 then
    // 2, both handled in one turn's poll.
    press(HOTKEY_SLOT_PREVIOUS);
    turns(1);
    EXPECT_EQ(gb_slots_selected(), 10);
    ASSERT_NE(gb_platform_notice(), nullptr);
    EXPECT_STREQ(gb_platform_notice(), "Slot 10 selected: Empty slot");
    press(HOTKEY_SLOT_NEXT);
    press(HOTKEY_SLOT_NEXT);
    turns(1);
    EXPECT_EQ(gb_slots_selected(), 2);
    EXPECT_STREQ(gb_platform_notice(), "Slot 2 selected: Empty slot");
}

TEST_F(PauseAndHotkeys, CtrlQQuitsAndCtrlRAsksBeforeResetting) {
    press(SDL_SCANCODE_Q);
    turns(1);
    EXPECT_EQ(menu_gui_quit_requested(), 0) << "Q alone is a letter";

    // With g_confirm_reset set the reset hotkey only asks; the settings toggle (Escape) withdraws
    // the question.
    press(HOTKEY_RESET);
    turns(1);
    EXPECT_EQ(g_reset_asked, 1) << "the question comes first";
    EXPECT_EQ(menu_gui_reset_requested(), 0);
    menu_gui_toggle_settings();  // Escape withdraws it
    EXPECT_EQ(g_reset_asked, 0);
    g_confirm_reset = 0;  // "Don't ask again"
    press(HOTKEY_RESET);
    ASSERT_EQ(gb_platform_poll_events(machine.ctx), 1);
    EXPECT_EQ(menu_gui_reset_requested(), 1) << "asked no more";
    // The reset request is carried out by the render call, which then sets the notice.
    gb_platform_render_frame(gb_get_framebuffer(machine.ctx));  // runs the request
    EXPECT_STREQ(gb_platform_notice(), "Reset: the game starts again.");

    press(HOTKEY_QUIT);
    // The quit key is handled by this poll, which still returns 1; the loop ends on the next call.
    ASSERT_EQ(gb_platform_poll_events(machine.ctx), 1);
    EXPECT_EQ(gb_platform_poll_events(machine.ctx), 0) << "Ctrl+Q ends the loop";
}

}  // namespace
