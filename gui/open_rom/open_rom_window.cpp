// The start screen and the Open ROM browser, drawn with Dear ImGui. The
// browser lists one folder at a time (read again only when the folder
// changes) and starts in the folder of the last ROM opened.
#include "gui/open_rom/open_rom_window.h"

#include <imgui.h>

#include <cstdio>
#include <string>
#include <vector>

#include "gui/menu_gui.h"
#include "gui/menus/menu_gui_internal.h"
#include "gui/open_rom/rom_folder.h"
#include "gui/settings/menu_gui_settings.h"
#include "gui/settings/remembered_places.h"

namespace {

const ImVec4 REFUSAL_COLOUR{1.0f, 0.45f, 0.4f, 1.0f};
constexpr size_t PATH_FIELD_SIZE = 1024;

bool g_browser_open = false;
// The path field takes the keys when the browser opens.
bool g_focus_path = false;
FolderListing g_listing;
std::string g_selected;  // a file name in g_listing.folder, or ""
char g_path_field[PATH_FIELD_SIZE] = "";
std::string g_browser_error;  // a typed path that names nothing
std::string g_open_request;   // the file waiting for the caller's check
std::string g_refusal;        // why the last chosen file was not opened

void set_path_field(const std::string& text) { std::snprintf(g_path_field, sizeof g_path_field, "%s", text.c_str()); }

void go_to_folder(const std::string& folder) {
    g_listing = list_folder(folder);
    g_selected.clear();
    g_browser_error.clear();
    set_path_field(g_listing.folder);
}

// Named keys became ImGuiKey values of their own in 1.87.
bool enter_pressed() {
#if IMGUI_VERSION_NUM >= 18700
    return ImGui::IsKeyPressed(ImGuiKey_Enter, false) || ImGui::IsKeyPressed(ImGuiKey_KeypadEnter, false);
#else
    return ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter), false) ||
           ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_KeyPadEnter), false);
#endif
}

bool escape_pressed() {
#if IMGUI_VERSION_NUM >= 18700
    return ImGui::IsKeyPressed(ImGuiKey_Escape, false);
#else
    return ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape), false);
#endif
}

// A key hint beside the item before it, left out where the line has no room.
void hint_beside(const char* hint) {
    ImGui::SameLine();
    if (ImGui::GetContentRegionAvail().x >= ImGui::CalcTextSize(hint).x) {
        ImGui::TextDisabled("%s", hint);
    } else {
        ImGui::NewLine();
    }
}

// The file part of a path, for the recent list.
std::string file_name(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

void draw_refusal() {
    if (g_refusal.empty()) return;
    ImGui::PushStyleColor(ImGuiCol_Text, REFUSAL_COLOUR);
    ImGui::TextWrapped("%s", g_refusal.c_str());
    ImGui::PopStyleColor();
}

// The typed path: Enter goes to a folder or opens a file.
void draw_path_field() {
    ImGui::SetNextItemWidth(-1.0f);
    if (g_focus_path) ImGui::SetKeyboardFocusHere();
    g_focus_path = false;
    if (!ImGui::InputText("##path", g_path_field, sizeof g_path_field,
                          ImGuiInputTextFlags_EnterReturnsTrue | ImGuiInputTextFlags_AutoSelectAll)) return;
    std::string resolved;
    switch (resolve_typed_path(g_path_field, &resolved)) {
    case TypedPath::folder:
        go_to_folder(resolved);
        ImGui::SetKeyboardFocusHere(-1);  // the field keeps the keys for the next name
        break;
    case TypedPath::file: menu_gui_request_open(resolved.c_str()); break;
    case TypedPath::missing: g_browser_error = "There is no file or folder " + resolved + "."; break;
    }
}

void draw_entries() {
    const float footer = ImGui::GetFrameHeightWithSpacing() * 1.2f;
    ImGui::BeginChild("Files", ImVec2(0.0f, -footer), true);
    if (!g_listing.error.empty()) ImGui::TextWrapped("%s", g_listing.error.c_str());
    std::string go_to, open;
    for (const FolderEntry& e : g_listing.entries) {
        const std::string label = e.is_folder ? e.name + "/" : e.name;
        if (!e.is_folder && !e.is_rom) ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyle().Colors[ImGuiCol_TextDisabled]);
        const bool chosen = ImGui::Selectable(label.c_str(), !e.is_folder && e.name == g_selected,
                                              ImGuiSelectableFlags_AllowDoubleClick);
        if (!e.is_folder && !e.is_rom) ImGui::PopStyleColor();
        if (!chosen) continue;
        if (e.is_folder) {
            go_to = folder_join(g_listing.folder, e.name);
        } else {
            g_selected = e.name;
            set_path_field(folder_join(g_listing.folder, e.name));
            if (ImGui::IsMouseDoubleClicked(0)) open = g_path_field;
        }
    }
    ImGui::EndChild();
    if (!go_to.empty()) go_to_folder(go_to);
    if (!open.empty()) menu_gui_request_open(open.c_str());
}

} // namespace

