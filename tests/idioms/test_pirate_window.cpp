// The picture of pirate_window_program(): a 2-pixel window whose line
// counter keeps running through a mid-frame split and which is closed by a
// WX/WY write early in a line, read from the frame the whole machine draws.
#include <gtest/gtest.h>

#include <string>

#include "core/vexl.h"
#include "tests/idioms/idiom_programs.h"
#include "tests/support/test_machine.h"

namespace {

uint32_t argb(uint16_t rgb555) {
    auto level = [](unsigned v) { return (v << 3) | (v >> 2); };
    return 0xFF000000u | level(rgb555 & 31) << 16 | level((rgb555 >> 5) & 31) << 8 | level(rgb555 >> 10);
}

// Window row w is drawn in colour w & 3 of palette 1; W is no window.
char symbol(uint32_t pixel) {
    const uint16_t COLOURS[5] = {0x001F, 0x03E0, 0x7C00, 0x0000, 0x7FFF};
    for (int i = 0; i < 5; ++i)
        if (pixel == argb(COLOURS[i])) return "0123W"[i];
    return '?';
}

TEST(PirateWindow, WindowRowsContinueThroughTheSplitAndCloseAtLine64) {
    TestMachine m(pirate_window_program());
    for (int frame = 0; frame < 6; ++frame) {
        gb_run_frame(m.ctx);
        gb_reset_frame(m.ctx);
    }
    const uint32_t* frame = gb_get_framebuffer(m.ctx);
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
