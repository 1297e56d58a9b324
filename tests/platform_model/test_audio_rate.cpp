#include "platform/sound/audio_convert.h"
#include "platform/sound/audio_rate.h"
#include "platform/sound/audio_ring.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

TEST(AudioRate, NominalRatioFollowsDeviceRateAndSpeed) {
    EXPECT_NEAR(audio_rate_nominal(44100, 100), 44100.0 / AUDIO_CHIP_RATE, 1e-6);
    EXPECT_NEAR(audio_rate_nominal(48000, 100), 48000.0 / AUDIO_CHIP_RATE, 1e-6);
    EXPECT_NEAR(audio_rate_nominal(44100, 50), 2.0 * 44100.0 / AUDIO_CHIP_RATE, 1e-6) << "half speed: stretched twice";
    EXPECT_NEAR(audio_rate_nominal(44100, 10), 10.0 * 44100.0 / AUDIO_CHIP_RATE, 1e-5);
}

TEST(AudioRate, SteeringIsLinearAroundTwoBuffersAndHeldToHalfAPercent) {
    const AudioRateBand band = audio_rate_band(1024, AUDIO_RING_FRAMES);
    EXPECT_EQ(band.target, 2048.0);
    struct Case { double level, ratio; };
    for (const Case c : {Case{2048, 1.0}, {2048 - 768, 1.005}, {0, 1.005}, {2048 + 768, 0.995}, {4095, 0.995},
                         {2048 - 384, 1.0025}})
        EXPECT_NEAR(audio_rate_steer(1.0, c.level, band), c.ratio, 1e-9) << c.level;
    // A device buffer larger than a quarter of the ring aims at its middle.
    EXPECT_EQ(audio_rate_band(4096, AUDIO_RING_FRAMES).target, 2048.0);
}

TEST(AudioRate, TheCushionIsABufferOrOneFramesSoundWhicheverIsLarger) {
    const double burst_100 = audio_rate_frame_burst(44100, 100), burst_50 = audio_rate_frame_burst(44100, 50);
    EXPECT_NEAR(burst_100, 44100.0 * 70224.0 / 4194304.0, 1e-6) << "one console frame of sound";
    EXPECT_NEAR(burst_50, 2.0 * burst_100, 1e-6);
    struct Case { uint32_t device_frames; double burst, target, span; };
    for (const Case c : {Case{1024, burst_100, 2048.0, 768.0}, {512, burst_100, 512.0 + burst_100, 0.75 * burst_100},
                         {512, burst_50, 512.0 + burst_50, 0.75 * burst_50}, {1024, burst_50, 1024 + burst_50,
                         0.75 * burst_50}, {1024, 3000.0, 3072.0, 2250.0}}) {
        const AudioRateBand band = audio_rate_band(c.device_frames, AUDIO_RING_FRAMES, c.burst);
        EXPECT_NEAR(band.target, c.target, 1e-9) << c.device_frames << " " << c.burst;
        EXPECT_NEAR(band.span, c.span, 1e-9) << c.device_frames << " " << c.burst;
    }
}

// The whole loop in simulated time: the emulation makes a frame of chip
// pairs every console frame on its own clock, the converter turns them into
// device frames in blocks with the steered ratio, and a device whose clock
// differs pulls 1024 frames at a time. The pacing follows the ring as the
// player does (or not, when the display paces the frames).
struct Simulation {
    double clock_offset;  // how much faster the emulation's clock runs than the card's
    bool pacing_follows;
    uint32_t device_frames = 1024;
    int speed = 100;
};

struct Outcome {
    long overflowed = 0, ran_dry = 0;
    double level_min = 1e9, level_max = -1e9;
    double mean_minute[10] = {};
};

