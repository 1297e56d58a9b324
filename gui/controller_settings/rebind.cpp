// The rebinding wait. Several keys down at once: the lowest scancode wins;
// several controllers: only the first one that opens is looked at; a stick
// counts once it is past half travel.
#include "gui/controller_settings/rebind.h"

#include <SDL.h>

#include <cstdio>

#include "gui/settings/menu_gui_settings.h"

// Also read by the Controller Settings window, which words its prompt by g_rebind_is_pad.
int32_t g_rebind_slot = 0;
uint8_t g_rebind_is_pad = 0;

namespace {

// Indexes into SDL's keyboard state. Escape cancels and Delete clears, so take_key never binds
// either of them.
constexpr int SCANCODE_ESCAPE = 41;
constexpr int SCANCODE_DELETE = 76;
// Keys at or past this limit are never taken and are labelled "---".
constexpr int SCANCODE_LIMIT = 512;
constexpr int PAD_BUTTONS = 21;
constexpr int PAD_AXES = 6;
// Axes report -32768..32767: 20000 binds direction +1, while -16384 is not past half travel and is
// ignored.
constexpr int HALF_TRAVEL = 16384;
// Control, Shift, Alt and the system keys, left and right: held with a
// hotkey's key, never its key.
constexpr int FIRST_MODIFIER_SCANCODE = 224;
constexpr int LAST_MODIFIER_SCANCODE = 231;

const char* const PAD_BUTTON_NAMES[PAD_BUTTONS] = {
    "A/Cross", "B/Circle", "X/Square", "Y/Triangle", "Back/Share", "Guide",   "Start/Options",
    "L-Stick", "R-Stick",  "LB/L1",    "RB/R1",      "D-Up",       "D-Down",  "D-Left",
    "D-Right", "Misc1",    "Paddle1",  "Paddle2",    "Paddle3",    "Paddle4", "Touchpad"};
const char* const AXIS_NAMES[PAD_AXES] = {"L-X", "L-Y", "R-X", "R-Y", "L-Trig", "R-Trig"};

// g_rebind_slot and g_rebind_is_pad are left as they were; with both targets at -1 the wait counts
// as over.
void end_rebind() {
    g_rebind_btn = -1;
    g_rebind_hotkey = -1;
}

// The KMOD_ masks cover the left and right keys, so either side counts.
int32_t held_modifiers() {
    const SDL_Keymod mod = SDL_GetModState();
    int32_t mods = 0;
    if (mod & KMOD_CTRL) mods |= HOTKEY_MOD_CTRL;
    if (mod & KMOD_SHIFT) mods |= HOTKEY_MOD_SHIFT;
    if (mod & KMOD_ALT) mods |= HOTKEY_MOD_ALT;
    return mods;
}

// Binds `code` to what waits and says where it came from, if anywhere.
void assign_key(int code) {
    // slot & 1 keeps the index within the two key slots.
    const bool hotkey = g_rebind_hotkey >= 0;
    const KeyTarget target{hotkey, hotkey ? g_rebind_hotkey : g_rebind_btn, g_rebind_slot & 1};
    const int32_t mods = hotkey ? held_modifiers() : 0;
    char moved_from[64];
    // take_key ends the wait whatever this answers; on a refusal the previous note stays.
    if (!bindings_assign_key(target, code, mods, moved_from, sizeof moved_from)) return;
    g_rebind_note[0] = '\0';
    // When the key had no previous owner, the note is only cleared.
    if (!moved_from[0]) return;
    char key[48];
    key_label(code, mods, key, sizeof key);
    // Gives text such as "Z was on <old place>: moved to <new place>.", with the new place named
    // from the hotkey or button list.
    std::snprintf(g_rebind_note, sizeof g_rebind_note, "%s was on %s: moved to %s.", key, moved_from,
                  hotkey ? hotkey_names[target.index] : gb_btn_names[target.index]);
}

void clear_binding() {
    if (g_rebind_hotkey >= 0) {
        g_hotkeys[g_rebind_hotkey].key = -1;
        g_hotkeys[g_rebind_hotkey].mods = 0;
    } else if (!g_rebind_is_pad) {
        g_key_binds[g_rebind_btn].key[g_rebind_slot & 1] = -1;
    } else if (g_rebind_slot == 2) {
        g_pad_binds[g_rebind_btn].axis = -1;  // the direction stays
    } else {
        g_pad_binds[g_rebind_btn].button[g_rebind_slot & 1] = -1;
    }
}

// Scans upward, so with several keys down the lowest scancode wins; count bounds the array that
// SDL hands back.
bool take_key(const Uint8* keys, int count) {
    for (int code = 0; code < SCANCODE_LIMIT && code < count; ++code) {
        if (code == SCANCODE_ESCAPE || code == SCANCODE_DELETE || !keys[code]) continue;
        // For a hotkey a modifier alone never binds: the wait goes on until a non-modifier key is
        // down, and the held modifiers are stored with that key.
        if (g_rebind_hotkey >= 0 && code >= FIRST_MODIFIER_SCANCODE && code <= LAST_MODIFIER_SCANCODE) continue;
        assign_key(code);
        return true;
    }
    return false;
}

// Slots 0 and 1 take the lowest-numbered pressed button; slot 2 takes the first axis past half
// travel, with its sign as the direction.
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

// The controller is opened only for this read and closed again; the return inside the loop means
// later controllers are never read, even when this one shows nothing.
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
    g_rebind_hotkey = -1;
    g_rebind_cancel_requested = 0;
}

