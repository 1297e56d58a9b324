// The engine driving a program that behaves like the games' item code, for
// both games' addresses: items started by extra buttons, their objects held
// alive by the button, the B path for the equipped item, the save guard and
// the reset when a state is loaded.
#include "tests/extra_items/extra_item_fixture.h"
#include "tests/extra_items/item_program.h"

#include <cstdio>
#include <filesystem>
#include <string>

#include "core/game_hooks.h"
#include "platform/sdl/platform_sdl_slots.h"
#include "platform/snapshot/snapshot_slots.h"

namespace extra_test {
namespace {

// Directory that state_path puts side files in; the save-and-load test points it at a fresh
// mkdtemp directory and removes it at the end.
std::string g_state_dir;

// Writes "dir/name" into out and reports failure when snprintf fails or the result would not fit,
// so a cut-off path is never handed on as the side-file path.
bool state_path(char* out, size_t size, const char* name) {
    const int n = std::snprintf(out, size, "%s/%s", g_state_dir.c_str(), name);
    return n > 0 && size_t(n) < size;
}

// Status text the slot code must report when it refuses a save because an extra item is still
// acting.
constexpr const char* GUARD_TEXT = "Release extra-item buttons and wait for the item action before saving.";

// Runs each test on a machine executing the item program built from the parameter's table, so both
// games' addresses are covered by the same tests.
class ItemProgram : public ::testing::TestWithParam<const ExtraGameTable*> {
protected:
    // g must stay declared before m: members are built in declaration order, and m's initializer
    // reads g.
    const ExtraGameTable& g = *GetParam();
    GameMachine m{g, item_program_rom(g)};

    void SetUp() override {
        extra_items_install_hooks();
        // Joypad bits are active low: 0xFF means nothing is pressed, and clearing bit 1 (0xFD)
        // presses the real B button.
        g_joypad_buttons = 0xFF;
        g_joypad_dpad = 0xFF;
        for (int i = 0; i < 3; ++i) frame(pad(false));  // past the start-up code
    }
    // Removes the hooks so later tests do not run with them.
    void TearDown() override { gb_set_game_hooks(nullptr); }

