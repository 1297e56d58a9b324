// The GUI's look: a dark theme with green accents and soft corners.
#include <imgui.h>

#include "gui/menus/menu_gui_internal.h"

namespace {
// One theme entry: the colour slot to write in the style's Colors array and the RGBA value it
// gets.
struct StyleColour {
    ImGuiCol id;
    ImVec4 value;
};

// The selected tab's colour slot was renamed in 1.90.9.
#if IMGUI_VERSION_NUM >= 19090
constexpr ImGuiCol TAB_SELECTED = ImGuiCol_TabSelected;
#else
constexpr ImGuiCol TAB_SELECTED = ImGuiCol_TabActive;
#endif

// Written over the dark preset in array order, so a slot listed twice keeps its later value and
// any slot not listed keeps the dark preset's colour.
const StyleColour STYLE_COLOURS[] = {
    {ImGuiCol_Text, {0.95f, 0.95f, 0.95f, 1.00f}},
    {ImGuiCol_TextDisabled, {0.50f, 0.50f, 0.50f, 1.00f}},
    // Opaque: the game does not show through text and tables.
    {ImGuiCol_WindowBg, {0.10f, 0.10f, 0.10f, 1.00f}},
    {ImGuiCol_PopupBg, {0.08f, 0.08f, 0.08f, 1.00f}},
    {ImGuiCol_Border, {0.30f, 0.30f, 0.30f, 0.50f}},
    // Frames (unchecked checkboxes, slider tracks, fields) stand out from
    // the window.
    {ImGuiCol_FrameBg, {0.25f, 0.25f, 0.25f, 1.00f}},
    {ImGuiCol_FrameBgHovered, {0.32f, 0.32f, 0.32f, 1.00f}},
    {ImGuiCol_FrameBgActive, {0.38f, 0.38f, 0.38f, 1.00f}},
    {ImGuiCol_TitleBg, {0.10f, 0.10f, 0.10f, 1.00f}},
    {ImGuiCol_TitleBgActive, {0.15f, 0.40f, 0.15f, 1.00f}},
    {ImGuiCol_MenuBarBg, {0.14f, 0.14f, 0.14f, 1.00f}},
    {ImGuiCol_ScrollbarBg, {0.10f, 0.10f, 0.10f, 0.50f}},
    {ImGuiCol_ScrollbarGrab, {0.30f, 0.30f, 0.30f, 1.00f}},
    {ImGuiCol_ScrollbarGrabHovered, {0.40f, 0.40f, 0.40f, 1.00f}},
    {ImGuiCol_ScrollbarGrabActive, {0.50f, 0.50f, 0.50f, 1.00f}},
    {ImGuiCol_CheckMark, {0.30f, 0.80f, 0.30f, 1.00f}},
    {ImGuiCol_SliderGrab, {0.30f, 0.70f, 0.30f, 1.00f}},
    {ImGuiCol_SliderGrabActive, {0.35f, 0.80f, 0.35f, 1.00f}},
    {ImGuiCol_Button, {0.20f, 0.55f, 0.20f, 0.65f}},
    {ImGuiCol_ButtonHovered, {0.25f, 0.65f, 0.25f, 0.80f}},
    {ImGuiCol_ButtonActive, {0.30f, 0.75f, 0.30f, 1.00f}},
    {ImGuiCol_Header, {0.20f, 0.55f, 0.20f, 0.80f}},
    {ImGuiCol_HeaderHovered, {0.25f, 0.65f, 0.25f, 0.80f}},
    {ImGuiCol_HeaderActive, {0.30f, 0.75f, 0.30f, 1.00f}},
    {ImGuiCol_Separator, {0.30f, 0.30f, 0.30f, 0.50f}},
    {ImGuiCol_TabHovered, {0.25f, 0.60f, 0.25f, 0.80f}},
    {ImGuiCol_Tab, {0.15f, 0.15f, 0.15f, 1.00f}},
    {TAB_SELECTED, {0.20f, 0.55f, 0.20f, 1.00f}},
};
} // namespace

// Scales the look to a font of this many pixels against the library's 13-pixel default; for
// example 26 pixels gives a scale of 2.
void menu_gui_style_for_text(int pixels) { menu_gui_apply_style(float(pixels) / 13.0f); }

void menu_gui_apply_style(float scale) {
    ImGuiStyle& style = ImGui::GetStyle();
#if IMGUI_VERSION_NUM >= 19200
    // Kept aside here because the reset below would return it to its default; it is put back after
    // scaling.
    const float font_size = style.FontSizeBase;  // set with the font, not part of the look
#endif
    // Starting from a fresh default style keeps repeated calls from compounding, since
    // ScaleAllSizes multiplies whatever sizes the style already holds.
    style = ImGuiStyle();
    ImGui::StyleColorsDark(&style);
    style.WindowPadding = ImVec2(8.0f, 8.0f);
    style.WindowRounding = 6.0f;
    style.WindowBorderSize = 1.0f;
    style.FramePadding = ImVec2(6.0f, 3.0f);
    style.FrameRounding = 4.0f;
    style.ItemSpacing = ImVec2(6.0f, 4.0f);
    style.ScrollbarRounding = 4.0f;
    style.GrabRounding = 4.0f;
    style.TabRounding = 4.0f;
    for (const StyleColour& c : STYLE_COLOURS) style.Colors[c.id] = c.value;
    // Runs after the paddings and roundings are set, so those fixed values grow with the scale as
    // well; colours are not touched by it.
    style.ScaleAllSizes(scale);
#if IMGUI_VERSION_NUM >= 19200
    style.FontSizeBase = font_size;
#endif
}
