// Games copy their sprite table into OAM from the VBlank handler with a
// routine in high RAM that starts the OAM DMA and waits for it. Every way a
// game may enter and leave that routine must keep the program running.
#include "core/vexl.h"
#include "tests/support/test_machine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

enum class Entry { Jp, Call };      // the VBlank vector jumps to the routine, or a handler calls it
enum class Ending { Reti, Ret };
enum class Stack { WorkRam, HighRam };
enum class MainLoop { Halt, Busy };

struct Variant {
    Entry entry;
    Ending ending;
    Stack stack;
    MainLoop main;
    std::string name() const {
        return std::string(entry == Entry::Jp ? "jp" : "call") + (ending == Ending::Reti ? "_reti" : "_ret") +
               (stack == Stack::WorkRam ? "_stack_wram" : "_stack_hram") + (main == MainLoop::Halt ? "_halt" : "_busy");
    }
};

constexpr uint16_t COUNTER = 0xFFC0;  // the main loop's 16-bit pass count, in high RAM
constexpr uint8_t TRAP = 0x40;        // LD B,B: the program itself never executes it

// The routine copied to 0xFF80: start the transfer from 0xC000, wait in
// high RAM, return. Entered by JP from the vector it saves AF itself.
std::vector<uint8_t> routine(const Variant& v) {
    std::vector<uint8_t> code;
    if (v.entry == Entry::Jp) code.push_back(0xF5);            // PUSH AF
    code.insert(code.end(), {0x3E, 0xC0, 0xE0, 0x46,           // LD A,$C0; LDH ($46),A
                             0x3E, 0x30, 0x3D, 0x20, 0xFD});   // LD A,$30; DEC A; JR NZ,-3
    if (v.entry == Entry::Jp) code.push_back(0xF1);            // POP AF
    code.push_back(v.ending == Ending::Reti ? 0xD9 : 0xC9);
    return code;
}

std::vector<uint8_t> program(const Variant& v) {
    auto rom = make_rom();
    if (v.entry == Entry::Jp)
        put_code(rom, 0x40, {0xC3, 0x80, 0xFF});                      // JP $FF80
    else
        put_code(rom, 0x40, {0xF5, 0xCD, 0x80, 0xFF, 0xF1, 0xD9});    // PUSH AF; CALL $FF80; POP AF; RETI
    // Reading unmapped memory as code runs RST 38: a trap there too.
    put_code(rom, 0x38, {TRAP, 0x18, 0xFD});
    put_code(rom, 0x100, {0xC3, 0x50, 0x01});
    const uint16_t sp = v.stack == Stack::WorkRam ? 0xD000 : 0xFFFE;
    put_code(rom, 0x150, {0x31, uint8_t(sp), uint8_t(sp >> 8),       // LD SP,nn
                          0x3E, 0x01, 0xE0, 0xFF});                   // IE = VBlank
    // Main loop at 0x157. EI on each pass, so that a routine that returns
    // with RET (leaving interrupts off) is entered again next frame.
    put_code(rom, 0x157, {0xFB});
    if (v.main == MainLoop::Halt)
        put_code(rom, 0x158, {0x76, 0x00, 0x00, 0x00});               // HALT; NOP; NOP; NOP
    else
        put_code(rom, 0x158, {0x00, 0x00, 0x00, 0x00});
    put_code(rom, 0x15C, {0x21, uint8_t(COUNTER), uint8_t(COUNTER >> 8),  // LD HL,COUNTER
                          0x34, 0x20, 0x02, 0x2C, 0x34,                   // INC (HL); JR NZ,+2; INC L; INC (HL)
                          0x18, 0xF1});                                   // JR main
    return rom;
}

struct Result {
    unsigned passes = 0;
    unsigned traps = 0;
    bool crashed = false;
    bool oam_filled = false;
};

unsigned g_traps = 0;
void count_trap(GBContext*) { ++g_traps; }

Result run(const Variant& v, bool skip_idle) {
    TestMachine m(program(v));
    // Work RAM, its echo and the OAM copies of it hold the trap, so code
    // running anywhere but ROM and high RAM is seen.
    for (uint32_t i = 0; i < GB_WRAM_SIZE; ++i) m->wram[i] = TRAP;
    const auto code = routine(v);
    for (size_t i = 0; i < code.size(); ++i) m->hram[i] = code[i];
    g_traps = 0;
    vexl_debug_break = count_trap;
    vexl_skip_idle = skip_idle;
    Result r;
    auto counter = [&] { return uint16_t(m->hram[COUNTER - 0xFF80] | m->hram[COUNTER + 1 - 0xFF80] << 8); };
    for (int frame = 0; frame < 600 && !m->crashed; ++frame) {
        const uint16_t before = counter();
        gb_run_frame(m.ctx);
        gb_reset_frame(m.ctx);
        m->yield_requested = 0;
        r.passes += uint16_t(counter() - before);
    }
    vexl_skip_idle = true;
    vexl_debug_break = nullptr;
    r.traps = g_traps;
    r.crashed = m->crashed;
    r.oam_filled = true;
    for (uint32_t i = 0; i < GB_OAM_SIZE; ++i) r.oam_filled = r.oam_filled && m->oam[i] == TRAP;
    return r;
}

} // namespace

TEST(OamDma, RoutineInHighRamKeepsEveryProgramRunning) {
    for (Entry entry : {Entry::Jp, Entry::Call})
        for (Ending ending : {Ending::Reti, Ending::Ret})
            for (Stack stack : {Stack::WorkRam, Stack::HighRam})
                for (MainLoop main : {MainLoop::Halt, MainLoop::Busy})
                    for (bool skip : {true, false}) {
                        // A busy main loop is never skipped: one run will do. Stepping
                        // through HALT is checked on the program that used to crash.
                        if (!skip && (main == MainLoop::Busy || entry != Entry::Jp || ending != Ending::Reti))
                            continue;
                        const Variant v{entry, ending, stack, main};
                        SCOPED_TRACE(v.name() + (skip ? " skipping idle time" : " stepping"));
                        const Result r = run(v, skip);
                        EXPECT_FALSE(r.crashed);
                        EXPECT_EQ(r.traps, 0u) << "code ran outside ROM and high RAM";
                        EXPECT_TRUE(r.oam_filled);
                        // One pass a frame while halted; a busy loop passes many times.
                        if (main == MainLoop::Halt)
                            EXPECT_GE(r.passes, 590u);
                        else
                            EXPECT_GE(r.passes, 600u * 100);
                    }
}
