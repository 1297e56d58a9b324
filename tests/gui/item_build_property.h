// The random-draft property of the item editors' build, for either game:
// random valid drafts on random valid files build, write only the bytes the
// build's rules name, and read back as the draft itself, up to the clamps of
// bombs to their capacity and seeds to the satchel.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "gui/editors/item_editor_model.h"
#include "tests/gui/loaded_game.h"

namespace item_build_property {

// Wraps one seeded mt19937, so the seed given to check_random_drafts fixes every file and draft of
// every round and a failing round can be replayed.
class Random {
public:
    explicit Random(uint32_t seed) : engine_(seed) {}
    // Returns a value in [0, n-1]; for example, below(3) gives a ring state of 0, 1 or 2. between
    // is inclusive at both ends, and chance is a fair coin.
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(engine_); }
    int between(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(engine_); }
    bool chance() { return below(2) == 1; }
    template <class T> void shuffle(std::vector<T>& v) { std::shuffle(v.begin(), v.end(), engine_); }

private:
    std::mt19937 engine_;
};

// What differs between the games beyond their model table.
struct GameRules {
    // The game's model table, whose ram, items and power_item drive every helper below.
    const ItemEditorGame& game;
    // Added to the set of writable addresses as they stand, because the common rules below do not
    // cover them.
    std::vector<uint16_t> power_bytes;          // bytes the power item's rule writes
    // random_file calls this only when the finished file holds the game's power item.
    void (*random_powers)(Random&, uint8_t* ram);  // the power item's state in a file that owns it
    // random_file calls this last in every file it makes, after all the common state is set.
    void (*random_gale_trees)(Random&, uint8_t* ram);
    // Used by random_draft as the lower bound of the power field only when the draft owns the
    // power item; otherwise the bound is 0.
    int32_t min_powers_owned;                   // lowest power field a draft owning the item may hold
};

// The only capacities random files and drafts use. random_file stores the choice as BCD, while a
// draft holds it as a plain number.
constexpr int BOMB_CAPACITIES[3] = {10, 30, 50};

// Gathers every bank-0 work-RAM address the build may change; check_random_drafts requires each
// other byte of the output to equal the live file. Treasure flags are one bit per id, so id/8+1
// bytes reach the highest id: a highest id of 0x2F would give 6 bytes from ram.treasures.
inline std::set<uint16_t> bytes_build_may_write(const GameRules& rules) {
    const OracleGameRam& ram = *rules.game.ram;
    std::set<uint16_t> addrs(rules.power_bytes.begin(), rules.power_bytes.end());
    auto range = [&](uint16_t first, int count) {
        for (int i = 0; i < count; ++i) addrs.insert(uint16_t(first + i));
    };
    range(RAM_RING_LIST, RING_LIST_SIZE);
    range(RAM_FREE_RING, 9);  // free-ring flag, collected rings
    range(ram.inventory, INVENTORY_SIZE);
    int last_treasure = TREASURE_TRADE_ITEM;
    for (int i = 0; i < rules.game.item_count; ++i) last_treasure = std::max(last_treasure, int(rules.game.items[i].id));
    range(ram.treasures, last_treasure / 8 + 1);
    // Rupees and their copy take two bytes each, low digits first, matching how random_file writes
    // them.
    for (uint16_t a : {ram.health, ram.max_health, ram.rupees, uint16_t(ram.rupees + 1), ram.bombs, ram.bomb_capacity,
                       ram.bombchus, RAM_HEALTH_COPY, ram.rupee_copy, uint16_t(ram.rupee_copy + 1), ram.edit_done,
                       ram.trade_item, ram.equipped_ring, ram.ring_box_level, ram.unappraised_count})
        addrs.insert(a);
    for (int i = 0; i < rules.game.item_count; ++i) {
        if (rules.game.items[i].level_addr) addrs.insert(rules.game.items[i].level_addr);
    }
    range(ram.seeds, SEED_TYPES);
    range(ram.ring_box, RING_BOX_SLOTS);
    return addrs;
}

// Fills a ring box of `level` with distinct collected rings and picks an
// equipped ring among them.
inline void random_ring_box(Random& rng, const int32_t* state, int level, int32_t* box, int32_t* equipped) {
    std::vector<int32_t> collected;
    for (int id = 0; id < RING_COUNT; ++id) {
        if (state[id] == RING_COLLECTED) collected.push_back(id);
    }
    rng.shuffle(collected);
    const int cap = ring_box_capacity(level);
    std::vector<int32_t> filled;
    for (int k = 0; k < RING_BOX_SLOTS; ++k) {
        box[k] = NO_RING;
        if (k < cap && k < int(collected.size()) && rng.below(4) != 0) box[k] = collected[k];
        if (box[k] != NO_RING) filled.push_back(box[k]);
    }
    *equipped = filled.empty() || rng.chance() ? NO_RING : filled[rng.below(int(filled.size()))];
}

