// The main menu bar: File, Config, Graphics, Sound, Tools, Controller and
// Help, and the FPS text at its right end. Shortcut texts are only shown;
// the keys themselves are handled by the platform's event loop.
#include <cfloat>
#include <cstdio>

#include <imgui.h>
#include <imgui_internal.h>

#include "core/vexl.h"
#include "gui/asset_viewer/asset_viewer.h"
#include "gui/controller_settings/rebind.h"
#include "gui/editors/ages_editor.h"
#include "gui/editors/seasons_editor.h"
#include "gui/games/game_rom.h"
#include "gui/menu_gui.h"
#include "gui/menus/menu_gui_internal.h"
#include "gui/settings/menu_gui_settings.h"
#include "gui/settings/remembered_places.h"
#include "platform/platform_sdl.h"
#include "platform/snapshot/snapshot_slots.h"

namespace {

// A menu no taller than the room below the bar: Dear ImGui then opens it
// below its title, and a long one scrolls, where one that did not fit would
// be moved up over the bar and its title (at the small window scales).
bool begin_menu(const char* title) {
    const ImGuiStyle& style = ImGui::GetStyle();
    const float room = ImGui::GetIO().DisplaySize.y - ImGui::GetFrameHeight() - 2.0f * style.DisplaySafeAreaPadding.y;
    ImGui::SetNextWindowSizeConstraints(ImVec2(0.0f, 0.0f), ImVec2(FLT_MAX, room > 1.0f ? room : 1.0f));
    return ImGui::BeginMenu(title);
}

// The widths sub-menus had when last shown, by their ImGui id: where one
// opens depends on its width, known only once it has been drawn.
struct SubMenuWidth {
    ImGuiID id;
    float width;
};
SubMenuWidth g_sub_menu_widths[16] = {};

float& remembered_width(ImGuiID id) {
    for (SubMenuWidth& entry : g_sub_menu_widths)
        if (entry.id == id || entry.id == 0) {
            entry.id = id;
            return entry.width;
        }
    static float spare = 0.0f;
    return spare;
}

// A menu inside a menu, opened beside its item. Dear ImGui puts it right of
// its parent, else left of it, and where neither fits (the small window
// scales) over the parent and its item. There it is moved onto the parent's
// right part instead, which holds only the shortcuts and arrows, as far as
// the window's right edge allows and never over the item's own title: the
// library's overlap of the two menus (the inner item spacing) is widened for
// the one call that places it.
bool begin_sub_menu(const char* title) {
    const ImGuiStyle& style = ImGui::GetStyle();
    const ImGuiWindow* parent = ImGui::GetCurrentWindow();
    float& width = remembered_width(ImGui::GetID(title));
    const float parent_right = parent->Pos.x + parent->Size.x - parent->ScrollbarSizes.x;
    const float title_end =
        ImGui::GetCursorScreenPos().x + ImGui::CalcTextSize(title, nullptr, true).x + style.ItemInnerSpacing.x;
    // One pixel short of the edge: the library's test of the room is exact.
    const float left = ImGui::GetIO().DisplaySize.x - style.DisplaySafeAreaPadding.x - width - 1.0f;
    float overlap = style.ItemInnerSpacing.x;
    if (width > 0.0f && parent_right - overlap > left && left >= title_end) overlap = parent_right - left;
    ImGui::PushStyleVar(ImGuiStyleVar_ItemInnerSpacing, ImVec2(overlap, style.ItemInnerSpacing.y));
    const bool open = begin_menu(title);
    ImGui::PopStyleVar();
    if (open) width = ImGui::GetWindowWidth();
    return open;
}

// One radio-style submenu: the item whose value equals *value is ticked;
// choosing an item stores its value. A hint, when given, follows as a
// disabled line. True when the value changed.
bool choice_menu(const char* title, const char* const* labels, int count, int32_t* value,
                 const char* hint = nullptr) {
    if (!begin_sub_menu(title)) return false;
    const int32_t before = *value;
    for (int i = 0; i < count; ++i) {
        if (ImGui::MenuItem(labels[i], nullptr, *value == i)) *value = i;
    }
    if (hint) {
        ImGui::Separator();
        ImGui::TextDisabled("%s", hint);
    }
    ImGui::EndMenu();
    return *value != before;
}

void draw_file_menu() {
    if (!begin_menu("File")) return;
    if (ImGui::MenuItem("Open ROM...", "Ctrl+O")) menu_gui_show_open_rom();
    if (ImGui::MenuItem("Open Saves Folder")) menu_gui_open_saves_folder();
    ImGui::Separator();
    if (ImGui::MenuItem("Autosaves...")) show_autosaves = 1;
    if (ImGui::MenuItem("Save Slots...")) show_save_slots = 1;
    ImGui::Text("Selected slot: %d", gb_slots_selected());
    if (ImGui::MenuItem("Save State", hotkey_label(HOTKEY_SAVE_STATE))) g_menu.save_state_request = 1;
    if (ImGui::MenuItem("Load State", hotkey_label(HOTKEY_LOAD_STATE))) g_menu.load_state_request = 1;
    if (ImGui::MenuItem("Screenshot", hotkey_label(HOTKEY_SCREENSHOT))) g_screenshot_request = 1;
    ImGui::Separator();
    if (ImGui::MenuItem("Reset", hotkey_label(HOTKEY_RESET))) menu_gui_ask_reset();
    ImGui::Separator();
    if (ImGui::MenuItem("Quit", hotkey_label(HOTKEY_QUIT))) menu_gui_request_quit();
    ImGui::EndMenu();
}

// Pause, frame advance and pausing on focus loss, at the top of Config.
void draw_pause_items() {
    if (ImGui::MenuItem("Pause", hotkey_label(HOTKEY_PAUSE), gb_platform_paused())) gb_platform_toggle_pause();
    if (ImGui::MenuItem("Frame Advance", hotkey_label(HOTKEY_FRAME_ADVANCE))) gb_platform_frame_advance();
    // Not fingerprinted: written when it changes.
    if (menu_gui_toggle_item("Pause When Inactive", nullptr, &g_pause_on_focus_loss)) menu_gui_save_bindings();
    if (menu_gui_toggle_item("Ask Before Reset", nullptr, &g_confirm_reset)) menu_gui_save_bindings();
    ImGui::Separator();
}

void draw_config_menu() {
    if (!begin_menu("Config")) return;
    draw_pause_items();
    draw_autosave_interval();
    if (ImGui::MenuItem("View Autosaves...")) show_autosaves = 1;
    menu_gui_toggle_item("Show FPS", nullptr, &g_menu.show_fps);
    ImGui::Separator();

    // The typed speed applies only on Enter, clamped to what the pacing
    // code supports.
    int speed = g_menu.speed_percent;
    ImGui::SetNextItemWidth(130.0f);
    if (ImGui::InputInt("Game speed (%)", &speed, 0, 0, ImGuiInputTextFlags_EnterReturnsTrue)) {
        g_menu.speed_percent = speed < 10 ? 10 : speed > 500 ? 500 : speed;
    }
    ImGui::TextDisabled("Slow down or speed up: 10-500%%. Press Enter.");
    ImGui::TextDisabled("25%% quarter | 50%% half | 100%% normal");
    ImGui::TextDisabled("200%% double | 500%% five times");
    if (ImGui::MenuItem("Reset to Normal (100%)")) g_menu.speed_percent = 100;
    // Held keys: the item only shows the key. The rewind choice is not one
    // of the fingerprinted settings, so it is written when it changes.
    char held[64];
    std::snprintf(held, sizeof held, "hold %s", hotkey_label(HOTKEY_FAST_FORWARD));
    ImGui::MenuItem("Fast-forward", held, false, false);
    std::snprintf(held, sizeof held, "hold %s", hotkey_label(HOTKEY_REWIND));
    if (menu_gui_toggle_item("Rewind", held, &g_rewind_enabled)) menu_gui_save_bindings();
    // Neither is fingerprinted either: written when chosen.
    static const char* const RUN_AHEAD[] = {"Off", "1 frame", "2 frames"};
    if (choice_menu("Run-ahead", RUN_AHEAD, 3, &g_run_ahead_frames,
                    "Shows each picture 1 or 2 frames early.\nOff while rewinding, fast, or paused."))
        menu_gui_save_bindings();
    static const char* const AUDIO_LATENCY[] = {"Normal", "Low"};
    if (choice_menu("Audio latency", AUDIO_LATENCY, 2, &g_audio_latency,
                    "Normal: about 70 ms to the speaker.\nLow: about 40 ms; may crackle\non a busy machine."))
        menu_gui_save_bindings();
    static const char* const CONSOLES[] = {"Game Boy Color", "Game Boy Advance"};
    if (choice_menu("Console", CONSOLES, 2, &g_console, "Takes effect on the next reset\n(File > Reset)."))
        menu_gui_save_bindings();
    ImGui::Separator();
    menu_gui_toggle_item("Debug Window", hotkey_label(HOTKEY_DEBUG), &g_menu.show_debug);
    ImGui::EndMenu();
}

void draw_graphics_menu() {
    if (!begin_menu("Graphics")) return;
    if (ImGui::MenuItem("Fullscreen", hotkey_label(HOTKEY_FULLSCREEN), gb_fullscreen_active() != 0))
        gb_fullscreen_toggle();
    ImGui::Separator();

    if (begin_sub_menu("Window Scale")) {
        // Only scales whose window fits the screen: a larger one would put
        // the bar out of reach.
        const int largest = gb_platform_max_scale();
        for (int n = 1; n <= largest; ++n) {
            char label[48];
            std::snprintf(label, sizeof label, "%dx (%dx%d)", n, n * 160, n * 144);
            if (ImGui::MenuItem(label, nullptr, g_menu.scale == n)) g_menu.scale = n;
        }
        ImGui::EndMenu();
    }
    if (menu_gui_toggle_item("Integer scaling in fullscreen", nullptr, &g_integer_scaling)) menu_gui_save_bindings();
    menu_gui_toggle_item("V-Sync", nullptr, &g_menu.vsync);
    ImGui::Separator();

    static const char* const FILTERS[] = {"Nearest (sharp)", "Bilinear (smooth)", "Scale2x (soft edges)"};
    choice_menu("Texture Filter", FILTERS, 3, &g_menu.filter);

    if (begin_sub_menu("Game Boy LCD")) {
        static const char* const LCD_MODES[] = {"Off", "Light LCD", "Strong LCD"};
        for (int i = 0; i < 3; ++i) {
            if (ImGui::MenuItem(LCD_MODES[i], nullptr, g_lcd_mode == i)) g_lcd_mode = i;
        }
        ImGui::Separator();
        ImGui::TextDisabled("Best at window scale\n3x or larger");
        ImGui::EndMenu();
    }
    menu_gui_toggle_item("Scanlines", nullptr, &g_menu.scanlines);

    static const char* const PALETTES[] = {"Original (CGB Color)", "Classic Green (DMG)", "Black & White (Pocket)",
                                           "Amber (Plasma)"};
    choice_menu("Color Palette", PALETTES, 4, &g_menu.palette);
    // Not one of the fingerprinted settings: written when it changes.
    static const char* const TEXT_SIZES[TEXT_SIZE_CHOICES] = {"Automatic (by window)", "Small", "Medium",
                                                              "Large", "Extra Large"};
    const int32_t text_size = g_text_size;
    choice_menu("Text Size", TEXT_SIZES, TEXT_SIZE_CHOICES, &g_text_size);
    if (g_text_size != text_size) menu_gui_save_bindings();
    ImGui::EndMenu();
}

void draw_sound_menu() {
    if (!begin_menu("Sound")) return;
    ImGui::SliderInt("Volume", &g_menu.volume, 0, 100, "%d%%");
    menu_gui_toggle_item("Mute", nullptr, &g_menu.mute);
    ImGui::Separator();
    static const char* const CHANNELS[4] = {"CH1 - Pulse A", "CH2 - Pulse B", "CH3 - Wave", "CH4 - Noise"};
    for (int i = 0; i < 4; ++i) menu_gui_toggle_item(CHANNELS[i], nullptr, &g_menu.channels[i]);
    ImGui::EndMenu();
}

void draw_tools_menu(GBContext* ctx) {
    if (!begin_menu("Tools")) return;
    if (ImGui::MenuItem("Linked Game...")) {
        show_linked_menu = !show_linked_menu;
        show_seasons_editor = false;
        show_ages_editor = false;
    }
    if (ages_editor::supported_rom(ctx) && ImGui::MenuItem("Ages Item Editor...")) {
        show_ages_editor = !show_ages_editor;
        show_linked_menu = false;
        show_seasons_editor = false;
        ages_ui_draft_ready = false;
    }
    if (seasons_editor::supported_rom(ctx) && ImGui::MenuItem("Seasons Item Editor...")) {
        show_seasons_editor = !show_seasons_editor;
        show_linked_menu = false;
        show_ages_editor = false;
        editor_draft_ready = false;
    }
    if (ImGui::MenuItem("Asset Viewer", nullptr, asset_viewer_is_visible())) {
        asset_viewer_set_visible(!asset_viewer_is_visible());
    }
    ImGui::EndMenu();
}

constexpr const char* BAR_TITLES[] = {"File", "Config", "Graphics", "Sound", "Tools", "Controller", "Help"};

// Whether this frame's bar showed the frame rate; when it did not, the
// platform shows it over the picture.
bool g_bar_showed_fps = false;

// Right-aligned, and left out when the window is too narrow to show it
// beside the titles.
void draw_fps() {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f FPS", static_cast<double>(ImGui::GetIO().Framerate));
    const float x = ImGui::GetWindowWidth() - ImGui::CalcTextSize(text).x - 10.0f;
    if (x < ImGui::GetCursorPosX() + ImGui::GetStyle().ItemSpacing.x) return;
    ImGui::SetCursorPosX(x);
    ImGui::TextDisabled("%s", text);
    g_bar_showed_fps = true;
}

} // namespace

