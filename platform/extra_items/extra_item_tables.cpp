// The two games' columns, read from the USA images of Oracle of Seasons and
// Oracle of Ages.
#include "platform/extra_items/extra_item_tables.h"

#include <cstring>

#include "core/vexl.h"

// Fields follow ExtraGameTable's order. The level and gate counts, 7 and 9, must equal the entries
// written out, because the lookups loop over exactly that many and the unlisted slots are zero.
const ExtraGameTable SEASONS_EXTRA = {
    OracleGame::seasons,
    0x42E871EA,
    30,
    {{5, 0x04}, {23, 0x08}, {6, 0x10}, {1, 0x20}, {22, 0x40}, {3, 0x80}, {21, 0x04}, {25, 0x08},
     {19, 0x10}, {13, 0x20}, {12, 0x40}, {30, 0x80}, {7, 0x04}, {8, 0x08}, {14, 0x10}},
    0xFF98,
    0,
    "Z11216-0",
    0xC692,
    {{ITEM_SHIELD, 0xC6A9, 1, 3},
     {ITEM_SWORD, 0xC6AC, 1, 3},
     {ITEM_BOOMERANG, 0xC6B1, 1, 2},
     {ITEM_FLUTE, 0xC6AF, 0, 3},
     {ITEM_SLINGSHOT, 0xC6B3, 1, 2},
     {ITEM_FEATHER, 0xC6B4, 1, 2},
     {ITEM_SEED_SATCHEL, 0xC6AE, 1, 3}},
    7,
    {{0xC2EE, 0xFF, 2},
     {0xC2EF, 0xFF, 1},
     {0xCBCB, 0xFF, 0},
     {0xCBA0, 0xFF, 0},
     {0xCC02, 0xFF, 0},
     {0xCC67, 0xFF, 0},
     {0xCC6A, 0xFF, 0},
     {0xCD00, 0x7F, 1},
     {0xCD04, 0xFF, 2}},
    9,
    0xC680, 0xC681, 0xCC45, 0xCC46,
    0x48C1, 0x48F3, 0x80,
    {0x48F6, 0x48F7}, {0x491E, 0x491F}, {0x5052, 0x5055}, {0x53EB, 0x53EE}, {0x485D, 0x485E},
};

// Same layout as Seasons with six level bytes. Button bits repeat across entries (0x04 for items
// 5, 21 and 17 here), so a bit alone does not name an item.
const ExtraGameTable AGES_EXTRA = {
    OracleGame::ages,
    0x02E2F47A,
    25,
    {{5, 0x04}, {23, 0x08}, {6, 0x10}, {1, 0x20}, {22, 0x40}, {3, 0x80}, {21, 0x04}, {25, 0x08},
     {15, 0x10}, {13, 0x20}, {12, 0x40}, {4, 0x80}, {17, 0x04}, {10, 0x08}, {14, 0x10}},
    0xFF9A,
    1,
    "Z21216-0",
    0xC69A,
    {{ITEM_SHIELD, 0xC6AF, 1, 3},
     {ITEM_SWORD, 0xC6B2, 1, 3},
     {ITEM_SWITCH_HOOK, 0xC6B6, 1, 2},
     {ITEM_FLUTE, 0xC6B5, 0, 3},
     {ITEM_POWER_BRACELET, 0xC6B8, 1, 2},
     {ITEM_SEED_SATCHEL, 0xC6B4, 1, 3}},
    6,
    {{0xC2EE, 0xFF, 2},
     {0xC2EF, 0xFF, 1},
     {0xCBCB, 0xFF, 0},
     {0xCBA0, 0xFF, 0},
     {0xCC02, 0xFF, 0},
     {0xCC4B, 0xFF, 0},
     {0xCC4F, 0xFF, 0},
     {0xCD00, 0x7F, 1},
     {0xCD04, 0xFF, 2}},
    9,
    0xC688, 0xC689, 0xCC29, 0xCC2A,
    0x4922, 0x4954, 0x88,
    {0x4957, 0x4958}, {0x4979, 0x497A}, {0x520A, 0x520D}, {0x5499, 0x549C}, {0x48AB, 0x48AC},
};

namespace {

struct ItemNames {
    uint8_t id;
    const char* seasons;
    const char* ages;
};

// The names the item editors list; null where the game has no usable item.
constexpr ItemNames ITEM_NAMES[] = {
    {1, "Shield", "Shield"},
    {3, "Bombs", "Bombs"},
    {4, nullptr, "Cane of Somaria"},
    {5, "Sword", "Sword"},
    {6, "Boomerang", "Boomerang"},
    {7, "Rod of Seasons", nullptr},
    {8, "Magnetic Gloves", nullptr},
    {10, nullptr, "Switch Hook"},
    {12, "Biggoron's Sword", "Biggoron's Sword"},
    {13, "Bombchus", "Bombchus"},
    {14, "Flute (current companion)", "Flute (current companion)"},
    {15, nullptr, "Seed Shooter"},
    {17, nullptr, "Harp of Ages"},
    {19, "Slingshot", nullptr},
    {21, "Shovel", "Shovel"},
    {22, "Power Bracelet", "Power Bracelet"},
    {23, "Feather / Roc's Cape", "Roc's Feather"},
    {25, "Seed Satchel", "Seed Satchel"},
    {30, "Fool's Ore", nullptr},
};

}  // namespace

