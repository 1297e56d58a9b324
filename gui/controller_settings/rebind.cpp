// The rebinding wait. Several keys down at once: the lowest scancode wins;
// several controllers: only the first one that opens is looked at; a stick
// counts once it is past half travel.
#include "gui/controller_settings/rebind.h"

#include <SDL.h>

#include <cstdio>

#include "gui/settings/menu_gui_settings.h"

int32_t g_rebind_slot = 0;
uint8_t g_rebind_is_pad = 0;

namespace {

constexpr int SCANCODE_ESCAPE = 41;
constexpr int SCANCODE_DELETE = 76;
constexpr int SCANCODE_LIMIT = 512;
constexpr int PAD_BUTTONS = 21;
constexpr int PAD_AXES = 6;
constexpr int HALF_TRAVEL = 16384;

const char* const PAD_BUTTON_NAMES[PAD_BUTTONS] = {
    "A/Cross", "B/Circle", "X/Square", "Y/Triangle", "Back/Share", "Guide",   "Start/Options",
    "L-Stick", "R-Stick",  "LB/L1",    "RB/R1",      "D-Up",       "D-Down",  "D-Left",
    "D-Right", "Misc1",    "Paddle1",  "Paddle2",    "Paddle3",    "Paddle4", "Touchpad"};
const char* const AXIS_NAMES[PAD_AXES] = {"L-X", "L-Y", "R-X", "R-Y", "L-Trig", "R-Trig"};

void end_rebind() { g_rebind_btn = -1; }

void clear_binding() {
    if (!g_rebind_is_pad) {
        g_key_binds[g_rebind_btn].key[g_rebind_slot & 1] = -1;
    } else if (g_rebind_slot == 2) {
        g_pad_binds[g_rebind_btn].axis = -1;  // the direction stays
    } else {
        g_pad_binds[g_rebind_btn].button[g_rebind_slot & 1] = -1;
    }
}

bool take_key(const Uint8* keys, int count) {
    for (int code = 0; code < SCANCODE_LIMIT && code < count; ++code) {
        if (code == SCANCODE_ESCAPE || code == SCANCODE_DELETE || !keys[code]) continue;
        g_key_binds[g_rebind_btn].key[g_rebind_slot & 1] = code;
        return true;
    }
    return false;
}

bool take_from(SDL_GameController* pad) {
    MenuPadBind& bind = g_pad_binds[g_rebind_btn];
    if (g_rebind_slot != 2) {
        for (int b = 0; b < PAD_BUTTONS; ++b) {
            if (!SDL_GameControllerGetButton(pad, SDL_GameControllerButton(b))) continue;
            bind.button[g_rebind_slot & 1] = b;
            return true;
        }
        return false;
    }
    for (int a = 0; a < PAD_AXES; ++a) {
        const int value = SDL_GameControllerGetAxis(pad, SDL_GameControllerAxis(a));
        if (value >= -HALF_TRAVEL && value <= HALF_TRAVEL) continue;
        bind.axis = a;
        bind.axis_dir = value > 0 ? 1 : -1;
        return true;
    }
    return false;
}

bool take_pad_input() {
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        if (!SDL_IsGameController(i)) continue;
        SDL_GameController* pad = SDL_GameControllerOpen(i);
        if (!pad) continue;
        const bool taken = take_from(pad);
        SDL_GameControllerClose(pad);
        return taken;
    }
    return false;
}

}  // namespace

void controller_rebind_start(int gb_button, int slot, bool pad) {
    g_rebind_btn = gb_button;
    g_rebind_slot = slot;
    g_rebind_is_pad = pad ? 1 : 0;
    g_rebind_cancel_requested = 0;
}

bool controller_rebind_poll() {
    if (g_rebind_cancel_requested || g_rebind_btn < 0 || g_rebind_btn >= MENU_GB_BUTTONS) {
        g_rebind_cancel_requested = 0;
        end_rebind();
        return true;
    }
    int count = 0;
    const Uint8* keys = SDL_GetKeyboardState(&count);
    if (keys && count > SCANCODE_ESCAPE && keys[SCANCODE_ESCAPE]) {
        end_rebind();
        return true;
    }
    if (keys && count > SCANCODE_DELETE && keys[SCANCODE_DELETE]) {
        clear_binding();
        end_rebind();
        return true;
    }
    const bool taken = g_rebind_is_pad ? take_pad_input() : keys && take_key(keys, count);
    if (taken) end_rebind();
    return taken;
}

const char* pad_button_name(int button) {
    if (button < 0) return "---";
    return button < PAD_BUTTONS ? PAD_BUTTON_NAMES[button] : "???";
}

const char* pad_axis_label(int axis, int direction) {
    static char label[32];
    if (axis < 0) return "---";
    std::snprintf(label, sizeof label, "%s %s", axis < PAD_AXES ? AXIS_NAMES[axis] : "?", direction > 0 ? "+" : "-");
    return label;
}
