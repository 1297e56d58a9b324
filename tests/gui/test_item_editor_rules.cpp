// The rules the editor window applies to the draft while the user edits it.
#include <gtest/gtest.h>

#include "gui/editors/item_editor_rules.h"
#include "tests/gui/seasons_build_fixture.h"

namespace seasons_test {
namespace {

using seasons_editor::GAME;

TEST_F(SeasonsModel, TickingAnItemTheFileNeverHadProposesStock) {
    read();
    for (int row : {BOMBS, BOMBCHUS, SATCHEL}) {
        draft.owned[row] = true;
        item_ticked(GAME, draft, row, 0);
    }
    EXPECT_EQ(draft.bombs, 10);
    EXPECT_EQ(draft.bomb_capacity, 10);
    EXPECT_EQ(draft.bombchus, 10);
    EXPECT_EQ(draft.seeds[EMBER], 20);
    EXPECT_EQ(draft.level[SATCHEL], 1);
    // Both counts are stock proposals: the touched flags stay false, unlike a value the user
    // chose.
    EXPECT_FALSE(draft.bombs_touched || draft.bombchus_touched || draft.seeds_touched[EMBER]);
}

TEST_F(SeasonsModel, TickingAnItemTheFileHadProposesNothing) {
    give(0x03, 0xC682);
    read();
    draft.owned[BOMBS] = false;  // unticked, then ticked again
    draft.owned[BOMBS] = true;
    // The file held bombs when read, so the retick keeps 0 instead of the stock 10; the decision
    // rests on what read() found, not on the history of the owned flag.
    item_ticked(GAME, draft, BOMBS, 0);
    EXPECT_EQ(draft.bombs, 0);

    read();
    draft.bombs = 4, draft.bombs_touched = true;
    draft.owned[BOMBCHUS] = true;
    // bombchus_touched is not set here, so a nonzero count alone keeps the stock 10 away.
    draft.bombchus = 3;
    item_ticked(GAME, draft, BOMBCHUS, 0);
    EXPECT_EQ(draft.bombchus, 3);  // a count already chosen stays
}

TEST_F(SeasonsModel, LoweringTheCapacityLowersTheCount) {
    read();
    draft.bomb_capacity = 50, draft.bombs = 40;
    // A count of 40 over the new capacity of 30 is clamped to 30, and the clamp counts as a user
    // edit.
    choose_bomb_capacity(draft, 30);
    EXPECT_EQ(draft.bombs, 30);
    EXPECT_TRUE(draft.bombs_touched);
    draft.bombs_touched = false;
    // Raising the capacity back does not restore 40 and does not set the flag.
    choose_bomb_capacity(draft, 50);
    EXPECT_EQ(draft.bombs, 30);
    EXPECT_FALSE(draft.bombs_touched);
}

TEST_F(SeasonsModel, AmmoButtonsFollowTheSatchelAndTheGaleRule) {
    give(0x19, 0xC682);
    live(0xC6AE) = 2;
    set_treasure(SEASONS_RAM, game.ctx()->wram, 0x22, true);  // Pegasus seeds obtained
    live(0xC6B9) = 0x03;                                      // a few Mystery seeds
    read();
    // Only seed types the file already has are filled: Pegasus through its treasure flag, Mystery
    // through its nonzero count; Ember stays empty and untouched.
    refill_owned_ammo(GAME, draft);
    EXPECT_EQ(draft.seeds[PEGASUS], 50);
    EXPECT_EQ(draft.seeds[MYSTERY], 50);
    EXPECT_EQ(draft.seeds[EMBER], 0);
    EXPECT_FALSE(draft.seeds_touched[EMBER]);

    // Adds the remaining types, but Gale only after the byte at 0xC79E is set and the draft is
    // read again.
    fill_seed_types(GAME, draft);
    EXPECT_EQ(draft.seeds[EMBER], 50);
    EXPECT_EQ(draft.seeds[GALE], 0);  // no warp tree visited
    EXPECT_FALSE(draft.seeds_touched[GALE]);

    live(0xC79E) = 0x10;
    read();
    fill_seed_types(GAME, draft);
    EXPECT_EQ(draft.seeds[GALE], 50);
    build_ok();
}

// From the cases: slots past the level are emptied (level 1 keeps slot 0 only), unappraised,
// repeated or out-of-range rings leave the box, level 0 or 9 empties it, and an equipped ring no
// longer in the box becomes 255, as ring 2 does at level 1.
TEST(RingBox, NormalizingKeepsCollectedRingsOnceBelowTheCapacity) {
    int32_t state[RING_COUNT] = {};
    state[1] = state[2] = state[3] = RING_COLLECTED;
    state[4] = RING_UNAPPRAISED;
    struct Case {
        int32_t level;
        int32_t box[5];
        int32_t equipped;
        int32_t want_box[5];
        int32_t want_equipped;
    } cases[] = {
        {3, {1, 2, 3, 255, 255}, 3, {1, 2, 3, 255, 255}, 3},
        {1, {1, 2, 3, 255, 255}, 2, {1, 255, 255, 255, 255}, 255},  // level 3 to 1 keeps the first slot
        {2, {4, 1, 255, 255, 255}, 4, {255, 1, 255, 255, 255}, 255},  // unappraised ring
        {3, {2, 2, 70, 255, 255}, 66, {2, 255, 255, 255, 255}, 66},   // twice, out of range; 66 is ring 2
        {0, {1, 2, 3, 255, 255}, 1, {255, 255, 255, 255, 255}, 255},
        {9, {1, 2, 3, 255, 255}, 255, {255, 255, 255, 255, 255}, 255},
    };
    for (Case& c : cases) {
        normalize_ring_box(state, c.level, c.box, &c.equipped);
        for (int k = 0; k < 5; ++k) EXPECT_EQ(c.box[k], c.want_box[k]) << "level " << c.level << " slot " << k;
        EXPECT_EQ(c.equipped, c.want_equipped) << "level " << c.level;
    }
}

TEST_F(SeasonsModel, AnEquippedRingMarkedAbsentLeavesTheBox) {
    live(0xC616) = 0x02;  // ring 1 collected
    live(0xC6C0) = 1, live(0xC6C6) = 1, live(0xC6C5) = 1;
    read();
    draft.ring_state[1] = RING_ABSENT;
    // The draft overload reads ring_state, so marking ring 1 absent removes it from slot 0 and
    // unequips it.
    normalize_ring_box(draft);
    EXPECT_EQ(draft.ring_box[0], NO_RING);
    EXPECT_EQ(draft.equipped_ring, NO_RING);
    build_ok();
}

} // namespace
} // namespace seasons_test
