// Events and joypad mapping with SDL's dummy video driver: real SDL events
// pushed with SDL_PushEvent, virtual game controllers and joysticks, and the
// keyboard state array SDL reports.
#include "tests/platform/sdl_fixture.h"

#include <imgui.h>

namespace {

// SDL offers no public way to press a key without a keyboard; the state
// array it hands out is the one it reads back, so the tests write into it.
void set_key(SDL_Scancode key, bool down) {
    const_cast<Uint8*>(SDL_GetKeyboardState(nullptr))[key] = down ? 1 : 0;
}

// Pushes a press event with no matching release and without touching the keyboard state array; the
// hotkey tests below go through these events, while the joypad bindings are read from the state
// array set by set_key.
void push_key(SDL_Scancode key, bool repeat = false) { push_key_event(key, true, KMOD_NONE, repeat); }

// The select bits are active low: 0x10 leaves bit 5 low and selects the buttons, 0x20 leaves bit 4
// low and selects the d-pad, 0x30 selects neither and 0x00 both.
constexpr uint8_t SELECT_NONE = 0x30, SELECT_BUTTONS = 0x10, SELECT_DPAD = 0x20;
constexpr uint8_t DPAD_UP = 0x04, DPAD_DOWN = 0x08, DPAD_LEFT = 0x02, DPAD_RIGHT = 0x01;
constexpr uint8_t BTN_A = 0x01, BTN_START = 0x08, BTN_SELECT = 0x04;

// Joypad bits are active low, so a clear bit means pressed.
bool pressed(uint8_t byte, uint8_t mask) { return (byte & mask) == 0; }

// Start also on Z, A also on the controller's X button, a 0.25 dead zone.
class PlatformInput : public SdlPlatform {
protected:
    // Only the entries listed here replace defaults; the other bindings, such as W for Up and J
    // for A, keep their default keys.
    const char* settings() override {
        return "key 7 40 29\n"
               "pad 4 0 2 -1 0\n"
               "deadzone 0.250000\n";
    }
};

// Each case holds one key, polls, compares both whole bytes (so no other button may be pressed)
// and releases it; Z gives buttons 0xFF & ~(0x01 | 0x08) = 0xF6, and the unbound Q leaves both
// bytes at 0xFF.
TEST_F(PlatformInput, KeyboardBindingsPressTheirButtons) {
    struct Case { SDL_Scancode key; uint8_t dpad, buttons; };
    const Case cases[] = {
        {SDL_SCANCODE_UP, DPAD_UP, 0},         {SDL_SCANCODE_W, DPAD_UP, 0},
        {SDL_SCANCODE_S, DPAD_DOWN, 0},        {SDL_SCANCODE_LEFT, DPAD_LEFT, 0},
        {SDL_SCANCODE_D, DPAD_RIGHT, 0},       {SDL_SCANCODE_J, 0, BTN_A},
        {SDL_SCANCODE_RETURN, 0, BTN_START},   {SDL_SCANCODE_BACKSPACE, 0, BTN_SELECT},
        {SDL_SCANCODE_Z, 0, BTN_A | BTN_START},  // bound to A and, by the file, to Start
        {SDL_SCANCODE_Q, 0, 0},
    };
    for (const Case& c : cases) {
        set_key(c.key, true);
        ASSERT_EQ(poll(), 1);
        EXPECT_EQ(g_joypad_dpad, uint8_t(0xFF & ~c.dpad)) << SDL_GetScancodeName(c.key);
        EXPECT_EQ(g_joypad_buttons, uint8_t(0xFF & ~c.buttons)) << SDL_GetScancodeName(c.key);
        set_key(c.key, false);
    }
    ASSERT_EQ(poll(), 1);
    EXPECT_EQ(gb_platform_get_joypad(), 0xFF) << "released keys release their buttons next frame";
}

// Up, Down, A (bound to Left) and Right held together clear all four low bits: 0xFF & ~0x0F =
// 0xF0, with no direction dropped.
TEST_F(PlatformInput, OppositeDirectionsAreNotFiltered) {
    set_key(SDL_SCANCODE_UP, true);
    set_key(SDL_SCANCODE_DOWN, true);
    set_key(SDL_SCANCODE_A, true);
    set_key(SDL_SCANCODE_RIGHT, true);
    ASSERT_EQ(poll(), 1);
    EXPECT_EQ(g_joypad_dpad, 0xF0);
    EXPECT_EQ(g_joypad_buttons, 0xFF);
}

// The key is first seen while the GUI wants text, so it stays blocked after the field lets go;
// only a release, a poll and a new press reach the game.
TEST_F(PlatformInput, KeyHeldDuringTextInputStaysBlockedUntilReleased) {
    ImGui::GetIO().WantTextInput = true;
    set_key(SDL_SCANCODE_Z, true);
    ASSERT_EQ(poll(), 1);
    EXPECT_FALSE(pressed(g_joypad_buttons, BTN_A)) << "typing does not reach the game";

    ImGui::GetIO().WantTextInput = false;
    ASSERT_EQ(poll(), 1);
    EXPECT_FALSE(pressed(g_joypad_buttons, BTN_A)) << "still held since the text field had it";

    set_key(SDL_SCANCODE_Z, false);
    ASSERT_EQ(poll(), 1);
    set_key(SDL_SCANCODE_Z, true);
    ASSERT_EQ(poll(), 1);
    EXPECT_TRUE(pressed(g_joypad_buttons, BTN_A)) << "pressed anew after the text field let go";
}

TEST_F(PlatformInput, JoypadInterruptNeedsANewPressOnASelectedLine) {
    struct Case { uint8_t select; SDL_Scancode key; bool irq; };
    const Case cases[] = {
        {SELECT_NONE, SDL_SCANCODE_RETURN, false},
        {SELECT_BUTTONS, SDL_SCANCODE_RETURN, true},
        {SELECT_DPAD, SDL_SCANCODE_RETURN, false},
        {SELECT_DPAD, SDL_SCANCODE_UP, true},
        {SELECT_BUTTONS, SDL_SCANCODE_UP, false},
        {0x00, SDL_SCANCODE_UP, true},
    };
    // IF is cleared before each poll so only that poll's request is seen; the release and poll at
    // the end make the next case's key a new press.
    for (const Case& c : cases) {
        m.select(c.select);
        m.io[IO_IF] = 0;
        set_key(c.key, true);
        ASSERT_EQ(poll(), 1);
        EXPECT_EQ(m.joypad_irq(), c.irq) << "select " << int(c.select) << " key " << SDL_GetScancodeName(c.key);
        m.io[IO_IF] = 0;
        ASSERT_EQ(poll(), 1);
        EXPECT_FALSE(m.joypad_irq()) << "holding the key does not raise it again";
        set_key(c.key, false);
        ASSERT_EQ(poll(), 1);
    }
}

TEST_F(PlatformInput, JoypadInterruptWakesAHaltedCpu) {
    m.select(SELECT_BUTTONS);
    // IF starts at 0x01; the joypad request adds 0x10, giving 0x11, and the halted flag is
    // cleared.
    m.io[IO_IF] = 0x01;
    m.ctx.halted = 1;
    set_key(SDL_SCANCODE_RETURN, true);
    ASSERT_EQ(poll(), 1);
    EXPECT_EQ(m.io[IO_IF], 0x11) << "other pending interrupts stay";
    EXPECT_EQ(m.ctx.halted, 0);
}

// With no context the bytes are still built: X is B by default, so buttons read 0xFD, bit 1 clear.
TEST_F(PlatformInput, NullContextStillBuildsTheJoypad) {
    set_key(SDL_SCANCODE_X, true);
    ASSERT_EQ(gb_platform_poll_events(nullptr), 1);
    EXPECT_EQ(g_joypad_buttons, 0xFD);
}

// The window starts at a whole scale, e.g. 480 wide and 144 * 3 = 432 tall; F1 adds the bar's
// height and widens to the bar's width only if the window is narrower, and a second F1 restores
// the exact size.
TEST_F(PlatformInput, F1GrowsTheWindowByTheMenuBarSoThePictureKeepsItsScale) {
    int w0, h0, w1, h1;
    SDL_GetWindowSize(g_window, &w0, &h0);
    ASSERT_EQ(menu_gui_bar_visible(), 0);
    ASSERT_EQ(h0, 144 * (w0 / 160)) << "the window starts at a whole scale";
    ASSERT_GT(g_menu_bar_h, 0);
    ASSERT_GT(g_menu_bar_w, 0);
    push_key(SDL_SCANCODE_F1);
    ASSERT_EQ(poll(), 1);
    EXPECT_EQ(menu_gui_bar_visible(), 1);
    EXPECT_EQ(g_menu_h, g_menu_bar_h);
    SDL_GetWindowSize(g_window, &w1, &h1);
    EXPECT_EQ(h1, h0 + g_menu_bar_h);
    EXPECT_EQ(w1, w0 > g_menu_bar_w ? w0 : g_menu_bar_w) << "never narrower than the bar's titles";
    push_key(SDL_SCANCODE_F1, /*repeat=*/true);
    ASSERT_EQ(poll(), 1);
    EXPECT_EQ(menu_gui_bar_visible(), 1) << "auto-repeat is ignored";
    push_key(SDL_SCANCODE_F1);
    ASSERT_EQ(poll(), 1);
    EXPECT_EQ(menu_gui_bar_visible(), 0);
    SDL_GetWindowSize(g_window, &w1, &h1);
    EXPECT_EQ(w1, w0);
    EXPECT_EQ(h1, h0);
}

TEST_F(PlatformInput, F2OpensDebugAndEscapeClosesIt) {
    // Closes a menu left open by earlier state so the test starts with none active.
    if (menu_gui_is_active()) {
        push_key(SDL_SCANCODE_ESCAPE);
        ASSERT_EQ(poll(), 1);
    }
    ASSERT_FALSE(menu_gui_is_active());
    push_key(SDL_SCANCODE_F2);
    ASSERT_EQ(poll(), 1);
    EXPECT_TRUE(menu_gui_is_active());
    push_key(SDL_SCANCODE_ESCAPE);
    ASSERT_EQ(poll(), 1);
    EXPECT_FALSE(menu_gui_is_active());
}

// F11 flips the request flag, so two presses before it is acted on cancel each other.
TEST_F(PlatformInput, F11RequestsFullscreenAndTwoPressesCancel) {
    ASSERT_FALSE(g_fullscreen_toggle_requested);
    push_key(SDL_SCANCODE_F11);
    ASSERT_EQ(poll(), 1);
    EXPECT_TRUE(g_fullscreen_toggle_requested);
    push_key(SDL_SCANCODE_F11);
    ASSERT_EQ(poll(), 1);
    EXPECT_FALSE(g_fullscreen_toggle_requested);
}

TEST_F(PlatformInput, HotkeysActWhileTheGuiTakesText) {
    ImGui::GetIO().WantTextInput = true;
    push_key(SDL_SCANCODE_F11);
    ASSERT_EQ(poll(), 1);
    EXPECT_TRUE(g_fullscreen_toggle_requested);
    ImGui::GetIO().WantTextInput = false;
    gb_fullscreen_toggle();
}

// The close makes the poll return 0 and stop reading, so the F11 queued after it is handled only
// by the next call.
TEST_F(PlatformInput, QuitAndCloseEndTheLoopLeavingLaterEventsQueued) {
    push_window_event(SDL_WINDOWEVENT_CLOSE);
    push_key(SDL_SCANCODE_F11);
    EXPECT_EQ(poll(), 0);
    EXPECT_FALSE(g_fullscreen_toggle_requested) << "the F11 after the close is not handled yet";
    EXPECT_EQ(poll(), 1) << "it is the next call's";
    EXPECT_TRUE(g_fullscreen_toggle_requested);
    gb_fullscreen_toggle();

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    ASSERT_EQ(SDL_PushEvent(&quit), 1);
    EXPECT_EQ(poll(), 0);
}

TEST_F(PlatformInput, FocusEventsFollowTheWindow) {
    push_window_event(SDL_WINDOWEVENT_FOCUS_LOST);
    ASSERT_EQ(poll(), 1);
    EXPECT_FALSE(g_window_focused);
    push_window_event(SDL_WINDOWEVENT_FOCUS_GAINED);
    ASSERT_EQ(poll(), 1);
    EXPECT_TRUE(g_window_focused);
}

// A virtual controller with every standard button and axis; SDL maps it as a
// game controller in its own button and axis order.
struct VirtualPad {
    int index = -1;
    SDL_Joystick* js = nullptr;
    explicit VirtualPad(SDL_JoystickType type, int axes, int buttons) {
        index = SDL_JoystickAttachVirtual(type, axes, buttons, 0);
        if (index >= 0) js = SDL_JoystickOpen(index);
    }
    // detach resets both fields, so the destructor does nothing after an explicit unplug.
    ~VirtualPad() { detach(); }
    void detach() {
        if (js) SDL_JoystickClose(js);
        js = nullptr;
        if (index >= 0) SDL_JoystickDetachVirtual(index);
        index = -1;
    }
    void button(int b, bool down) { SDL_JoystickSetVirtualButton(js, b, down ? 1 : 0); }
    void axis(int a, Sint16 v) { SDL_JoystickSetVirtualAxis(js, a, v); }
};

// The controller is opened by the poll that sees it arrive, not when it is attached.
TEST_F(PlatformInput, ControllerButtonsAxesAndDeadZone) {
    VirtualPad pad(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX, SDL_CONTROLLER_BUTTON_MAX);
    ASSERT_NE(pad.js, nullptr) << SDL_GetError();
    ASSERT_EQ(poll(), 1);
    ASSERT_NE(g_gamepad, nullptr) << "opened on the next poll";

    pad.button(SDL_CONTROLLER_BUTTON_START, true);
    pad.button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
    ASSERT_EQ(poll(), 1);
    EXPECT_TRUE(pressed(g_joypad_buttons, BTN_START));
    EXPECT_TRUE(pressed(g_joypad_dpad, DPAD_LEFT));
    pad.button(SDL_CONTROLLER_BUTTON_START, false);
    pad.button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, false);