Outcome simulate(const Simulation& sim) {
    const double device_rate = 44100.0, device_frames = sim.device_frames;
    const AudioRateBand band =
        audio_rate_band(sim.device_frames, AUDIO_RING_FRAMES, audio_rate_frame_burst(44100, 100));
    const double capacity = AUDIO_RING_FRAMES - 1;
    const double console_period = 70224.0 / 4194304.0 / (1.0 + sim.clock_offset) * 100.0 / sim.speed;
    const double pairs_per_frame = 70224.0 / 95.0;
    const double nominal = audio_rate_nominal(44100, sim.speed);

    Outcome out;
    double level = 0.0, average = band.target, fraction = 0.0, pairs_owed = 0.0;
    bool playing = false;
    double next_frame = 0.0, next_request = device_frames / device_rate;
    double minute_sum[10] = {}, minute_count[10] = {};
    const double end = 600.0;
    while (next_frame < end || next_request < end) {
        if (next_frame <= next_request) {
            const double now = next_frame;
            pairs_owed += pairs_per_frame;
            while (pairs_owed >= 256.0) {
                pairs_owed -= 256.0;
                average = audio_rate_smooth(average, level);
                const double made = 256.0 * audio_rate_steer(nominal, average, band) + fraction;
                fraction = made - std::floor(made);
                const double room = capacity - level;
                if (std::floor(made) > room && playing) ++out.overflowed;
                level += std::min(std::floor(made), room);
            }
            const int pace = sim.pacing_follows ? audio_rate_pace(average, band) : 0;
            next_frame = now + console_period * (1.0 + pace * AUDIO_PACE_STEP);
            const int minute = std::min(int(now / 60.0), 9);
            minute_sum[minute] += level;
            minute_count[minute] += 1;
            if (now > 60.0) {
                out.level_min = std::min(out.level_min, level);
                out.level_max = std::max(out.level_max, level);
            }
        } else {
            if (!playing && level >= band.target) playing = true;
            if (playing) {
                if (level < device_frames) ++out.ran_dry;
                level = std::max(0.0, level - device_frames);
            }
            next_request += device_frames / device_rate;
        }
    }
    for (int m = 0; m < 10; ++m) out.mean_minute[m] = minute_sum[m] / std::max(1.0, minute_count[m]);
    return out;
}

TEST(AudioRate, TenSimulatedMinutesOfDriftingClocksNeitherOverflowNorRunDry) {
    // The usual 1024-frame device buffer, and the low-latency 512 at full and half speed.
    const Simulation cases[] = {
        {-0.01, true},      {0.0, true},           {0.0046, false},     {0.0046, true},        {0.01, true},
        {-0.0035, false},   {-0.01, true, 512},    {0.0046, false, 512}, {0.01, true, 512},    {-0.0035, false, 512},
        {0.0, true, 512, 50}, {0.01, true, 512, 50}, {-0.01, true, 512, 50},
    };
    for (const Simulation& sim : cases) {
        SCOPED_TRACE(testing::Message() << "clock offset " << sim.clock_offset * 100 << " %, pacing "
                                        << (sim.pacing_follows ? "follows" : "fixed by the display") << ", "
                                        << sim.device_frames << "-frame device buffer at " << sim.speed << " %");
        const Outcome out = simulate(sim);
        EXPECT_EQ(out.overflowed, 0);
        EXPECT_EQ(out.ran_dry, 0);
        // Settled: the last two minutes sit at the same level, inside the ring
        // with a device buffer to spare below and room above.
        EXPECT_NEAR(out.mean_minute[9], out.mean_minute[8], 64.0);
        EXPECT_GT(out.level_min, double(sim.device_frames));
        EXPECT_LT(out.level_max, double(AUDIO_RING_FRAMES) - 128.0);
    }
}

// --- The converter on the ring ------------------------------------------------

std::vector<int16_t> g_tapped_left;
void tap(int16_t left, int16_t) { g_tapped_left.push_back(left); }

