// The "Debug" window: frame rate, registers, the loaded file's game values
// and cheats, a memory inspector and the main I/O registers. The text and the
// rules are in debug_values.cpp; this file lays them out.
#include "gui/debug/debug_window.h"

#include <imgui.h>

#include "core/vexl.h"
#include "gui/debug/debug_values.h"
#include "gui/menus/menu_gui_internal.h"
#include "gui/settings/menu_gui_settings.h"

namespace {

constexpr int FPS_HISTORY = 120;
float fps_history[FPS_HISTORY];
int fps_idx = 0;
int32_t inspect_addr = 0xC000;

void lines(const std::vector<std::string>& text) {
    for (const std::string& line : text) ImGui::TextUnformatted(line.c_str());
}

void draw_performance() {
    const float rate = ImGui::GetIO().Framerate;
    ImGui::Text("%.1f FPS (%.3f ms/frame)", rate, rate > 0.0f ? 1000.0f / rate : 0.0f);
    fps_history[fps_idx] = rate;
    fps_idx = (fps_idx + 1) % FPS_HISTORY;
    // Oldest first: the ring's next slot is its oldest value.
    ImGui::PlotLines("##fps", fps_history, FPS_HISTORY, fps_idx, "FPS", 0.0f, 120.0f,
                     ImVec2(ImGui::GetContentRegionAvail().x, 60.0f));
}

void draw_link_stats(const DebugGameValues& values) {
    const std::vector<std::string> text = debug_link_lines(values);
    ImGui::TextUnformatted(text[0].c_str());
    ImGui::ProgressBar(debug_health_fraction(values), ImVec2(-1.0f, 0.0f), "");
    for (size_t i = 1; i < text.size(); ++i) ImGui::TextUnformatted(text[i].c_str());
}

void draw_cheats(GBContext* ctx, bool have_file) {
    static const struct {
        const char* label;
        int cheat;
    } CHEATS[] = {
        {"Invincible", CHEAT_INVINCIBLE},
        {"Max Rupees", CHEAT_MAX_RUPEES},
        {"Max Bombs", CHEAT_MAX_BOMBS},
        {"Max Seeds", CHEAT_MAX_SEEDS},
    };
    for (const auto& c : CHEATS) {
        bool on = g_menu.cheats[c.cheat] != 0;
        if (ImGui::Checkbox(c.label, &on)) g_menu.cheats[c.cheat] = on;
    }
    if (!have_file) {
        ImGui::TextWrapped("%s", debug_no_file_message(ctx));
        return;
    }
    // Only on frames in which this section is open.
    debug_apply_cheats(ctx, g_menu.cheats);
}

void draw_inspector(GBContext* ctx) {
    const int32_t step = 16, step_fast = 256;
    ImGui::InputScalar("Address", ImGuiDataType_S32, &inspect_addr, &step, &step_fast, "%04X",
                       ImGuiInputTextFlags_CharsHexadecimal);
    if (debug_inspect_range(inspect_addr) == InspectRange::outside) {
        ImGui::TextColored(ImVec4(1.0f, 0.5f, 0.5f, 1.0f), "Address out of WRAM/IO range");
        return;
    }
    lines(debug_inspect_rows(ctx, inspect_addr));
}

void draw_machine(GBContext* ctx) {
    if (ImGui::CollapsingHeader("CPU Registers", ImGuiTreeNodeFlags_DefaultOpen)) lines(debug_cpu_lines(*ctx));

    DebugGameValues values;
    const bool have_file = debug_read_game(ctx, values);
    if (ImGui::CollapsingHeader("Game State", ImGuiTreeNodeFlags_DefaultOpen)) {
        if (have_file) {
            lines(debug_game_state_lines(values));
        } else {
            ImGui::TextWrapped("%s", debug_no_file_message(ctx));
        }
    }
    if (ImGui::CollapsingHeader("Link Stats")) {
        if (have_file) {
            draw_link_stats(values);
        } else {
            ImGui::TextWrapped("%s", debug_no_file_message(ctx));
        }
    }
    if (ImGui::CollapsingHeader("Cheats")) draw_cheats(ctx, have_file);
    if (ImGui::CollapsingHeader("Memory Inspector")) draw_inspector(ctx);
    if (ctx->io && ImGui::CollapsingHeader("IO Registers")) lines(debug_io_lines(*ctx));
}

} // namespace

void menu_gui_draw_debug(GBContext* ctx) {
    menu_gui_first_use_window(350.0f, 500.0f);
    bool open = true;
    if (ImGui::Begin("Debug", &open)) {
        if (ImGui::CollapsingHeader("Performance", ImGuiTreeNodeFlags_DefaultOpen)) draw_performance();
        if (ctx) draw_machine(ctx);
    }
    ImGui::End();
    if (!open) g_menu.show_debug = 0;
}
