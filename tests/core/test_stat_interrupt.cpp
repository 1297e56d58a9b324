// The STAT interrupt and LY as programs see them: one line ORed from the
// enabled sources, requested on its rising edge only, LY = LYC compared as LY
// changes (line 153 turns 0 after 4 dots), and sources enabled while their
// condition holds. Each memory access takes its own M-cycle; "at cycle c" is
// the cycle of the read itself. In normal speed a cycle is a dot.
#include "core/ppu.h"
#include "core/vexl.h"
#include "tests/support/test_machine.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr uint8_t LDH_TO = 0xE0, LDH_FROM = 0xF0;
constexpr uint8_t STAT = 0x41, LY = 0x44, LYC = 0x45, IF = 0x0F;

struct PpuPoint {
    uint8_t ly;
    uint32_t mode, dots;
};

// Puts the picture unit at `point` with LYC and STAT written there (so the
// line holds its level), clears IF, then runs the timed program with
// A = a_value. Returns A afterwards.
uint8_t run_program(PpuPoint point, uint8_t stat, uint8_t lyc, uint32_t at, std::vector<uint8_t> access,
                    uint8_t a_value = 0) {
    const TimedProgram program = timed_program(at, access);
    TestMachine m(program.rom);
    m->ppu->ly = point.ly;
    m->ppu->mode = point.mode;
    m->ppu->dots = point.dots;
    m->ppu->stat = uint8_t(point.mode);  // the mode bits as the unit showed them there
    gb_write8(m.ctx, 0xFF45, lyc);
    gb_write8(m.ctx, 0xFF41, stat);
    m->io[IO_IF] = 0;
    m->a = a_value;
    run_to_end(m.ctx, program);
    EXPECT_EQ(m->pc, program.end);
    return m->a;
}

constexpr uint8_t NO_LINE = 200;  // an LYC that never matches

} // namespace

// Each point puts the event of interest at cycle 16 (188 at the HBlank after a
// whole drawing period).
TEST(StatInterrupt, EffectsAreSeenFromTheCycleTheyHappen) {
    const PpuPoint line_5_in_16 = {4, 0, 204 - 16};
    const PpuPoint line_153_in_16 = {152, 1, 456 - 16};
    const PpuPoint hblank_in_16 = {5, 3, 172 - 16};
    const PpuPoint drawing_in_16 = {5, 2, 80 - 16};
    const PpuPoint vblank_in_16 = {143, 0, 204 - 16};
    const PpuPoint line_0_in_16 = {0, 1, 456 - 16};  // its OAM scan (LY 0 since line 153)
    struct Case {
        const char* what;
        PpuPoint point;
        uint8_t stat, lyc;
        uint32_t at;
        uint8_t reg;
        uint8_t read;
    };
    const Case cases[] = {
        {"LY = LYC: not before the line", line_5_in_16, 0x40, 5, 12, IF, 0xE0},
        {"LY = LYC: requested as LY changes", line_5_in_16, 0x40, 5, 16, IF, 0xE2},
        {"LY = LYC: the flag with it", line_5_in_16, 0x40, 5, 16, STAT, 0xC6},
        {"OAM scan: requested at the line's start", line_5_in_16, 0x20, NO_LINE, 16, IF, 0xE2},
        {"line 153: LY 153 first", line_153_in_16, 0x00, NO_LINE, 16, LY, 153},
        {"line 153: LY 0 after 4 dots", line_153_in_16, 0x00, NO_LINE, 20, LY, 0},
        {"LYC 153: requested at line 153's start", line_153_in_16, 0x40, 153, 16, IF, 0xE2},
        {"LYC 153: the flag lasts 4 dots", line_153_in_16, 0x40, 153, 20, STAT, 0xC1},
        {"LYC 0: not at line 153's start", line_153_in_16, 0x40, 0, 16, IF, 0xE0},
        {"LYC 0: requested when LY turns 0", line_153_in_16, 0x40, 0, 20, IF, 0xE2},
        {"LYC 0: flagged in VBlank", line_153_in_16, 0x40, 0, 20, STAT, 0xC5},
        {"HBlank: not while drawing", hblank_in_16, 0x08, NO_LINE, 12, IF, 0xE0},
        {"HBlank: requested as drawing ends", hblank_in_16, 0x08, NO_LINE, 16, IF, 0xE2},
        {"HBlank: blocked while LY = LYC holds the line", hblank_in_16, 0x48, 5, 16, IF, 0xE0},
        {"drawing lowers what OAM scan raised", drawing_in_16, 0x28, NO_LINE, 16 + 172, IF, 0xE2},
        {"...and only HBlank raises it again", drawing_in_16, 0x28, NO_LINE, 16 + 168, IF, 0xE0},
        {"VBlank: its STAT request blocked by HBlank's", vblank_in_16, 0x18, NO_LINE, 16, IF, 0xE1},
        {"VBlank: requested when the line was low", vblank_in_16, 0x10, NO_LINE, 16, IF, 0xE3},

        {"line 0: HBlank's mode bits the M-cycle before", line_0_in_16, 0x00, NO_LINE, 12, STAT, 0x80},
        {"line 0: the OAM scan", line_0_in_16, 0x00, NO_LINE, 16, STAT, 0x82},
    };
    for (const Case& c : cases)
        EXPECT_EQ(run_program(c.point, c.stat, c.lyc, c.at, {LDH_FROM, c.reg}), c.read) << c.what;
}

// A STAT write that enables a source whose condition holds raises the line
// (seen by the next instruction, 12 cycles later); one that does not hold, or
// a line already high, requests nothing.
TEST(StatInterrupt, EnablingAHoldingSourceRequestsAtOnce) {
    const PpuPoint hblank = {5, 0, 0};
    struct Case {
        const char* what;
        uint8_t stat_before, lyc, stat_written;
        uint8_t read;
    };
    const Case cases[] = {
        {"HBlank in HBlank", 0x00, NO_LINE, 0x08, 0xE2},
        {"OAM scan in HBlank", 0x00, NO_LINE, 0x20, 0xE0},
        {"LY = LYC on line 5", 0x00, 5, 0x40, 0xE2},
        {"HBlank while LY = LYC holds the line", 0x40, 5, 0x48, 0xE0},
        {"after LY = LYC is dropped", 0x40, 5, 0x00, 0xE0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(run_program(hblank, c.stat_before, c.lyc, 0, {LDH_TO, STAT, LDH_FROM, IF}, c.stat_written), c.read)
            << c.what;
}
