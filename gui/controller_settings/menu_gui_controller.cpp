// The "Controller Settings" window: on its Buttons tab the extra item
// buttons and their item choosers, the keyboard and gamepad binding tables
// and the stick dead zone; on its Hotkeys tab every hotkey with its key; the
// "Rebind" modal, what the last rebinding moved, "Save Bindings" and "Reset
// Defaults".
#include <SDL.h>
#include <imgui.h>

#include <cstdio>
#include <cstring>

#include "gui/controller_settings/extra_item_choices.h"
#include "gui/controller_settings/rebind.h"
#include "gui/menu_gui.h"
#include "gui/menus/menu_gui_internal.h"
#include "gui/settings/menu_gui_settings.h"

namespace {

// What the last "Save Bindings" wrote, said beside the buttons for a while.
struct SaveResult {
    double at = -1.0;  // ImGui time of the click, -1 before any
    bool ok = false;
};
// Set by each save; draw_save_result shows it for SAVE_RESULT_SECONDS after the click.
SaveResult g_saved;
constexpr double SAVE_RESULT_SECONDS = 5.0;
// The Hotkeys tab is to be brought forward on the next frame.
bool g_select_hotkeys = false;

}  // namespace

// Opens the window and makes the next draw select the Hotkeys tab once; the flag is cleared on
// that frame, so the user can switch tabs afterwards.
void menu_gui_controller_show_hotkeys() {
    g_menu.show_controller = 1;
    g_select_hotkeys = true;
}

// Writes the settings to their usual path and keeps the outcome and the time for draw_save_result.
void menu_gui_controller_save_bindings() {
    g_saved.ok = menu_gui_settings_write(menu_gui_settings_path());
    g_saved.at = ImGui::GetTime();
}

namespace {

void draw_save_result() {
    // For example, saved at time 10.0: the note shows until 15.0 and is gone at 15.01.
    if (g_saved.at < 0.0 || ImGui::GetTime() - g_saved.at > SAVE_RESULT_SECONDS) return;
    const char* path = menu_gui_settings_path();
    // Only the file name goes beside the buttons and the full path goes in the tooltip; only '/'
    // is searched for, so a path with only backslashes shows whole.
    const char* slash = std::strrchr(path, '/');
    const char* name = slash ? slash + 1 : path;
    ImGui::SameLine();
    if (g_saved.ok)
        ImGui::TextColored(ImVec4(0.4f, 0.85f, 0.4f, 1.0f), "Saved to %s", name);
    else
        ImGui::TextColored(ImVec4(0.95f, 0.6f, 0.2f, 1.0f), "Could not write %s", name);
    if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", path);
}

const char* key_name(int scancode) {
    if (scancode < 0) return "---";
    const char* name = SDL_GetScancodeName(SDL_Scancode(scancode));
    return name && name[0] ? name : "???";
}

// Disabled-looking text that wraps at the window's edge.
void hint(const char* text) {
    ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyleColorVec4(ImGuiCol_TextDisabled));
    ImGui::TextWrapped("%s", text);
    ImGui::PopStyleColor();
}

void draw_rebind_modal() {
    // The popup is opened from the wait state until ImGui reports it open, so a rebinding started
    // by any button shows the modal on the next draw.
    if (menu_gui_rebind_waiting() && !ImGui::IsPopupOpen("Rebind")) ImGui::OpenPopup("Rebind");
    if (!ImGui::BeginPopupModal("Rebind", nullptr, ImGuiWindowFlags_NoMove | ImGuiWindowFlags_AlwaysAutoResize))
        return;
    // The range checks guard the name lookups; when neither target is valid or a cancel is
    // pending, no prompt is drawn and the poll below ends the wait.
    const bool button = g_rebind_btn >= 0 && g_rebind_btn < MENU_GB_BUTTONS;
    const bool hotkey = g_rebind_hotkey >= 0 && g_rebind_hotkey < HOTKEY_COUNT;
    if (button && !g_rebind_cancel_requested) {
        ImGui::Text("Press a %s for \"%s\"...", g_rebind_is_pad ? "button/axis" : "key", gb_btn_names[g_rebind_btn]);
        ImGui::TextUnformatted("(ESC to cancel, Delete to clear)");
    } else if (hotkey && !g_rebind_cancel_requested) {
        ImGui::Text("Press a key for \"%s\"...", hotkey_names[g_rebind_hotkey]);
        ImGui::TextUnformatted("Hold Ctrl, Shift or Alt with it to need them.");
        ImGui::TextUnformatted("(ESC to cancel, Delete to clear)");
    }
    // The poll runs only while the modal is drawn, and it closes the modal on the frame the
    // rebinding ends.
    if (controller_rebind_poll()) ImGui::CloseCurrentPopup();
    ImGui::EndPopup();
}

