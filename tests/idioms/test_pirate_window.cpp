// The picture of pirate_window_program(): a 2-pixel window whose line
// counter keeps running through a mid-frame split and which is closed by a
// WX/WY write early in a line, read from the frame the whole machine draws.
#include <gtest/gtest.h>

#include <string>

#include "core/vexl.h"
#include "tests/idioms/frame_colours.h"
#include "tests/idioms/idiom_programs.h"

namespace {

// Window row w is drawn in colour w & 3 of palette 1; W is no window.
char symbol(uint32_t pixel) { return colour_name(pixel, {0x001F, 0x03E0, 0x7C00, 0x0000, 0x7FFF}, "0123W"); }

TEST(PirateWindow, WindowRowsContinueThroughTheSplitAndCloseAtLine64) {
    TestMachine m(pirate_window_program());
    const uint32_t* frame = run_frames(m, 6);
    ASSERT_NE(frame, nullptr);
    for (int line = 0; line < 144; ++line) {
        // Lines 8-63 show window rows 0-55 (rows 8-55 below the split at
        // line 15, as LY - WY: the 2-pixel window counts every line). The
        // write at line 64 lands before its pixels reach x = 158, so line 64
        // shows no window, nor does any line after it.
        const bool window = line >= 8 && line < 64;
        const std::string expected = window ? std::string(2, char('0' + ((line - 8) & 3))) : "WW";
        std::string shown;
        for (int x = 158; x < 160; ++x) shown += symbol(frame[line * 160 + x]);
        EXPECT_EQ(shown, expected) << "line " << line;
        EXPECT_EQ(symbol(frame[line * 160 + 157]), 'W') << "left of the window, line " << line;
    }
}

} // namespace
