// The picture of scroll_table_program(): a per-line SCX table written from
// the LY = LYC interrupt in double speed. The fetcher reads one tile every
// 8 dots and takes SCX as it reads each, so a line shows the previous
// line's value up to a tile boundary and its own from the first tile
// fetched after the write; each NOP before the write (2 dots in double
// speed) moves that boundary 2 pixels on, so 4 NOPs move it one tile.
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

// The line as the map shows it with SCX = `scx` from pixel `from` on.
std::string row(int scx_before, int scx_after, int from) {
    std::string out;
    for (int x = 0; x < 160; ++x) out += char('0' + (((x + (x < from ? scx_before : scx_after)) >> 3) & 3));
    return out;
}

// Per line 1-143: the pixel where the line's own value starts (a multiple of
// 8), or -1 when the line is no such mix.
std::vector<int> boundaries(uint8_t delay_nops, bool busy_main) {
    TestMachine m(scroll_table_program(delay_nops, busy_main));
    const uint32_t* frame = run_frames(m, 8);
    std::vector<int> out;
    for (int line = 1; line < 144; ++line) {
        std::string shown;
        for (int x = 0; x < 160; ++x) shown += symbol(frame[line * 160 + x]);
        int found = -1;
        for (int b = 0; b <= 160 && found < 0; b += 8)
            if (shown == row(table(line - 1), table(line), b)) found = b;
        out.push_back(found);
    }
    return out;
}

TEST(ScrollTable, EachLineTakesItsValueFromTheFirstTileFetchedAfterTheWrite) {
    const uint8_t DELAYS[] = {0, 16, 24, 32, 48, 64, 96};
    std::vector<int> at;
    for (uint8_t delay : DELAYS) {
        const std::vector<int> lines = boundaries(delay, false);
        for (size_t i = 0; i < lines.size(); ++i)
            ASSERT_EQ(lines[i], lines[0]) << "delay " << int(delay) << ": line " << i + 1 << " differs from line 1";
        ASSERT_GE(lines[0], 0) << "delay " << int(delay) << ": not a mix of two values at a tile boundary";
        at.push_back(lines[0]);
    }
    std::printf("boundary by delay:");
    for (size_t i = 0; i < at.size(); ++i) std::printf(" %d NOPs: %d", DELAYS[i], at[i]);
    std::printf("\n");
    // Inside the drawing period every 4 NOPs (8 dots) are one tile.
    int inside = 0;
    for (size_t i = 1; i < at.size(); ++i) {
        if (at[i - 1] <= 0 || at[i] >= 160) continue;
        ++inside;
        EXPECT_EQ(at[i] - at[i - 1], 2 * (DELAYS[i] - DELAYS[i - 1])) << "from " << int(DELAYS[i - 1]) << " NOPs";
    }
    EXPECT_GE(inside, 2) << "the delays must move the write through the drawing period";
}

TEST(ScrollTable, BusyMainProgramDelaysTheWriteByLessThanItsLongestInstruction) {
    // The interrupt waits for the instruction under way (CALL: 6 M-cycles,
    // 12 dots in double speed), so a line's boundary moves by at most two
    // tiles from the halted program's, never earlier than one tile before
    // it (the halted program's wake-up takes a cycle).
    const int halted = boundaries(32, false)[0];
    const std::vector<int> lines = boundaries(32, true);
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_GE(lines[i], halted - 8) << "line " << i + 1;
        EXPECT_LE(lines[i], halted + 16) << "line " << i + 1;
    }
}

} // namespace
