// The "Rebind" wait on SDL's state: keys (the lowest scancode of several),
// controller buttons and axes on virtual controllers (past half travel only,
// the first controller only), Delete and Escape, a cancel request, and
// "Reset Defaults" leaving the settings file alone.
#include "tests/platform/sdl_fixture.h"

#include "gui/controller_settings/rebind.h"

namespace {

// Writes straight into the array SDL_GetKeyboardState hands out (const_cast, since SDL returns it
// as const), so the rebind poll sees the key as held without any event; a key set here stays down
// until set back, which is why each test releases what it pressed.
void set_key(int key, bool down) { const_cast<Uint8*>(SDL_GetKeyboardState(nullptr))[key] = down ? 1 : 0; }

// The virtual device is typed as a game controller with SDL's full count of standard axes and
// buttons and no hats; if attaching fails, index stays -1 and js stays null, which the tests check
// before use.
struct VirtualPad {
    int index = -1;
    SDL_Joystick* js = nullptr;
    VirtualPad() {
        index = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                          SDL_CONTROLLER_BUTTON_MAX, 0);
        if (index >= 0) js = SDL_JoystickOpen(index);
    }
    // The joystick is closed before the virtual device is detached, and each step runs only if its
    // earlier step succeeded.
    ~VirtualPad() {
        if (js) SDL_JoystickClose(js);
        if (index >= 0) SDL_JoystickDetachVirtual(index);
    }
    // These only change the virtual device; the new values reach the state the rebind poll reads
    // after wait_frame updates SDL.
    void button(int b, bool down) { SDL_JoystickSetVirtualButton(js, b, down ? 1 : 0); }
    void axis(int a, Sint16 v) { SDL_JoystickSetVirtualAxis(js, a, v); }
};

class ControllerRebind : public SdlPlatform {
protected:
    // No event loop runs in these tests, so the joystick and controller state are refreshed by
    // hand before each controller_rebind_poll.
    void wait_frame() {
        SDL_JoystickUpdate();
        SDL_GameControllerUpdate();
    }
};

// SDL_SCANCODE_A is 4 and SDL_SCANCODE_Z is 29, so with both held the wait takes A, the lower
// scancode, whatever order they went down in.
TEST_F(ControllerRebind, TheLowestScancodeDownIsTaken) {
    controller_rebind_start(4, 1, false);  // A, second key
    EXPECT_FALSE(controller_rebind_poll()) << "nothing down: keep waiting";
    EXPECT_EQ(g_rebind_btn, 4);
    set_key(SDL_SCANCODE_Z, true);
    set_key(SDL_SCANCODE_A, true);
    EXPECT_TRUE(controller_rebind_poll());
    EXPECT_EQ(g_key_binds[4].key[1], SDL_SCANCODE_A);
    // A finished wait leaves g_rebind_btn at -1, meaning nothing is being rebound.
    EXPECT_EQ(g_rebind_btn, -1);
    set_key(SDL_SCANCODE_Z, false);
    set_key(SDL_SCANCODE_A, false);
}

TEST_F(ControllerRebind, DeleteClearsAndEscapeKeeps) {
    const int before = g_key_binds[0].key[0];
    ASSERT_GE(before, 0);
    controller_rebind_start(0, 0, false);
    // Escape is scancode 41 and B is 5, so if the lowest-scancode rule came first B would be
    // taken; the unchanged binding shows Escape is checked before it and ends the wait without a
    // change.
    set_key(SDL_SCANCODE_ESCAPE, true);
    set_key(SDL_SCANCODE_B, true);
    EXPECT_TRUE(controller_rebind_poll());
    EXPECT_EQ(g_key_binds[0].key[0], before);
    set_key(SDL_SCANCODE_ESCAPE, false);

    // B is still held here: Delete (76) wins over B (5) and clears the slot to -1.
    controller_rebind_start(0, 0, false);
    set_key(SDL_SCANCODE_DELETE, true);
    EXPECT_TRUE(controller_rebind_poll());
    EXPECT_EQ(g_key_binds[0].key[0], -1);
    set_key(SDL_SCANCODE_DELETE, false);
    set_key(SDL_SCANCODE_B, false);

    // Delete on the axis slot clears the axis and leaves its side.
    g_pad_binds[2].axis = 0;
    g_pad_binds[2].axis_dir = -1;
    // Slot 2 with the pad flag set is the axis slot; Delete resets only the axis number, and the
    // label shows "---" because the axis is -1, whatever side is stored.
    controller_rebind_start(2, 2, true);
    set_key(SDL_SCANCODE_DELETE, true);
    EXPECT_TRUE(controller_rebind_poll());
    EXPECT_EQ(g_pad_binds[2].axis, -1);
    EXPECT_EQ(g_pad_binds[2].axis_dir, -1);
    EXPECT_STREQ(pad_axis_label(g_pad_binds[2].axis, g_pad_binds[2].axis_dir), "---");
    set_key(SDL_SCANCODE_DELETE, false);
}

