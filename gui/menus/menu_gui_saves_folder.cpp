// File > Open Saves Folder: the folder with the battery saves, save states
// and settings, in the desktop's file manager; where that cannot be done, a
// small window shows the folder's path to copy.
#include <imgui.h>

#include <cstdio>
#include <string>

#include "gui/menus/menu_gui_internal.h"
#include "platform/platform_sdl.h"

namespace {
bool g_show_path = false;
char g_folder[1024] = "";
} // namespace

void menu_gui_open_saves_folder() {
    if (!gb_platform_side_file_path(g_folder, sizeof g_folder, "") || !g_folder[0])
        std::snprintf(g_folder, sizeof g_folder, "%s", ".");
    g_show_path = !gb_platform_open_folder(g_folder);
}

void menu_gui_draw_saves_folder() {
    if (!g_show_path) return;
    menu_gui_first_use_window(460.0f, 130.0f);
    bool open = true;
    if (ImGui::Begin("Saves Folder", &open)) {
        ImGui::TextWrapped("The file manager could not be opened here. The saves are in:");
        ImGui::SetNextItemWidth(-1.0f);
        ImGui::InputText("##folder", g_folder, sizeof g_folder, ImGuiInputTextFlags_ReadOnly);
        if (ImGui::Button("Copy")) ImGui::SetClipboardText(g_folder);
    }
    ImGui::End();
    if (!open) g_show_path = false;
}
