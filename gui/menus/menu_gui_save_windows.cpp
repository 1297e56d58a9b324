// File > Save Slots... and File > Autosaves...: the "Save States" window (ten
// manual slots, the selected one's preview, save with a replace question,
// load) and the "Autosaves" window (the five newest timed autosaves with a
// confirmed load). Manual saves and loads only raise the request flags; the
// platform carries them out after this GUI frame.
#include <cstdint>
#include <cstdio>

#include <imgui.h>

#include "gui/controller_settings/rebind.h"
#include "gui/menus/menu_gui_internal.h"
#include "gui/settings/menu_gui_settings.h"
#include "platform/sdl/platform_sdl_slots.h"
#include "platform/snapshot/snapshot_slots.h"

namespace {

constexpr size_t DESCRIPTION_SIZE = 96;
// Sizes for the library's default font; scaled() grows them with the text.
const ImVec2 PREVIEW_SIZE(160.0f, 144.0f);
const ImVec2 THUMBNAIL_SIZE(128.0f, 115.0f);
const ImVec2 SLOT_BUTTON_SIZE(65.0f, 26.0f);
// Modal questions wrap at this width instead of shrinking to their buttons.
constexpr float QUESTION_WRAP = 360.0f;

ImVec2 scaled(ImVec2 size) { return ImVec2(menu_gui_scaled(size.x), menu_gui_scaled(size.y)); }

constexpr char REPLACE_POPUP[] = "Replace saved slot?";
constexpr char LOAD_AUTOSAVE_POPUP[] = "Load autosave?";

// The slot waiting for the replace confirmation.
int32_t overwrite_slot = 0;

// "Save to slot (F5)" with the key bound now, or the bare text when the
// hotkey has none; the ImGui id stays the same whichever key it names. The
// text is only good until the next call.
const char* with_key(const char* text, int hotkey, const char* id) {
    static char label[96];
    if (hotkey_bound(hotkey))
        std::snprintf(label, sizeof label, "%s (%s)###%s", text, hotkey_label(hotkey), id);
    else
        std::snprintf(label, sizeof label, "%s###%s", text, id);
    return label;
}

ImTextureID texture_id(SDL_Texture* texture) { return (ImTextureID)(intptr_t)texture; }

void draw_slot_buttons() {
    const int selected = gb_slots_selected();
    for (int n = SLOT_FIRST_MANUAL; n <= SLOT_LAST_MANUAL; ++n) {
        if (n != 1 && n != 6) ImGui::SameLine();
        char label[24];
        if (n == selected)
            std::snprintf(label, sizeof label, "[%d]", n);
        else
            std::snprintf(label, sizeof label, "%d", n);
        ImGui::PushID(n);
        if (ImGui::Button(label, scaled(SLOT_BUTTON_SIZE))) gb_slots_select(n);
        ImGui::PopID();
    }
}

void draw_slot_preview(int slot, int state) {
    if (SDL_Texture* preview = gb_slots_preview(slot)) {
        ImGui::Image(texture_id(preview), scaled(PREVIEW_SIZE), ImVec2(0, 0), ImVec2(1, 1));
        return;
    }
    ImGui::BeginChild("Preview", scaled(PREVIEW_SIZE), true);
    ImGui::TextWrapped("%s", state == 0 ? "No screenshot yet" : "Preview unavailable");
    ImGui::EndChild();
}

void draw_replace_question() {
    if (!ImGui::BeginPopupModal(REPLACE_POPUP, nullptr, ImGuiWindowFlags_AlwaysAutoResize)) return;
    ImGui::Text("Replace the state in slot %d?", overwrite_slot);
    if (ImGui::Button("Replace")) {
        gb_slots_select(overwrite_slot);
        g_menu.save_state_request = 1;
        ImGui::CloseCurrentPopup();
    }
    ImGui::SameLine();
    if (ImGui::Button("Cancel")) ImGui::CloseCurrentPopup();
    ImGui::EndPopup();
}

void draw_autosave_row(int rank, int* pending) {
    char description[DESCRIPTION_SIZE];
    const int state = gb_autosaves_info(rank, description, sizeof description);
    ImGui::PushID(rank);
    ImGui::BeginGroup();
    if (SDL_Texture* preview = gb_autosaves_preview(rank))
        ImGui::Image(texture_id(preview), scaled(THUMBNAIL_SIZE), ImVec2(0, 0), ImVec2(1, 1));
    else
        ImGui::Dummy(scaled(THUMBNAIL_SIZE));
    ImGui::EndGroup();
    ImGui::SameLine();
    ImGui::BeginGroup();
    ImGui::Text("%d%s", rank, rank == 1 ? " (newest)" : "");
    ImGui::TextUnformatted(description);
    if (state == 1 && ImGui::Button("Load...")) *pending = rank;
    ImGui::EndGroup();
    ImGui::PopID();
    ImGui::Separator();
}

void draw_load_autosave_question(GBContext* ctx, int* pending) {
    if (!ImGui::BeginPopupModal(LOAD_AUTOSAVE_POPUP, nullptr, ImGuiWindowFlags_AlwaysAutoResize)) return;
    ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + menu_gui_scaled(QUESTION_WRAP));
    ImGui::TextWrapped("Load autosave %d? Unsaved progress will be replaced.", *pending);
    ImGui::PopTextWrapPos();
    if (ImGui::Button("Load")) {
        gb_autosaves_load(ctx, *pending);
        *pending = 0;
        ImGui::CloseCurrentPopup();
    }
    ImGui::SameLine();
    if (ImGui::Button("Cancel")) {
        *pending = 0;
        ImGui::CloseCurrentPopup();
    }
    ImGui::EndPopup();
}

}  // namespace

