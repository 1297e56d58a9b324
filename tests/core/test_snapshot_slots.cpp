// Slot numbering, selection, status texts, the extra-item guard, preview
// entries, the autosave ring with its clock and ranking, and the editor
// restore point.
#include "tests/core/test_snapshot_fixture.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <ctime>

namespace snapshot_test {
namespace {

// Slot 0 is the automatic snapshot, 1 to 10 are the manual slots, 11 is the editor restore point,
// and 12 to 16 are the ring files autosave-01 to autosave-05. The table checks both ends of each
// range.
TEST(SlotNames, EachSlotNumberHasItsFile) {
    const struct { int slot; const char* name; } NAMES[] = {
        {0, "savestate-auto.bin"},        {1, "savestate-slot01.bin"}, {10, "savestate-slot10.bin"},
        {11, "savestate-before-editor.bin"}, {12, "autosave-01.bin"},  {16, "autosave-05.bin"},
    };
    for (const auto& n : NAMES) {
        char name[64];
        ASSERT_TRUE(slot_file_name(n.slot, name, sizeof name)) << n.slot;
        EXPECT_STREQ(name, n.name);
    }
    char name[64];
    // Numbers outside 0 to 16 have no file. A buffer too small for the name gives false: 8 bytes
    // cannot hold the 20 characters of savestate-slot01.bin plus its terminator.
    EXPECT_FALSE(slot_file_name(-1, name, sizeof name));
    EXPECT_FALSE(slot_file_name(17, name, sizeof name));
    char tiny[8];
    EXPECT_FALSE(slot_file_name(1, tiny, sizeof tiny));
}

TEST(SlotSelection, OnlyManualSlotsCanBeSelected) {
    // The slot module is global, so the test resets it at the start and again at the end, leaving
    // slot 1 selected for later tests.
    gb_slots_reset();
    EXPECT_EQ(gb_slots_selected(), 1);
    // Automatic, editor and ring slots and out-of-range numbers are ignored, so the selection
    // stays at 1. Slot 10, the last manual slot, is accepted.
    for (int n : {0, 11, 12, -3, 99}) {
        gb_slots_select(n);
        EXPECT_EQ(gb_slots_selected(), 1) << n;
    }
    gb_slots_select(10);
    EXPECT_EQ(gb_slots_selected(), 10);
    gb_slots_reset();
}

using SlotStatus = SnapshotTest;

TEST_F(SlotStatus, TextsFollowEachOutcome) {
    EXPECT_STREQ(gb_slots_status(), "Choose a slot to save or load.");
    EXPECT_STREQ(gb_autosaves_status(), "Autosaves use separate files from manual slots.");
    ASSERT_TRUE(slot_save_state_impl(machine.ctx));
    EXPECT_STREQ(gb_slots_status(), "Saved slot 1.");
    ASSERT_TRUE(slot_load_state_impl(machine.ctx));
    EXPECT_STREQ(gb_slots_status(), "Loaded slot 1.");
}

TEST_F(SlotStatus, RestorePointIsSlotElevenAndKeepsTheSelection) {
    gb_slots_select(4);
    // With no backup yet, the restore is refused and the status names slot 11, not the selected
    // slot 4.
    EXPECT_FALSE(gb_slots_editor_restore(machine.ctx));
    EXPECT_STREQ(gb_slots_status(), "Slot 11 is empty, damaged, or incompatible.");

    run_frames(machine.ctx, 2);
    const std::vector<uint8_t> before_edit = machine_image(machine.ctx);
    ASSERT_TRUE(gb_slots_editor_backup(machine.ctx));
    EXPECT_STREQ(gb_slots_status(), "Saved slot 11.");
    EXPECT_TRUE(file_exists(path("savestate-before-editor.bin")));
    // Flipping one work RAM byte stands for the editor's change, which the restore must undo.
    machine->wram[0x0600] ^= 0xFF;  // the edit

    ASSERT_TRUE(gb_slots_editor_restore(machine.ctx));
    EXPECT_STREQ(gb_slots_status(), "Loaded slot 11.");
    EXPECT_EQ(machine_image(machine.ctx), before_edit);
    // Backup and restore use slot 11 directly and leave the manual selection at 4.
    EXPECT_EQ(gb_slots_selected(), 4);
}

TEST_F(SlotStatus, AutomaticSnapshotLeavesTheStatusAlone) {
    // The automatic snapshot writes savestate-auto.bin but leaves the status at its start-up text.
    ASSERT_TRUE(gb_slots_auto_save(machine.ctx));
    EXPECT_TRUE(file_exists(path("savestate-auto.bin")));
    EXPECT_STREQ(gb_slots_status(), "Choose a slot to save or load.");
}

TEST(SlotGuard, ItemObjectStartedByAnExtraButtonIsBusy) {
    std::vector<uint8_t> rom = program_rom();
    TestMachine m(rom);
    auto usable = [](int item) { return item == 0x05; };
    // Each row places one object at a base in work RAM, with its in-use, item and started-by bytes
    // at offsets 0, 1 and 3. The busy rows are in use, hold item 0x05 and have started-by 0x04,
    // 0x10, 0x40 or 0x80 at bases 0xD200 to 0xD500. Each other row changes one of these, for
    // example started-by 0x0C or base 0xD600.
    const struct { uint16_t base; uint8_t in_use, item, started_by; bool busy; } CASES[] = {
        {0xD300, 1, 0x05, 0x10, true},  {0xD200, 1, 0x05, 0x04, true},  {0xD500, 3, 0x05, 0x80, true},
        {0xD400, 1, 0x05, 0x40, true},  {0xD300, 0, 0x05, 0x10, false}, {0xD300, 1, 0x06, 0x10, false},
        {0xD300, 1, 0x05, 0x00, false}, {0xD300, 1, 0x05, 0x02, false}, {0xD300, 1, 0x05, 0x01, false},
        {0xD300, 1, 0x05, 0x0C, false}, {0xD600, 1, 0x05, 0x10, false},
    };
    for (const auto& c : CASES) {
        // wram + 0x1000 is address 0xD000, so the memset clears 0xD000 to 0xDFFF and no object
        // from an earlier row is left behind.
        std::memset(m->wram + 0x1000, 0, 0x1000);
        uint8_t* object = m->wram + 0x1000 + (c.base - 0xD000);
        object[0] = c.in_use;
        object[1] = c.item;
        object[3] = c.started_by;
        EXPECT_EQ(snapshot_item_objects_busy(m.ctx, usable), c.busy)
            << std::hex << c.base << " " << int(c.in_use) << " " << int(c.item) << " " << int(c.started_by);
    }
}

TEST_F(SlotStatus, SaveIsRefusedWhileAnExtraItemActionRuns) {
    SnapshotHooks hooks{};
    hooks.side_file_path = side_file_in_scratch;
    hooks.save_blocked = [](GBContext* ctx) {
        return snapshot_item_objects_busy(ctx, [](int item) { return item == 0x05; });
    };
    gb_slots_set_hooks(&hooks);
    // The first save, made with no object set, gives the file that the refused save must leave
    // untouched.
    ASSERT_TRUE(slot_save_state_impl(machine.ctx));
    const std::vector<uint8_t> old_file = read_file(slot_file(1));

    uint8_t* object = machine->wram + 0x1000 + 0x300;  // 0xD300
    object[0] = 1;
    object[1] = 0x05;
    object[3] = 0x10;
    run_frames(machine.ctx, 1);
    EXPECT_FALSE(slot_save_state_impl(machine.ctx));
    EXPECT_STREQ(gb_slots_status(), "Release extra-item buttons and wait for the item action before saving.");
    EXPECT_EQ(read_file(slot_file(1)), old_file);
    // A refused save writes neither the slot file nor a .bak copy beside it.
    EXPECT_FALSE(file_exists(slot_file(1) + ".bak"));
}

// --- Preview entries ---------------------------------------------------------------

std::vector<std::pair<int, bool>> g_preview_calls;
std::vector<uint8_t> g_preview_pixels;

// Records which slot changed and whether it now has a picture, and copies SNAPSHOT_PREVIEW_SIZE
// bytes of any picture for comparison.
void record_preview(int slot, const uint8_t* pixels) {
    g_preview_calls.emplace_back(slot, pixels != nullptr);
    if (pixels) g_preview_pixels.assign(pixels, pixels + SNAPSHOT_PREVIEW_SIZE);
}

// A fixed wall clock makes each save time known in advance, so the dated entry text can be
// predicted.
int64_t g_wall_clock = 1700000000;
int64_t fixed_wall_clock() { return g_wall_clock; }

class SlotPreviews : public SnapshotTest {
protected:
    // Each hook set in these tests names side_file_in_scratch again, so slot files stay in the
    // scratch directory while the preview and clock hooks are added.
    void SetUp() override {
        SnapshotTest::SetUp();
        SnapshotHooks hooks{};
        hooks.side_file_path = side_file_in_scratch;
        hooks.preview_changed = record_preview;
        hooks.wall_clock = fixed_wall_clock;
        gb_slots_set_hooks(&hooks);
        g_preview_calls.clear();
        g_preview_pixels.clear();
    }
};

TEST_F(SlotPreviews, EntriesShowEmptyValidAndDamagedSlots) {
    char text[96];
    // gb_slots_info returns 1 for a valid file, 0 for a missing one, and -1 for a bad number or an
    // unusable file, and writes the matching text.
    EXPECT_EQ(gb_slots_info(2, text, sizeof text), 0);
    EXPECT_STREQ(text, "Empty slot");
    EXPECT_EQ(gb_slots_info(17, text, sizeof text), -1);
    EXPECT_STREQ(text, "Invalid slot");
    EXPECT_EQ(gb_slots_info(0, nullptr, 0), -1);

    run_frames(machine.ctx, 6);
    const uint8_t* picture = reinterpret_cast<const uint8_t*>(gb_get_framebuffer(machine.ctx));
    // The preview must equal the picture on screen when the save happens, which is copied here
    // before slot 2 is saved.
    const std::vector<uint8_t> shown(picture, picture + SNAPSHOT_PREVIEW_SIZE);
    gb_slots_select(2);
    ASSERT_TRUE(slot_save_state_impl(machine.ctx));

    // Rebuilt after the save, without a restart: valid, dated, with the picture.
    g_preview_calls.clear();
    // The first info call after the save rebuilds the entry, sends one preview with a picture, and
    // dates the entry in local time from the fixed clock.
    EXPECT_EQ(gb_slots_info(2, text, sizeof text), 1);
    char expected[32];
    const std::time_t t = std::time_t(g_wall_clock);
    std::tm local;
    localtime_r(&t, &local);
    std::strftime(expected, sizeof expected, "%Y-%m-%d %H:%M:%S", &local);
    EXPECT_STREQ(text, expected);
    EXPECT_EQ(gb_slots_preview_info(2)->saved_at, g_wall_clock);
    ASSERT_EQ(g_preview_calls, (std::vector<std::pair<int, bool>>{{2, true}}));
    EXPECT_EQ(g_preview_pixels, shown);
    // Not rebuilt again until something is saved.
    gb_slots_info(2, text, sizeof text);
    EXPECT_EQ(g_preview_calls.size(), 1u);

    // A file of another ROM: damaged or incompatible, no picture.
    const std::vector<uint8_t> other_rom = program_rom(0x1B, 0x02, "ELSEWHERE");
    TestMachine other(other_rom);
    gb_slots_select(3);
    ASSERT_TRUE(slot_save_state_impl(other.ctx));
    g_preview_calls.clear();
    EXPECT_EQ(gb_slots_info(3, text, sizeof text), -1);
    EXPECT_STREQ(text, "Damaged or incompatible");
    EXPECT_EQ(g_preview_calls, (std::vector<std::pair<int, bool>>{{3, false}}));
    EXPECT_EQ(gb_slots_preview_info(3)->saved_at, INT64_MIN);
}

TEST_F(SlotPreviews, ShutdownDiscardsEveryPicture) {
    // Shutdown tells the preview hook that slot 1, the only slot with a picture, no longer has
    // one.
    ASSERT_TRUE(slot_save_state_impl(machine.ctx));
    EXPECT_EQ(gb_slots_info(1, nullptr, 0), 1);
    g_preview_calls.clear();
    gb_slots_shutdown();
    EXPECT_EQ(g_preview_calls, (std::vector<std::pair<int, bool>>{{1, false}}));
}

// --- Autosaves ----------------------------------------------------------------------

TEST(AutosaveRanking, NewestFirstInvalidLast) {
    // Each row gives the save times of slots 12 to 16 and the expected order: newest first,
    // INT64_MIN last, ties in slot order. In the last row the two 9s put 13 before 15, then comes
    // 16 with 8, then 12 and 14 with 7.
    const struct { int64_t times[5]; int order[5]; } CASES[] = {
        {{10, 20, 30, 40, 50}, {16, 15, 14, 13, 12}},
        {{50, INT64_MIN, 30, INT64_MIN, 40}, {12, 16, 14, 15, 13}},
        {{INT64_MIN, INT64_MIN, INT64_MIN, INT64_MIN, INT64_MIN}, {12, 13, 14, 15, 16}},
        {{7, 9, 7, 9, 8}, {13, 15, 16, 12, 14}},
    };
    for (const auto& c : CASES) {
        int slots[5];
        autosave_rank_order(c.times, slots);
        EXPECT_EQ(std::vector<int>(slots, slots + 5), std::vector<int>(c.order, c.order + 5));
    }
}

uint32_t g_ticks = 0;
uint32_t fake_ticks() { return g_ticks; }

class Autosaves : public SnapshotTest {
protected:
    void SetUp() override {
        SnapshotTest::SetUp();
        SnapshotHooks hooks{};
        hooks.side_file_path = side_file_in_scratch;
        hooks.ticks_ms = fake_ticks;
        hooks.wall_clock = fixed_wall_clock;
        gb_slots_set_hooks(&hooks);
        // Ticks, wall time and the game-state byte are globals shared by every test, so each test
        // starts them at the same values.
        g_ticks = 1000;
        g_wall_clock = 1700000000;
        set_game_state(GAME_STATE_PLAYING);
    }

