// The picture of status_split_program(): the status rows end exactly after
// the split line, whatever lengthens that line's drawing, and the rest of
// the screen comes from the other map with the new scroll.
#include <gtest/gtest.h>

#include <string>

#include "core/vexl.h"
#include "tests/idioms/frame_colours.h"
#include "tests/idioms/idiom_programs.h"

namespace {

// Colour numbers of background palette 0 (white, red, green, blue).
char symbol(uint32_t pixel) { return colour_name(pixel, {0x7FFF, 0x001F, 0x03E0, 0x7C00}, "0123"); }

TEST(StatusSplit, BoundaryFallsRightAfterTheSplitLine) {
    struct Case { const char* what; uint8_t split_line; bool objects; };
    const Case cases[] = {
        {"split at line 15", 15, false},
        {"split at line 15 with ten objects on it", 15, true},
        {"split at line 0", 0, false},
    };
    for (const Case& c : cases) {
        TestMachine m(status_split_program(c.split_line, c.objects));
        const uint32_t* frame = run_frames(m, 6);
        ASSERT_NE(frame, nullptr);
        for (int line = 0; line < 144; ++line) {
            // Status rows: window colour 1. Below: background row line + 4,
            // map rows alternately colour 2 and 3.
            const char expected = line <= c.split_line ? '1' : char('2' + (((line + 4) >> 3) & 1));
            std::string shown, wanted(160, expected);
            for (int x = 0; x < 160; ++x) shown += symbol(frame[line * 160 + x]);
            ASSERT_EQ(shown, wanted) << c.what << ", line " << line;
        }
    }
}

} // namespace