// id_format puts the visible text before "##" and the row after it, so buttons showing the same
// key stay distinct widgets: "%s##k1_%d" with "Z" and row 3 gives "Z##k1_3".
bool binding_button(const char* text, const char* id_format, int row) {
    char label[96];
    std::snprintf(label, sizeof label, id_format, text, row);
    return ImGui::Button(label, ImVec2(-1.0f, 0.0f));
}

void draw_keyboard_table() {
    if (!ImGui::BeginTable("kb_table", 4, ImGuiTableFlags_BordersInnerV | ImGuiTableFlags_SizingStretchProp)) return;
    ImGui::TableSetupColumn("Button", ImGuiTableColumnFlags_WidthFixed, menu_gui_scaled(60.0f));
    ImGui::TableSetupColumn("Key 1", ImGuiTableColumnFlags_WidthStretch);
    ImGui::TableSetupColumn("Key 2", ImGuiTableColumnFlags_WidthStretch);
    // This narrow column stays empty; the TableNextColumn at each row's end only steps into it.
    ImGui::TableSetupColumn("##clear", ImGuiTableColumnFlags_WidthFixed, menu_gui_scaled(20.0f));
    ImGui::TableHeadersRow();
    for (int row = 0; row < MENU_GB_BUTTONS; ++row) {
        ImGui::TableNextRow();
        ImGui::TableNextColumn();
        ImGui::TextUnformatted(gb_btn_names[row]);
        // Slots 0 and 1 are the two keys, and the slot digit in the ID keeps their buttons apart.
        for (int slot = 0; slot < 2; ++slot) {
            ImGui::TableNextColumn();
            if (binding_button(key_name(g_key_binds[row].key[slot]), slot ? "%s##k1_%d" : "%s##k0_%d", row))
                controller_rebind_start(row, slot, false);
        }
        ImGui::TableNextColumn();
    }
    ImGui::EndTable();
}

void draw_gamepad_table() {
    const char* connected = nullptr;
    // Only the first device that SDL reports as a game controller is named.
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        if (!SDL_IsGameController(i)) continue;
        connected = SDL_GameControllerNameForIndex(i);
        break;
    }
    if (connected)
        ImGui::TextColored(ImVec4(0.3f, 0.8f, 0.3f, 1.0f), "Connected: %s", connected);
    else
        ImGui::TextDisabled("No gamepad detected");

    if (!ImGui::BeginTable("gp_table", 5, ImGuiTableFlags_BordersInnerV | ImGuiTableFlags_SizingStretchProp)) return;
    ImGui::TableSetupColumn("Button", ImGuiTableColumnFlags_WidthFixed, menu_gui_scaled(60.0f));
    ImGui::TableSetupColumn("Pad Btn 1", ImGuiTableColumnFlags_WidthStretch);
    ImGui::TableSetupColumn("Pad Btn 2", ImGuiTableColumnFlags_WidthStretch);
    ImGui::TableSetupColumn("Axis", ImGuiTableColumnFlags_WidthStretch);
    ImGui::TableSetupColumn("##clear", ImGuiTableColumnFlags_WidthFixed, menu_gui_scaled(20.0f));
    ImGui::TableHeadersRow();
    for (int row = 0; row < MENU_GB_BUTTONS; ++row) {
        const MenuPadBind& bind = g_pad_binds[row];
        ImGui::TableNextRow();
        ImGui::TableNextColumn();
        ImGui::TextUnformatted(gb_btn_names[row]);
        for (int slot = 0; slot < 2; ++slot) {
            ImGui::TableNextColumn();
            if (binding_button(pad_button_name(bind.button[slot]), slot ? "%s##pb1_%d" : "%s##pb0_%d", row))
                controller_rebind_start(row, slot, true);
        }
        ImGui::TableNextColumn();
        // Slot 2 tells controller_rebind_start that the stick axis is being rebound.
        if (binding_button(pad_axis_label(bind.axis, bind.axis_dir), "%s##pa_%d", row))
            controller_rebind_start(row, 2, true);
        ImGui::TableNextColumn();
    }
    ImGui::EndTable();
}

// What the last rebinding moved, at the top of either tab, where it is seen.
void draw_rebind_note() {
    // An empty note draws nothing.
    if (g_rebind_note[0]) ImGui::TextColored(ImVec4(0.95f, 0.75f, 0.3f, 1.0f), "%s", g_rebind_note);
}

void draw_hotkey_table() {
    draw_rebind_note();
    hint("Click a key, then press the new one.");
    if (!ImGui::BeginTable("hotkey_table", 2, ImGuiTableFlags_BordersInnerV | ImGuiTableFlags_SizingStretchProp))
        return;
    ImGui::TableSetupColumn("Hotkey", ImGuiTableColumnFlags_WidthStretch, 1.0f);
    ImGui::TableSetupColumn("Key", ImGuiTableColumnFlags_WidthStretch, 1.0f);
    ImGui::TableHeadersRow();
    for (int row = 0; row < HOTKEY_COUNT; ++row) {
        ImGui::TableNextRow();
        ImGui::TableNextColumn();
        ImGui::AlignTextToFramePadding();
        ImGui::TextUnformatted(hotkey_names[row]);
        ImGui::TableNextColumn();
        // hotkey_label fills a buffer per hotkey, so one row's label is not overwritten by the
        // next row's.
        if (binding_button(hotkey_label(row), "%s##hk_%d", row)) controller_rebind_start_hotkey(row);
    }
    ImGui::EndTable();
    hint("Escape always closes the windows and cancels a rebinding.");
}

