// The picture of scroll_table_program(): a per-line SCX or SCY table written
// from the LY = LYC interrupt in double speed. The fetcher reads one tile
// every 8 dots, and its first step (the tile number) takes the map column
// from SCX and the map row from LY + SCY as it reads each tile; so a line
// shows the previous line's value up to a tile boundary and its own from
// the first tile fetched after the write, for SCY exactly where for SCX.
// Each NOP before the write (2 dots in double speed) moves that boundary 2
// pixels on, so 4 NOPs move it one tile.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/vexl.h"
#include "tests/idioms/frame_colours.h"
#include "tests/idioms/idiom_programs.h"

namespace {

char symbol(uint32_t pixel) { return colour_name(pixel, {0x7FFF, 0x001F, 0x03E0, 0x7C00}, "0123"); }

int table(int line) { return 8 * (line & 3); }

// Line `line` as the map shows it with the previous line's table value
// before pixel `from` and its own from there on (map cell (r, c) shows
// colour (r + c) & 3).
std::string row(Scroll scroll, int line, int from) {
    std::string out;
    for (int x = 0; x < 160; ++x) {
        const int value = table(x < from ? line - 1 : line);
        const int scx = scroll == Scroll::X ? value : 0, scy = scroll == Scroll::Y ? value : 0;
        out += char('0' + ((((x + scx) >> 3) + ((line + scy) >> 3)) & 3));
    }
    return out;
}

// Per line 1-143: the pixel where the line's own value starts (a multiple of
// 8), or -1 when the line is no such mix.
std::vector<int> boundaries(Scroll scroll, uint8_t delay_nops, bool busy_main) {
    TestMachine m(scroll_table_program(scroll, delay_nops, busy_main));
    const uint32_t* frame = run_frames(m, 8);
    std::vector<int> out;
    for (int line = 1; line < 144; ++line) {
        std::string shown;
        for (int x = 0; x < 160; ++x) shown += symbol(frame[line * 160 + x]);
        int found = -1;
        for (int b = 0; b <= 160 && found < 0; b += 8)
            if (shown == row(scroll, line, b)) found = b;
        out.push_back(found);
    }
    return out;
}

const char* name(Scroll scroll) { return scroll == Scroll::X ? "SCX" : "SCY"; }

TEST(ScrollTable, EachLineTakesItsValueFromTheFirstTileFetchedAfterTheWrite) {
    const uint8_t DELAYS[] = {0, 16, 24, 32, 48, 64, 96};
    std::vector<int> at[2];
    for (Scroll scroll : {Scroll::X, Scroll::Y}) {
        std::vector<int>& found = at[int(scroll)];
        for (uint8_t delay : DELAYS) {
            const std::vector<int> lines = boundaries(scroll, delay, false);
            for (size_t i = 0; i < lines.size(); ++i)
                ASSERT_EQ(lines[i], lines[0]) << name(scroll) << ", delay " << int(delay) << ": line " << i + 1
                                              << " differs from line 1";
            ASSERT_GE(lines[0], 0) << name(scroll) << ", delay " << int(delay)
                                   << ": not a mix of two values at a tile boundary";
            found.push_back(lines[0]);
        }
        std::printf("%s boundary by delay:", name(scroll));
        for (size_t i = 0; i < found.size(); ++i) std::printf(" %d NOPs: %d", DELAYS[i], found[i]);
        std::printf("\n");
        // Inside the drawing period every 4 NOPs (8 dots) are one tile.
        int inside = 0;
        for (size_t i = 1; i < found.size(); ++i) {
            if (found[i - 1] <= 0 || found[i] >= 160) continue;
            ++inside;
            EXPECT_EQ(found[i] - found[i - 1], 2 * (DELAYS[i] - DELAYS[i - 1]))
                << name(scroll) << " from " << int(DELAYS[i - 1]) << " NOPs";
        }
        EXPECT_GE(inside, 2) << name(scroll) << ": the delays must move the write through the drawing period";
    }
    // Both come from the same read of the tile number.
    EXPECT_EQ(at[int(Scroll::Y)], at[int(Scroll::X)]);
}

TEST(ScrollTable, BusyMainProgramDelaysTheWriteByLessThanItsLongestInstruction) {
    // The interrupt waits for the instruction under way (CALL: 6 M-cycles,
    // 12 dots in double speed), so a line's boundary moves by at most two
    // tiles from the halted program's, never earlier than one tile before
    // it (the halted program's wake-up takes a cycle).
    for (Scroll scroll : {Scroll::X, Scroll::Y}) {
        const int halted = boundaries(scroll, 32, false)[0];
        const std::vector<int> lines = boundaries(scroll, 32, true);
        for (size_t i = 0; i < lines.size(); ++i) {
            EXPECT_GE(lines[i], halted - 8) << name(scroll) << ", line " << i + 1;
            EXPECT_LE(lines[i], halted + 16) << name(scroll) << ", line " << i + 1;
        }
    }
}

} // namespace
