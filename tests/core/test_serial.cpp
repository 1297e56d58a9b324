// The serial port: an internal-clock transfer takes eight bit times, then SB
// holds what came in (0xFF with no partner), SC bit 7 clears and the serial
// interrupt is requested; an external-clock transfer waits for a partner that
// never comes; a save state keeps a transfer's progress.
#include "core/vexl.h"
#include "platform/snapshot/snapshot.h"
#include "tests/support/test_machine.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

bool serial_done(const GBContext* ctx) { return (ctx->io[IO_SC] & 0x80) == 0 && (ctx->io[IO_IF] & 0x08); }

// Ticks 4 cycles at a time until the transfer is done; the cycles it took.
uint32_t cycles_until_done(GBContext* ctx, uint32_t limit = 100000) {
    const uint32_t start = ctx->cycles;
    while (!serial_done(ctx) && ctx->cycles - start < limit) gb_tick(ctx, 4);
    return ctx->cycles - start;
}

} // namespace

TEST(Serial, TransferTakesEightBitTimes) {
    struct Case {
        const char* name;
        uint8_t sc;
        bool double_speed;
        uint32_t cycles;  // CPU cycles from the write to the interrupt
    };
    const Case cases[] = {
        {"8192 Hz", 0x81, false, 8 * 512},
        {"fast clock", 0x83, false, 8 * 16},
        // The serial clock follows the CPU's: the same CPU cycles, half the time.
        {"8192 Hz, double speed", 0x81, true, 8 * 512},
        {"fast clock, double speed", 0x83, true, 8 * 16},
    };
    for (const Case& c : cases) {
        TestMachine m(make_rom());
        if (c.double_speed) m->io[IO_KEY1] = 0x80;
        m->io[IO_IF] = 0;
        gb_write8(m.ctx, 0xFF01, 0x41);
        gb_write8(m.ctx, 0xFF02, c.sc);
        gb_tick(m.ctx, 4);  // the instruction that wrote SC
        // Bits 2-6 are not wired and read 1.
        EXPECT_EQ(gb_read8(m.ctx, 0xFF02), c.sc | 0x7C) << c.name << ": shifting";
        EXPECT_EQ(gb_read8(m.ctx, 0xFF01), 0x41) << c.name;
        EXPECT_EQ(cycles_until_done(m.ctx) + 4, c.cycles) << c.name;
        EXPECT_EQ(gb_read8(m.ctx, 0xFF01), 0xFF) << c.name << ": no partner, the line stays high";
        EXPECT_EQ(gb_read8(m.ctx, 0xFF02), (c.sc & 0x7F) | 0x7C) << c.name;
    }
}

TEST(Serial, ExternalClockTransferNeverCompletesWithoutAPartner) {
    static int calls = 0;
    GBPlatformCallbacks cb{};
    cb.serial_transfer = [](GBContext*, uint8_t, int, int) -> uint8_t { return ++calls, 0x00; };
    auto rom = make_rom();
    put_code(rom, 0x100, {0x18, 0xFE});  // JR -2
    TestMachine m(rom, &cb);
    m->io[IO_IF] = 0;
    gb_write8(m.ctx, 0xFF01, 0x41);
    gb_write8(m.ctx, 0xFF02, 0x80);
    for (int frame = 0; frame < 60; ++frame) {
        gb_run_frame(m.ctx);
        gb_reset_frame(m.ctx);
        m->yield_requested = 0;
    }
    EXPECT_EQ(gb_read8(m.ctx, 0xFF02), 0xFC);
    EXPECT_EQ(gb_read8(m.ctx, 0xFF01), 0x41);
    EXPECT_EQ(m->io[IO_IF] & 0x08, 0);
    EXPECT_EQ(calls, 0);
}

TEST(Serial, FrontEndSeesTheByteWhenTheTransferCompletes) {
    static std::vector<int> sent;
    GBPlatformCallbacks cb{};
    cb.serial_transfer = [](GBContext*, uint8_t out, int fast, int) -> uint8_t {
        sent.push_back(out | fast << 8);
        return 0x5A;
    };
    TestMachine m(make_rom(), &cb);
    gb_write8(m.ctx, 0xFF01, 'P');
    gb_write8(m.ctx, 0xFF02, 0x83);
    gb_tick(m.ctx, 8 * 16 - 4);
    EXPECT_TRUE(sent.empty()) << "nothing is sent before the last bit";
    gb_tick(m.ctx, 4);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], 'P' | 1 << 8);
    EXPECT_EQ(gb_read8(m.ctx, 0xFF01), 0x5A);
}

