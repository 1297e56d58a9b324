#include "core/game_hooks.h"
#include "core/ppu.h"
#include "core/vexl.h"
#include "tests/support/test_machine.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

TEST(Timing, TimerCountsFallingEdgesOfTheSelectedDividerBit) {
    struct Case {
        uint16_t div;
        uint8_t tac;
        uint32_t ticks;
        uint8_t tima_before, tima_after;
        bool interrupt;
    };
    const Case cases[] = {
        {0x0000, 0x05, 16, 0xFF, 0x00, false},  // overflows at the tick's end: 0 for 4 cycles
        {0x0000, 0x05, 20, 0xFF, 0x80, true},   // then TMA, with the interrupt
        {0x0000, 0x05, 24, 0xFF, 0x80, true},
        {0x000F, 0x05, 4, 0x10, 0x11, false},   // edge inside a short tick
        {0x0000, 0x05, 64, 0x10, 0x14, false},  // every 16 cycles
        {0x0000, 0x04, 1024, 0x10, 0x11, false},
        {0x0000, 0x06, 256, 0x10, 0x14, false},
        {0x0000, 0x07, 256, 0x10, 0x11, false},
        {0x0000, 0x01, 1024, 0x10, 0x10, false},  // timer off
    };
    for (const Case& c : cases) {
        TestMachine m(make_rom());
        m->io[IO_IF] = 0;
        m->div_counter = c.div;
        m->io[IO_TAC] = c.tac;
        m->io[IO_TMA] = 0x80;
        m->io[IO_TIMA] = c.tima_before;
        gb_tick(m.ctx, c.ticks);
        EXPECT_EQ(m->io[IO_TIMA], c.tima_after) << int(c.tac) << " " << c.ticks;
        EXPECT_EQ((m->io[IO_IF] & 0x04) != 0, c.interrupt);
        EXPECT_EQ(gb_read8(m.ctx, 0xFF04), uint8_t((c.div + c.ticks) >> 8));
    }
}

// The divider and the timer are caught up in closed form over whatever span
// passed since they were last looked at: one long span gives what M-cycle
// after M-cycle gives, overflows, reloads and interrupts included.
TEST(Timing, TimerCaughtUpOverALongSpanMatchesEveryMCycle) {
    struct Case {
        const char* what;
        uint16_t div;
        uint8_t tac, tima, tma;
        uint32_t cycles;
    };
    const Case cases[] = {
        {"an overflow every few edges", 0x0000, 0x05, 0xFF, 0xFE, 200},
        {"overflowed at the span's end", 0x0000, 0x05, 0xFE, 0x00, 32},
        {"reloaded at the span's end", 0x0000, 0x05, 0xFF, 0x10, 20},
        {"the slowest bit across the divider's wrap", 0xFE00, 0x04, 0xFE, 0x80, 0x1000},
        {"TMA 0xFF overflows at every edge", 0x0030, 0x06, 0xF0, 0xFF, 4096},
        {"timer off: the divider alone", 0x1234, 0x03, 0x42, 0x00, 9000},
    };
    for (const Case& c : cases) {
        struct Seen {
            uint16_t div;
            uint8_t tima, reload, interrupt;
        } seen[2];
        for (int stepped = 0; stepped < 2; ++stepped) {
            TestMachine m(make_rom());
            m->io[IO_IF] = 0;
            m->div_counter = c.div;
            m->io[IO_TAC] = c.tac;
            m->io[IO_TMA] = c.tma;
            m->io[IO_TIMA] = c.tima;
            if (stepped)
                for (uint32_t t = 0; t < c.cycles; t += 4) gb_tick(m.ctx, 4);
            else
                gb_tick(m.ctx, c.cycles);
            seen[stepped] = {m->div_counter, m->io[IO_TIMA], m->timer_reload, uint8_t(m->io[IO_IF] & 0x04)};
        }
        EXPECT_EQ(seen[0].div, uint16_t(c.div + c.cycles)) << c.what;
        EXPECT_EQ(seen[0].div, seen[1].div) << c.what;
        EXPECT_EQ(seen[0].tima, seen[1].tima) << c.what;
        EXPECT_EQ(seen[0].reload, seen[1].reload) << c.what;
        EXPECT_EQ(seen[0].interrupt, seen[1].interrupt) << c.what;
    }
}

