// Short messages over the picture: what became of a save, a load or a reset
// the player asked for, shown for a few seconds while the menu bar is hidden
// as much as while it shows. They are drawn in the GUI pass only, so frame
// dumps, screenshots and slot previews (all taken from the machine's own
// picture) never contain them.
#include <SDL.h>
#include <imgui.h>

#include <cstdio>

#include "platform/platform_sdl.h"
#include "platform/sdl/platform_sdl_internal.h"
#include "platform/display/present_math.h"

namespace {

constexpr uint32_t SHOW_MS = 3000;
constexpr uint32_t FADE_MS = 500;

char g_notice[192] = "";
uint32_t g_notice_since = 0;

}  // namespace

void gb_platform_notify(const char* text) {
    if (!text || !*text) return;
    std::snprintf(g_notice, sizeof g_notice, "%s", text);
    g_notice_since = SDL_GetTicks();
}

const char* gb_platform_notice() {
    if (!g_notice[0]) return nullptr;
    if (SDL_GetTicks() - g_notice_since >= SHOW_MS) {
        g_notice[0] = '\0';
        return nullptr;
    }
    return g_notice;
}

void platform_draw_notice(const PresentRect& picture) {
    const char* text = gb_platform_notice();
    if (!text) return;
    const uint32_t left = SHOW_MS - (SDL_GetTicks() - g_notice_since);
    const float alpha = left < FADE_MS ? float(left) / float(FADE_MS) : 1.0f;

    // The picture rectangle is in output pixels; the GUI draws in window units.
    const ImVec2 fb_scale = ImGui::GetIO().DisplayFramebufferScale;
    const float sx = fb_scale.x > 0.0f ? fb_scale.x : 1.0f;
    const float sy = fb_scale.y > 0.0f ? fb_scale.y : 1.0f;
    const float pad = 6.0f, margin = 8.0f;
    const float x0 = float(picture.x) / sx + margin, y0 = float(picture.y) / sy + margin;
    const float wrap = float(picture.w) / sx - 2.0f * (margin + pad);
    if (wrap < 20.0f) return;
    const ImVec2 size = ImGui::CalcTextSize(text, nullptr, false, wrap);
    ImDrawList* draw = ImGui::GetForegroundDrawList();
    draw->AddRectFilled(ImVec2(x0, y0), ImVec2(x0 + size.x + 2 * pad, y0 + size.y + 2 * pad),
                        IM_COL32(16, 16, 16, int(215 * alpha)), 5.0f);
    draw->AddText(nullptr, 0.0f, ImVec2(x0 + pad, y0 + pad), IM_COL32(245, 245, 245, int(255 * alpha)), text,
                  nullptr, wrap);
}