// Checking largest_id before the shift rejects ids beyond the game's range without reading the
// mask; e.g. id 30 fails in Ages (largest 25), while in Seasons it reads bit 30.
bool extra_usable(const ExtraGameTable& game, int id) {
    return id > 0 && id <= game.largest_id && (game.usable_mask >> id & 1u) != 0;
}

// 0xC000-0xCFFF map to wram[0..0xFFF] and 0xD000-0xDFFF to wram[0x1000..], so 0xD201 reads
// wram[0x1201]; 0xFF80-0xFFFE map to hram. Any other address, including 0xFFFF, gives 0xFF.
uint8_t extra_ram(const GBContext* ctx, uint16_t address) {
    if (!ctx) return 0xFF;
    if (address >= 0xC000 && address < 0xD000) return ctx->wram ? ctx->wram[address - 0xC000] : 0xFF;
    if (address >= 0xD000 && address < 0xE000) return ctx->wram ? ctx->wram[0x1000 + (address - 0xD000)] : 0xFF;
    if (address >= 0xFF80 && address < 0xFFFF) return ctx->hram ? ctx->hram[address - 0xFF80] : 0xFF;
    return 0xFF;
}

// All three must hold: the high-RAM file state is at most 2, the slot byte equals the game's
// value, and the marker bytes match. memcmp compares exactly eight bytes, so the marker's
// terminator plays no part.
bool extra_file_loaded(const GBContext* ctx, const ExtraGameTable& game) {
    if (!ctx || !ctx->wram || !ctx->hram) return false;
    if (extra_ram(ctx, game.file_state_hram) > 2) return false;
    if (extra_ram(ctx, FILE_SLOT_ADDRESS) != game.file_slot_value) return false;
    return std::memcmp(ctx->wram + (FILE_MARKER_ADDRESS - 0xC000), game.file_marker, FILE_MARKER_SIZE) == 0;
}

// The first level entry for the id wins; 0 means none.
uint16_t extra_level_address(const ExtraGameTable& game, int id) {
    for (int i = 0; i < game.level_count; ++i)
        if (game.levels[i].item == id) return game.levels[i].address;
    return 0;
}

bool extra_owned(const GBContext* ctx, const ExtraGameTable& game, int id) {
    if (!extra_usable(game, id) || !extra_file_loaded(ctx, game)) return false;
    // Owned bit is bit id % 8 of byte owned_bits + id / 8; e.g. item 22 reads bit 6 of owned_bits
    // + 2.
    if ((extra_ram(ctx, uint16_t(game.owned_bits + id / 8)) >> (id % 8) & 1) == 0) return false;
    // Only the first level entry for the id decides, with an inclusive range; an item with no
    // entry counts as owned on its bit alone.
    for (int i = 0; i < game.level_count; ++i) {
        const ItemLevelByte& level = game.levels[i];
        if (level.item != id) continue;
        const uint8_t value = extra_ram(ctx, level.address);
        return value >= level.lowest && value <= level.highest;
    }
    return true;
}

bool extra_gameplay_ready(const GBContext* ctx, const ExtraGameTable& game) {
    if (!ctx || !ctx->wram) return false;
    // Each gate byte ANDed with its mask must equal its value; e.g. the 0xCD00 entry with mask
    // 0x7F passes when its low seven bits equal 1, whatever bit 7 holds.
    for (int i = 0; i < game.gate_count; ++i) {
        const RamCondition& c = game.gate[i];
        if ((extra_ram(ctx, c.address) & c.mask) != c.value) return false;
    }
    return true;
}

// Linear search; returns -1 for any id absent from inputs, such as 0.
int extra_input_index(const ExtraGameTable& game, int id) {
    for (int i = 0; i < EXTRA_INPUT_COUNT; ++i)
        if (game.inputs[i].item == id) return i;
    return -1;
}

// Usability is checked first; then the Ages column is used for Ages and the Seasons column for any
// other game, and a null there gives null.
const char* extra_item_name(const ExtraGameTable& game, int id) {
    if (!extra_usable(game, id)) return nullptr;
    for (const ItemNames& n : ITEM_NAMES)
        if (n.id == id) return game.game == OracleGame::ages ? n.ages : n.seasons;
    return nullptr;
}
