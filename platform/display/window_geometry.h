// The remembered window size ("window-size.cfg") as plain arithmetic: parsing
// and formatting its one line, the size limits, and fitting a remembered size
// onto the usable area of a display.
#pragma once

#include <cstddef>

constexpr int WINDOW_MIN_W = 160;
constexpr int WINDOW_MAX_SIDE = 16384;

// Reads "W H" from one line; false unless exactly two numbers are there (a
// third token after them rejects the line).
bool window_size_parse(const char* line, int* w, int* h);
// Formats "W H\n" into `out`; false when it does not fit.
bool window_size_format(char* out, size_t size, int w, int h);
// Width 160..16384, height above menu_h + 143 and at most 16384: a window that
// can still show the whole picture below the menu bar.
bool window_size_valid(int w, int h, int menu_h);

// Fits a remembered size onto a display whose usable area is usable_w x
// usable_h, keeping a margin for the window frame (16 across, 48 down). False
// when even the smallest window would not fit; the size is then left alone.
bool window_size_fit(int* w, int* h, int menu_h, int usable_w, int usable_h);

// The largest window scale, 1..8, whose window (160 x 144 per scale, plus the
// menu bar's height) fits a display's usable area with the same frame margin;
// 1 when none does.
int window_max_scale(int usable_w, int usable_h, int menu_h);
