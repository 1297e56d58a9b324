// The side-file directory and the battery-RAM and clock callbacks the core
// persists cartridge RAM through. Every side file (".sav", ".rtc",
// "window-size.cfg", "bindings.cfg", save states) is named by one rule: the
// directory set with gb_platform_set_save_dir, else the folder chosen at
// start-up (beside a portable executable, or the per-user folder of an
// installed one), followed by the file's own name (side_file_path); a
// game's files by its title without padding. Writes replace the old file
// atomically; a battery file of the wrong size is set aside, never cut or
// padded; a failure to save is said in the window.
#include "platform/platform_sdl.h"
#include "core/utf8_file.h"
#include "platform/sdl/platform_sdl_internal.h"
#include "platform/side_files/side_file_folder.h"
#include "platform/side_files/side_files.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

char g_save_dir[512] = "";

static_assert(sizeof g_save_dir == SIDE_FILE_PATH_SIZE, "a directory that fits leaves room for a name");

void gb_platform_set_save_dir(const char* dir) {
    g_save_dir[0] = '\0';
    if (!dir || !dir[0]) return;
    utf8_mkdir(dir, 0755);  // an existing directory is fine
    const size_t len = std::strlen(dir);
    if (len + 2 > sizeof(g_save_dir) - 1) return;
    std::memcpy(g_save_dir, dir, len + 1);
    if (dir[len - 1] != '/' && dir[len - 1] != '\\') {
        g_save_dir[len] = '/';
        g_save_dir[len + 1] = '\0';
    }
}

// The folder for this process, chosen once from the executable's folder and
// the environment.
static const SideFileFolder& chosen_folder() {
    static const SideFileFolder folder = [] {
        char* base = SDL_GetBasePath();
        SideFileFolder chosen = side_file_folder_from_system(base);
        SDL_free(base);
        return chosen;
    }();
    return folder;
}

// "A.sav, B.bin, C.cfg and 2 more"
static std::string some_names(const std::vector<std::string>& names) {
    constexpr size_t SHOWN = 3;
    std::string text;
    for (size_t i = 0; i < names.size() && i < SHOWN; ++i) text += (i ? ", " : "") + names[i];
    if (names.size() > SHOWN) text += " and " + std::to_string(names.size() - SHOWN) + " more";
    return text;
}

void sdl_side_files_start() {
    if (g_save_dir[0]) {
        std::fprintf(stderr, "[SDL] Saves and settings: %s\n", g_save_dir);
        return;
    }
    const SideFileFolder& folder = chosen_folder();
    std::string error;
    if (folder.kind == SideFileFolderKind::per_user && !side_file_folder_create(folder.dir, &error))
        std::fprintf(stderr, "[SDL] Could not create the folder for saves: %s\n", error.c_str());
    const char* in_use = folder.dir.empty() ? "the working directory" : folder.dir.c_str();
    std::fprintf(stderr, "[SDL] Saves and settings: %s (%s)\n", in_use, folder.reason.c_str());

    // Saves in the other folder are never silently left behind: the user
    // learns where they are and what to do with them.
    const std::string& other = folder.kind == SideFileFolderKind::beside_executable ? folder.per_user : folder.exe_dir;
    if (other.empty() || other == folder.dir) return;
    const std::vector<std::string> saves = side_file_folder_saves(other);
    if (saves.empty()) return;
    std::fprintf(stderr, "[SDL] %s also holds saves (%s) that are not used now; copy them into %s to go on with them\n",
                 other.c_str(), some_names(saves).c_str(), in_use);
}

// The directory prefix (ending in a separator) into `out`, or "" for the
// working directory. False when the directory is too long to hold, so no
// file lands somewhere unintended.
static bool side_file_dir(char (&out)[SIDE_FILE_PATH_SIZE]) {
    out[0] = '\0';
    if (g_save_dir[0]) {
        std::memcpy(out, g_save_dir, sizeof g_save_dir);
        return true;
    }
    const std::string& dir = chosen_folder().dir;
    if (dir.size() >= sizeof out) return false;
    std::memcpy(out, dir.c_str(), dir.size() + 1);
    return true;
}

bool gb_platform_side_file_path(char* out, size_t size, const char* name) {
    if (!out || size == 0) return false;
    out[0] = '\0';
    char dir[SIDE_FILE_PATH_SIZE], path[SIDE_FILE_PATH_SIZE];
    if (!side_file_dir(dir) || !side_file_path(path, dir, name, "")) return false;
    const size_t len = std::strlen(path);
    if (len >= size) return false;
    std::memcpy(out, path, len + 1);
    return true;
}