    // The file bound A also to X; X is also Select's second default button.
    pad.button(SDL_CONTROLLER_BUTTON_X, true);
    ASSERT_EQ(poll(), 1);
    EXPECT_EQ(g_joypad_buttons, uint8_t(0xFF & ~(BTN_A | BTN_SELECT)));
    pad.button(SDL_CONTROLLER_BUTTON_X, false);

    // Dead zone 0.25 of 32767 is 8191: the stick must pass it strictly.
    struct Case { int axis; Sint16 value; uint8_t dpad; };
    // Only the left stick drives the d-pad (RIGHTX at full travel presses nothing), and negative Y
    // is Up.
    const Case cases[] = {
        {SDL_CONTROLLER_AXIS_LEFTX, 8191, 0},      {SDL_CONTROLLER_AXIS_LEFTX, 8192, DPAD_RIGHT},
        {SDL_CONTROLLER_AXIS_LEFTX, -8191, 0},     {SDL_CONTROLLER_AXIS_LEFTX, -8192, DPAD_LEFT},
        {SDL_CONTROLLER_AXIS_LEFTY, -32768, DPAD_UP}, {SDL_CONTROLLER_AXIS_LEFTY, 32767, DPAD_DOWN},
        {SDL_CONTROLLER_AXIS_RIGHTX, 32767, 0},
    };
    for (const Case& c : cases) {
        pad.axis(c.axis, c.value);
        ASSERT_EQ(poll(), 1);
        EXPECT_EQ(g_joypad_dpad, uint8_t(0xFF & ~c.dpad)) << "axis " << c.axis << " value " << c.value;
        // The axis goes back to centre so the next case starts with no direction held.
        pad.axis(c.axis, 0);
    }
}

