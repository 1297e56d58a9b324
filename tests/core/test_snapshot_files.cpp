// Replacing slot files: the previous version survives as ".bak", a save that
// cannot be put in place keeps the old file, loading falls back to the
// backup, and a process killed at any moment of a save leaves a loadable
// state behind.
#include "tests/core/test_snapshot_fixture.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>

#include <cerrno>
#include <cstring>
#include <random>

namespace snapshot_test {
namespace {

using SnapshotFiles = SnapshotTest;

TEST_F(SnapshotFiles, PreviousVersionSurvivesAsBackup) {
    gb_slots_select(2);
    run_frames(machine.ctx, 3);
    ASSERT_TRUE(slot_save_state_impl(machine.ctx));
    EXPECT_STREQ(gb_slots_status(), "Saved slot 2.");
    const std::vector<uint8_t> first = read_file(slot_file(2));
    EXPECT_FALSE(file_exists(slot_file(2) + ".bak"));

    run_frames(machine.ctx, 3);
    ASSERT_TRUE(slot_save_state_impl(machine.ctx));
    const std::vector<uint8_t> second = read_file(slot_file(2));
    EXPECT_EQ(read_file(slot_file(2) + ".bak"), first);
    EXPECT_NE(second, first);
    EXPECT_FALSE(file_exists(slot_file(2) + ".tmp"));

    run_frames(machine.ctx, 3);
    ASSERT_TRUE(slot_save_state_impl(machine.ctx));
    EXPECT_EQ(read_file(slot_file(2) + ".bak"), second);
}

TEST_F(SnapshotFiles, SaveThatCannotBePutInPlaceKeepsThePreviousFile) {
    gb_slots_select(4);
    ASSERT_TRUE(slot_save_state_impl(machine.ctx));
    const std::vector<uint8_t> previous = read_file(slot_file(4));
    // A non-empty directory where the backup goes: the old file cannot be
    // moved aside, so the new one cannot take its place.
    ASSERT_EQ(mkdir((slot_file(4) + ".bak").c_str(), 0755), 0);
    write_file(slot_file(4) + ".bak/keep", {1});

    run_frames(machine.ctx, 2);
    EXPECT_FALSE(slot_save_state_impl(machine.ctx));
    // The system's reason: the file cannot be renamed over a directory.
    EXPECT_EQ(std::string(gb_slots_status()),
              std::string("Could not save slot 4: ") + std::strerror(EISDIR) + ". Previous save retained.");
    EXPECT_EQ(read_file(slot_file(4)), previous);
    EXPECT_FALSE(file_exists(slot_file(4) + ".tmp"));
}

TEST_F(SnapshotFiles, SaveThatCannotWriteItsTemporaryFileKeepsThePreviousFile) {
    gb_slots_select(5);
    ASSERT_TRUE(slot_save_state_impl(machine.ctx));
    const std::vector<uint8_t> previous = read_file(slot_file(5));
    ASSERT_EQ(mkdir((slot_file(5) + ".tmp").c_str(), 0755), 0);

    run_frames(machine.ctx, 2);
    EXPECT_FALSE(slot_save_state_impl(machine.ctx));
    EXPECT_EQ(std::string(gb_slots_status()),
              std::string("Could not save slot 5: ") + std::strerror(EISDIR) + ". Previous save retained.");
    EXPECT_EQ(read_file(slot_file(5)), previous);
}

TEST_F(SnapshotFiles, SaveIntoAMissingDirectoryFails) {
    g_slot_dir = dir + "missing/";
    EXPECT_FALSE(slot_save_state_impl(machine.ctx));
    EXPECT_EQ(std::string(gb_slots_status()), std::string("Could not save slot 1: ") + std::strerror(ENOENT) + ".");
    char text[96];
    EXPECT_EQ(gb_slots_info(1, text, sizeof text), 0);
    EXPECT_STREQ(text, "Empty slot");
}

TEST_F(SnapshotFiles, LoadFallsBackToTheBackupWhenTheMainFileIsMissing) {
    gb_slots_select(6);
    run_frames(machine.ctx, 4);
    ASSERT_TRUE(slot_save_state_impl(machine.ctx));
    const std::vector<uint8_t> older = machine_image(machine.ctx);
    run_frames(machine.ctx, 4);
    ASSERT_TRUE(slot_save_state_impl(machine.ctx));
    ASSERT_EQ(std::remove(slot_file(6).c_str()), 0);

    run_frames(machine.ctx, 4);
    ASSERT_TRUE(slot_load_state_impl(machine.ctx));
    EXPECT_EQ(machine_image(machine.ctx), older);
}

// The state a child writes in round `value`: a counter in work RAM.
constexpr size_t COUNTER_OFFSET = 0x0100;  // 0xC100, not touched by the program

uint32_t saved_counter(const std::vector<uint8_t>& payload) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= uint32_t(payload[SNAPSHOT_WRAM_OFFSET + COUNTER_OFFSET + i]) << (8 * i);
    return v;
}

void set_counter(GBContext* ctx, uint32_t v) {
    for (int i = 0; i < 4; ++i) ctx->wram[COUNTER_OFFSET + i] = uint8_t(v >> (8 * i));
}

// A child saves slot 8 over and over, each time with the next counter value,
// and tells the parent through a pipe after each save that returned. The
// parent kills it at a random moment; whatever the moment, the slot must then
// load intact with either the last reported value or the one after it.
TEST_F(SnapshotFiles, KilledDuringSavesTheNewOrThePreviousStateLoads) {
    constexpr int KILLS = 200;
    gb_slots_select(8);
    uint32_t reported = 0;
    set_counter(machine.ctx, 0);
    ASSERT_TRUE(slot_save_state_impl(machine.ctx));

    std::mt19937 random(12345);
    std::uniform_int_distribution<int> delay_us(0, 30000);
    int survived = 0, mid_save_kills = 0;
    for (int round = 0; round < KILLS; ++round) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            const int quiet = open("/dev/null", O_WRONLY);  // one status line per save
            dup2(quiet, 2);
            for (uint32_t v = reported + 1;; ++v) {
                set_counter(machine.ctx, v);
                if (!slot_save_state_impl(machine.ctx)) _exit(2);
                if (write(fds[1], &v, sizeof v) != sizeof v) _exit(3);
            }
        }
        close(fds[1]);
        const timespec pause{0, long(delay_us(random)) * 1000};
        nanosleep(&pause, nullptr);
        ASSERT_EQ(kill(child, SIGKILL), 0);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "child stopped by itself: " << status;

        uint32_t v;
        while (read(fds[0], &v, sizeof v) == sizeof v) reported = v;
        close(fds[0]);

        SlotHeader header;
        std::vector<uint8_t> payload;
        ASSERT_TRUE(slot_read(8, machine.ctx, header, payload)) << "round " << round;
        const uint32_t loaded = saved_counter(payload);
        ASSERT_TRUE(loaded == reported || loaded == reported + 1)
            << "round " << round << ": loaded " << loaded << ", last finished save " << reported;
        if (file_exists(slot_file(8) + ".tmp") || !file_exists(slot_file(8))) ++mid_save_kills;
        reported = loaded;
        ++survived;
    }
    EXPECT_EQ(survived, KILLS);
    RecordProperty("kills_survived", survived);
    std::printf("[STATE] %d kills survived (%d during a save's file steps), last state %u\n", survived,
                mid_save_kills, reported);
}

}  // namespace
}  // namespace snapshot_test