TEST(Timing, EiTakesEffectAfterTheNextInstruction) {
    auto rom = make_rom();
    put_code(rom, 0x100, {0xFB, 0x00, 0x00, 0x18, 0xFE});  // EI; NOP; NOP; JR -2
    TestMachine m(rom);
    m->io[GB_IE_INDEX] = 0x04;
    m->io[IO_IF] = 0x04;
    gb_step(m.ctx);  // EI, then NOP, then the block yields for the interrupt
    EXPECT_EQ(m->pc, 0x102);
    EXPECT_EQ(m->ime, 1);
    uint32_t before = m->cycles;
    gb_handle_interrupts(m.ctx);
    EXPECT_EQ(m->cycles - before, 20u);
    EXPECT_EQ(m->pc, 0x50);
    EXPECT_EQ(m->ime, 0);
    EXPECT_EQ(m->io[IO_IF] & 0x04, 0);
    EXPECT_EQ(gb_read16(m.ctx, m->sp), 0x102);
}

TEST(Timing, DiRightAfterEiCancelsIt) {
    auto rom = make_rom();
    put_code(rom, 0x100, {0xFB, 0xF3, 0x00, 0x18, 0xFE});
    TestMachine m(rom);
    gb_step(m.ctx);
    EXPECT_EQ(m->ime, 0);
    EXPECT_EQ(m->ime_pending, 0);
}

TEST(Timing, HaltWithImeClearWakesWithoutEnteringTheHandler) {
    auto rom = make_rom();
    put_code(rom, 0x100, {0x76, 0x3C, 0x18, 0xFE});  // HALT; INC A; JR -2
    TestMachine m(rom);
    m->io[IO_IF] = 0;
    m->io[GB_IE_INDEX] = 0x04;
    gb_step(m.ctx);
    EXPECT_EQ(m->halted, 1);
    m->io[IO_IF] = 0x04;
    gb_run_frame(m.ctx);
    EXPECT_EQ(m->halted, 0);
    EXPECT_EQ(m->a, 0x12);  // continued after HALT
    EXPECT_EQ(m->io[IO_IF] & 0x04, 0x04);
}

TEST(Timing, StopWithAPreparedSwitchEntersDoubleSpeed) {
    auto rom = make_rom();
    put_code(rom, 0x100, {0x10, 0x00, 0x00, 0x18, 0xFE});
    TestMachine m(rom);
    gb_write8(m.ctx, 0xFF4D, 0x01);
    testing::internal::CaptureStderr();
    gb_step(m.ctx);
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(log, "[VEXL] CGB speed switch: KEY1=0x80 (double_speed=1), halt=262152 T-cycles\n");
    EXPECT_EQ(gb_read8(m.ctx, 0xFF4D), 0xFE);  // bits 1-6 are not wired and read 1
    EXPECT_EQ(m->pc, 0x102);
    EXPECT_EQ(m->halted, 1);
    testing::internal::CaptureStderr();
    for (int i = 0; i < 262152 / 4 + 10; ++i) gb_tick(m.ctx, 4);
    log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(log, "[VEXL] Speed switch halt complete, resuming CPU\n");
    EXPECT_EQ(m->halted, 0);
}