    void set_game_state(uint8_t v) { machine->wram[GAME_STATE_ADDRESS - 0xC000] = v; }

    // Advances the clock by `ms` in frames of 16 ms.
    void play(uint32_t ms, int minutes = 1, bool menu = false) {
        // The loop runs ms / 16 ticks, rounded up, so play(1100) runs 69 ticks and advances the
        // clock 1104 ms.
        for (uint32_t t = 0; t < ms; t += 16) {
            g_ticks += 16;
            gb_autosaves_tick(machine.ctx, minutes, menu);
        }
    }

    int ring_files() const {
        int n = 0;
        for (int i = 1; i <= 5; ++i) n += file_exists(dir + "autosave-0" + std::to_string(i) + ".bin");
        return n;
    }

    // Saves ring slot `slot` with save time `t` directly.
    void save_ring(int slot, int64_t t) {
        g_wall_clock = t;
        // slot_save_as writes the given slot directly, stamped with the wall clock set just
        // before.
        ASSERT_TRUE(slot_save_as(machine.ctx, slot));
    }
};

TEST_F(Autosaves, ClockCountsOnlyGameplayWithNoMenuOpen) {
    // Trace with a one-minute interval: 50000 ms count. The 30000 ms with the menu open and the
    // 30000 ms in game state 1 do not. 9000 rounds to 9008 for a total of 59008, still short of
    // 60000. 1100 rounds to 1104, the total reaches 60112, and the first ring file is written.
    gb_autosaves_tick(machine.ctx, 1, false);  // starts the clock
    play(50000);
    play(30000, 1, true);  // menu open
    set_game_state(1);     // a room is loading
    play(30000);
    set_game_state(GAME_STATE_PLAYING);
    EXPECT_EQ(ring_files(), 0);
    play(9000);
    EXPECT_EQ(ring_files(), 0);
    play(1100);
    EXPECT_TRUE(file_exists(path("autosave-01.bin")));
    EXPECT_STREQ(gb_autosaves_status(), "Autosave completed.");
    EXPECT_EQ(gb_slots_selected(), 1);
}

TEST_F(Autosaves, ChangingTheIntervalRestartsTheCount) {
    gb_autosaves_tick(machine.ctx, 5, false);
    // 240000 ms count toward five minutes. The interval then changes to ten, which restarts the
    // count, so 240000 + 120000 = 360000 falls short and the last 240112 ms pass 600000.
    play(4 * 60000, 5);
    play(16, 10);  // the interval changes: the count starts again
    play(4 * 60000, 10);
    play(2 * 60000, 10);
    EXPECT_EQ(ring_files(), 0);
    play(4 * 60000 + 100, 10);
    EXPECT_EQ(ring_files(), 1);
}

TEST_F(Autosaves, OffAndMissingContextCountNothing) {
    // An interval of 0 counts nothing over twenty minutes, and a null context writes no file.
    gb_autosaves_tick(machine.ctx, 0, false);
    play(20 * 60000, 0);
    gb_autosaves_tick(nullptr, 0, false);
    EXPECT_EQ(ring_files(), 0);
}

TEST_F(Autosaves, RingFillsInOrderThenReplacesTheOldest) {
    gb_autosaves_tick(machine.ctx, 1, false);
    // Each pass lasts 60016 ms, one full interval, and stamps a time 100 s later than the one
    // before, so save i has time 1700000000 + 100i.
    for (int i = 0; i < 7; ++i) {
        g_wall_clock = 1700000000 + 100 * i;
        play(60000 + 16);
    }
    EXPECT_EQ(ring_files(), 5);
    // Saves 6 and 7 replaced autosave-01 and autosave-02, the oldest ones.
    const struct { int rank; int slot; int64_t saved_at; } ORDER[] = {
        {1, 13, 1700000600}, {2, 12, 1700000500}, {3, 16, 1700000400}, {4, 15, 1700000300}, {5, 14, 1700000200},
    };
    // Save 7 (i = 6) went to slot 13 and ranks first. Slot 14, holding save 3, is now the oldest
    // and ranks fifth.
    for (const auto& o : ORDER) {
        EXPECT_EQ(gb_autosaves_slot(o.rank), o.slot) << o.rank;
        EXPECT_EQ(gb_slots_preview_info(o.slot)->saved_at, o.saved_at);
        EXPECT_EQ(gb_autosaves_info(o.rank, nullptr, 0), 1);
    }
    char text[96];
    // Ranks run from 1 to 5, so 0 and 6 are invalid.
    EXPECT_EQ(gb_autosaves_info(0, text, sizeof text), -1);
    EXPECT_STREQ(text, "Invalid slot");
    EXPECT_EQ(gb_autosaves_info(6, nullptr, 0), -1);
}

TEST_F(Autosaves, TargetFillsAGapBeforeReplacingTheOldest) {
    // Slot 13 has no file yet, so it is chosen before the oldest slot, 14.
    save_ring(12, 500);
    save_ring(14, 400);
    EXPECT_EQ(autosave_target_slot(machine.ctx), 13);
    save_ring(13, 300);
    save_ring(15, 600);
    save_ring(16, 700);
    // With all five slots filled, the oldest, slot 13 at time 300, is chosen. Once slot 13 is
    // saved at 800, slot 14 at 400 is the oldest.
    EXPECT_EQ(autosave_target_slot(machine.ctx), 13);
    save_ring(13, 800);
    EXPECT_EQ(autosave_target_slot(machine.ctx), 14);
    save_ring(14, 500);  // equal to autosave-01's time: the lower slot goes first
    EXPECT_EQ(autosave_target_slot(machine.ctx), 12);
    // A damaged file is replaced before any valid one.
    write_file(path("autosave-04.bin"), {1, 2, 3});
    // Deleting any .bak beside autosave-04 leaves the three-byte file as that slot's only copy.
    // The unreadable slot 15 is then chosen before any valid slot.
    std::remove(path("autosave-04.bin.bak").c_str());
    EXPECT_EQ(autosave_target_slot(machine.ctx), 15);
}

TEST_F(Autosaves, EmptyRankListsLastAndLoadsNothing) {
    // Only slot 14 has a file, so rank 1 is valid and rank 2 is an empty slot.
    save_ring(14, 900);
    char text[96];
    EXPECT_EQ(gb_autosaves_info(1, text, sizeof text), 1);
    EXPECT_EQ(gb_autosaves_info(2, text, sizeof text), 0);
    EXPECT_STREQ(text, "Empty slot");
    // Loading an empty rank fails and sets both status texts. Ranks 0 and 6 are out of range.
    EXPECT_FALSE(gb_autosaves_load(machine.ctx, 2));
    EXPECT_STREQ(gb_autosaves_status(), "Could not load autosave: empty, damaged, or incompatible.");
    EXPECT_STREQ(gb_slots_status(), "Slot 13 is empty, damaged, or incompatible.");
    EXPECT_FALSE(gb_autosaves_load(machine.ctx, 0));
    EXPECT_FALSE(gb_autosaves_load(machine.ctx, 6));
}

TEST_F(Autosaves, LoadingByRankRestoresItAndRestartsTheClock) {
    gb_autosaves_tick(machine.ctx, 1, false);
    run_frames(machine.ctx, 3);
    // Slot 13 is saved later, at time 200, so it is rank 1. Its state is the image taken just
    // before its save.
    save_ring(12, 100);
    run_frames(machine.ctx, 3);
    const std::vector<uint8_t> newest = machine_image(machine.ctx);
    save_ring(13, 200);
    run_frames(machine.ctx, 3);

    play(50000);
    ASSERT_TRUE(gb_autosaves_load(machine.ctx, 1));
    EXPECT_STREQ(gb_autosaves_status(), "Autosave loaded.");
    EXPECT_STREQ(gb_slots_status(), "Loaded autosave.");
    EXPECT_EQ(machine_image(machine.ctx), newest);
    EXPECT_EQ(gb_slots_selected(), 1);

    // The 50 s before the load do not count toward the next autosave.
    set_game_state(GAME_STATE_PLAYING);
    // The load replaced work RAM, so the game-state byte is set again first. Only time after the
    // load counts: 50000 ms leave two files, and 10112 more reach 60112 and write a third.
    play(50000);
    EXPECT_EQ(ring_files(), 2);
    play(10100);
    EXPECT_EQ(ring_files(), 3);
}

// What the player is told over the picture, collected in order.
std::vector<std::string> g_notes;
void collect_note(const char* text) { g_notes.push_back(text); }

class Messages : public Autosaves {
protected:
    void SetUp() override {
        Autosaves::SetUp();
        SnapshotHooks hooks{};
        hooks.side_file_path = side_file_in_scratch;
        hooks.ticks_ms = fake_ticks;
        hooks.wall_clock = fixed_wall_clock;
        // notify is added to the Autosaves hooks. The other hooks are repeated so the clock and
        // scratch directory stay as they were.
        hooks.notify = collect_note;
        gb_slots_set_hooks(&hooks);
        g_notes.clear();
    }
};

TEST_F(Messages, CrashedMachineRefusesSlotsAndAutosavesAndKeepsTheGoodState) {
    gb_slots_select(2);
    ASSERT_TRUE(slot_save_state_impl(machine.ctx));
    const std::vector<uint8_t> good = read_file(slot_file(2));
    run_frames(machine.ctx, 2);
    machine->crashed = 1;
    g_notes.clear();

    // The refused save leaves slot 2's file as it was and writes no .bak.
    EXPECT_FALSE(slot_save_state_impl(machine.ctx));
    const char* refused = "Not saved: the game has crashed. Load a state (File > Load State) or use File > Reset.";
    EXPECT_STREQ(gb_slots_status(), refused);
    EXPECT_EQ(read_file(slot_file(2)), good);
    EXPECT_FALSE(file_exists(slot_file(2) + ".bak"));

    gb_autosaves_tick(machine.ctx, 1, false);
    // 61000 ms pass a full one-minute interval, so an autosave falls due but is skipped, with a
    // note of its own.
    play(61000);
    EXPECT_EQ(ring_files(), 0);
    EXPECT_STREQ(gb_autosaves_status(), "Autosave skipped: the game has crashed.");
    EXPECT_EQ(g_notes, (std::vector<std::string>{refused, "Autosave skipped: the game has crashed."}));

    // Loading the good state clears the crash and saving works again.
    ASSERT_TRUE(slot_load_state_impl(machine.ctx));
    // Loading the good slot clears crashed, and after that saving works again.
    EXPECT_EQ(machine->crashed, 0);
    EXPECT_TRUE(slot_save_state_impl(machine.ctx));
}

TEST_F(Messages, EachSaveAndLoadTellsItsOutcomeAndReason) {
    gb_slots_select(3);
    EXPECT_FALSE(slot_load_state_impl(machine.ctx));
    ASSERT_TRUE(slot_save_state_impl(machine.ctx));
    ASSERT_TRUE(slot_load_state_impl(machine.ctx));

    // Another ROM's machine sees the file as foreign; a damaged file as damaged.
    std::vector<uint8_t> other_rom = program_rom(0x1B, 0x02, "OTHERGAME");
    TestMachine other(other_rom, &callbacks);
    // slot_load_as judges slot 3's file against the other machine's ROM.
    EXPECT_FALSE(slot_load_as(other.ctx, 3));
    std::vector<uint8_t> bytes = read_file(slot_file(3));
    // File byte 100 is payload byte 52, inside the context block, so the payload hash no longer
    // matches.
    bytes[100] ^= 0xFF;
    write_file(slot_file(3), bytes);
    EXPECT_FALSE(slot_load_state_impl(machine.ctx));

    // No previous save to keep: the message says so.
    gb_slots_select(7);
    // A slot directory that does not exist makes the save fail with ENOENT, whose text ends the
    // message.
    g_slot_dir = dir + "missing/";
    EXPECT_FALSE(slot_save_state_impl(machine.ctx));
    g_slot_dir = dir;

    EXPECT_EQ(g_notes, (std::vector<std::string>{
                           "Could not load slot 3: it is empty.",
                           "Saved slot 3.",
                           "Loaded slot 3.",
                           "Could not load slot 3: it was saved with another ROM.",
                           "Could not load slot 3: the file is damaged.",
                           std::string("Could not save slot 7: ") + std::strerror(ENOENT) + ".",
                       }));
    EXPECT_EQ(g_notes.back(), gb_slots_status());
}

TEST_F(Messages, StateOfTheOtherConsoleSwitchesToItAndSaysSo) {
    const char* const ADVANCE_TEXT =
        "Loaded slot 2. It was saved on a Game Boy Advance: the game runs on one until the next reset.";
    const char* const COLOUR_TEXT =
        "Loaded slot 2. It was saved on a Game Boy Color: the game runs on one until the next reset.";
    const struct {
        uint8_t saved_on, running_on;
        const char* note;
    } CASES[] = {
        {GB_CONSOLE_ADVANCE, GB_CONSOLE_COLOUR, ADVANCE_TEXT},
        {GB_CONSOLE_COLOUR, GB_CONSOLE_ADVANCE, COLOUR_TEXT},
        {GB_CONSOLE_ADVANCE, GB_CONSOLE_ADVANCE, "Loaded slot 2."},
    };
    gb_slots_select(2);
    // Each case saves with one console and loads while another is set. The load takes on the saved
    // console and adds the reset sentence only when the two consoles differ.
    for (const auto& c : CASES) {
        machine->console = c.saved_on;
        ASSERT_TRUE(slot_save_state_impl(machine.ctx));
        machine->console = c.running_on;
        g_notes.clear();
        ASSERT_TRUE(slot_load_state_impl(machine.ctx));
        EXPECT_EQ(machine->console, c.saved_on);
        EXPECT_EQ(g_notes, std::vector<std::string>{c.note});
        EXPECT_STREQ(gb_slots_status(), c.note);
    }
}

TEST_F(Messages, AutosavesTellTheirOutcome) {
    gb_autosaves_tick(machine.ctx, 1, false);
    // One full interval writes the first ring file. Loading rank 1 then adds its note after the
    // completion note.
    play(61000);
    ASSERT_EQ(ring_files(), 1);
    EXPECT_TRUE(gb_autosaves_load(machine.ctx, 1));
    EXPECT_EQ(g_notes, (std::vector<std::string>{"Autosave completed.", "Loaded autosave."}));
}

}  // namespace
}  // namespace snapshot_test