void draw_buttons_tab(GBContext* ctx) {
    draw_rebind_note();
    ImGui::TextUnformatted("Extra Item Buttons");
    // Checkbox needs bools, so the stored flags are copied in and written back only on a click.
    bool enabled = g_extra_items_enabled != 0, indicators = g_extra_indicators != 0;
    if (ImGui::Checkbox("Enable extra item buttons", &enabled)) g_extra_items_enabled = enabled;
    if (ImGui::Checkbox("Show button indicators", &indicators)) g_extra_indicators = indicators;
    hint("When enabled, gamepad X/Y/L/R use the item choices below.");
    extra_owned_selector(ctx, "X item", &g_extra_x_item);
    extra_owned_selector(ctx, "Y item", &g_extra_y_item);
    extra_owned_selector(ctx, "L item", &g_extra_l_item);
    extra_owned_selector(ctx, "R item", &g_extra_r_item);
    hint("Only owned, supported items are listed. Choices save automatically.");

    ImGui::Spacing();
    ImGui::Separator();
    ImGui::TextUnformatted("Keyboard Bindings");
    ImGui::Separator();
    draw_keyboard_table();

    ImGui::Spacing();
    ImGui::TextUnformatted("Gamepad Bindings");
    ImGui::Separator();
    draw_gamepad_table();

    ImGui::Spacing();
    // The slider writes g_deadzone directly, within 0.05 to 0.90.
    ImGui::SliderFloat("Stick Deadzone", &g_deadzone, 0.05f, 0.90f, "%.2f");
}

}  // namespace

// Rebuilds the choices on each call. A stored id that is not in the list previews as
// UNAVAILABLE_ITEM_TEXT but stays stored until another entry is picked.
void extra_owned_selector(GBContext* ctx, const char* label, int32_t* item) {
    ItemChoices choices;
    extra_item_choices(ctx, &choices);
    const int current = extra_item_choice_index(choices, *item);
    const char* preview = current >= 0 ? choices.entries[current].name : UNAVAILABLE_ITEM_TEXT;
    if (!ImGui::BeginCombo(label, preview)) return;
    for (int i = 0; i < choices.count; ++i) {
        const bool selected = i == current;
        // PushID(i) keeps entries with equal names distinct.
        ImGui::PushID(i);
        if (ImGui::Selectable(choices.entries[i].name, selected)) *item = choices.entries[i].id;
        if (selected) ImGui::SetItemDefaultFocus();
        ImGui::PopID();
    }
    ImGui::EndCombo();
}

void menu_gui_draw_controller(GBContext* ctx) {
    // Tall enough at first use for every keyboard binding below the tabs.
    menu_gui_first_use_window(480.0f, 484.0f);
    menu_gui_least_size(400.0f, 320.0f);
    bool open = true;
    // End is needed even when Begin returns false, and a close click seen then still hides the
    // window.
    if (!ImGui::Begin("Controller Settings", &open)) {
        ImGui::End();
        if (!open) g_menu.show_controller = 0;
        return;
    }
    // The modal is also drawn after the wait has ended while the popup is still open, so that the
    // poll closes it and EndPopup runs.
    if (menu_gui_rebind_waiting() || ImGui::IsPopupOpen("Rebind")) draw_rebind_modal();

    if (ImGui::BeginTabBar("controller_tabs")) {
        if (ImGui::BeginTabItem("Buttons")) {
            draw_buttons_tab(ctx);
            ImGui::EndTabItem();
        }
        // The flag is consumed on the frame it is read, so SetSelected applies only once.
        const ImGuiTabItemFlags select = g_select_hotkeys ? ImGuiTabItemFlags_SetSelected : 0;
        g_select_hotkeys = false;
        if (ImGui::BeginTabItem("Hotkeys", nullptr, select)) {
            draw_hotkey_table();
            ImGui::EndTabItem();
        }
        ImGui::EndTabBar();
    }
    ImGui::Spacing();
    ImGui::Separator();
    if (ImGui::Button("Save Bindings")) menu_gui_controller_save_bindings();
    ImGui::SameLine();
    if (ImGui::Button("Reset Defaults")) menu_gui_reset_input_defaults();
    draw_save_result();
    ImGui::End();
    // The title bar's close button clears show_controller after End.
    if (!open) g_menu.show_controller = 0;
}
