// Skipping idle time must give the same machine as stepping through it: each
// waiting pattern a game uses runs with the skip on and off, with sound and
// picture, and everything that comes out (frame hashes, every sound sample,
// registers, memory, the device records) must match.
#include "audio/audio.h"
#include "core/frame_image.h"
#include "core/ppu.h"
#include "core/vexl.h"
#include "core/vexl_internal.h"
#include "tests/support/test_machine.h"
#include "trace/hwtrace.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include <unistd.h>
#include <initializer_list>
#include <string>
#include <vector>

namespace {

std::vector<int16_t>* g_samples = nullptr;

void record(GBContext*, int16_t left, int16_t right) {
    g_samples->push_back(left);
    g_samples->push_back(right);
}

constexpr uint16_t PATTERN = 0x200, SCROLL_HANDLER = 0x300, FLAG_HANDLER = 0x310, SERIAL_START_HANDLER = 0x320;

// Sound on with three channels playing (one of them stops by its length
// counter), then the pattern at 0x200. Every interrupt vector goes to a
// handler that scrolls the background, so each frame looks different.
std::vector<uint8_t> pattern_rom(std::initializer_list<uint8_t> pattern, uint16_t vblank_handler = SCROLL_HANDLER) {
    auto rom = make_rom();
    put_code(rom, 0x100, {0xC3, 0x50, 0x01});
    put_code(rom, 0x150, {
        0x3E, 0x80, 0xE0, 0x26, 0x3E, 0x77, 0xE0, 0x24, 0x3E, 0xFF, 0xE0, 0x25,  // NR52, NR50, NR51
        0x3E, 0x80, 0xE0, 0x11, 0x3E, 0xF1, 0xE0, 0x12, 0x3E, 0x40, 0xE0, 0x13,  // channel 1, fading
        0x3E, 0x87, 0xE0, 0x14,
        0x3E, 0x40, 0xE0, 0x16, 0x3E, 0xA0, 0xE0, 0x17, 0x3E, 0x80, 0xE0, 0x18,  // channel 2, length on
        0x3E, 0xC6, 0xE0, 0x19,
        0x3E, 0xF2, 0xE0, 0x21, 0x3E, 0x35, 0xE0, 0x22, 0x3E, 0x80, 0xE0, 0x23,  // noise
        0x3E, 0x80, 0xE0, 0x68, 0x3E, 0x00, 0xE0, 0x69, 0x3E, 0x00, 0xE0, 0x69,  // background palette 0:
        0x3E, 0x1F, 0xE0, 0x69, 0x3E, 0x00, 0xE0, 0x69, 0x3E, 0xE0, 0xE0, 0x69,  // black, red, green, blue
        0x3E, 0x03, 0xE0, 0x69, 0x3E, 0x00, 0xE0, 0x69, 0x3E, 0x7C, 0xE0, 0x69,
        0xC3, uint8_t(PATTERN), uint8_t(PATTERN >> 8),
    });
    put_code(rom, 0x40, {0xC3, uint8_t(vblank_handler), uint8_t(vblank_handler >> 8)});
    for (uint16_t vector : {0x48, 0x50, 0x58, 0x60}) put_code(rom, vector, {0xC3, 0x00, 0x03});
    // PUSH AF; LDH A,(0x81); INC A; LDH (0x81),A; LDH (SCX),A; POP AF; RETI
    put_code(rom, SCROLL_HANDLER, {0xF5, 0xF0, 0x81, 0x3C, 0xE0, 0x81, 0xE0, 0x43, 0xF1, 0xD9});
    // PUSH AF; LD A,1; LDH (0x80),A; POP AF; JP scroll handler
    put_code(rom, FLAG_HANDLER, {0xF5, 0x3E, 0x01, 0xE0, 0x80, 0xF1, 0xC3, 0x00, 0x03});
    // PUSH AF; LD A,0x81; LDH (SC),A (the next serial transfer, its interrupt 4096 cycles later); POP AF;
    // JP scroll handler
    put_code(rom, SERIAL_START_HANDLER, {0xF5, 0x3E, 0x81, 0xE0, 0x02, 0xF1, 0xC3, 0x00, 0x03});
    put_code(rom, PATTERN, pattern);
    return rom;
}

struct Outcome {
    std::vector<int16_t> samples;
    std::vector<uint32_t> hashes;
    std::vector<uint8_t> state;  // registers, counters, memory, device records
    std::string trace;           // the hardware trace: every line, and the registers at each VBlank
    uint64_t instructions = 0;
    uint64_t skipped = 0;
};

void append(std::vector<uint8_t>& out, const void* data, size_t size) {
    const auto* p = static_cast<const uint8_t*>(data);
    out.insert(out.end(), p, p + size);
}

// The front end's part: a joypad interrupt every third frame when asked.
Outcome run(const std::vector<uint8_t>& rom, bool skip, int frames, bool joypad = false,
            void (*prepare)(GBContext*) = nullptr) {
    Outcome o;
    g_samples = &o.samples;
    GBPlatformCallbacks cb{};
    cb.audio_sample = record;
    TestMachine m(rom, &cb);
    for (int i = 0; i < 0x2000; ++i) m->vram[i] = uint8_t(i * 13 + 5);
    if (prepare) prepare(m.ctx);
    // CTest runs the tests of this file side by side, and other build trees
    // may run them at the same time: one trace file per test and process.
    const std::string trace_path = ::testing::TempDir() + "idle_skip_trace_" +
                                   ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
                                   std::to_string(getpid()) + ".txt";
    hwtrace_init(trace_path.c_str());
    vexl_skip_idle = skip;
    const uint64_t instructions = vexl_instruction_count;
    const uint64_t skipped = vexl_idle_skipped_cycles;
    for (int frame = 0; frame < frames; ++frame) {
        gb_run_frame(m.ctx);
        o.hashes.push_back(gb_frame_hash(gb_get_framebuffer(m.ctx)));
        gb_reset_frame(m.ctx);
        m->yield_requested = 0;
        if (joypad && frame % 3 == 0) m->io[IO_IF] |= 0x10;
    }
    vexl_skip_idle = true;
    hwtrace_close();
    if (FILE* f = std::fopen(trace_path.c_str(), "rb")) {
        char buffer[65536];
        size_t got;
        while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0) o.trace.append(buffer, got);
        std::fclose(f);
        std::remove(trace_path.c_str());
    }
    o.instructions = vexl_instruction_count - instructions;
    o.skipped = vexl_idle_skipped_cycles - skipped;
    gb_sync_devices(m.ctx);
    GBContext c = *m.ctx;
    const uint8_t regs[] = {c.a, c.b, c.c, c.d, c.e, c.h, c.l, c.flag_z, c.flag_n, c.flag_h, c.flag_c,
                            c.ime, c.ime_pending, c.halted, c.repeat_fetch, c.wram_bank, c.timer_reload};
    append(o.state, regs, sizeof regs);
    const uint32_t counters[] = {c.sp, c.pc, c.cycles, c.frame_cycles, c.div_counter, uint32_t(c.speed_switch_cycles)};
    append(o.state, counters, sizeof counters);
    append(o.state, c.io, GB_IO_SIZE);
    append(o.state, c.hram, GB_HRAM_SIZE);
    append(o.state, c.wram, GB_WRAM_SIZE);
    append(o.state, c.ppu, sizeof(GBPPU));
    append(o.state, c.audio, sizeof(GBAudio));
    g_samples = nullptr;
    return o;
}

