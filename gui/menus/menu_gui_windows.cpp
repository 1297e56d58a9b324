// Window placement shared by the GUI's windows, and the notice shown when the
// machine has stopped.
#include <imgui.h>

#include "gui/menus/menu_gui_internal.h"
#include "gui/settings/menu_gui_settings.h"
#include "platform/snapshot/snapshot_slots.h"

void menu_gui_draw_crash_notice() {
    menu_gui_first_use_window(380.0f, 190.0f);
    if (ImGui::Begin("The game has stopped", nullptr, ImGuiWindowFlags_NoCollapse)) {
        ImGui::TextWrapped("The game crashed: its code ran into video RAM, so the machine has stopped. "
                           "It cannot be saved now.");
        ImGui::Spacing();
        ImGui::TextWrapped("To go on, press F7 to load the selected slot (%d), or press F1 for the menus: "
                           "File > Save Slots... and File > Autosaves... list every save.",
                           gb_slots_selected());
        ImGui::Spacing();
        if (ImGui::Button("Reset the game")) g_menu.reset_request = 1;
        ImGui::SameLine();
        ImGui::TextDisabled("starts it again; in-game saves are kept");
    }
    ImGui::End();
}

void menu_gui_first_use_window(float width, float height) {
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    const float margin = 8.0f;
    const float top = ImGui::GetFrameHeight() + margin;  // below the menu bar
    const float w = width < display.x - 2 * margin ? width : display.x - 2 * margin;
    const float h = height < display.y - top - margin ? height : display.y - top - margin;
    ImGui::SetNextWindowSize(ImVec2(w > 100.0f ? w : 100.0f, h > 80.0f ? h : 80.0f), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowPos(ImVec2((display.x - w) * 0.5f, top + (display.y - top - margin - h) * 0.5f),
                            ImGuiCond_FirstUseEver);
}
