/*
 * Implements the shared item-editor model. It holds small lookups over a work-RAM image (ring
 * states, capacities, item rows, level labels), the Apply write with its restore point, and the
 * three build steps that turn a checked draft into a new image. build_item_draft runs build_items,
 * the game's power rule, build_amounts and build_rings in that order on one output buffer, which
 * starts as a copy of live RAM. Each step compares the draft with its snapshot, so only fields
 * that differ from the reading are rewritten. Each step refuses through refuse with a message, and
 * the partly built buffer is then discarded.
 */
#include "gui/editors/item_editor_model.h"
#include "gui/editors/item_editor_rules.h"

#include "core/sha1.h"
#include "platform/snapshot/snapshot_slots.h"

namespace {

// Indexed by ring-box level 0-3 through ring_box_capacity, which guards the index: level 2 gives 3
// slots and level 7 gives 0.
constexpr int RING_BOX_CAPACITY[4] = {0, 1, 3, 5};
// Indexed by satchel level through seed_capacity: level 2 caps each seed type at 50.
constexpr int SEED_CAPACITY[4] = {0, 20, 50, 99};
// Marks a free entry in the unappraised ring list and an empty ring-box slot in the output.
constexpr uint8_t EMPTY_ENTRY = 0xFF;
constexpr uint8_t NEW_RING_ENTRY = 0x40;  // added to the id of a ring the editor lists
// New items go to the 16 storage slots first, then to the two button slots.
constexpr int INVENTORY_ORDER[INVENTORY_SIZE] = {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 0, 1};
constexpr uint8_t FIRST_STOCK = 0x10;      // BCD 10 bombs, bomb capacity or bombchus
// Read as BCD this is 20, the Ember seed count a newly owned satchel starts with, matching
// PROPOSED_EMBER_SEEDS in the rules.
constexpr uint8_t FIRST_EMBER_SEEDS = 0x20;

// The low six bits of an entry hold the ring id, so an entry written as NEW_RING_ENTRY + id still
// matches id. Empty entries are skipped first because EMPTY_ENTRY & 0x3F would otherwise match
// ring 63.
bool in_ring_list(const uint8_t* image, int id) {
    for (int i = 0; i < RING_LIST_SIZE; ++i) {
        const uint8_t entry = wram0_at(image, uint16_t(RAM_RING_LIST + i));
        if (entry != EMPTY_ENTRY && (entry & 0x3F) == id) return true;
    }
    return false;
}

// Collected rings are one bit each, eight to a byte: ring 13 is bit 5 of the byte at
// RAM_RINGS_COLLECTED + 1.
bool ring_collected(const uint8_t* image, int id) {
    return (wram0_at(image, uint16_t(RAM_RINGS_COLLECTED + id / 8)) >> (id % 8)) & 1;
}

// Fills only counters that are zero, so ammo the file already has is kept. For bombs, the capacity
// becomes 10 if none is set, and then the count is set equal to that capacity.
void starting_stock(const OracleGameRam& ram, uint8_t* out, uint8_t id) {
    switch (id) {
    case ITEM_BOMBS:
        if (wram0_at(out, ram.bomb_capacity) == 0) wram0_at(out, ram.bomb_capacity) = FIRST_STOCK;
        if (wram0_at(out, ram.bombs) == 0) wram0_at(out, ram.bombs) = wram0_at(out, ram.bomb_capacity);
        break;
    case ITEM_BOMBCHUS:
        if (wram0_at(out, ram.bombchus) == 0) wram0_at(out, ram.bombchus) = FIRST_STOCK;
        break;
    case ITEM_SEED_SATCHEL:
        // Owning the satchel also marks Ember seeds as obtained before their count is filled.
        set_treasure(ram, out, TREASURE_EMBER_SEEDS, true);
        if (wram0_at(out, ram.seeds) == 0) wram0_at(out, ram.seeds) = FIRST_EMBER_SEEDS;
        break;
    default:
        break;
    }
}

// Puts `id` into the inventory unless it is there; false when it is full.
bool store_item(const OracleGameRam& ram, uint8_t* out, uint8_t id) {
    uint8_t* inventory = &wram0_at(out, ram.inventory);
    // An id already present counts as success, so storing an owned item again never duplicates it.
    if (std::find(inventory, inventory + INVENTORY_SIZE, id) != inventory + INVENTORY_SIZE) return true;
    // Zero marks a free slot. If slots 2 and 3 are taken, the item lands in slot 4, and slots 0
    // and 1 are used only when all sixteen others are full.
    for (int slot : INVENTORY_ORDER) {
        if (inventory[slot] == 0) {
            inventory[slot] = id;
            return true;
        }
    }
    return false;
}

// Two BCD bytes with the low byte first: bytes 0x45 and 0x02 give 2*100 + 45 = 245.
int snapshot_rupees(const OracleGameRam& ram, const uint8_t* image) {
    return from_bcd(wram0_at(image, uint16_t(ram.rupees + 1))) * 100 + from_bcd(wram0_at(image, ram.rupees));
}

} // namespace

