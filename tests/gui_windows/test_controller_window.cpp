// The Controller Settings window's "Save Bindings", drawn through Dear ImGui
// with its text captured: the window says which file it wrote.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "gui/menus/menu_gui_internal.h"
#include "gui/settings/menu_gui_settings.h"
#include "tests/gui_windows/imgui_frame.h"

namespace fs = std::filesystem;

namespace {

struct ControllerWindow : ::testing::Test {
    HeadlessImGui gui;
    // One folder per test: CTest runs the two tests side by side, and each
    // clears its folder in SetUp.
    fs::path dir = fs::path(::testing::TempDir()) /
                   (std::string("controller_window_") +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());

    void SetUp() override {
        menu_gui_settings_reset_all();
        fs::remove_all(dir);
        fs::create_directories(dir);
        menu_gui_settings_set_dir((dir.string() + "/").c_str());
        g_menu.show_controller = 1;
    }
    void TearDown() override {
        menu_gui_settings_set_dir(nullptr);
        menu_gui_settings_reset_all();
        fs::remove_all(dir);
    }

    std::string window_text() {
        std::string text;
        for (int i = 0; i < 2; ++i) {  // a new window shows from its second frame
            gui.frame([&] {
                ImGui::LogToClipboard();
                menu_gui_draw_controller(nullptr);
                text = ImGui::GetClipboardText();
            });
        }
        return text;
    }
};

}  // namespace

TEST_F(ControllerWindow, SaveBindingsSaysWhichFileItWrote) {
    EXPECT_EQ(window_text().find("Saved to"), std::string::npos);
    menu_gui_controller_save_bindings();
    EXPECT_TRUE(fs::exists(dir / "bindings.cfg"));
    EXPECT_NE(window_text().find("Saved to bindings.cfg"), std::string::npos);
}

TEST_F(ControllerWindow, SaveBindingsSaysWhenItCouldNotWrite) {
    menu_gui_settings_set_dir((dir.string() + "/missing/").c_str());
    menu_gui_controller_save_bindings();
    EXPECT_NE(window_text().find("Could not write bindings.cfg"), std::string::npos);
}
