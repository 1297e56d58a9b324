// Rebinding one Game Boy button or hotkey: the wait for the next key,
// controller button or stick movement that the Controller Settings window's
// "Rebind" modal shows. A key taken from another binding is moved, with a
// note saying so (g_rebind_note). Reads SDL's keyboard and controller state;
// no ImGui.
#pragma once

#include <cstddef>
#include <cstdint>

// Which binding of g_rebind_btn is replaced: 0 first key or pad button,
// 1 second, 2 the stick axis; and whether it is a keyboard (0) or pad (1) one.
extern int32_t g_rebind_slot;
extern uint8_t g_rebind_is_pad;

void controller_rebind_start(int gb_button, int slot, bool pad);
// Waits for a key (with the modifiers held with it) for hotkey `hotkey`.
void controller_rebind_start_hotkey(int hotkey);
// One frame of the wait. Returns true when the rebinding ended this frame
// (a binding taken, Delete, Escape, a cancel request or an invalid button);
// g_rebind_btn is then -1.
bool controller_rebind_poll();

// "F5", "Ctrl+Q", "---" for no key, into `out`.
void key_label(int32_t key, int32_t mods, char* out, size_t size);
// The label of hotkey `hotkey`'s key, in a buffer of its own per hotkey.
const char* hotkey_label(int hotkey);
// Whether hotkey `hotkey` has a key: texts that tell the player to press it
// name the key bound now, or say that there is none.
bool hotkey_bound(int hotkey);

// "A/Cross" ... "Touchpad" for SDL controller buttons 0..20, "???" above, "---" below 0.
const char* pad_button_name(int button);
// "L-X +", "R-Trig -", "---" without an axis, "? +" for an axis above 5.
const char* pad_axis_label(int axis, int direction);
