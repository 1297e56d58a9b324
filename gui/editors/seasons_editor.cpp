/*
 * Describes the Seasons item editor to the shared item editor model and forwards the editor's
 * entry points to the shared routines. GAME ties the item table, trade names, the Rod of Seasons
 * power reader, the rod rule and the Gale-tree check together. read_draft and build pass GAME to
 * read_item_draft and build_item_draft, which reach the rod through read_powers and power_rule.
 */
#include "gui/editors/seasons_editor.h"

#include "core/vexl.h"

namespace seasons_editor {

// Each row is a name, a treasure id, a level address, the highest level and the level names. Rows
// with address 0 and highest level 0 have no levels, only the "None" label. The Rod row's id
// matches ROD_OF_SEASONS.
const EditorItem items[ITEM_COUNT] = {
    {"Sword", 0x05, 0xC6AC, 3, {"None", "Wooden Sword", "Noble Sword", "Master Sword"}},
    {"Shield", 0x01, 0xC6A9, 3, {"None", "Wooden Shield", "Iron Shield", "Mirror Shield"}},
    {"Boomerang", 0x06, 0xC6B1, 2, {"None", "Boomerang", "Magical Boomerang"}},
    {"Slingshot", 0x13, 0xC6B3, 2, {"None", "Slingshot", "Hyper Slingshot"}},
    {"Feather / Roc's Cape", 0x17, 0xC6B4, 2, {"None", "Roc's Feather", "Roc's Cape"}},
    {"Seed Satchel", 0x19, 0xC6AE, 3, {"None", "20 seeds", "50 seeds", "99 seeds"}},
    {"Rod of Seasons", 0x07, 0, 0, {"None"}},
    {"Magnetic Gloves", 0x08, 0, 0, {"None"}},
    {"Power Bracelet", 0x16, 0, 0, {"None"}},
    {"Shovel", 0x15, 0, 0, {"None"}},
    {"Bombs", 0x03, 0, 0, {"None"}},
    {"Bombchus", 0x0D, 0, 0, {"None"}},
    {"Biggoron's Sword", 0x0C, 0, 0, {"None"}},
    {"Flute (current companion)", 0x0E, 0, 0, {"None"}},
    {"Fool's Ore", 0x1E, 0, 0, {"None"}},
    {"Flippers", 0x2E, 0, 0, {"None"}},
    {"Potion", 0x2F, 0, 0, {"None"}},
};

namespace {

constexpr uint8_t ROD_OF_SEASONS = 0x07;
// Bit 7 of the rod byte, set whenever the built image holds the rod.
constexpr uint8_t ROD_HELD = 0x80;
// Bits 4-6, carried over unchanged; bits 0-3 are replaced by the draft's seasons.
constexpr uint8_t ROD_KEPT_BITS = 0x70;

// Masking to the low four bits keeps the result within 0..15, the range max_powers allows.
int32_t read_seasons(const uint8_t* image) { return wram0_at(image, RAM_ROD_SEASONS) & 0x0F; }

// The rod's byte carries the chosen seasons and the rod itself; dropping the
// rod clears it.
bool rod_of_seasons(const ItemEditorGame& game, const ItemBuildStep& step) {
    // A reference into the image being built, so the assignments below change the output.
    uint8_t& rod = wram0_at(step.out, RAM_ROD_SEASONS);
    if (treasure_held(step.ram, step.out, ROD_OF_SEASONS)) {
        // Example: a rod byte of 0xF3 with powers 0x05 gives (0xF3 & 0x70) | 0x05 | 0x80 = 0xF5.
        rod = uint8_t((rod & ROD_KEPT_BITS) | step.powers | ROD_HELD);
    } else if (treasure_held(step.ram, step.snapshot, ROD_OF_SEASONS)) {
        // Reached only when the game held the rod and the draft drops it. When neither holds the
        // rod, the byte is left as it was.
        rod = 0;
    }
    // This rule never rejects a draft.
    return true;
}

// True as soon as any of the six tree bytes has bit 4 set.
bool gale_tree_visited(const uint8_t* image) {
    for (uint16_t tree : GALE_TREES) {
        if (wram0_at(image, tree) & 0x10) return true;
    }
    return false;
}

} // namespace

const ItemEditorGame GAME = {
    .ram = &SEASONS_RAM,
    .items = items,
    .item_count = ITEM_COUNT,
    .trade_names = editor_trade_names,
    .rom_message = "This first editor supports the verified USA Seasons ROM only.",
    .power_item = ROD_OF_SEASONS,
    .max_powers = 15,
    .selection_message = "Invalid ring box or season selection.",
    .read_powers = read_seasons,
    .power_rule = rod_of_seasons,
    .gale_destination_known = gale_tree_visited,
    .gale_message = "Visit a Gale Seed warp tree before adding Gale Seeds. The original warp menu needs a destination.",
};

std::string sha1(const uint8_t* data, size_t size) { return editor_sha1(data, size); }

// This also passes for any 1 MiB image while a Seasons override is set.
bool supported_rom(const GBContext* ctx) { return oracle_rom_is(ctx, OracleGame::seasons); }
const char* block_reason(const GBContext* ctx) { return editor_block_reason(SEASONS_RAM, ctx); }
void read_draft(const GBContext* ctx, Draft& draft) { read_item_draft(GAME, ctx, draft); }

bool build(const GBContext* ctx, const Draft& draft, uint8_t* out, char* message, size_t message_size) {
    return build_item_draft(GAME, ctx, draft, out, message, message_size);
}

int capacity(int ring_box_level) { return ring_box_capacity(ring_box_level); }

} // namespace seasons_editor

const char* editor_level_label(int row, int level) {
    return editor_item_level_label(seasons_editor::GAME, row, level);
}

const char* const editor_trade_names[TRADE_CHOICES] = {
    "None", "Cuccodex", "Lon Lon Egg", "Ghastly Doll", "Iron Pot", "Lava Soup", "Goron Vase",
    "Fish", "Megaphone", "Mushroom", "Wooden Bird", "Engine Grease", "Phonograph",
};
