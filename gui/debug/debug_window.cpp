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
// The memory viewer's "go to" address (it opens on work RAM) and whether
// the view still has to be scrolled there.
int32_t goto_addr = 0xC000;
bool scroll_to_goto = true;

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
                     ImVec2(ImGui::GetContentRegionAvail().x, menu_gui_scaled(60.0f)));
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

// A hex view of the whole address space; only the rows in view are read.
void draw_memory(const GBContext* ctx) {
    if (!debug_memory_readable(ctx)) {
        ImGui::TextWrapped("No machine memory to show.");
        return;
    }
    const int32_t step = MEMORY_ROW_BYTES, step_fast = 256;
    const ImGuiStyle& style = ImGui::GetStyle();
    ImGui::SetNextItemWidth(ImGui::CalcTextSize("FFFF").x + 2 * style.FramePadding.x +
                            2 * (ImGui::GetFrameHeight() + style.ItemInnerSpacing.x));
    if (ImGui::InputScalar("Go to address", ImGuiDataType_S32, &goto_addr, &step, &step_fast, "%04X",
                           ImGuiInputTextFlags_CharsHexadecimal)) {
        goto_addr = debug_memory_clamp(goto_addr);
        scroll_to_goto = true;
    }
    // Several rows at least, as many as the window has room for up to a page.
    const float row_height = ImGui::GetTextLineHeightWithSpacing();
    float height = ImGui::GetContentRegionAvail().y;
    if (height < 6 * row_height) height = 6 * row_height;
    if (height > 16 * row_height) height = 16 * row_height;
    // No padding above the rows, so that a row scrolled to is the first one.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(style.WindowPadding.x, 0.0f));
    ImGui::BeginChild("Memory rows", ImVec2(0.0f, height), true, ImGuiWindowFlags_HorizontalScrollbar);
    ImGui::PopStyleVar();
    const int goto_row = goto_addr / MEMORY_ROW_BYTES;
    if (scroll_to_goto) {
        ImGui::SetScrollY(goto_row * row_height);
        // A list shown for the first time has no height to scroll in yet.
        scroll_to_goto = ImGui::GetScrollMaxY() <= 0.0f;
    }
    ImGuiListClipper clipper;
    clipper.Begin(MEMORY_ROWS, row_height);
    while (clipper.Step()) {
        for (int row = clipper.DisplayStart; row < clipper.DisplayEnd; ++row) {
            const std::string text = debug_memory_row(ctx, row);
            if (row == goto_row) {
                ImGui::TextColored(ImGui::GetStyle().Colors[ImGuiCol_PlotLinesHovered], "%s", text.c_str());
            } else {
                ImGui::TextUnformatted(text.c_str());
            }
        }
    }
    ImGui::EndChild();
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
    if (ImGui::CollapsingHeader("Memory Inspector")) draw_memory(ctx);
    if (ctx->io && ImGui::CollapsingHeader("IO Registers")) lines(debug_io_lines(*ctx));
}

} // namespace

void menu_gui_draw_debug(GBContext* ctx) {
    // Wide enough for a row of the memory viewer in the library's font.
    menu_gui_first_use_window(580.0f, 500.0f);
    bool open = true;
    if (ImGui::Begin("Debug", &open)) {
        if (ImGui::CollapsingHeader("Performance", ImGuiTreeNodeFlags_DefaultOpen)) draw_performance();
        if (ctx) draw_machine(ctx);
    }
    ImGui::End();
    if (!open) g_menu.show_debug = 0;
}