TEST_F(PlatformInput, ControllerUnplugAndReplugAreLogged) {
    VirtualPad pad(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX, SDL_CONTROLLER_BUTTON_MAX);
    ASSERT_NE(pad.js, nullptr) << SDL_GetError();
    // Stderr is captured around each poll because the messages are written while the poll handles
    // the plug and unplug events.
    testing::internal::CaptureStderr();
    ASSERT_EQ(poll(), 1);
    const std::string opened = testing::internal::GetCapturedStderr();
    ASSERT_NE(g_gamepad, nullptr);
    EXPECT_NE(opened.find("[SDL] Gamepad opened: "), std::string::npos) << opened;

    pad.detach();
    testing::internal::CaptureStderr();
    ASSERT_EQ(poll(), 1);
    const std::string removed = testing::internal::GetCapturedStderr();
    EXPECT_EQ(g_gamepad, nullptr);
    EXPECT_NE(removed.find("[SDL] Gamepad disconnected\n"), std::string::npos) << removed;

    VirtualPad again(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX, SDL_CONTROLLER_BUTTON_MAX);
    ASSERT_NE(again.js, nullptr) << SDL_GetError();
    ASSERT_EQ(poll(), 1);
    EXPECT_NE(g_gamepad, nullptr) << "plugged back in";
}