// Negative or larger levels give 0 instead of reading past the tables.
int ring_box_capacity(int level) { return level >= 0 && level <= 3 ? RING_BOX_CAPACITY[level] : 0; }
int seed_capacity(int level) { return level >= 0 && level <= 3 ? SEED_CAPACITY[level] : 0; }

// Linear search in which the first matching row wins. A result of -1 lets draft_owns and
// draft_seed_capacity treat an absent item as not owned.
int editor_item_row(const ItemEditorGame& game, uint8_t id) {
    for (int i = 0; i < game.item_count; ++i) {
        if (game.items[i].id == id) return i;
    }
    return -1;
}

// The row is checked before the item is touched. Level 0 is named None for every item, and
// levels[] is only read for 1..max_level.
const char* editor_item_level_label(const ItemEditorGame& game, int row, int level) {
    if (row < 0 || row >= game.item_count) return "Choose a level";
    const EditorItem& item = game.items[row];
    if (level == 0) return "None";
    if (level < 0 || level > item.max_level) return "Choose a level";
    return item.levels[level];
}

int ring_state_in(const uint8_t* image, int id) {
    // Collected takes precedence, so a ring that is both collected and listed reads as collected.
    if (ring_collected(image, id)) return RING_COLLECTED;
    return in_ring_list(image, id) ? RING_UNAPPRAISED : RING_ABSENT;
}

std::string editor_sha1(const uint8_t* data, size_t size) {
    // 40 hex digits plus the terminator; the string is built up to that terminator.
    char hex[41];
    quarnel_sha1(data, size, hex);
    return hex;
}

void editor_set_message(char* message, size_t size, const char* text) {
    // A null buffer or zero size is ignored. snprintf cuts longer texts to size-1 characters and
    // terminates them.
    if (message && size) std::snprintf(message, size, "%s", text);
}

EditorRefusal editor_refusal(const ItemEditorGame& game, const GBContext* ctx) {
    // The ROM check comes first. When it fails, the gate is not consulted and gate stays false, so
    // the window shows no close-and-reopen hint.
    if (!oracle_rom_is(ctx, game.ram->game)) return {game.rom_message, false};
    const char* reason = editor_block_reason(*game.ram, ctx);
    // A null reason gives {nullptr, false}, which tells the window to draw its controls.
    return {reason, reason != nullptr};
}

ImageWrite editor_write_image(GBContext* ctx, const uint8_t* image) {
    // An identical image returns before any backup is made, so an empty Apply leaves the previous
    // restore point in place.
    if (std::memcmp(ctx->wram, image, WRAM0_SIZE) == 0) return ImageWrite::unchanged;
    // The backup has to succeed before any byte changes, so a failed restore point leaves RAM as
    // it was.
    if (!gb_slots_editor_backup(ctx)) return ImageWrite::no_restore_point;
    for (size_t i = 0; i < WRAM0_SIZE; ++i) {
        // Bytes that are already equal are not written.
        if (ctx->wram[i] != image[i]) ctx->wram[i] = image[i];
    }
    return ImageWrite::written;
}

// A null context fails without calling the slot restore.
bool editor_restore_point_load(GBContext* ctx) { return ctx && gb_slots_editor_restore(ctx); }

void normalize_ring_box(const int32_t* ring_state, int32_t level, int32_t* box, int32_t* equipped) {
    const int cap = ring_box_capacity(level);
    for (int k = 0; k < RING_BOX_SLOTS; ++k) {
        const int32_t ring = box[k];
        // A slot is cleared to NO_RING if it lies at or beyond the capacity, holds an id outside
        // 0-63 or a ring that is not collected, or repeats an earlier slot. The earlier copy is
        // kept. Example: at level 2 (capacity 3) with rings 5 and 9 collected, {5, 5, 9, 12, 1}
        // becomes {5, NO_RING, 9, NO_RING, NO_RING}.
        const bool keep = k < cap && uint32_t(ring) < uint32_t(RING_COUNT) && ring_state[ring] == RING_COLLECTED &&
                          std::find(box, box + k, ring) == box + k;
        if (!keep) box[k] = NO_RING;
    }
    // The equipped ring is compared by its low six bits against the kept slots below the capacity
    // only.
    if (*equipped != NO_RING && std::find(box, box + cap, *equipped & 0x3F) == box + cap) *equipped = NO_RING;
}

