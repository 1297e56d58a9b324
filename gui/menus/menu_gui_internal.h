// Shared between the GUI's ImGui files; not part of the module interface.
#pragma once

#include <cstdint>

struct GBContext;

// Style record and colours; keeps the library's dark defaults for the rest.
// Sizes (padding, spacing, rounding) follow the text at `scale` x 13 pixels.
void menu_gui_apply_style(float scale = 1.0f);
// The main menu bar with its seven menus and the FPS text. Call only while
// the bar is visible.
void menu_gui_draw_main_bar(GBContext* ctx);
void menu_gui_draw_about();
// Shown while the machine has stopped because the game's code ran into video
// RAM; loading a save state is the way on.
void menu_gui_draw_crash_notice();
// The "Autosave interval" combo; true when the user picked another interval.
bool draw_autosave_interval();
// The "Save States" window; call while show_save_slots is set.
void menu_gui_draw_save_slots();
// The "Autosaves" window while show_autosaves is set. Call every frame: while
// the window is closed it only forgets a load that waited for confirmation.
void menu_gui_draw_autosaves(GBContext* ctx);
// The "Controller Settings" window; call while g_menu.show_controller is set.
void menu_gui_draw_controller(GBContext* ctx);
// Opens Controller Settings on its Hotkeys tab (Help > Hotkeys' button).
void menu_gui_controller_show_hotkeys();
// Help > Hotkeys, while show_hotkeys is set.
void menu_gui_draw_hotkeys();
// The Reset question: opened while g_reset_asked is set; "Reset" requests the
// reset, "Don't ask again" turns the question off for good.
void menu_gui_draw_reset_question();
// Its "Save Bindings": writes the settings file; the window then says for a
// few seconds which file was written, or that it could not be.
void menu_gui_controller_save_bindings();
// A combo over the items the loaded file owns for one extra button.
void extra_owned_selector(GBContext* ctx, const char* label, int32_t* item);
// A menu item with a tick bound to a u8 flag, flipped when chosen.
bool menu_gui_toggle_item(const char* label, const char* shortcut, uint8_t* flag);
// Gives the next window its first-use size (for the default font, scaled
// with the font in use), shrunk to fit the display at small window scales,
// and places it where it is wholly visible.
void menu_gui_first_use_window(float width, float height);
// Keeps the next window at least `width` x `height` (for the default font,
// scaled with the font in use) as far as the room below the menu bar allows:
// a size left at a smaller text (the window scales) grows with the text, in
// fullscreen too.
void menu_gui_least_size(float width, float height);
// Keeps every tool window wholly inside the main window and below the menu
// bar, also after the window scale has changed: one larger than the room is
// shrunk to it (its contents scroll), then moved inside. Call at the start
// of the GUI frame, before the windows are drawn.
void menu_gui_fit_windows();
// A size given for the library's default 13-pixel font, scaled to the font
// in use, so that widths and heights grow with the text.
float menu_gui_scaled(float pixels);
// Hands the remembered tool-window places to Dear ImGui (after the settings
// were read, before the first frame).
void menu_gui_restore_window_places();
// At the end of each GUI frame: notes where each open tool window is.
void menu_gui_track_window_places();
// File > Open Saves Folder: the file manager on the side-file folder, or the
// "Saves Folder" window with its path where that cannot be opened.
void menu_gui_open_saves_folder();
void menu_gui_draw_saves_folder();
