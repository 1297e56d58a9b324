#include "gui/linked/linked_game.h"

#include <cstring>
#include <iterator>

#include "core/vexl.h"
#include "gui/games/banked_memory.h"
#include "gui/games/loaded_file.h"

namespace quarnel_linked {

namespace {

const char MSG_NO_GAME[] = "No running game is available.";
const char MSG_GAME_COUNT[] = "This fill button accepts 20-symbol game secrets only.";
const char MSG_RING_COUNT[] = "Choose a 15-symbol ring password for this screen.";
const char MSG_OTHER_TARGET[] =
    "The password targets the other game. Choose the matching password target and generate again.";
const char MSG_SEASONS_SCREEN[] =
    "In Seasons, choose Secrets for an empty game-file slot and wait for its 20-symbol entry screen.";
const char MSG_AGES_SCREEN[] =
    "In Ages, choose Secrets for an empty game-file slot and wait for its 20-symbol entry screen.";
const char MSG_SLOT_USED[] = "That game-file slot contains a save. Choose an empty slot first.";
const char MSG_RING_SCREEN[] = "In Seasons, ask the red snake to enter a ring secret and wait for its 15-symbol screen.";
const char MSG_RING_BOX[] = "The loaded file needs its own ring box.";
const char MSG_RING_ID[] =
    "Ring password Game ID differs from this file. Use Read current loaded file, then generate again.";
const char MSG_GAME_FILLED[] =
    "Filled the new-game entry screen. Close this window, then use the game's OK option to confirm.";
const char MSG_RING_FILLED[] =
    "Filled the ring-secret screen. Close this window, then use the game's OK option. The snake will check and add "
    "the rings.";
const char MSG_READ_DONE[] =
    "Read the loaded file. Target game was set to the other adventure. Check the choices before generating.";
const char MSG_READ_FAILED[] =
    "Load your normal game first to read its identity. You can also enter the choices manually.";

// The entry screen: the typed characters of the 32-character line (work RAM
// bank 4), their glyphs (bank 4 and video RAM bank 1), the game's glyph of
// every symbol (bank 5), and the cursor.
constexpr unsigned ENTRY_BANK = 4;
constexpr uint16_t ENTRY_LINE = 0xD7C0;
constexpr size_t ENTRY_LINE_LENGTH = 32;
constexpr uint16_t ENTRY_GLYPHS = 0xDC00;
constexpr unsigned VRAM_GLYPH_BANK = 1;
constexpr uint16_t VRAM_GLYPHS = 0x8C00;
constexpr unsigned FONT_BANK = 5;
constexpr uint16_t FONT_GLYPHS = 0xD000;
constexpr size_t GLYPH_BYTES = 32;
constexpr uint16_t ENTRY_CURSOR = 0xCBBE;
constexpr uint8_t SPACE = 0x20;

// Save-slot copies in cartridge RAM: primary and backup of each of the three
// files; the file's marker text starts 2 bytes in.
constexpr size_t SLOT_PRIMARY[3] = {0x010, 0x560, 0xAB0};
constexpr size_t SLOT_BACKUP[3] = {0x1000, 0x1550, 0x1AA0};
constexpr size_t SLOT_MARKER_OFFSET = 2;
constexpr uint64_t MIN_ERAM = 0x2000;

uint8_t bank0(const GBContext* ctx, uint16_t addr) { return ctx->wram[addr - 0xC000]; }
uint8_t high(const GBContext* ctx, uint16_t addr) { return ctx->hram[hram_offset(addr)]; }

struct ByteIs {
    uint16_t addr;
    uint8_t value;
};

bool all_equal(const GBContext* ctx, const ByteIs* checks, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        if (bank0(ctx, checks[i].addr) != checks[i].value) return false;
    }
    return true;
}

bool memory_present(const GBContext* ctx) {
    return ctx && ctx->wram && ctx->hram && ctx->vram && ctx->eram && ctx->eram_size >= MIN_ERAM;
}

// The game's new-game secret screen for an empty file: the file-select
// state machine on its secret-entry step, no menu or text, slot 0-2.
bool on_game_screen(const GBContext* ctx, bool ages) {
    static const ByteIs SCREEN[] = {
        {0xC2EE, 0}, {0xCBB3, 6}, {0xCBB4, 1}, {0xCBB7, 0x82}, {0xCBB8, 0x13}, {0xCBCB, 0}, {0xC4AB, 0},
    };
    return all_equal(ctx, SCREEN, std::size(SCREEN)) && bank0(ctx, ages ? 0xCC88 : 0xCCA2) == 0 &&
           high(ctx, ages ? AGES_FILE_SLOT_ADDR : SEASONS_FILE_SLOT_ADDR) <= 2;
}

// The red snake's 15-symbol screen, reached from normal play with a loaded file.
bool on_ring_screen(const GBContext* ctx) {
    static const ByteIs SCREEN[] = {
        {0xC611, 0}, {0xC2EE, 2}, {0xC2EF, 1}, {0xCBCB, 6}, {0xCBB4, 1},
        {0xCBB7, 0x81}, {0xCBB8, 0x0E}, {0xCCA2, 2}, {0xC4AB, 0},
    };
    return std::memcmp(ctx->wram + (FILE_MARKER_ADDR - 0xC000), SEASONS_FILE_MARKER, 8) == 0 &&
           all_equal(ctx, SCREEN, std::size(SCREEN)) && high(ctx, SEASONS_FILE_SLOT_ADDR) <= 2;
}

// A slot holds a save when its primary or its backup copy starts with the
// running game's marker; the other game's marker is not this game's save.
// Copies that do not fit the cartridge RAM count as used, so nothing is typed
// over a file the check could not see.
bool slot_empty(const GBContext* ctx, int slot, const uint8_t marker[8]) {
    const BankedMemory eram = eram_memory(ctx);
    for (size_t base : {SLOT_PRIMARY[slot], SLOT_BACKUP[slot]}) {
        const uint8_t* copy = eram.span(base + SLOT_MARKER_OFFSET, 8);
        if (!copy || std::memcmp(copy, marker, 8) == 0) return false;
    }
    return true;
}

// Where the entry screen's bytes live for an n-symbol secret, all bounded.
struct EntryScreen {
    uint8_t* line;    // ENTRY_LINE_LENGTH characters
    uint8_t* glyphs;  // n glyphs in work RAM
    uint8_t* vram;    // n glyphs in video RAM
    uint8_t* font;    // 64 glyphs
    uint8_t* cursor;
};

bool entry_screen(GBContext* ctx, size_t n, EntryScreen& e) {
    const BankedMemory wram = wram_memory(ctx);
    const BankedMemory vram = vram_memory(ctx);
    e.line = wram.span(wram_offset(ENTRY_BANK, ENTRY_LINE), ENTRY_LINE_LENGTH);
    e.glyphs = wram.span(wram_offset(ENTRY_BANK, ENTRY_GLYPHS), GLYPH_BYTES * n);
    e.vram = vram.span(vram_offset(VRAM_GLYPH_BANK, VRAM_GLYPHS), GLYPH_BYTES * n);
    e.font = wram.span(wram_offset(FONT_BANK, FONT_GLYPHS), GLYPH_BYTES * 64);
    e.cursor = wram.span(wram_offset(0, ENTRY_CURSOR), 1);
    return e.line && e.glyphs && e.vram && e.font && e.cursor;
}

// Types the symbols as the game's own keyboard would: each character code and
// its glyph, the rest of the line blank, the cursor on the last symbol.
void type_secret(const EntryScreen& e, const std::vector<uint8_t>& symbols) {
    const size_t n = symbols.size();
    for (size_t i = 0; i < n; ++i) {
        const uint8_t s = symbols[i];
        e.line[i] = native_symbols[s];
        std::memcpy(e.glyphs + GLYPH_BYTES * i, e.font + GLYPH_BYTES * s, GLYPH_BYTES);
        std::memcpy(e.vram + GLYPH_BYTES * i, e.font + GLYPH_BYTES * s, GLYPH_BYTES);
    }
    std::memset(e.line + n, SPACE, ENTRY_LINE_LENGTH - n);
    *e.cursor = uint8_t(n - 1);
}

bool refuse(std::string& status, const char* message) {
    status = message;
    return false;
}

bool fill_game_screen(GBContext* ctx, bool ages, const std::vector<uint8_t>& symbols, std::string& status) {
    if (symbols.size() != GAME_SECRET_SYMBOLS) return refuse(status, MSG_GAME_COUNT);
    if (!check_symbols(symbols, status)) return false;
    Game game{};
    if (!read_game(decipher(symbols), game)) return refuse(status, "Wrong secret type.");
    if (game.target_game != (ages ? TARGET_AGES : TARGET_SEASONS)) return refuse(status, MSG_OTHER_TARGET);
    EntryScreen e{};
    if (!memory_present(ctx) || !entry_screen(ctx, symbols.size(), e)) return refuse(status, MSG_NO_GAME);
    if (!on_game_screen(ctx, ages)) return refuse(status, ages ? MSG_AGES_SCREEN : MSG_SEASONS_SCREEN);
    const int slot = high(ctx, ages ? AGES_FILE_SLOT_ADDR : SEASONS_FILE_SLOT_ADDR);
    if (!slot_empty(ctx, slot, ages ? AGES_FILE_MARKER : SEASONS_FILE_MARKER)) return refuse(status, MSG_SLOT_USED);
    type_secret(e, symbols);
    status = MSG_GAME_FILLED;
    return true;
}

bool fill_ring_screen(GBContext* ctx, const std::vector<uint8_t>& symbols, std::string& status) {
    if (symbols.size() != RING_SECRET_SYMBOLS) return refuse(status, MSG_RING_COUNT);
    if (!check_symbols(symbols, status)) return false;
    int game_id = 0;
    uint64_t rings = 0;
    if (!read_ring(decipher(symbols), game_id, rings)) return refuse(status, "Wrong secret type.");
    EntryScreen e{};
    if (!memory_present(ctx) || !entry_screen(ctx, symbols.size(), e)) return refuse(status, MSG_NO_GAME);
    if (!on_ring_screen(ctx)) return refuse(status, MSG_RING_SCREEN);
    const uint8_t level = bank0(ctx, 0xC6C6);
    if (!(bank0(ctx, 0xC697) & 0x10) || level < 1 || level > 3) return refuse(status, MSG_RING_BOX);
    // Compared as stored: a file whose Game ID has bit 15 set can never take
    // a ring secret, whose Game ID has 15 bits.
    const int stored_id = bank0(ctx, 0xC600) | bank0(ctx, 0xC601) << 8;
    if (stored_id != game_id) return refuse(status, MSG_RING_ID);
    type_secret(e, symbols);
    status = MSG_RING_FILLED;
    return true;
}

}  // namespace

