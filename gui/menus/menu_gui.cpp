// GUI start-up and the per-frame order of everything the GUI draws.
#include "gui/menu_gui.h"

#include <SDL.h>
#include <imgui.h>
#include <imgui_internal.h>

#include "core/vexl.h"
#include "gui/asset_viewer/asset_viewer.h"
#include "gui/debug/debug_window.h"
#include "gui/editors/editor_windows.h"
#include "gui/linked/linked_window.h"
#include "gui/open_rom/open_rom_window.h"
#include "gui/menus/menu_gui_internal.h"
#include "gui/settings/menu_gui_settings.h"
#include "platform/platform_sdl.h"

void menu_gui_init() {
    menu_gui_apply_style();
    // No ini file of the library's own: the tool windows' places are kept
    // with the other settings.
    ImGui::GetIO().IniFilename = nullptr;

    // The settings file lives with the other side files (beside a portable
    // executable, or in the per-user folder).
    char dir[512];
    menu_gui_settings_set_dir(gb_platform_side_file_path(dir, sizeof dir, "") ? dir : nullptr);
    menu_gui_load_bindings();
    menu_gui_restore_window_places();
}

// Escape was pressed while a menu or another pop-up was open.
static bool g_close_menus = false;

bool menu_gui_close_menus() {
    ImGuiContext* gui = ImGui::GetCurrentContext();
    if (!gui) return false;
    // A modal question stays until it is answered or its window closes.
    for (const ImGuiPopupData& popup : gui->OpenPopupStack) {
        if (popup.Window && (popup.Window->Flags & ImGuiWindowFlags_Modal)) continue;
        g_close_menus = true;
        return true;
    }
    return false;
}

void menu_gui_draw(GBContext* ctx) {
    if (g_close_menus) ImGui::ClosePopupsExceptModals();
    g_close_menus = false;
    menu_gui_fit_windows();
    // Without a game the start screen fills the window, beneath everything else.
    if (!ctx) open_rom_draw_start_screen();
    if (g_menu_bar_visible) menu_gui_draw_main_bar(ctx);
    menu_gui_draw_autosaves(ctx);
    if (show_save_slots) menu_gui_draw_save_slots();
    if (show_seasons_editor) draw_seasons_editor(ctx);
    if (show_ages_editor) draw_ages_editor(ctx);
    if (g_menu.show_debug) menu_gui_draw_debug(ctx);
    if (show_linked_menu) draw_linked_menu(ctx);

    // The About window stays drawn while the bar is hidden, as do all
    // windows opened from it.
    if (g_menu.show_about) menu_gui_draw_about();
    if (g_menu.show_controller) menu_gui_draw_controller(ctx);
    if (show_hotkeys) menu_gui_draw_hotkeys();
    menu_gui_draw_reset_question();
    asset_viewer_draw(ctx);
    open_rom_draw_browser();
    menu_gui_draw_saves_folder();
    if (ctx && ctx->crashed) menu_gui_draw_crash_notice();

    menu_gui_track_window_places();
    menu_gui_settings_frame_end();
}
