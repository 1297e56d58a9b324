// The hotkey table and the rule that keeps one key press doing one thing.
#include "gui/settings/bindings.h"

#include <cstdio>

#include "gui/settings/menu_gui_settings.h"

namespace {
// The F keys F1..F12 are consecutive scancodes, so fkey(n) counts on from F1: fkey(12) = 58 + 12 -
// 1 = 69.
constexpr int32_t SC_Q = 20, SC_R = 21, SC_BACKSLASH = 49, SC_F1 = 58, SC_PAUSE = 72;
// Keys must be below this, matching the 0..511 range readers treat as bound.
constexpr int32_t SCANCODE_LIMIT = 512;
constexpr int32_t fkey(int n) { return SC_F1 + n - 1; }
}  // namespace

// Entries follow the Hotkey enum order, index for index.
const char* const hotkey_names[HOTKEY_COUNT] = {
    "Menu Bar",        "Debug Window",    "Save State", "Load State", "Previous Slot", "Next Slot", "Rewind (hold)",
    "Fast-forward (hold)", "Screenshot", "Fullscreen", "Pause",      "Frame Advance", "Reset",     "Quit",
};

const char* const hotkey_keywords[HOTKEY_COUNT] = {
    "menu",         "debug",      "save_state", "load_state", "slot_previous", "slot_next",     "rewind",
    "fast_forward", "screenshot", "fullscreen", "pause",      "frame_advance", "reset",         "quit",
};

// In Hotkey order, so for example Save State is F5, Load State F7, Rewind F3, Reset Ctrl+R and
// Quit Ctrl+Q.
const HotkeyBind DEFAULT_HOTKEYS[HOTKEY_COUNT] = {
    {fkey(1), 0},  {fkey(2), 0},  {fkey(5), 0},        {fkey(7), 0},
    {fkey(6), 0},  {fkey(8), 0},  {fkey(3), 0},        {fkey(4), 0},
    {fkey(12), 0}, {fkey(11), 0}, {SC_PAUSE, 0},       {SC_BACKSLASH, 0},
    {SC_R, HOTKEY_MOD_CTRL},      {SC_Q, HOTKEY_MOD_CTRL},
};

HotkeyBind g_hotkeys[HOTKEY_COUNT] = {
    DEFAULT_HOTKEYS[0],  DEFAULT_HOTKEYS[1],  DEFAULT_HOTKEYS[2],  DEFAULT_HOTKEYS[3],  DEFAULT_HOTKEYS[4],
    DEFAULT_HOTKEYS[5],  DEFAULT_HOTKEYS[6],  DEFAULT_HOTKEYS[7],  DEFAULT_HOTKEYS[8],  DEFAULT_HOTKEYS[9],
    DEFAULT_HOTKEYS[10], DEFAULT_HOTKEYS[11], DEFAULT_HOTKEYS[12], DEFAULT_HOTKEYS[13],
};

namespace {

// Whether a press of `key` with `mods` that acts on `target` would also act
// on the binding `other` holds.
bool same_press(const KeyTarget& target, int32_t mods, bool other_hotkey, int32_t other_mods) {
    // Two game keys always clash. Two hotkeys clash only with equal modifiers. A game key and a
    // hotkey clash only when the hotkey needs none: Z against Ctrl+Z is kept, Z against plain Z is
    // cleared.
    if (!target.hotkey && !other_hotkey) return true;  // game keys ignore the modifiers
    if (target.hotkey && other_hotkey) return mods == other_mods;
    // A game key is read whatever else is held; a hotkey needs its modifiers.
    return (target.hotkey ? mods : other_mods) == 0;
}

// Writes only while the buffer is still empty, so the first binding cleared is the one named.
void note(char* out, size_t size, const char* name) {
    if (out && size && !out[0]) std::snprintf(out, size, "%s", name);
}

}  // namespace

bool bindings_assign_key(const KeyTarget& target, int32_t key, int32_t mods, char* moved_from, size_t size) {
    // Emptied before the range checks, so a refused call also reports no moved binding.
    if (moved_from && size) moved_from[0] = '\0';
    if (key < 0 || key >= SCANCODE_LIMIT) return false;
    if (target.hotkey ? target.index < 0 || target.index >= HOTKEY_COUNT
                      : target.index < 0 || target.index >= MENU_GB_BUTTONS || target.slot < 0 || target.slot > 1)
        return false;
    // Modifier bits outside Ctrl, Shift and Alt are dropped before comparing.
    mods &= HOTKEY_MODS;
    for (int b = 0; b < MENU_GB_BUTTONS; ++b) {
        for (int slot = 0; slot < 2; ++slot) {
            // Only the target's own slot is skipped. The same key on the button's other slot is
            // cleared, so putting Z on A's slot 1 while slot 0 holds Z empties slot 0 and reports
            // "A".
            if (!target.hotkey && b == target.index && slot == target.slot) continue;
            if (g_key_binds[b].key[slot] != key || !same_press(target, mods, false, 0)) continue;
            g_key_binds[b].key[slot] = -1;
            note(moved_from, size, gb_btn_names[b]);
        }
    }
    for (int h = 0; h < HOTKEY_COUNT; ++h) {
        if (target.hotkey && h == target.index) continue;
        if (g_hotkeys[h].key != key || !same_press(target, mods, true, g_hotkeys[h].mods)) continue;
        g_hotkeys[h].key = -1;
        note(moved_from, size, hotkey_names[h]);
    }
    // Written after the clearing loops, so the target's old key is simply replaced.
    if (target.hotkey)
        g_hotkeys[target.index] = HotkeyBind{key, mods};
    else
        g_key_binds[target.index].key[target.slot] = key;
    return true;
}
