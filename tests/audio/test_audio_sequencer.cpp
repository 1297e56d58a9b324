// Triggers and the 512 Hz frame sequencer: length, sweep and envelope.
#include <gtest/gtest.h>

#include "test_audio_fixture.h"

namespace {

struct Channel {
    const char* name;
    uint16_t nrx1, nrx2, nrx4;
    int32_t GBAudio::*length;
    uint8_t GBAudio::*enabled;
    int32_t GBAudio::*volume;  // null for the wave channel
};

constexpr Channel CHANNELS[] = {
    {"ch1", 0xFF11, 0xFF12, 0xFF14, &GBAudio::ch1_length, &GBAudio::ch1_enabled, &GBAudio::ch1_volume},
    {"ch2", 0xFF16, 0xFF17, 0xFF19, &GBAudio::ch2_length, &GBAudio::ch2_enabled, &GBAudio::ch2_volume},
    {"ch3", 0xFF1B, 0xFF1A, 0xFF1E, &GBAudio::ch3_length, &GBAudio::ch3_enabled, nullptr},
    {"ch4", 0xFF20, 0xFF21, 0xFF23, &GBAudio::ch4_length, &GBAudio::ch4_enabled, &GBAudio::ch4_volume},
};

void switch_dac_on(AudioRig& rig, const Channel& ch) { rig.write(ch.nrx2, 0xF0); }

TEST(AudioTrigger, EmptyLengthCounterReloadsToFullLength) {
    struct Case {
        int channel;
        int length_write;  // -1: counter left at 0
        int32_t expected;
    };
    const Case cases[] = {
        {0, -1, 64}, {1, -1, 64}, {2, -1, 256}, {3, -1, 64},
        {0, 0x3F, 1}, {1, 0x30, 16}, {2, 0xFF, 1}, {2, 0x00, 256}, {3, 0x3E, 2},
    };
    for (const Case& c : cases) {
        AudioRig rig;
        const Channel& ch = CHANNELS[c.channel];
        switch_dac_on(rig, ch);
        if (c.length_write >= 0) rig.write(ch.nrx1, uint8_t(c.length_write));
        rig.write(ch.nrx4, 0x80);
        EXPECT_EQ(rig.chip()->*ch.length, c.expected) << ch.name << " load " << c.length_write;
        EXPECT_EQ(rig.chip()->*ch.enabled, 1) << ch.name;
    }
}

TEST(AudioTrigger, SweepOverflowOnTriggerSilencesChannel1) {
    struct Case {
        uint8_t nr10;
        uint16_t frequency;
        bool enabled;
    };
    const Case cases[] = {
        {0x11, 1400, false},  // 1400 + 700 passes 2047
        {0x19, 1400, true},   // decreasing never overflows
        {0x10, 2047, true},   // shift 0: no check at all
        {0x12, 1700, false},  // 1700 + 425
        {0x12, 1600, true},   // 1600 + 400 = 2000
        {0x02, 1700, false},  // period 0 still checks when the shift is set
    };
    for (const Case& c : cases) {
        AudioRig rig;
        rig.write(0xFF10, c.nr10);
        rig.write(0xFF12, 0xF0);
        rig.write(0xFF13, uint8_t(c.frequency));
        rig.write(0xFF14, uint8_t(0x80 | c.frequency >> 8));
        EXPECT_EQ(rig.read(0xFF26) & 1, c.enabled ? 1 : 0)
            << "NR10 " << std::hex << int(c.nr10) << " f " << std::dec << c.frequency;
    }
}

TEST(AudioFrameSequencer, LengthCountersClockOnEvenSteps) {
    AudioRig rig;
    // After step 1 the next step clocks the counters, so enabling them gives
    // no extra clock.
    rig.run_sequencer_steps(1);
    rig.write(0xFF16, 0x3C);  // length 4
    rig.write(0xFF17, 0xF0);
    rig.write(0xFF19, 0xC0);  // trigger with length enabled
    rig.write(0xFF20, 0x3E);  // channel 4: length 2, enabled counter, never triggered
    rig.write(0xFF23, 0x40);

    const int32_t expected_ch2[8] = {3, 3, 2, 2, 1, 1, 0, 0};  // after steps 2..7, 0, 1
    const int32_t expected_ch4[8] = {1, 1, 0, 0, 0, 0, 0, 0};
    for (int i = 0; i < 8; ++i) {
        rig.run_sequencer_steps(1);
        EXPECT_EQ(rig.chip()->ch2_length, expected_ch2[i]) << "step " << (i + 2) % 8;
        EXPECT_EQ(rig.chip()->ch4_length, expected_ch4[i]) << "step " << (i + 2) % 8;
        EXPECT_EQ((rig.read(0xFF26) >> 1) & 1, i < 6 ? 1 : 0) << "step " << (i + 2) % 8;
    }
    EXPECT_EQ(rig.read(0xFF26) & 0x08, 0);
}

TEST(AudioFrameSequencer, LengthCounterHoldsWhenNotEnabled) {
    AudioRig rig;
    rig.write(0xFF11, 0x3F);
    rig.write(0xFF12, 0xF0);
    rig.write(0xFF14, 0x80);
    rig.run_sequencer_steps(16);
    EXPECT_EQ(rig.chip()->ch1_length, 1);
    EXPECT_EQ(rig.read(0xFF26) & 1, 1);
}

TEST(AudioFrameSequencer, SweepStepsOnTwoAndSixAndWritesFrequencyBack) {
    // Period 1, increasing, shift 1, from frequency 0x100.
    AudioRig rig;
    rig.write(0xFF10, 0x11);
    rig.write(0xFF12, 0xF0);
    rig.write(0xFF13, 0x00);
    rig.write(0xFF14, 0x81);
    const uint16_t expected[8] = {0x100, 0x180, 0x180, 0x180, 0x180, 0x240, 0x240, 0x240};
    for (int i = 0; i < 8; ++i) {
        rig.run_sequencer_steps(1);
        uint16_t f = uint16_t((rig.chip()->nr14 & 7) << 8 | rig.chip()->nr13);
        EXPECT_EQ(f, expected[i]) << "step " << (i + 1) % 8;
        EXPECT_EQ(rig.chip()->ch1_sweep_shadow, expected[i]);
    }
    EXPECT_EQ(rig.chip()->nr14 & 0xF8, 0x80);  // the written upper bits stay
    EXPECT_EQ(rig.read(0xFF26) & 1, 1);

    // Period 2 moves on every second sweep clock: first at step 6.
    AudioRig slow;
    slow.write(0xFF10, 0x21);
    slow.write(0xFF12, 0xF0);
    slow.write(0xFF14, 0x81);
    slow.run_sequencer_steps(5);
    EXPECT_EQ(slow.chip()->nr13, 0x00);
    slow.run_sequencer_steps(1);
    EXPECT_EQ(slow.chip()->nr13, 0x80);
}

TEST(AudioFrameSequencer, SweepStopsChannelWhenTheFollowingStepWouldOverflow) {
    AudioRig rig;
    rig.write(0xFF10, 0x12);  // shift 2: 1400 -> 1750, then 1750 + 437 > 2047
    rig.write(0xFF12, 0xF0);
    rig.write(0xFF13, 1400 & 0xFF);
    rig.write(0xFF14, 0x80 | 1400 >> 8);
    ASSERT_EQ(rig.read(0xFF26) & 1, 1);
    rig.run_sequencer_steps(2);
    EXPECT_EQ(rig.read(0xFF26) & 1, 0);
    EXPECT_EQ(rig.chip()->ch1_sweep_shadow, 1750);
    EXPECT_EQ((rig.chip()->nr14 & 7) << 8 | rig.chip()->nr13, 1750);
}

TEST(AudioFrameSequencer, SweepWithPeriodZeroNeverMovesTheFrequency) {
    AudioRig rig;
    rig.write(0xFF10, 0x01);
    rig.write(0xFF12, 0xF0);
    rig.write(0xFF13, 0xE8);
    rig.write(0xFF14, 0x83);  // 1000
    rig.run_sequencer_steps(80);
    EXPECT_EQ(rig.chip()->nr13, 0xE8);
    EXPECT_EQ(rig.read(0xFF26) & 1, 1);
}

TEST(AudioFrameSequencer, EnvelopeStaysWithinBoundsAndPeriodZeroStopsIt) {
    struct Case {
        uint8_t nrx2;
        int clocks;
        int32_t volume;
    };
    const Case cases[] = {
        {0xE9, 3, 15},  // up from 14, held at 15
        {0x11, 3, 0},   // down from 1, held at 0
        {0x80, 4, 8},   // period 0: no change
        {0x88, 4, 8},
        {0x52, 4, 3},   // period 2: one step per two clocks
        {0x3B, 6, 5},
    };
    for (int index : {0, 1, 3}) {
        const Channel& ch = CHANNELS[index];
        for (const Case& c : cases) {
            AudioRig rig;
            rig.write(ch.nrx2, c.nrx2);
            rig.write(ch.nrx4, 0x80);
            // Envelopes clock on step 7: 7 steps after the trigger, then every 8.
            rig.run_sequencer_steps(7 + 8 * (c.clocks - 1));
            EXPECT_EQ(rig.chip()->*ch.volume, c.volume) << ch.name << " NRx2 " << std::hex << int(c.nrx2);
            EXPECT_EQ(rig.chip()->*ch.enabled, 1) << ch.name;
        }
    }
}

TEST(AudioFrameSequencer, DivWriteDelaysTheNextStepByAFullPeriod) {
    AudioRig rig;
    rig.run(4000);  // DIV's sequencer bit is still 0: the reset is no falling edge
    gb_audio_div_reset(rig.chip());
    rig.run(8191, 1);
    EXPECT_EQ(rig.chip()->frame_seq_step, 0);
    rig.run(1, 1);
    EXPECT_EQ(rig.chip()->frame_seq_step, 1);
    gb_audio_div_reset(nullptr);  // no chip: ignored
}

TEST(AudioFrameSequencer, DivWriteKeepsTheStepNumber) {
    AudioRig rig;
    rig.run_sequencer_steps(3);
    rig.run(4000);
    gb_audio_div_reset(rig.chip());
    EXPECT_EQ(rig.chip()->frame_seq_step, 3);
    EXPECT_EQ(rig.chip()->frame_seq_cycles, 0u);
}

}  // namespace