// A file as the game could hold it.
inline void random_file(const GameRules& rules, Random& rng, LoadedGame& game) {
    const OracleGameRam& ram = *rules.game.ram;
    // Writes the loaded-file basics first, then replaces items, rings, money, health and ammo with
    // random values that respect the game's limits.
    put_loaded_file(ram, game.ctx());
    uint8_t* wram = game.ctx()->wram;
    auto at = [&](uint16_t addr) -> uint8_t& { return wram0_at(wram, addr); };
    std::vector<int> free_slots;
    for (int i = 0; i < INVENTORY_SIZE; ++i) free_slots.push_back(i);
    // Each owned item with an id below ITEM_FLAG_ONLY takes a distinct inventory slot from the
    // back of this shuffled list, while flag-only items get only their treasure bit.
    rng.shuffle(free_slots);
    at(ram.inventory) = 0;
    for (int i = 0; i < rules.game.item_count; ++i) {
        const EditorItem& item = rules.game.items[i];
        const bool owned = rng.chance();
        set_treasure(ram, wram, item.id, owned);
        // An owned item gets a level from 1 to max_level, and an unowned one gets 0.
        if (item.level_addr) at(item.level_addr) = owned ? uint8_t(rng.between(1, item.max_level)) : 0;
        if (owned && item.id < ITEM_FLAG_ONLY) {
            at(uint16_t(ram.inventory + free_slots.back())) = item.id;
            free_slots.pop_back();
        }
    }
    // Checked after the loop, so it uses the ownership that was just chosen.
    if (treasure_held(ram, wram, rules.game.power_item)) rules.random_powers(rng, wram);

    int32_t state[RING_COUNT];
    int listed = 0;
    for (int id = 0; id < RING_COUNT; ++id) {
        // Each ring is drawn among three states. A collected id sets bit id%8 of byte id/8, so id
        // 13 sets bit 5 of the second byte. An unappraised id is appended to the list with two
        // random high bits, and its count is stored as BCD.
        state[id] = rng.below(3);
        if (state[id] == RING_COLLECTED) at(uint16_t(RAM_RINGS_COLLECTED + id / 8)) |= uint8_t(1 << (id % 8));
        if (state[id] == RING_UNAPPRAISED) at(uint16_t(RAM_RING_LIST + listed++)) = uint8_t(id | rng.below(4) << 6);
    }
    at(ram.unappraised_count) = to_bcd(listed);
    const int level = rng.below(4);
    int32_t box[RING_BOX_SLOTS], equipped;
    random_ring_box(rng, state, level, box, &equipped);
    at(ram.ring_box_level) = uint8_t(level);
    for (int k = 0; k < RING_BOX_SLOTS; ++k) at(uint16_t(ram.ring_box + k)) = uint8_t(box[k]);
    at(ram.equipped_ring) = uint8_t(equipped);

    set_treasure(ram, wram, TREASURE_TRADE_ITEM, rng.chance());
    at(ram.trade_item) = uint8_t(rng.below(12));
    const int rupees = rng.below(1000);
    // Splits the amount into BCD bytes, low digits first: 457 becomes 0x57, then 0x04.
    at(ram.rupees) = to_bcd(rupees % 100), at(uint16_t(ram.rupees + 1)) = to_bcd(rupees / 100);
    if (ram.rupee_copy_marker) at(ram.rupee_copy_marker) = rng.chance() ? 0xA5 : 0x00;
    // Maximum health is 3 to 16 hearts of four quarters each; for example, 5 hearts gives 20.
    // Current health is drawn from 1 to that maximum.
    const int max_health = rng.between(3, 16) * 4;
    at(ram.max_health) = uint8_t(max_health), at(ram.health) = uint8_t(rng.between(1, max_health));
    const int capacity = BOMB_CAPACITIES[rng.below(3)];
    at(ram.bomb_capacity) = to_bcd(capacity);
    // Ammo is written only for held items. Bombs stay within the chosen capacity, and seeds stay
    // within the capacity of the satchel level already written above.
    if (treasure_held(ram, wram, ITEM_BOMBS)) at(ram.bombs) = to_bcd(rng.between(0, capacity));
    if (treasure_held(ram, wram, ITEM_BOMBCHUS)) at(ram.bombchus) = to_bcd(rng.below(100));
    if (treasure_held(ram, wram, ITEM_SEED_SATCHEL)) {
        for (int k = 0; k < SEED_TYPES; ++k)
            at(uint16_t(ram.seeds + k)) = to_bcd(rng.between(0, seed_capacity(at(ram.satchel_level))));
    }
    rules.random_gale_trees(rng, wram);
}

inline int row(const GameRules& rules, uint8_t id) { return editor_item_row(rules.game, id); }