// --- The requests the caller answers ---------------------------------------------

void menu_gui_show_open_rom() {
    if (g_browser_open) return;
    g_browser_open = g_focus_path = true;
    std::string folder;
    const bool known = !g_last_rom_folder.empty() && resolve_typed_path(g_last_rom_folder, &folder) == TypedPath::folder;
    go_to_folder(known ? folder : home_folder());
}

void menu_gui_request_open(const char* path) {
    if (path && *path) g_open_request = path;
}

const char* menu_gui_open_request() { return g_open_request.empty() ? nullptr : g_open_request.c_str(); }

void menu_gui_open_refused(const char* why) {
    g_open_request.clear();
    g_refusal = why ? why : "";
}

void menu_gui_open_accepted(const char* path) {
    g_open_request.clear();
    g_refusal.clear();
    g_browser_open = false;
    recent_roms_add(g_recent_roms, path);
    g_last_rom_folder = folder_of_file(path);
    menu_gui_save_bindings();
}

const char* menu_gui_open_refusal() { return g_refusal.empty() ? nullptr : g_refusal.c_str(); }

// --- Drawing -------------------------------------------------------------------------

void open_rom_draw_start_screen() {
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    const float top = g_menu_bar_visible ? ImGui::GetFrameHeight() : 0.0f;
    ImGui::SetNextWindowPos(ImVec2(viewport->Pos.x, viewport->Pos.y + top));
    ImGui::SetNextWindowSize(ImVec2(viewport->Size.x, viewport->Size.y - top));
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                   ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus;
    if (ImGui::Begin("Start", nullptr, flags)) {
        ImGui::TextUnformatted("Oracle of Seasons");
        ImGui::TextWrapped("Plays your own copy of the USA release of Oracle of Seasons.");
        ImGui::Separator();
        const std::vector<std::string> recent = recent_roms_existing(g_recent_roms, rom_file_exists);
        if (!recent.empty()) {
            const std::string play = "Play " + file_name(recent[0]);
            // Enter plays the last game while nothing else takes the keys.
            const bool by_key = enter_pressed() && !ImGui::GetIO().WantTextInput && !g_browser_open;
            if (ImGui::Button(play.c_str()) || by_key) menu_gui_request_open(recent[0].c_str());
            hint_beside("(Enter)");
        }
        if (ImGui::Button("Open ROM...")) menu_gui_show_open_rom();
        hint_beside("(Ctrl+O)");
        ImGui::TextWrapped("Or drop a ROM file onto this window.");
        draw_refusal();
        if (!recent.empty()) {
            ImGui::Spacing();
            ImGui::TextUnformatted("Recent files");
        }
        for (const std::string& path : recent) {
            if (ImGui::Selectable(file_name(path).c_str())) menu_gui_request_open(path.c_str());
            if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", path.c_str());
        }
    }
    ImGui::End();
}

void open_rom_draw_browser() {
    if (!g_browser_open) return;
    // Where the room is smaller than the browser's first-use size (the small
    // window scales) it fills the room but a thin margin, so its list keeps
    // some rows.
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    const float top = menu_gui_bar_visible() ? ImGui::GetFrameHeight() : 0.0f;
    const bool fill = display.x < menu_gui_scaled(520.0f) || display.y - top < menu_gui_scaled(420.0f);
    if (fill) {
        const float margin = 4.0f;
        ImGui::SetNextWindowPos(ImVec2(margin, top + margin));
        ImGui::SetNextWindowSize(ImVec2(display.x - 2.0f * margin, display.y - top - 2.0f * margin));
    } else {
        menu_gui_first_use_window(520.0f, 420.0f);
        menu_gui_least_size(400.0f, 320.0f);
    }
    const ImGuiWindowFlags flags = fill ? ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoResize |
                                              ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings
                                        : 0;
    bool open = true;
    if (ImGui::Begin("Open ROM", &open, flags)) {
        if (ImGui::Button("Up")) go_to_folder(parent_folder(g_listing.folder));
        ImGui::SameLine();
        if (ImGui::Button("Home")) go_to_folder(home_folder());
        // The path gets a line of its own where the window is narrow.
        ImGui::SameLine();
        if (ImGui::GetContentRegionAvail().x < menu_gui_scaled(200.0f)) ImGui::NewLine();
        draw_path_field();
        if (!g_browser_error.empty()) ImGui::TextWrapped("%s", g_browser_error.c_str());
        draw_refusal();
        draw_entries();
        const bool can_open = !g_selected.empty();
        if (!can_open) ImGui::BeginDisabled();
        if (ImGui::Button("Open")) menu_gui_request_open(folder_join(g_listing.folder, g_selected).c_str());
        if (!can_open) ImGui::EndDisabled();
        ImGui::SameLine();
        if (ImGui::Button("Cancel")) open = false;
        // Escape closes the browser while it has the keys.
        if (ImGui::IsWindowFocused(ImGuiFocusedFlags_RootAndChildWindows) && escape_pressed()) open = false;
    }
    ImGui::End();
    if (!open) g_browser_open = false;
}