TEST_F(PlatformInput, RawJoystickUsesFixedButtonsAndAxes) {
    VirtualPad stick(SDL_JOYSTICK_TYPE_UNKNOWN, 2, 10);
    ASSERT_NE(stick.js, nullptr) << SDL_GetError();
    // Some SDL builds map every virtual joystick as a controller; then no raw joystick path can be
    // reached, so the test is skipped.
    if (SDL_IsGameController(stick.index)) GTEST_SKIP() << "this SDL maps every virtual joystick as a controller";
    ASSERT_EQ(poll(), 1);
    ASSERT_EQ(g_gamepad, nullptr);
    ASSERT_NE(g_joystick, nullptr);

    struct Case { int button; uint8_t dpad, buttons; };
    // Raw buttons are fixed: 0 is A, 1 is B (0x02), 8 Select, 9 Start, and 5 presses nothing.
    const Case cases[] = {{0, 0, BTN_A}, {1, 0, 0x02}, {8, 0, BTN_SELECT}, {9, 0, BTN_START}, {5, 0, 0}};
    for (const Case& c : cases) {
        stick.button(c.button, true);
        ASSERT_EQ(poll(), 1);
        EXPECT_EQ(g_joypad_dpad, uint8_t(0xFF & ~c.dpad)) << "button " << c.button;
        EXPECT_EQ(g_joypad_buttons, uint8_t(0xFF & ~c.buttons)) << "button " << c.button;
        stick.button(c.button, false);
    }
    struct AxisCase { int axis; Sint16 value; uint8_t dpad; };
    // The raw axis threshold is fixed: -16001 is taken and -16000 is not, so the value must go
    // past 16000, apart from the 0.25 dead zone in the file.
    const AxisCase axes[] = {{1, -16001, DPAD_UP}, {1, -16000, 0}, {1, 16001, DPAD_DOWN},
                             {0, -16001, DPAD_LEFT}, {0, 16001, DPAD_RIGHT}};
    for (const AxisCase& c : axes) {
        stick.axis(c.axis, c.value);
        ASSERT_EQ(poll(), 1);
        EXPECT_EQ(g_joypad_dpad, uint8_t(0xFF & ~c.dpad)) << "axis " << c.axis << " value " << c.value;
        stick.axis(c.axis, 0);
    }
}

}  // namespace
