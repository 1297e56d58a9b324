// The Apply protocol around the Seasons build: the empty change, the restore
// point before any byte changes, the draft read again, and the way back.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/core/test_snapshot_fixture.h"
#include "tests/gui/seasons_build_fixture.h"

namespace seasons_test {
namespace {

using snapshot_test::file_exists;
using snapshot_test::machine_image;

// This side-file hook always fails, so the restore point can never be created.
bool no_side_files(char*, size_t, const char*) { return false; }

// Each test gets a fresh temporary slot directory, with the slots bound to the game's context and
// the draft read from the game.
class EditorApply : public SeasonsModel {
protected:
    std::string dir;
    char status[EDITOR_MESSAGE_SIZE] = "";

    void SetUp() override {
        char pattern[] = "/tmp/editor-apply-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = std::string(pattern) + "/";
        // Restore points go into this test's own directory.
        snapshot_test::g_slot_dir = dir;
        use_side_files(snapshot_test::side_file_in_scratch);
        gb_slots_reset();
        gb_slots_bind_context(game.ctx());
        // A file edited before: every build sets these marker bits, so on a
        // file without them even an unchanged draft has something to write.
        live(0xCBEA) = 0x0F;
        // The draft is read after the marker write, so the draft and the game agree, which the
        // no-change test depends on.
        read();
    }
    void TearDown() override {
        // The hooks and context are dropped before the directory is removed. The trailing slash is
        // cut off because remove_tree takes the bare path.
        gb_slots_set_hooks(nullptr);
        gb_slots_bind_context(nullptr);
        gb_slots_reset();
        snapshot_test::remove_tree(dir.substr(0, dir.size() - 1));
    }
    void use_side_files(bool (*path)(char*, size_t, const char*)) {
        SnapshotHooks hooks{};
        hooks.side_file_path = path;
        gb_slots_set_hooks(&hooks);
    }
    bool apply() { return apply_item_draft(seasons_editor::GAME, game.ctx(), draft, status, sizeof status); }
    bool restore() { return restore_item_draft(seasons_editor::GAME, game.ctx(), draft, status, sizeof status); }
    // The restore point's presence is judged by this file name in the slot directory.
    bool restore_point_exists() const { return file_exists(dir + "savestate-before-editor.bin"); }
};

TEST_F(EditorApply, ADraftEqualToTheGameWritesNoRestorePoint) {
    EXPECT_FALSE(apply());
    EXPECT_STREQ(status, "No changes to apply.");
    EXPECT_FALSE(restore_point_exists());
}

TEST_F(EditorApply, ARefusedBuildWritesNothing) {
    const std::vector<uint8_t> before = machine_image(game.ctx());
    // 20 is outside the allowed 3 to 16, so the build refuses before any backup or write.
    draft.heart_containers = 20;
    EXPECT_FALSE(apply());
    EXPECT_STREQ(status, "Heart containers must be between 3 and 16.");
    EXPECT_FALSE(restore_point_exists());
    EXPECT_EQ(machine_image(game.ctx()), before);
}

TEST_F(EditorApply, AFailedBackupChangesNoByte) {
    use_side_files(no_side_files);
    uint8_t before[WRAM0_SIZE];
    std::memcpy(before, game.ctx()->wram, WRAM0_SIZE);
    draft.rupees = 321;
    EXPECT_FALSE(apply());
    EXPECT_STREQ(status, "Could not create restore point. Nothing was changed.");
    EXPECT_EQ(std::memcmp(before, game.ctx()->wram, WRAM0_SIZE), 0);
    // A failed backup leaves the game's bytes and the draft as they were.
    EXPECT_EQ(draft.rupees, 321);  // the draft is kept for another try
}

TEST_F(EditorApply, AppliedChangesReachTheGameAndTheDraftIsReadAgain) {
    uint8_t before[WRAM0_SIZE];
    std::memcpy(before, game.ctx()->wram, WRAM0_SIZE);
    uint8_t image[WRAM0_SIZE];
    draft.rupees = 321;
    draft.owned[BOMBS] = true, draft.bombs = 7, draft.bombs_touched = true;
    // The same draft is built into a separate image first, to serve as the expected bytes without
    // touching the game.
    ASSERT_TRUE(seasons_editor::build(game.ctx(), draft, image, message, sizeof message));

    EXPECT_TRUE(apply());
    EXPECT_STREQ(status, "Applied. Resume and save in-game to keep the changes.");
    EXPECT_TRUE(restore_point_exists());
    EXPECT_EQ(std::memcmp(image, game.ctx()->wram, WRAM0_SIZE), 0);
    // 321 rupees is stored as the digit bytes 0x21, 0x03, and the 7 bombs as 0x07.
    EXPECT_EQ(live(0xC6A5), 0x21);
    EXPECT_EQ(live(0xC6A6), 0x03);
    EXPECT_EQ(live(0xC6AA), 0x07);
    // After applying, the draft is read again from the game: its snapshot matches work RAM and the
    // touched flag clears, while the count stays 7.
    EXPECT_EQ(std::memcmp(draft.snapshot, game.ctx()->wram, WRAM0_SIZE), 0);
    EXPECT_FALSE(draft.bombs_touched);
    EXPECT_EQ(draft.bombs, 7);
    // Nothing outside 0xC000-0xCFFF and the build's bytes moved.
    for (size_t i = 0; i < WRAM0_SIZE; ++i) {
        if (image[i] == before[i]) EXPECT_EQ(game.ctx()->wram[i], before[i]);
    }
}

TEST_F(EditorApply, RestoreBringsTheWholeMachineBack) {
    // Before any Apply there is no restore point to use.
    EXPECT_FALSE(restore());
    EXPECT_STREQ(status, "No compatible editor restore point was found.");

    const std::vector<uint8_t> before = machine_image(game.ctx());
    draft.rupees = 999;
    ASSERT_TRUE(apply());
    EXPECT_NE(machine_image(game.ctx()), before);
    // This changes a byte outside the edited memory, so only a whole-machine restore passes the
    // check below.
    game.ctx()->hram[0x10] ^= 0xFF;  // the machine moved on after the edit

    EXPECT_TRUE(restore());
    EXPECT_STREQ(status, "Restored the state before the last edit.");
    EXPECT_EQ(machine_image(game.ctx()), before);
    // The draft is read again after the restore, back to the fixture file's 50 rupees.
    EXPECT_EQ(draft.rupees, 50);
}

TEST_F(EditorApply, ResetDraftReadsTheGameAgain) {
    draft.rupees = 5, draft.bombs_touched = true;
    // Reset discards the draft's edits and flags by reading the game again.
    reset_item_draft(seasons_editor::GAME, game.ctx(), draft, status, sizeof status);
    EXPECT_STREQ(status, "Draft reset to the current game.");
    EXPECT_EQ(draft.rupees, 50);
    EXPECT_FALSE(draft.bombs_touched);
}

} // namespace
} // namespace seasons_test
