// The small rules by which the editor windows keep a draft consistent while
// the user changes it: starting stock proposed for a newly ticked item, the
// bomb capacity pulling the bomb count down, the ammo buttons, and the ring
// box holding only collected rings once each. Plain C++, shared by both
// games' windows; `Draft` is a game's draft type (see item_editor_model.h).
#pragma once

#include "gui/editors/item_editor_model.h"

constexpr int32_t PROPOSED_BOMBS = 10;
constexpr int32_t PROPOSED_EMBER_SEEDS = 20;

// Ring-box slots keep only collected rings, each once, below the capacity of
// `level`; an equipped ring that is no longer in the box is taken off.
void normalize_ring_box(const int32_t* ring_state, int32_t level, int32_t* box, int32_t* equipped);

template <class Draft>
void normalize_ring_box(Draft& d) {
    normalize_ring_box(d.ring_state, d.ring_box_level, d.ring_box, &d.equipped_ring);
}

// The draft's seed capacity: the satchel's when it is owned with level 1-3.
template <class Draft>
int draft_seed_capacity(const ItemEditorGame& game, const Draft& d) {
    const int row = editor_item_row(game, ITEM_SEED_SATCHEL);
    return row >= 0 && d.owned[row] ? seed_capacity(d.level[row]) : 0;
}

template <class Draft>
bool draft_owns(const ItemEditorGame& game, const Draft& d, uint8_t id) {
    const int row = editor_item_row(game, id);
    return row >= 0 && d.owned[row];
}

// An item row's box was just ticked. A leveled item gets level 1 at least;
// an item the file never had gets starting stock proposed, without marking
// the amounts as the user's own. `power_on_tick` is given to an empty power
// field when the power item is ticked (0: nothing).
template <class Draft>
void item_ticked(const ItemEditorGame& game, Draft& d, int row, int32_t power_on_tick) {
    const EditorItem& item = game.items[row];
    if (item.level_addr && d.level[row] < 1) d.level[row] = 1;
    if (item.id == game.power_item && item_powers(d) == 0 && power_on_tick) item_powers(d) = power_on_tick;
    if (treasure_held(*game.ram, d.snapshot, item.id)) return;
    if (item.id == ITEM_BOMBS && !d.bombs_touched && d.bombs == 0) d.bombs = PROPOSED_BOMBS;
    if (item.id == ITEM_BOMBCHUS && !d.bombchus_touched && d.bombchus == 0) d.bombchus = PROPOSED_BOMBS;
    if (item.id == ITEM_SEED_SATCHEL && !d.seeds_touched[0] && d.seeds[0] == 0) d.seeds[0] = PROPOSED_EMBER_SEEDS;
}

// A bomb capacity of 10, 30 or 50 chosen; the count follows it down.
template <class Draft>
void choose_bomb_capacity(Draft& d, int32_t capacity) {
    d.bomb_capacity = capacity;
    if (d.bombs > capacity) {
        d.bombs = capacity;
        d.bombs_touched = true;
    }
}

// Whether the Gale Seed count may be raised: the file as read has a warp
// destination for it.
template <class Draft>
bool gale_blocked(const ItemEditorGame& game, const Draft& d) {
    return !game.gale_destination_known(d.snapshot);
}

// "Fill available seed types": every seed type to the capacity, Gale only
// when it is not blocked.
template <class Draft>
void fill_seed_types(const ItemEditorGame& game, Draft& d) {
    const int cap = draft_seed_capacity(game, d);
    for (int k = 0; k < SEED_TYPES; ++k) {
        if (k == GALE_SEEDS && gale_blocked(game, d)) continue;
        d.seeds[k] = cap;
        d.seeds_touched[k] = true;
    }
}

// "Refill owned ammo": bombs to the capacity, bombchus to 99, and every seed
// type the file has obtained or the draft holds to the satchel's capacity.
template <class Draft>
void refill_owned_ammo(const ItemEditorGame& game, Draft& d) {
    if (draft_owns(game, d, ITEM_BOMBS)) d.bombs = d.bomb_capacity, d.bombs_touched = true;
    if (draft_owns(game, d, ITEM_BOMBCHUS)) d.bombchus = 99, d.bombchus_touched = true;
    const int cap = draft_seed_capacity(game, d);
    if (cap == 0) return;
    for (int k = 0; k < SEED_TYPES; ++k) {
        if (k == GALE_SEEDS && gale_blocked(game, d)) continue;
        if (treasure_held(*game.ram, d.snapshot, uint8_t(TREASURE_EMBER_SEEDS + k)) || d.seeds[k] > 0) {
            d.seeds[k] = cap;
            d.seeds_touched[k] = true;
        }
    }
}