void expect_same(const Outcome& on, const Outcome& off) {
    EXPECT_EQ(on.hashes, off.hashes);
    EXPECT_EQ(on.samples.size(), off.samples.size());
    EXPECT_TRUE(on.samples == off.samples);
    EXPECT_TRUE(on.state == off.state);
    EXPECT_TRUE(on.trace == off.trace);
    EXPECT_EQ(on.instructions, off.instructions);
}

// How much idle time a pattern lets the skip jump over.
enum class Skips {
    never,   // nothing may be skipped
    rarely,  // each look would gain too little to pay for itself
    much,    // a good part of the time
};

struct Pattern {
    const char* name;
    std::vector<uint8_t> rom;
    Skips skips;
    bool joypad = false;
};

std::vector<Pattern> patterns() {
    return {
        // EI; HALT; JR -3 with each interrupt source.
        {"halt_vblank", pattern_rom({0x3E, 0x01, 0xE0, 0xFF, 0xFB, 0x76, 0x18, 0xFD}), Skips::much},
        {"halt_stat_hblank", pattern_rom({0x3E, 0x08, 0xE0, 0x41, 0x3E, 0x02, 0xE0, 0xFF, 0xFB, 0x76, 0x18, 0xFD}),
         Skips::much},
        {"halt_stat_lyc", pattern_rom({0x3E, 0x40, 0xE0, 0x41, 0x3E, 0x50, 0xE0, 0x45, 0x3E, 0x02, 0xE0, 0xFF, 0xFB,
                                       0x76, 0x18, 0xFD}),
         Skips::much},
        {"halt_timer", pattern_rom({0x3E, 0x05, 0xE0, 0x07, 0x3E, 0x04, 0xE0, 0xFF, 0xFB, 0x76, 0x18, 0xFD}),
         Skips::much},
        {"halt_serial", pattern_rom({0x3E, 0x09, 0xE0, 0xFF, 0xFB, 0x76, 0x18, 0xFD}, SERIAL_START_HANDLER),
         Skips::much},
        {"halt_joypad", pattern_rom({0x3E, 0x10, 0xE0, 0xFF, 0xFB, 0x76, 0x18, 0xFD}), Skips::much, true},
        // DI; HALT wakes without a handler: scroll, clear IF, halt again.
        {"halt_ime_off", pattern_rom({0x3E, 0x01, 0xE0, 0xFF, 0xF3, 0x76, 0xF0, 0x81, 0x3C, 0xE0, 0x81, 0xE0, 0x43,
                                      0xAF, 0xE0, 0x0F, 0x18, 0xF3}),
         Skips::much},
        // KEY1 = 1; STOP: double speed, then the timer and HALT.
        {"halt_timer_double_speed", pattern_rom({0x3E, 0x01, 0xE0, 0x4D, 0x10, 0x00, 0x3E, 0x06, 0xE0, 0x07, 0x3E,
                                                 0x05, 0xE0, 0xFF, 0xFB, 0x76, 0x18, 0xFD}),
         Skips::much},
        // EI; JR -2 while the VBlank handler scrolls.
        {"jr_to_self", pattern_rom({0x3E, 0x01, 0xE0, 0xFF, 0xFB, 0x18, 0xFE}), Skips::much},
        // LCD off, JR -2: frames end after a frame's worth of time.
        {"jr_to_self_lcd_off", pattern_rom({0xAF, 0xE0, 0x40, 0x18, 0xFE}), Skips::much},
        // Wait for LY = 144, scroll, wait for LY to move on.
        {"poll_ly", pattern_rom({0xF0, 0x44, 0xFE, 0x90, 0x20, 0xFA, 0xF0, 0x81, 0x3C, 0xE0, 0x81, 0xE0, 0x43, 0xF0,
                                 0x44, 0xFE, 0x90, 0x28, 0xFA, 0x18, 0xEB}),
         Skips::much},
        // Wait for the byte the VBlank handler sets, clear it, scroll.
        {"poll_vblank_flag", pattern_rom({0x3E, 0x01, 0xE0, 0xFF, 0xFB, 0xF0, 0x80, 0xA7, 0x28, 0xFB, 0xAF, 0xE0, 0x80,
                                          0xF0, 0x81, 0x3C, 0xE0, 0x81, 0xE0, 0x43, 0x18, 0xEF},
                                         FLAG_HANDLER),
         Skips::much},
        // The same, keeping LY in B on each pass; B is stored after the wait,
        // so a pass resumed in its middle must have the registers it had there.
        {"poll_vblank_flag_keeping_ly", pattern_rom({0x3E, 0x01, 0xE0, 0xFF, 0xFB, 0xF0, 0x44, 0x47, 0xF0, 0x80, 0xA7,
                                                     0x28, 0xF8, 0xAF, 0xE0, 0x80, 0x78, 0xE0, 0x83, 0x18, 0xF0},
                                                    FLAG_HANDLER),
         Skips::much},
        // Wait for STAT mode 1, scroll, wait for it to end. The mode changes
        // every 80 to 204 cycles, too soon for a skip to pay.
        {"poll_stat", pattern_rom({0xF0, 0x41, 0xE6, 0x03, 0xFE, 0x01, 0x20, 0xF8, 0xF0, 0x81, 0x3C, 0xE0, 0x81, 0xE0,
                                   0x43, 0xF0, 0x41, 0xE6, 0x03, 0xFE, 0x01, 0x28, 0xF8, 0x18, 0xE7}),
         Skips::rarely},
        // Timer every 16 cycles from TMA 0 (an overflow every 4096), IME
        // off: wait for its IF bit, clear it, scroll. The bit comes one
        // M-cycle after each overflow.
        {"poll_timer_flag", pattern_rom({0x3E, 0x05, 0xE0, 0x07, 0x3E, 0x00, 0xE0, 0x06, 0xAF, 0xE0, 0x0F, 0xF0, 0x0F,
                                         0xE6, 0x04, 0x28, 0xFA, 0xAF, 0xE0, 0x0F, 0xF0, 0x81, 0x3C, 0xE0, 0x81, 0xE0,
                                         0x43, 0x18, 0xEE}),
         Skips::much},
        // Start a serial transfer, wait for SC bit 7 to clear, scroll, start
        // the next.
        {"poll_serial", pattern_rom({0x3E, 0x81, 0xE0, 0x02, 0xF0, 0x02, 0xE6, 0x80, 0x20, 0xFA, 0xF0, 0x81, 0x3C,
                                     0xE0, 0x81, 0xE0, 0x43, 0x18, 0xEB}),
         Skips::much},
        // Count BC down from 0x400 and start again: never a wait.
        {"delay_loop", pattern_rom({0x3E, 0x01, 0xE0, 0xFF, 0xFB, 0x01, 0x00, 0x04, 0x0B, 0x78, 0xB1, 0x20, 0xFB,
                                    0x18, 0xF6}),
         Skips::never},
        // Wait for DIV = 0x80: the divider changes every cycle, so nothing
        // may be skipped.
        {"poll_divider", pattern_rom({0xF0, 0x04, 0xFE, 0x80, 0x20, 0xFA, 0xF0, 0x81, 0x3C, 0xE0, 0x81, 0xE0, 0x43,
                                      0xF0, 0x04, 0xFE, 0x80, 0x28, 0xFA, 0x18, 0xEB}),
         Skips::never},
    };
}

} // namespace