TEST_F(ControllerRebind, EscapeFromTheSettingsToggleCancelsOnlyTheWait) {
    g_menu.show_controller = 1;
    // The settings toggle, called during a wait, leaves the window open and sets a cancel request;
    // the next poll consumes it, returns true without binding the held C, and clears
    // g_rebind_cancel_requested.
    controller_rebind_start(5, 0, false);
    menu_gui_toggle_settings();
    EXPECT_EQ(g_menu.show_controller, 1) << "the window stays open";
    set_key(SDL_SCANCODE_C, true);
    const int before = g_key_binds[5].key[0];
    EXPECT_TRUE(controller_rebind_poll());
    EXPECT_EQ(g_key_binds[5].key[0], before);
    EXPECT_EQ(g_rebind_cancel_requested, 0);
    set_key(SDL_SCANCODE_C, false);
    g_rebind_btn = 9;  // not a Game Boy button
    EXPECT_TRUE(controller_rebind_poll());
    EXPECT_EQ(g_rebind_btn, -1);
}

TEST_F(ControllerRebind, PadButtonsAndAxesPastHalfTravel) {
    VirtualPad pad;
    ASSERT_NE(pad.js, nullptr) << SDL_GetError();
    // SDL numbers START 6 and RIGHTSHOULDER 10, so with both down the wait takes START.
    controller_rebind_start(6, 1, true);
    wait_frame();
    EXPECT_FALSE(controller_rebind_poll());
    pad.button(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, true);
    pad.button(SDL_CONTROLLER_BUTTON_START, true);
    wait_frame();
    EXPECT_TRUE(controller_rebind_poll());
    EXPECT_EQ(g_pad_binds[6].button[1], SDL_CONTROLLER_BUTTON_START) << "the lowest button number";
    EXPECT_STREQ(pad_button_name(g_pad_binds[6].button[1]), "Start/Options");
    pad.button(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, false);
    pad.button(SDL_CONTROLLER_BUTTON_START, false);

    // Slot 2 takes an axis: 16384 is exactly half of 32768 and is refused, 16385 is past it and
    // taken with side +1.
    controller_rebind_start(1, 2, true);
    pad.axis(SDL_CONTROLLER_AXIS_RIGHTY, 16384);
    wait_frame();
    EXPECT_FALSE(controller_rebind_poll()) << "half travel is not taken";
    pad.axis(SDL_CONTROLLER_AXIS_RIGHTY, 16385);
    wait_frame();
    EXPECT_TRUE(controller_rebind_poll());
    EXPECT_EQ(g_pad_binds[1].axis, SDL_CONTROLLER_AXIS_RIGHTY);
    EXPECT_EQ(g_pad_binds[1].axis_dir, 1);
    // The literal 3 is SDL_CONTROLLER_AXIS_RIGHTY.
    EXPECT_STREQ(pad_axis_label(3, 1), "R-Y +");
    pad.axis(SDL_CONTROLLER_AXIS_RIGHTY, 0);

    controller_rebind_start(1, 2, true);
    // A negative value past half travel gives side -1.
    pad.axis(SDL_CONTROLLER_AXIS_LEFTX, -16385);
    wait_frame();
    EXPECT_TRUE(controller_rebind_poll());
    EXPECT_EQ(g_pad_binds[1].axis, SDL_CONTROLLER_AXIS_LEFTX);
    EXPECT_EQ(g_pad_binds[1].axis_dir, -1);
}

TEST_F(ControllerRebind, OnlyTheFirstControllerIsExamined) {
    VirtualPad first;
    // first is opened before second, so it has the lower joystick index; the second pad's A is
    // ignored and the wait goes on until the first pad's Y.
    VirtualPad second;
    ASSERT_NE(second.js, nullptr) << SDL_GetError();
    controller_rebind_start(7, 0, true);
    second.button(SDL_CONTROLLER_BUTTON_A, true);
    wait_frame();
    EXPECT_FALSE(controller_rebind_poll());
    EXPECT_EQ(g_rebind_btn, 7);
    first.button(SDL_CONTROLLER_BUTTON_Y, true);
    wait_frame();
    EXPECT_TRUE(controller_rebind_poll());
    EXPECT_EQ(g_pad_binds[7].button[0], SDL_CONTROLLER_BUTTON_Y);
}

TEST_F(ControllerRebind, NamesOfButtonsAndAxes) {
    EXPECT_STREQ(pad_button_name(-1), "---");
    EXPECT_STREQ(pad_button_name(0), "A/Cross");
    EXPECT_STREQ(pad_button_name(20), "Touchpad");
    EXPECT_STREQ(pad_button_name(21), "???");
    EXPECT_STREQ(pad_axis_label(5, -1), "R-Trig -");
    EXPECT_STREQ(pad_axis_label(6, 1), "? +");
}

// The file is read before and after, so the test holds whatever the fixture wrote; reset changes
// only the values in memory.
TEST_F(ControllerRebind, ResetDefaultsDoesNotWriteTheFile) {
    const std::string before = read_side_file("bindings.cfg");
    g_key_binds[0].key[0] = 99;
    g_extra_items_enabled = 1;
    g_extra_x_item = 23;
    g_deadzone = 0.7f;
    menu_gui_reset_input_defaults();
    EXPECT_NE(g_key_binds[0].key[0], 99);
    EXPECT_EQ(g_extra_items_enabled, 0);
    EXPECT_EQ(g_extra_x_item, 5);
    EXPECT_FLOAT_EQ(g_deadzone, 0.2f);
    EXPECT_EQ(read_side_file("bindings.cfg"), before);
}

}  // namespace