void menu_gui_draw_save_slots() {
    menu_gui_first_use_window(430.0f, 420.0f);
    bool open = show_save_slots != 0;
    if (ImGui::Begin("Save States", &open)) {
        ImGui::TextUnformatted("Choose one of 10 slots");
        draw_slot_buttons();

        // Read again: a button above may just have changed it.
        const int slot = gb_slots_selected();
        char description[DESCRIPTION_SIZE];
        const int state = gb_slots_info(slot, description, sizeof description);
        ImGui::Separator();
        ImGui::Text("Slot %d", slot);
        ImGui::TextUnformatted(description);
        draw_slot_preview(slot, state);

        if (ImGui::Button(with_key("Save to slot", HOTKEY_SAVE_STATE, "save"))) {
            if (state == 0) {
                g_menu.save_state_request = 1;
            } else {
                overwrite_slot = slot;
                ImGui::OpenPopup(REPLACE_POPUP);
            }
        }
        ImGui::SameLine();
        if (state == 1) {
            if (ImGui::Button(with_key("Load slot", HOTKEY_LOAD_STATE, "load"))) g_menu.load_state_request = 1;
        } else {
            ImGui::TextDisabled("Load unavailable");
        }
        draw_replace_question();
        ImGui::TextWrapped("%s", gb_slots_status());
    }
    ImGui::End();
    show_save_slots = open;
}

void menu_gui_draw_autosaves(GBContext* ctx) {
    // The autosave rank waiting for the load confirmation, 0 when none.
    static int pending = 0;
    if (!show_autosaves) {  // closed here or elsewhere (Escape)
        pending = 0;
        return;
    }
    menu_gui_first_use_window(500.0f, 600.0f);
    bool open = show_autosaves != 0;
    if (ImGui::Begin("Autosaves", &open)) {
        draw_autosave_interval();
        ImGui::TextWrapped(
            "Real-time minutes during gameplay. The newest five are kept separately from manual slots. "
            "Loading replaces your current progress.");
        ImGui::TextWrapped("%s", gb_autosaves_status());
        ImGui::Separator();
        for (int rank = 1; rank <= AUTOSAVE_COUNT; ++rank) draw_autosave_row(rank, &pending);
        if (pending != 0 && !ImGui::IsPopupOpen(LOAD_AUTOSAVE_POPUP)) ImGui::OpenPopup(LOAD_AUTOSAVE_POPUP);
        draw_load_autosave_question(ctx, &pending);
    }
    ImGui::End();
    show_autosaves = open;
    if (!open) pending = 0;
}
