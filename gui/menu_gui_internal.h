// Shared between the GUI's ImGui files; not part of the module interface.
#pragma once

#include <cstdint>

struct GBContext;

// Style record and colours; keeps the library's dark defaults for the rest.
void menu_gui_apply_style();
// The main menu bar with its seven menus and the FPS text. Call only while
// the bar is visible.
void menu_gui_draw_main_bar(GBContext* ctx);
void menu_gui_draw_about();
// Shown while the machine has stopped because the game's code ran into video
// RAM; loading a save state is the way on.
void menu_gui_draw_crash_notice();
// The "Autosave interval" combo; true when the user picked another interval.
bool draw_autosave_interval();
// A menu item with a tick bound to a u8 flag, flipped when chosen.
bool menu_gui_toggle_item(const char* label, const char* shortcut, uint8_t* flag);
// Gives the next window its first-use size, shrunk to fit the display at
// small window scales, and places it where it is wholly visible.
void menu_gui_first_use_window(float width, float height);
