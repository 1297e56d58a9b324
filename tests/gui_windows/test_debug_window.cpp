// The Debug window drawn through Dear ImGui: the cheats act only on frames in
// which their section is open, and the window writes nothing else.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "gui/debug/debug_window.h"
#include "gui/settings/menu_gui_settings.h"
#include "tests/gui/game_memory_fixture.h"
#include "tests/gui_windows/imgui_frame.h"

namespace {

struct DebugWindow : ::testing::Test {
    HeadlessImGui gui;
    GameMemory m;
    GameOverride seasons{OracleGame::seasons};

    void SetUp() override {
        menu_gui_settings_reset_all();
        g_menu.show_debug = 1;
        m.load_file(OracleGame::seasons);
        // SetUp pairs each cheat target with a source byte, so the checks below read a cheat's
        // write as 0xC6A2 going from 4 to 0xC6A3's 12 and 0xC6AA going from 0 to 0xC6AB's 0x20;
        // keep each pair different or a write would not show.
        m.w(0xC6A2) = 4;
        m.w(0xC6A3) = 12;
        m.w(0xC692) |= 0x08;  // Bombs
        m.w(0xC6AA) = 0;
        m.w(0xC6AB) = 0x20;
    }
    // g_menu is global, so the reset here keeps this test's cheats and shown windows out of the
    // next test.
    void TearDown() override { menu_gui_settings_reset_all(); }

    void draw() {
        gui.frame([&] { menu_gui_draw_debug(&m.ctx); });
    }
};

TEST_F(DebugWindow, CheatsActOnlyWhileTheirSectionIsOpen) {
    g_menu.cheats[CHEAT_INVINCIBLE] = 1;
    g_menu.cheats[CHEAT_MAX_BOMBS] = 1;
    draw();
    draw();
    EXPECT_EQ(m.w(0xC6A2), 4) << "the Cheats section starts closed";

    // set_header_open writes the header's state into the Debug window's storage, so the next draw
    // sees the section open without a click; it finds the window by name, so the window must have
    // been drawn at least once.
    HeadlessImGui::set_header_open("Debug", "Cheats", true);
    draw();
    EXPECT_EQ(m.w(0xC6A2), 12);
    EXPECT_EQ(m.w(0xC6AA), 0x20);

    HeadlessImGui::set_header_open("Debug", "Cheats", false);
    // The values go back to their starting ones, so a write from a draw with the section closed
    // would show.
    m.w(0xC6A2) = 4;
    m.w(0xC6AA) = 0;
    draw();
    EXPECT_EQ(m.w(0xC6A2), 4);
    EXPECT_EQ(m.w(0xC6AA), 0);

    // An open section with the window closed does nothing either.
    HeadlessImGui::set_header_open("Debug", "Cheats", true);
    g_menu.show_debug = 0;
    // This frame keeps the caller's own guard: with show_debug 0 the window is not drawn, so the
    // open state stored for Cheats cannot run them.
    gui.frame([&] {
        if (g_menu.show_debug) menu_gui_draw_debug(&m.ctx);
    });
    EXPECT_EQ(m.w(0xC6A2), 4);
}

TEST_F(DebugWindow, EverySectionOpenWritesNothingToBankedWorkRam) {
    for (uint8_t& cheat : g_menu.cheats) cheat = 1;
    // One draw first, so the Debug window exists for set_header_open to find; with no window it
    // changes nothing.
    draw();
    for (const char* header : {"Link Stats", "Cheats", "Memory Inspector", "IO Registers"}) {
        HeadlessImGui::set_header_open("Debug", header, true);
    }
    // The copies are taken after the sections open and before the three draws, so they hold
    // exactly what those draws could change; the banked part is wram from offset 0x1000 to its
    // end.
    const std::vector<uint8_t> banked(m.wram.begin() + 0x1000, m.wram.end());
    const std::vector<uint8_t> io = m.io, hram = m.hram, vram = m.vram;
    for (int i = 0; i < 3; ++i) draw();
    EXPECT_EQ(std::vector<uint8_t>(m.wram.begin() + 0x1000, m.wram.end()), banked);
    EXPECT_EQ(m.io, io);
    EXPECT_EQ(m.hram, hram);
    EXPECT_EQ(m.vram, vram);
    EXPECT_EQ(m.w(0xC6A2), 12) << "the cheats ran";
}

// The window shown, the memory viewer's child window: the scrolling list of
// rows under "Memory Inspector".
ImGuiWindow* memory_rows() {
    for (ImGuiWindow* w : ImGui::GetCurrentContext()->Windows) {
        // Child windows are named after their parent as well, so a substring match finds the rows
        // whatever the parent is called.
        if (std::strstr(w->Name, "Memory rows")) return w;
    }
    return nullptr;
}

TEST_F(DebugWindow, MemoryViewerScrollsOverTheWholeAddressSpaceFromWorkRam) {
    draw();
    HeadlessImGui::set_header_open("Debug", "Memory Inspector", true);
    for (int i = 0; i < 3; ++i) draw();
    const ImGuiWindow* rows = memory_rows();
    ASSERT_NE(rows, nullptr);
    const float row_height = ImGui::GetTextLineHeightWithSpacing();
    // 0x10000 addresses at 16 bytes a row give 4096 rows.
    EXPECT_GE(rows->ContentSize.y, 4095 * row_height) << "16 bytes a row, 0x0000-0xFFFF";
    EXPECT_GE(rows->Size.y, 6 * row_height) << "several rows in view";
    // 0xC000 / 16 = 0xC00 rows scrolled past puts 0xC000 at the top.
    EXPECT_NEAR(rows->Scroll.y, 0xC00 * row_height, 1.0f) << "opens on work RAM at 0xC000";
}

TEST_F(DebugWindow, DrawsWithoutAMachineOrItsBuffers) {
    gui.frame([] { menu_gui_draw_debug(nullptr); });
    for (const char* header : {"Link Stats", "Cheats", "Memory Inspector", "IO Registers"}) {
        HeadlessImGui::set_header_open("Debug", header, true);
    }
    g_menu.cheats[CHEAT_MAX_RUPEES] = 1;
    // With the buffers gone the draw must neither read them nor close the window; the check is
    // that show_debug stays 1.
    m.ctx.wram = nullptr;
    m.ctx.io = nullptr;
    m.ctx.hram = nullptr;
    draw();
    EXPECT_EQ(g_menu.show_debug, 1);
}

}  // namespace
