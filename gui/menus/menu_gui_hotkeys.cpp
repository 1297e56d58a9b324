// Help > Hotkeys, the list of every hotkey with its key as bound now, and
// the question File > Reset and its hotkey ask first.
#include <imgui.h>

#include <algorithm>
#include <cstdio>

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

// The window's size for its whole list at the text size in use, so it
// follows the text as the window scale or fullscreen changes it; no larger
// than the room below the menu bar (the list then scrolls).
void size_hotkeys_window() {
    const ImGuiStyle& style = ImGui::GetStyle();
    float names = ImGui::CalcTextSize("Close Windows").x, keys = ImGui::CalcTextSize("Escape").x;
    for (int h = 0; h < HOTKEY_COUNT; ++h) {
        names = std::max(names, ImGui::CalcTextSize(hotkey_names[h]).x);
        keys = std::max(keys, ImGui::CalcTextSize(hotkey_label(h)).x);
    }
    const float row = ImGui::GetTextLineHeight() + 2.0f * style.CellPadding.y;
    const float width = names + keys + 4.0f * style.CellPadding.x + 2.0f * style.WindowPadding.x +
                        style.ScrollbarSize + ImGui::GetFontSize();
    const float height = ImGui::GetFrameHeight() + 2.0f * style.WindowPadding.y + (HOTKEY_COUNT + 2) * row +
                         style.ItemSpacing.y * 3.0f + ImGui::GetFrameHeightWithSpacing();
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    const float room = display.y - ImGui::GetFrameHeight();
    ImGui::SetNextWindowSize(ImVec2(std::min(width, display.x), std::min(height, room)), ImGuiCond_Always);
}

}  // namespace

const char* menu_gui_menu_hint() {
    static char hint[96];
    if (hotkey_bound(HOTKEY_MENU))
        std::snprintf(hint, sizeof hint, "Press %s for the menu", hotkey_label(HOTKEY_MENU));
    else
        std::snprintf(hint, sizeof hint, "The menu bar has no key: see \"hotkey menu\" in bindings.cfg");
    return hint;
}

void menu_gui_draw_hotkeys() {
    menu_gui_first_use_window(330.0f, 380.0f);
    size_hotkeys_window();
    bool open = show_hotkeys != 0;
    if (ImGui::Begin("Hotkeys", &open)) {
        if (ImGui::BeginTable("hotkey_list", 2, ImGuiTableFlags_RowBg | ImGuiTableFlags_SizingFixedFit)) {
            ImGui::TableSetupColumn("Hotkey");
            ImGui::TableSetupColumn("Key");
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
    // Short lines: the question must fit the smallest window.
    ImGui::TextUnformatted("The game starts again.");
    ImGui::TextUnformatted("Play since the last in-game save is lost;");
    ImGui::TextUnformatted("the game's own saves are kept.");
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
