// Every refusal of the Seasons build, alone and paired with every later one:
// the earlier check always wins.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/gui/seasons_build_fixture.h"

namespace seasons_test {
namespace {

// Checks that the Seasons build refuses each broken rule with its exact message. Each Fault names
// one field, a hook that alters the live game before read() fills the draft, a hook that alters
// the game or the draft after it, and the expected text. The same table drives single faults and
// every pair of faults on different fields. A refused build must leave the game's WRAM as it was,
// and a file built with no edits may differ only in marker bits.
struct Fault {
    // Label given to SCOPED_TRACE so a failing fault, or a pair as "first + second", can be told
    // apart in the output.
    const char* name;
    const char* field;                              // faults on one field are not combined
    void (*before_read)(LoadedGame&);               // may be null
    void (*after_read)(LoadedGame&, Draft&);        // may be null
    // Exact text compared with the fixture's message after the failed build.
    const char* message;
};

// Used in place of a null before_read, so apply always has a function to call in the before phase.
void no_live(LoadedGame&) {}

// In the order the build checks them.
const Fault FAULTS[] = {
    {"gate", "gate", nullptr, [](LoadedGame& g, Draft&) { g.at(0xCBA0) = 1; },
     "Load a file and stand still outside dialogue, menus, or transitions."},
    {"file_changed", "fresh", nullptr, [](LoadedGame& g, Draft&) { g.at(0xC900) ^= 1; },
     "The loaded file changed. Close and reopen the editor to refresh it."},
    {"seasons_16", "seasons", nullptr, [](LoadedGame&, Draft& d) { d.seasons = 16; },
     "Invalid ring box or season selection."},
    {"boomerang_level_0", "boomerang", nullptr,
     [](LoadedGame&, Draft& d) { d.owned[BOOMERANG] = true, d.level[BOOMERANG] = 0; },
     "Choose a valid equipment level."},
    {"inventory_full", "inventory",
     [](LoadedGame& g) {
         // Slots 1 to INVENTORY_SIZE-1 get the distinct values 0x51, 0x52 and so on, and slot 0
         // keeps what the file has, so a newly owned inventory item finds no free slot.
         for (int i = 1; i < INVENTORY_SIZE; ++i) g.at(uint16_t(0xC680 + i)) = uint8_t(0x50 + i);
     },
     [](LoadedGame&, Draft& d) { d.owned[SHOVEL] = true; }, "Inventory is full. Remove another item first."},
    {"rupees_1000", "rupees", nullptr, [](LoadedGame&, Draft& d) { d.rupees = 1000; },
     "Rupees must be between 0 and 999."},
    {"hearts_17", "hearts", nullptr, [](LoadedGame&, Draft& d) { d.heart_containers = 17; },
     "Heart containers must be between 3 and 16."},
    {"bomb_capacity_20", "capacity", nullptr, [](LoadedGame&, Draft& d) { d.bomb_capacity = 20; },
     "Choose a bomb capacity of 10, 30, or 50."},
    {"bombchus_100", "bombchus", nullptr, [](LoadedGame&, Draft& d) { d.bombchus = 100; },
     "Ammo amounts must be between 0 and 99."},
    {"bombs_without_bombs", "bombs", nullptr, [](LoadedGame&, Draft& d) { d.bombs = 5; },
     "Enable Bombs in Equipment before adding bomb ammo."},
    {"bombchus_without_bombchus", "bombchus", nullptr, [](LoadedGame&, Draft& d) { d.bombchus = 5; },
     "Enable Bombchus in Equipment before adding their ammo."},
    {"ember_100", "ember", nullptr, [](LoadedGame&, Draft& d) { d.seeds[EMBER] = 100; },
     "Seed amounts must be between 0 and 99."},
    {"gale_without_tree", "gale", nullptr, [](LoadedGame&, Draft& d) { d.seeds[GALE] = 5; },
     "Visit a Gale Seed warp tree before adding Gale Seeds. The original warp menu needs a destination."},
    {"mystery_without_satchel", "mystery", nullptr, [](LoadedGame&, Draft& d) { d.seeds[MYSTERY] = 5; },
     "Enable a Seed Satchel before adding seeds."},
    {"ring_state_3", "ring_state", nullptr, [](LoadedGame&, Draft& d) { d.ring_state[63] = 3; },
     "Invalid ring selection."},
    {"ring_list_full", "ring_list",
     [](LoadedGame& g) { std::memset(&g.at(0xC5C0), 0x40, 64); },  // ring 0 listed 64 times
     [](LoadedGame&, Draft& d) { d.ring_state[1] = RING_UNAPPRAISED; }, "The unappraised ring list is full."},
    {"trade_13", "trade", nullptr, [](LoadedGame&, Draft& d) { d.trade_item = 13; }, "Choose a valid trading item."},
    {"equipped_128", "equipped", nullptr, [](LoadedGame&, Draft& d) { d.equipped_ring = 128; },
     "Invalid active ring."},
    {"box_unappraised_ring", "ring_box", nullptr,
     [](LoadedGame&, Draft& d) { d.ring_box_level = 1, d.ring_box[0] = 5; },
     "Only appraised rings can go in the ring box."},
    {"box_twice", "ring_box", nullptr,
     [](LoadedGame&, Draft& d) {
         d.ring_state[7] = RING_COLLECTED, d.ring_box_level = 2, d.ring_box[0] = 7, d.ring_box[1] = 7;
     },
     "A ring cannot occupy two ring-box slots."},
    {"equipped_outside_box", "equipped", nullptr, [](LoadedGame&, Draft& d) { d.equipped_ring = 9; },
     "The equipped ring must be in the ring box."},
};

// before=true runs the hook meant for the game before read(); before=false runs the hook that
// edits the draft or game after read(), skipping it when null.
void apply(const Fault& f, LoadedGame& game, Draft& draft, bool before) {
    if (before) (f.before_read ? f.before_read : no_live)(game);
    else if (f.after_read) f.after_read(game, draft);
}

TEST_F(SeasonsModel, TheFileAsReadBuildsWithoutAnyChange) {
    read();
    build_ok();
    // Only the editor's own marker bits differ.
    uint8_t expected[WRAM0_SIZE];
    // Expected image is the loaded WRAM with the low four bits of 0xCBEA set; any other byte that
    // differs in out fails the memcmp.
    std::memcpy(expected, game.ctx()->wram, WRAM0_SIZE);
    wram0_at(expected, 0xCBEA) |= 0x0F;
    EXPECT_EQ(std::memcmp(out, expected, WRAM0_SIZE), 0);
}

TEST_F(SeasonsModel, EachFaultAloneGivesItsMessage) {
    for (const Fault& f : FAULTS) {
        SCOPED_TRACE(f.name);
        // Each fault starts from a freshly loaded file, so live changes from the previous fault do
        // not carry over.
        put_loaded_file(SEASONS_RAM, game.ctx());
        apply(f, game, draft, true);
        read();
        apply(f, game, draft, false);
        // Snapshot taken after both hooks, so it already holds the fault's own game changes; only
        // a write by build() itself can make the later memcmp fail.
        char before[WRAM0_SIZE];
        std::memcpy(before, game.ctx()->wram, WRAM0_SIZE);
        EXPECT_FALSE(build());
        EXPECT_STREQ(message, f.message);
        EXPECT_EQ(std::memcmp(before, game.ctx()->wram, WRAM0_SIZE), 0) << "build changed the game";
    }
}

TEST_F(SeasonsModel, TheEarlierOfTwoFaultsWins) {
    // 21 faults give 210 pairs with i < j, and 207 of them run once the three same-field pairs are
    // skipped.
    const int n = int(std::size(FAULTS));
    for (int i = 0; i < n; ++i) {
        for (int j = i + 1; j < n; ++j) {
            const Fault& first = FAULTS[i];
            const Fault& second = FAULTS[j];
            // Two faults on one field overwrite each other: bombchus_100 followed by
            // bombchus_without_bombchus leaves d.bombchus at 5, so only one refusal could show.
            // Such pairs are skipped.
            if (std::strcmp(first.field, second.field) == 0) continue;
            SCOPED_TRACE(std::string(first.name) + " + " + second.name);
            put_loaded_file(SEASONS_RAM, game.ctx());
            // Both before hooks run ahead of read() and both after hooks follow it, so the read
            // sees both live changes and the draft then gets both edits.
            apply(first, game, draft, true);
            apply(second, game, draft, true);
            read();
            apply(first, game, draft, false);
            apply(second, game, draft, false);
            EXPECT_FALSE(build());
            // With i < j, first is the fault the build checks earlier, so its message must be the
            // one reported.
            EXPECT_STREQ(message, first.message);
        }
    }
}

TEST_F(SeasonsModel, AChangedFileSlotIsAChangedFile) {
    read();
    // Changing this byte after read() is enough for the build to report the same changed-file
    // message as the file_changed fault.
    live(0xFF98) = 2;
    EXPECT_FALSE(build());
    EXPECT_STREQ(message, "The loaded file changed. Close and reopen the editor to refresh it.");
}

TEST_F(SeasonsModel, RangesAreCheckedUnsigned) {
    struct Case {
        void (*change)(Draft&);
        const char* message;
    } cases[] = {
        {[](Draft& d) { d.ring_box_level = -1; }, "Invalid ring box or season selection."},
        {[](Draft& d) { d.seasons = -1; }, "Invalid ring box or season selection."},
        {[](Draft& d) { d.rupees = -1; }, "Rupees must be between 0 and 999."},
        {[](Draft& d) { d.heart_containers = 2; }, "Heart containers must be between 3 and 16."},
        {[](Draft& d) { d.bombs = -1; }, "Ammo amounts must be between 0 and 99."},
        {[](Draft& d) { d.seeds[MYSTERY] = -1; }, "Seed amounts must be between 0 and 99."},
        {[](Draft& d) { d.ring_state[0] = -1; }, "Invalid ring selection."},
        {[](Draft& d) { d.trade_item = -1; }, "Choose a valid trading item."},
        {[](Draft& d) { d.equipped_ring = -1; }, "Invalid active ring."},
    };
    // A negative value gets the same message as one past the top of its range: rupees -1 gives the
    // 0-999 message and ring_box_level -1 the ring box message. read() refills the draft each
    // time, so only one change is present.
    for (const Case& c : cases) {
        read();
        c.change(draft);
        EXPECT_FALSE(build());
        EXPECT_STREQ(message, c.message);
    }
}

} // namespace
} // namespace seasons_test
