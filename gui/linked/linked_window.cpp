// The "Linked Game" window: password kind and choices, generate, the password
// text, clipboard, check and the fill into the game's own entry screen. The
// buttons' work is in linked_actions.cpp; this file only lays them out.
#include "gui/linked/linked_window.h"

#include <imgui.h>

#include "gui/games/ring_names.h"
#include "gui/linked/linked_actions.h"
#include "gui/menus/menu_gui_internal.h"
#include "gui/settings/menu_gui_settings.h"

namespace {

// Each checkbox is bound straight to linked_ring_choices by ring id, so a tick takes effect at
// once with no apply step.
void draw_ring_choices() {
    ImGui::TextWrapped(
        "Use the receiving file's matching Game ID. Ring transfer still goes through the game's ring snake.");
    if (ImGui::Button("Select all rings")) {
        for (bool& chosen : linked_ring_choices) chosen = true;
    }
    ImGui::SameLine();
    if (ImGui::Button("Clear rings")) {
        for (bool& chosen : linked_ring_choices) chosen = false;
    }
    // A bordered child region of fixed, scaled height scrolls the 64 checkboxes so the window's
    // layout below does not grow with them.
    ImGui::BeginChild("Linked ring choices", ImVec2(0.0f, menu_gui_scaled(125.0f)), true);
    for (int id = 0; id < 64; ++id) {
        // PushID keys each checkbox by its ring id, so two rings with the same name still keep
        // separate state.
        ImGui::PushID(id);
        ImGui::Checkbox(editor_ring_names[id], &linked_ring_choices[id]);
        ImGui::PopID();
    }
    ImGui::EndChild();
}

// Edits linked_game in place; linked_generate later reads these same fields.
void draw_game_choices() {
    quarnel_linked::Game& g = linked_game;
    static const char* const TARGETS[] = {"Ages", "Seasons"};
    // The combo index is stored directly as target_game, so the list order must match the target
    // values that game_secret accepts (0 or 1).
    ImGui::Combo("Password target", &g.target_game, TARGETS, 2);
    ImGui::InputText("Hero name (up to 5)", g.hero_name, sizeof g.hero_name);
    ImGui::InputText("Child name (up to 5)", g.child_name, sizeof g.child_name);

    static const char* const COMPANIONS[] = {"Ricky", "Dimitri", "Moosh"};
    // The combo shows an offset from COMPANION_RICKY. An out-of-range value shows as Ricky but
    // stays stored unchanged until a choice is made; for example, COMPANION_RICKY + 2 shows index
    // 2, Moosh.
    int companion = g.companion - quarnel_linked::COMPANION_RICKY;
    if (companion < 0 || companion > 2) companion = 0;
    if (ImGui::Combo("Companion", &companion, COMPANIONS, 3)) g.companion = quarnel_linked::COMPANION_RICKY + companion;

    ImGui::Checkbox("Linked story", &g.linked_story);
    ImGui::SameLine();
    ImGui::Checkbox("Hero's Quest", &g.heros_quest);
    ImGui::Checkbox("Free ring already received", &g.free_ring_received);
    if (ImGui::TreeNode("Child behavior (advanced)")) {
        // The 0-63 range matches the 6-bit child behavior field that game_secret checks.
        ImGui::SliderInt("Value", &g.child_behavior, 0, 63);
        ImGui::TreePop();
    }
}

// The default branch also covers FillScreen::none, but draw_controls never shows the button for
// none.
const char* fill_label(quarnel_linked::FillScreen screen) {
    switch (screen) {
    case quarnel_linked::FillScreen::seasons_ring: return "Fill Seasons ring-secret screen";
    case quarnel_linked::FillScreen::ages_game: return "Fill Ages password screen";
    default: return "Fill Seasons password screen";
    }
}

void draw_controls(GBContext* ctx) {
    // Fields leave room for the longest label beside them in a narrow window.
    ImGui::PushItemWidth(-(ImGui::CalcTextSize("Child name (up to 5)").x + ImGui::GetStyle().ItemInnerSpacing.x));
    static const char* const KINDS[] = {"New linked game (20 symbols)", "Ring transfer (15 symbols)"};
    ImGui::Combo("Password type", &linked_kind, KINDS, 2);
    const bool ring = linked_kind == LINKED_KIND_RING;
    if (ImGui::Button("Read current loaded file")) linked_read_file(ctx);
    // The input does not clamp the value. game_id_allowed refuses anything outside 1-32767 when a
    // password is generated.
    ImGui::InputInt("Game ID (1-32767)", &linked_game.game_id, 1, 100);
    if (ring) {
        draw_ring_choices();
    } else {
        draw_game_choices();
    }
    if (ImGui::Button("Generate password")) linked_generate();

    ImGui::Separator();
    ImGui::InputTextMultiline("Password", linked_text, sizeof linked_text, ImVec2(-1.0f, menu_gui_scaled(85.0f)));
    if (ImGui::Button("Copy Password")) linked_copy_password();
    ImGui::SameLine();
    if (ImGui::Button("Paste from Clipboard")) linked_paste_password();
    if (ImGui::Button("Check password")) linked_check();

    // This is recomputed each frame from the running game and the chosen kind. draw_linked_menu
    // only calls this for a running game, so none here means the ring kind on Ages.
    const quarnel_linked::FillScreen screen = linked_fill_screen(ctx);
    if (screen == quarnel_linked::FillScreen::none) {
        ImGui::TextWrapped(
            "Ages ring-screen filling is pending its own entry-state check. Ring generation, checking and clipboard "
            "work here.");
    } else {
        if (ImGui::Button(fill_label(screen))) linked_fill(ctx);
        ImGui::TextWrapped(ring ? "Fill works only on the red snake's 15-symbol entry screen and requires this file's "
                                  "Game ID. Confirm with the game's OK option."
                                : "Fill works only on this game's new-game secret screen for an empty file. It does "
                                  "not create a file or press OK.");
    }
    ImGui::Separator();
    ImGui::TextWrapped("%s", linked_status.c_str());
    ImGui::PopItemWidth();
}

}  // namespace

void draw_linked_menu(GBContext* ctx) {
    menu_gui_first_use_window(540.0f, 580.0f);
    bool open = true;
    // Closing the window's title-bar button clears open, which hides the window from the next
    // frame on.
    if (ImGui::Begin("Linked Game", &open)) {
        ImGui::TextUnformatted("Gameplay paused");
        if (linked_running_game(ctx) == OracleGame::none) {
            ImGui::TextWrapped("Supports the verified USA Ages and Seasons ROMs only.");
        } else {
            draw_controls(ctx);
        }
    }
    // End is called whether or not Begin returned true, as ImGui requires for every Begin.
    ImGui::End();
    if (!open) show_linked_menu = false;
}
