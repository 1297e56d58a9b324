// Help > Hotkeys, the list of every hotkey with its key as bound now, and
// the question File > Reset and its hotkey ask first.
#include <imgui.h>

#include "gui/controller_settings/rebind.h"
#include "gui/menu_gui.h"
#include "gui/menus/menu_gui_internal.h"
#include "gui/settings/menu_gui_settings.h"

namespace {

constexpr char RESET_QUESTION[] = "Reset the game?";

void key_row(const char* name, const char* key) {
    ImGui::TableNextRow();
    ImGui::TableNextColumn();
    ImGui::TextUnformatted(name);
    ImGui::TableNextColumn();
    ImGui::TextUnformatted(key);
}

}  // namespace

void menu_gui_draw_hotkeys() {
    menu_gui_first_use_window(330.0f, 380.0f);
    bool open = show_hotkeys != 0;
    if (ImGui::Begin("Hotkeys", &open)) {
        if (ImGui::BeginTable("hotkey_list", 2, ImGuiTableFlags_RowBg | ImGuiTableFlags_SizingStretchProp)) {
            ImGui::TableSetupColumn("Hotkey", ImGuiTableColumnFlags_WidthStretch, 1.0f);
            ImGui::TableSetupColumn("Key", ImGuiTableColumnFlags_WidthStretch, 1.0f);
            ImGui::TableHeadersRow();
            for (int h = 0; h < HOTKEY_COUNT; ++h) key_row(hotkey_names[h], hotkey_label(h));
            key_row("Close Windows", "Escape");
            ImGui::EndTable();
        }
        ImGui::Spacing();
        if (ImGui::Button("Change Hotkeys...")) menu_gui_controller_show_hotkeys();
    }
    ImGui::End();
    show_hotkeys = open;
}

void menu_gui_draw_reset_question() {
    const bool open = ImGui::IsPopupOpen(RESET_QUESTION);
    if (g_reset_asked && !open) ImGui::OpenPopup(RESET_QUESTION);
    if (!ImGui::BeginPopupModal(RESET_QUESTION, nullptr, ImGuiWindowFlags_AlwaysAutoResize)) return;
    // Escape (or another window taking over) withdrew the question.
    if (!g_reset_asked) {
        ImGui::CloseCurrentPopup();
        ImGui::EndPopup();
        return;
    }
    ImGui::TextUnformatted("The game starts again from its title screen.");
    ImGui::TextUnformatted("Play since the last in-game save is lost; battery saves are kept.");
    static bool dont_ask = false;
    ImGui::Checkbox("Don't ask again", &dont_ask);
    ImGui::Spacing();
    const bool reset = ImGui::Button("Reset");
    ImGui::SameLine();
    const bool cancel = ImGui::Button("Cancel");
    if (reset || cancel) {
        if (reset) {
            g_menu.reset_request = 1;
            if (dont_ask) {
                g_confirm_reset = 0;
                menu_gui_save_bindings();
            }
        }
        dont_ask = false;
        g_reset_asked = 0;
        ImGui::CloseCurrentPopup();
    }
    ImGui::EndPopup();
}