TEST(Timing, DoubleSpeedHalvesPictureAndSoundTimeOnly) {
    TestMachine m(make_rom());
    m->io[IO_KEY1] = 0x80;
    m->ppu->lcdc = 0x80;
    m->ppu->mode = 2;
    m->ppu->dots = 0;
    m->ppu->ly = 0;
    uint16_t div = m->div_counter;
    gb_tick(m.ctx, 8);
    std::fprintf(stderr, "DBG cd=%d cyc=%u ppuc=%u dots=%u\n", m->event_countdown, m->cycles, m->ppu_cycles, m->ppu->dots);
    gb_sync_devices(m.ctx);
    EXPECT_EQ(m->ppu->dots, 4u);
    EXPECT_EQ(m->div_counter, uint16_t(div + 8));
}

// The cycles the picture unit has not been handed yet ran at the old speed:
// the switch hands them over first, wherever the devices' next event was.
TEST(Timing, SpeedSwitchHandsThePictureUnitItsCyclesAtTheOldSpeed) {
    TestMachine m(make_rom());
    m->io[IO_KEY1] = 0x81;  // double speed, a switch prepared
    m->ppu->lcdc = 0x80;
    m->ppu->mode = 2;
    m->ppu->dots = 0;
    m->ppu->ly = 0;
    for (int i = 0; i < 10; ++i) gb_tick(m.ctx, 4);
    testing::internal::CaptureStderr();
    gb_stop(m.ctx);
    testing::internal::GetCapturedStderr();
    gb_sync_devices(m.ctx);
    EXPECT_EQ(m->io[IO_KEY1] & 0x80, 0);
    EXPECT_EQ(m->ppu->dots, 20u);  // 40 cycles at double speed, none since
}

TEST(Timing, CartridgeClockCountsSecondsUntilHalted) {
    TestMachine m(make_rom({.cart_type = 0x10, .ram_size_code = 2}));
    for (int i = 0; i < 4; ++i) gb_tick(m.ctx, GB_CPU_HZ / 4);
    EXPECT_EQ(m->rtc_seconds, 1);
    m->rtc_day_low = 0xFF;
    m->rtc_day_high = 0x01;
    m->rtc_hours = 23;
    m->rtc_minutes = 59;
    m->rtc_seconds = 59;
    gb_tick(m.ctx, GB_CPU_HZ);
    EXPECT_EQ(m->rtc_day_low, 0);
    EXPECT_EQ(m->rtc_day_high, 0x80);
    gb_write8(m.ctx, 0x0000, 0x0A);
    gb_write8(m.ctx, 0x4000, 0x0C);
    gb_write8(m.ctx, 0xA000, 0x40);
    gb_tick(m.ctx, GB_CPU_HZ * 2);
    EXPECT_EQ(m->rtc_seconds, 0);
}

TEST(Timing, EditorPauseStopsEmulatedTime) {
    TestMachine m(make_rom());
    GBGameHooks hooks{};
    hooks.editor_paused = [] { return true; };
    gb_set_game_hooks(&hooks);
    uint32_t cycles = m->cycles;
    EXPECT_EQ(gb_run_frame(m.ctx), 0u);
    EXPECT_TRUE(gb_frame_complete(m.ctx));
    EXPECT_EQ(m->cycles, cycles);
    gb_set_game_hooks(nullptr);
}

TEST(Timing, FrameEndsAtVBlankWithTheLcdOn) {
    auto rom = make_rom();
    put_code(rom, 0x100, {0x18, 0xFE});
    TestMachine m(rom);
    gb_run_frame(m.ctx);  // from line 144 to the next VBlank
    gb_reset_frame(m.ctx);
    uint32_t frame = gb_run_frame(m.ctx);
    EXPECT_TRUE(gb_frame_complete(m.ctx));
    EXPECT_NEAR(double(frame), 70224.0, 16.0);
    EXPECT_NE(gb_get_framebuffer(m.ctx), nullptr);
}

