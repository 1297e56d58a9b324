// State and buttons of the "Linked Game" window, without the drawing: the
// password kind, the game choices, the ring choices, the password text and
// the status line, and what each button does to them. The clipboard buttons
// live in linked_clipboard.cpp (SDL); everything here is plain C++.
#pragma once

#include <string>

#include "gui/games/game_rom.h"
#include "gui/linked/linked_game.h"
#include "gui/linked/quarnel_linked.h"

struct GBContext;

enum : int { LINKED_KIND_GAME = 0, LINKED_KIND_RING = 1 };

extern int linked_kind;                     // LINKED_KIND_GAME or LINKED_KIND_RING
extern quarnel_linked::Game linked_game;
extern bool linked_ring_choices[64];        // by ring id
extern char linked_text[quarnel_linked::MAX_SECRET_TEXT];
extern std::string linked_status;

// Every choice, the text and the status back to their first-start values.
void linked_reset_state();

// The game the window serves: Ages or Seasons by the ROM check, none when the
// machine runs neither game's image.
OracleGame linked_running_game(const GBContext* ctx);

// The fill button's screen for the chosen kind on the running game.
quarnel_linked::FillScreen linked_fill_screen(const GBContext* ctx);

void linked_read_file(const GBContext* ctx);  // "Read current loaded file"
void linked_generate();                       // "Generate password"
void linked_check();                          // "Check password"
void linked_fill(GBContext* ctx);             // the fill button

// "Copy Password" without the clipboard: on success `glyphs` holds the
// clipboard form of the password text; on failure the status says why.
bool linked_copy_form(std::string& glyphs);
// "Paste from Clipboard" with the clipboard's text (null when there is none):
// a secret replaces the password text in the window form; anything else
// leaves the text alone and puts the reason in the status.
void linked_take_pasted(const char* clipboard);

// The two clipboard buttons through SDL (linked_clipboard.cpp).
void linked_copy_password();
void linked_paste_password();