// A draft the window could produce from the file's reading.
template <class Draft>
void random_draft(const GameRules& rules, Random& rng, Draft& d, bool gale_known) {
    const ItemEditorGame& game = rules.game;
    for (int i = 0; i < game.item_count; ++i) {
        d.owned[i] = rng.chance();
        d.level[i] = game.items[i].level_addr && d.owned[i] ? rng.between(1, game.items[i].max_level)
                                                            : rng.between(-2, 9);
    }
    for (int id = 0; id < RING_COUNT; ++id) d.ring_state[id] = rng.below(3);
    d.ring_box_level = rng.below(4);
    random_ring_box(rng, d.ring_state, d.ring_box_level, d.ring_box, &d.equipped_ring);
    const bool power_owned = d.owned[row(rules, game.power_item)];
    item_powers(d) = rng.between(power_owned ? rules.min_powers_owned : 0, int(game.max_powers));
    d.trade_item = rng.below(13);
    d.rupees = rng.below(1000);
    d.heart_containers = rng.between(3, 16);
    d.refill_health = rng.chance();
    d.bomb_capacity = BOMB_CAPACITIES[rng.below(3)];

    // An item the draft owns but the snapshot lacks always marks its ammo touched.
    auto newly = [&](int r) { return d.owned[r] && !treasure_held(*game.ram, d.snapshot, game.items[r].id); };
    const int bombs = row(rules, ITEM_BOMBS), bombchus = row(rules, ITEM_BOMBCHUS);
    const int satchel = row(rules, ITEM_SEED_SATCHEL);
    if (d.owned[bombs]) d.bombs = rng.below(100), d.bombs_touched = rng.chance() || newly(bombs);
    if (d.owned[bombchus]) d.bombchus = rng.below(100), d.bombchus_touched = rng.chance() || newly(bombchus);
    if (d.owned[satchel]) {
        for (int k = 0; k < SEED_TYPES; ++k) {
            // Gale seeds are left as read while the game's gale destination is unknown.
            if (k == GALE_SEEDS && !gale_known) continue;
            d.seeds[k] = rng.below(100);
            d.seeds_touched[k] = rng.chance() || newly(satchel);
        }
    }
}

template <class Draft>
void expect_read_back(const GameRules& rules, const Draft& want, const Draft& got) {
    const ItemEditorGame& game = rules.game;
    for (int i = 0; i < game.item_count; ++i) {
        EXPECT_EQ(got.owned[i], want.owned[i]) << game.items[i].label;
        if (want.owned[i] && game.items[i].level_addr) EXPECT_EQ(got.level[i], want.level[i]) << game.items[i].label;
    }
    for (int id = 0; id < RING_COUNT; ++id) EXPECT_EQ(got.ring_state[id], want.ring_state[id]) << "ring " << id;
    EXPECT_EQ(got.ring_box_level, want.ring_box_level);
    for (int k = 0; k < RING_BOX_SLOTS; ++k) EXPECT_EQ(got.ring_box[k], want.ring_box[k]) << "slot " << k;
    EXPECT_EQ(got.equipped_ring, want.equipped_ring);
    if (want.owned[row(rules, game.power_item)]) EXPECT_EQ(item_powers(got), item_powers(want));
    EXPECT_EQ(got.trade_item, want.trade_item);
    EXPECT_EQ(got.rupees, want.rupees);
    EXPECT_EQ(got.heart_containers, want.heart_containers);
    EXPECT_EQ(got.bomb_capacity, want.bomb_capacity);
    EXPECT_EQ(got.bombs, std::min(want.bombs, want.bomb_capacity));
    EXPECT_EQ(got.bombchus, want.bombchus);
    const int satchel = row(rules, ITEM_SEED_SATCHEL);
    const int cap = seed_capacity(want.level[satchel]);
    for (int k = 0; k < SEED_TYPES; ++k)
        EXPECT_EQ(got.seeds[k], want.owned[satchel] ? std::min(want.seeds[k], cap) : want.seeds[k]) << "seed " << k;
}

// Runs `rounds` random files and drafts; `fix_draft` makes a draft valid
// under the game's own rules (may be null).
template <class Draft>
void check_random_drafts(const GameRules& rules, LoadedGame& game, int rounds, uint32_t seed,
                         void (*fix_draft)(Draft&) = nullptr) {
    // Each round builds a random file, reads a draft, randomises it and optionally fixes it. The
    // build must then accept the draft and leave every unlisted byte unchanged. The output is
    // copied into live RAM and read back; the loop stops at the first failing round.
    const std::set<uint16_t> writable = bytes_build_may_write(rules);
    Random rng(seed);
    Draft draft{};
    uint8_t out[WRAM0_SIZE];
    char message[EDITOR_MESSAGE_SIZE] = "";
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        random_file(rules, rng, game);
        read_item_draft(rules.game, game.ctx(), draft);
        random_draft(rules, rng, draft, rules.game.gale_destination_known(game.ctx()->wram));
        if (fix_draft) fix_draft(draft);
        ASSERT_TRUE(build_item_draft(rules.game, game.ctx(), draft, out, message, sizeof message)) << message;

        // Only bank 0 is compared, since out holds WRAM0_SIZE bytes.
        for (uint32_t a = 0xC000; a < 0xD000; ++a) {
            if (!writable.count(uint16_t(a))) ASSERT_EQ(wram0_at(out, uint16_t(a)), game.at(uint16_t(a))) << std::hex << a;
        }
        std::memcpy(game.ctx()->wram, out, WRAM0_SIZE);
        Draft again{};
        read_item_draft(rules.game, game.ctx(), again);
        expect_read_back(rules, draft, again);
        if (::testing::Test::HasFailure()) return;
    }
}

} // namespace item_build_property