namespace {

// The frame sequencer steps on the falling edge of a DIV bit (bit 12 of the
// internal counter, bit 13 at double speed): powering on picks up DIV's phase
// with step 0 next, and a DIV reset while that bit is 1 is a falling edge.
TEST(AudioFrameSequencer, StepsInPhaseWithDiv) {
    enum class Event { PowerOn, DivReset };
    struct Case {
        const char* name;
        Event event;
        bool double_speed;
        uint16_t div;        // the divider at power-on
        uint32_t run_first;  // single-speed cycles from power-on to the DIV reset
        int steps_at_once;
        uint32_t cycles_to_next;
    };
    const Case cases[] = {
        {"power on, DIV at 0", Event::PowerOn, false, 0x0000, 0, 0, 8192},
        {"power on halfway", Event::PowerOn, false, 0x1000, 0, 0, 4096},
        {"power on, bits above the sequencer's", Event::PowerOn, false, 0xE1F0, 0, 0, 8192 - 0x1F0},
        {"power on at double speed", Event::PowerOn, true, 0x3000, 0, 0, 2048},
        {"DIV reset with the bit at 0", Event::DivReset, false, 0x0000, 4095, 0, 8192},
        {"DIV reset with the bit at 1", Event::DivReset, false, 0x0000, 4096, 1, 8192},
        {"DIV reset just before a step", Event::DivReset, false, 0x0000, 8191, 1, 8192},
    };
    for (const Case& c : cases) {
        AudioRig rig;
        uint8_t io[0x81] = {};
        if (c.double_speed) io[IO_KEY1] = 0x80;
        rig.ctx()->io = io;
        rig.write(0xFF26, 0x00);
        rig.ctx()->div_counter = c.div;
        rig.write(0xFF26, 0x80);
        EXPECT_EQ(rig.chip()->frame_seq_step, 7) << c.name << ": step 0 comes next";
        int32_t step = 7;
        if (c.event == Event::DivReset) {
            rig.run(c.run_first, 1);
            step = rig.chip()->frame_seq_step;
            gb_audio_div_reset(rig.chip());
            step = (step + c.steps_at_once) & 7;
            EXPECT_EQ(rig.chip()->frame_seq_step, step) << c.name;
        }
        rig.run(c.cycles_to_next - 1, 1);
        EXPECT_EQ(rig.chip()->frame_seq_step, step) << c.name << ": a cycle early";
        rig.run(1, 1);
        EXPECT_EQ(rig.chip()->frame_seq_step, (step + 1) & 7) << c.name;
    }
}

}  // namespace
