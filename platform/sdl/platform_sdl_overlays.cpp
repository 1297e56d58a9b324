// What the player draws over the game picture, beneath every GUI window and
// menu (ImGui's background draw list): the message of gb_platform_notify at
// the picture's top left, the frame rate and the pause, rewind or
// fast-forward indicator at its top right, and the extra-button indicators at
// its bottom right. All of it is drawn in the GUI pass only, so frame dumps,
// screenshots and slot previews (taken from the machine's own picture) never
// contain it.
#include <SDL.h>
#include <imgui.h>

#include <algorithm>
#include <cstdio>

#include "gui/menu_gui.h"
#include "platform/display/present_math.h"
#include "platform/extra_items/extra_items.h"
#include "platform/platform_sdl.h"
#include "platform/sdl/extra_hotkeys.h"
#include "platform/sdl/platform_sdl_internal.h"

namespace {

// The console's own frame rate, 4194304 / 70224 frames a second.
constexpr float CONSOLE_FPS = 59.7275f;

// The picture rectangle in GUI units (the rectangle is in output pixels).
struct GuiRect {
    float x0, y0, x1, y1;
};

GuiRect gui_rect(const PresentRect& picture) {
    const ImVec2 fb_scale = ImGui::GetIO().DisplayFramebufferScale;
    const float sx = fb_scale.x > 0.0f ? fb_scale.x : 1.0f;
    const float sy = fb_scale.y > 0.0f ? fb_scale.y : 1.0f;
    return {float(picture.x) / sx, float(picture.y) / sy, float(picture.x + picture.w) / sx,
            float(picture.y + picture.h) / sy};
}

float padding() { return ImGui::GetFontSize() * 0.45f; }
float margin() { return ImGui::GetFontSize() * 0.6f; }

// The box around a text: its size with the padding.
ImVec2 box_size(const char* text, float wrap = 0.0f) {
    const ImVec2 size = ImGui::CalcTextSize(text, nullptr, false, wrap);
    return ImVec2(size.x + 2 * padding(), size.y + 2 * padding());
}

// A text in a dark rounded box with its top-left corner at `at`. `wrap` of 0
// does not wrap.
void text_box(ImVec2 at, const char* text, float alpha, float wrap = 0.0f) {
    const float pad = padding();
    const ImVec2 size = box_size(text, wrap);
    ImDrawList* draw = ImGui::GetBackgroundDrawList();
    draw->AddRectFilled(at, ImVec2(at.x + size.x, at.y + size.y), IM_COL32(16, 16, 16, int(215 * alpha)), pad * 0.8f);
    draw->AddText(nullptr, 0.0f, ImVec2(at.x + pad, at.y + pad), IM_COL32(245, 245, 245, int(255 * alpha)), text,
                  nullptr, wrap);
}

// The message at the picture's top left; returns the corner opposite it
// (the top left when there is none).
ImVec2 draw_notice(const GuiRect& r) {
    float alpha = 0.0f;
    const char* text = platform_notice_shown(&alpha);
    const float m = margin();
    const ImVec2 at(r.x0 + m, r.y0 + m);
    const float wrap = r.x1 - r.x0 - 2.0f * (m + padding());
    if (!text || wrap < 20.0f) return at;
    text_box(at, text, alpha, wrap);
    const ImVec2 size = box_size(text, wrap);
    return ImVec2(at.x + size.x, at.y + size.y);
}

// The frame rate (when Show FPS is on and the menu bar does not show it)
// and what a held hotkey does to the game, right-aligned one under the
// other at the picture's top right; below the message when they would meet.
void draw_status(const GuiRect& r, bool fps_in_bar, ImVec2 notice_end) {
    const float framerate = ImGui::GetIO().Framerate;
    char fps[32] = "", held[48] = "";
    if (menu_gui_get_show_fps() && !fps_in_bar) std::snprintf(fps, sizeof fps, "%.1f FPS", double(framerate));
    const float m = margin();
    // The speed the game reaches, not the one asked for; the words go where
    // the picture is too small for them.
    const double speed = double(framerate / CONSOLE_FPS * 100.0f);
    if (gb_platform_paused()) {
        // The title says so too, but not in fullscreen.
        std::snprintf(held, sizeof held, "|| Paused");
    } else if (platform_rewinding()) {
        std::snprintf(held, sizeof held, "<< Rewind");
    } else if (platform_fast_forwarding()) {
        std::snprintf(held, sizeof held, ">> Fast-forward %.0f%%", speed);
        if (box_size(held).x > r.x1 - r.x0 - 2 * m) std::snprintf(held, sizeof held, ">> %.0f%%", speed);
    }

    const float width = std::max(fps[0] ? box_size(fps).x : 0.0f, held[0] ? box_size(held).x : 0.0f);
    float y = r.y0 + m;
    if (r.x1 - m - width < notice_end.x + m) y = std::max(y, notice_end.y + m * 0.5f);
    for (const char* text : {fps, held}) {
        if (!text[0]) continue;
        const ImVec2 size = box_size(text);
        text_box(ImVec2(r.x1 - m - size.x, y), text, 1.0f);
        y += size.y + m * 0.5f;
    }
}

void draw_extra_indicators(const GuiRect& r) {
    if (!menu_gui_extra_indicators_enabled()) return;
    const ExtraButtonState* states;
    bool (*usable)(int);
    if (quarnel_ages_test::enabled_for(g_ctx)) {
        states = quarnel_ages_test::button_states();
        usable = quarnel_ages_test::usable_item;
    } else if (quarnel_sword_test::enabled_for(g_ctx)) {
        states = quarnel_sword_test::button_states();
        usable = quarnel_sword_test::usable_item;
    } else {
        return;
    }
    ImDrawList* draw = ImGui::GetBackgroundDrawList();
    static const char* const LABELS[4] = {"X", "Y", "L", "R"};
    for (int i = 0; i < 4; ++i) {
        const ImVec2 p0(r.x1 - 120.0f + 30.0f * float(i), r.y1 - 30.0f);
        const ImVec2 p1(p0.x + 24.0f, p0.y + 24.0f);
        ImU32 fill = IM_COL32(55, 60, 65, 225);
        if (states[i].held && usable(states[i].item))
            fill = states[i].active ? IM_COL32(28, 160, 85, 245) : IM_COL32(195, 125, 20, 245);
        draw->AddRectFilled(p0, p1, fill, 5.0f);
        draw->AddRect(p0, p1, IM_COL32(230, 235, 240, 255), 5.0f, 0, 1.0f);
        const ImVec2 label = ImGui::CalcTextSize(LABELS[i]);
        draw->AddText(ImVec2(p0.x + (24.0f - label.x) * 0.5f, p0.y + (24.0f - label.y) * 0.5f), IM_COL32_WHITE,
                      LABELS[i]);
    }
}

}  // namespace

void platform_draw_overlays(const PresentRect& picture, bool fps_in_bar) {
    const GuiRect r = gui_rect(picture);
    draw_extra_indicators(r);
    draw_status(r, fps_in_bar, draw_notice(r));
}
