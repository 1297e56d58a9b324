// The picture of status_split_program(): the status rows end exactly after
// the split line, whatever lengthens that line's drawing, and the rest of
// the screen comes from the other map with the new scroll. A second split
// that switches the window's map while the window shows keeps the window's
// rows running on.
#include <gtest/gtest.h>

#include <string>

#include "core/vexl.h"
#include "tests/idioms/frame_colours.h"
#include "tests/idioms/idiom_programs.h"

namespace {

// Colour numbers of background palette 0 (white, red, green, blue).
char symbol(uint32_t pixel) { return colour_name(pixel, {0x7FFF, 0x001F, 0x03E0, 0x7C00}, "0123"); }

// Map 0x9800's rows are alternately colour 2 and 3, map 0x9C00 is colour 1.
char map_9800_row(int row) { return char('2' + ((row >> 3) & 1)); }

TEST(StatusSplit, BoundaryFallsRightAfterTheSplitLine) {
    struct Case { const char* what; uint8_t split_line; bool objects; uint8_t second_split; };
    const Case cases[] = {
        {"split at line 15", 15, false, 0},
        {"split at line 15 with ten objects on it", 15, true, 0},
        {"split at line 0", 0, false, 0},
        {"splits at lines 15 and 0x75, the window on the right", 15, false, 0x75},
    };
    for (const Case& c : cases) {
        TestMachine m(status_split_program(c.split_line, c.objects, c.second_split));
        const uint32_t* frame = run_frames(m, 6);
        ASSERT_NE(frame, nullptr);
        for (int line = 0; line < 144; ++line) {
            // Status rows: the window, colour 1. Below: background row
            // line + 4 (SCY = 4). With a second split the window stays from
            // x = 80 (WX = 0x57); it has shown on every line from line 0, so
            // its line counter equals LY, and the LCDC write at 0x75 changes
            // only the map it reads: lines after 0x75 show its rows 0x76-0x8F
            // from map 0x9800, not rows 0-25 again.
            std::string wanted(160, line <= c.split_line ? '1' : map_9800_row(line + 4));
            if (c.second_split && line > c.split_line)
                wanted.replace(80, 80, 80, line <= c.second_split ? '1' : map_9800_row(line));
            std::string shown;
            for (int x = 0; x < 160; ++x) shown += symbol(frame[line * 160 + x]);
            ASSERT_EQ(shown, wanted) << c.what << ", line " << line;
        }
    }
}

} // namespace