    // The engine's input step comes first, so the reads the program makes during the frame see
    // this frame's pad state.
    void frame(const ExtraPadInput& input) {
        m.step(input);
        gb_run_frame(m.ctx);
        gb_reset_frame(m.ctx);
    }
    // Slot n's byte: 0 is in use, 1 the item, 3 the button byte the object polls; the program
    // clears bytes 0-4 when the object ends.
    uint8_t slot(int n, int byte) { return ram(m.ctx, uint16_t(ITEM_SLOT_BASES[n] + byte)); }
    // Counts each pass of the routine's button check for the item, so it tells starts from frames
    // merely held.
    uint8_t uses(int item) { return ram(m.ctx, uint16_t(USE_COUNTERS + item)); }
    uint8_t bit_of(int item) { return g.inputs[extra_input_index(g, item)].button_bit; }
};

TEST_P(ItemProgram, AnExtraPressStartsTheBoundItemWhichLivesWhileHeld) {
    give(m.ctx, g, ITEM_SWORD);
    bind(ITEM_SWORD);
    // A released frame first, because a button already down when its item is bound latches and
    // starts nothing.
    frame(pad(false));
    frame(pad(true));
    EXPECT_EQ(slot(0, 0), 1);
    EXPECT_EQ(slot(0, 1), ITEM_SWORD);
    EXPECT_EQ(slot(0, 3), bit_of(ITEM_SWORD));
    EXPECT_FALSE(m.engine().query) << "the engine's call has returned";
    for (int i = 0; i < 10; ++i) frame(pad(true));
    EXPECT_EQ(slot(0, 0), 1) << "alive while the button is held";
    // Ten held frames after the press still give one use, because the sword's routine reads the
    // newly-pressed byte.
    EXPECT_EQ(uses(ITEM_SWORD), 1) << "one start per press";
    frame(pad(false));
    EXPECT_EQ(slot(0, 0), 0) << "ended on release";
    frame(pad(true));
    EXPECT_EQ(uses(ITEM_SWORD), 2);
}

TEST_P(ItemProgram, NothingStartsForAnItemTheFileDoesNotOwnOrOutsidePlay) {
    give(m.ctx, g, ITEM_SWORD);
    // X is bound to the Feather, which the file does not own; only Y's Sword is owned.
    bind(ITEM_FEATHER, ITEM_SWORD);
    frame(pad(false));
    frame(pad(true));
    EXPECT_EQ(slot(0, 0), 0);
    ram(m.ctx, 0xC2EE) = 3;  // not in plain play
    frame(pad(false, false));
    frame(pad(false, true));
    EXPECT_EQ(slot(0, 0), 0);
    EXPECT_EQ(uses(ITEM_SWORD), 0);
}

TEST_P(ItemProgram, TwoButtonsInOneFrameStartBothInInputTableOrder) {
    give(m.ctx, g, ITEM_SWORD);
    give(m.ctx, g, ITEM_FEATHER);
    // Both start in the same frame, so slot order shows input-table order: Sword in slot 0,
    // Feather in slot 1.
    bind(ITEM_FEATHER, ITEM_SWORD);  // the sword comes first in the input table
    frame(pad(false, false));
    frame(pad(true, true));
    EXPECT_EQ(slot(0, 1), ITEM_SWORD);
    EXPECT_EQ(slot(0, 3), bit_of(ITEM_SWORD));
    EXPECT_EQ(slot(1, 1), ITEM_FEATHER);
    EXPECT_EQ(slot(1, 3), bit_of(ITEM_FEATHER));
    frame(pad(true, false));
    EXPECT_EQ(slot(0, 0), 0) << "the sword's button was released";
    EXPECT_EQ(slot(1, 0), 1);
}

TEST_P(ItemProgram, TheItemOnBGoesThroughTheBPath) {
    give(m.ctx, g, ITEM_SWORD);
    ram(m.ctx, g.b_item) = ITEM_SWORD;
    bind(ITEM_SWORD);
    frame(pad(false));
    // The routine returns at its button check because the B mask is missing from the newly-pressed
    // byte, so nothing is counted.
    EXPECT_EQ(uses(ITEM_SWORD), 0) << "B itself is not pressed";
    frame(pad(true));
    EXPECT_EQ(slot(0, 1), ITEM_SWORD);
    // 0x02 is the D value the call site loads, so the object carries B's mask, not the Sword's
    // virtual bit.
    EXPECT_EQ(slot(0, 3), 0x02) << "started as the B button's own use";
    EXPECT_EQ(slot(1, 0), 0) << "and not a second time by an engine call";
    for (int i = 0; i < 5; ++i) frame(pad(true));
    EXPECT_EQ(slot(0, 0), 1);
    frame(pad(false));
    EXPECT_EQ(slot(0, 0), 0);
    // The real B button still works as before.
    g_joypad_buttons = 0xFD;
    frame(pad(false));
    EXPECT_EQ(slot(0, 3), 0x02);
    EXPECT_EQ(uses(ITEM_SWORD), 2);
    g_joypad_buttons = 0xFF;
    frame(pad(false));
    EXPECT_EQ(slot(0, 0), 0);
}

TEST_P(ItemProgram, ShieldAndPowerBraceletKeepActingWhileHeld) {
    give(m.ctx, g, ITEM_SHIELD);
    give(m.ctx, g, ITEM_POWER_BRACELET);
    bind(ITEM_SHIELD, ITEM_POWER_BRACELET);
    frame(pad(false, false));
    frame(pad(false, true));
    EXPECT_EQ(slot(0, 1), ITEM_POWER_BRACELET);
    frame(pad(true, true));
    EXPECT_EQ(slot(1, 1), ITEM_SHIELD);
    for (int i = 0; i < 6; ++i) frame(pad(true, true));
    // One frame with both down plus six more gives seven frames in which the Shield's routine
    // reads the held byte.
    EXPECT_GE(uses(ITEM_SHIELD), 7) << "the shield's routine runs every frame while held";
    EXPECT_EQ(slot(0, 0), 1);
    EXPECT_EQ(slot(1, 0), 1);
    // The routine returns when it finds a slot already holding its item, so held frames never fill
    // a third slot.
    EXPECT_EQ(slot(2, 0), 0) << "the routine keeps one object per item";
    frame(pad(false, true));
    EXPECT_EQ(slot(1, 0), 0);
    EXPECT_EQ(slot(0, 0), 1);
    frame(pad(false, false));
    EXPECT_EQ(slot(0, 0), 0);
}

TEST_P(ItemProgram, SavingWaitsForTheItemActionAndLoadingResetsTheEngine) {
    namespace fs = std::filesystem;
    char tmpl[] = "/tmp/quarnel-extra-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    g_state_dir = tmpl;
    // Takes the platform's slot hooks but sends side files to the temporary directory and drops
    // the preview and audio-flush callbacks.
    SnapshotHooks hooks;
    platform_slots_hooks(&hooks);
    hooks.side_file_path = state_path;
    hooks.preview_changed = nullptr;
    hooks.flush_audio_ring = nullptr;
    gb_slots_set_hooks(&hooks);
    gb_slots_reset();

    give(m.ctx, g, ITEM_SWORD);
    bind(ITEM_SWORD);
    frame(pad(false));
    // Saved while nothing is acting, so slot 2 holds a state with no live object to load later.
    ASSERT_TRUE(slot_save_as(m.ctx, 2));

    frame(pad(true));
    ASSERT_EQ(slot(0, 0), 1);
    EXPECT_FALSE(slot_save_as(m.ctx, 3));
    EXPECT_STREQ(gb_slots_status(), GUARD_TEXT);
    EXPECT_FALSE(fs::exists(g_state_dir + "/savestate-slot03.bin"));

    // Loading resets the engine: the held button must be let go first, and
    // the joypad bytes read released.
    g_joypad_buttons = 0xFE;
    // The slot-2 state was saved with every slot free, so loading it also clears the live object.
    ASSERT_TRUE(slot_load_as(m.ctx, 2));
    EXPECT_EQ(g_joypad_buttons, 0xFF);
    EXPECT_EQ(m.engine().bindings[0].latched, 1);
    EXPECT_EQ(m.engine().owner, m.ctx);
    EXPECT_FALSE(m.entry(ITEM_SWORD).down);
    EXPECT_EQ(slot(0, 0), 0);
    // X has stayed down since before the load and is latched, so this press starts nothing until
    // it is released.
    frame(pad(true));
    EXPECT_EQ(slot(0, 0), 0) << "a button held across the load starts nothing";
    EXPECT_TRUE(slot_save_as(m.ctx, 3));
    frame(pad(false));
    frame(pad(true));
    EXPECT_EQ(slot(0, 0), 1);
    frame(pad(false));
    EXPECT_TRUE(slot_save_as(m.ctx, 4)) << "saving works once the item has ended";

    // In the middle of the engine's own call of the routine: entered as the
    // game's B call returns to the entry point.
    frame(pad(false));
    m.step(pad(true));
    // Puts the engine in the state the B-item read rule leaves: eligible, with the stack pointer
    // the game has after returning to the entry point.
    m.engine().eligible = true;
    m.engine().eligible_sp = m.ctx->sp;
    m.ctx->pc = g.entry_point;
    const uint16_t sp = m.ctx->sp;
    ASSERT_TRUE(quarnel_independent_sword_enter(m.ctx));
    EXPECT_EQ(m.ctx->pc, g.item_routine);
    EXPECT_EQ(m.ctx->d, bit_of(ITEM_SWORD));
    EXPECT_EQ(m.ctx->e, g.routine_e);
    // The enter hook pushes the entry point as a return address, so the routine's RET comes back
    // to it.
    EXPECT_EQ(m.ctx->sp, uint16_t(sp - 2));
    EXPECT_EQ(gb_read16(m.ctx, m.ctx->sp), g.entry_point);
    EXPECT_FALSE(slot_save_as(m.ctx, 5));
    EXPECT_STREQ(gb_slots_status(), GUARD_TEXT);
    gb_run_frame(m.ctx);
    gb_reset_frame(m.ctx);
    // Running the frame lets the routine return, which ends the engine's query and leaves the
    // object with the Sword's virtual bit.
    EXPECT_FALSE(m.engine().query);
    EXPECT_EQ(slot(0, 3), bit_of(ITEM_SWORD));

    // Hooks are cleared before the directory goes, so no later slot call writes into a removed
    // path.
    gb_slots_set_hooks(nullptr);
    fs::remove_all(g_state_dir);
}

// Names each instance "Seasons" or "Ages" from the table it runs.
INSTANTIATE_TEST_SUITE_P(BothGames, ItemProgram, ::testing::ValuesIn(BOTH_GAMES),
                         [](const auto& info) { return std::string(game_name(*info.param)); });

}  // namespace
}  // namespace extra_test
