// Events and the joypad: the GUI sees every event first, then the hotkeys
// (the bound table of gui/settings/bindings.h), window focus, quitting and
// controller hot-plug are handled; afterwards the two active-low joypad bytes are rebuilt from the keyboard, the game
// controller (or a raw joystick) and the input script, and the joypad
// interrupt is raised for a newly pressed button the game can see.
#include "core/vexl.h"
#include "gui/menu_gui.h"
#include "platform/sdl/extra_hotkeys.h"
#include "platform/sdl/imgui_backend.h"
#include "platform/script/input_script.h"
#include "platform/platform_sdl.h"
#include "platform/sdl/platform_sdl_internal.h"
#include "platform/extra_items/extra_items.h"
#include "platform/snapshot/snapshot_slots.h"

#include <imgui.h>

#include <cstdio>

bool g_window_focused = true;
bool text_key_blocked[SDL_NUM_SCANCODES] = {};

// Joypad bits per game button (Up, Down, Left, Right, A, B, Select, Start).
static const uint8_t gb_btn_dpad_mask[MENU_GB_BUTTONS] = {4, 8, 2, 1, 0, 0, 0, 0};
static const uint8_t gb_btn_buttons_mask[MENU_GB_BUTTONS] = {0, 0, 0, 0, 1, 2, 4, 8};
// Raw joystick buttons for the game buttons on a pad without a controller mapping.
static const int js_btn[MENU_GB_BUTTONS] = {13, 14, 15, 16, 0, 1, 8, 9};
// Fixed stick threshold for raw joysticks (no dead-zone setting there).
static const Sint16 RAW_AXIS_THRESHOLD = 16000;

static const int MAX_SCANCODE = 511;
static const int MAX_PAD_BUTTON = 20;
static const int MAX_PAD_AXIS = 5;

uint8_t gb_platform_get_joypad() { return uint8_t(g_joypad_dpad & g_joypad_buttons); }

static void press(int button) {
    g_joypad_dpad = uint8_t(g_joypad_dpad & ~gb_btn_dpad_mask[button]);
    g_joypad_buttons = uint8_t(g_joypad_buttons & ~gb_btn_buttons_mask[button]);
}

// Opens the first joystick SDL knows as a game controller, or else device 0
// as a raw joystick. Runs every poll until a controller is open.
static void discover_controller() {
    const int count = SDL_NumJoysticks();
    for (int i = 0; i < count; ++i) {
        if (!SDL_IsGameController(i)) continue;
        g_gamepad = SDL_GameControllerOpen(i);
        if (g_gamepad) {
            std::fprintf(stderr, "[SDL] Gamepad opened: %s\n", SDL_GameControllerName(g_gamepad));
            return;
        }
    }
    if (!g_joystick && count > 0) {
        g_joystick = SDL_JoystickOpen(0);
        if (g_joystick) std::fprintf(stderr, "[SDL] Joystick opened (raw): %s\n", SDL_JoystickName(g_joystick));
    }
}

// The hotkey modifiers held, from an event's modifier state.
static int32_t hotkey_mods(Uint16 mod) {
    int32_t mods = 0;
    if (mod & KMOD_CTRL) mods |= HOTKEY_MOD_CTRL;
    if (mod & KMOD_SHIFT) mods |= HOTKEY_MOD_SHIFT;
    if (mod & KMOD_ALT) mods |= HOTKEY_MOD_ALT;
    return mods;
}

// Letters, digits, punctuation, space and the keypad type into a text field;
// a hotkey on one of them without Ctrl or Alt waits while the GUI takes text.
static bool types_text(const HotkeyBind& hotkey) {
    if (hotkey.mods & (HOTKEY_MOD_CTRL | HOTKEY_MOD_ALT)) return false;
    const int key = hotkey.key;
    return (key >= SDL_SCANCODE_A && key <= SDL_SCANCODE_SLASH) || (key >= SDL_SCANCODE_KP_DIVIDE && key <= SDL_SCANCODE_KP_PERIOD) ||
           key == SDL_SCANCODE_NONUSBACKSLASH;
}

// Slot keys step through the manual slots, round from the last to the first.
static void step_slot(int step) {
    const int count = SLOT_LAST_MANUAL - SLOT_FIRST_MANUAL + 1;
    const int slot = SLOT_FIRST_MANUAL + (gb_slots_selected() - SLOT_FIRST_MANUAL + step + count) % count;
    gb_slots_select(slot);
    char label[SLOT_LABEL_SIZE], text[SLOT_LABEL_SIZE + 32];
    gb_slots_info(slot, label, sizeof label);
    std::snprintf(text, sizeof text, "Slot %d selected: %s", slot, label);
    gb_platform_notify(text);
}

