// The GUI's answers to the core's upward calls: whether a window has frozen
// the machine, and the resource caps on the game's own writes.
#include "core/game_hooks.h"
#include "gui/menu_gui.h"
#include "gui/settings/menu_gui_settings.h"

// The machine freezes while the Linked Game window or an item editor is
// open, so the editors read and write a game that cannot change under them.
bool menu_gui_editor_paused() { return show_linked_menu || show_seasons_editor || show_ages_editor; }

// The resource caps themselves are in gui/editors/resource_caps.cpp.

void menu_gui_install_game_hooks() {
    GBGameHooks hooks = g_game_hooks;
    hooks.cap_resource_write = menu_gui_cap_resource_write;
    hooks.cap_satchel = menu_gui_cap_satchel;
    hooks.editor_paused = menu_gui_editor_paused;
    gb_set_game_hooks(&hooks);
}
