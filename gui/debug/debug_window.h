// The "Debug" window (F2, Config > Debug Window).
#pragma once

struct GBContext;

// Draws the window while g_menu.show_debug is set; ctx may be null, which
// leaves only the performance section.
void menu_gui_draw_debug(GBContext* ctx);
