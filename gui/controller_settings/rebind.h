// Rebinding one Game Boy button: the wait for the next key, controller button
// or stick movement that the Controller Settings window's "Rebind" modal
// shows. Reads SDL's keyboard and controller state; no ImGui.
#pragma once

#include <cstdint>

// Which binding of g_rebind_btn is replaced: 0 first key or pad button,
// 1 second, 2 the stick axis; and whether it is a keyboard (0) or pad (1) one.
extern int32_t g_rebind_slot;
extern uint8_t g_rebind_is_pad;

void controller_rebind_start(int gb_button, int slot, bool pad);
// One frame of the wait. Returns true when the rebinding ended this frame
// (a binding taken, Delete, Escape, a cancel request or an invalid button);
// g_rebind_btn is then -1.
bool controller_rebind_poll();

// "A/Cross" ... "Touchpad" for SDL controller buttons 0..20, "???" above, "---" below 0.
const char* pad_button_name(int button);
// "L-X +", "R-Trig -", "---" without an axis, "? +" for an axis above 5.
const char* pad_axis_label(int axis, int direction);
