// The "Ages Item Editor" window: the shared editor window on the Ages model,
// with the Harp of Ages' three tunes as its power choices.
#include "gui/editors/editor_windows.h"
#include "gui/editors/item_editor_window.h"
#include "gui/settings/menu_gui_settings.h"

ages_editor::Draft ages_ui_draft;
char ages_ui_message[EDITOR_MESSAGE_SIZE] = "Choose changes, then Apply. A restore point is made first.";

namespace {

const ItemEditorWindow AGES_WINDOW = {
    .title = "Ages Item Editor",
    .power_group = "Harp tunes",
    .power_labels = {"Tune of Echoes", "Tune of Currents", "Tune of Ages"},
    .power_count = 3,
    .power_on_tick = 1,  // Tune of Echoes
    .gale_blocked_text = "Gale Seeds need a visited warp tree in both eras. Do not use existing Gale Seeds until then.",
};

} // namespace

void draw_ages_editor(GBContext* ctx) {
    draw_item_editor(ages_editor::GAME, AGES_WINDOW, ctx,
                     ItemEditorState<ages_editor::Draft>{ages_ui_draft, show_ages_editor, ages_ui_draft_ready,
                                                         ages_ui_message});
}
