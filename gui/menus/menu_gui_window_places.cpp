// Tool windows open where they were left in an earlier run, at the size they
// had. The places live in the settings store; Dear ImGui takes them as its
// own saved window settings before the first frame, so a window's first-use
// size and position give way to them.
#include <imgui.h>
#include <imgui_internal.h>

#include <cstdio>
#include <string>

#include "gui/menu_gui.h"
#include "gui/menus/menu_gui_internal.h"
#include "gui/settings/remembered_places.h"

namespace {
// A tool window has moved or been resized since the settings were written.
bool g_places_changed = false;
} // namespace

void menu_gui_restore_window_places() {
    std::string ini;
    char line[96];
    for (const WindowPlace& p : g_window_places) {
        ini += "[Window][" + p.name + "]\n";
        std::snprintf(line, sizeof line, "Pos=%d,%d\nSize=%d,%d\n\n", p.x, p.y, p.w, p.h);
        ini += line;
    }
    if (!ini.empty()) ImGui::LoadIniSettingsFromMemory(ini.c_str(), ini.size());
}

void menu_gui_track_window_places() {
    const ImGuiWindowFlags not_tool = ImGuiWindowFlags_ChildWindow | ImGuiWindowFlags_Popup |
                                      ImGuiWindowFlags_Tooltip | ImGuiWindowFlags_NoTitleBar |
                                      ImGuiWindowFlags_NoSavedSettings;
    for (ImGuiWindow* window : ImGui::GetCurrentContext()->Windows) {
        if (!window->WasActive || window->IsFallbackWindow || (window->Flags & not_tool)) continue;
        const WindowPlace place{window->Name, int32_t(window->Pos.x), int32_t(window->Pos.y),
                                int32_t(window->SizeFull.x), int32_t(window->SizeFull.y)};
        if (window_place_set(place)) g_places_changed = true;
    }
}

void menu_gui_remember_windows() {
    if (!g_places_changed) return;
    g_places_changed = false;
    menu_gui_save_bindings();
}