void controller_rebind_start_hotkey(int hotkey) {
    g_rebind_btn = -1;
    g_rebind_slot = 0;
    g_rebind_is_pad = 0;
    g_rebind_hotkey = hotkey;
    g_rebind_cancel_requested = 0;
}

bool controller_rebind_poll() {
    const bool hotkey_valid = g_rebind_hotkey >= 0 && g_rebind_hotkey < HOTKEY_COUNT;
    const bool button_valid = g_rebind_btn >= 0 && g_rebind_btn < MENU_GB_BUTTONS;
    // hotkey_valid == button_valid catches both set and neither set; either way the wait ends with
    // nothing bound.
    if (g_rebind_cancel_requested || hotkey_valid == button_valid) {
        g_rebind_cancel_requested = 0;
        end_rebind();
        return true;
    }
    int count = 0;
    const Uint8* keys = SDL_GetKeyboardState(&count);
    // Escape is checked before Delete, so with both down the binding is kept.
    if (keys && count > SCANCODE_ESCAPE && keys[SCANCODE_ESCAPE]) {
        end_rebind();
        return true;
    }
    if (keys && count > SCANCODE_DELETE && keys[SCANCODE_DELETE]) {
        clear_binding();
        end_rebind();
        return true;
    }
    // A hotkey always takes a key, even when g_rebind_is_pad was left set.
    const bool taken = g_rebind_is_pad && !hotkey_valid ? take_pad_input() : keys && take_key(keys, count);
    if (taken) end_rebind();
    return taken;
}

void key_label(int32_t key, int32_t mods, char* out, size_t size) {
    if (!out || !size) return;
    if (key < 0 || key >= SCANCODE_LIMIT) {
        std::snprintf(out, size, "---");
        return;
    }
    const char* name = SDL_GetScancodeName(SDL_Scancode(key));
    std::snprintf(out, size, "%s%s%s%s", mods & HOTKEY_MOD_CTRL ? "Ctrl+" : "", mods & HOTKEY_MOD_SHIFT ? "Shift+" : "",
                  mods & HOTKEY_MOD_ALT ? "Alt+" : "", name && name[0] ? name : "???");
}

const char* hotkey_label(int hotkey) {
    // Each hotkey has its own buffer, so several labels can be held at once; a call rewrites only
    // that hotkey's buffer.
    static char labels[HOTKEY_COUNT][48];
    if (hotkey < 0 || hotkey >= HOTKEY_COUNT) return "---";
    key_label(g_hotkeys[hotkey].key, g_hotkeys[hotkey].mods, labels[hotkey], sizeof labels[hotkey]);
    return labels[hotkey];
}

bool hotkey_bound(int hotkey) {
    return hotkey >= 0 && hotkey < HOTKEY_COUNT && g_hotkeys[hotkey].key >= 0 && g_hotkeys[hotkey].key < SCANCODE_LIMIT;
}

const char* pad_button_name(int button) {
    if (button < 0) return "---";
    return button < PAD_BUTTONS ? PAD_BUTTON_NAMES[button] : "???";
}

const char* pad_axis_label(int axis, int direction) {
    // One shared buffer: the next call overwrites the label, so callers must use it before asking
    // again.
    static char label[32];
    if (axis < 0) return "---";
    std::snprintf(label, sizeof label, "%s %s", axis < PAD_AXES ? AXIS_NAMES[axis] : "?", direction > 0 ? "+" : "-");
    return label;
}