TEST(Timing, FrameStillEndsWhileTheGameKeepsTheLcdOff) {
    auto rom = make_rom();
    put_code(rom, 0x100, {0xAF, 0xE0, 0x40, 0x18, 0xFE});  // XOR A; LDH (40),A; JR -2
    TestMachine m(rom);
    for (int i = 0; i < 3; ++i) {
        uint32_t frame = gb_run_frame(m.ctx);
        EXPECT_TRUE(gb_frame_complete(m.ctx));
        EXPECT_GE(frame, 70224u);
        EXPECT_LT(frame, 70224u + 24);
        gb_reset_frame(m.ctx);
    }
}

TEST(Timing, SlideThroughWorkRamWithTheLcdOffEndsEachFrameAndRunsOnThroughTheEchoArea) {
    // A damaged program: the LCD off, then a slide of INC BC (8 cycles, no
    // jump) from 0xC000 through work RAM, longer than a frame.
    auto rom = make_rom();
    put_code(rom, 0x100, {0xAF, 0xE0, 0x40, 0xC3, 0x00, 0xC0});  // XOR A; LDH (40),A; JP 0xC000
    TestMachine m(rom);
    std::memset(m->wram, 0x03, 0x2000);  // banks 0 and 1
    const uint32_t frame = gb_run_frame(m.ctx);
    EXPECT_GE(frame, 70224u);
    EXPECT_LT(frame, 70224u + 24) << "the block yields when the frame's time is up";
    EXPECT_GE(m->pc, 0xE000) << "the slide goes on at the echo addresses";
    EXPECT_LT(m->pc, 0xFE00);
    gb_reset_frame(m.ctx);
    m->yield_requested = 0;
    // On through the echo area and the objects' memory to 0xFEA0, where
    // nothing may run.
    gb_run_frame(m.ctx);
    EXPECT_TRUE(m->crashed);
    EXPECT_EQ(m->pc, 0xFEA0);
}

TEST(Timing, CodeInVideoRamStopsTheMachineAndIsReportedTwice) {
    auto rom = make_rom();
    put_code(rom, 0x100, {0xC3, 0x00, 0x80});  // JP 0x8000
    TestMachine m(rom);
    testing::internal::CaptureStderr();
    gb_run_frame(m.ctx);
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(m->crashed);
    EXPECT_TRUE(gb_frame_complete(m.ctx));
    EXPECT_EQ(m->pc, 0x8000);
    uint32_t cycles = m->cycles;
    gb_reset_frame(m.ctx);
    EXPECT_EQ(gb_run_frame(m.ctx), 0u);  // every later frame returns at once
    EXPECT_EQ(m->cycles, cycles);
    EXPECT_TRUE(gb_frame_complete(m.ctx));
    if (!log.empty()) {  // only the first two crashes of a run are reported
        EXPECT_EQ(log.find("[INTERP] CRASH: PC in VRAM at 0x8000! SP=0xFFFE"), 0u);
        EXPECT_NE(log.find("[DTRACE] Last 32 dispatch entries:"), std::string::npos);
    }
}

TEST(Timing, EntryTraceRecordsBanksAndTargets) {
    std::string path = testing::TempDir() + "entry_trace.txt";
    vexl_set_trace_file(path.c_str());
    auto rom = make_rom({.cart_type = 0x19, .size = 0x10000});
    put_code(rom, 0x100, {0xC3, 0x00, 0x40});  // JP 0x4000
    put_code(rom, 0x4000, {0x18, 0xFE});  // bank 1
    testing::internal::CaptureStderr();
    {
        TestMachine m(rom);
        gb_step(m.ctx);
        gb_step(m.ctx);
    }
    std::string log = testing::internal::GetCapturedStderr();
    vexl_set_trace_file(nullptr);
    EXPECT_EQ(log, "[VEXL] Tracing entry points to " + path + "\n");
    FILE* f = std::fopen(path.c_str(), "r");
    ASSERT_NE(f, nullptr);
    char text[256] = {};
    size_t n = std::fread(text, 1, sizeof text - 1, f);
    std::fclose(f);
    EXPECT_EQ(std::string(text, n), "0:0100\n0:0100\n1:4000\n1:4000\n1:4000\n1:4000\n");
}
