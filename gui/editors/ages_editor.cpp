/*
 * Supplies the Ages half of the shared item editor model: the item rows, the harp-tune reader and
 * rule, the Gale Seed tree check, and the GAME descriptor that bundles them with AGES_RAM.
 * read_draft and build only hand GAME, with those callbacks, to read_item_draft and
 * build_item_draft. harp_and_swimming edits the output image of a build step, comparing the
 * draft's ticks with the step's snapshot and live RAM.
 */
#include "gui/editors/ages_editor.h"

#include <bit>

#include "core/vexl.h"
#include "gui/games/ring_names.h"

namespace ages_editor {

// Rows with a non-zero level address carry one label per level from 0 up to their maximum, e.g.
// Sword has levels 0-3 and four labels; the Seed Satchel's address is AGES_RAM.satchel_level; the
// other rows list only "None".
const EditorItem items[ITEM_COUNT] = {
    {"Sword", 0x05, 0xC6B2, 3, {"None", "Wooden Sword", "Noble Sword", "Master Sword"}},
    {"Shield", 0x01, 0xC6AF, 3, {"None", "Wooden Shield", "Iron Shield", "Mirror Shield"}},
    {"Boomerang", 0x06, 0, 0, {"None"}},
    {"Seed Shooter", 0x0F, 0, 0, {"None"}},
    {"Roc's Feather", 0x17, 0, 0, {"None"}},
    {"Seed Satchel", 0x19, 0xC6B4, 3, {"None", "20 seeds", "50 seeds", "99 seeds"}},
    {"Harp of Ages", HARP_OF_AGES, 0, 0, {"None"}},
    {"Switch Hook", 0x0A, 0xC6B6, 2, {"None", "Switch Hook", "Long Hook"}},
    {"Power Bracelet", 0x16, 0xC6B8, 2, {"None", "Power Bracelet", "Power Glove"}},
    {"Shovel", 0x15, 0, 0, {"None"}},
    {"Bombs", 0x03, 0, 0, {"None"}},
    {"Bombchus", 0x0D, 0, 0, {"None"}},
    {"Biggoron's Sword", 0x0C, 0, 0, {"None"}},
    {"Flute (current companion)", 0x0E, 0, 0, {"None"}},
    {"Cane of Somaria", 0x04, 0, 0, {"None"}},
    {"Flippers", FLIPPERS, 0, 0, {"None"}},
    {"Potion", 0x2F, 0, 0, {"None"}},
    {"Mermaid Suit", MERMAID_SUIT, 0, 0, {"None"}},
};

namespace {

// The tunes are three consecutive treasure ids from TREASURE_TUNE_OF_ECHOES, and bit t of the
// power mask stands for tune t.
constexpr int TUNES = 3;

// Packs the held tune flags into a mask, bit t for treasure 0x25 + t; holding Echoes and Ages
// gives 0b101 = 5, and all three give 7, GAME's max_powers.
int32_t read_tunes(const uint8_t* image) {
    int32_t tunes = 0;
    for (int t = 0; t < TUNES; ++t) {
        if (treasure_held(AGES_RAM, image, uint8_t(TREASURE_TUNE_OF_ECHOES + t))) tunes |= 1 << t;
    }
    return tunes;
}

// Finds the tick by the id's row in the item table, so the id must be one of the items rows.
bool draft_owns(const ItemEditorGame& game, const ItemBuildStep& step, uint8_t id) {
    return step.owned[editor_item_row(game, id)];
}

// True only for a removal: the snapshot holds the treasure but the draft has unticked it.
bool removed(const ItemEditorGame& game, const ItemBuildStep& step, uint8_t id) {
    return treasure_held(step.ram, step.snapshot, id) && !draft_owns(game, step, id);
}

// The harp carries the tunes learnt and the one selected; then the swimming
// equipment, which the game needs in order while Link is in the water.
bool harp_and_swimming(const ItemEditorGame& game, const ItemBuildStep& step) {
    // A reference into the output image, so the assignments below change the built bytes directly.
    uint8_t& selected = wram0_at(step.out, RAM_HARP_TUNE);
    if (draft_owns(game, step, HARP_OF_AGES)) {
        // An owned harp with no tune ticked is refused before any tune flag is written.
        if (step.powers == 0)
            return editor_refuse(step.message, step.message_size,
                                 "Choose at least one harp tune before enabling the Harp of Ages.");
        // Each tune flag mirrors its bit of the mask, so unticked tunes are cleared as well as
        // ticked ones set.
        for (int t = 0; t < TUNES; ++t)
            set_treasure(step.ram, step.out, uint8_t(TREASURE_TUNE_OF_ECHOES + t), (step.powers >> t) & 1);
        // The current selection survives only if it names a tune 1-3 that stays learnt.
        const bool kept = selected >= 1 && selected <= TUNES && ((step.powers >> (selected - 1)) & 1);
        // Otherwise the lowest learnt tune is chosen: powers 0b110 gives countr_zero 1, so tune 2.
        if (!kept) selected = uint8_t(std::countr_zero(uint32_t(step.powers)) + 1);
    } else if (treasure_held(step.ram, step.snapshot, HARP_OF_AGES)) {
        for (int t = 0; t < TUNES; ++t) set_treasure(step.ram, step.out, uint8_t(TREASURE_TUNE_OF_ECHOES + t), false);
        selected = 0;
    }
    // The Mermaid Suit is accepted only with Flippers also ticked.
    if (draft_owns(game, step, MERMAID_SUIT) && !draft_owns(game, step, FLIPPERS))
        return editor_refuse(step.message, step.message_size, "Enable Flippers before enabling the Mermaid Suit.");
    // Swimming is judged from the live image, not the snapshot, so it reflects Link at build time.
    const bool swimming = wram0_at(step.live, RAM_SWIMMING) != 0 || (wram0_at(step.live, RAM_SWIM_STATE) & 0x40);
    // Only removals are refused in the water; adding swimming equipment there passes.
    if (swimming && (removed(game, step, FLIPPERS) || removed(game, step, MERMAID_SUIT)))
        return editor_refuse(step.message, step.message_size, "Leave the water before removing swimming equipment.");
    return true;
}

// Bit 4 of a tree's byte marks it visited.
bool tree_visited(const uint8_t* image, uint16_t tree) { return wram0_at(image, tree) & 0x10; }

} // namespace

// The first group counts when any of its three bytes has bit 4 set or GALE_TREE_BOTH_BITS has bits
// 7 and 4 together (mask 0x90); the second needs bit 4 in any of its six bytes; both groups must
// be met.
bool gale_destination_known(const uint8_t* image) {
    bool first = (wram0_at(image, GALE_TREE_BOTH_BITS) & 0x90) == 0x90;
    for (uint16_t tree : GALE_TREES_FIRST) first |= tree_visited(image, tree);
    bool second = false;
    for (uint16_t tree : GALE_TREES_SECOND) second |= tree_visited(image, tree);
    return first && second;
}

// The descriptor the shared model and window work from; max_powers 7 allows every combination of
// the three tune bits.
const ItemEditorGame GAME = {
    .ram = &AGES_RAM,
    .items = items,
    .item_count = ITEM_COUNT,
    .trade_names = ages_ui_trade_names,
    .rom_message = "This editor supports the verified USA Ages ROM only.",
    .power_item = HARP_OF_AGES,
    .max_powers = 7,
    .selection_message = "Invalid ring box or harp tune selection.",
    .read_powers = read_tunes,
    .power_rule = harp_and_swimming,
    .gale_destination_known = gale_destination_known,
    .gale_message = "Visit a Gale Seed warp tree in both eras before adding Gale Seeds. The original warp menu "
                    "needs a destination.",
};

std::string sha1(const uint8_t* data, size_t size) { return editor_sha1(data, size); }

bool supported_rom(const GBContext* ctx) { return oracle_rom_is(ctx, OracleGame::ages); }
const char* block_reason(const GBContext* ctx) { return editor_block_reason(AGES_RAM, ctx); }
// Reading and building go through the shared model, so Ages-specific behaviour lives only in
// GAME's callbacks.
void read_draft(const GBContext* ctx, Draft& draft) { read_item_draft(GAME, ctx, draft); }

bool build(const GBContext* ctx, const Draft& draft, uint8_t* out, char* message, size_t message_size) {
    return build_item_draft(GAME, ctx, draft, out, message, message_size);
}

int capacity(int ring_box_level) { return ring_box_capacity(ring_box_level); }

} // namespace ages_editor

const char* ages_ui_level_label(int row, int level) { return editor_item_level_label(ages_editor::GAME, row, level); }

// Thirteen entries, "None" first, in the order the draft's trade_item counts.
const char* const ages_ui_trade_names[TRADE_CHOICES] = {
    "None", "Poe Clock", "Stationery", "Stink Bag", "Tasty Meat", "Doggie Mask", "Dumbbell",
    "Cheesy Mustache", "Funny Joke", "Touching Book", "Magic Oar", "Sea Ukulele", "Broken Sword",
};

// A reference to editor_ring_names, so both games show one array.
const char* const (&ages_ui_ring_names)[RING_COUNT] = editor_ring_names;