// Feeds `pairs` chip pairs of a square wave of `hz` (at the chip's rate) and
// returns the tone's frequency counted in what the tap saw, at 44100 frames
// per second, from rising zero crossings.
double converted_tone_hz(double hz, int pairs, int speed) {
    g_tapped_left.clear();
    for (int i = 0; i < pairs; ++i) {
        const bool high = std::fmod(double(i) * hz / AUDIO_CHIP_RATE, 1.0) < 0.5;
        audio_convert_push(high ? 8000 : -8000, 0, speed, 1.0f);
    }
    int first = -1, last = -1, crossings = 0;
    for (size_t i = 1; i < g_tapped_left.size(); ++i)
        if (g_tapped_left[i - 1] < 0 && g_tapped_left[i] >= 0) {
            if (first < 0) first = int(i);
            last = int(i);
            ++crossings;
        }
    return crossings > 1 ? 44100.0 * (crossings - 1) / double(last - first) : 0.0;
}

class AudioConvert : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(audio_convert_open(44100, 1024, false));
        audio_ring_set_tap(tap);
        audio_ring_flush_all();
    }
    void TearDown() override {
        audio_ring_set_tap(nullptr);
        audio_convert_close();
        audio_ring_flush_all();
    }
};

TEST_F(AudioConvert, ToneKeepsItsPitchAtTheDeviceRate) {
    // 131072 / (2048 - 1798) = 524.288 Hz, the pulse channel's tone for 1798.
    EXPECT_NEAR(converted_tone_hz(524.288, 44150, 100), 524.288, 524.288 * 0.001);
    EXPECT_NEAR(double(g_tapped_left.size()), 44150 * 44100.0 / AUDIO_CHIP_RATE, 300.0) << "one second in, one second out";
}

TEST_F(AudioConvert, HalfSpeedPlaysAtHalfThePitchLikeATape) {
    // The chip makes half as many pairs per second of wall time; they fill a
    // second of the device at half the pitch.
    EXPECT_NEAR(converted_tone_hz(524.288, 22075, 50), 262.144, 262.144 * 0.002);
    EXPECT_NEAR(double(g_tapped_left.size()), 44100.0, 300.0);
}

TEST_F(AudioConvert, AboveNormalSpeedNothingIsConvertedQueuedOrTapped) {
    converted_tone_hz(524.288, 4096, 101);
    EXPECT_TRUE(g_tapped_left.empty());
    EXPECT_EQ(audio_ring_queued(), 0u);
}

TEST_F(AudioConvert, VolumeIsAppliedToTheConvertedFrames) {
    for (int i = 0; i < 4096; ++i) audio_convert_push(16000, 16000, 100, 0.5f);
    ASSERT_GT(g_tapped_left.size(), 3000u);
    EXPECT_NEAR(g_tapped_left.back(), 8000, 2);
    for (int i = 0; i < 4096; ++i) audio_convert_push(16000, 16000, 100, 0.0f);
    EXPECT_EQ(g_tapped_left.back(), 0) << "muted";
}

TEST_F(AudioConvert, StartLevelHoldsPlaybackUntilTheCushionIsQueued) {
    audio_ring_set_start_level(2048);
    std::vector<uint8_t> stream(1024 * 4, 0xAA);
    for (int i = 0; i < 1500; ++i) audio_ring_produce(1000, 1000, 100, 1.0f);
    audio_ring_fill(stream.data(), int(stream.size()));
    EXPECT_EQ(audio_ring_queued(), 1500u) << "below the start level the device gets silence";
    EXPECT_EQ(stream[0], 0);
    for (int i = 0; i < 600; ++i) audio_ring_produce(1000, 1000, 100, 1.0f);
    audio_ring_fill(stream.data(), int(stream.size()));
    EXPECT_EQ(audio_ring_queued(), 2100u - 1024u);
    EXPECT_EQ(stream[0], 1000 & 0xFF);
    audio_ring_set_start_level(0);
}

}  // namespace
