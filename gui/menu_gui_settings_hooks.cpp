// The GUI's answers to the core's upward calls: whether a window has frozen
// the machine, and the resource caps on the game's own writes.
#include "core/game_hooks.h"
#include "gui/menu_gui_settings.h"

// The machine freezes while the Linked Game window or an item editor is
// open (show_linked_menu, show_seasons_editor, show_ages_editor). Those
// windows are not drawn in this build, so their flags must not stop the
// game behind nothing the user can see.
bool menu_gui_editor_paused() { return false; }

// The caps hold a resource at the top value an item editor can set. They
// act only on a ROM the editors' digest check accepts; this build has no
// such check yet, so every write is stored as the game wrote it.
uint8_t menu_gui_cap_resource_write(GBContext* ctx, uint16_t addr, uint8_t value) { return value; }
uint8_t menu_gui_cap_satchel(GBContext* ctx, uint16_t addr, uint8_t value) { return value; }

void menu_gui_install_game_hooks() {
    GBGameHooks hooks = g_game_hooks;
    hooks.cap_resource_write = menu_gui_cap_resource_write;
    hooks.cap_satchel = menu_gui_cap_satchel;
    hooks.editor_paused = menu_gui_editor_paused;
    gb_set_game_hooks(&hooks);
}
