/*
 * Checks the CPU's ALU helpers by calling them directly on a TestMachine context, then places
 * short programs at 0x100 and runs them through gb_step, checking registers, flags, where pc ends
 * and how many cycles the step added. The Flags helpers gather the four flag fields so a whole set
 * compares in one EXPECT_EQ and prints readably when it fails. Most programs end in 0x18 0xFE, a
 * JR whose target is its own address, so execution cannot run past the bytes placed.
 */
#include "core/vexl.h"
#include "tests/support/test_machine.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Flags {
    int z, n, h, c;
};

Flags flags(const GBContext* ctx) { return {ctx->flag_z, ctx->flag_n, ctx->flag_h, ctx->flag_c}; }

// Needed because EXPECT_EQ compares two Flags values with ==.
bool operator==(const Flags& a, const Flags& b) { return a.z == b.z && a.n == b.n && a.h == b.h && a.c == b.c; }

// Lets gtest print both Flags values, as "Z1 N0 H1 C0", when an expectation fails.
std::ostream& operator<<(std::ostream& os, const Flags& f) {
    return os << "Z" << f.z << " N" << f.n << " H" << f.h << " C" << f.c;
}

} // namespace

TEST(Alu, EightBitOperationsSetResultAndFlags) {
    struct Case {
        const char* name;
        // An ALU helper that combines A with v, writing the result to A and the flags to the
        // context.
        void (*op)(GBContext*, uint8_t);
        uint8_t a, v;
        // Copied into flag_c before the op. Only adc and sbc should read it; the logic ops are
        // given 1 to show they clear C.
        int carry_in;
        uint8_t result;
        Flags expected;
    };
    // Example for "cp keeps A": 0x10 compared with 0x20 leaves A at 0x10, sets N, sets C because
    // 0x20 is larger than 0x10, and leaves H clear because both low nibbles are 0.
    const Case cases[] = {
        {"add half carry", gb_add8, 0x0F, 0x01, 0, 0x10, {0, 0, 1, 0}},
        {"add carry to zero", gb_add8, 0xFF, 0x01, 0, 0x00, {1, 0, 1, 1}},
        {"adc with carry", gb_adc8, 0x0E, 0x01, 1, 0x10, {0, 0, 1, 0}},
        {"sub half borrow", gb_sub8, 0x10, 0x01, 0, 0x0F, {0, 1, 1, 0}},
        {"sub equal", gb_sub8, 0x42, 0x42, 0, 0x00, {1, 1, 0, 0}},
        {"sbc borrow through", gb_sbc8, 0x00, 0x00, 1, 0xFF, {0, 1, 1, 1}},
        {"and sets H", gb_and8, 0xF0, 0x0F, 1, 0x00, {1, 0, 1, 0}},
        {"or", gb_or8, 0xF0, 0x0F, 1, 0xFF, {0, 0, 0, 0}},
        {"xor self", gb_xor8, 0x5A, 0x5A, 1, 0x00, {1, 0, 0, 0}},
        {"cp keeps A", gb_cp8, 0x10, 0x20, 0, 0x10, {0, 1, 0, 1}},
    };
    // One machine serves every case. Only A and C are set again before each op, yet all four flags
    // are checked after it.
    TestMachine m(make_rom());
    for (const Case& c : cases) {
        m->a = c.a;
        m->flag_c = uint8_t(c.carry_in);
        c.op(m.ctx, c.v);
        EXPECT_EQ(m->a, c.result) << c.name;
        EXPECT_EQ(flags(m.ctx), c.expected) << c.name;
    }
}

// C is set before the calls and stays 1 in every expected set. Decrementing 0x10 borrows from bit
// 4, which sets H, and decrementing 0x01 reaches zero, which sets Z.
TEST(Alu, IncDecKeepCarry) {
    TestMachine m(make_rom());
    m->flag_c = 1;
    EXPECT_EQ(gb_inc8(m.ctx, 0x0F), 0x10);
    EXPECT_EQ(flags(m.ctx), (Flags{0, 0, 1, 1}));
    EXPECT_EQ(gb_dec8(m.ctx, 0x10), 0x0F);
    EXPECT_EQ(flags(m.ctx), (Flags{0, 1, 1, 1}));
    EXPECT_EQ(gb_dec8(m.ctx, 0x01), 0x00);
    EXPECT_EQ(flags(m.ctx), (Flags{1, 1, 0, 1}));
}

