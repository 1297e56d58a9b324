// Help > About.
#include <imgui.h>

#include "gui/controller_settings/rebind.h"
#include "gui/menus/menu_gui_internal.h"
#include "gui/settings/menu_gui_settings.h"
#include "platform/platform_sdl.h"
#include "quarnel_version.h"

// A bullet whose text wraps at the window's wrap width.
static void wrapped_bullet(const char* text) {
    ImGui::Bullet();
    ImGui::TextWrapped("%s", text);
}

void menu_gui_draw_about() {
    // Sized to its text: as wide as suits the font, or the room the main
    // window has, whichever is less, and as high as the text; a window
    // higher than the room scrolls. The width leaves room for the scroll bar,
    // so it stays the same whether the bar shows or not.
    const ImGuiStyle& style = ImGui::GetStyle();
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    const float margin = 8.0f;
    const float top = ImGui::GetFrameHeight() + margin;
    const float room_w = display.x - 2.0f * margin, room_h = display.y - top - margin;
    float width = menu_gui_scaled(420.0f) < room_w ? menu_gui_scaled(420.0f) : room_w;
    if (width < 100.0f) width = 100.0f;
    ImGui::SetNextWindowSizeConstraints(ImVec2(width, 0.0f), ImVec2(width, room_h > 80.0f ? room_h : 80.0f));
    ImGui::SetNextWindowPos(ImVec2(display.x * 0.5f, top + room_h * 0.5f), ImGuiCond_Appearing, ImVec2(0.5f, 0.5f));
    const float wrap = width - 2.0f * style.WindowPadding.x - style.ScrollbarSize;
    bool open = g_menu.show_about != 0;
    if (ImGui::Begin("About", &open, ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings)) {
        ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + wrap);
        ImGui::TextUnformatted("Quarnel Portable " QUARNEL_VERSION);
        ImGui::TextUnformatted("Oracle of Seasons");
        ImGui::Separator();
        ImGui::Spacing();
        ImGui::TextWrapped("Plays your own copy of the USA release of Oracle of Seasons.");
        ImGui::TextWrapped("Controller > Controller Settings: enable extra item buttons and assign X/Y/L/R.");
        if (hotkey_bound(HOTKEY_MENU))
            ImGui::TextWrapped("%s shows and hides the menu bar.", hotkey_label(HOTKEY_MENU));
        else
            ImGui::TextWrapped("No key hides the menu bar.");
        ImGui::TextWrapped("Help > Hotkeys lists every key.");
        char dir[512];
        ImGui::TextWrapped("Saves and settings: %s",
                           gb_platform_side_file_path(dir, sizeof dir, "") && dir[0] ? dir : "the working directory");
        ImGui::Spacing();
        ImGui::TextUnformatted("Credits");
        wrapped_bullet("Oracle of Seasons (c) 2001 Nintendo / Capcom");
        wrapped_bullet("Runtime: tarnlift and contributors");
        wrapped_bullet("SDL2 and Dear ImGui");
        wrapped_bullet("Linked-secret codec: its original authors and contributors");
        ImGui::TextWrapped("Additional attribution and license notices are included with this application.");
        ImGui::PopTextWrapPos();
    }
    ImGui::End();
    g_menu.show_about = open;
}
