// The item editor window both games share: the frame (paused notice, ROM
// check, play-state gate, draft reading, action row, restore question,
// status text) and the six tabs. A game gives its model table, a few window
// texts and its draft; see seasons_editor_window.cpp.
#pragma once

#include <cstdio>

#include <imgui.h>

#include "gui/editors/item_editor_model.h"
#include "gui/editors/item_editor_rules.h"
#include "gui/games/ring_names.h"
#include "gui/menus/menu_gui_internal.h"

// What differs between the two windows beyond the model.
struct ItemEditorWindow {
    // Passed to ImGui::Begin, which also uses it as the window's ID.
    const char* title;
    const char* power_group;          // heading of the power item's choices
    // Only the first power_count labels are read; label n toggles bit 1 << n of the power field.
    const char* power_labels[4];      // one checkbox per bit of the power field
    int power_count;
    int32_t power_on_tick;            // power field given when the item is ticked while empty
    // Shown in the Ammo tab in place of the Gale slider when the snapshot has no Gale destination.
    const char* gale_blocked_text;
};

// The window's state: its draft, open flag, draft-ready flag and status text.
template <class Draft>
struct ItemEditorState {
    // References into the caller's storage, so the window edits the draft and the flags in place
    // even though this struct is passed by value.
    Draft& draft;
    bool& open;
    bool& draft_ready;
    // Receives the outcome or refusal of Apply, Reset and Restore, and is drawn under the action
    // row every frame.
    char* message;  // EDITOR_MESSAGE_SIZE bytes
};

