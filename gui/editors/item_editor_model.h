// The item editor model both games share: reading a draft from the running
// game, checking it and building the new image of work RAM 0xC000-0xCFFF,
// and the Apply protocol around it. A game supplies an ItemEditorGame table
// (its RAM layout, item rows, texts) and a few named rules; its Draft type
// carries the fields below plus its item-power field, reached through an
// `item_powers(draft)` overload in the game's namespace.
//
// Plain C++: no ImGui. Everything reads and writes the context's work-RAM and
// high-RAM buffers directly, so the memory hooks never see editor writes.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

#include "core/vexl.h"
#include "gui/editors/editor_gate.h"
#include "gui/editors/game_ram.h"

// One equipment row: the game's item id, its level byte (0: none) with the
// highest level, and the level names (index 0 is "None").
struct EditorItem {
    const char* label;
    uint8_t id;
    uint16_t level_addr;
    uint8_t max_level;
    const char* levels[4];
};

// What a game's own build rule sees: the draft's state in game terms and the
// three images (the draft's reading, live RAM, the output being built).
struct ItemBuildStep {
    const OracleGameRam& ram;
    const uint8_t* snapshot;
    const uint8_t* live;
    uint8_t* out;
    const bool* owned;  // one per item row
    int32_t powers;     // the game's item-power field
    char* message;
    size_t message_size;
};

struct ItemEditorGame {
    const OracleGameRam* ram;
    const EditorItem* items;
    int item_count;
    const char* const* trade_names;  // TRADE_CHOICES entries, 0 = none
    const char* rom_message;         // the editor window's unsupported-ROM text
    // The item whose powers the draft's power field chooses (Rod of Seasons
    // seasons, Harp of Ages tunes), the highest field value and the refusal
    // for a value above it.
    uint8_t power_item;
    uint32_t max_powers;
    const char* selection_message;
    int32_t (*read_powers)(const uint8_t* image);
    // Writes the power item's state; false (with the message set) refuses.
    bool (*power_rule)(const ItemEditorGame& game, const ItemBuildStep& step);
    // Whether the original warp menu has a Gale Seed destination in `image`.
    bool (*gale_destination_known)(const uint8_t* image);
    const char* gale_message;
};

constexpr size_t EDITOR_MESSAGE_SIZE = 240;
constexpr int TRADE_CHOICES = 13;
constexpr int RING_COUNT = 64;
constexpr int32_t NO_RING = 255;
constexpr int RING_ABSENT = 0, RING_UNAPPRAISED = 1, RING_COLLECTED = 2;
constexpr int GALE_SEEDS = 3;
// Work RAM the draft is checked against before a build: the loaded file's
// marker, rings, items and story flags.
constexpr uint16_t FRESHNESS_FIRST = 0xC5B0, FRESHNESS_END = 0xCB00;


// Ring-box slots at level 0-3 (0 for any other level).
int ring_box_capacity(int level);
// Seeds of each type the satchel holds at level 0-3 (0 for any other level).
int seed_capacity(int level);
// The row of `id` in the game's item table, or -1.
int editor_item_row(const ItemEditorGame& game, uint8_t id);
// A level's name for a row, or "Choose a level" outside 0..max.
const char* editor_item_level_label(const ItemEditorGame& game, int row, int level);
// Ring state as the game holds it: collected bit, else an unappraised list
// entry, else absent.
int ring_state_in(const uint8_t* image, int id);
// SHA-1 of a byte range as 40 lowercase hexadecimal digits.
std::string editor_sha1(const uint8_t* data, size_t size);
// Copies a status or refusal text into a message buffer of `size` bytes.
void editor_set_message(char* message, size_t size, const char* text);
// The same, returning false: a refusal.
inline bool editor_refuse(char* message, size_t size, const char* text) {
    editor_set_message(message, size, text);
    return false;
}

// What the editor window shows in place of its controls: the unsupported-ROM
// text (the gate is then not run), else the gate's message (`gate` set), else
// nothing.
struct EditorRefusal {
    const char* message;
    bool gate;
};
EditorRefusal editor_refusal(const ItemEditorGame& game, const GBContext* ctx);

// --- Apply protocol -----------------------------------------------------------

