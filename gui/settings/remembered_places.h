// The settings that remember where things were: the ROM files opened
// recently, the folder the file browser was last in, where each tool window
// was and how large, and whether fullscreen keeps the picture at a whole
// scale. Kept in "bindings.cfg" beside the other settings, one line each;
// plain C++ like the rest of the store.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

// How many recently opened ROM files are remembered.
constexpr size_t RECENT_ROMS_MAX = 8;

// Most recent first, no path twice.
extern std::vector<std::string> g_recent_roms;
// The folder the file browser opens in ("" until a file has been opened).
extern std::string g_last_rom_folder;
// Graphics > Integer scaling in fullscreen: 0/1, initial 0.
extern uint8_t g_integer_scaling;

// A tool window's place in GUI pixels, by the window's name.
struct WindowPlace {
    std::string name;
    int32_t x, y, w, h;
};
extern std::vector<WindowPlace> g_window_places;

// Puts `path` first in `list`, dropping an older entry of the same path and
// anything past RECENT_ROMS_MAX.
void recent_roms_add(std::vector<std::string>& list, const std::string& path);
// The entries of `list` for which `exists` holds, in order.
std::vector<std::string> recent_roms_existing(const std::vector<std::string>& list,
                                              const std::function<bool(const std::string&)>& exists);
// Records a place; true when it differs from the one remembered.
bool window_place_set(const WindowPlace& place);

// --- In the settings file ----------------------------------------------------

// True for a line that begins with one of the keywords below.
bool remembered_places_line(const char* line);
// Takes a "recent_rom", "last_rom_folder", "window_place" or
// "integer_scaling" line; false for any other line.
bool remembered_places_read_line(const char* line);
void remembered_places_write(FILE* f);
// Back to a fresh start's values (for tests).
void remembered_places_reset();