TEST(Serial, ClearingTheStartBitStopsATransfer) {
    TestMachine m(make_rom());
    m->io[IO_IF] = 0;
    gb_write8(m.ctx, 0xFF02, 0x81);
    gb_tick(m.ctx, 1000);
    gb_write8(m.ctx, 0xFF02, 0x01);
    gb_tick(m.ctx, 8192);
    EXPECT_EQ(m->io[IO_IF] & 0x08, 0);
    EXPECT_EQ(gb_read8(m.ctx, 0xFF02), 0x7D);
}

TEST(Serial, SaveStateTakenMidTransferCompletesOnLoad) {
    const auto rom = make_rom();
    TestMachine saved(rom);
    saved->io[IO_IF] = 0;
    gb_write8(saved.ctx, 0xFF02, 0x81);
    gb_tick(saved.ctx, 1000);
    std::vector<uint8_t> state(snapshot_state_size(saved.ctx));
    ASSERT_TRUE(snapshot_write_state(saved.ctx, state.data()));

    TestMachine loaded(rom);
    snapshot_apply_state(loaded.ctx, state.data());
    EXPECT_EQ(gb_read8(loaded.ctx, 0xFF02), 0xFD);
    EXPECT_EQ(cycles_until_done(loaded.ctx), 4096u - 1000);
    EXPECT_EQ(gb_read8(loaded.ctx, 0xFF01), 0xFF);

    // A file from before transfers took time has no progress: the transfer
    // SC shows starts over.
    state[68] = state[69] = 0;
    TestMachine old(rom);
    snapshot_apply_state(old.ctx, state.data());
    EXPECT_EQ(cycles_until_done(old.ctx), 4096u);
}

namespace {

constexpr uint16_t PASSES = 0xFFC0;  // the main loop's 16-bit pass count

// IE = serial; the first transfer starts; the main loop waits in HALT and
// counts a pass each time it wakes. The serial handler starts the next
// transfer before anything else: its write to SC comes 56 cycles after the
// last transfer ended (the interrupt's entry 20, PUSH AF 16, LD A 8 and the
// LDH's write in its third M-cycle 12).
std::vector<uint8_t> rearming_program(uint8_t sc) {
    auto rom = make_rom();
    put_code(rom, 0x58, {0xF5, 0x3E, sc, 0xE0, 0x02, 0xF1, 0xD9});  // PUSH AF; LD A,sc; LDH (SC),A; POP AF; RETI
    put_code(rom, 0x100, {0xC3, 0x50, 0x01});
    put_code(rom, 0x150, {0x3E, 0x08, 0xE0, 0xFF,                     // IE = serial
                          0x3E, sc, 0xE0, 0x02, 0xFB,                 // start; EI
                          0x76,                                       // main: HALT
                          0x21, uint8_t(PASSES), uint8_t(PASSES >> 8),  // LD HL,PASSES
                          0x34, 0x20, 0x02, 0x2C, 0x34,               // INC (HL); JR NZ,+2; INC L; INC (HL)
                          0x18, 0xF5});                               // JR main
    return rom;
}

unsigned passes_in_a_second(uint8_t sc, bool skip_idle) {
    TestMachine m(rearming_program(sc));
    vexl_skip_idle = skip_idle;
    uint32_t spent = 0;
    while (spent < GB_CPU_HZ) {
        spent += gb_run_frame(m.ctx);
        gb_reset_frame(m.ctx);
        m->yield_requested = 0;
    }
    vexl_skip_idle = true;
    const unsigned passes = m->hram[PASSES - 0xFF80] | m->hram[PASSES + 1 - 0xFF80] << 8;
    return unsigned(uint64_t(passes) * GB_CPU_HZ / spent);
}

} // namespace

TEST(Serial, MainLoopRunsBetweenTransfersRearmedByTheHandler) {
    struct Case {
        const char* name;
        uint8_t sc;
        uint32_t transfer_cycles;
    };
    // 8192 bits a second make 1024 transfers; the fast clock 32 times as many,
    // less the handler's 56 cycles between one transfer and the next.
    const Case cases[] = {{"8192 Hz", 0x81, 4096}, {"fast clock", 0x83, 128}};
    for (const Case& c : cases)
        for (bool skip : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (skip ? " skipping idle time" : " stepping"));
            const double expected = double(GB_CPU_HZ) / (c.transfer_cycles + 56);
            const unsigned passes = passes_in_a_second(c.sc, skip);
            EXPECT_NEAR(passes, expected, expected * 0.01);
        }
}