enum class ImageWrite { unchanged, no_restore_point, written };
// Writes `image` over 0xC000-0xCFFF: nothing when it equals live RAM;
// otherwise a restore point first (nothing written when that fails), then
// only the bytes that differ.
ImageWrite editor_write_image(GBContext* ctx, const uint8_t* image);
// Brings the whole machine back to the restore point of the last Apply.
bool editor_restore_point_load(GBContext* ctx);

// --- Draft reading and building ---------------------------------------------------

// The fields of both games' drafts; each game's Draft adds its item-power
// field (item_powers reaches it).
template <int ItemCount>
struct ItemDraftFields {
    uint8_t snapshot[WRAM0_SIZE];  // 0xC000-0xCFFF when the draft was read
    bool owned[ItemCount];         // one per `items` row
    int32_t level[ItemCount];      // 0 for rows without a level byte
    int32_t ring_state[RING_COUNT];  // RING_ABSENT, RING_UNAPPRAISED, RING_COLLECTED
    int32_t ring_box_level;        // 0-3
    int32_t ring_box[RING_BOX_SLOTS];  // ring id per slot, NO_RING = empty
    int32_t equipped_ring;         // ring id, NO_RING = none
    int32_t trade_item;            // 0 none, 1-12 as the game's trade names
    uint8_t gate_byte;             // high-RAM file slot when read
    int32_t rupees;                // 0-999
    int32_t heart_containers;      // 3-16
    int32_t bomb_capacity;         // 10, 30 or 50
    int32_t bombs;                 // 0-99
    int32_t bombchus;              // 0-99
    int32_t seeds[SEED_TYPES];     // Ember, Scent, Pegasus, Gale, Mystery
    bool refill_health;            // fill health to the maximum on Apply
    bool bombs_touched;            // the user changed bombs
    bool bombchus_touched;         // the user changed bombchus
    bool seeds_touched[SEED_TYPES];
};

template <class Draft>
void read_item_draft(const ItemEditorGame& game, const GBContext* ctx, Draft& d) {
    const OracleGameRam& ram = *game.ram;
    d = Draft{};
    if (!ctx || !ctx->wram || !ctx->hram) return;
    const uint8_t* live = ctx->wram;
    std::memcpy(d.snapshot, live, WRAM0_SIZE);
    d.gate_byte = ctx->hram[ram.file_slot - 0xFF80];
    for (int i = 0; i < game.item_count; ++i) {
        const EditorItem& item = game.items[i];
        d.owned[i] = treasure_held(ram, live, item.id);
        d.level[i] = item.level_addr ? wram0_at(live, item.level_addr) : 0;
    }
    for (int id = 0; id < RING_COUNT; ++id) d.ring_state[id] = ring_state_in(live, id);
    d.ring_box_level = wram0_at(live, ram.ring_box_level);
    d.equipped_ring = wram0_at(live, ram.equipped_ring);
    for (int k = 0; k < RING_BOX_SLOTS; ++k) d.ring_box[k] = wram0_at(live, uint16_t(ram.ring_box + k));
    item_powers(d) = game.read_powers(live);
    d.trade_item = treasure_held(ram, live, TREASURE_TRADE_ITEM) ? wram0_at(live, ram.trade_item) + 1 : 0;
    d.rupees = from_bcd(wram0_at(live, uint16_t(ram.rupees + 1))) * 100 + from_bcd(wram0_at(live, ram.rupees));
    d.heart_containers = wram0_at(live, ram.max_health) / 4;
    d.bomb_capacity = from_bcd(wram0_at(live, ram.bomb_capacity));
    d.bombs = from_bcd(wram0_at(live, ram.bombs));
    d.bombchus = from_bcd(wram0_at(live, ram.bombchus));
    for (int k = 0; k < SEED_TYPES; ++k) d.seeds[k] = from_bcd(wram0_at(live, uint16_t(ram.seeds + k)));
}

namespace item_editor_detail {

inline bool refuse(const ItemBuildStep& step, const char* text) {
    return editor_refuse(step.message, step.message_size, text);
}

// Items, in table order: treasure flags, inventory slots, levels and the
// starting stock of a newly owned item.
bool build_items(const ItemEditorGame& game, const ItemBuildStep& step, const int32_t* level);
// Resources and ammunition after the range checks.
struct Amounts {
    int32_t rupees, heart_containers, bomb_capacity, bombs, bombchus;
    const int32_t* seeds;
    bool refill_health, bombs_touched, bombchus_touched;
    const bool* seeds_touched;
    int satchel_level;  // the draft's, -1 when the satchel is not owned
};
bool build_amounts(const ItemEditorGame& game, const ItemBuildStep& step, const Amounts& amounts);
// Rings, the trading item and the ring box.
struct RingChoices {
    const int32_t* ring_state;
    int32_t ring_box_level;
    const int32_t* ring_box;
    int32_t equipped_ring;
    int32_t trade_item;
};
bool build_rings(const ItemEditorGame& game, const ItemBuildStep& step, const RingChoices& rings);

} // namespace item_editor_detail

