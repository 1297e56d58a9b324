// The "Seasons Item Editor" window: the shared editor window on the Seasons
// model, with the Rod of Seasons' four seasons as its power choices.
#include "gui/editors/editor_windows.h"
#include "gui/editors/item_editor_window.h"
#include "gui/settings/menu_gui_settings.h"

seasons_editor::Draft editor_draft;
char editor_message[EDITOR_MESSAGE_SIZE] = "Choose changes, then Apply. A restore point is made first.";

namespace {

const ItemEditorWindow SEASONS_WINDOW = {
    .title = "Seasons Item Editor",
    .power_group = "Rod powers",
    .power_labels = {"Spring", "Summer", "Autumn", "Winter"},
    .power_count = 4,
    .power_on_tick = 0,
    .gale_blocked_text = "Gale Seeds need a visited warp tree. Do not use existing Gale Seeds until then.",
};

} // namespace

void draw_seasons_editor(GBContext* ctx) {
    draw_item_editor(seasons_editor::GAME, SEASONS_WINDOW, ctx,
                     ItemEditorState<seasons_editor::Draft>{editor_draft, show_seasons_editor, editor_draft_ready,
                                                            editor_message});
}
