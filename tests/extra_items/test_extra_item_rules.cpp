// The extra-item rules on RAM fixtures, for both games' tables: ownership,
// the gameplay gate, the first-slot rules, the input step, the read rules at
// their (pc, address) pairs and the write hook.
#include "tests/extra_items/extra_item_fixture.h"

#include <map>
#include <set>
#include <string>
#include <utility>

namespace extra_test {
namespace {

TEST(ExtraTables, UsableSetsFollowTheMasksAndTheInputTable) {
    for (const ExtraGameTable* game : BOTH_GAMES) {
        SCOPED_TRACE(game_name(*game));
        int usable = 0;
        // Starting at -1 checks that a negative id is reported unusable instead of indexing the
        // masks.
        for (int id = -1; id < 40; ++id) {
            if (!extra_usable(*game, id)) continue;
            ++usable;
            EXPECT_GE(extra_input_index(*game, id), 0) << id;
            EXPECT_NE(extra_item_name(*game, id), nullptr) << id;
        }
        // Each usable id has an input index and the count equals EXTRA_INPUT_COUNT, which ties the
        // usable masks to the input table.
        EXPECT_EQ(usable, EXTRA_INPUT_COUNT);
        // Each input's button bit must be virtual, so no extra item ever reports the real A or B
        // masks.
        for (const ItemInput& input : game->inputs) EXPECT_TRUE(is_virtual_button(input.button_bit));
    }
    EXPECT_FALSE(extra_usable(SEASONS_EXTRA, 4));
    EXPECT_FALSE(extra_usable(AGES_EXTRA, 7));
    EXPECT_STREQ(extra_item_name(SEASONS_EXTRA, 7), "Rod of Seasons");
    EXPECT_STREQ(extra_item_name(AGES_EXTRA, 10), "Switch Hook");
    EXPECT_EQ(extra_item_name(AGES_EXTRA, 30), nullptr);
}

TEST(ExtraTables, VirtualButtonsAreSingleBitsAboveAAndB) {
    for (int b = 0; b < 256; ++b) {
        // Exactly six values are accepted, one bit each from 0x04 to 0x80; 0, 0x01, 0x02 and any
        // value with two bits set are refused.
        const bool single_high_bit = b == 0x04 || b == 0x08 || b == 0x10 || b == 0x20 || b == 0x40 || b == 0x80;
        EXPECT_EQ(is_virtual_button(uint8_t(b)), single_high_bit) << b;
    }
}

TEST(ExtraOwnership, OwnedBitAndLevelByteInRange) {
    // bit says whether the owned bit is set, level goes into the item's level byte where it has
    // one, and owned is the expected answer.
    struct Case {
        const ExtraGameTable* game;
        int id;
        bool bit;
        uint8_t level;
        bool owned;
    };
    // Level bytes have per-item ranges: the Sword needs 1-3, so 0 and 4 fail, while the Flute
    // accepts 0-3; a set bit with a bad level is not owned, and neither is a good level without
    // the bit.
    const Case CASES[] = {
        {&SEASONS_EXTRA, ITEM_SWORD, true, 0, false},       {&SEASONS_EXTRA, ITEM_SWORD, true, 1, true},
        {&SEASONS_EXTRA, ITEM_SWORD, true, 3, true},        {&SEASONS_EXTRA, ITEM_SWORD, true, 4, false},
        {&SEASONS_EXTRA, ITEM_SWORD, false, 2, false},      {&SEASONS_EXTRA, ITEM_FLUTE, true, 0, true},
        {&SEASONS_EXTRA, ITEM_FLUTE, true, 3, true},        {&SEASONS_EXTRA, ITEM_FLUTE, true, 4, false},
        {&SEASONS_EXTRA, ITEM_BOOMERANG, true, 2, true},    {&SEASONS_EXTRA, ITEM_BOOMERANG, true, 3, false},
        {&SEASONS_EXTRA, ITEM_FEATHER, true, 2, true},      {&SEASONS_EXTRA, ITEM_FEATHER, true, 3, false},
        {&SEASONS_EXTRA, ITEM_SLINGSHOT, true, 0, false},   {&SEASONS_EXTRA, ITEM_SEED_SATCHEL, true, 3, true},
        {&SEASONS_EXTRA, ITEM_POWER_BRACELET, true, 0, true}, {&SEASONS_EXTRA, 21, true, 0, true},
        {&SEASONS_EXTRA, 4, true, 1, false},                {&AGES_EXTRA, 7, true, 1, false},
        {&AGES_EXTRA, 30, true, 1, false},                  {&AGES_EXTRA, ITEM_POWER_BRACELET, true, 0, false},
        {&AGES_EXTRA, ITEM_POWER_BRACELET, true, 2, true},  {&AGES_EXTRA, ITEM_SWITCH_HOOK, true, 2, true},
        {&AGES_EXTRA, ITEM_SWITCH_HOOK, true, 3, false},    {&AGES_EXTRA, ITEM_BOOMERANG, true, 0, true},
        {&AGES_EXTRA, ITEM_FEATHER, true, 0, true},         {&AGES_EXTRA, ITEM_SHIELD, true, 4, false},
        {&AGES_EXTRA, 4, true, 0, true},                    {&AGES_EXTRA, 0, true, 0, false},
    };
    for (const Case& c : CASES) {
        // A fresh machine per case, so bits set by earlier cases do not carry over.
        GameMachine m(*c.game);
        if (c.bit) give(m.ctx, *c.game, c.id, c.level);
        // Writes the level byte again so cases without the owned bit still have a level in place.
        if (const uint16_t at = extra_level_address(*c.game, c.id)) ram(m.ctx, at) = c.level;
        EXPECT_EQ(extra_owned(m.ctx, *c.game, c.id), c.owned)
            << game_name(*c.game) << " id " << c.id << " level " << int(c.level);
    }
}

TEST(ExtraOwnership, NothingIsOwnedWithoutALoadedFile) {
    for (const ExtraGameTable* game : BOTH_GAMES) {
        SCOPED_TRACE(game_name(*game));
        GameMachine m(*game);
        give(m.ctx, *game, ITEM_SWORD);
        ASSERT_TRUE(extra_owned(m.ctx, *game, ITEM_SWORD));
        const struct { uint16_t address; uint8_t value; } BREAKS[] = {
            {FILE_MARKER_ADDRESS, uint8_t(game->file_marker[0] + 1)},  // "Z" one character off
            {uint16_t(FILE_MARKER_ADDRESS + 7), '1'},
            {FILE_SLOT_ADDRESS, uint8_t(game->file_slot_value ^ 1)},
            {game->file_state_hram, 3},
        };
        for (const auto& b : BREAKS) {
            // Each break is undone before the next, so every check fails alone and the rest of the
            // file stays valid.
            const uint8_t keep = ram(m.ctx, b.address);
            ram(m.ctx, b.address) = b.value;
            EXPECT_FALSE(extra_owned(m.ctx, *game, ITEM_SWORD)) << std::hex << b.address;
            ram(m.ctx, b.address) = keep;
        }
        // A file-state byte of 0 still counts as a loaded file; only the tested value 3 takes
        // ownership away.
        ram(m.ctx, game->file_state_hram) = 0;
        EXPECT_TRUE(extra_owned(m.ctx, *game, ITEM_SWORD));
        // The other game's file: its marker and slot byte.
        const ExtraGameTable& other = game == &AGES_EXTRA ? SEASONS_EXTRA : AGES_EXTRA;
        // The other game's marker and slot byte, with this game's owned bit still set, must not
        // count as this game's file.
        load_file(m.ctx, other);
        EXPECT_FALSE(extra_owned(m.ctx, *game, ITEM_SWORD));
    }
}

TEST(ExtraGate, EachConditionStopsAStart) {
    struct Case {
        const ExtraGameTable* game;
        uint16_t address;
        uint8_t value;
        bool starts;
    };
    // The two games' gates differ: 0xCC67 and 0xCC6A stop a Seasons start but not an Ages one,
    // 0xCC4B and 0xCC4F the reverse; in Seasons 0xCD00 = 0x81 still starts while 0x02 stops.
    const Case CASES[] = {
        {&SEASONS_EXTRA, 0xC2EE, 3, false}, {&SEASONS_EXTRA, 0xC2EF, 0, false}, {&SEASONS_EXTRA, 0xCBCB, 1, false},
        {&SEASONS_EXTRA, 0xCBA0, 1, false}, {&SEASONS_EXTRA, 0xCC02, 1, false}, {&SEASONS_EXTRA, 0xCC67, 1, false},
        {&SEASONS_EXTRA, 0xCC6A, 1, false}, {&SEASONS_EXTRA, 0xCC4B, 1, true},  {&SEASONS_EXTRA, 0xCC4F, 1, true},
        {&SEASONS_EXTRA, 0xCD00, 0x81, true}, {&SEASONS_EXTRA, 0xCD00, 0x02, false},
        {&SEASONS_EXTRA, 0xCD04, 1, false}, {&AGES_EXTRA, 0xC2EE, 1, false},    {&AGES_EXTRA, 0xC2EF, 2, false},
        {&AGES_EXTRA, 0xCBCB, 1, false},    {&AGES_EXTRA, 0xCBA0, 1, false},    {&AGES_EXTRA, 0xCC02, 1, false},
        {&AGES_EXTRA, 0xCC67, 1, true},     {&AGES_EXTRA, 0xCC6A, 1, true},     {&AGES_EXTRA, 0xCC4B, 1, false},
        {&AGES_EXTRA, 0xCC4F, 1, false},    {&AGES_EXTRA, 0xCD00, 0x81, true},  {&AGES_EXTRA, 0xCD04, 3, false},
    };
    for (const Case& c : CASES) {
        GameMachine m(*c.game);
        give(m.ctx, *c.game, ITEM_SWORD);
        // Proves the untouched machine can start, so a false result afterwards comes from the one
        // byte changed.
        ASSERT_TRUE(extra_engine_can_start(m.engine(), m.ctx, ITEM_SWORD));
        ram(m.ctx, c.address) = c.value;
        // A new GameMachine per case restores every gate byte, so each case changes just one.
        EXPECT_EQ(extra_engine_can_start(m.engine(), m.ctx, ITEM_SWORD), c.starts)
            << game_name(*c.game) << " " << std::hex << c.address << " = " << int(c.value);
    }
}

TEST(ExtraCanStart, FirstSlotRulesForBombsAndPowerBracelet) {
    struct Case {
        int id;
        uint8_t slot_item, slot_state;
        bool starts;
    };
    // The first slot's byte 4 decides: Bombs are refused only while it holds Bombs in state 2, the
    // Power Bracelet only while it holds the Bracelet in state 0; the Sword ignores the slot.
    const Case CASES[] = {
        {ITEM_BOMBS, ITEM_BOMBS, 2, false},       {ITEM_BOMBS, ITEM_BOMBS, 1, true},
        {ITEM_BOMBS, ITEM_BOMBS, 0, true},        {ITEM_BOMBS, ITEM_POWER_BRACELET, 5, true},
        {ITEM_POWER_BRACELET, ITEM_POWER_BRACELET, 0, false},
        {ITEM_POWER_BRACELET, ITEM_BOMBS, 3, true}, {ITEM_SWORD, ITEM_BOMBS, 3, true},
        {ITEM_SWORD, ITEM_POWER_BRACELET, 0, true},
    };
    for (const ExtraGameTable* game : BOTH_GAMES) {
        for (const Case& c : CASES) {
            GameMachine m(*game);
            give(m.ctx, *game, c.id, 1);
            // The slot page 0xD200 is marked in use for every case; byte 1 holds the item and byte
            // 4 its state.
            ram(m.ctx, 0xD200) = 1;
            ram(m.ctx, 0xD201) = c.slot_item;
            ram(m.ctx, 0xD204) = c.slot_state;
            EXPECT_EQ(extra_engine_can_start(m.engine(), m.ctx, c.id), c.starts)
                << game_name(*game) << " id " << c.id << " slot " << int(c.slot_item) << "/" << int(c.slot_state);
        }
    }
}

TEST(ExtraCanStart, NotWhileAGuiWindowTakesInputOrForAnItemNotOwned) {
    GameMachine m(SEASONS_EXTRA);
    give(m.ctx, SEASONS_EXTRA, ITEM_SWORD);
    EXPECT_TRUE(extra_engine_can_start(m.engine(), m.ctx, ITEM_SWORD));
    EXPECT_FALSE(extra_engine_can_start(m.engine(), m.ctx, ITEM_FEATHER));
    // Any GUI window that takes input stops a start, even for an item the file owns.
    g_menu.show_controller = 1;
    EXPECT_FALSE(extra_engine_can_start(m.engine(), m.ctx, ITEM_SWORD));
}

TEST(ExtraEnabled, OnlyForItsOwnGameWithTheSettingOn) {
    GameMachine m(SEASONS_EXTRA);
    EXPECT_TRUE(quarnel_sword_test::enabled_for(m.ctx));
    EXPECT_FALSE(quarnel_ages_test::enabled_for(m.ctx));
    g_extra_items_enabled = 0;
    EXPECT_FALSE(quarnel_sword_test::enabled_for(m.ctx));
    g_extra_items_enabled = 1;
    // The GameMachine destructor resets the override to none, so changing it here does not outlive
    // the test.
    oracle_set_game_override(OracleGame::none);  // a test image is no game's
    EXPECT_FALSE(quarnel_sword_test::enabled_for(m.ctx));
    EXPECT_FALSE(quarnel_sword_test::enabled_for(nullptr));
    oracle_set_game_override(OracleGame::ages);
    EXPECT_TRUE(quarnel_ages_test::enabled_for(m.ctx));
    TestMachine small(make_rom());  // not 1 MiB
    // Even with the Ages override set, an image that is not 1 MiB is not enabled.
    EXPECT_FALSE(quarnel_ages_test::enabled_for(small.ctx));
}

// --- Input step ----------------------------------------------------------------------

TEST(ExtraInputStep, AButtonHeldWhenItsItemIsBoundMustBeReleasedFirst) {
    for (const ExtraGameTable* game : BOTH_GAMES) {
        SCOPED_TRACE(game_name(*game));
        GameMachine m(*game);
        give(m.ctx, *game, ITEM_SWORD);
        bind(ITEM_SWORD);
        // The engine checks bound items on each step, so this press is the first thing it sees: a
        // button down as the binding appears is latched, not active.
        m.step(pad(true));  // the binding appears with X already down
        EXPECT_EQ(m.engine().bindings[0].latched, 1);
        EXPECT_EQ(m.engine().bindings[0].active, 0);
        m.step(pad(true));
        EXPECT_FALSE(m.entry(ITEM_SWORD).down);
        m.step(pad(false));
        // Only a released step clears the latch; the next press is then a real one.
        EXPECT_EQ(m.engine().bindings[0].latched, 0);
        m.step(pad(true));
        EXPECT_EQ(m.engine().bindings[0].active, 1);
        EXPECT_TRUE(m.entry(ITEM_SWORD).down);
        EXPECT_TRUE(m.entry(ITEM_SWORD).pending);
        EXPECT_TRUE(m.entry(ITEM_SWORD).fresh);
        m.step(pad(true));
        // fresh is set only on the first step of a press, while down stays set for as long as the
        // button is held.
        EXPECT_FALSE(m.entry(ITEM_SWORD).fresh);
    }
}

TEST(ExtraInputStep, APressBegunUnfocusedOrUnderAWindowWaitsForRelease) {
    GameMachine m(SEASONS_EXTRA);
    give(m.ctx, SEASONS_EXTRA, ITEM_SWORD);
    bind(ITEM_SWORD);
    m.step(pad(false));
    // allowed=false stands for an unfocused window or one under a GUI window: the button is
    // recorded as held but latched.
    m.step(pad(true, false, false, false, /*allowed=*/false));
    EXPECT_EQ(m.engine().bindings[0].held, 1);
    EXPECT_EQ(m.engine().bindings[0].latched, 1);
    EXPECT_FALSE(m.entry(ITEM_SWORD).down);
    // Focus is back but the press began while not allowed, so the button must be released before
    // it acts.
    m.step(pad(true));  // focus back, still held: nothing
    EXPECT_FALSE(m.entry(ITEM_SWORD).down);
    m.step(pad(false));
    m.step(pad(true));
    EXPECT_TRUE(m.entry(ITEM_SWORD).down);
}

TEST(ExtraInputStep, ANotOwnedItemLatchesItsButton) {
    GameMachine m(SEASONS_EXTRA);
    bind(ITEM_FEATHER);
    m.step(pad(false));
    // A press for an item the file does not own latches, so owning the item later does not turn
    // the held button into a press.
    m.step(pad(true));
    EXPECT_EQ(m.engine().bindings[0].latched, 1);
    EXPECT_FALSE(m.entry(ITEM_FEATHER).down);
}

TEST(ExtraInputStep, TheSameItemOnXAndYIsHeldWhileEitherIs) {
    GameMachine m(SEASONS_EXTRA);
    give(m.ctx, SEASONS_EXTRA, ITEM_SWORD);
    bind(ITEM_SWORD, ITEM_SWORD);
    m.step(pad(false));
    m.step(pad(false, true));
    EXPECT_TRUE(m.entry(ITEM_SWORD).pending);
    EXPECT_TRUE(quarnel_sword_test::held_for(m.ctx, ITEM_SWORD));
    // Clears pending by hand, as a start would, so the next steps show whether a new one is
    // raised.
    m.engine().inputs[extra_input_index(SEASONS_EXTRA, ITEM_SWORD)].pending = 0;  // started
    m.step(pad(true, true));
    m.step(pad(true, false));
    EXPECT_TRUE(quarnel_sword_test::held_for(m.ctx, ITEM_SWORD));
    // Pressing X while Y is held, then letting Y go, is one continuous hold of the item, so no
    // second start is raised.
    EXPECT_FALSE(m.entry(ITEM_SWORD).pending);  // one press, one start
    m.step(pad(false, false));
    EXPECT_FALSE(quarnel_sword_test::held_for(m.ctx, ITEM_SWORD));
    // Both buttons were released in between, so X alone now counts as a new press.
    m.step(pad(true, false));  // X alone again: a new press
    EXPECT_TRUE(m.entry(ITEM_SWORD).pending);
}

TEST(ExtraInputStep, ChangingTheBindingWhileHeldLatches) {
    GameMachine m(SEASONS_EXTRA);
    give(m.ctx, SEASONS_EXTRA, ITEM_SWORD);
    give(m.ctx, SEASONS_EXTRA, ITEM_FEATHER);
    bind(ITEM_SWORD);
    m.step(pad(false));
    m.step(pad(true));
    ASSERT_TRUE(m.entry(ITEM_SWORD).down);
    bind(ITEM_FEATHER);
    // Rebinding a held button drops the old item and latches the button, so the new item waits for
    // a release and press.
    m.step(pad(true));
    EXPECT_FALSE(m.entry(ITEM_SWORD).down);
    EXPECT_FALSE(m.entry(ITEM_FEATHER).down);
    EXPECT_EQ(m.engine().bindings[0].item, ITEM_FEATHER);
    m.step(pad(false));
    m.step(pad(true));
    EXPECT_TRUE(m.entry(ITEM_FEATHER).down);
}

TEST(ExtraInputStep, ShieldAndPowerBraceletWaitAgainEveryFrameWhileHeld) {
    for (const ExtraGameTable* game : BOTH_GAMES) {
        SCOPED_TRACE(game_name(*game));
        GameMachine m(*game);
        for (int id : {ITEM_SHIELD, ITEM_POWER_BRACELET, ITEM_SWORD}) give(m.ctx, *game, id);
        bind(ITEM_SHIELD, ITEM_POWER_BRACELET, ITEM_SWORD);
        m.step(pad(false));
        m.step(pad(true, true, true));
        // Clears every pending flag as if all three items had started.
        for (ExtraInputEntry& entry : m.engine().inputs) entry.pending = 0;  // all started
        m.step(pad(true, true, true));
        // The Shield and Power Bracelet re-arm pending on every held step, matching their
        // routine's reads of the held byte; the Sword does not.
        EXPECT_TRUE(m.entry(ITEM_SHIELD).pending);
        EXPECT_TRUE(m.entry(ITEM_POWER_BRACELET).pending);
        EXPECT_FALSE(m.entry(ITEM_SWORD).pending);
        m.step(pad(false));
        for (int id : {ITEM_SHIELD, ITEM_POWER_BRACELET, ITEM_SWORD}) EXPECT_FALSE(m.entry(id).down) << id;
    }
}

TEST(ExtraInputStep, WithoutAControllerTheBindingsOnlyFollowTheSettings) {
    GameMachine m(AGES_EXTRA);
    give(m.ctx, AGES_EXTRA, ITEM_SWORD);
    bind(ITEM_SWORD, 7 /* Rod of Seasons: not an Ages item */, 4, 99);
    // Value-initialising leaves the first flag false, unlike pad(), so X's down bit is ignored and
    // bindings only take the settings.
    ExtraPadInput none{};
    none.down[0] = true;
    m.step(none);
    const ExtraButtonState* b = m.engine().bindings;
    EXPECT_EQ(b[0].item, ITEM_SWORD);
    // 7 is not usable in Ages and 99 is outside the table, so both bindings become 0; 4 is usable
    // in Ages and stays.
    EXPECT_EQ(b[1].item, 0);
    EXPECT_EQ(b[2].item, 4);
    EXPECT_EQ(b[3].item, 0);
    for (int i = 0; i < EXTRA_BUTTON_COUNT; ++i) {
        EXPECT_EQ(b[i].held + b[i].active + b[i].latched, 0) << i;
    }
    EXPECT_FALSE(m.entry(ITEM_SWORD).down);
}

TEST(ExtraInputStep, AnotherContextResetsTheEngineFirst) {
    GameMachine m(SEASONS_EXTRA);
    give(m.ctx, SEASONS_EXTRA, ITEM_SWORD);
    bind(ITEM_SWORD);
    m.step(pad(false));
    m.step(pad(true));
    m.engine().query = true;
    // GameMachine's constructor resets the shared engine, so this second machine takes it over.
    GameMachine other(SEASONS_EXTRA);
    give(other.ctx, SEASONS_EXTRA, ITEM_SWORD);
    m.engine().owner = m.ctx;  // the second machine's set-up reset the engine to itself
    m.engine().query = true;
    // A step for a context that is not the owner resets the engine to that context first, clearing
    // the query.
    extra_engine_step(m.engine(), other.ctx, pad(true));
    EXPECT_EQ(m.engine().owner, other.ctx);
    EXPECT_FALSE(m.engine().query);
    EXPECT_EQ(m.engine().bindings[0].latched, 1);  // X was down when the engine came to this machine
}

// --- Read and write hooks at their (pc, address) pairs -----------------------------------

// Every program address of both games' item code and its neighbours, and the
// game RAM the hooks read.
std::set<uint16_t> probe_pcs() {
    // Each two-entry pc pair of both tables with its neighbours one below and above, so a rule
    // that fires one address off is caught.
    std::set<uint16_t> pcs;
    for (const ExtraGameTable* g : BOTH_GAMES) {
        for (const uint16_t* pair : {g->b_item_read, g->button_read, g->throw_read, g->object_read, g->button_write})
            for (int i = 0; i < 2; ++i)
                for (int d = -1; d <= 1; ++d) pcs.insert(uint16_t(pair[i] + d));
        pcs.insert(g->entry_point);
        pcs.insert(g->item_routine);
    }
    return pcs;
}

std::set<uint16_t> probe_addresses() {
    // 0xC000 stands for unrelated RAM; 0xD203 and 0xD303 are slot button bytes at byte 3 of two
    // slot pages.
    std::set<uint16_t> addresses{0xC000, 0xD203, 0xD303};
    for (const ExtraGameTable* g : BOTH_GAMES)
        for (uint16_t a : {g->b_item, g->a_item, g->held, g->newly}) addresses.insert(a);
    return addresses;
}

// (pc, address) -> the value the hook answers there.
using Answers = std::map<std::pair<uint16_t, uint16_t>, uint8_t>;

// Maps every pc of the pair with every listed address to value; a later call for the same pair
// overwrites it.
void add(Answers& out, const uint16_t (&pcs)[2], std::initializer_list<uint16_t> addresses, uint8_t value) {
    for (uint16_t pc : pcs)
        for (uint16_t a : addresses) out[{pc, a}] = value;
}

// Runs the read hook at every probe (pc, address) with the machine state
// `prepare` sets up, and checks it answers exactly the `expected` pairs.
template <class Prepare>
void expect_read_rule(GameMachine& m, const Answers& expected, Prepare prepare) {
    for (uint16_t pc : probe_pcs()) {
        for (uint16_t address : probe_addresses()) {
            // prepare runs before every probe because a hooked read can change engine state, as
            // the throw read clears pending.
            prepare();
            m.ctx->pc = pc;
            // 0x5A is only a preset; the value is compared only when the hook answers.
            uint8_t value = 0x5A;
            const bool hooked = quarnel_independent_sword_read(m.ctx, address, &value);
            const auto it = expected.find({pc, address});
            EXPECT_EQ(hooked, it != expected.end()) << std::hex << "pc " << pc << " address " << address;
            if (hooked && it != expected.end())
                EXPECT_EQ(value, it->second) << std::hex << "pc " << pc << " address " << address;
        }
    }
}

class ExtraReadRules : public ::testing::TestWithParam<const ExtraGameTable*> {};

TEST_P(ExtraReadRules, ThrowFromTheFirstSlotOnAFreshPress) {
    const ExtraGameTable& g = *GetParam();
    GameMachine m(g);
    give(m.ctx, g, ITEM_BOMBS);
    bind(ITEM_BOMBS);
    m.step(pad(false));
    // The slot bytes live at 0xD000-0xDFFF, which the rules read in work-RAM bank 1.
    m.ctx->wram_bank = 1;
    ram(m.ctx, g.newly) = 0x40;
    // Each probe gets a fresh press: release then press, D on the first slot's page 0xD2, and the
    // slot in use with Bombs in state 3.
    auto prepare = [&] {
        m.step(pad(false));
        m.step(pad(true));
        m.ctx->d = 0xD2;
        ram(m.ctx, 0xD200) = 1;
        ram(m.ctx, 0xD201) = ITEM_BOMBS;
        ram(m.ctx, 0xD204) = 3;
    };
    Answers throw_read;
    // The answer is the stored 0x40 with bit 0 added: 0x40 | 0x01 = 0x41.
    add(throw_read, g.throw_read, {g.newly}, 0x41);
    expect_read_rule(m, throw_read, prepare);
    prepare();
    m.ctx->pc = g.throw_read[1];
    uint8_t value;
    ASSERT_TRUE(quarnel_independent_sword_read(m.ctx, g.newly, &value));
    // An answered throw read uses up the press: pending and fresh are both cleared.
    EXPECT_FALSE(m.entry(ITEM_BOMBS).pending);
    EXPECT_FALSE(m.entry(ITEM_BOMBS).fresh);
    EXPECT_FALSE(quarnel_independent_sword_read(m.ctx, g.newly, &value)) << "only once per press";
    // State 2, a slot not in use, or item 5 in the slot each stop the throw answer.
    for (auto spoil : std::initializer_list<std::pair<uint16_t, uint8_t>>{{0xD204, 2}, {0xD200, 0}, {0xD201, 5}}) {
        prepare();
        ram(m.ctx, spoil.first) = spoil.second;
        EXPECT_FALSE(quarnel_independent_sword_read(m.ctx, g.newly, &value)) << std::hex << spoil.first;
    }
    prepare();
    // D on page 0xD3 names the second slot, and the throw rule answers only for the first.
    m.ctx->d = 0xD3;
    EXPECT_FALSE(quarnel_independent_sword_read(m.ctx, g.newly, &value));
}

TEST_P(ExtraReadRules, TheEnginesCallSeesTheExtraItemAndItsButton) {
    const ExtraGameTable& g = *GetParam();
    GameMachine m(g);
    for (int item : {ITEM_SWORD, ITEM_SHIELD, ITEM_POWER_BRACELET}) {
        SCOPED_TRACE(item);
        Answers expected;
        // During the engine's own call the B-item read answers the extra item, and the button read
        // answers the query mask.
        add(expected, g.b_item_read, {g.b_item}, uint8_t(item));
        add(expected, g.button_read, {g.newly}, 0x20);
        // The Shield and Power Bracelet read the held byte in the routine, so for them the held
        // byte answers the mask too.
        if (item != ITEM_SWORD) add(expected, g.button_read, {g.held}, 0x20);
        expect_read_rule(m, expected, [&] {
            m.engine().query = true;
            m.engine().query_item = uint8_t(item);
            m.engine().query_mask = 0x20;
        });
    }
}

TEST_P(ExtraReadRules, AnExtraPressForTheEquippedItemGoesThroughItsButton) {
    const ExtraGameTable& g = *GetParam();
    GameMachine m(g);
    give(m.ctx, g, ITEM_SWORD);
    give(m.ctx, g, ITEM_SHIELD);
    bind(ITEM_SWORD, ITEM_SHIELD);
    m.step(pad(false));
    ram(m.ctx, g.newly) = 0x10;
    ram(m.ctx, g.held) = 0x30;
    struct Case {
        int item;  // in E
        uint8_t d, on_a, on_b;
        bool takes;
    };
    // The press is taken only when E's item sits on the button D selects: D=2 with it on B, D=1
    // with it on A; D=4 matches neither.
    const Case CASES[] = {
        {ITEM_SWORD, 2, 0, ITEM_SWORD, true},  {ITEM_SWORD, 1, ITEM_SWORD, 0, true},
        {ITEM_SWORD, 2, ITEM_SWORD, 0, false}, {ITEM_SWORD, 1, 0, ITEM_SWORD, false},
        {ITEM_SHIELD, 2, 0, ITEM_SHIELD, true}, {ITEM_SWORD, 4, ITEM_SWORD, ITEM_SWORD, false},
    };
    for (const Case& c : CASES) {
        SCOPED_TRACE(testing::Message() << "E " << c.item << " D " << int(c.d));
        Answers expected;
        if (c.takes) {
            // The real newly byte 0x10 is kept with D added, e.g. 2 | 0x10 = 0x12; the Shield's
            // held read gives 2 | 0x30 = 0x32.
            add(expected, g.button_read, {g.newly}, uint8_t(c.d | 0x10));
            if (c.item == ITEM_SHIELD) add(expected, g.button_read, {g.held}, uint8_t(c.d | 0x30));
        }
        auto prepare = [&] {
            m.step(pad(false, false));
            m.step(pad(true, true));
            m.engine().query = false;
            m.ctx->d = c.d;
            m.ctx->e = uint8_t(c.item);
            ram(m.ctx, g.a_item) = c.on_a;
            ram(m.ctx, g.b_item) = c.on_b;
            m.ctx->sp = 0xDF00;  // no return address to the entry point there: rule 4 stays quiet
        };
        expect_read_rule(m, expected, prepare);
        if (!c.takes) continue;
        prepare();
        m.ctx->pc = g.button_read[0];
        uint8_t value;
        ASSERT_TRUE(quarnel_independent_sword_read(m.ctx, g.newly, &value));
        // A taken press clears pending, so the engine does not start the item again.
        EXPECT_FALSE(m.entry(c.item).pending);
    }
    // A press that cannot start now (a GUI window takes input) is not taken.
    m.step(pad(false, false));
    m.step(pad(true, true));
    // An About window stands for a GUI window taking input; the press stays pending but is not
    // taken.
    g_menu.show_about = 1;
    m.ctx->d = 2;
    m.ctx->e = ITEM_SWORD;
    ram(m.ctx, g.b_item) = ITEM_SWORD;
    m.ctx->pc = g.button_read[1];
    uint8_t value;
    EXPECT_FALSE(quarnel_independent_sword_read(m.ctx, g.newly, &value));
}

TEST_P(ExtraReadRules, TheGamesBCallWithAWaitingPressMakesTheEngineEligible) {
    const ExtraGameTable& g = *GetParam();
    GameMachine m(g);
    give(m.ctx, g, ITEM_FEATHER, 1);
    bind(ITEM_FEATHER);
    m.step(pad(false));
    m.step(pad(true));
    // Stores the entry point little-endian at 0xDF00, as the return address the game's B call
    // would leave there.
    ram(m.ctx, 0xDF00) = uint8_t(g.entry_point & 0xFF);
    ram(m.ctx, 0xDF01) = uint8_t(g.entry_point >> 8);
    // Eligible only with D=2, sp pointing at the return address, and a press waiting; any one
    // changed clears it.
    const struct { uint8_t d; uint16_t sp; bool pending; bool eligible; } CASES[] = {
        {2, 0xDF00, true, true}, {1, 0xDF00, true, false}, {2, 0xDEFE, true, false}, {2, 0xDF00, false, false},
    };
    for (const auto& c : CASES) {
        for (uint16_t pc : probe_pcs()) {
            for (uint16_t address : probe_addresses()) {
                m.engine().eligible = false;
                m.engine().inputs[extra_input_index(g, ITEM_FEATHER)].pending = c.pending;
                m.ctx->d = c.d;
                m.ctx->sp = c.sp;
                m.ctx->pc = pc;
                uint8_t value;
                // This rule only marks the engine eligible; the read itself is never answered.
                EXPECT_FALSE(quarnel_independent_sword_read(m.ctx, address, &value));
                const bool point = address == g.b_item && (pc == g.b_item_read[0] || pc == g.b_item_read[1]);
                EXPECT_EQ(m.engine().eligible, point && c.eligible)
                    << std::hex << "pc " << pc << " address " << address << " d " << int(c.d) << " sp " << c.sp;
                // 0xDF02 is sp + 2, the stack once the B call has returned to the entry point.
                if (m.engine().eligible) EXPECT_EQ(m.engine().eligible_sp, 0xDF02);
            }
        }
    }
}

TEST_P(ExtraReadRules, AnItemObjectSeesItsVirtualButtonHeldWhileTheExtraButtonIs) {
    const ExtraGameTable& g = *GetParam();
    GameMachine m(g);
    give(m.ctx, g, ITEM_SWORD);
    bind(ITEM_SWORD);
    m.step(pad(false));
    ram(m.ctx, g.held) = 0x02;
    struct Case {
        bool x_down;
        uint8_t button, on_a, on_b;
        bool hooked;
        uint8_t value;
    };
    // The object reads the real held byte 0x02: a virtual button byte answers itself while X is
    // down and 0 once released; an A button byte with the Sword on A gives 0x02 | 0x01 = 0x03; a
    // mismatched real button, no bit, or two bits (0x0C) leave the read alone.
    const Case CASES[] = {
        {true, 0x04, 0, 0, true, 0x04},          {false, 0x04, 0, 0, true, 0x00},
        {true, 0x80, 0, 0, true, 0x80},          {true, 0x02, 0, ITEM_SWORD, true, 0x02},
        {true, 0x01, ITEM_SWORD, 0, true, 0x03}, {true, 0x01, 0, ITEM_SWORD, false, 0},
        {false, 0x02, 0, ITEM_SWORD, false, 0},  {true, 0x00, 0, 0, false, 0},
        {true, 0x0C, 0, 0, false, 0},
    };
    for (const Case& c : CASES) {
        SCOPED_TRACE(testing::Message() << "button " << int(c.button) << " x " << c.x_down);
        Answers expected;
        if (c.hooked) add(expected, g.object_read, {g.held}, c.value);
        expect_read_rule(m, expected, [&] {
            m.step(pad(c.x_down));
            m.ctx->wram_bank = 1;
            // D and H on the 0xD4 page with L=3 put HL on the slot's button byte at 0xD403.
            m.ctx->d = 0xD4;
            m.ctx->h = 0xD4;
            m.ctx->l = 0x03;
            ram(m.ctx, 0xD400) = 1;
            ram(m.ctx, 0xD401) = ITEM_SWORD;
            ram(m.ctx, 0xD403) = c.button;
            ram(m.ctx, g.a_item) = c.on_a;
            ram(m.ctx, g.b_item) = c.on_b;
        });
    }
    // The slot must be the one HL points into, in use, with a usable item, in bank 1.
    const struct { uint8_t d, l, in_use, item, bank; } SPOILED[] = {
        {0xD4, 0x04, 1, ITEM_SWORD, 1}, {0xD6, 0x03, 1, ITEM_SWORD, 1}, {0xD4, 0x03, 0, ITEM_SWORD, 1},
        {0xD4, 0x03, 1, 2, 1},           {0xD4, 0x03, 1, ITEM_SWORD, 2},
    };
    // X is pressed once before the loop, which never steps again, so each refusal comes from the
    // one spoiled field.
    m.step(pad(true));
    for (const auto& s : SPOILED) {
        m.ctx->wram_bank = s.bank;
        m.ctx->d = s.d;
        m.ctx->h = s.d;
        m.ctx->l = s.l;
        // ram() always writes the bank-1 copy of 0xD000-0xDFFF whatever wram_bank says, so the
        // bank-2 case keeps the slot bytes where bank 1 would see them.
        ram(m.ctx, 0xD400) = s.in_use;
        ram(m.ctx, 0xD401) = s.item;
        ram(m.ctx, 0xD403) = 0x04;
        m.ctx->pc = g.object_read[0];
        uint8_t value;
        EXPECT_FALSE(quarnel_independent_sword_read(m.ctx, g.held, &value)) << int(s.d) << " " << int(s.l);
    }
}

TEST_P(ExtraReadRules, NothingAnswersWhenTheEngineIsOffOrBelongsToAnotherMachine) {
    const ExtraGameTable& g = *GetParam();
    GameMachine m(g);
    auto prepare = [&] {
        m.engine().query = true;
        m.engine().query_item = ITEM_SWORD;
        m.engine().query_mask = 0x04;
    };
    // With the setting off no pair answers, even with an engine query set up.
    g_extra_items_enabled = 0;
    expect_read_rule(m, {}, prepare);
    g_extra_items_enabled = 1;
    // An engine owned by no machine answers nothing, setting on or not.
    m.engine().owner = nullptr;
    expect_read_rule(m, {}, prepare);
}

TEST_P(ExtraReadRules, TheWriteHookKeepsAVirtualButtonByte) {
    const ExtraGameTable& g = *GetParam();
    GameMachine m(g);
    m.ctx->wram_bank = 1;
    struct Case {
        uint16_t pc, address;
        uint8_t in_use, item, current, bank;
        uint8_t stored;
    };
    const uint16_t w0 = g.button_write[0], w1 = g.button_write[1];
    // At either write pc, byte 3 of an in-use slot with a usable item in bank 1 keeps its virtual
    // byte (0x04, 0x80) instead of the written 0x01; a non-virtual current byte, a free slot, item
    // 2, bank 3, a neighbouring pc, byte 4 or page 0xD6 all store 0x01.
    const Case CASES[] = {
        {w0, 0xD203, 1, ITEM_SWORD, 0x04, 1, 0x04}, {w1, 0xD503, 1, ITEM_SWORD, 0x80, 1, 0x80},
        {w1, 0xD303, 1, ITEM_SWORD, 0x02, 1, 0x01}, {w1, 0xD303, 0, ITEM_SWORD, 0x04, 1, 0x01},
        {w1, 0xD303, 1, 2, 0x04, 1, 0x01},          {w1, 0xD303, 1, ITEM_SWORD, 0x04, 3, 0x01},
        {uint16_t(w0 - 1), 0xD303, 1, ITEM_SWORD, 0x04, 1, 0x01},
        {uint16_t(w1 + 1), 0xD303, 1, ITEM_SWORD, 0x04, 1, 0x01},
        {w0, 0xD304, 1, ITEM_SWORD, 0x04, 1, 0x01}, {w0, 0xD603, 1, ITEM_SWORD, 0x04, 1, 0x01},
    };
    for (const Case& c : CASES) {
        // The slot page of the address, e.g. 0xD503 gives 0xD500, whose bytes 0, 1 and 3 the case
        // fills.
        const uint16_t base = uint16_t(c.address & 0xFF00);
        ram(m.ctx, base) = c.in_use;
        ram(m.ctx, uint16_t(base + 1)) = c.item;
        ram(m.ctx, uint16_t(base + 3)) = c.current;
        m.ctx->wram_bank = c.bank;
        m.ctx->pc = c.pc;
        EXPECT_EQ(quarnel_independent_sword_assignment(m.ctx, c.address, 0x01), c.stored)
            << std::hex << "pc " << c.pc << " address " << c.address;
    }
}

// Names each instance "Seasons" or "Ages" from the table it runs.
INSTANTIATE_TEST_SUITE_P(BothGames, ExtraReadRules, ::testing::ValuesIn(BOTH_GAMES),
                         [](const auto& info) { return std::string(game_name(*info.param)); });

}  // namespace
}  // namespace extra_test
