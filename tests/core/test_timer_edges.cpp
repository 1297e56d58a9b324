// The timer's edge cases, seen by small programs: the overflow's one-cycle
// delay before TMA is reloaded and the interrupt requested, writes in the two
// cycles around it, and divider and TAC writes that make the counted bit fall.
// Each memory access takes its own M-cycle; "at cycle c" below is the cycle
// of the access itself.
#include "core/vexl.h"
#include "tests/support/test_machine.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

constexpr uint8_t LDH_TO = 0xE0, LDH_FROM = 0xF0;
constexpr uint8_t TIMA = 0x05, TMA = 0x06, TAC = 0x07, DIV = 0x04, IF = 0x0F;

struct Observed {
    uint8_t a;     // what the program read, if it read
    uint8_t tima;  // after the program
    bool interrupt;
};

// Runs the timed program with A = a_value and the timer as given.
Observed run_program(uint16_t div, uint8_t tac, uint8_t tima, uint8_t a_value, uint32_t at,
                     std::vector<uint8_t> access) {
    const TimedProgram program = timed_program(at, access);
    TestMachine m(program.rom);
    m->io[IO_IF] = 0;
    m->div_counter = div;
    m->io[IO_TAC] = tac;
    m->io[IO_TIMA] = tima;
    m->io[IO_TMA] = 0x80;
    m->a = a_value;
    run_to_end(m.ctx, program);
    EXPECT_EQ(m->pc, program.end);
    return {m->a, m->io[IO_TIMA], (m->io[IO_IF] & 0x04) != 0};
}

} // namespace

// TAC 0x04 counts divider bit 9: with the divider at 0x3E0 TIMA 0xFF
// overflows at cycle 32, and the next edge is 1024 cycles away.
TEST(TimerEdges, OverflowReloadsTmaOneCycleLate) {
    constexpr uint16_t DIV_32_BEFORE = 0x3E0;
    constexpr uint32_t T = 32;
    struct Case {
        const char* what;
        uint32_t at;
        std::vector<uint8_t> access;
        uint8_t a_value;
        Observed expected;
    };
    const Case cases[] = {
        {"TIMA read before the overflow", T - 4, {LDH_FROM, TIMA}, 0, {0xFF, 0x80, true}},
        {"TIMA reads 0 in the cycle after it", T, {LDH_FROM, TIMA}, 0, {0x00, 0x80, true}},
        {"then TMA", T + 4, {LDH_FROM, TIMA}, 0, {0x80, 0x80, true}},
        {"no interrupt in the cycle after it", T, {LDH_FROM, IF}, 0, {0xE0, 0x80, true}},
        {"the interrupt comes with the reload", T + 4, {LDH_FROM, IF}, 0, {0xE4, 0x80, true}},
        {"a TIMA write before it is counted on", T - 4, {LDH_TO, TIMA}, 0x33, {0x33, 0x34, false}},
        {"a TIMA write in the cycle after it cancels the reload", T, {LDH_TO, TIMA}, 0x33, {0x33, 0x33, false}},
        {"a TIMA write in the reload's cycle is lost", T + 4, {LDH_TO, TIMA}, 0x33, {0x33, 0x80, true}},
        {"a TIMA write after the reload lands", T + 8, {LDH_TO, TIMA}, 0x33, {0x33, 0x33, true}},
        {"a TMA write in the cycle after it is reloaded", T, {LDH_TO, TMA}, 0x44, {0x44, 0x44, true}},
        {"a TMA write in the reload's cycle lands in TIMA too", T + 4, {LDH_TO, TMA}, 0x44, {0x44, 0x44, true}},
        {"a TMA write after the reload waits for the next", T + 8, {LDH_TO, TMA}, 0x44, {0x44, 0x80, true}},
    };
    for (const Case& c : cases) {
        const Observed seen = run_program(DIV_32_BEFORE, 0x04, 0xFF, c.a_value, c.at, c.access);
        EXPECT_EQ(seen.a, c.expected.a) << c.what;
        EXPECT_EQ(seen.tima, c.expected.tima) << c.what;
        EXPECT_EQ(seen.interrupt, c.expected.interrupt) << c.what;
    }
}

// TIMA counts falling edges of (timer on AND the selected divider bit): a
// divider reset or a TAC change that drops that level counts one at once,
// seen by the next instruction (which reads TIMA 12 cycles later; the cases
// keep the selected bit from falling in between and in the 12 cycles before
// the write).
TEST(TimerEdges, DividerAndTacWritesThatDropTheCountedBitCountOne) {
    struct Case {
        const char* what;
        uint16_t div;  // at the write
        uint8_t tac, tima;
        uint8_t reg, value;
        uint8_t read;
        bool interrupt;
    };
    const Case cases[] = {
        {"divider reset with bit 5 set", 0x0028, 0x06, 0x10, DIV, 0, 0x11, false},
        {"divider reset with bit 5 clear", 0x0010, 0x06, 0x10, DIV, 0, 0x10, false},
        {"divider reset with the timer off", 0x0028, 0x02, 0x10, DIV, 0, 0x10, false},
        {"divider reset overflows; TMA by the next instruction", 0x0028, 0x06, 0xFF, DIV, 0, 0x80, true},
        {"TAC: bit 5 set to bit 9 clear", 0x0028, 0x06, 0x10, TAC, 0x04, 0x11, false},
        {"TAC: bit 5 set to bit 7 set", 0x00A8, 0x06, 0x10, TAC, 0x07, 0x10, false},
        {"TAC: timer off with bit 5 set", 0x0028, 0x06, 0x10, TAC, 0x02, 0x11, false},
        {"TAC: timer off with bit 5 clear", 0x0010, 0x06, 0x10, TAC, 0x02, 0x10, false},
        {"TAC: timer on with bit 5 set (a rise)", 0x0028, 0x02, 0x10, TAC, 0x06, 0x10, false},
        {"TAC: bit 9 clear to bit 5 set (a rise)", 0x0028, 0x04, 0x10, TAC, 0x06, 0x10, false},
    };
    for (const Case& c : cases) {
        const Observed seen = run_program(uint16_t(c.div - 12), c.tac, c.tima, c.value, 12, {LDH_TO, c.reg, LDH_FROM, TIMA});
        EXPECT_EQ(seen.a, c.read) << c.what;
        EXPECT_EQ(seen.interrupt, c.interrupt) << c.what;
    }
}
