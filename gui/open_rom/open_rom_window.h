// The start screen shown while no game runs, and the Open ROM file browser.
// Both only ask for a file: the caller checks it (menu_gui_open_request in
// menu_gui.h) and answers with menu_gui_open_accepted or menu_gui_open_refused.
#pragma once

// The window-filling start screen: what the player plays, the last ROM
// first (one click or Enter), "Open ROM...", the recent files that still
// exist, and why the last chosen file was refused.
void open_rom_draw_start_screen();
// The "Open ROM" browser while it is open.
void open_rom_draw_browser();
