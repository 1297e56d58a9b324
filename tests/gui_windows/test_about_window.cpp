// Help > About, drawn through Dear ImGui with its text captured.
#include <gtest/gtest.h>

#include <string>

#include "gui/menus/menu_gui_internal.h"
#include "gui/settings/menu_gui_settings.h"
#include "quarnel_version.h"
#include "tests/gui_windows/imgui_frame.h"

TEST(AboutWindow, ShowsTheVersionTheCommandLinePrints) {
    HeadlessImGui gui;
    menu_gui_settings_reset_all();
    g_menu.show_about = 1;
    std::string text;
    gui.frame([&] {
        // The window's End() ends the log and puts its text on the clipboard.
        ImGui::LogToClipboard();
        menu_gui_draw_about();
        text = ImGui::GetClipboardText();
    });
    // `--version` prints "quarnel " QUARNEL_VERSION (tests/platform/test_command_line.cpp).
    EXPECT_NE(text.find("Quarnel Portable " QUARNEL_VERSION "\n"), std::string::npos) << text;
    // It names only the game this player plays.
    EXPECT_NE(text.find("Oracle of Seasons"), std::string::npos) << text;
    for (const char* other : {"Ages", "ROMs"}) EXPECT_EQ(text.find(other), std::string::npos) << other << " in " << text;
    menu_gui_settings_reset_all();
}