FillScreen fill_screen_for(OracleGame running, Kind kind) {
    if (running == OracleGame::seasons) return kind == Kind::ring ? FillScreen::seasons_ring : FillScreen::seasons_game;
    if (running == OracleGame::ages && kind == Kind::game) return FillScreen::ages_game;
    return FillScreen::none;
}

bool fill_secret(GBContext* ctx, FillScreen screen, const std::vector<uint8_t>& symbols, std::string& status) {
    switch (screen) {
    case FillScreen::seasons_game: return fill_game_screen(ctx, false, symbols, status);
    case FillScreen::ages_game: return fill_game_screen(ctx, true, symbols, status);
    case FillScreen::seasons_ring: return fill_ring_screen(ctx, symbols, status);
    case FillScreen::none: break;
    }
    return refuse(status, MSG_NO_GAME);
}

bool read_loaded_file(const GBContext* ctx, OracleGame running, Game& game, bool rings[64], std::string& status) {
    if (!ctx || !ctx->wram || bank0(ctx, 0xC2EE) != 2) return refuse(status, MSG_READ_FAILED);
    const uint8_t* marker = ctx->wram + (FILE_MARKER_ADDR - 0xC000);
    if (std::memcmp(marker, SEASONS_FILE_MARKER, 8) != 0 && std::memcmp(marker, AGES_FILE_MARKER, 8) != 0) {
        return refuse(status, MSG_READ_FAILED);
    }
    game.game_id = (bank0(ctx, 0xC600) | bank0(ctx, 0xC601) << 8) & 0x7FFF;
    game.target_game = running == OracleGame::ages ? TARGET_SEASONS : TARGET_AGES;
    std::memcpy(game.hero_name, ctx->wram + (0xC602 - 0xC000), 5);
    game.hero_name[5] = 0;
    std::memcpy(game.child_name, ctx->wram + (0xC609 - 0xC000), 5);
    game.child_name[5] = 0;
    const uint8_t companion = bank0(ctx, 0xC610);
    game.companion = companion >= COMPANION_RICKY && companion <= COMPANION_MOOSH ? int32_t(companion) : int32_t(COMPANION_RICKY);
    game.child_behavior = bank0(ctx, 0xC60F) & 0x3F;
    game.free_ring_received = bank0(ctx, 0xC615) != 0;
    for (int id = 0; id < 64; ++id) rings[id] = (bank0(ctx, uint16_t(0xC616 + id / 8)) >> (id % 8)) & 1;
    status = MSG_READ_DONE;
    return true;
}

}  // namespace quarnel_linked
