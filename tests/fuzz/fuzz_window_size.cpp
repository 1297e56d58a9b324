// libFuzzer target for "window-size.cfg". The player reads the file's first
// line into a 128-byte buffer, parses "W H", checks the size and fits it onto
// the display. Any file must be handled without a fault; an accepted size
// must survive formatting and parsing again, and a fitted size must still be
// a valid window no larger than the display allows.
//
// Input layout: bytes 0-3 the usable display area (two 16-bit sizes), byte 4
// the menu bar height, then the file.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "platform/display/window_geometry.h"
#include "tests/fuzz/fuzz_scratch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 5) return 0;
    const int usable_w = data[0] | data[1] << 8;
    const int usable_h = data[2] | data[3] << 8;
    const int menu_h = data[4];

    // Read the way the player reads it: one line, at most 127 characters.
    const std::string path = fuzz_scratch_file("window-size.cfg", data + 5, size - 5);
    FILE* f = std::fopen(path.c_str(), "r");
    require(f != nullptr);
    char line[128];
    const bool got_line = std::fgets(line, sizeof line, f) != nullptr;
    std::fclose(f);
    int w = 0, h = 0;
    if (!got_line || !window_size_parse(line, &w, &h)) return 0;

    char again[32];
    require(window_size_format(again, sizeof again, w, h));
    int w2 = -1, h2 = -1;
    require(window_size_parse(again, &w2, &h2) && w2 == w && h2 == h);

    if (!window_size_valid(w, h, menu_h)) return 0;
    const int before_w = w, before_h = h;
    if (!window_size_fit(&w, &h, menu_h, usable_w, usable_h)) {
        require(w == before_w && h == before_h);
        return 0;
    }
    require(window_size_valid(w, h, menu_h));
    require(w <= before_w && h <= before_h && w <= usable_w - 16 && h <= usable_h - 48);
    return 0;
}