// Each pattern's image is also left in the test temp directory
// (idle_NAME.gbc) for benchmarks with gbrun.
TEST(IdleSkip, WaitingPatternsGiveTheSameMachineWithSkippingOnAndOff) {
    for (const Pattern& p : patterns()) {
        SCOPED_TRACE(p.name);
        if (FILE* f = std::fopen((::testing::TempDir() + "idle_" + p.name + ".gbc").c_str(), "wb")) {
            std::fwrite(p.rom.data(), 1, p.rom.size(), f);
            std::fclose(f);
        }
        const Outcome on = run(p.rom, true, 60, p.joypad);
        const Outcome off = run(p.rom, false, 60, p.joypad);
        expect_same(on, off);
        EXPECT_EQ(off.skipped, 0u);
        switch (p.skips) {
        case Skips::never: EXPECT_EQ(on.skipped, 0u); break;
        case Skips::rarely: EXPECT_LT(on.skipped, 60u * 70224 / 8); break;
        case Skips::much:
            EXPECT_GT(on.skipped, 60u * 70224 / 8) << "a good part of the time should have been skipped";
            break;
        }
        EXPECT_GT(on.samples.size(), 60u * 700 * 2);
        // The program really runs: the picture moves (the LCD-off one has none).
        if (std::string(p.name) != "jr_to_self_lcd_off") {
            EXPECT_NE(on.hashes[10], on.hashes.back());
            EXPECT_GT(on.trace.size(), 60u * 144 * 60);
        }
    }
}

