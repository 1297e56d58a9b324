// The "Linked Game" tool window (Tools > Linked Game...).
#pragma once

struct GBContext;

// Draws the window once per GUI frame while show_linked_menu is set.
void draw_linked_menu(GBContext* ctx);