bool sdl_get_sidecar_path(char* buffer, const char* name, const char* extension) {
    char dir[SIDE_FILE_PATH_SIZE];
    if (buffer) buffer[0] = '\0';
    return side_file_dir(dir) && side_file_path(buffer, dir, name, extension);
}

// The path of a game's side file: its title without the padding. A file
// left under the padded title by an earlier version is renamed on first use.
static bool game_file_path(char (&path)[SIDE_FILE_PATH_SIZE], const char* title, const char* extension) {
    char name[SIDE_FILE_PATH_SIZE];
    side_file_game_name(title, name, sizeof name);
    if (!sdl_get_sidecar_path(path, name, extension)) return false;
    char padded[SIDE_FILE_PATH_SIZE];
    if (std::strcmp(name, title) != 0 && sdl_get_sidecar_path(padded, title, extension) &&
        side_file_adopt_padded(padded, path))
        std::fprintf(stderr, "[SDL] Renamed \"%s\" to \"%s\": save names no longer keep the title's padding\n",
                     padded, path);
    return true;
}

static const char* file_name(const char* path) {
    const char* slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

// Shown long enough to be read at start-up, beside the start-up hint.
static const uint32_t SAVE_PROBLEM_MS = 12000;

static void tell(const char* text) {
    std::fprintf(stderr, "[SDL] %s\n", text);
    platform_notify_for(text, SAVE_PROBLEM_MS);
}

static void report_wrong_size(const char* path, const BatteryRead& read, uint64_t size) {
    char text[3 * SIDE_FILE_PATH_SIZE];
    if (!read.kept_as[0]) {
        std::snprintf(text, sizeof text,
                      "%s has %llu bytes, not the cartridge's %llu, and could not be set aside (%s): "
                      "the game starts without it.",
                      file_name(path), (unsigned long long)read.file_size, (unsigned long long)size,
                      std::strerror(read.error));
    } else {
        const unsigned long long loaded = read.file_size < size ? read.file_size : size;
        std::snprintf(text, sizeof text,
                      "%s has %llu bytes, not the cartridge's %llu: it is kept as %s, and the game starts with "
                      "its first %llu bytes.",
                      file_name(path), (unsigned long long)read.file_size, (unsigned long long)size,
                      file_name(read.kept_as), loaded);
    }
    tell(text);
}

// The battery file is written every few seconds: a failure is said once,
// and again only after a save has worked in between.
static bool g_battery_failing = false;

static void report_battery_save(const char* path, bool ok, int error) {
    if (ok || g_battery_failing) {
        g_battery_failing = !ok;
        return;
    }
    g_battery_failing = true;
    char text[2 * SIDE_FILE_PATH_SIZE];
    std::snprintf(text, sizeof text, "Could not save the game to %s: %s. Trying again.",
                  path[0] ? file_name(path) : "its battery file",
                  error ? std::strerror(error) : "the path is too long");
    tell(text);
}

bool sdl_load_battery_ram(GBContext*, const char* name, void* buffer, uint64_t size) {
    char path[SIDE_FILE_PATH_SIZE];
    if (!game_file_path(path, name, SIDE_FILE_RAM_EXTENSION)) return false;
    const BatteryRead read = side_file_read_battery(path, buffer, size);
    if (read.result == BatteryFile::wrong_size) report_wrong_size(path, read, size);
    return read.result == BatteryFile::loaded;
}

bool sdl_save_battery_ram(GBContext*, const char* name, const void* data, uint64_t size) {
    char path[SIDE_FILE_PATH_SIZE] = "";
    errno = 0;
    const bool ok = game_file_path(path, name, SIDE_FILE_RAM_EXTENSION) && side_file_write_atomic(path, data, size);
    report_battery_save(path, ok, errno);
    return ok;
}

bool sdl_load_rtc_state(GBContext*, const char* name, void* buffer, uint64_t size) {
    char path[SIDE_FILE_PATH_SIZE];
    return game_file_path(path, name, SIDE_FILE_CLOCK_EXTENSION) && side_file_read(path, buffer, size);
}

bool sdl_save_rtc_state(GBContext*, const char* name, const void* data, uint64_t size) {
    char path[SIDE_FILE_PATH_SIZE];
    return game_file_path(path, name, SIDE_FILE_CLOCK_EXTENSION) && side_file_write_atomic(path, data, size);
}