TEST(IdleSkip, DeviceSyncProgramGivesTheSameMachineWithSkippingOnAndOff) {
    // A busy program with few waits: sound registers, scrolling, interrupts.
    auto rom = pattern_rom({0x3E, 0x03, 0xE0, 0xFF, 0x3E, 0x68, 0xE0, 0x41, 0xFB, 0x04, 0x78, 0xE0, 0x42, 0x20,
                            0x06, 0x0C, 0x79, 0xE0, 0x18, 0xF0, 0x26, 0x18, 0xF2});
    expect_same(run(rom, true, 60), run(rom, false, 60));
}

namespace {

// A waiting loop in high RAM, LDH A,(0x80); AND A; JR Z,-5, followed by
// JP 0x0250. On the tenth frame the VBlank handler turns the AND A into
// INC A, so the loop ends.
constexpr uint8_t LOOP_CODE[] = {0xF0, 0x80, 0xA7, 0x28, 0xFB, 0xC3, 0x50, 0x02};

void put_loop_in_high_ram(GBContext* ctx) { std::memcpy(ctx->hram + 0x10, LOOP_CODE, sizeof LOOP_CODE); }

std::vector<uint8_t> overwritten_loop_rom() {
    // Main: IE = VBlank, EI, JP 0xFF90.
    auto rom = pattern_rom({0x3E, 0x01, 0xE0, 0xFF, 0xFB, 0xC3, 0x90, 0xFF}, 0x330);
    // Handler: count frames in 0xFF81; at 10 write INC A (0x3C) over AND A at 0xFF92.
    put_code(rom, 0x330, {0xF5, 0xF0, 0x81, 0x3C, 0xE0, 0x81, 0xFE, 0x0A, 0x20, 0x04, 0x3E, 0x3C, 0xE0, 0x92,
                          0xF1, 0xD9});
    // After the loop: mark 0xFF82 and wait in HALT.
    put_code(rom, 0x250, {0x3E, 0x42, 0xE0, 0x82, 0x76, 0x18, 0xFD});
    return rom;
}

} // namespace

TEST(IdleSkip, LoopOverwrittenWhileSkippedIsNotSkippedAgain) {
    const auto rom = overwritten_loop_rom();
    const Outcome early = run(rom, true, 8, false, put_loop_in_high_ram);
    EXPECT_GT(early.skipped, 7u * 70224 / 2) << "the loop in high RAM is skipped before it is overwritten";
    const Outcome on = run(rom, true, 20, false, put_loop_in_high_ram);
    const Outcome off = run(rom, false, 20, false, put_loop_in_high_ram);
    expect_same(on, off);
    // The rewritten loop ended: the code after it ran.
    const size_t hram_at = 17 + 6 * 4 + GB_IO_SIZE;
    EXPECT_EQ(on.state[hram_at + 2], 0x42);
}
