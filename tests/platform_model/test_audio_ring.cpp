/*
 * Tests the stereo audio ring that sits between sound production and the audio device.
 * audio_ring_produce applies volume and speed, hands each passing frame to the tap and queues it
 * unless the ring is full. audio_ring_fill drains queued frames into the device's little-endian
 * byte stream and pads the rest with silence. Positions, drop, silence and underrun counters, and
 * two kinds of flush are checked through the query functions. The fixture flushes and installs a
 * recording tap around every test, so each test starts with both positions at zero.
 */
#include "platform/sound/audio_ring.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>
#include <vector>

namespace {

// Defaulted equality lets whole vectors of decoded frames be compared with one EXPECT_EQ.
struct Pair {
    int16_t left, right;
    bool operator==(const Pair&) const = default;
};

// Shared by every fixture test; SetUp clears it and record_tap appends each frame the ring
// reports.
std::vector<Pair> g_tapped;

void record_tap(int16_t left, int16_t right) { g_tapped.push_back({left, right}); }

// Decodes the device's little-endian 16-bit stereo frames.
std::vector<Pair> decode(const std::vector<uint8_t>& stream) {
    std::vector<Pair> out;
    // The i + 4 <= size bound skips a trailing partial frame, so 10 bytes decode to two frames.
    for (size_t i = 0; i + 4 <= stream.size(); i += 4)
        out.push_back({int16_t(stream[i] | stream[i + 1] << 8), int16_t(stream[i + 2] | stream[i + 3] << 8)});
    return out;
}

// One device request of `frames` frames into a buffer that starts as garbage.
std::vector<Pair> request(int frames) {
    // Four bytes per frame; the 0xAA fill makes any byte the fill leaves untouched differ from
    // silence.
    std::vector<uint8_t> stream(size_t(frames) * 4, 0xAA);
    audio_ring_fill(stream.data(), int(stream.size()));
    return decode(stream);
}

class AudioRing : public testing::Test {
protected:
    void SetUp() override {
        // Flushing before the tap is installed keeps leftovers of an earlier test out of g_tapped.
        audio_ring_flush_all();
        g_tapped.clear();
        audio_ring_set_tap(record_tap);
    }
    void TearDown() override {
        // The tap is removed before the final flush so the recording callback does not outlive the
        // fixture.
        audio_ring_set_tap(nullptr);
        audio_ring_flush_all();
    }
    // Queues frames (n, -n) for n = first .. first + count - 1 at full volume.
    static void produce_counting(int first, int count) {
        // Speed 100 and volume 1.0 leave samples unchanged, as the volume cases confirm.
        for (int n = first; n < first + count; ++n) audio_ring_produce(int16_t(n), int16_t(-n), 100, 1.0f);
    }
};

TEST_F(AudioRing, EmptyRingPlaysSilenceAndLeavesPositions) {
    const auto played = request(8);
    EXPECT_EQ(played, std::vector<Pair>(8, Pair{0, 0}));
    EXPECT_EQ(audio_ring_read_pos(), 0u);
    EXPECT_EQ(audio_ring_write_pos(), 0u);
}

TEST_F(AudioRing, FullRingHolds4095FramesDropsTheNewestAndStillTapsIt) {
    produce_counting(1, 4095);
    EXPECT_EQ(audio_ring_queued(), 4095u);
    // One slot always stays empty, so a full ring has write + 1 equal to read modulo the ring
    // size.
    EXPECT_EQ((audio_ring_write_pos() + 1) % AUDIO_RING_FRAMES, audio_ring_read_pos());

    // The rejected frame is still tapped, which brings g_tapped to 4096 entries while the queue
    // stays at 4095.
    EXPECT_FALSE(audio_ring_produce(9999, -9999, 100, 1.0f));
    EXPECT_EQ(audio_ring_queued(), 4095u);
    ASSERT_EQ(g_tapped.size(), 4096u);
    EXPECT_EQ(g_tapped.back(), (Pair{9999, -9999}));

    // The queued audio wins: the device plays 1..4095 and then silence.
    const auto played = request(4096);
    for (int n = 1; n <= 4095; ++n) ASSERT_EQ(played[size_t(n - 1)], (Pair{int16_t(n), int16_t(-n)})) << n;
    EXPECT_EQ(played[4095], (Pair{0, 0}));
    EXPECT_EQ(audio_ring_queued(), 0u);
}

// 4090 frames in and out leave both positions at 4090; twelve more fill slots 4090 to 4095 and 0
// to 5, so write ends at 6, which means the ring has 4096 slots.
TEST_F(AudioRing, PositionsWrapAroundTheRingEnd) {
    produce_counting(1, 4090);
    request(4090);
    produce_counting(5000, 12);  // slots 4090..4095 then 0..5
    EXPECT_EQ(audio_ring_write_pos(), 6u);
    const auto played = request(12);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(played[size_t(i)], (Pair{int16_t(5000 + i), int16_t(-5000 - i)}));
    EXPECT_EQ(audio_ring_read_pos(), 6u);
}

TEST_F(AudioRing, LargeRequestPlaysQueuedFramesThenZeros) {
    // Left 0x1234 and right -2 (0xFFFE) make the first frame's bytes 34 12 FE FF.
    ASSERT_TRUE(audio_ring_produce(0x1234, -2, 100, 1.0f));
    produce_counting(2, 9);

    std::vector<uint8_t> stream(1024 * 4, 0xAA);
    audio_ring_fill(stream.data(), int(stream.size()));
    // Little-endian left then right.
    EXPECT_EQ(stream[0], 0x34);
    EXPECT_EQ(stream[1], 0x12);
    EXPECT_EQ(stream[2], 0xFE);
    EXPECT_EQ(stream[3], 0xFF);
    const auto played = decode(stream);
    for (int n = 2; n <= 10; ++n) EXPECT_EQ(played[size_t(n - 1)], (Pair{int16_t(n), int16_t(-n)}));
    for (size_t i = 10; i < 1024; ++i) ASSERT_EQ(played[i], (Pair{0, 0})) << i;
    // Ten frames were queued and all were read, so read meets write and the ring is empty.
    EXPECT_EQ(audio_ring_read_pos(), 10u);
    EXPECT_EQ(audio_ring_read_pos(), audio_ring_write_pos());
}

TEST_F(AudioRing, CountersTellDroppedFramesFromSilenceTheDevicePlayed) {
    // The counters are running totals that no flush resets, so the test compares against these
    // starting values.
    const uint64_t dropped = audio_ring_dropped_frames();
    const uint64_t silent = audio_ring_silent_frames();
    const uint64_t underruns = audio_ring_underruns();

    produce_counting(1, 4095);
    EXPECT_EQ(audio_ring_dropped_frames(), dropped);
    produce_counting(1, 3);  // full: all three dropped
    EXPECT_EQ(audio_ring_dropped_frames(), dropped + 3);
    // A speed above 100 percent makes produce discard the frame without counting it as dropped.
    audio_ring_produce(1, 1, 101, 1.0f);  // fast-forward discards, it does not drop
    EXPECT_EQ(audio_ring_dropped_frames(), dropped + 3);

    request(4095);  // served whole: no silence
    EXPECT_EQ(audio_ring_silent_frames(), silent);
    EXPECT_EQ(audio_ring_underruns(), underruns);
    produce_counting(1, 10);
    // A request that runs short counts its missing frames as silent and adds one underrun.
    request(1024);  // 10 frames, then 1014 zero frames
    EXPECT_EQ(audio_ring_silent_frames(), silent + 1014);
    EXPECT_EQ(audio_ring_underruns(), underruns + 1);
    // A request on an empty ring counts as an underrun as well, so underruns count requests and
    // silent frames count frames.
    request(2);  // dry from the start
    EXPECT_EQ(audio_ring_silent_frames(), silent + 1016);
    EXPECT_EQ(audio_ring_underruns(), underruns + 2);

    audio_ring_flush_all();  // flushes leave the totals alone
    EXPECT_EQ(audio_ring_dropped_frames(), dropped + 3);
    EXPECT_EQ(audio_ring_silent_frames(), silent + 1016);
}

TEST_F(AudioRing, RequestBelowOneFrameChangesNothing) {
    produce_counting(1, 3);
    // Every length here is negative or under one four-byte frame, so fill writes nothing and
    // consumes nothing.
    for (int len : {0, 1, 3, -4}) {
        uint8_t stream[4] = {0xAA, 0xAA, 0xAA, 0xAA};
        audio_ring_fill(stream, len);
        EXPECT_EQ(stream[0], 0xAA) << len;
        EXPECT_EQ(stream[3], 0xAA) << len;
        EXPECT_EQ(audio_ring_read_pos(), 0u) << len;
    }
    // A null buffer with a positive length leaves the queue intact.
    audio_ring_fill(nullptr, 64);
    EXPECT_EQ(audio_ring_queued(), 3u);
}

TEST_F(AudioRing, FlushAfterStateLoadEmptiesAndZeroesTheRing) {
    produce_counting(1, 20);
    request(5);
    audio_ring_flush_all();
    EXPECT_EQ(audio_ring_read_pos(), 0u);
    EXPECT_EQ(audio_ring_write_pos(), 0u);
    for (uint32_t i : {0u, 7u, 19u}) {
        int16_t l = 1, r = 1;
        // audio_ring_frame reads a slot directly by index, so it can inspect contents whatever the
        // positions say.
        audio_ring_frame(i, &l, &r);
        EXPECT_EQ(l, 0);
        EXPECT_EQ(r, 0);
    }
    // Playback resumes with the new timeline's first frame.
    audio_ring_produce(77, 78, 100, 1.0f);
    // After the flush the frame lands in slot 0 and plays first; the second requested frame is
    // silence.
    EXPECT_EQ(request(2), (std::vector<Pair>{{77, 78}, {0, 0}}));
}

TEST_F(AudioRing, FlushOnSpeedChangeResetsPositionsAndKeepsContents) {
    produce_counting(1, 20);
    request(5);
    // Slots 0 to 19 held frames 1 to 20, so slot 7 still holds (8, -8) after the positions reset,
    // yet a request plays silence, not stale data.
    audio_ring_flush_positions();
    EXPECT_EQ(audio_ring_read_pos(), 0u);
    EXPECT_EQ(audio_ring_write_pos(), 0u);
    EXPECT_EQ(audio_ring_queued(), 0u);
    int16_t l = 0, r = 0;
    audio_ring_frame(7, &l, &r);
    EXPECT_EQ(l, 8);
    EXPECT_EQ(r, -8);
    EXPECT_EQ(request(1), (std::vector<Pair>{{0, 0}}));
}

TEST_F(AudioRing, VolumeScalesAndTruncatesTowardZero) {
    struct Case {
        int16_t sample;
        float volume;
        int16_t expected;
    };
    // Products truncate toward zero: -3 x 0.5 gives -1, 1000 x 0.333 gives 333; volumes above 1
    // act as 1, and negative or NaN volumes act as 0.
    const Case cases[] = {
        {30720, 0.5f, 15360}, {30720, 0.0f, 0},      {-3, 0.5f, -1},          {3, 0.5f, 1},
        {-32768, 1.0f, -32768}, {32767, 1.0f, 32767}, {1000, 0.333f, 333},
        // Out-of-range volumes are held to 0..1.
        {32767, 2.0f, 32767},   {-32768, -1.0f, 0},   {1000, std::nanf(""), 0},
    };
    for (const Case& c : cases) {
        audio_ring_flush_all();
        g_tapped.clear();
        // The tap receives the scaled sample, the same value the device plays.
        EXPECT_TRUE(audio_ring_produce(c.sample, c.sample, 100, c.volume));
        ASSERT_EQ(g_tapped.size(), 1u);
        EXPECT_EQ(g_tapped[0], (Pair{c.expected, c.expected})) << c.sample << " x " << c.volume;
        EXPECT_EQ(request(1)[0], (Pair{c.expected, c.expected})) << c.sample << " x " << c.volume;
    }
}

TEST_F(AudioRing, MutedFramesAreStillQueuedAndTapped) {
    // Muting scales samples to zero but does not skip them, so the queue still grows by five.
    for (int i = 0; i < 5; ++i) audio_ring_produce(20000, -20000, 100, 0.0f);
    EXPECT_EQ(audio_ring_queued(), 5u);
    EXPECT_EQ(g_tapped, std::vector<Pair>(5, Pair{0, 0}));
}

TEST_F(AudioRing, OnlySpeedsUpToHundredPercentQueueAndTap) {
    struct Case {
        int percent;
        bool passes;
    };
    for (const Case& c : {Case{10, true}, Case{100, true}, Case{101, false}, Case{500, false}}) {
        audio_ring_flush_all();
        g_tapped.clear();
        // Produce returns true only for speeds up to 100 percent; faster frames are neither queued
        // nor tapped.
        EXPECT_EQ(audio_ring_produce(100, 100, c.percent, 1.0f), c.passes) << c.percent;
        EXPECT_EQ(audio_ring_queued(), c.passes ? 1u : 0u) << c.percent;
        EXPECT_EQ(g_tapped.size(), c.passes ? 1u : 0u) << c.percent;
    }
}

// One producer thread and one consumer thread hammer the ring for a while.
// Every frame carries a counter in the left sample and its complement in the
// right, so a frame read before it was fully published shows as a broken
// pair, and a lost or repeated frame as a gap in the counter.
TEST(AudioRingThreads, ConsumerSeesFramesInOrderWithoutTearing) {
    // This test has no fixture, so it flushes and clears the tap itself.
    audio_ring_flush_all();
    audio_ring_set_tap(nullptr);
    std::atomic<bool> stop{false};
    std::atomic<uint32_t> produced{0};

    std::thread producer([&] {
        uint32_t n = 0;
        while (!stop.load(std::memory_order_relaxed)) {
            // 1..32767, never 0, so silence is never mistaken for a frame.
            const int16_t value = int16_t(n % 32767 + 1);
            // The right sample is the bitwise complement: value 1 pairs with -2.
            if (audio_ring_produce(value, int16_t(~value), 100, 1.0f))
                produced.store(++n, std::memory_order_relaxed);
            else
                std::this_thread::yield();  // full: the device has not caught up
        }
    });

    uint32_t received = 0, broken = 0, out_of_order = 0, noise_after_silence = 0;
    std::vector<uint8_t> stream(1024 * 4);
    auto play = [&](int frames) {
        audio_ring_fill(stream.data(), frames * 4);
        // Once a request has produced a zero frame, any real frame after it in the same request is
        // counted, since silence should only pad the end.
        bool silent = false;
        for (const Pair& p : decode(std::vector<uint8_t>(stream.begin(), stream.begin() + frames * 4))) {
            if (p == Pair{0, 0}) {
                silent = true;
                continue;
            }
            if (silent) ++noise_after_silence;
            if (p.right != int16_t(~p.left)) ++broken;
            // The expected counter rebuilds the producer's formula from how many frames have
            // arrived so far.
            if (p.left != int16_t(received % 32767 + 1)) ++out_of_order;
            ++received;
        }
    };
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    // Varying request sizes, like a device that changes its period.
    for (int round = 0; std::chrono::steady_clock::now() < until; ++round) play(1 + (round * 37) % 1024);
    stop = true;
    producer.join();
    while (audio_ring_queued() > 0) play(1024);

    EXPECT_GT(received, AUDIO_RING_FRAMES);  // the positions wrapped at least once
    EXPECT_EQ(received, produced.load());
    EXPECT_EQ(broken, 0u);
    EXPECT_EQ(out_of_order, 0u);
    EXPECT_EQ(noise_after_silence, 0u);
    audio_ring_flush_all();
}

}  // namespace
