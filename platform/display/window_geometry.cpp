/*
 * Plain arithmetic on the remembered window size: parsing and formatting its one-line text,
 * checking the size limits, and clamping a size or choosing a scale for a display's usable area
 * minus a 16 by 48 frame margin.
 */
#include "platform/display/window_geometry.h"

#include <cstdio>

bool window_size_parse(const char* line, int* w, int* h) {
    if (!line) return false;
    int a = 0, b = 0;
    char extra = 0;
    // A trailing non-space character fills extra and makes sscanf return 3, so only a line with
    // exactly two numbers passes.
    if (std::sscanf(line, "%d %d %c", &a, &b, &extra) != 2) return false;
    *w = a;
    *h = b;
    return true;
}

bool window_size_format(char* out, size_t size, int w, int h) {
    const int n = std::snprintf(out, size, "%d %d\n", w, h);
    return n > 0 && size_t(n) < size;
}

bool window_size_valid(int w, int h, int menu_h) {
    return w >= WINDOW_MIN_W && w <= WINDOW_MAX_SIDE && h > menu_h + 143 && h <= WINDOW_MAX_SIDE;
}

bool window_size_fit(int* w, int* h, int menu_h, int usable_w, int usable_h) {
    const int max_w = usable_w - 16;
    const int max_h = usable_h - 48;
    if (max_w < WINDOW_MIN_W || max_h <= menu_h + 143) return false;
    if (*w > max_w) *w = max_w;
    if (*h > max_h) *h = max_h;
    return true;
}

int window_max_scale(int usable_w, int usable_h, int menu_h) {
    int scale = 8;
    while (scale > 1 && (scale * 160 > usable_w - 16 || scale * 144 + menu_h > usable_h - 48)) --scale;
    return scale;
}
