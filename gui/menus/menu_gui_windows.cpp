// Window placement shared by the GUI's windows, and the notice shown when the
// machine has stopped.
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cfloat>
#include <cstdio>

#include "gui/controller_settings/rebind.h"
#include "gui/menu_gui.h"
#include "gui/menus/menu_gui_internal.h"
#include "gui/settings/menu_gui_settings.h"
#include "platform/snapshot/snapshot_slots.h"

void menu_gui_draw_crash_notice() {
    menu_gui_first_use_window(380.0f, 190.0f);
    if (ImGui::Begin("The game has stopped", nullptr, ImGuiWindowFlags_NoCollapse)) {
        ImGui::TextWrapped("The game crashed: its code ran into video RAM, so the machine has stopped. "
                           "It cannot be saved now.");
        ImGui::Spacing();
        // The keys as bound now, or the menu items where a hotkey has none.
        const int slot = gb_slots_selected();
        // The load hotkey's current binding decides the wording, so the notice stays right after a
        // rebind.
        if (hotkey_bound(HOTKEY_LOAD_STATE))
            ImGui::TextWrapped("To go on, press %s to load the selected slot (%d).", hotkey_label(HOTKEY_LOAD_STATE),
                               slot);
        else
            ImGui::TextWrapped("To go on, load the selected slot (%d) with File > Load State.", slot);
        // Stays empty while the menu bar shows, so the sentence below then ends without a bracket.
        char menus[64] = "";
        if (!menu_gui_bar_visible() && hotkey_bound(HOTKEY_MENU))
            std::snprintf(menus, sizeof menus, " (%s shows the menus)", hotkey_label(HOTKEY_MENU));
        else if (!menu_gui_bar_visible())
            std::snprintf(menus, sizeof menus, " (no key shows the menus)");
        ImGui::TextWrapped("File > Save Slots... and File > Autosaves... list every save%s.", menus);
        ImGui::Spacing();
        // Only raises the request flag; the reset itself happens outside this frame's drawing.
        if (ImGui::Button("Reset the game")) g_menu.reset_request = 1;
        ImGui::SameLine();
        ImGui::TextDisabled("starts it again; in-game saves are kept");
    }
    ImGui::End();
}

// Takes effect only for a window without saved settings and must come right before that window's
// Begin. The size is clamped to the display less an 8-pixel margin below the menu bar, then
// floored at 100 by 80. Example at scale 1 on 800x600 with a 19-pixel frame: 430x420 stays, top is
// 27, position is (185, 99.5).
void menu_gui_first_use_window(float width, float height) {
    width = menu_gui_scaled(width);
    height = menu_gui_scaled(height);
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    const float margin = 8.0f;
    const float top = ImGui::GetFrameHeight() + margin;  // below the menu bar
    const float w = width < display.x - 2 * margin ? width : display.x - 2 * margin;
    const float h = height < display.y - top - margin ? height : display.y - top - margin;
    ImGui::SetNextWindowSize(ImVec2(w > 100.0f ? w : 100.0f, h > 80.0f ? h : 80.0f), ImGuiCond_FirstUseEver);
    // Centres with the clamped size from before the 100 by 80 floor.
    ImGui::SetNextWindowPos(ImVec2((display.x - w) * 0.5f, top + (display.y - top - margin - h) * 0.5f),
                            ImGuiCond_FirstUseEver);
}

// Minimum size only, for the next window; it is capped to the room so it never exceeds the
// display, and never goes below zero.
void menu_gui_least_size(float width, float height) {
    // The first-use margins stay clear.
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    const float margin = 8.0f;
    const float room_w = display.x - 2.0f * margin, room_h = display.y - ImGui::GetFrameHeight() - 2.0f * margin;
    const ImVec2 least(std::max(std::min(menu_gui_scaled(width), room_w), 0.0f),
                       std::max(std::min(menu_gui_scaled(height), room_h), 0.0f));
    ImGui::SetNextWindowSizeConstraints(least, ImVec2(FLT_MAX, FLT_MAX));
}

// Example: with a 26-pixel font, 160 becomes 320.
float menu_gui_scaled(float pixels) {
    // The library's own font is 13 pixels high.
    return pixels * ImGui::GetFontSize() / 13.0f;
}

// Pulls each visible titled window back onto the display: first shrinks it to the room below the
// menu bar, then moves it inside. Right and bottom edges are fixed before left and top, so the
// top-left corner wins when both cannot hold.
void menu_gui_fit_windows() {
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    const float top = ImGui::GetFrameHeight();  // the menu bar's row
    // No usable room yet, such as a zero-sized display: nothing is moved.
    if (display.x <= 0.0f || display.y <= top) return;
    const ImGuiWindowFlags not_tool = ImGuiWindowFlags_ChildWindow | ImGuiWindowFlags_Popup |
                                      ImGuiWindowFlags_Tooltip | ImGuiWindowFlags_NoTitleBar;
    for (ImGuiWindow* window : ImGui::GetCurrentContext()->Windows) {
        // Unlike the place tracking, windows with NoSavedSettings are fitted too.
        if (!window->WasActive || window->IsFallbackWindow || (window->Flags & not_tool)) continue;
        // Larger than the room: shrink it, its contents scroll.
        const ImVec2 full = window->SizeFull;
        const ImVec2 fitted(full.x < display.x ? full.x : display.x, full.y < display.y - top ? full.y : display.y - top);
        if (fitted.x != full.x || fitted.y != full.y) ImGui::SetWindowSize(window->Name, fitted);
        // Then move it inside, below the menu bar.
        const ImVec2 size(fitted.x, window->Collapsed ? window->Size.y : fitted.y);
        ImVec2 pos = window->Pos;
        if (pos.x + size.x > display.x) pos.x = display.x - size.x;
        if (pos.y + size.y > display.y) pos.y = display.y - size.y;
        if (pos.x < 0.0f) pos.x = 0.0f;
        if (pos.y < top) pos.y = top;
        if (pos.x != window->Pos.x || pos.y != window->Pos.y) ImGui::SetWindowPos(window->Name, pos);
    }
}
