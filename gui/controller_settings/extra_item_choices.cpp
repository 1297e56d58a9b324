// The item choosers' lists, built from the extra-item tables' ownership rule
// and the games' level bytes.
#include "gui/controller_settings/extra_item_choices.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/extra_items/extra_item_tables.h"

// Shown by the item choosers as the preview when the stored item id is not in the list built for
// the running file.
const char UNAVAILABLE_ITEM_TEXT[] = "Unavailable in current file";

namespace {

// Item ids that only the Seasons names below need; the other ITEM_ ids come from the included
// tables.
constexpr int ITEM_ROD_OF_SEASONS = 7;
constexpr int ITEM_MAGNETIC_GLOVES = 8;
constexpr int ITEM_BIGGORON_SWORD = 12;
constexpr int ITEM_BOMBCHUS = 13;
constexpr int ITEM_SHOVEL = 21;
constexpr int ITEM_FOOLS_ORE = 30;

const char* const SWORD_NAMES[] = {"Wooden Sword", "Noble Sword", "Master Sword"};
const char* const SHIELD_NAMES[] = {"Wooden Shield", "Iron Shield", "Mirror Shield"};
const char* const BOOMERANG_NAMES[] = {"Boomerang", "Magical Boomerang"};
const char* const FEATHER_NAMES[] = {"Roc's Feather", "Roc's Cape"};

// names[level - 1]; the lowest level's name for a level out of range.
template <size_t N>
const char* by_level(const char* const (&names)[N], int level) {
    // Level 0 (no level address) and any stray RAM value fall back to names[0]: level 3 gives
    // "Mirror Shield", while level 0 or 4 gives "Wooden Shield".
    return level >= 1 && level <= int(N) ? names[level - 1] : names[0];
}

// Fixed or level-dependent Seasons names; any other id takes the table's own name, and if that is
// null append writes "?".
const char* seasons_name(int id, int level) {
    switch (id) {
    case ITEM_FLUTE: return "Flute";
    case ITEM_ROD_OF_SEASONS: return "Rod of Seasons";
    case ITEM_MAGNETIC_GLOVES: return "Magnetic Gloves";
    case ITEM_FOOLS_ORE: return "Fool's Ore";
    case ITEM_BIGGORON_SWORD: return "Biggoron's Sword";
    case ITEM_BOMBCHUS: return "Bombchus";
    // Only level 2 upgrades the name; level 0, 1 or any other value keeps "Slingshot".
    case ITEM_SLINGSHOT: return level == 2 ? "Hyper Slingshot" : "Slingshot";
    case ITEM_SEED_SATCHEL: return "Seed Satchel";
    case ITEM_SHOVEL: return "Shovel";
    case ITEM_BOMBS: return "Bombs";
    case ITEM_POWER_BRACELET: return "Power Bracelet";
    case ITEM_SHIELD: return by_level(SHIELD_NAMES, level);
    case ITEM_SWORD: return by_level(SWORD_NAMES, level);
    case ITEM_FEATHER: return by_level(FEATHER_NAMES, level);
    case ITEM_BOOMERANG: return by_level(BOOMERANG_NAMES, level);
    default: return extra_item_name(SEASONS_EXTRA, id);
    }
}

// Fewer Ages items need their own names; the rest come from the Ages table.
const char* ages_name(int id, int level) {
    switch (id) {
    case ITEM_SWORD: return by_level(SWORD_NAMES, level);
    case ITEM_SHIELD: return by_level(SHIELD_NAMES, level);
    case ITEM_POWER_BRACELET: return level == 2 ? "Power Glove" : "Power Bracelet";
    case ITEM_SWITCH_HOOK: return level == 2 ? "Long Hook" : "Switch Hook";
    case ITEM_FLUTE: return "Flute";
    default: return extra_item_name(AGES_EXTRA, id);
    }
}

// Entries past ITEM_CHOICES_MAX are dropped without notice, and snprintf cuts a name to 31
// characters and always terminates it.
void append(ItemChoices* out, int id, const char* name) {
    if (out->count >= ITEM_CHOICES_MAX) return;
    ItemChoice& entry = out->entries[out->count++];
    entry.id = id;
    std::snprintf(entry.name, sizeof entry.name, "%s", name ? name : "?");
}

}  // namespace

// Rebuilt from nothing on each call, so the list follows the loaded file as items are gained or
// lost.
void extra_item_choices(const GBContext* ctx, ItemChoices* out) {
    out->count = 0;
    append(out, 0, "None");
    const ExtraGameTable* game = oracle_rom_is(ctx, OracleGame::seasons) ? &SEASONS_EXTRA
                                 : oracle_rom_is(ctx, OracleGame::ages)  ? &AGES_EXTRA
                                                                         : nullptr;
    // With no recognised game or no file loaded, only "None" remains.
    if (!game || !extra_file_loaded(ctx, *game)) return;
    for (int id = 1; id <= game->largest_id; ++id) {
        if (!extra_owned(ctx, *game, id)) continue;
        // A level address of 0 means the item has no level, and level 0 then picks the base name
        // through by_level's fallback.
        const uint16_t level_at = extra_level_address(*game, id);
        const int level = level_at ? extra_ram(ctx, level_at) : 0;
        append(out, id, game == &AGES_EXTRA ? ages_name(id, level) : seasons_name(id, level));
    }
    // The sort starts at entry 1 so "None" stays first; with fewer than two items there is nothing
    // to order.
    if (out->count >= 3)
        std::sort(out->entries + 1, out->entries + out->count,
                  [](const ItemChoice& a, const ItemChoice& b) { return std::strcmp(a.name, b.name) < 0; });
}

int extra_item_choice_index(const ItemChoices& choices, int id) {
    for (int i = 0; i < choices.count; ++i)
        if (choices.entries[i].id == id) return i;
    return -1;
}
