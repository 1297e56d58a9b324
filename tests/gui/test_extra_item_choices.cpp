// The Controller Settings item choosers: only "None" without a game file,
// the owned items named by level and sorted, and a stored item the file does
// not own found nowhere (shown as unavailable).
#include "gui/controller_settings/extra_item_choices.h"
#include "tests/extra_items/extra_item_fixture.h"

#include <string>
#include <vector>

namespace extra_test {
namespace {

// Runs extra_item_choices on a local ItemChoices and copies only the first count names, in list
// order, so comparisons ignore unused slots.
std::vector<std::string> names(const GBContext* ctx) {
    ItemChoices choices;
    extra_item_choices(ctx, &choices);
    std::vector<std::string> out;
    for (int i = 0; i < choices.count; ++i) out.push_back(choices.entries[i].name);
    return out;
}

using Names = std::vector<std::string>;

TEST(ExtraItemChoices, OnlyNoneWithoutAGameFile) {
    EXPECT_EQ(names(nullptr), Names{"None"});
    TestMachine plain(make_rom());
    EXPECT_EQ(names(plain.ctx), Names{"None"});
    // A Seasons machine that owns a sword still gives only None after the write below, so owning
    // items is not enough to fill the list.
    GameMachine m(SEASONS_EXTRA);
    give(m.ctx, SEASONS_EXTRA, ITEM_SWORD);
    ram(m.ctx, FILE_MARKER_ADDRESS + 3) = '9';  // no file loaded yet
    EXPECT_EQ(names(m.ctx), Names{"None"});
    ItemChoices choices;
    extra_item_choices(m.ctx, &choices);
    EXPECT_EQ(choices.entries[0].id, 0);
    // A stored id with no entry yields -1 rather than falling back to the None entry at index 0.
    EXPECT_EQ(extra_item_choice_index(choices, 5), -1) << "a stored sword shows as unavailable";
    EXPECT_STREQ(UNAVAILABLE_ITEM_TEXT, "Unavailable in current file");
}

TEST(ExtraItemChoices, SeasonsItemsSortedByName) {
    GameMachine m(SEASONS_EXTRA);
    for (int id : {21, 7, 3}) give(m.ctx, SEASONS_EXTRA, id);
    // The items are given as 21, 7, 3 but listed by name after a leading None, so neither the id
    // nor the order of giving sets the order.
    EXPECT_EQ(names(m.ctx), (Names{"None", "Bombs", "Rod of Seasons", "Shovel"}));
    ItemChoices choices;
    extra_item_choices(m.ctx, &choices);
    // Traced from the list: id 7 is Rod of Seasons at index 2 and id 21 is Shovel at index 3.
    EXPECT_EQ(choices.entries[2].id, 7);
    EXPECT_EQ(extra_item_choice_index(choices, 21), 3);
    // ITEM_SWORD was never given here, so it has no index.
    EXPECT_EQ(extra_item_choice_index(choices, ITEM_SWORD), -1);
}

TEST(ExtraItemChoices, NamesFollowTheLevel) {
    struct Case {
        const ExtraGameTable* game;
        int id;
        uint8_t level;
        const char* name;
    };
    // Level 0 rows cover items whose name has no level form; Ages ITEM_FLUTE at level 3 still
    // reads Flute, so not every item changes name with level.
    const Case CASES[] = {
        {&SEASONS_EXTRA, ITEM_SWORD, 1, "Wooden Sword"},    {&SEASONS_EXTRA, ITEM_SWORD, 2, "Noble Sword"},
        {&SEASONS_EXTRA, ITEM_SWORD, 3, "Master Sword"},    {&SEASONS_EXTRA, ITEM_SHIELD, 3, "Mirror Shield"},
        {&SEASONS_EXTRA, ITEM_BOOMERANG, 2, "Magical Boomerang"}, {&SEASONS_EXTRA, ITEM_FEATHER, 2, "Roc's Cape"},
        {&SEASONS_EXTRA, ITEM_SLINGSHOT, 2, "Hyper Slingshot"}, {&SEASONS_EXTRA, ITEM_FLUTE, 0, "Flute"},
        {&SEASONS_EXTRA, 30, 0, "Fool's Ore"},              {&AGES_EXTRA, ITEM_POWER_BRACELET, 2, "Power Glove"},
        {&AGES_EXTRA, ITEM_POWER_BRACELET, 1, "Power Bracelet"}, {&AGES_EXTRA, ITEM_SWITCH_HOOK, 2, "Long Hook"},
        {&AGES_EXTRA, ITEM_SWITCH_HOOK, 1, "Switch Hook"},  {&AGES_EXTRA, ITEM_SWORD, 2, "Noble Sword"},
        {&AGES_EXTRA, ITEM_SHIELD, 1, "Wooden Shield"},     {&AGES_EXTRA, ITEM_FLUTE, 3, "Flute"},
        {&AGES_EXTRA, ITEM_FEATHER, 0, "Roc's Feather"},    {&AGES_EXTRA, 4, 0, "Cane of Somaria"},
        {&AGES_EXTRA, 17, 0, "Harp of Ages"},
    };
    for (const Case& c : CASES) {
        GameMachine m(*c.game);
        give(m.ctx, *c.game, c.id, c.level);
        // Each case uses a fresh machine, so exactly one item is owned and the list holds only
        // None and its name.
        EXPECT_EQ(names(m.ctx), (Names{"None", c.name})) << game_name(*c.game) << " id " << c.id;
    }
}

TEST(ExtraItemChoices, EveryItemOfAGameFitsTheList) {
    for (const ExtraGameTable* game : BOTH_GAMES) {
        GameMachine m(*game);
        for (const ItemInput& input : game->inputs) give(m.ctx, *game, input.item, 1);
        ItemChoices choices;
        extra_item_choices(m.ctx, &choices);
        // Owning every input of a game must fill the list exactly to ITEM_CHOICES_MAX.
        EXPECT_EQ(choices.count, ITEM_CHOICES_MAX) << game_name(*game);
        // Starts at 2 so None at index 0 stays out of the ordering; EXPECT_LT also fails on equal
        // neighbours, so names must be distinct.
        for (int i = 2; i < choices.count; ++i)
            EXPECT_LT(std::string(choices.entries[i - 1].name), std::string(choices.entries[i].name));
    }
}

}  // namespace
}  // namespace extra_test