// Adding 1 to HL=0x0FFF carries out of bit 11, which sets H, and the Z set beforehand survives.
// For SP, 0x00FF+1 takes H and C from the low byte: 0xF+1 and 0xFF+1 both overflow. SP+(-1) adds
// 0xFF to a low byte of 0x00, so nothing carries and the flags all clear.
TEST(Alu, SixteenBitAndStackPointerArithmetic) {
    TestMachine m(make_rom());
    gb_set_hl(m.ctx, 0x0FFF);
    m->flag_z = 1;
    gb_add16(m.ctx, 0x0001);
    EXPECT_EQ(gb_hl(m.ctx), 0x1000);
    EXPECT_EQ(flags(m.ctx), (Flags{1, 0, 1, 0}));
    m->sp = 0x00FF;
    gb_add_sp(m.ctx, 1);
    EXPECT_EQ(m->sp, 0x0100);
    EXPECT_EQ(flags(m.ctx), (Flags{0, 0, 1, 1}));
    m->sp = 0x1000;
    // The value returned equals SP, which stays at 0x1000, while HL receives 0x0FFF.
    EXPECT_EQ(gb_ld_hl_sp_n(m.ctx, -1), 0x1000);
    EXPECT_EQ(gb_hl(m.ctx), 0x0FFF);
    EXPECT_EQ(flags(m.ctx), (Flags{0, 0, 0, 0}));
}

// RLC moves bit 7 into both bit 0 and C. RR then shifts that carry into bit 7. SRA keeps bit 7, so
// 0x81 gives 0xC0. SRL of 0x01 gives 0 with C set. BIT 3 of 0xF7 finds the bit clear, which sets Z
// and H.
TEST(Alu, RotatesShiftsAndBit) {
    TestMachine m(make_rom());
    m->flag_c = 0;
    EXPECT_EQ(gb_rlc(m.ctx, 0x80), 0x01);
    EXPECT_EQ(m->flag_c, 1);
    EXPECT_EQ(gb_rr(m.ctx, 0x00), 0x80);  // carry in
    EXPECT_EQ(m->flag_c, 0);
    EXPECT_EQ(gb_sra(m.ctx, 0x81), 0xC0);
    EXPECT_EQ(m->flag_c, 1);
    EXPECT_EQ(gb_srl(m.ctx, 0x01), 0x00);
    EXPECT_EQ(flags(m.ctx), (Flags{1, 0, 0, 1}));
    EXPECT_EQ(gb_swap(m.ctx, 0xA5), 0x5A);
    m->a = 0x00;
    m->flag_c = 0;
    gb_rlca(m.ctx);
    EXPECT_EQ(m->flag_z, 0);  // accumulator rotates never set Z
    gb_bit(m.ctx, 3, 0xF7);
    EXPECT_EQ(flags(m.ctx), (Flags{1, 0, 1, 0}));
}

// DAA turns binary results back into BCD. 0x15+0x27=0x3C becomes 0x42. 0x99+0x01=0x9A becomes 0x00
// with Z and C. After a subtraction N is set, so 0x42-0x15=0x2D becomes 0x27.
TEST(Alu, DecimalAdjust) {
    TestMachine m(make_rom());
    m->a = 0x15;
    gb_add8(m.ctx, 0x27);
    gb_daa(m.ctx);
    EXPECT_EQ(m->a, 0x42);
    m->a = 0x99;
    gb_add8(m.ctx, 0x01);
    gb_daa(m.ctx);
    EXPECT_EQ(m->a, 0x00);
    EXPECT_EQ(m->flag_z, 1);
    EXPECT_EQ(m->flag_c, 1);
    m->a = 0x42;
    gb_sub8(m.ctx, 0x15);
    gb_daa(m.ctx);
    EXPECT_EQ(m->a, 0x27);
    EXPECT_EQ(m->flag_n, 1);
}

