// The user's choices the extra item buttons follow: the switch, the button
// indicators, the item chosen for each button, and whether a window is
// taking the input. The engine and the headless runner read them here,
// without the GUI; the settings store (gui/settings/) defines them, keeps
// them in "bindings.cfg", and the Controller Settings window edits them.
#pragma once

#include <cstdint>

extern uint8_t g_extra_items_enabled;  // 0/1, "Enable extra item buttons"
extern uint8_t g_extra_indicators;     // 0/1, "Show button indicators"
// The item id chosen for each button, 0 for none.
extern int32_t g_extra_x_item;
extern int32_t g_extra_y_item;
extern int32_t g_extra_r_item;
extern int32_t g_extra_l_item;

int menu_gui_extra_items_enabled();
int menu_gui_extra_indicators_enabled();
int menu_gui_get_extra_x_item();
int menu_gui_get_extra_y_item();
int menu_gui_get_extra_r_item();
int menu_gui_get_extra_l_item();
// A window that owns the input is open: no extra button counts meanwhile.
int menu_gui_is_active();
