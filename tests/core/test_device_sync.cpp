#include "audio/audio.h"
#include "core/frame_image.h"
#include "core/ppu.h"
#include "core/vexl.h"
#include "core/vexl_internal.h"
#include "tests/support/test_machine.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

std::vector<int16_t>* g_samples = nullptr;

void record(GBContext*, int16_t left, int16_t right) {
    g_samples->push_back(left);
    g_samples->push_back(right);
}

// A program that plays all four channels (a sweep changing a high tone,
// envelopes, a length counter, noise), scrolls the background every round
// and now and then changes a frequency and reads NR52, with the LCD and its
// interrupts on; first switching to double speed when asked. With
// `interrupts` the CPU takes them too: the STAT handler writes the line it
// runs on to SCY, so an interrupt taken a little late shows in the picture.
std::vector<uint8_t> sound_and_picture_rom(bool double_speed, bool interrupts) {
    auto rom = make_rom();
    const uint16_t start = double_speed ? 0x106 : 0x100;
    if (double_speed) put_code(rom, 0x100, {0x3E, 0x01, 0xE0, 0x4D, 0x10, 0x00});  // KEY1 = 1, STOP
    // The code runs over the header (the colour flag among it), so its bytes
    // stay where they are: the EI takes the place of a NOP.
    const uint8_t ei_or_nop = interrupts ? 0xFB : 0x00;
    if (interrupts) {
        put_code(rom, 0x40, {0xD9});  // VBlank: RETI
        // STAT: PUSH AF, LDH A,(LY), LDH (SCY),A, POP AF, RETI
        put_code(rom, 0x48, {0xF5, 0xF0, 0x44, 0xE0, 0x42, 0xF1, 0xD9});
    }
    put_code(rom, start, {
        0x3E, 0x80, 0xE0, 0x26,  // NR52 on
        0x3E, 0x77, 0xE0, 0x24,  // NR50
        0x3E, 0xFF, 0xE0, 0x25,  // NR51
        0x3E, 0x1F, 0xE0, 0x10,  // channel 1: sweep down every step
        0x3E, 0x80, 0xE0, 0x11,
        0x3E, 0xF0, 0xE0, 0x12,  //   steady volume
        0x3E, 0xF8, 0xE0, 0x13,  //   a high tone: many duty steps per sample
        0x3E, 0x87, 0xE0, 0x14,
        0x3E, 0x40, 0xE0, 0x16,  // channel 2: length on
        0x3E, 0xA2, 0xE0, 0x17,
        0x3E, 0x80, 0xE0, 0x18,
        0x3E, 0xC6, 0xE0, 0x19,
        0x3E, 0x80, 0xE0, 0x1A,  // channel 3: wave
        0x3E, 0x20, 0xE0, 0x1C,
        0x3E, 0x00, 0xE0, 0x1D,
        0x3E, 0x86, 0xE0, 0x1E,
        0x3E, 0xF2, 0xE0, 0x21,  // channel 4: noise
        0x3E, 0x35, 0xE0, 0x22,
        0x3E, 0x80, 0xE0, 0x23,
        0x3E, 0x68, 0xE0, 0x41,  // STAT: mode 2, mode 0 and LYC sources
        0x3E, 0x03, 0xE0, 0xFF,  // IE: VBlank and STAT
        // loop: the sound registers are left alone most of the time, so
        // cycles bank up between the chip's events.
        0x04,                    // INC B
        0x78,                    // LD A,B
        0xE0, 0x43,              // LDH (SCX),A
        0x20, 0x0A,              // JR NZ,+10 (to the inner loop's end)
        0x0C,                    // INC C: every 256 rounds
        0x79,                    // LD A,C
        0xE0, 0x18,              // LDH (NR23),A
        0xF0, 0x26,              // LDH A,(NR52)
        ei_or_nop, 0x00, 0x00, 0x00,  // NOP x4 (or EI, NOP x3)
        0x18, 0xEE,              // JR loop
    });
    for (int i = 0; i < 16; ++i) put_code(rom, 0x200 + i, {uint8_t(i * 17)});
    for (int i = 0; i < 0x1000; ++i) rom[0x4000 + i] = uint8_t(i * 7 + (i >> 5));
    return rom;
}

struct Recording {
    std::vector<int16_t> samples;
    std::vector<uint32_t> hashes;
    GBAudio audio;
    std::vector<uint8_t> ppu;
    uint32_t cycles;
    bool double_speed;
    uint8_t scy;
};

Recording run(bool every_tick, bool double_speed, bool interrupts) {
    Recording r;
    g_samples = &r.samples;
    GBPlatformCallbacks cb{};
    cb.audio_sample = record;
    TestMachine m(sound_and_picture_rom(double_speed, interrupts), &cb);
    for (int i = 0; i < 0x2000; ++i) m->vram[i] = uint8_t(i * 13 + 5);
    vexl_step_devices_every_tick = every_tick;
    for (int frame = 0; frame < 120; ++frame) {
        gb_run_frame(m.ctx);
        r.hashes.push_back(gb_frame_hash(gb_get_framebuffer(m.ctx)));
        gb_reset_frame(m.ctx);
        m->yield_requested = 0;
    }
    vexl_step_devices_every_tick = false;
    gb_sync_devices(m.ctx);
    std::memcpy(&r.audio, m->audio, sizeof r.audio);
    r.ppu.assign(reinterpret_cast<uint8_t*>(m->ppu), reinterpret_cast<uint8_t*>(m->ppu) + sizeof(GBPPU));
    r.cycles = m->cycles;
    r.double_speed = m->io[IO_KEY1] & 0x80;
    r.scy = gb_peek8(m.ctx, 0xFF42);
    g_samples = nullptr;
    return r;
}

} // namespace

// In double speed an M-cycle is half as long for the picture unit and the
// sound chip, so their catch-ups and the samples mixed in between fall
// on a finer grid. An interrupt's entry takes M-cycles of its own, with the
// devices' next events counted on through them.
TEST(DeviceSync, BringingDevicesUpToDateAtEventsMatchesEveryTick) {
    for (bool double_speed : {false, true}) {
        for (bool interrupts : {false, true}) {
            SCOPED_TRACE(double_speed ? "double speed" : "single speed");
            SCOPED_TRACE(interrupts ? "interrupts taken" : "interrupts off");
            testing::internal::CaptureStderr();  // the speed switch's log lines
            Recording batched = run(false, double_speed, interrupts);
            Recording stepped = run(true, double_speed, interrupts);
            testing::internal::GetCapturedStderr();
            EXPECT_EQ(batched.double_speed, double_speed);
            EXPECT_EQ(batched.scy != 0, interrupts);  // the STAT handler ran
            ASSERT_GT(batched.samples.size(), 150000u);
            EXPECT_EQ(batched.cycles, stepped.cycles);
            EXPECT_EQ(batched.hashes, stepped.hashes);
            EXPECT_TRUE(batched.samples == stepped.samples);
            EXPECT_EQ(std::memcmp(&batched.audio, &stepped.audio, sizeof(GBAudio)), 0);
            EXPECT_TRUE(batched.ppu == stepped.ppu);
            // The program really makes sound.
            int16_t loudest = 0;
            for (int16_t s : batched.samples) loudest = s > loudest ? s : loudest;
            EXPECT_GT(loudest, 0);
        }
    }
}