TEST(Interpreter, PopAfClearsTheLowNibbleAndPushAfPacksTheFlags) {
    auto rom = make_rom();
    put_code(rom, 0x100, {0xF1, 0xF5, 0x18, 0xFE});  // POP AF; PUSH AF; JR -2
    TestMachine m(rom);
    m->sp = 0xC100;
    // The popped word gives A=0x12 and F=0xFF. The four unused low bits of F must read back as
    // zero.
    gb_write16(m.ctx, 0xC100, 0x12FF);
    gb_step(m.ctx);
    EXPECT_EQ(m->a, 0x12);
    EXPECT_EQ(m->f, 0xF0);
    EXPECT_EQ(flags(m.ctx), (Flags{1, 1, 1, 1}));
    // SP is back at 0xC100 after the pop and push, so this reads the word PUSH AF wrote.
    EXPECT_EQ(gb_read16(m.ctx, m->sp), 0x12F0);
}

TEST(Interpreter, HaltBugExecutesTheNextByteTwice) {
    auto rom = make_rom();
    put_code(rom, 0x100, {0x76, 0x3C, 0x18, 0xFE});  // HALT; INC A; JR -2
    TestMachine m(rom);
    // With IME off and IE & IF both 0x01, an interrupt is pending, so HALT returns at once. The
    // byte after it is fetched twice, which brings A to 2.
    m->ime = 0;
    m->io[GB_IE_INDEX] = 0x01;
    m->io[IO_IF] = 0x01;
    m->a = 0;
    gb_step(m.ctx);  // HALT does not halt
    EXPECT_EQ(m->halted, 0);
    gb_step(m.ctx);  // INC A fetched without advancing
    gb_step(m.ctx);  // INC A again, then JR
    EXPECT_EQ(m->a, 2);
}

// JR NZ is not taken (8 cycles), then NOP (4), then JR Z is taken (12). The step stops at the
// taken jump's target, 0x105+1=0x106, instead of running on into the loop.
TEST(Interpreter, ConditionalJumpsEndTheBlockOnlyWhenTaken) {
    auto rom = make_rom();
    // JR NZ,+2 (not taken: Z set); NOP; JR Z,+1 (taken); NOP; target: JR -2
    put_code(rom, 0x100, {0x20, 0x02, 0x00, 0x28, 0x01, 0x00, 0x18, 0xFE});
    TestMachine m(rom);
    m->flag_z = 1;
    uint32_t before = m->cycles;
    gb_step(m.ctx);
    EXPECT_EQ(m->pc, 0x106);
    EXPECT_EQ(m->cycles - before, 8u + 4u + 12u);
}

TEST(Interpreter, CallsAndReturnsCostTheirTakenTimes) {
    struct Case {
        std::initializer_list<uint8_t> code;
        uint8_t z;
        uint32_t cycles;
        uint16_t pc;
    };
    const Case cases[] = {
        {{0xCD, 0x00, 0x02}, 0, 24, 0x200},        // CALL nn
        {{0xC4, 0x00, 0x02, 0x18, 0xFE}, 1, 12 + 12, 0x103},  // CALL NZ not taken, then JR
        {{0xCC, 0x00, 0x02}, 1, 24, 0x200},        // CALL Z taken
        {{0xC8}, 1, 20, 0x1234},                   // RET Z taken
        {{0xC0, 0x18, 0xFE}, 1, 8 + 12, 0x101},    // RET NZ not taken, then JR
        {{0xD9}, 0, 16, 0x1234},                   // RETI
        {{0xEF}, 0, 16, 0x28},                     // RST 28
        {{0xC3, 0x34, 0x12}, 0, 16, 0x1234},       // JP nn
    };
    for (const Case& c : cases) {
        auto rom = make_rom();
        size_t at = 0x100;
        for (uint8_t b : c.code) rom[at++] = b;
        TestMachine m(rom);
        m->sp = 0xC100;
        // 0x1234 at SP is the return address that the RET cases pop.
        gb_write16(m.ctx, 0xC100, 0x1234);
        m->flag_z = c.z;
        uint32_t before = m->cycles;
        gb_step(m.ctx);
        // Failure messages name each case by its first opcode, in hex.
        EXPECT_EQ(m->cycles - before, c.cycles) << std::hex << int(*c.code.begin());
        EXPECT_EQ(m->pc, c.pc) << std::hex << int(*c.code.begin());
    }
}

