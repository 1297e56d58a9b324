// Every tool window in the main window's GUI area at window scales 1 to 4,
// also after the scale changes while they are open: wholly inside, below the
// menu bar, and the item editor's tabs and list keep several rows with the
// first item in view.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "gui/asset_viewer/asset_viewer.h"
#include "gui/editors/editor_windows.h"
#include "gui/menu_gui.h"
#include "gui/settings/menu_gui_settings.h"
#include "tests/gui/loaded_game.h"
#include "tests/gui_windows/imgui_frame.h"

namespace {

// The player's window at scales 1, 2, 3 and 4 with the menu bar shown: the
// picture at the scale, widened to the menu bar's titles.
constexpr float DISPLAY[4][2] = {{469, 163}, {469, 307}, {480, 451}, {640, 595}};

const char* const TOOL_WINDOWS[] = {"Seasons Item Editor", "Debug", "Linked Game", "Asset Viewer",
                                    "Controller Settings", "Save States", "Autosaves", "About"};

struct WindowFit : ::testing::Test {
    LoadedGame game{SEASONS_RAM};

    void SetUp() override {
        menu_gui_settings_reset_all();
        g_menu_bar_visible = 1;
    }
    void TearDown() override {
        show_seasons_editor = false;
        show_linked_menu = false;
        show_save_slots = 0;
        show_autosaves = 0;
        asset_viewer_set_visible(false);
        menu_gui_settings_reset_all();
    }
    void open_all() {
        show_seasons_editor = true;
        editor_draft_ready = false;
        show_linked_menu = true;
        show_save_slots = 1;
        show_autosaves = 1;
        g_menu.show_debug = 1;
        g_menu.show_controller = 1;
        g_menu.show_about = 1;
        asset_viewer_set_visible(true);
    }
    void draw(HeadlessImGui& gui, int scale, int frames = 3) {
        ImGui::GetIO().DisplaySize = ImVec2(DISPLAY[scale - 1][0], DISPLAY[scale - 1][1]);
        for (int i = 0; i < frames; ++i) gui.frame([&] { menu_gui_draw(game.ctx()); });
    }

    // Each open tool window lies inside the display and below the bar.
    static void expect_inside(int scale) {
        const ImVec2 display = ImGui::GetIO().DisplaySize;
        for (const char* name : TOOL_WINDOWS) {
            const ImGuiWindow* w = ImGui::FindWindowByName(name);
            ASSERT_NE(w, nullptr) << name << " never opened";
            ASSERT_TRUE(w->Active) << name;
            EXPECT_GE(w->Pos.x, 0.0f) << name << " at " << scale << "x";
            EXPECT_GE(w->Pos.y, ImGui::GetFrameHeight()) << name << " at " << scale << "x: under the menu bar";
            EXPECT_LE(w->Pos.x + w->Size.x, display.x) << name << " at " << scale << "x";
            EXPECT_LE(w->Pos.y + w->Size.y, display.y) << name << " at " << scale << "x";
        }
    }

    // The editor's tab and list region: several rows high, with its tab bar
    // and first row inside the editor window's visible area.
    static void expect_editor_list_usable(int scale) {
        const ImGuiWindow* editor = ImGui::FindWindowByName("Seasons Item Editor");
        ASSERT_NE(editor, nullptr);
        const ImGuiWindow* list = nullptr;
        for (const ImGuiWindow* w : ImGui::GetCurrentContext()->Windows) {
            if (w->ParentWindow == editor && std::strstr(w->Name, "Editor choices")) list = w;
        }
        ASSERT_NE(list, nullptr) << "no tabs and list at " << scale << "x";
        const float row = ImGui::GetFrameHeightWithSpacing();
        EXPECT_GE(list->Size.y, 6 * row) << "the tab bar and five rows at " << scale << "x";
        EXPECT_GE(list->Pos.y, editor->InnerRect.Min.y) << scale << "x";
        EXPECT_LE(list->Pos.y + 2 * row, editor->InnerRect.Max.y) << "the first item is out of view at " << scale << "x";
    }
};

TEST_F(WindowFit, EveryToolWindowFitsAtEveryScale) {
    for (int scale = 1; scale <= 4; ++scale) {
        HeadlessImGui gui;
        open_all();
        draw(gui, scale);
        expect_inside(scale);
        expect_editor_list_usable(scale);
    }
}

// Text twice the library's size, as a larger font at a large window scale
// would give: the windows still fit and the list keeps its rows.
TEST_F(WindowFit, EveryToolWindowFitsWithLargerText) {
    for (int scale : {2, 4}) {
        HeadlessImGui gui;
#if IMGUI_VERSION_NUM >= 19200
        ImGui::GetStyle().FontScaleMain = 2.0f;
#else
        ImGui::GetIO().FontGlobalScale = 2.0f;
#endif
        open_all();
        draw(gui, scale);
        expect_inside(scale);
        expect_editor_list_usable(scale);
    }
}

TEST_F(WindowFit, WindowsOpenedAtALargerScaleMoveInsideAfterItShrinks) {
    HeadlessImGui gui;
    open_all();
    draw(gui, 4);
    for (int scale : {1, 2, 3, 1}) {
        draw(gui, scale, 1);
        expect_inside(scale);
        expect_editor_list_usable(scale);
    }
}

}  // namespace
