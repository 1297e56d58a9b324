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

// The dot of the line at which the fetcher reads the number of the tile
// that holds pixels 8k-8k+7 (with SCX a multiple of 8). The drawing period
// starts at dot 80 with a 6-dot fetch whose tile is dropped; the fetch of
// tile 0 follows (dots 86-91: number, low byte, high byte) and its pixels
// leave at 92-99; each later fetch starts as the one before is pushed, 8
// dots after it, and reads its tile number first. That makes the shortest
// drawing period 12 + 160 = 172 dots.
int tile_number_read(int k) { return k == 0 ? 86 : 84 + 8 * k; }

// The dot at which the handler's write lands, `nops` NOPs in. From the LY =
// LYC request early in the line come the halted CPU's wake-up, the
// dispatch (5 M-cycles), the two PUSHes (8), the NOPs, then LDH A,(LY), LD
// L,A, LD H,n, LD A,(HL) and LDH (n),A (11, the write in the last): 25 +
// nops M-cycles of 2 dots in double speed, plus 6 dots for the request and
// the wake-up. Those 6 are what documentation leaves open to an M-cycle;
// the delays looked at keep the write at least 2 dots from every
// tile-number read, so that no boundary hangs on them, and the
// cycle-accurate peer draws the same boundaries (see
// tools/compare_idiom_pictures.sh, which also runs two delays that put the
// write in the very M-cycle of a read).
int write_dot(int nops) { return 56 + 2 * nops; }

// The first pixel of the first tile whose number is read after the write.
int expected_boundary(int nops) {
    int k = 0;
    while (k < 20 && tile_number_read(k) < write_dot(nops)) ++k;
    return 8 * k;
}

TEST(ScrollTable, EachLineTakesItsValueFromTheFirstTileFetchedAfterTheWrite) {
    for (Scroll scroll : {Scroll::X, Scroll::Y}) {
        std::string found;
        for (uint8_t delay : SCROLL_TABLE_DELAYS) {
            const std::vector<int> lines = boundaries(scroll, delay, false);
            found += " " + std::to_string(delay) + " NOPs: " + std::to_string(lines[0]);
            for (size_t i = 0; i < lines.size(); ++i)
                if (lines[i] != expected_boundary(delay)) {
                    ADD_FAILURE() << name(scroll) << ", " << int(delay) << " NOPs: line " << i + 1 << " changes at "
                                  << lines[i] << " (-1: no such mix), expected " << expected_boundary(delay);
                    break;
                }
        }
        std::printf("%s boundary by delay:%s\n", name(scroll), found.c_str());
    }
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
