// Frames run inside a lookahead (run-ahead's frames ahead) leave nothing
// outside the machine: a program that breaks with LD B,B, executes an unused
// opcode (a log line) and calls a routine (an entry-point trace line) in a
// loop, with the picture on (hardware trace lines), shows all of it in a
// real frame and none of it in a lookahead, which also neither counts toward
// nor ends at the instruction limit.
#include "core/vexl.h"
#include "trace/hwtrace.h"
#include "tests/support/test_machine.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

int g_breaks = 0;
void count_break(GBContext*) { ++g_breaks; }

long file_size(FILE* f) {
    std::fflush(f);
    std::fseek(f, 0, SEEK_END);
    return std::ftell(f);
}

struct Outputs {
    long trace;
    uint32_t hwtrace_frames;
    int breaks;
    std::string log;
    uint64_t instructions;
};

TEST(Lookahead, FramesRunInALookaheadLeaveNoTraceOutsideTheMachine) {
    auto rom = make_rom();
    // LCD on; loop: LD B,B; unused opcode 0xD3; CALL 0x0200; JR loop. 0x0200: RET.
    put_code(rom, 0x100, {0x3E, 0x91, 0xE0, 0x40, 0x40, 0xD3, 0xCD, 0x00, 0x02, 0x18, 0xF9});
    put_code(rom, 0x200, {0xC9});
    TestMachine m(rom);
    FILE* trace = std::tmpfile();
    ASSERT_NE(trace, nullptr);
    m->trace_file = trace;  // closed with the machine
    m->trace_active = 1;
    ASSERT_TRUE(hwtrace_init("/dev/null"));
    vexl_debug_break = count_break;

    auto outputs = [&](const std::string& log) {
        return Outputs{file_size(trace), hwtrace_frame_count(), g_breaks, log, vexl_instruction_count};
    };
    auto frame = [&](bool lookahead) {
        testing::internal::CaptureStderr();
        if (lookahead) vexl_lookahead_begin();
        gb_run_frame(m.ctx);
        gb_reset_frame(m.ctx);
        if (lookahead) vexl_lookahead_end();
        return outputs(testing::internal::GetCapturedStderr());
    };

    const Outputs start = outputs("");
    const Outputs real = frame(false);
    EXPECT_GT(real.trace, start.trace);
    EXPECT_GT(real.hwtrace_frames, start.hwtrace_frames);
    EXPECT_GT(real.breaks, start.breaks);
    EXPECT_NE(real.log.find("unused opcode 0xD3"), std::string::npos) << real.log;
    EXPECT_GT(real.instructions, start.instructions);

    // A limit the frame would pass ends the process in a real frame.
    const uint64_t limit = vexl_instruction_count + 100;
    vexl_instruction_limit = limit;
    const Outputs ahead = frame(true);
    EXPECT_EQ(vexl_instruction_limit, limit);
    vexl_instruction_limit = 0;
    EXPECT_EQ(ahead.trace, real.trace);
    EXPECT_EQ(ahead.hwtrace_frames, real.hwtrace_frames);
    EXPECT_EQ(ahead.breaks, real.breaks);
    EXPECT_EQ(ahead.log, "");
    EXPECT_EQ(ahead.instructions, real.instructions);
    EXPECT_EQ(vexl_debug_break, &count_break) << "put back at the end";
    EXPECT_FALSE(vexl_lookahead);

    hwtrace_close();
    vexl_debug_break = nullptr;
}

}  // namespace
