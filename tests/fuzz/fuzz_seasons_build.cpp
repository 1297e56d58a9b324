// Fuzzes the item editors' build with arbitrary RAM and drafts, the first
// input byte choosing the game (odd: Ages, else Seasons): a loaded
// file standing still in gameplay, poked with input bytes before and after
// the draft is read, and a draft whose fields the input overrides (in range
// most of the time, anything at all otherwise). The work-RAM, high-RAM,
// output and message buffers have their exact sizes, so the sanitizers catch
// any access outside them; build must never change the game or the draft,
// and a refusal must name itself.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "core/vexl.h"
#include "gui/editors/ages_editor.h"
#include "gui/editors/seasons_editor.h"

namespace {

struct Input {
    const uint8_t* data;
    size_t size;
    uint8_t byte() {
        if (!size) return 0;
        --size;
        return *data++;
    }
    // Mostly a value in [lo, hi], sometimes any 32-bit value.
    int32_t value(int32_t lo, int32_t hi) {
        const uint8_t pick = byte();
        if (pick == 0xFF) {
            uint32_t v = 0;
            for (int i = 0; i < 4; ++i) v = v << 8 | byte();
            return int32_t(v);
        }
        return lo + int32_t(pick % uint32_t(hi - lo + 1));
    }
    bool flag() { return byte() & 1; }
};

void poke(Input& in, uint8_t* wram, uint8_t* hram, int file_slot) {
    for (int n = in.byte() % 24; n > 0; --n) {
        const uint16_t offset = uint16_t((in.byte() << 8 | in.byte()) & 0x0FFF);
        wram[offset] = in.byte();
    }
    if (in.byte() == 0xA5) hram[file_slot] = in.byte();
}

// A game's loaded file: marker, gameplay state, a sword, three hearts, 50
// rupees, bomb capacity 10, an empty ring list and ring box.
void put_file(const OracleGameRam& ram, uint8_t* wram, uint8_t* hram) {
    std::memcpy(&wram0_at(wram, FILE_MARKER_ADDR), ram.file_marker, 8);
    wram0_at(wram, 0xC611) = ram.game == OracleGame::ages;
    hram[ram.file_slot - 0xFF80] = 1;
    wram[0x2EE] = 2, wram[0x2EF] = 1, wram[0xD04] = 2, wram[0xD00] = 1;
    std::memset(wram + 0x5C0, 0xFF, 64);
    std::memset(&wram0_at(wram, ram.ring_box), 0xFF, 6);
    wram0_at(wram, ram.inventory) = 0x05, wram0_at(wram, ram.treasures) = 0x20;
    wram0_at(wram, ram.game == OracleGame::ages ? 0xC6B2 : 0xC6AC) = 1;
    wram0_at(wram, ram.health) = wram0_at(wram, ram.max_health) = 0x0C;
    wram0_at(wram, ram.rupees) = 0x50, wram0_at(wram, ram.bomb_capacity) = 0x10;
}

template <class Draft>
void override_draft(Input& in, const ItemEditorGame& game, Draft& d) {
    for (int i = 0; i < game.item_count; ++i) {
        if (in.flag()) d.owned[i] = !d.owned[i];
        if (in.flag()) d.level[i] = in.value(0, 3);
    }
    for (int n = in.byte() % 16; n > 0; --n) d.ring_state[in.byte() % RING_COUNT] = in.value(0, 2);
    d.ring_box_level = in.value(0, 3);
    for (int32_t& slot : d.ring_box) slot = in.flag() ? NO_RING : in.value(0, 63);
    d.equipped_ring = in.flag() ? NO_RING : in.value(0, 127);
    item_powers(d) = in.value(0, int32_t(game.max_powers));
    d.trade_item = in.value(0, 12);
    d.rupees = in.value(0, 999);
    d.heart_containers = in.value(3, 16);
    const int32_t capacities[3] = {10, 30, 50};
    d.bomb_capacity = in.flag() ? capacities[in.byte() % 3] : in.value(0, 60);
    d.bombs = in.value(0, 99);
    d.bombchus = in.value(0, 99);
    for (int32_t& seeds : d.seeds) seeds = in.value(0, 99);
    d.refill_health = in.flag();
    d.bombs_touched = in.flag();
    d.bombchus_touched = in.flag();
    for (bool& touched : d.seeds_touched) touched = in.flag();
}

template <class Draft>
void fuzz_build(Input& in, const ItemEditorGame& game) {
    const OracleGameRam& ram = *game.ram;
    const int slot = ram.file_slot - 0xFF80;
    std::unique_ptr<uint8_t[]> wram(new uint8_t[0x8000]());
    std::unique_ptr<uint8_t[]> hram(new uint8_t[0x7F]());
    std::unique_ptr<GBContext> ctx(new GBContext());
    ctx->wram = wram.get();
    ctx->hram = hram.get();
    if (!in.flag()) put_file(ram, wram.get(), hram.get());
    poke(in, wram.get(), hram.get(), slot);

    std::unique_ptr<Draft> draft(new Draft());
    read_item_draft(game, ctx.get(), *draft);
    override_draft(in, game, *draft);
    poke(in, wram.get(), hram.get(), slot);

    std::unique_ptr<uint8_t[]> ram_before(new uint8_t[0x8000]);
    std::memcpy(ram_before.get(), wram.get(), 0x8000);
    const uint8_t file_slot = hram[slot];
    std::unique_ptr<Draft> draft_before(new Draft(*draft));

    std::unique_ptr<uint8_t[]> out(new uint8_t[WRAM0_SIZE]);
    std::unique_ptr<char[]> message(new char[EDITOR_MESSAGE_SIZE]);
    message[0] = '\0';
    const bool built = build_item_draft(game, ctx.get(), *draft, out.get(), message.get(), EDITOR_MESSAGE_SIZE);

    if (std::memcmp(ram_before.get(), wram.get(), 0x8000) != 0 || hram[slot] != file_slot) std::abort();
    if (std::memcmp(draft_before.get(), draft.get(), sizeof *draft) != 0) std::abort();
    if (!built && message[0] == '\0') std::abort();
    // An accepted image keeps the loaded file's marker: it is still the same file.
    if (built && std::memcmp(out.get() + 0x5B2, ram.file_marker, 8) != 0) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Input in{data, size};
    if (in.byte() & 1) fuzz_build<ages_editor::Draft>(in, ages_editor::GAME);
    else fuzz_build<seasons_editor::Draft>(in, seasons_editor::GAME);
    return 0;
}
