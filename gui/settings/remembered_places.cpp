// The remembered places' lines in "bindings.cfg". A path runs to the end of
// its line, so it may hold spaces; a path with a line break in it cannot be
// written and is left out.
#include "gui/settings/remembered_places.h"

#include "gui/menu_gui.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

std::vector<std::string> g_recent_roms;
std::string g_last_rom_folder;
uint8_t g_integer_scaling = 0;
std::vector<WindowPlace> g_window_places;

namespace {

constexpr size_t PLACES_MAX = 32;  // more tool windows than the player has
constexpr int32_t PLACE_LIMIT = 100000;

// The rest of `line` after `keyword` and one blank, without the line break;
// null when the line is another setting.
const char* value_after(const char* line, const char* keyword, std::string* value) {
    const size_t n = std::strlen(keyword);
    if (std::strncmp(line, keyword, n) != 0 || line[n] != ' ') return nullptr;
    const char* begin = line + n + 1;
    const char* end = begin + std::strlen(begin);
    while (end > begin && (end[-1] == '\n' || end[-1] == '\r')) --end;
    value->assign(begin, end);
    return begin;
}

bool writable(const std::string& text) {
    return !text.empty() && text.find_first_of("\r\n") == std::string::npos;
}

// "x y w h name": four whole numbers in a sane range, then the name.
bool parse_place(const std::string& text, WindowPlace* place) {
    const char* p = text.c_str();
    int32_t v[4];
    for (int32_t& n : v) {
        char* end = nullptr;
        const long value = std::strtol(p, &end, 10);
        if (end == p || value < -PLACE_LIMIT || value > PLACE_LIMIT) return false;
        n = int32_t(value);
        p = end;
    }
    if (*p != ' ' || p[1] == '\0' || v[2] <= 0 || v[3] <= 0) return false;
    *place = WindowPlace{p + 1, v[0], v[1], v[2], v[3]};
    return true;
}

} // namespace

void recent_roms_add(std::vector<std::string>& list, const std::string& path) {
    list.erase(std::remove(list.begin(), list.end(), path), list.end());
    list.insert(list.begin(), path);
    if (list.size() > RECENT_ROMS_MAX) list.resize(RECENT_ROMS_MAX);
}

std::vector<std::string> recent_roms_existing(const std::vector<std::string>& list,
                                              const std::function<bool(const std::string&)>& exists) {
    std::vector<std::string> kept;
    for (const std::string& path : list)
        if (exists(path)) kept.push_back(path);
    return kept;
}

bool window_place_set(const WindowPlace& place) {
    for (WindowPlace& known : g_window_places) {
        if (known.name != place.name) continue;
        const bool moved = known.x != place.x || known.y != place.y || known.w != place.w || known.h != place.h;
        known = place;
        return moved;
    }
    if (g_window_places.size() >= PLACES_MAX) return false;
    g_window_places.push_back(place);
    return true;
}

bool remembered_places_line(const char* line) {
    std::string value;
    for (const char* keyword : {"recent_rom", "last_rom_folder", "window_place", "integer_scaling"})
        if (value_after(line, keyword, &value)) return true;
    return false;
}

bool remembered_places_read_line(const char* line) {
    std::string value;
    if (value_after(line, "recent_rom", &value)) {
        // The file lists them most recent first.
        if (!value.empty() && g_recent_roms.size() < RECENT_ROMS_MAX &&
            std::find(g_recent_roms.begin(), g_recent_roms.end(), value) == g_recent_roms.end())
            g_recent_roms.push_back(value);
        return true;
    }
    if (value_after(line, "last_rom_folder", &value)) {
        g_last_rom_folder = value;
        return true;
    }
    if (value_after(line, "window_place", &value)) {
        WindowPlace place;
        if (parse_place(value, &place)) window_place_set(place);
        return true;
    }
    if (value_after(line, "integer_scaling", &value)) {
        if (value == "0" || value == "1") g_integer_scaling = uint8_t(value[0] - '0');
        return true;
    }
    return false;
}

void remembered_places_write(FILE* f) {
    for (const std::string& path : g_recent_roms)
        if (writable(path)) std::fprintf(f, "recent_rom %s\n", path.c_str());
    if (writable(g_last_rom_folder)) std::fprintf(f, "last_rom_folder %s\n", g_last_rom_folder.c_str());
    for (const WindowPlace& p : g_window_places)
        if (writable(p.name)) std::fprintf(f, "window_place %d %d %d %d %s\n", p.x, p.y, p.w, p.h, p.name.c_str());
    std::fprintf(f, "integer_scaling %d\n", g_integer_scaling);
}

void remembered_places_reset() {
    g_recent_roms.clear();
    g_last_rom_folder.clear();
    g_integer_scaling = 0;
    g_window_places.clear();
}

int menu_gui_integer_scaling() { return g_integer_scaling; }
