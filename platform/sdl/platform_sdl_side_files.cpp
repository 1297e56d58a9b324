// The side-file directory and the battery-RAM and clock callbacks the core
// persists cartridge RAM through. Every side file (".sav", ".rtc",
// "window-size.cfg", "bindings.cfg", save states) is named by one rule: the
// directory set with gb_platform_set_save_dir, else the folder chosen at
// start-up (beside a portable executable, or the per-user folder of an
// installed one), followed by the file's own name (side_file_path). Writes
// replace the old file atomically.
#include "platform/platform_sdl.h"
#include "core/utf8_file.h"
#include "platform/sdl/platform_sdl_internal.h"
#include "platform/side_files/side_file_folder.h"
#include "platform/side_files/side_files.h"

#include <sys/stat.h>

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

static bool load_side_file(const char* name, const char* extension, void* buffer, uint64_t size) {
    char path[SIDE_FILE_PATH_SIZE];
    return sdl_get_sidecar_path(path, name, extension) && side_file_read(path, buffer, size);
}

static bool save_side_file(const char* name, const char* extension, const void* data, uint64_t size) {
    char path[SIDE_FILE_PATH_SIZE];
    return sdl_get_sidecar_path(path, name, extension) && side_file_write_atomic(path, data, size);
}

bool sdl_load_battery_ram(GBContext*, const char* name, void* buffer, uint64_t size) {
    return load_side_file(name, SIDE_FILE_RAM_EXTENSION, buffer, size);
}

bool sdl_save_battery_ram(GBContext*, const char* name, const void* data, uint64_t size) {
    return save_side_file(name, SIDE_FILE_RAM_EXTENSION, data, size);
}

bool sdl_load_rtc_state(GBContext*, const char* name, void* buffer, uint64_t size) {
    return load_side_file(name, SIDE_FILE_CLOCK_EXTENSION, buffer, size);
}

bool sdl_save_rtc_state(GBContext*, const char* name, const void* data, uint64_t size) {
    return save_side_file(name, SIDE_FILE_CLOCK_EXTENSION, data, size);
}
