// The side-file directory and the battery-RAM and clock callbacks the core
// persists cartridge RAM through. Every side file (".sav", ".rtc",
// "window-size.cfg", save states) is named by one rule: the directory set with
// gb_platform_set_save_dir, else the executable's directory, followed by the
// file's own name (side_file_path). Writes replace the old file atomically.
#include "platform/platform_sdl.h"
#include "platform/sdl/platform_sdl_internal.h"
#include "platform/side_files/side_files.h"

#include <sys/stat.h>

#include <cstring>

char g_save_dir[512] = "";

static_assert(sizeof g_save_dir == SIDE_FILE_PATH_SIZE, "a directory that fits leaves room for a name");

void gb_platform_set_save_dir(const char* dir) {
    g_save_dir[0] = '\0';
    if (!dir || !dir[0]) return;
    mkdir(dir, 0755);  // an existing directory is fine
    const size_t len = std::strlen(dir);
    if (len + 2 > sizeof(g_save_dir) - 1) return;
    std::memcpy(g_save_dir, dir, len + 1);
    if (dir[len - 1] != '/' && dir[len - 1] != '\\') {
        g_save_dir[len] = '/';
        g_save_dir[len + 1] = '\0';
    }
}

// The directory prefix (ending in a separator) into `out`, or "" when
// neither a save directory nor SDL's base path is known: then names are
// relative to the working directory. False when the base path is too long
// to hold, so no file lands somewhere unintended.
static bool side_file_dir(char (&out)[SIDE_FILE_PATH_SIZE]) {
    out[0] = '\0';
    if (g_save_dir[0]) {
        std::memcpy(out, g_save_dir, sizeof g_save_dir);
        return true;
    }
    char* base = SDL_GetBasePath();
    if (!base) return true;
    const size_t len = std::strlen(base);
    const bool fits = len < sizeof out;
    if (fits) std::memcpy(out, base, len + 1);
    SDL_free(base);
    return fits;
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
