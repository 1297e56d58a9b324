// Help > About.
#include <imgui.h>

#include "gui/menus/menu_gui_internal.h"
#include "gui/settings/menu_gui_settings.h"
#include "platform/platform_sdl.h"
#include "quarnel_version.h"

// A bullet whose text wraps at the window edge instead of running past it.
static void wrapped_bullet(const char* text) {
    ImGui::Bullet();
    ImGui::TextWrapped("%s", text);
}

void menu_gui_draw_about() {
    menu_gui_first_use_window(440.0f, 340.0f);
    bool open = g_menu.show_about != 0;
    if (ImGui::Begin("About", &open)) {
        ImGui::TextUnformatted("Quarnel Portable " QUARNEL_VERSION);
        ImGui::TextUnformatted("Oracle of Ages and Oracle of Seasons");
        ImGui::Separator();
        ImGui::Spacing();
        ImGui::TextWrapped("An interpreter-based player for your own supported USA ROMs.");
        ImGui::TextWrapped("F1 > Controller: enable extra item buttons and assign X/Y/L/R.");
        char dir[512];
        ImGui::TextWrapped("Saves and settings: %s",
                           gb_platform_side_file_path(dir, sizeof dir, "") && dir[0] ? dir : "the working directory");
        ImGui::Spacing();
        ImGui::TextUnformatted("Credits");
        wrapped_bullet("Oracle of Ages and Oracle of Seasons (c) 2001 Nintendo / Capcom");
        wrapped_bullet("Runtime: tarnlift and contributors");
        wrapped_bullet("SDL2 and Dear ImGui");
        wrapped_bullet("Linked-secret codec: its original authors and contributors");
        ImGui::TextWrapped("Additional attribution and license notices are included with this application.");
    }
    ImGui::End();
    g_menu.show_about = open;
}
