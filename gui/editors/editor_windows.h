// The item editor windows the main menu's Tools menu opens.
#pragma once

#include "gui/editors/ages_editor.h"
#include "gui/editors/seasons_editor.h"

struct GBContext;

// The "Seasons Item Editor" window; call while show_seasons_editor is set.
void draw_seasons_editor(GBContext* ctx);

// The Seasons window's draft and status text.
extern seasons_editor::Draft editor_draft;
extern char editor_message[EDITOR_MESSAGE_SIZE];

// The "Ages Item Editor" window; call while show_ages_editor is set.
void draw_ages_editor(GBContext* ctx);

// The Ages window's draft and status text.
extern ages_editor::Draft ages_ui_draft;
extern char ages_ui_message[EDITOR_MESSAGE_SIZE];
