// The Seasons build's write rules that are easy to get wrong.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/gui/seasons_build_fixture.h"

namespace seasons_test {
namespace {

// Checks the bytes the Seasons build writes into out for each kind of edit: slots for new items,
// clearing dropped ones, BCD rupees and counts, health, ammo and seed caps, the ring list and box,
// the trading item and the rod byte. Each test edits the live game, calls read() to fill the
// draft, edits the draft and calls build_ok() or build(). Because a build changes neither draft
// nor game, one read can serve several builds in a row.
TEST_F(SeasonsModel, NewItemsFillStorageFirstThenTheButtonSlots) {
    read();
    draft.owned[SHIELD] = true, draft.level[SHIELD] = 2;
    build_ok();
    // The first storage slot 0xC682 takes the shield's 0x01, and its level goes to 0xC6A9.
    EXPECT_EQ(built(0xC682), 0x01);
    EXPECT_EQ(built(0xC6A9), 2);
    EXPECT_TRUE(treasure_held(SEASONS_RAM, out, 0x01));

    // Storage full: the free button slot (0xC681; the sword holds 0xC680).
    for (int i = 2; i < INVENTORY_SIZE; ++i) live(uint16_t(0xC680 + i)) = uint8_t(0x50 + i);
    // Storage from 0xC682 on now holds 0x52 and up, so the shovel's 0x15 can only go into the
    // button slot 0xC681.
    read();
    draft.owned[SHOVEL] = true;
    build_ok();
    EXPECT_EQ(built(0xC681), 0x15);

    // Every slot taken: inventory items are refused, flag-only items are not.
    live(0xC681) = 0x60;
    // With 0xC681 taken as well, no slot is left for an inventory item.
    read();
    draft.owned[SHOVEL] = true;
    EXPECT_FALSE(build());
    EXPECT_STREQ(message, "Inventory is full. Remove another item first.");
    read();
    // Flippers and potion need no slot, so they still build; only their treasure flags 0x2E and
    // 0x2F are set.
    draft.owned[FLIPPERS] = draft.owned[POTION] = true;
    build_ok();
    EXPECT_TRUE(treasure_held(SEASONS_RAM, out, 0x2E));
    EXPECT_TRUE(treasure_held(SEASONS_RAM, out, 0x2F));
}

TEST_F(SeasonsModel, DroppingAnItemClearsEveryCopyAndItsLevel) {
    give(0x06, 0xC684);
    // A second copy of 0x06 in another slot plus a level of 2 at 0xC6B1; both copies, the level
    // and the treasure flag must all be cleared.
    live(0xC687) = 0x06;
    live(0xC6B1) = 2;
    read();
    draft.owned[BOOMERANG] = false;
    draft.level[BOOMERANG] = 7;  // any level is fine for an item not owned
    build_ok();
    EXPECT_EQ(built(0xC684), 0);
    EXPECT_EQ(built(0xC687), 0);
    EXPECT_EQ(built(0xC6B1), 0);
    EXPECT_FALSE(treasure_held(SEASONS_RAM, out, 0x06));
}

TEST_F(SeasonsModel, RupeesAreBcdAndCopiedOnlyUnderTheMarker) {
    struct Case {
        int rupees;
        uint8_t marker;
        uint8_t low, high;
        bool copied;
    } cases[] = {{5, 0x00, 0x05, 0x00, false}, {999, 0xA5, 0x99, 0x09, true}, {120, 0xA4, 0x20, 0x01, false}};
    // Worked cases: 999 is BCD 0x99 low and 0x09 high, and 120 is 0x20 and 0x01. Only the marker
    // 0xA5 at 0xCBE5 makes the build copy the pair to 0xCBE6/0xCBE7; with 0x00 or 0xA4 the 0x77
    // filler stays.
    for (const Case& c : cases) {
        // Reloaded per case, so the previous case's marker and copied bytes are gone.
        put_loaded_file(SEASONS_RAM, game.ctx());
        live(0xCBE5) = c.marker;
        live(0xCBE6) = live(0xCBE7) = 0x77;
        read();
        draft.rupees = c.rupees;
        build_ok();
        EXPECT_EQ(built(0xC6A5), c.low);
        EXPECT_EQ(built(0xC6A6), c.high);
        EXPECT_EQ(built(0xCBE6), c.copied ? c.low : 0x77);
        EXPECT_EQ(built(0xCBE7), c.copied ? c.high : 0x77);
    }
}

TEST_F(SeasonsModel, HealthFollowsTheMaximumAndItsCopy) {
    live(0xC6A3) = 0x28, live(0xC6A2) = 0x25, live(0xCBE4) = 0x99;  // 10 hearts, 9.25 left
    read();
    draft.heart_containers = 8;
    build_ok();
    // 8 hearts is 32 quarters, 0x20; the file's 0x25 is above that, so current health and its copy
    // at 0xCBE4 are both lowered to 0x20.
    EXPECT_EQ(built(0xC6A3), 0x20);
    EXPECT_EQ(built(0xC6A2), 0x20);
    EXPECT_EQ(built(0xCBE4), 0x20);

    draft.heart_containers = 16;
    build_ok();
    // The game still holds the file's 0x25, which fits under 16 hearts (0x40), so 0x25 goes to
    // both current health and the copy.
    EXPECT_EQ(built(0xC6A3), 0x40);
    EXPECT_EQ(built(0xC6A2), 0x25);
    EXPECT_EQ(built(0xCBE4), 0x25);

    draft.refill_health = true;
    build_ok();
    // Refill sets current health and its copy to the new maximum, 0x40.
    EXPECT_EQ(built(0xC6A2), 0x40);
    EXPECT_EQ(built(0xCBE4), 0x40);

    draft.heart_containers = 10, draft.refill_health = false;  // unchanged: none of the three written
    build_ok();
    // 0x99 surviving shows the copy byte was not written.
    EXPECT_EQ(built(0xCBE4), 0x99);
}

TEST_F(SeasonsModel, BombCapacityLowersTheCount) {
    give(0x03, 0xC682);
    live(0xC6AB) = 0x30, live(0xC6AA) = 0x30;
    read();
    draft.bomb_capacity = 10;  // bombs untouched, still 30
    build_ok();
    // Capacity 10 is written as 0x10, and the untouched count of 30 is lowered to match it.
    EXPECT_EQ(built(0xC6AB), 0x10);
    EXPECT_EQ(built(0xC6AA), 0x10);

    // With bombs_touched set, the draft's 45 is written as BCD 0x45 under the new capacity 0x50.
    draft.bomb_capacity = 50, draft.bombs = 45, draft.bombs_touched = true;
    build_ok();
    EXPECT_EQ(built(0xC6AB), 0x50);
    EXPECT_EQ(built(0xC6AA), 0x45);
}

TEST_F(SeasonsModel, NewlyOwnedAmmoItemsGetStartingStock) {
    // The capacity byte starts at 0, so the starting stock comes from the draft's capacity of 10.
    live(0xC6AB) = 0;
    read();
    draft.bomb_capacity = 10;
    draft.owned[BOMBS] = draft.owned[BOMBCHUS] = true;
    draft.owned[SATCHEL] = true, draft.level[SATCHEL] = 1;
    build_ok();
    // Each newly owned ammo item starts full: bombs and bombchus at 0x10, and the Ember count at
    // 0xC6B5 at 0x20 for a level 1 satchel.
    EXPECT_EQ(built(0xC6AA), 0x10);
    EXPECT_EQ(built(0xC6AD), 0x10);
    EXPECT_EQ(built(0xC6B5), 0x20);
    EXPECT_TRUE(treasure_held(SEASONS_RAM, out, 0x20));
}

TEST_F(SeasonsModel, SeedsFollowTheSatchelAndTheGaleTreeRule) {
    give(0x19, 0xC682);
    live(0xC6AE) = 2;
    live(0xC6B5) = 0x50, live(0xC6B8) = 0x00;
    read();
    draft.level[SATCHEL] = 1;  // 20 seeds; the untouched 50 Ember seeds are clamped too
    build_ok();
    EXPECT_EQ(built(0xC6B5), 0x20);

    draft.level[SATCHEL] = 3;
    // After this build, flag 0x21 is set for the non-zero count and 0x22 is clear for the zero
    // one.
    draft.seeds[SCENT] = 99, draft.seeds[PEGASUS] = 0;
    build_ok();
    EXPECT_EQ(built(0xC6B6), 0x99);
    EXPECT_TRUE(treasure_held(SEASONS_RAM, out, 0x21));
    EXPECT_FALSE(treasure_held(SEASONS_RAM, out, 0x22));

    draft.seeds[GALE] = 30;
    // No gale tree is visited in this file, so adding Gale Seeds is refused.
    EXPECT_FALSE(build());
    for (uint16_t tree : seasons_editor::GALE_TREES) {
        for (uint8_t byte : {uint8_t(0x10), uint8_t(0xEF)}) {  // visited; every other bit
            live(tree) = byte;
            read();
            draft.seeds[GALE] = 30;
            // Only bit 0x10 of a tree byte counts; 0xEF has every other bit set and is still
            // refused.
            EXPECT_EQ(build(), byte == 0x10) << message;
            if (byte == 0x10) {
                EXPECT_EQ(built(0xC6B8), 0x30);
                EXPECT_TRUE(treasure_held(SEASONS_RAM, out, 0x23));
            }
        }
        // The tree is cleared again so the next tree is tested on its own.
        live(tree) = 0;
    }
    live(0xC6B8) = 0x05;  // removing Gale Seeds is always allowed
    read();
    draft.seeds[GALE] = 0;
    build_ok();
    EXPECT_EQ(built(0xC6B8), 0);
}

TEST_F(SeasonsModel, RingListIsCompactedAndCounted) {
    const uint8_t list[] = {0x43, 0xFF, 0x05, 0x48};  // rings 3, 5, 8 unappraised, a hole
    std::memcpy(&live(0xC5C0), list, sizeof list);
    // Count of unappraised rings in BCD, matching the three in the list.
    live(0xC6C7) = 0x03;
    read();
    EXPECT_EQ(draft.ring_state[3], RING_UNAPPRAISED);
    EXPECT_EQ(draft.ring_state[5], RING_UNAPPRAISED);
    draft.ring_state[5] = RING_ABSENT;
    draft.ring_state[20] = RING_UNAPPRAISED;
    draft.ring_state[40] = RING_COLLECTED;
    build_ok();
    // Ring 20 takes the first free entry (the old hole), then the list closes up.
    const uint8_t expected[] = {0x43, 0x54, 0x48, 0xFF};
    // Entries are written as 0x40 plus the ring number, so ring 20 becomes 0x54.
    EXPECT_EQ(std::memcmp(&wram0_at(out, 0xC5C0), expected, sizeof expected), 0);
    EXPECT_EQ(built(0xC5C0 + 63), 0xFF);
    EXPECT_EQ(built(0xC6C7), 0x03);
    // Collected rings form a bitmap from 0xC616: ring 40 is bit 0 of byte 40/8 = 5.
    EXPECT_EQ(built(0xC616 + 5), 0x01);  // ring 40
    EXPECT_TRUE(treasure_held(SEASONS_RAM, out, 0x2D));

    for (int id = 0; id < 64; ++id) draft.ring_state[id] = RING_ABSENT;
    build_ok();
    // With every ring absent the list opens with 0xFF and the count is 0.
    EXPECT_EQ(built(0xC5C0), 0xFF);
    EXPECT_EQ(built(0xC6C7), 0x00);
    EXPECT_FALSE(treasure_held(SEASONS_RAM, out, 0x2D));

    for (int id = 0; id < 12; ++id) draft.ring_state[id] = RING_UNAPPRAISED;
    build_ok();
    EXPECT_EQ(built(0xC6C7), 0x12);  // BCD
}

TEST_F(SeasonsModel, TradingItem) {
    read();
    draft.trade_item = 4;
    build_ok();
    // The byte holds the draft value minus one, so 4 is stored as 3.
    EXPECT_EQ(built(0xC6BC), 3);
    EXPECT_TRUE(treasure_held(SEASONS_RAM, out, 0x41));

    set_treasure(SEASONS_RAM, game.ctx()->wram, 0x41, true);
    live(0xC6BC) = 6;
    read();
    // Reading adds the one back: 6 in the file reads as 7 while flag 0x41 is set.
    EXPECT_EQ(draft.trade_item, 7);
    draft.trade_item = 0;
    build_ok();
    EXPECT_FALSE(treasure_held(SEASONS_RAM, out, 0x41));
    // Item 0 only clears flag 0x41; the byte keeps the file's 6.
    EXPECT_EQ(built(0xC6BC), 6);
}

TEST_F(SeasonsModel, RingBoxAndEquippedRing) {
    live(0xC616) = 0x0E;  // rings 1, 2, 3 collected
    const uint8_t box[] = {1, 2, 3, 0xFF, 0xFF};
    std::memcpy(&live(0xC6C0), box, sizeof box);
    // Box level 2 at 0xC6C6 and equipped ring 2 at 0xC6C5.
    live(0xC6C6) = 2, live(0xC6C5) = 2;
    read();
    draft.ring_box_level = 1;  // one slot; the equipped ring 2 is no longer in it
    EXPECT_FALSE(build());
    EXPECT_STREQ(message, "The equipped ring must be in the ring box.");
    draft.equipped_ring = 1;
    build_ok();
    // Slots past the one that remains are cleared to 0xFF.
    const uint8_t kept[] = {1, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(std::memcmp(&wram0_at(out, 0xC6C0), kept, sizeof kept), 0);
    EXPECT_EQ(built(0xC6C5), 1);
    EXPECT_EQ(built(0xC6C6), 1);
    EXPECT_EQ(built(0xC615), 1);
    EXPECT_TRUE(treasure_held(SEASONS_RAM, out, 0x2C));
    // This build also sets the low four marker bits at 0xCBEA.
    EXPECT_EQ(built(0xCBEA) & 0x0F, 0x0F);

    draft.ring_box_level = 0, draft.equipped_ring = NO_RING;
    build_ok();
    EXPECT_EQ(built(0xC6C0), 0xFF);
    // NO_RING is written as 0xFF, and an empty box starts with 0xFF.
    EXPECT_EQ(built(0xC6C5), 0xFF);
    EXPECT_FALSE(treasure_held(SEASONS_RAM, out, 0x2C));
}

TEST_F(SeasonsModel, RodOfSeasonsCarriesTheSeasonsAndKeepsTheMiddleBits) {
    live(0xC6B0) = 0x30;
    read();
    draft.owned[ROD] = true, draft.seasons = 0x5;
    build_ok();
    // Owning sets 0x80, the file's middle bits 0x30 stay and the seasons fill the low nibble:
    // 0x80|0x30|0x05 = 0xB5.
    EXPECT_EQ(built(0xC6B0), 0xB5);

    give(0x07, 0xC682);
    live(0xC6B0) = 0x8F;
    read();
    // The low nibble of 0x8F is read back as seasons 0xF.
    EXPECT_EQ(draft.seasons, 0xF);
    draft.owned[ROD] = false;
    build_ok();
    // Dropping the rod clears the whole byte, seasons included.
    EXPECT_EQ(built(0xC6B0), 0);
}

TEST_F(SeasonsModel, BuildChangesNeitherDraftNorGame) {
    read();
    draft.rupees = 700, draft.owned[SHIELD] = true, draft.level[SHIELD] = 1;
    const Draft kept = draft;
    uint8_t ram[WRAM0_SIZE];
    std::memcpy(ram, game.ctx()->wram, WRAM0_SIZE);
    build_ok();
    // Byte for byte, the draft after build_ok equals the copy taken before it, and the game's WRAM
    // matches its snapshot too.
    EXPECT_EQ(std::memcmp(&kept, &draft, sizeof draft), 0);
    EXPECT_EQ(std::memcmp(ram, game.ctx()->wram, WRAM0_SIZE), 0);
}

} // namespace
} // namespace seasons_test