static void run_hotkey(int hotkey, GBContext* ctx) {
    switch (hotkey) {
    case HOTKEY_MENU:
        menu_gui_toggle_bar();
        platform_update_menu_height();
        if (menu_gui_bar_visible()) platform_dismiss_notice(menu_gui_menu_hint());
        break;
    case HOTKEY_DEBUG: menu_gui_toggle_debug(); break;
    case HOTKEY_SAVE_STATE: slot_save_state_impl(ctx); break;
    case HOTKEY_LOAD_STATE: slot_load_state_impl(ctx); break;
    case HOTKEY_SLOT_PREVIOUS: step_slot(-1); break;
    case HOTKEY_SLOT_NEXT: step_slot(+1); break;
    case HOTKEY_REWIND:
    case HOTKEY_FAST_FORWARD: platform_hold_hotkey(hotkey, true); break;
    case HOTKEY_SCREENSHOT: platform_save_screenshot(ctx); break;
    case HOTKEY_FULLSCREEN: gb_fullscreen_toggle(); break;
    case HOTKEY_PAUSE: gb_platform_toggle_pause(); break;
    case HOTKEY_FRAME_ADVANCE: gb_platform_frame_advance(); break;
    case HOTKEY_RESET:
        if (ctx) menu_gui_ask_reset();
        break;
    case HOTKEY_QUIT: menu_gui_request_quit(); break;
    default: break;
    }
}

// A key went down (not a repeat). Escape is fixed; every other command is
// the hotkey table's. While a rebinding waits, the key is its new binding
// and does nothing else.
static void key_down(const SDL_Keysym& key, GBContext* ctx) {
    if (key.scancode == ESCAPE_SCANCODE) {
        if (!menu_gui_close_menus()) menu_gui_toggle_settings();
        return;
    }
    if (menu_gui_rebind_waiting()) return;
    if (key.scancode == SDL_SCANCODE_O && (key.mod & KMOD_CTRL)) {
        menu_gui_show_open_rom();
        return;
    }
    const bool typing = imgui_backend_active() && ImGui::GetIO().WantTextInput;
    const int32_t mods = hotkey_mods(key.mod);
    const HotkeyBind* hotkeys = menu_gui_get_hotkeys();
    for (int h = 0; h < HOTKEY_COUNT; ++h) {
        if (hotkeys[h].key != key.scancode || hotkeys[h].mods != mods) continue;
        if (typing && types_text(hotkeys[h])) continue;
        run_hotkey(h, ctx);
    }
}

// A held hotkey ends when its key comes up, whatever is held with it.
static void key_up(const SDL_Keysym& key) {
    const HotkeyBind* hotkeys = menu_gui_get_hotkeys();
    for (int h : {HOTKEY_REWIND, HOTKEY_FAST_FORWARD})
        if (hotkeys[h].key == key.scancode) platform_hold_hotkey(h, false);
}

// Handles one event after the GUI has seen it; false when the user quits.
static bool handle_event(const SDL_Event& e, GBContext* ctx) {
    switch (e.type) {
    case SDL_QUIT: return false;
    case SDL_WINDOWEVENT:
        if (!g_window || e.window.windowID != SDL_GetWindowID(g_window)) break;
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) return false;
        if (g_renderer && e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
            g_window_focused = true;
            platform_pause_follow_focus(true);
        }
        if (g_renderer && e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
            g_window_focused = false;
            platform_pause_follow_focus(false);
        }
        break;
    case SDL_KEYDOWN:
        if (!e.key.repeat) key_down(e.key.keysym, ctx);
        break;
    case SDL_DROPFILE:
        // A file dropped onto the window is opened as if chosen in the browser.
        menu_gui_request_open(e.drop.file);
        SDL_free(e.drop.file);
        break;
    case SDL_KEYUP: key_up(e.key.keysym); break;
    case SDL_CONTROLLERDEVICEADDED:
        if (!g_gamepad && SDL_IsGameController(e.cdevice.which)) {
            g_gamepad = SDL_GameControllerOpen(e.cdevice.which);
            if (g_gamepad) std::fprintf(stderr, "[SDL] Gamepad connected: %s\n", SDL_GameControllerName(g_gamepad));
        }
        break;
    case SDL_CONTROLLERDEVICEREMOVED:
        if (g_gamepad &&
            e.cdevice.which == SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(g_gamepad))) {
            std::fprintf(stderr, "[SDL] Gamepad disconnected\n");
            SDL_GameControllerClose(g_gamepad);
            g_gamepad = nullptr;
        }
        break;
    default: break;
    }
    return true;
}