bool menu_gui_toggle_item(const char* label, const char* shortcut, uint8_t* flag) {
    if (!ImGui::MenuItem(label, shortcut, *flag != 0)) return false;
    *flag = !*flag;
    return true;
}

float menu_gui_bar_min_width() {
    const ImGuiStyle& style = ImGui::GetStyle();
    // A menu title takes its label and the item spacing on both sides.
    float width = 2.0f * style.FramePadding.x;
    for (const char* title : BAR_TITLES) width += ImGui::CalcTextSize(title).x + 2.0f * style.ItemSpacing.x;
    return width;
}

bool menu_gui_bar_showed_fps() { return g_menu_bar_visible && g_bar_showed_fps; }

void menu_gui_draw_main_bar(GBContext* ctx) {
    g_bar_showed_fps = false;
    if (!ImGui::BeginMainMenuBar()) return;
    draw_file_menu();
    draw_config_menu();
    draw_graphics_menu();
    draw_sound_menu();
    draw_tools_menu(ctx);
    if (begin_menu("Controller")) {
        menu_gui_toggle_item("Controller Settings", nullptr, &g_menu.show_controller);
        ImGui::EndMenu();
    }
    if (begin_menu("Help")) {
        menu_gui_toggle_item("About", nullptr, &g_menu.show_about);
        menu_gui_toggle_item("Hotkeys", nullptr, &show_hotkeys);
        ImGui::EndMenu();
    }
    if (g_menu.show_fps) draw_fps();
    ImGui::EndMainMenuBar();
}
