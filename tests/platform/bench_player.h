// Shared by the player benchmarks: the ROM image, the settings they hand to
// the player, and a machine on the platform ready for the frame loop.
#pragma once

#include "core/vexl.h"
#include "platform/platform_sdl.h"

#include <SDL.h>

#include <cstdio>
#include <string>
#include <vector>

// Reads at most 8 MiB of the image; false when it cannot be opened.
inline bool bench_read_image(const char* path, std::vector<uint8_t>& rom) {
    FILE* f = std::fopen(path, "rb");
    if (!f) return false;
    rom.resize(8u * 1024 * 1024);
    rom.resize(std::fread(rom.data(), 1, rom.size(), f));
    std::fclose(f);
    return true;
}

// Writes the settings file next to the executable, where the player reads
// it at start-up: `lines` such as "speed 500\n".
inline void bench_write_settings(const std::string& lines) {
    char* base = SDL_GetBasePath();
    const std::string settings = std::string(base ? base : "") + "bindings.cfg";
    SDL_free(base);
    if (FILE* s = std::fopen(settings.c_str(), "w")) {
        std::fputs(lines.c_str(), s);
        std::fclose(s);
    }
}

// A machine with the image loaded on an initialised platform, as the player
// starts it; null on failure.
inline GBContext* bench_start_player(const std::vector<uint8_t>& rom) {
    GBContext* ctx = gb_context_create(nullptr);
    if (!ctx || !gb_platform_init(3)) return nullptr;
    gb_platform_register_context(ctx);
    if (!gb_context_load_rom(ctx, rom.data(), rom.size())) return nullptr;
    return ctx;
}
