// Rewinding a running machine: a program whose picture and sound change
// every frame is recorded at every frame boundary; stepping back N frames
// gives the machine of N frames earlier, whole snapshot compared, for every
// N the history holds, and play goes on from there exactly as it did.
#include <gtest/gtest.h>

#include <vector>

#include "core/sha1.h"
#include "platform/rewind/rewind_recorder.h"
#include "tests/core/test_snapshot_fixture.h"

namespace {

using snapshot_test::machine_image;
using snapshot_test::program_rom;

// The whole snapshot of the machine (header, every area, picture), as a
// SHA-1: equal digests mean equal snapshots.
std::string image_digest(const GBContext* ctx) {
    const std::vector<uint8_t> image = machine_image(ctx);
    char hex[41];
    quarnel_sha1(image.data(), image.size(), hex);
    return hex;
}

void run_one_frame(GBContext* ctx) {
    gb_run_frame(ctx);
    gb_reset_frame(ctx);
}

struct RewindMachine : ::testing::Test {
    GBPlatformCallbacks callbacks = snapshot_test::sample_callbacks();
    TestMachine machine{program_rom(), &callbacks};
};

TEST_F(RewindMachine, SteppingBackNFramesGivesTheMachineOfNFramesEarlierForEveryN) {
    // Small enough that the oldest states are dropped on the way.
    RewindRecorder rewind(3u * 1024 * 1024);
    std::vector<std::string> recorded;
    std::vector<uint32_t> pictures;
    const int frames = 400;
    for (int i = 0; i < frames; ++i) {
        ASSERT_TRUE(rewind.record(machine.ctx));
        recorded.push_back(image_digest(machine.ctx));
        gb_run_frame(machine.ctx);
        pictures.push_back(gb_frame_hash(gb_get_framebuffer(machine.ctx)));
        gb_reset_frame(machine.ctx);
    }
    const size_t kept = rewind.history().count();
    ASSERT_GT(kept, 20u);
    ASSERT_LT(kept, size_t(frames)) << "the budget was meant to drop the oldest states";

    for (size_t n = 1; n <= kept; ++n) {
        ASSERT_TRUE(rewind.step_back(machine.ctx)) << n;
        ASSERT_EQ(image_digest(machine.ctx), recorded[frames - n]) << "rewound " << n << " frames";
    }
    const std::string oldest = image_digest(machine.ctx);
    EXPECT_FALSE(rewind.step_back(machine.ctx)) << "rewinding stops at the oldest state";
    EXPECT_EQ(image_digest(machine.ctx), oldest) << "and leaves the machine there";

    // Play goes on from the oldest kept state exactly as it went the first time.
    const size_t from = frames - kept;
    for (size_t i = from; i < from + 30; ++i) {
        gb_run_frame(machine.ctx);
        ASSERT_EQ(gb_frame_hash(gb_get_framebuffer(machine.ctx)), pictures[i]) << "frame " << i;
        gb_reset_frame(machine.ctx);
        ASSERT_EQ(image_digest(machine.ctx), recorded[i + 1]);
    }
}

TEST_F(RewindMachine, PlayingOnAfterRewindingRecordsTheNewTimeline) {
    RewindRecorder rewind(8u * 1024 * 1024);
    for (int i = 0; i < 20; ++i) {
        rewind.record(machine.ctx);
        run_one_frame(machine.ctx);
    }
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(rewind.step_back(machine.ctx));
    EXPECT_EQ(rewind.history().count(), 15u);
    const std::string resumed = image_digest(machine.ctx);
    rewind.record(machine.ctx);
    run_one_frame(machine.ctx);
    rewind.record(machine.ctx);
    run_one_frame(machine.ctx);
    EXPECT_EQ(rewind.history().count(), 17u);
    ASSERT_TRUE(rewind.step_back(machine.ctx));
    ASSERT_TRUE(rewind.step_back(machine.ctx));
    EXPECT_EQ(image_digest(machine.ctx), resumed);
}

TEST_F(RewindMachine, MemoryStaysUnderTheBudgetOverALongRun) {
    const size_t budget = 16u * 1024 * 1024;
    RewindRecorder rewind(budget);
    for (int i = 0; i < 3000; ++i) {
        ASSERT_TRUE(rewind.record(machine.ctx));
        ASSERT_LE(rewind.history().memory_used(), budget) << "frame " << i;
        run_one_frame(machine.ctx);
    }
    EXPECT_LT(rewind.history().count(), 3000u) << "the oldest states made room";
    EXPECT_GT(rewind.history().count(), 100u);
}

TEST_F(RewindMachine, ANewMachineStartsANewHistory) {
    RewindRecorder rewind(8u * 1024 * 1024);
    for (int i = 0; i < 5; ++i) {
        rewind.record(machine.ctx);
        run_one_frame(machine.ctx);
    }
    TestMachine other{program_rom(0x1B, 0x03, "OTHER")};  // 32 KiB cartridge RAM
    EXPECT_FALSE(rewind.step_back(other.ctx)) << "states of another machine are never applied";
    ASSERT_TRUE(rewind.record(other.ctx));
    EXPECT_EQ(rewind.history().count(), 1u);
}

}  // namespace