// The routine writes A=0xC1 to 0xFF46, which copies 160 bytes from 0xC100 (wram offset 0x100) into
// OAM. It then counts A down from 0x28 before returning to 0x103.
TEST(Interpreter, OamDmaRoutineInHighRamRunsItsWaitAndReturns) {
    auto rom = make_rom();
    put_code(rom, 0x100, {0xCD, 0x80, 0xFF, 0x18, 0xFE});  // CALL FF80
    TestMachine m(rom);
    // LDH ($46),A; LD A,$28; DEC A; JR NZ,-3; RET
    const uint8_t routine[] = {0xE0, 0x46, 0x3E, 0x28, 0x3D, 0x20, 0xFD, 0xC9};
    for (int i = 0; i < 8; ++i) gb_write8(m.ctx, uint16_t(0xFF80 + i), routine[i]);
    // Filling the bytes with 1 to 160 lets oam[0] and oam[159] confirm that the whole block was
    // copied in order.
    for (int i = 0; i < 160; ++i) m->wram[0x100 + i] = uint8_t(i + 1);
    m->a = 0xC1;
    // The cycles add up as CALL 24, LDH 12 and LD A,n 8, then 40 DECs at 4, 39 taken JRs at 12,
    // the final untaken JR at 8 and RET 16, for 696 in all.
    const uint32_t start = m->cycles;
    // The 100-step bound keeps the test from hanging if control never returns to 0x103.
    for (int blocks = 0; blocks < 100 && m->pc != 0x103; ++blocks) gb_step(m.ctx);
    EXPECT_EQ(m->pc, 0x103);
    EXPECT_EQ(m->a, 0);
    EXPECT_EQ(m->oam[0], 1);
    EXPECT_EQ(m->oam[159], 160);
    // The wait loop's time passes, as long as the console's transfer (640 cycles).
    EXPECT_EQ(m->cycles - start, 24u + 12 + 8 + 40 * 4 + 39 * 12 + 8 + 16);
}

// 0xD3 is logged with its pc and skipped, so the INC A after it still runs and A becomes 1.
TEST(Interpreter, UnusedOpcodeIsReportedAndSkipped) {
    auto rom = make_rom();
    put_code(rom, 0x100, {0xD3, 0x3C, 0x18, 0xFE});
    TestMachine m(rom);
    m->a = 0;
    testing::internal::CaptureStderr();
    gb_step(m.ctx);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[GB] Interpreter (0x0100): Executed unused opcode 0xD3\n");
    EXPECT_EQ(m->a, 1);
}

TEST(Interpreter, CbPrefixOperatesOnMemoryThroughHl) {
    auto rom = make_rom();
    // SET 0 turns 0x80 into 0x81, and SWAP turns that into 0x18. BIT 7 of 0x18 finds the bit clear
    // and sets Z. The cycles are 16, 16 and 12 for the memory operations, then 12 for the JR.
    put_code(rom, 0x100, {0xCB, 0xC6, 0xCB, 0x36, 0xCB, 0x7E, 0x18, 0xFE});  // SET 0,(HL); SWAP (HL); BIT 7,(HL)
    TestMachine m(rom);
    gb_set_hl(m.ctx, 0xC000);
    m->wram[0] = 0x80;
    uint32_t before = m->cycles;
    gb_step(m.ctx);
    EXPECT_EQ(m->wram[0], 0x18);
    EXPECT_EQ(m->flag_z, 1);
    EXPECT_EQ(m->cycles - before, 16u + 16u + 12u + 12u);
}

// The program loops NOP; JR -3 forever. EXPECT_EXIT runs the body in a child process that only
// ends once the 100-instruction limit exits it with status 0.
TEST(Interpreter, InstructionLimitEndsTheProcessWithStatusZero) {
    auto rom = make_rom();
    put_code(rom, 0x100, {0x00, 0x18, 0xFD});
    EXPECT_EXIT(
        {
            TestMachine m(rom);
            vexl_instruction_limit = 100;
            for (;;) gb_run_frame(m.ctx);
        },
        testing::ExitedWithCode(0), "");
}