// Checks the draft against the play-state gate and the live file, then builds
// the new 0xC000-0xCFFF image into `out` (WRAM0_SIZE bytes). False: `message`
// holds the refusal and `out` is to be ignored. Changes neither draft nor game.
template <class Draft>
bool build_item_draft(const ItemEditorGame& game, const GBContext* ctx, const Draft& d, uint8_t* out,
                      char* message, size_t message_size) {
    using namespace item_editor_detail;
    const OracleGameRam& ram = *game.ram;
    const ItemBuildStep step{ram, d.snapshot, ctx ? ctx->wram : nullptr, out, d.owned,
                             item_powers(d), message, message_size};
    if (editor_block_reason(ram, ctx))
        return refuse(step, "Load a file and stand still outside dialogue, menus, or transitions.");
    const uint8_t* live = ctx->wram;
    if (ctx->hram[ram.file_slot - 0xFF80] != d.gate_byte ||
        std::memcmp(&wram0_at(live, FRESHNESS_FIRST), &wram0_at(d.snapshot, FRESHNESS_FIRST),
                    FRESHNESS_END - FRESHNESS_FIRST) != 0)
        return refuse(step, "The loaded file changed. Close and reopen the editor to refresh it.");
    std::memcpy(out, live, WRAM0_SIZE);

    if (uint32_t(d.ring_box_level) > 3 || uint32_t(step.powers) > game.max_powers)
        return refuse(step, game.selection_message);
    if (!build_items(game, step, d.level) || !game.power_rule(game, step)) return false;

    const int satchel = editor_item_row(game, ITEM_SEED_SATCHEL);
    const Amounts amounts{d.rupees, d.heart_containers, d.bomb_capacity, d.bombs, d.bombchus, d.seeds,
                          d.refill_health, d.bombs_touched, d.bombchus_touched, d.seeds_touched,
                          satchel >= 0 && d.owned[satchel] ? d.level[satchel] : -1};
    if (!build_amounts(game, step, amounts)) return false;
    const RingChoices rings{d.ring_state, d.ring_box_level, d.ring_box, d.equipped_ring, d.trade_item};
    return build_rings(game, step, rings);
}

// The Apply button: build, refuse an empty change, restore point, write the
// differing bytes, read the draft again. The outcome goes to `status`.
template <class Draft>
bool apply_item_draft(const ItemEditorGame& game, GBContext* ctx, Draft& d, char* status, size_t size) {
    uint8_t image[WRAM0_SIZE];
    if (!build_item_draft(game, ctx, d, image, status, size)) return false;
    switch (editor_write_image(ctx, image)) {
    case ImageWrite::unchanged: return editor_refuse(status, size, "No changes to apply.");
    case ImageWrite::no_restore_point:
        return editor_refuse(status, size, "Could not create restore point. Nothing was changed.");
    case ImageWrite::written: break;
    }
    read_item_draft(game, ctx, d);
    editor_set_message(status, size, "Applied. Resume and save in-game to keep the changes.");
    return true;
}

// "Restore before last edit": the whole machine back to the restore point,
// then a fresh reading of the game.
template <class Draft>
bool restore_item_draft(const ItemEditorGame& game, GBContext* ctx, Draft& d, char* status, size_t size) {
    if (!editor_restore_point_load(ctx))
        return editor_refuse(status, size, "No compatible editor restore point was found.");
    read_item_draft(game, ctx, d);
    editor_set_message(status, size, "Restored the state before the last edit.");
    return true;
}

// "Reset draft": a fresh reading of the game.
template <class Draft>
void reset_item_draft(const ItemEditorGame& game, const GBContext* ctx, Draft& d, char* status, size_t size) {
    read_item_draft(game, ctx, d);
    editor_set_message(status, size, "Draft reset to the current game.");
}