namespace item_editor_detail {

// Rows are handled in table order. The treasure flag changes only when ownership differs from the
// snapshot, and ids at or above ITEM_FLAG_ONLY stop there. A held item that is dropped is zeroed
// from every inventory slot and has its level byte cleared.
bool build_items(const ItemEditorGame& game, const ItemBuildStep& step, const int32_t* level) {
    const OracleGameRam& ram = step.ram;
    for (int i = 0; i < game.item_count; ++i) {
        const EditorItem& item = game.items[i];
        const bool owned = step.owned[i];
        if (owned && item.level_addr && (level[i] < 1 || level[i] > item.max_level))
            return refuse(step, "Choose a valid equipment level.");
        const bool was = treasure_held(ram, step.snapshot, item.id);
        if (owned != was) set_treasure(ram, step.out, item.id, owned);
        if (item.id >= ITEM_FLAG_ONLY) continue;
        if (!owned) {
            if (was) {
                uint8_t* inventory = &wram0_at(step.out, ram.inventory);
                std::replace(inventory, inventory + INVENTORY_SIZE, item.id, uint8_t(0));
                if (item.level_addr) wram0_at(step.out, item.level_addr) = 0;
            }
            continue;
        }
        // Also runs for items that were already owned, where store_item finds them and succeeds. A
        // newly owned item with every slot taken is refused.
        if (!store_item(ram, step.out, item.id)) return refuse(step, "Inventory is full. Remove another item first.");
        if (item.level_addr) wram0_at(step.out, item.level_addr) = uint8_t(level[i]);
        // Starting stock is added only when the snapshot lacked the item, so re-ticking a held
        // item changes no ammo.
        if (!was) starting_stock(ram, step.out, item.id);
    }
    return true;
}

bool build_amounts(const ItemEditorGame& game, const ItemBuildStep& step, const Amounts& a) {
    const OracleGameRam& ram = step.ram;
    uint8_t* out = step.out;
    const uint8_t* snap = step.snapshot;

    // A satchel in the output holds no more seeds than its level allows.
    if (treasure_held(ram, out, ITEM_SEED_SATCHEL)) {
        // Reads the satchel level that build_items has already written, so lowering the level
        // clamps existing counts: going from level 3 to level 1 turns 75 seeds into 20.
        const int cap = seed_capacity(wram0_at(out, ram.satchel_level));
        for (int k = 0; k < SEED_TYPES; ++k) {
            uint8_t& seeds = wram0_at(out, uint16_t(ram.seeds + k));
            if (from_bcd(seeds) > cap) seeds = to_bcd(cap);
        }
    }

    // The unsigned cast turns negative values into huge ones, so a single comparison rejects both
    // -1 and 1000.
    if (uint32_t(a.rupees) > 999) return refuse(step, "Rupees must be between 0 and 999.");
    if (a.heart_containers < 3 || a.heart_containers > 16)
        return refuse(step, "Heart containers must be between 3 and 16.");
    if (a.bomb_capacity != 10 && a.bomb_capacity != 30 && a.bomb_capacity != 50)
        return refuse(step, "Choose a bomb capacity of 10, 30, or 50.");
    if (uint32_t(a.bombs) > 99 || uint32_t(a.bombchus) > 99)
        return refuse(step, "Ammo amounts must be between 0 and 99.");

    // Written only when the value differs from the reading. 245 stores 0x45 in the low byte and
    // 0x02 in the high byte.
    if (a.rupees != snapshot_rupees(ram, snap)) {
        const uint8_t low = to_bcd(a.rupees % 100), high = to_bcd(a.rupees / 100);
        wram0_at(out, ram.rupees) = low;
        wram0_at(out, uint16_t(ram.rupees + 1)) = high;
        // The copy is also updated when the layout has no marker address or the marker byte equals
        // 0xA5. Otherwise only the primary bytes change.
        if (!ram.rupee_copy_marker || wram0_at(out, ram.rupee_copy_marker) == 0xA5) {
            wram0_at(out, ram.rupee_copy) = low;
            wram0_at(out, uint16_t(ram.rupee_copy + 1)) = high;
        }
    }

    // Health is counted in quarter hearts, so 16 containers give 64.
    const uint8_t max_health = uint8_t(a.heart_containers * 4);
    if (max_health != wram0_at(snap, ram.max_health) || a.refill_health) {
        wram0_at(out, ram.max_health) = max_health;
        uint8_t& health = wram0_at(out, ram.health);
        // Without a refill, current health is only lowered to the new maximum and never raised.
        // The copy at RAM_HEALTH_COPY receives the same value.
        health = a.refill_health ? max_health : std::min(health, max_health);
        wram0_at(out, RAM_HEALTH_COPY) = health;
    }

    // The capacity is always written. The clamp below also applies to bombs the user left alone:
    // 40 bombs drop to 30 when the capacity goes from 50 to 30.
    wram0_at(out, ram.bomb_capacity) = to_bcd(a.bomb_capacity);
    const int bombs_row = editor_item_row(game, ITEM_BOMBS);
    const int bombchus_row = editor_item_row(game, ITEM_BOMBCHUS);
    if (a.bombs_touched || a.bombs != from_bcd(wram0_at(snap, ram.bombs))) {
        // A non-zero changed bomb count needs Bombs owned in the draft; zero is always accepted.
        if (a.bombs > 0 && !step.owned[bombs_row])
            return refuse(step, "Enable Bombs in Equipment before adding bomb ammo.");
        wram0_at(out, ram.bombs) = to_bcd(std::min(a.bombs, a.bomb_capacity));
    }
    if (from_bcd(wram0_at(out, ram.bombs)) > a.bomb_capacity) wram0_at(out, ram.bombs) = to_bcd(a.bomb_capacity);
    if (a.bombchus_touched || a.bombchus != from_bcd(wram0_at(snap, ram.bombchus))) {
        if (a.bombchus > 0 && !step.owned[bombchus_row])
            return refuse(step, "Enable Bombchus in Equipment before adding their ammo.");
        wram0_at(out, ram.bombchus) = to_bcd(a.bombchus);
    }

    // Without a satchel, cap stays 0, and any non-zero changed seed count is refused below.
    const int cap = a.satchel_level >= 0 ? seed_capacity(a.satchel_level) : 0;
    for (int k = 0; k < SEED_TYPES; ++k) {
        const int32_t count = a.seeds[k];
        if (uint32_t(count) > 99) return refuse(step, "Seed amounts must be between 0 and 99.");
        uint8_t& seeds = wram0_at(out, uint16_t(ram.seeds + k));
        // An untouched seed type that still matches the reading is skipped, which keeps the value
        // clamped at the top of this function.
        if (!a.seeds_touched[k] && count == from_bcd(wram0_at(snap, uint16_t(ram.seeds + k)))) continue;
        // Checked against live RAM, and only when Gale seeds are being raised above zero.
        if (k == GALE_SEEDS && count > 0 && !game.gale_destination_known(step.live))
            return refuse(step, game.gale_message);
        if (count == 0) {
            seeds = 0;
            continue;
        }
        if (a.satchel_level < 0) return refuse(step, "Enable a Seed Satchel before adding seeds.");
        // Counts above the satchel capacity are cut to it. A non-zero result marks that seed type
        // as obtained.
        seeds = to_bcd(std::min(count, int32_t(cap)));
        if (seeds) set_treasure(ram, out, uint8_t(TREASURE_EMBER_SEEDS + k), true);
    }
    return true;
}

bool build_rings(const ItemEditorGame& game, const ItemBuildStep& step, const RingChoices& r) {
    const OracleGameRam& ram = step.ram;
    uint8_t* out = step.out;
    uint8_t* list = &wram0_at(out, RAM_RING_LIST);

    bool changed = false;
    // First pass: for each ring whose chosen state differs from the reading, set or clear its
    // collected bit and remove its list entries. Rings whose state is unchanged keep their
    // entries.
    for (int id = 0; id < RING_COUNT; ++id) {
        // The unsigned cast also rejects negative states.
        if (uint32_t(r.ring_state[id]) > RING_COLLECTED) return refuse(step, "Invalid ring selection.");
        if (r.ring_state[id] == ring_state_in(step.snapshot, id)) continue;
        uint8_t& collected = wram0_at(out, uint16_t(RAM_RINGS_COLLECTED + id / 8));
        const uint8_t bit = uint8_t(1u << (id % 8));
        collected = r.ring_state[id] == RING_COLLECTED ? uint8_t(collected | bit) : uint8_t(collected & ~bit);
        for (int i = 0; i < RING_LIST_SIZE; ++i) {
            if (list[i] != EMPTY_ENTRY && (list[i] & 0x3F) == id) list[i] = EMPTY_ENTRY;
        }
        changed = true;
    }
    for (int id = 0; id < RING_COUNT; ++id) {
        // Second pass: each ring newly made unappraised gets the first free entry. Rings already
        // unappraised in the reading keep the entry they have.
        if (r.ring_state[id] != RING_UNAPPRAISED || ring_state_in(step.snapshot, id) == RING_UNAPPRAISED) continue;
        uint8_t* free_entry = std::find(list, list + RING_LIST_SIZE, EMPTY_ENTRY);
        if (free_entry == list + RING_LIST_SIZE) return refuse(step, "The unappraised ring list is full.");
        *free_entry = uint8_t(NEW_RING_ENTRY + id);
    }
    // Only when the first pass changed something: compact the list, store its count in BCD, and
    // set the rings treasure if any ring is listed or collected.
    if (changed) {
        // The order of the remaining entries is kept: {3, EMPTY, 7, EMPTY} becomes {3, 7, EMPTY,
        // EMPTY}, with a count of 2.
        uint8_t* end = std::stable_partition(list, list + RING_LIST_SIZE, [](uint8_t e) { return e != EMPTY_ENTRY; });
        const int entries = int(end - list);
        std::fill(end, list + RING_LIST_SIZE, EMPTY_ENTRY);
        wram0_at(out, ram.unappraised_count) = to_bcd(entries);
        const uint8_t* collected = &wram0_at(out, RAM_RINGS_COLLECTED);
        // Only the eight bytes holding the 64 ring bits are tested.
        const bool any_collected = std::any_of(collected, collected + 8, [](uint8_t b) { return b != 0; });
        set_treasure(ram, out, TREASURE_RINGS, entries > 0 || any_collected);
    }

    // The draft value is the game's byte plus one, with 0 meaning none, so draft value 3 writes
    // byte 2.
    if (uint32_t(r.trade_item) >= uint32_t(TRADE_CHOICES)) return refuse(step, "Choose a valid trading item.");
    const bool carried = treasure_held(ram, step.snapshot, TREASURE_TRADE_ITEM);
    // Rewritten when the file carries no trade item or the choice differs. Choosing 0 clears only
    // the treasure flag and leaves the byte as it was.
    if (!carried || r.trade_item != wram0_at(step.snapshot, ram.trade_item) + 1) {
        set_treasure(ram, out, TREASURE_TRADE_ITEM, r.trade_item != 0);
        if (r.trade_item != 0) wram0_at(out, ram.trade_item) = uint8_t(r.trade_item - 1);
    }

    if (r.equipped_ring != NO_RING && uint32_t(r.equipped_ring) > 127) return refuse(step, "Invalid active ring.");
    const int cap = ring_box_capacity(r.ring_box_level);
    for (int k = 0; k < RING_BOX_SLOTS; ++k) {
        uint8_t& slot = wram0_at(out, uint16_t(ram.ring_box + k));
        const int32_t ring = r.ring_box[k];
        // Slots at or beyond the box capacity are emptied in the output even if the draft holds
        // rings there.
        if (k >= cap || ring == NO_RING) {
            slot = EMPTY_ENTRY;
            continue;
        }
        if (uint32_t(ring) >= uint32_t(RING_COUNT) || r.ring_state[ring] != RING_COLLECTED)
            return refuse(step, "Only appraised rings can go in the ring box.");
        if (std::find(r.ring_box, r.ring_box + k, ring) != r.ring_box + k)
            return refuse(step, "A ring cannot occupy two ring-box slots.");
        slot = uint8_t(ring);
    }
    if (r.equipped_ring != NO_RING &&
        std::find(r.ring_box, r.ring_box + cap, r.equipped_ring & 0x3F) == r.ring_box + cap)
        return refuse(step, "The equipped ring must be in the ring box.");

    // Both values are written only after every check above has passed.
    wram0_at(out, ram.equipped_ring) = uint8_t(r.equipped_ring);
    wram0_at(out, ram.ring_box_level) = uint8_t(r.ring_box_level);
    set_treasure(ram, out, TREASURE_RING_BOX, r.ring_box_level != 0);
    if (r.ring_box_level != 0) wram0_at(out, RAM_FREE_RING) = 1;
    // The low four bits are set on every successful build, whether or not any ring changed.
    wram0_at(out, ram.edit_done) |= 0x0F;
    return true;
}

} // namespace item_editor_detail
