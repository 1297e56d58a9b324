// The resource caps: the item editors can set 16 heart containers, a bomb
// capacity of 50 and the 99-seed satchel, the tops of those ranges. The
// game's own next upgrade step above such a top is stored as the top itself,
// so an edited file never climbs past what the editors allow.
// Called by gb_write8 for the capped addresses only (core/game_hooks.h);
// editor writes go to the RAM buffer directly and are never capped.
#include <cstring>
#include <initializer_list>

#include "core/vexl.h"
#include "gui/editors/game_ram.h"
#include "gui/menu_gui.h"

namespace {

constexpr uint8_t TOP_MAX_HEALTH = 0x40;    // 16 hearts in quarter hearts
constexpr uint8_t NEXT_MAX_HEALTH = 0x44;
constexpr uint8_t TOP_BOMB_CAPACITY = 0x50; // BCD 50
constexpr uint8_t NEXT_BOMB_CAPACITY = 0x70;
constexpr uint8_t TOP_SATCHEL = 3;

bool title_is(const GBContext* ctx, const char* title) {
    return std::memcmp(ctx->rom + 0x134, title, std::strlen(title)) == 0;
}

// The game whose ROM header and loaded file the machine shows, if any.
const OracleGameRam* capped_game(const GBContext* ctx) {
    if (!ctx || !ctx->rom || !ctx->wram || ctx->rom_size <= 0x150) return nullptr;
    for (const OracleGameRam* ram : {&SEASONS_RAM, &AGES_RAM}) {
        if (title_is(ctx, ram->rom_title)) {
            const bool loaded = std::memcmp(&wram0_at(ctx->wram, FILE_MARKER_ADDR), ram->file_marker, 8) == 0;
            return loaded ? ram : nullptr;
        }
    }
    return nullptr;
}

uint8_t capped(const GBContext* ctx, const OracleGameRam& ram, uint8_t top, uint8_t value) {
    return oracle_rom_is(ctx, ram.game) ? top : value;
}

} // namespace

uint8_t menu_gui_cap_satchel(GBContext* ctx, uint16_t addr, uint8_t value) {
    const OracleGameRam* ram = capped_game(ctx);
    if (!ram || addr != ram->satchel_level || value != TOP_SATCHEL + 1) return value;
    if (wram0_at(ctx->wram, addr) != TOP_SATCHEL || !treasure_held(*ram, ctx->wram, ITEM_SEED_SATCHEL)) return value;
    return capped(ctx, *ram, TOP_SATCHEL, value);
}

uint8_t menu_gui_cap_resource_write(GBContext* ctx, uint16_t addr, uint8_t value) {
    const OracleGameRam* ram = capped_game(ctx);
    if (!ram) return value;
    if (addr == ram->max_health) {
        if (wram0_at(ctx->wram, ram->max_health) == TOP_MAX_HEALTH && value == NEXT_MAX_HEALTH)
            return capped(ctx, *ram, TOP_MAX_HEALTH, value);
    } else if (addr == ram->bomb_capacity || addr == ram->bombs) {
        // A write to the bomb count is judged by the capacity byte too.
        if (wram0_at(ctx->wram, ram->bomb_capacity) == TOP_BOMB_CAPACITY && value == NEXT_BOMB_CAPACITY)
            return capped(ctx, *ram, TOP_BOMB_CAPACITY, value);
    }
    return value;
}
