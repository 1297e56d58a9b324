#include "core/frame_image.h"
#include "core/utf8_file.h"

#include "core/vexl.h"

#include <cstdio>

uint32_t gb_frame_hash(const uint32_t* pixels) {
    uint32_t h = 0;
    for (uint32_t i = 0; i < GB_SCREEN_WIDTH * GB_SCREEN_HEIGHT; ++i) h = (h * 33) ^ pixels[i];
    return h;
}

bool gb_write_ppm(const char* path, const uint32_t* pixels) {
    FILE* file = utf8_fopen(path, "wb");
    if (!file) return false;
    bool ok = std::fprintf(file, "P6\n%d %d\n255\n", int(GB_SCREEN_WIDTH), int(GB_SCREEN_HEIGHT)) > 0;
    uint8_t row[GB_SCREEN_WIDTH * 3];
    for (uint32_t y = 0; ok && y < GB_SCREEN_HEIGHT; ++y) {
        for (uint32_t x = 0; x < GB_SCREEN_WIDTH; ++x) {
            uint32_t p = pixels[y * GB_SCREEN_WIDTH + x];
            row[x * 3] = uint8_t(p >> 16);
            row[x * 3 + 1] = uint8_t(p >> 8);
            row[x * 3 + 2] = uint8_t(p);
        }
        ok = std::fwrite(row, 1, sizeof row, file) == sizeof row;
    }
    return std::fclose(file) == 0 && ok;
}