static void read_keyboard() {
    int count = 0;
    const Uint8* keys = SDL_GetKeyboardState(&count);
    if (count > SDL_NUM_SCANCODES) count = SDL_NUM_SCANCODES;
    // A key pressed while a rebinding waits is the new binding: like one
    // typed into a text field, it stays away from the game until released.
    const bool text_input = (imgui_backend_active() && ImGui::GetIO().WantTextInput) || menu_gui_rebind_waiting();
    for (int k = 0; k < count; ++k) {
        if (text_input && keys[k]) text_key_blocked[k] = true;
        if (!text_input && !keys[k]) text_key_blocked[k] = false;
    }
    const MenuKeyBind* binds = menu_gui_get_key_binds();
    for (int b = 0; b < MENU_GB_BUTTONS; ++b) {
        for (int slot = 0; slot < 2; ++slot) {
            const int key = binds[b].key[slot];
            if (key < 0 || key > MAX_SCANCODE || key >= count) continue;
            if (!text_key_blocked[key] && keys[key]) press(b);
        }
    }
}

// X, Y and the shoulder buttons belong to the extra item buttons while an
// engine runs.
static bool reserved_for_extra_items(int button) {
    return button == SDL_CONTROLLER_BUTTON_X || button == SDL_CONTROLLER_BUTTON_Y ||
           button == SDL_CONTROLLER_BUTTON_LEFTSHOULDER || button == SDL_CONTROLLER_BUTTON_RIGHTSHOULDER;
}

static void read_gamepad(bool extra_enabled) {
    const Sint16 dead = Sint16(int(menu_gui_get_deadzone() * 32767.0f));
    const MenuPadBind* binds = menu_gui_get_pad_binds();
    for (int b = 0; b < MENU_GB_BUTTONS; ++b) {
        bool down = false;
        for (int slot = 0; slot < 2 && !down; ++slot) {
            const int button = binds[b].button[slot];
            if (button < 0 || button > MAX_PAD_BUTTON) continue;
            if (extra_enabled && reserved_for_extra_items(button)) continue;
            down = SDL_GameControllerGetButton(g_gamepad, SDL_GameControllerButton(button)) != 0;
        }
        const int axis = binds[b].axis;
        if (!down && axis >= 0 && axis <= MAX_PAD_AXIS) {
            const Sint16 value = SDL_GameControllerGetAxis(g_gamepad, SDL_GameControllerAxis(axis));
            down = binds[b].axis_dir > 0 ? value > dead : value < -dead;
        }
        if (down) press(b);
    }
}

static void read_raw_joystick() {
    const int buttons = SDL_JoystickNumButtons(g_joystick);
    for (int b = 0; b < MENU_GB_BUTTONS; ++b)
        if (buttons > js_btn[b] && SDL_JoystickGetButton(g_joystick, js_btn[b])) press(b);
    if (SDL_JoystickNumAxes(g_joystick) < 2) return;
    const Sint16 x = SDL_JoystickGetAxis(g_joystick, 0);
    const Sint16 y = SDL_JoystickGetAxis(g_joystick, 1);
    if (y < -RAW_AXIS_THRESHOLD) press(0);
    if (y > RAW_AXIS_THRESHOLD) press(1);
    if (x < -RAW_AXIS_THRESHOLD) press(2);
    if (x > RAW_AXIS_THRESHOLD) press(3);
}

void platform_extra_items_step(GBContext* ctx) {
    if (quarnel_sword_test::enabled_for(ctx))
        quarnel_sword_test::input_step(ctx);
    else
        quarnel_sword_test::reset(ctx);
    if (quarnel_ages_test::enabled_for(ctx))
        quarnel_ages_test::input_step(ctx);
    else
        quarnel_ages_test::reset(ctx);
}

int gb_platform_poll_events(GBContext* ctx) {
    g_ctx = ctx;
    const bool extra_enabled = quarnel_sword_test::enabled_for(ctx) || quarnel_ages_test::enabled_for(ctx);
    if (menu_gui_quit_requested()) return 0;
    if (!g_gamepad) discover_controller();

    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        imgui_backend_process_event(&e);
        if (!handle_event(e, ctx)) return 0;
    }

    const uint8_t prev_dpad = g_joypad_dpad, prev_buttons = g_joypad_buttons;
    g_joypad_dpad = 0xFF;
    g_joypad_buttons = 0xFF;

    read_keyboard();
    if (g_gamepad)
        read_gamepad(extra_enabled);
    else if (g_joystick)
        read_raw_joystick();
    input_script_apply(g_frame_count, &g_joypad_dpad, &g_joypad_buttons);

    platform_extra_items_step(ctx);

    if (ctx && ctx->io) gb_joypad_changed(ctx, prev_dpad, prev_buttons);
    return 1;
}
