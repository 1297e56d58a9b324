// The Ages build where it differs from Seasons: the harp tunes, the swimming
// equipment, the two eras' Gale Seed trees, the rupee copy without a marker
// and the Ages addresses; then the shared random-draft property on Ages files.
#include <gtest/gtest.h>

#include <cstring>

#include "gui/editors/item_editor_rules.h"
#include "tests/gui/ages_build_fixture.h"
#include "tests/gui/item_build_property.h"

namespace ages_test {
namespace {

// One refusal case: an optional change to the loaded file before reading, a change to the draft
// after reading, and the exact message the build must then give.
struct Fault {
    const char* name;
    void (*before_read)(LoadedGame&);  // may be null
    // Always called by the test below, so unlike before_read it must never be null.
    void (*after_read)(Draft&);
    const char* message;
};

// Sets only the treasure flag for 0x2E and not an inventory slot; 0x2E is the id the swimming
// cases check with held() for Flippers.
void give_flippers(LoadedGame& g) { set_treasure(AGES_RAM, g.ctx()->wram, 0x2E, true); }

// Shared by both swimming faults and the ordering test, so the text is kept in one place.
constexpr const char* SWIMMING = "Leave the water before removing swimming equipment.";
constexpr const char* GALE_REFUSED =
    "Visit a Gale Seed warp tree in both eras before adding Gale Seeds. The original warp menu needs a destination.";

// Several entries share one message, so on failure the name passed to SCOPED_TRACE is what tells
// which case was refused.
const Fault FAULTS[] = {
    {"tunes_8", nullptr, [](Draft& d) { d.harp_tunes = 8; }, "Invalid ring box or harp tune selection."},
    {"tunes_negative", nullptr, [](Draft& d) { d.harp_tunes = -1; }, "Invalid ring box or harp tune selection."},
    {"ring_box_4", nullptr, [](Draft& d) { d.ring_box_level = 4; }, "Invalid ring box or harp tune selection."},
    {"harp_without_tune", nullptr, [](Draft& d) { d.owned[HARP] = true, d.harp_tunes = 0; },
     "Choose at least one harp tune before enabling the Harp of Ages."},
    {"mermaid_without_flippers", nullptr, [](Draft& d) { d.owned[MERMAID] = true; },
     "Enable Flippers before enabling the Mermaid Suit."},
    {"flippers_removed_while_swimming",
     [](LoadedGame& g) { give_flippers(g), g.at(0xCC5D) = 1; }, [](Draft& d) { d.owned[FLIPPERS] = false; },
     SWIMMING},
    {"suit_removed_while_diving",
     [](LoadedGame& g) {
         // Flippers and 0x4A both held, with 0xCC34 at 0x40, the value SwimmingEquipmentRules also
         // uses for diving.
         give_flippers(g), set_treasure(AGES_RAM, g.ctx()->wram, 0x4A, true), g.at(0xCC34) = 0x40;
     },
     [](Draft& d) { d.owned[MERMAID] = false; }, SWIMMING},
    {"switch_hook_level_3", nullptr, [](Draft& d) { d.owned[HOOK] = true, d.level[HOOK] = 3; },
     "Choose a valid equipment level."},
    {"gale_first_era_only",
     [](LoadedGame& g) { g.at(0xC778) = 0x10; },
     [](Draft& d) { d.owned[SATCHEL] = true, d.level[SATCHEL] = 1, d.seeds[GALE] = 5; }, GALE_REFUSED},
    {"gale_second_era_only",
     [](LoadedGame& g) { g.at(0xC8C1) = 0x10; },
     [](Draft& d) { d.owned[SATCHEL] = true, d.level[SATCHEL] = 1, d.seeds[GALE] = 5; }, GALE_REFUSED},
    {"gale_tree_byte_without_bit_7",
     [](LoadedGame& g) { g.at(0xC7AC) = 0x10, g.at(0xC808) = 0x10; },
     [](Draft& d) { d.owned[SATCHEL] = true, d.level[SATCHEL] = 1, d.seeds[GALE] = 5; }, GALE_REFUSED},
    {"trade_13", nullptr, [](Draft& d) { d.trade_item = 13; }, "Choose a valid trading item."},
};

// Each fault starts again from put_loaded_file, so one case's setup cannot leak into the next. The
// WRAM snapshot is taken after read(), so the memcmp checks only what a refused build did: it must
// leave the live machine exactly as it was.
TEST_F(AgesModel, EachOwnRefusalGivesItsMessageAndChangesNothing) {
    for (const Fault& f : FAULTS) {
        SCOPED_TRACE(f.name);
        put_loaded_file(AGES_RAM, game.ctx());
        if (f.before_read) f.before_read(game);
        read();
        f.after_read(draft);
        uint8_t before[WRAM0_SIZE];
        std::memcpy(before, game.ctx()->wram, WRAM0_SIZE);
        EXPECT_FALSE(build());
        EXPECT_STREQ(message, f.message);
        EXPECT_EQ(std::memcmp(before, game.ctx()->wram, WRAM0_SIZE), 0) << "build changed the game";
    }
}

// The draft breaks three rules at once. Fixing them one at a time shows the order of the checks:
// the harp tune check first, then Mermaid Suit without Flippers, and only then the swimming check.
TEST_F(AgesModel, TheHarpRefusalComesBeforeTheSwimmingChecks) {
    give_flippers(game);
    live(0xCC5D) = 1;
    read();
    draft.owned[HARP] = true, draft.owned[MERMAID] = true, draft.owned[FLIPPERS] = false;
    EXPECT_FALSE(build());
    EXPECT_STREQ(message, "Choose at least one harp tune before enabling the Harp of Ages.");
    draft.harp_tunes = ECHOES;
    EXPECT_FALSE(build());
    EXPECT_STREQ(message, "Enable Flippers before enabling the Mermaid Suit.");
    draft.owned[MERMAID] = false;
    EXPECT_FALSE(build());
    EXPECT_STREQ(message, SWIMMING);
}

// The rows imply tune numbers Echoes 1, Currents 2, Ages 3. A selected tune that is still among
// the chosen tunes stays. Otherwise the lowest chosen tune is used. Example: {ECHOES, 0, CURRENTS
// | AGES, 2} has no selected tune, and Currents is the lowest chosen, so the result is 2.
TEST_F(AgesModel, TheHarpKeepsAChosenSelectedTuneElseTakesTheLowest) {
    struct Case {
        int tunes_before;
        uint8_t selected_before;
        int32_t tunes;
        uint8_t selected;
    } cases[] = {
        {ECHOES, 1, AGES, 3},                 // only Tune of Ages: 1 is no longer chosen
        {ECHOES | CURRENTS, 2, CURRENTS | AGES, 2},
        {ECHOES, 0, CURRENTS | AGES, 2},
        {ECHOES, 4, ECHOES | AGES, 1},        // out of range
        {0, 0, ECHOES | CURRENTS | AGES, 1},  // a new harp
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tunes);
        put_loaded_file(AGES_RAM, game.ctx());
        // A tunes_before of 0 skips give_harp, so the file starts with no harp at all.
        if (c.tunes_before) give_harp(c.tunes_before, c.selected_before);
        read();
        draft.owned[HARP] = true;
        draft.harp_tunes = c.tunes;
        build_ok();
        EXPECT_EQ(built(0xC6B7), c.selected);
        // The tune mask sits in the top three bits of 0xC69E, so shifting right by 5 gives back
        // the draft's mask.
        EXPECT_EQ(built(0xC69E) >> 5, c.tunes);
        EXPECT_TRUE(held(0x11));
    }
}

// Only the top three bits of 0xC69E are checked, because the low five bits are not the harp's.
TEST_F(AgesModel, DroppingTheHarpClearsItsTunesAndTheSelection) {
    give_harp(ECHOES | AGES, 3);
    read();
    EXPECT_EQ(draft.harp_tunes, ECHOES | AGES);
    draft.owned[HARP] = false;
    build_ok();
    EXPECT_EQ(built(0xC69E) & 0xE0, 0);
    EXPECT_EQ(built(0xC6B7), 0);
    EXPECT_FALSE(held(0x11));
    // The storage byte at 0xC68B must also come out empty.
    EXPECT_EQ(built(0xC68B), 0);
}

// swimming goes to 0xCC5D and swim_state to 0xCC34. Adding equipment is accepted in the water.
// Removing Flippers is refused while 0xCC5D is non-zero, and removing the suit is refused while
// 0xCC34 is 0x40. 0xBF, every bit except 0x40, still counts as land.
TEST_F(AgesModel, SwimmingEquipmentRules) {
    struct Case {
        const char* name;
        uint8_t swimming, swim_state;
        bool flippers_before, suit_before, flippers, suit;
        bool accepted;
    } cases[] = {
        {"add flippers while swimming", 1, 0, false, false, true, false, true},
        {"add both while diving", 0, 0x40, false, false, true, true, true},
        {"remove flippers on land", 0, 0xBF, true, false, false, false, true},
        {"remove suit on land", 0, 0, true, true, true, false, true},
        {"remove flippers while swimming", 2, 0, true, false, false, false, false},
        {"remove suit while diving", 0, 0x40, true, true, true, false, false},
        {"keep both while swimming", 1, 0x40, true, true, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        put_loaded_file(AGES_RAM, game.ctx());
        set_treasure(AGES_RAM, game.ctx()->wram, 0x2E, c.flippers_before);
        set_treasure(AGES_RAM, game.ctx()->wram, 0x4A, c.suit_before);
        live(0xCC5D) = c.swimming, live(0xCC34) = c.swim_state;
        read();
        draft.owned[FLIPPERS] = c.flippers, draft.owned[MERMAID] = c.suit;
        EXPECT_EQ(build(), c.accepted) << message;
        // A refused build writes no output worth checking.
        if (!c.accepted) continue;
        EXPECT_EQ(held(0x2E), c.flippers);
        EXPECT_EQ(held(0x4A), c.suit);
        // Flag-only items never enter the inventory.
        EXPECT_EQ(std::memcmp(&wram0_at(out, 0xC688), &live(0xC688), INVENTORY_SIZE), 0);
    }
}

// Each case pairs a first-era tree byte with a second-era one. 0xC7AC counts only as 0x90: the
// gale_tree_byte_without_bit_7 fault shows that 0x10 alone there is refused.
TEST_F(AgesModel, GaleSeedsNeedATreeOfEachEra) {
    struct Case {
        uint16_t first;
        uint8_t first_bits;
        uint16_t second;
    } cases[] = {{0xC713, 0x10, 0xC808}, {0xC778, 0x10, 0xC825}, {0xC7C1, 0x10, 0xC82D},
                 {0xC7AC, 0x90, 0xC878}, {0xC713, 0x10, 0xC880}, {0xC713, 0x10, 0xC8C1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.second);
        put_loaded_file(AGES_RAM, game.ctx());
        live(c.first) = c.first_bits, live(c.second) = 0x10;
        read();
        draft.owned[SATCHEL] = true, draft.level[SATCHEL] = 2, draft.seeds[GALE] = 30;
        build_ok();
        // Seed counts are stored in BCD, so 30 seeds become 0x30.
        EXPECT_EQ(built(0xC6BC), 0x30);
        EXPECT_TRUE(held(0x23));
    }
    // Zero is always accepted.
    put_loaded_file(AGES_RAM, game.ctx());
    // The file holds Gale Seeds but no tree, and setting the count to 0 must still build and write
    // 0.
    live(0xC6BC) = 0x05;
    read();
    draft.seeds[GALE] = 0;
    build_ok();
    EXPECT_EQ(built(0xC6BC), 0);
}

// The copies at 0xCBE5 and 0xCBE6 are overwritten whatever they held. 999 rupees is BCD
// little-endian, written as 0x99 then 0x09.
TEST_F(AgesModel, RupeeCopiesFollowTheRupeesWhateverTheyHeld) {
    for (uint8_t old_copy : {0x00, 0xA5, 0x77}) {
        put_loaded_file(AGES_RAM, game.ctx());
        live(0xCBE5) = old_copy, live(0xCBE6) = old_copy;
        read();
        draft.rupees = 999;
        build_ok();
        EXPECT_EQ(built(0xC6AD), 0x99);
        EXPECT_EQ(built(0xC6AE), 0x09);
        EXPECT_EQ(built(0xCBE5), 0x99);
        EXPECT_EQ(built(0xCBE6), 0x09);
    }
}

TEST_F(AgesModel, WritesGoToTheAgesAddresses) {
    read();
    // The gate byte comes from the file-slot byte in HRAM, which put_loaded_file sets to 1. The 50
    // rupees come from the BCD byte 0x50.
    EXPECT_EQ(draft.gate_byte, 1);
    EXPECT_EQ(draft.rupees, 50);
    draft.owned[HOOK] = true, draft.level[HOOK] = 2;
    draft.owned[BRACELET] = true, draft.level[BRACELET] = 2;
    draft.owned[SATCHEL] = true, draft.level[SATCHEL] = 1;
    draft.owned[BOMBS] = true;
    draft.heart_containers = 5, draft.refill_health = true;
    draft.ring_state[3] = RING_COLLECTED, draft.ring_state[9] = RING_UNAPPRAISED;
    draft.ring_box_level = 1, draft.ring_box[0] = 3, draft.equipped_ring = 3;
    draft.trade_item = 12;
    build_ok();
    // Table order into the storage slots: satchel, Switch Hook, bracelet, bombs.
    EXPECT_EQ(built(0xC68A), 0x19);
    EXPECT_EQ(built(0xC68B), 0x0A);
    EXPECT_EQ(built(0xC68C), 0x16);
    EXPECT_EQ(built(0xC68D), 0x03);
    // Levels chosen in the draft: Switch Hook 2, bracelet 2, satchel 1.
    EXPECT_EQ(built(0xC6B6), 2);
    EXPECT_EQ(built(0xC6B8), 2);
    EXPECT_EQ(built(0xC6B4), 1);
    EXPECT_EQ(built(0xC6B9), 0x20);  // the satchel's first Ember seeds
    EXPECT_TRUE(held(0x20));
    EXPECT_EQ(built(0xC6B1), 0x10);  // bomb capacity
    EXPECT_EQ(built(0xC6B0), 0x10);  // and the first bombs
    // Health is in quarter hearts: 5 containers give 20. Refilling also sets the current health
    // and its copy at 0xCBE4.
    EXPECT_EQ(built(0xC6AB), 20);
    EXPECT_EQ(built(0xC6AA), 20);
    EXPECT_EQ(built(0xCBE4), 20);
    // Collected ring 3 is bit 3 of the ring bit field, so the byte is 1 << 3 = 0x08.
    EXPECT_EQ(built(0xC616), 0x08);
    // An unappraised ring enters the list as 0x40 plus its number: 0x40 + 9.
    EXPECT_EQ(built(0xC5C0), 0x40 + 9);
    EXPECT_EQ(built(0xC6CD), 0x01);
    EXPECT_TRUE(held(0x2D));
    // Ring box slot 0 holds ring 3, the unused slot is 0xFF, ring 3 is equipped, and 0xC6CC takes
    // box level 1.
    EXPECT_EQ(built(0xC6C6), 3);
    EXPECT_EQ(built(0xC6C7), 0xFF);
    EXPECT_EQ(built(0xC6CB), 3);
    EXPECT_EQ(built(0xC6CC), 1);
    EXPECT_TRUE(held(0x2C));
    EXPECT_EQ(built(0xC615), 1);
    // The trade item is stored one lower than the draft's number: 12 is written as 11. The read
    // test maps 4 back to 5.
    EXPECT_EQ(built(0xC6C0), 11);
    EXPECT_TRUE(held(0x41));
    EXPECT_EQ(built(0xCBE9) & 0x0F, 0x0F);
}

// After read(), the file slot at 0xFF9A changes from 2 to 0. The build compares it with the
// draft's gate byte and refuses.
TEST_F(AgesModel, ReadingTakesTheTunesTheTradeItemAndTheFileSlot) {
    give_harp(CURRENTS | AGES, 2);
    set_treasure(AGES_RAM, game.ctx()->wram, 0x41, true);
    live(0xC6C0) = 4;
    live(0xFF9A) = 2;
    read();
    EXPECT_EQ(draft.harp_tunes, CURRENTS | AGES);
    EXPECT_TRUE(draft.owned[HARP]);
    EXPECT_EQ(draft.trade_item, 5);
    EXPECT_EQ(draft.gate_byte, 2);
    live(0xFF9A) = 0;
    EXPECT_FALSE(build());
    EXPECT_STREQ(message, "The loaded file changed. Close and reopen the editor to refresh it.");
}

TEST(AgesTables, LevelAndTradeNames) {
    EXPECT_STREQ(ages_ui_level_label(BRACELET, 2), "Power Glove");
    EXPECT_STREQ(ages_ui_level_label(HOOK, 2), "Long Hook");
    EXPECT_STREQ(ages_ui_level_label(SWORD, 2), "Noble Sword");
    EXPECT_STREQ(ages_ui_level_label(HOOK, 3), "Choose a level");
    EXPECT_STREQ(ages_ui_level_label(HARP, 0), "None");
    EXPECT_STREQ(ages_ui_trade_names[12], "Broken Sword");
    EXPECT_STREQ(ages_ui_ring_names[63], "Protection Ring");
    // Checked against the standard SHA-1 digest of "abc".
    EXPECT_EQ(ages_editor::capacity(3), 5);
    EXPECT_EQ(ages_editor::sha1(reinterpret_cast<const uint8_t*>("abc"), 3),
              "a9993e364706816aba3e25717850c26c9cd0d89d");
}

TEST_F(AgesModel, TheRomCheckIsTheAgesOne) {
    EXPECT_TRUE(ages_editor::supported_rom(game.ctx()));
    // The override changes the game that supported_rom sees. The LoadedGame destructor resets it
    // to none.
    oracle_set_game_override(OracleGame::seasons);
    EXPECT_FALSE(ages_editor::supported_rom(game.ctx()));
    EXPECT_STREQ(editor_refusal(ages_editor::GAME, game.ctx()).message,
                 "This editor supports the verified USA Ages ROM only.");
}

// Ticking the harp sets Echoes only while harp_tunes is 0, and leaves an already chosen mask
// alone.
TEST_F(AgesModel, TickingTheHarpChoosesTuneOfEchoesOnlyWhenNoTuneIsChosen) {
    read();
    draft.owned[HARP] = true;
    item_ticked(ages_editor::GAME, draft, HARP, 1);
    EXPECT_EQ(draft.harp_tunes, ECHOES);
    draft.harp_tunes = AGES;
    item_ticked(ages_editor::GAME, draft, HARP, 1);
    EXPECT_EQ(draft.harp_tunes, AGES);
}

// 0x90 at 0xC7AC is a first-era tree only, so Gale stays blocked. fill_seed_types then leaves Gale
// at 0 while filling Mystery to 99. A second-era tree unblocks Gale only after a fresh read().
TEST_F(AgesModel, TheWindowBlocksGaleUntilTheFileHasATreeOfEachEra) {
    live(0xC7AC) = 0x90;
    read();
    EXPECT_TRUE(gale_blocked(ages_editor::GAME, draft));
    draft.owned[SATCHEL] = true, draft.level[SATCHEL] = 3;
    fill_seed_types(ages_editor::GAME, draft);
    EXPECT_EQ(draft.seeds[GALE], 0);
    EXPECT_EQ(draft.seeds[MYSTERY], 99);
    live(0xC82D) = 0x10;
    read();
    EXPECT_FALSE(gale_blocked(ages_editor::GAME, draft));
}

using namespace item_build_property;

// Rules for the shared random-draft property. power_bytes names the harp's selected-tune byte, and
// the lambdas put random harp state and random Gale trees into the file before drafts are drawn.
const GameRules AGES_RULES = {
    .game = ages_editor::GAME,
    .power_bytes = {ages_editor::RAM_HARP_TUNE},
    .random_powers = [](Random& rng, uint8_t* ram) {
        // Keeps the low five bits of 0xC69E and puts a mask from between(1, 7) into the top three
        // bits. The selected tune gets 0 to 3.
        wram0_at(ram, 0xC69E) = uint8_t((wram0_at(ram, 0xC69E) & 0x1F) | rng.between(1, 7) << 5);
        wram0_at(ram, ages_editor::RAM_HARP_TUNE) = uint8_t(rng.below(4));
    },
    .random_gale_trees = [](Random& rng, uint8_t* ram) {
        const uint16_t first[4] = {0xC713, 0xC778, 0xC7AC, 0xC7C1};
        // Each era gets a tree only half the time. A first-era tree is sometimes only 0x10, which
        // 0xC7AC does not accept, so blocked cases come up as well.
        if (rng.chance()) wram0_at(ram, first[rng.below(4)]) |= rng.chance() ? 0x90 : 0x10;
        if (rng.chance()) wram0_at(ram, ages_editor::GALE_TREES_SECOND[rng.below(6)]) |= 0x10;
    },
    .min_powers_owned = 1,
};

// 300 drafts from a fixed seed, so a failure repeats. The fixup forces Flippers whenever the
// Mermaid Suit is owned, since a suit without Flippers is refused.
TEST_F(AgesModel, RandomValidDraftsBuildTouchOnlyTheirBytesAndReadBack) {
    check_random_drafts<Draft>(AGES_RULES, game, 300, 20261214, [](Draft& d) {
        if (d.owned[MERMAID]) d.owned[FLIPPERS] = true;
    });
}

} // namespace
} // namespace ages_test