namespace item_editor_window {

// Parallel to BOMB_CAPACITY_VALUES: index 1 means 30 bombs.
constexpr const char* BOMB_CAPACITY_LABELS[3] = {"10 bombs", "30 bombs", "50 bombs"};
constexpr int32_t BOMB_CAPACITY_VALUES[3] = {10, 30, 50};
// Same order as the draft's seed counts, with index GALE_SEEDS being Gale.
constexpr const char* SEED_LABELS[SEED_TYPES] = {"Ember seeds", "Scent seeds", "Pegasus seeds", "Gale seeds",
                                                 "Mystery seeds"};
// Indexed by RING_ABSENT, RING_UNAPPRAISED and RING_COLLECTED.
constexpr const char* RING_STATE_LABELS[3] = {"Absent", "Unappraised", "Collected"};
// Indexed by ring-box level; the ring counts match ring_box_capacity.
constexpr const char* RING_BOX_LABELS[4] = {"None", "Level 1 - 1 ring", "Level 2 - 3 rings", "Level 3 - 5 rings"};

// Any id outside 0-63, including NO_RING, is shown as None.
inline const char* ring_name(int32_t id) { return uint32_t(id) < uint32_t(RING_COUNT) ? editor_ring_names[id] : "None"; }

// A combo over fixed labels; true when the user chose another entry.
inline bool label_combo(const char* label, const char* const* labels, int count, int shown, int* chosen) {
    bool changed = false;
    // A shown index outside the list previews labels[0].
    if (ImGui::BeginCombo(label, shown >= 0 && shown < count ? labels[shown] : labels[0])) {
        for (int i = 0; i < count; ++i) {
            // Picking the entry already shown still reports a change. chosen is written only on a
            // pick, so callers read it only when true is returned.
            if (ImGui::Selectable(labels[i], i == shown)) *chosen = i, changed = true;
        }
        ImGui::EndCombo();
    }
    return changed;
}

template <class Draft>
void bomb_capacity_combo(const char* label, Draft& d) {
    // Any capacity other than 30 or 50 is shown as 10. Picking from this combo always stores one
    // of the three values.
    const int shown = d.bomb_capacity == 50 ? 2 : d.bomb_capacity == 30 ? 1 : 0;
    int chosen;
    if (label_combo(label, BOMB_CAPACITY_LABELS, 3, shown, &chosen)) choose_bomb_capacity(d, BOMB_CAPACITY_VALUES[chosen]);
}

template <class Draft>
void equipment_tab(const ItemEditorGame& game, const ItemEditorWindow& win, Draft& d) {
    for (int i = 0; i < game.item_count; ++i) {
        const EditorItem& item = game.items[i];
        ImGui::PushID(i);
        // item_ticked runs only on the frame the box becomes ticked. Unticking leaves the level
        // and amounts in the draft as they were.
        if (ImGui::Checkbox(item.label, &d.owned[i]) && d.owned[i]) item_ticked(game, d, i, win.power_on_tick);
        if (d.owned[i] && item.level_addr) {
            ImGui::SetNextItemWidth(menu_gui_scaled(200.0f));
            // Level 0 is not offered, because item_ticked has already raised the level to at least
            // 1.
            if (ImGui::BeginCombo("Upgrade", editor_item_level_label(game, i, d.level[i]))) {
                for (int level = 1; level <= item.max_level; ++level) {
                    if (ImGui::Selectable(item.levels[level], d.level[i] == level)) d.level[i] = level;
                }
                ImGui::EndCombo();
            }
        }
        if (d.owned[i] && item.id == ITEM_BOMBS) {
            ImGui::SetNextItemWidth(menu_gui_scaled(200.0f));
            // The same capacity is also offered in the Ammo tab; both combos go through
            // choose_bomb_capacity.
            bomb_capacity_combo("Carrying capacity", d);
        }
        ImGui::PopID();
    }
    // The power choices appear only while the draft owns the power item.
    if (!draft_owns(game, d, game.power_item)) return;
    ImGui::Separator();
    ImGui::TextUnformatted(win.power_group);
    // Each checkbox toggles one bit of the power field in place.
    for (int bit = 0; bit < win.power_count; ++bit) ImGui::CheckboxFlags(win.power_labels[bit], &item_powers(d), 1 << bit);
}

template <class Draft>
void resources_tab(const ItemEditorGame& game, const ItemEditorWindow& win, Draft& d) {
    ImGui::SetNextItemWidth(menu_gui_scaled(190.0f));
    // Typed values are clamped to 0-999; the step buttons move by 1 and 100.
    if (ImGui::InputInt("Rupees (0-999)", &d.rupees, 1, 100)) d.rupees = d.rupees < 0 ? 0 : d.rupees > 999 ? 999 : d.rupees;
    if (ImGui::Button("999 rupees")) d.rupees = 999;
    ImGui::Separator();
    // The slider keeps the value within the 3-16 range that build_amounts checks.
    ImGui::SliderInt("Heart containers", &d.heart_containers, 3, 16);
    // The snapshot's byte divided by 4, so 10 shows as 2.50. It reflects the reading, not the
    // result of Apply.
    ImGui::Text("Current health: %.2f / %d hearts", wram0_at(d.snapshot, game.ram->health) / 4.0,  // quarter hearts
                d.heart_containers);
    ImGui::Checkbox("Refill health on Apply", &d.refill_health);
    ImGui::TextWrapped("Lowering maximum hearts also caps current health.");
}

template <class Draft>
void ammo_tab(const ItemEditorGame& game, const ItemEditorWindow& win, Draft& d) {
    // Shown even without Bombs, so the capacity can be set first; lowering it pulls the bomb count
    // down.
    bomb_capacity_combo("Bomb capacity", d);
    if (!draft_owns(game, d, ITEM_BOMBS)) {
        ImGui::TextWrapped("Enable Bombs under Equipment to add bomb ammo.");
    } else if (ImGui::SliderInt("Bombs", &d.bombs, 0, d.bomb_capacity)) {
        d.bombs_touched = true;
    }
    if (!draft_owns(game, d, ITEM_BOMBCHUS)) {
        ImGui::TextWrapped("Enable Bombchus under Equipment to add their ammo.");
    } else if (ImGui::SliderInt("Bombchus", &d.bombchus, 0, 99)) {
        d.bombchus_touched = true;
    }
    ImGui::Separator();
    // 0 without an owned satchel, which hides every seed control.
    const int cap = draft_seed_capacity(game, d);
    const bool gale_off = gale_blocked(game, d);
    if (cap == 0) {
        ImGui::TextWrapped("Enable a Seed Satchel under Equipment to edit seeds.");
    } else {
        ImGui::Text("Seed capacity: %d of each type", cap);
        for (int k = 0; k < SEED_TYPES; ++k) {
            if (k == GALE_SEEDS && gale_off) {
                ImGui::TextWrapped("%s", win.gale_blocked_text);
                // A blocked Gale type has no slider. Existing Gale seeds can only be removed, and
                // removing them marks the type as touched so that Apply writes zero.
                if (d.seeds[k] > 0 && ImGui::Button("Remove Gale ammo")) d.seeds[k] = 0, d.seeds_touched[k] = true;
            } else if (ImGui::SliderInt(SEED_LABELS[k], &d.seeds[k], 0, cap)) {
                d.seeds_touched[k] = true;
            }
        }
        if (ImGui::Button("Fill available seed types")) fill_seed_types(game, d);
    }
    // Shown without a satchel too; refill_owned_ammo skips seeds when the capacity is 0.
    if (ImGui::Button("Refill owned ammo")) refill_owned_ammo(game, d);
}

template <class Draft>
void rings_tab(Draft& d) {
    ImGui::TextWrapped("Choose Absent, Unappraised, or Collected for each ring.");
    for (int id = 0; id < RING_COUNT; ++id) {
        ImGui::PushID(id);
        ImGui::SetNextItemWidth(menu_gui_scaled(125.0f));
        int chosen;
        // Every change normalizes the box again, so a boxed ring that stops being collected leaves
        // its slot and, if it was equipped, the equipped ring.
        if (label_combo(editor_ring_names[id], RING_STATE_LABELS, 3, d.ring_state[id], &chosen)) {
            d.ring_state[id] = chosen;
            normalize_ring_box(d);
        }
        ImGui::PopID();
    }
}

template <class Draft>
void ring_box_tab(Draft& d) {
    int chosen;
    // Lowering the level clears slots past the new capacity and unequips a ring that is no longer
    // inside.
    if (label_combo("Ring box", RING_BOX_LABELS, 4, d.ring_box_level, &chosen)) {
        d.ring_box_level = chosen;
        normalize_ring_box(d);
    }
    const int cap = ring_box_capacity(d.ring_box_level);
    for (int k = 0; k < cap; ++k) {
        char label[32];
        std::snprintf(label, sizeof label, "Carried ring %d", k + 1);
        // A closed combo skips its slot; EndCombo is only called for an opened one.
        if (!ImGui::BeginCombo(label, ring_name(d.ring_box[k]))) continue;
        if (ImGui::Selectable("None", d.ring_box[k] == NO_RING)) d.ring_box[k] = NO_RING;
        for (int id = 0; id < RING_COUNT; ++id) {
            // Only collected rings are offered. A ring picked a second time is cleared from the
            // later slot by the normalize call below.
            if (d.ring_state[id] == RING_COLLECTED && ImGui::Selectable(editor_ring_names[id], d.ring_box[k] == id))
                d.ring_box[k] = id;
        }
        normalize_ring_box(d);
        ImGui::EndCombo();
    }
    // Masked to six bits, so the stored value always indexes the name table.
    const char* equipped = d.equipped_ring == NO_RING ? "None" : editor_ring_names[d.equipped_ring & 0x3F];
    if (ImGui::BeginCombo("Equipped ring", equipped)) {
        if (ImGui::Selectable("None", d.equipped_ring == NO_RING)) d.equipped_ring = NO_RING;
        for (int k = 0; k < cap; ++k) {
            const int32_t ring = d.ring_box[k];
            // Empty slots are left out of the equipped choices.
            if (uint32_t(ring) >= uint32_t(RING_COUNT)) continue;
            // A per-slot ID keeps each entry's ImGui ID distinct.
            ImGui::PushID(k);
            if (ImGui::Selectable(editor_ring_names[ring], d.equipped_ring != NO_RING && (d.equipped_ring & 0x3F) == ring))
                d.equipped_ring = ring;
            ImGui::PopID();
        }
        ImGui::EndCombo();
    }
}

template <class Draft>
void trading_tab(const ItemEditorGame& game, Draft& d) {
    ImGui::SetNextItemWidth(menu_gui_scaled(215.0f));
    int chosen;
    // The table must hold TRADE_CHOICES names. The picked index is stored as it is, with 0 meaning
    // none.
    if (label_combo("Carried item", game.trade_names, TRADE_CHOICES, d.trade_item, &chosen)) d.trade_item = chosen;
    ImGui::TextWrapped("Changes the trading item you carry. Completed trades and other story events are kept.");
}

template <class Draft>
void action_row(const ItemEditorGame& game, GBContext* ctx, ItemEditorState<Draft>& s) {
    // On success the draft is read again from the game; on refusal the draft is kept for
    // correction.
    if (ImGui::Button("Apply changes")) apply_item_draft(game, ctx, s.draft, s.message, EDITOR_MESSAGE_SIZE);
    ImGui::SameLine();
    if (ImGui::Button("Reset draft")) reset_item_draft(game, ctx, s.draft, s.message, EDITOR_MESSAGE_SIZE);
    // OpenPopup and BeginPopupModal must use the same string ID for the modal to open.
    if (ImGui::Button("Restore before last edit")) ImGui::OpenPopup("Restore editor backup?");
    if (ImGui::BeginPopupModal("Restore editor backup?", nullptr, ImGuiWindowFlags_AlwaysAutoResize)) {
        ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + menu_gui_scaled(340.0f));
        ImGui::TextWrapped("Return the entire game to the restore point made before the last Apply?");
        ImGui::PopTextWrapPos();
        if (ImGui::Button("Restore")) {
            restore_item_draft(game, ctx, s.draft, s.message, EDITOR_MESSAGE_SIZE);
            // Closed whether or not the restore worked; the status text reports the outcome.
            ImGui::CloseCurrentPopup();
        }
        ImGui::SameLine();
        if (ImGui::Button("Cancel")) ImGui::CloseCurrentPopup();
        ImGui::EndPopup();
    }
    // Passed through %s so that a message containing percent signs is printed as it is.
    ImGui::TextWrapped("%s", s.message);
}

