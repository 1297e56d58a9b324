// Random valid drafts on random valid files: the build succeeds, writes only
// the bytes its rules name, and the draft read back from its image is the
// draft itself, up to the clamps of bombs to their capacity and seeds to the
// satchel.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <vector>

#include "tests/gui/seasons_build_fixture.h"

namespace seasons_test {
namespace {

using seasons_editor::items;

std::set<uint16_t> bytes_build_may_write() {
    std::set<uint16_t> addrs;
    auto range = [&](uint16_t first, uint16_t last) {
        for (uint32_t a = first; a <= last; ++a) addrs.insert(uint16_t(a));
    };
    range(0xC5C0, 0xC5FF);  // unappraised rings
    range(0xC615, 0xC61D);  // free-ring flag, collected rings
    range(0xC680, 0xC69A);  // inventory, treasure flags
    for (uint16_t a : {0xC6A2, 0xC6A3, 0xC6A5, 0xC6A6, 0xC6AA, 0xC6AB, 0xC6AD, 0xC6B0, 0xC6BC, 0xCBE4, 0xCBE6,
                       0xCBE7, 0xCBEA})
        addrs.insert(a);
    for (const EditorItem& item : items) {
        if (item.level_addr) addrs.insert(item.level_addr);
    }
    range(0xC6B5, 0xC6B9);  // seeds
    range(0xC6C0, 0xC6C7);  // ring box, equipped ring, level, unappraised count
    return addrs;
}

class Random {
public:
    explicit Random(uint32_t seed) : engine_(seed) {}
    int below(int n) { return std::uniform_int_distribution<int>(0, n - 1)(engine_); }
    int between(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(engine_); }
    bool chance() { return below(2) == 1; }
    template <class T> void shuffle(std::vector<T>& v) { std::shuffle(v.begin(), v.end(), engine_); }

private:
    std::mt19937 engine_;
};

constexpr int BOMB_CAPACITIES[3] = {10, 30, 50};

// Fills a ring box of `level` with distinct collected rings and picks an
// equipped ring among them.
void random_ring_box(Random& rng, const int32_t* state, int level, int32_t* box, int32_t* equipped) {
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
void random_file(Random& rng, LoadedGame& game) {
    put_loaded_file(SEASONS_RAM, game.ctx());
    uint8_t* ram = game.ctx()->wram;
    std::vector<int> free_slots;
    for (int i = 0; i < INVENTORY_SIZE; ++i) free_slots.push_back(i);
    rng.shuffle(free_slots);
    wram0_at(ram, 0xC680) = 0;
    for (const EditorItem& item : items) {
        const bool owned = rng.chance();
        set_treasure(SEASONS_RAM, ram, item.id, owned);
        if (item.level_addr) wram0_at(ram, item.level_addr) = owned ? uint8_t(rng.between(1, item.max_level)) : 0;
        if (owned && item.id < ITEM_FLAG_ONLY) {
            wram0_at(ram, uint16_t(0xC680 + free_slots.back())) = item.id;
            free_slots.pop_back();
        }
    }
    if (treasure_held(SEASONS_RAM, ram, 0x07)) wram0_at(ram, 0xC6B0) = uint8_t(0x80 | rng.below(8) << 4 | rng.below(16));

    int32_t state[RING_COUNT];
    int listed = 0;
    for (int id = 0; id < RING_COUNT; ++id) {
        state[id] = rng.below(3);
        if (state[id] == RING_COLLECTED) wram0_at(ram, uint16_t(0xC616 + id / 8)) |= uint8_t(1 << (id % 8));
        if (state[id] == RING_UNAPPRAISED) wram0_at(ram, uint16_t(0xC5C0 + listed++)) = uint8_t(id | rng.below(4) << 6);
    }
    wram0_at(ram, 0xC6C7) = to_bcd(listed);
    const int level = rng.below(4);
    int32_t box[RING_BOX_SLOTS], equipped;
    random_ring_box(rng, state, level, box, &equipped);
    wram0_at(ram, 0xC6C6) = uint8_t(level);
    for (int k = 0; k < RING_BOX_SLOTS; ++k) wram0_at(ram, uint16_t(0xC6C0 + k)) = uint8_t(box[k]);
    wram0_at(ram, 0xC6C5) = uint8_t(equipped);

    set_treasure(SEASONS_RAM, ram, 0x41, rng.chance());
    wram0_at(ram, 0xC6BC) = uint8_t(rng.below(12));
    const int rupees = rng.below(1000);
    wram0_at(ram, 0xC6A5) = to_bcd(rupees % 100), wram0_at(ram, 0xC6A6) = to_bcd(rupees / 100);
    wram0_at(ram, 0xCBE5) = rng.chance() ? 0xA5 : 0x00;
    const int max_health = rng.between(3, 16) * 4;
    wram0_at(ram, 0xC6A3) = uint8_t(max_health), wram0_at(ram, 0xC6A2) = uint8_t(rng.between(1, max_health));
    const int capacity = BOMB_CAPACITIES[rng.below(3)];
    wram0_at(ram, 0xC6AB) = to_bcd(capacity);
    if (treasure_held(SEASONS_RAM, ram, 0x03)) wram0_at(ram, 0xC6AA) = to_bcd(rng.between(0, capacity));
    if (treasure_held(SEASONS_RAM, ram, 0x0D)) wram0_at(ram, 0xC6AD) = to_bcd(rng.below(100));
    if (treasure_held(SEASONS_RAM, ram, 0x19)) {
        for (int k = 0; k < SEED_TYPES; ++k)
            wram0_at(ram, uint16_t(0xC6B5 + k)) = to_bcd(rng.between(0, seed_capacity(wram0_at(ram, 0xC6AE))));
    }
    if (rng.chance()) wram0_at(ram, seasons_editor::GALE_TREES[rng.below(6)]) |= 0x10;
}

// A draft the window could produce from the file's reading.
void random_draft(Random& rng, Draft& d, bool gale_known) {
    for (int i = 0; i < seasons_editor::ITEM_COUNT; ++i) {
        d.owned[i] = rng.chance();
        d.level[i] = items[i].level_addr && d.owned[i] ? rng.between(1, items[i].max_level) : rng.between(-2, 9);
    }
    for (int id = 0; id < RING_COUNT; ++id) d.ring_state[id] = rng.below(3);
    d.ring_box_level = rng.below(4);
    random_ring_box(rng, d.ring_state, d.ring_box_level, d.ring_box, &d.equipped_ring);
    d.seasons = rng.below(16);
    d.trade_item = rng.below(13);
    d.rupees = rng.below(1000);
    d.heart_containers = rng.between(3, 16);
    d.refill_health = rng.chance();
    d.bomb_capacity = BOMB_CAPACITIES[rng.below(3)];

    auto newly = [&](int row) { return d.owned[row] && !treasure_held(SEASONS_RAM, d.snapshot, items[row].id); };
    if (d.owned[BOMBS]) d.bombs = rng.below(100), d.bombs_touched = rng.chance() || newly(BOMBS);
    if (d.owned[BOMBCHUS]) d.bombchus = rng.below(100), d.bombchus_touched = rng.chance() || newly(BOMBCHUS);
    if (d.owned[SATCHEL]) {
        for (int k = 0; k < SEED_TYPES; ++k) {
            if (k == GALE && !gale_known) continue;
            d.seeds[k] = rng.below(100);
            d.seeds_touched[k] = rng.chance() || newly(SATCHEL);
        }
    }
}

void expect_read_back(const Draft& want, const Draft& got) {
    for (int i = 0; i < seasons_editor::ITEM_COUNT; ++i) {
        EXPECT_EQ(got.owned[i], want.owned[i]) << items[i].label;
        if (want.owned[i] && items[i].level_addr) EXPECT_EQ(got.level[i], want.level[i]) << items[i].label;
    }
    for (int id = 0; id < RING_COUNT; ++id) EXPECT_EQ(got.ring_state[id], want.ring_state[id]) << "ring " << id;
    EXPECT_EQ(got.ring_box_level, want.ring_box_level);
    for (int k = 0; k < RING_BOX_SLOTS; ++k) EXPECT_EQ(got.ring_box[k], want.ring_box[k]) << "slot " << k;
    EXPECT_EQ(got.equipped_ring, want.equipped_ring);
    if (want.owned[ROD]) EXPECT_EQ(got.seasons, want.seasons);
    EXPECT_EQ(got.trade_item, want.trade_item);
    EXPECT_EQ(got.rupees, want.rupees);
    EXPECT_EQ(got.heart_containers, want.heart_containers);
    EXPECT_EQ(got.bomb_capacity, want.bomb_capacity);
    EXPECT_EQ(got.bombs, std::min(want.bombs, want.bomb_capacity));
    EXPECT_EQ(got.bombchus, want.bombchus);
    const int cap = seed_capacity(want.level[SATCHEL]);
    for (int k = 0; k < SEED_TYPES; ++k)
        EXPECT_EQ(got.seeds[k], want.owned[SATCHEL] ? std::min(want.seeds[k], cap) : want.seeds[k]) << "seed " << k;
}

TEST_F(SeasonsModel, RandomValidDraftsBuildTouchOnlyTheirBytesAndReadBack) {
    const std::set<uint16_t> writable = bytes_build_may_write();
    Random rng(20261213);
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        random_file(rng, game);
        read();
        bool gale_known = false;
        for (uint16_t tree : seasons_editor::GALE_TREES) gale_known |= (live(tree) & 0x10) != 0;
        random_draft(rng, draft, gale_known);
        ASSERT_TRUE(build()) << message;

        for (uint32_t a = 0xC000; a < 0xD000; ++a) {
            if (!writable.count(uint16_t(a))) ASSERT_EQ(built(uint16_t(a)), live(uint16_t(a))) << std::hex << a;
        }
        std::memcpy(game.ctx()->wram, out, WRAM0_SIZE);
        Draft again{};
        seasons_editor::read_draft(game.ctx(), again);
        expect_read_back(draft, again);
        if (HasFailure()) return;
    }
}

} // namespace
} // namespace seasons_test
