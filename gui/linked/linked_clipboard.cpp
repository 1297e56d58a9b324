// The Linked Game window's clipboard buttons. The clipboard gets the glyph
// form, which the games' fans paste between tools; the window shows words.
#include <SDL.h>

#include "gui/linked/linked_actions.h"

void linked_copy_password() {
    std::string glyphs;
    if (!linked_copy_form(glyphs)) return;
    linked_status = SDL_SetClipboardText(glyphs.c_str()) != 0 ? "Clipboard copy failed."
                                                                : "Password copied, including its special symbols.";
}

void linked_paste_password() {
    char* text = SDL_GetClipboardText();
    linked_take_pasted(text);
    SDL_free(text);
}