// The tabs' region takes the window's height above the action row and two
// lines of status text, and never less than the tab bar and several rows of
// controls: where the window is smaller the whole window scrolls.
inline float choices_height() {
    const float row = ImGui::GetFrameHeightWithSpacing();
    const float below = 2 * row + 2 * ImGui::GetTextLineHeightWithSpacing();
    const float least = 6 * row + 2 * ImGui::GetStyle().WindowPadding.y;  // the tab bar and five rows
    // With 600 available, a row of 27, a line of 21 and 8 padding: below is 96, least is 178, and
    // the height is 504.
    const float height = ImGui::GetContentRegionAvail().y - below;
    return height > least ? height : least;
}

} // namespace item_editor_window

// Draws the editor while its open flag is set; call only then.
template <class Draft>
void draw_item_editor(const ItemEditorGame& game, const ItemEditorWindow& win, GBContext* ctx,
                      ItemEditorState<Draft> s) {
    using namespace item_editor_window;
    menu_gui_first_use_window(460.0f, 420.0f);
    // The close button clears s.open through the reference.
    if (ImGui::Begin(win.title, &s.open)) {
        ImGui::TextUnformatted("Gameplay paused");
        // Checked every frame, so a ROM change or the game leaving a still state replaces the tabs
        // at once.
        const EditorRefusal refusal = editor_refusal(game, ctx);
        if (refusal.message) {
            ImGui::TextWrapped("%s", refusal.message);
            if (refusal.gate) ImGui::TextWrapped("Close this editor, finish the indicated action, then reopen it.");
        } else {
            // Read once per opening rather than every frame, so edits persist until the window
            // closes or the draft is reset.
            if (!s.draft_ready) {
                read_item_draft(game, ctx, s.draft);
                s.draft_ready = true;
            }
            Draft& d = s.draft;
            // A bordered child of fixed height keeps the action row visible below the tabs.
            ImGui::BeginChild("Editor choices", ImVec2(0.0f, choices_height()), true);
            if (ImGui::BeginTabBar("Editor tabs", ImGuiTabBarFlags_FittingPolicyScroll)) {
                if (ImGui::BeginTabItem("Equipment")) equipment_tab(game, win, d), ImGui::EndTabItem();
                if (ImGui::BeginTabItem("Resources")) resources_tab(game, win, d), ImGui::EndTabItem();
                if (ImGui::BeginTabItem("Ammo")) ammo_tab(game, win, d), ImGui::EndTabItem();
                if (ImGui::BeginTabItem("Rings")) rings_tab(d), ImGui::EndTabItem();
                if (ImGui::BeginTabItem("Ring Box")) ring_box_tab(d), ImGui::EndTabItem();
                if (ImGui::BeginTabItem("Trading")) trading_tab(game, d), ImGui::EndTabItem();
                ImGui::EndTabBar();
            }
            ImGui::EndChild();
            action_row(game, ctx, s);
        }
    }
    // ImGui requires End whether or not Begin returned true.
    ImGui::End();
    // Closing clears the ready flag, so the next opening reads a fresh draft.
    if (!s.open) s.draft_ready = false;
}
