// Channel timing and the stereo mix as seen in the sample stream.
#include <gtest/gtest.h>

#include <algorithm>

#include "test_audio_fixture.h"

namespace {

constexpr int16_t FULL_SCALE = 30720;  // 4 channels x 15 x 8 x 64

TEST(AudioOutput, OnePairPer95CyclesAndAtMostOnePerCall) {
    AudioRig rig;
    rig.run(95 * 1000, 5);
    EXPECT_EQ(rig.samples.size(), 1000u);
    rig.run(95 * 1000 + 94, 4);
    EXPECT_EQ(rig.samples.size(), 2000u);

    AudioRig burst;
    gb_audio_step(burst.ctx(), 1000);
    EXPECT_EQ(burst.samples.size(), 1u);
}

TEST(AudioOutput, PulseWaveHasTheRegisterPeriodAndDuty) {
    // Frequency 1953: (2048 - 1953) x 4 = 380 cycles per duty step, so one
    // cycle of the wave is 3040 cycles = 32 samples (4194304 / 3040 = 1379.7 Hz).
    const int ones_per_eight[4] = {1, 2, 4, 6};
    for (int channel : {1, 2}) {
        for (int duty = 0; duty < 4; ++duty) {
            AudioRig rig;
            uint16_t base = channel == 1 ? 0xFF10 : 0xFF15;
            rig.write(0xFF24, 0x77);
            rig.write(0xFF25, channel == 1 ? 0x11 : 0x22);
            rig.write(uint16_t(base + 1), uint8_t(duty << 6));
            rig.write(uint16_t(base + 2), 0xF0);
            rig.write(uint16_t(base + 3), 1953 & 0xFF);
            rig.write(uint16_t(base + 4), 0x80 | 1953 >> 8);
            rig.run(95 * 32 * 20, 95);
            ASSERT_EQ(rig.samples.size(), 640u);

            const auto& s = rig.samples;
            for (size_t i = 32; i < s.size(); ++i) {
                ASSERT_EQ(s[i], s[i - 32]) << "channel " << channel << " duty " << duty << " sample " << i;
            }
            int high = 0;
            for (size_t i = 0; i < 32; ++i) {
                EXPECT_TRUE(s[i].left == 0 || s[i].left == 15 * 8 * 64);
                EXPECT_EQ(s[i].left, s[i].right);
                high += s[i].left != 0;
            }
            EXPECT_EQ(high, 32 * ones_per_eight[duty] / 8) << "channel " << channel << " duty " << duty;
            // The pattern is not periodic at any shorter length.
            bool shorter = std::equal(s.begin() + 16, s.begin() + 48, s.begin());
            EXPECT_FALSE(shorter);
        }
    }
}

// Runs the noise channel alone with NR43 = `nr43` and returns bit 0 of the
// shift register after each of `count` clocks.
std::vector<int> noise_bits(uint8_t nr43, int count) {
    AudioRig rig;
    rig.write(0xFF21, 0xF0);
    rig.write(0xFF22, nr43);
    rig.write(0xFF23, 0x80);
    uint32_t period = NOISE_DIVISORS[nr43 & 7] << (nr43 >> 4);
    std::vector<int> bits;
    for (int i = 0; i < count; ++i) {
        rig.run(period, period);
        bits.push_back(rig.settled()->ch4_lfsr & 1);
    }
    return bits;
}

bool has_period(const std::vector<int>& bits, size_t period, size_t start) {
    for (size_t i = start; i + period < bits.size(); ++i)
        if (bits[i] != bits[i + period]) return false;
    return true;
}

TEST(AudioOutput, NoiseSequenceLengthsFor15And7BitWidths) {
    // Maximal-length shift registers: 2^15 - 1 and 2^7 - 1 steps, each period
    // holding one more 1 than 0.
    std::vector<int> wide = noise_bits(0x00, 3 * 32767);
    EXPECT_TRUE(has_period(wide, 32767, 0));
    for (size_t divisor : {7, 31, 151})  // 32767 = 7 x 31 x 151
        EXPECT_FALSE(has_period(wide, 32767 / divisor, 0)) << divisor;
    EXPECT_EQ(std::count(wide.begin(), wide.begin() + 32767, 1), 16384);

    std::vector<int> narrow = noise_bits(0x08, 1000);
    EXPECT_TRUE(has_period(narrow, 127, 16));  // after the 15-bit seed shifts out
    EXPECT_FALSE(has_period(narrow, 1, 16));
    EXPECT_EQ(std::count(narrow.begin() + 100, narrow.begin() + 227, 1), 64);
}

TEST(AudioOutput, NoiseShiftRegisterFirstStepsFromTheSeed) {
    AudioRig rig;
    rig.write(0xFF21, 0xF0);
    rig.write(0xFF22, 0x00);
    rig.write(0xFF23, 0x80);
    EXPECT_EQ(rig.settled()->ch4_lfsr, 0x7FFF);
    rig.run(8, 8);
    EXPECT_EQ(rig.settled()->ch4_lfsr, 0x3FFF);
    rig.run(8 * 13, 8);
    EXPECT_EQ(rig.settled()->ch4_lfsr, 0x0001);
    rig.run(8, 8);
    EXPECT_EQ(rig.settled()->ch4_lfsr, 0x4000);  // 1 XOR 0 enters at bit 14

    AudioRig narrow;
    narrow.write(0xFF21, 0xF0);
    narrow.write(0xFF22, 0x08);
    narrow.write(0xFF23, 0x80);
    narrow.run(8, 8);
    EXPECT_EQ(narrow.settled()->ch4_lfsr, 0x3FBF);  // the feedback also lands in bit 6
}

TEST(AudioOutput, NoiseClockFollowsDivisorAndShift) {
    struct Case {
        uint8_t nr43;
        uint32_t cycles;
        int clocks;
    };
    const Case cases[] = {
        {0x00, 8 * 5, 5},   {0x01, 16 * 3, 3},       {0x07, 112 * 2, 2},
        {0x27, 448 * 3, 3}, {0x20, 32 * 4 - 1, 3},   {0x53, 48 * 32 * 2, 2},
    };
    for (const Case& c : cases) {
        AudioRig rig;
        rig.write(0xFF21, 0xF0);
        rig.write(0xFF22, c.nr43);
        rig.write(0xFF23, 0x80);
        rig.run(c.cycles, 1);
        // From the 0x7FFF seed the first 14 clocks shift in zeros.
        EXPECT_EQ(rig.settled()->ch4_lfsr, 0x7FFF >> c.clocks) << "NR43 " << std::hex << int(c.nr43);
    }
}

TEST(AudioTiming, FrequencyWriteAppliesFromThatMomentOn) {
    AudioRig rig;
    rig.write(0xFF17, 0xF0);
    rig.write(0xFF18, 0xFF);
    rig.write(0xFF19, 0x87);  // 2047: a duty step every 4 cycles
    rig.run(40, 4);           // 10 steps, no sample yet
    rig.write(0xFF18, 0xFE);  // 2046: every 8 cycles, no trigger
    rig.run(40, 4);           // 5 more
    EXPECT_EQ(rig.settled()->ch2_duty_pos, (10 + 5) & 7);
}

TEST(AudioTiming, LengthExpiryStopsTheDutyWhereItStands) {
    // 12 cycles per duty step; triggered just after the sequencer's step 1
    // (so enabling the counter gives it no extra clock), the length of 1 runs
    // out at step 2, 8192 cycles later. The instruction during which that
    // happens no longer moves the stopped channel: 8188 cycles = 682 steps.
    AudioRig rig;
    rig.run_sequencer_steps(1);
    rig.write(0xFF16, 0x3F);
    rig.write(0xFF17, 0xF0);
    rig.write(0xFF18, 0xFD);
    rig.write(0xFF19, 0xC7);
    rig.run(20000, 4);
    EXPECT_EQ(rig.read(0xFF26) & 2, 0);
    EXPECT_EQ(rig.settled()->ch2_duty_pos, 682 & 7);
    // A new trigger keeps the duty position.
    rig.write(0xFF19, 0x87);
    EXPECT_EQ(rig.settled()->ch2_duty_pos, 682 & 7);
}

// Triggers all four channels so that each outputs its maximum and nothing
// moves during the next sample.
void all_channels_high(AudioRig& rig) {
    rig.write(0xFF11, 0x80);  // duty 2 starts high
    rig.write(0xFF12, 0xF0);
    rig.write(0xFF14, 0x80);
    rig.write(0xFF16, 0x80);
    rig.write(0xFF17, 0xF0);
    rig.write(0xFF19, 0x80);
    for (uint16_t a = 0xFF30; a <= 0xFF3F; ++a) rig.write(a, 0xFF);
    rig.write(0xFF1A, 0x80);
    rig.write(0xFF1C, 0x20);
    rig.write(0xFF1E, 0x80);
    rig.write(0xFF21, 0xF0);
    rig.write(0xFF22, 0xF7);  // the slowest noise clock
    rig.write(0xFF23, 0x80);
    rig.chip()->ch4_lfsr = 0x7FFE;  // noise output is high while bit 0 is 0
}

TEST(AudioOutput, MixFollowsNr50AndNr51) {
    struct Case {
        uint8_t nr50, nr51;
        int16_t left, right;
    };
    const Case cases[] = {
        {0x77, 0xFF, FULL_SCALE, FULL_SCALE},
        {0x70, 0xF0, FULL_SCALE, 0},
        {0x07, 0x0F, 0, FULL_SCALE},
        {0x31, 0x21, 15 * 4 * 64, 15 * 2 * 64},  // channel 2 left, channel 1 right
        {0x00, 0x88, 15 * 64, 15 * 64},          // noise alone at the lowest master volume
        {0x77, 0x00, 0, 0},
    };
    for (const Case& c : cases) {
        AudioRig rig;
        all_channels_high(rig);
        rig.write(0xFF24, c.nr50);
        rig.write(0xFF25, c.nr51);
        rig.run(95, 95);
        ASSERT_EQ(rig.samples.size(), 1u);
        EXPECT_EQ(rig.samples[0], (StereoSample{c.left, c.right}))
            << std::hex << "NR50 " << int(c.nr50) << " NR51 " << int(c.nr51);
    }
}

TEST(AudioOutput, WaveOutputLevelAndNibbleOrder) {
    struct Case {
        uint8_t nr32;
        int position;
        int level;
    };
    // Wave byte 0 = 0xB4: position 0 plays 0xB, position 1 plays 0x4.
    const Case cases[] = {
        {0x00, 0, 0}, {0x20, 0, 11}, {0x40, 0, 5}, {0x60, 0, 2}, {0x20, 1, 4}, {0x40, 1, 2},
    };
    for (const Case& c : cases) {
        AudioRig rig;
        rig.write(0xFF30, 0xB4);
        rig.write(0xFF24, 0x77);
        rig.write(0xFF25, 0x44);
        rig.write(0xFF1A, 0x80);
        rig.write(0xFF1C, c.nr32);
        rig.write(0xFF1E, 0x80);  // frequency 0: 4096 cycles per sample step
        rig.chip()->ch3_position = c.position;
        rig.run(95, 95);
        ASSERT_EQ(rig.samples.size(), 1u);
        EXPECT_EQ(rig.samples[0].left, c.level * 8 * 64) << "NR32 " << std::hex << int(c.nr32);
    }
}

TEST(AudioOutput, ChannelWithSilentDacContributesNothingWhileEnabled) {
    AudioRig rig;
    rig.write(0xFF24, 0x77);
    rig.write(0xFF25, 0x11);
    rig.write(0xFF11, 0xC0);
    rig.write(0xFF12, 0x09);  // volume 0, rising one step per clock
    rig.write(0xFF14, 0x80);
    rig.run_sequencer_steps(7 + 8 * 3);
    EXPECT_EQ(rig.chip()->ch1_volume, 4);
    EXPECT_EQ(rig.read(0xFF26) & 1, 1);
    for (const StereoSample& s : rig.samples) ASSERT_EQ(s, (StereoSample{0, 0}));
    EXPECT_FALSE(rig.samples.empty());
}

}  // namespace
