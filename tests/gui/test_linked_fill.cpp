// Typing a secret into the games' own entry screens: the bytes written, the
// checks and their order, and that a refusal writes nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "gui/games/banked_memory.h"
#include "gui/linked/linked_game.h"
#include "tests/gui/game_memory_fixture.h"

namespace {

namespace ql = quarnel_linked;
using Symbols = std::vector<uint8_t>;
using ql::FillScreen;

// These are the status texts fill_secret must report word for word; several tests share them.
const char SEASONS_SCREEN[] =
    "In Seasons, choose Secrets for an empty game-file slot and wait for its 20-symbol entry screen.";
const char RING_SCREEN[] = "In Seasons, ask the red snake to enter a ring secret and wait for its 15-symbol screen.";
const char NO_GAME[] = "No running game is available.";
const char SLOT_USED[] = "That game-file slot contains a save. Choose an empty slot first.";
const char GAME_FILLED[] =
    "Filled the new-game entry screen. Close this window, then use the game's OK option to confirm.";
const char RING_FILLED[] =
    "Filled the ring-secret screen. Close this window, then use the game's OK option. The snake will check and add "
    "the rings.";
const char RING_ID[] = "Ring password Game ID differs from this file. Use Read current loaded file, then generate again.";

// One fixed set of choices; only the target and the game id vary between tests.
ql::Game game_for(int target, int game_id = 4660) {
    return {game_id, target, ql::COMPANION_DIMITRI, 42, "Ab", "z-", true, false, false};
}

// Fails the calling test with the builder's message if the choices are refused.
Symbols game_secret(int target, int game_id = 4660) {
    Symbols out;
    std::string message;
    EXPECT_TRUE(ql::game_secret(game_for(target, game_id), out, message)) << message;
    return out;
}

// The ring-secret counterpart, with a fixed default ring mask.
Symbols ring_secret(int game_id, uint64_t rings = 0x8706050403020101ull) {
    Symbols out;
    std::string message;
    EXPECT_TRUE(ql::ring_secret(game_id, rings, out, message)) << message;
    return out;
}

// The first game secret for `target` whose symbols hold a 37, the symbol
// whose character code once was the triangle's.
Symbols game_secret_with_37(int target) {
    // Ids are tried in order from 1, so the same secret comes back on each run; finding none fails
    // the test rather than letting it pass with nothing checked.
    for (int id = 1; id < 2000; ++id) {
        Symbols s = game_secret(target, id);
        if (std::find(s.begin(), s.end(), 37) != s.end()) return s;
    }
    ADD_FAILURE() << "no secret with symbol 37";
    return {};
}

// Twenty symbols with a good checksum whose kind bit says ring.
Symbols twenty_with_ring_kind() {
    Symbols plain(20, 0);
    plain[0] = 0x02;   // position 4
    plain[19] = 0x02;  // checksum
    // ql::decipher turns these plain symbols into secret form here, while the ring tests use it to
    // turn text back into plain symbols, so it maps both ways.
    return ql::decipher(plain);
}

// The game's secret-entry screen for a new file, Seasons or Ages.
void enter_game_screen(GameMemory& m, bool ages, uint8_t slot = 1) {
    // Sets every byte the game-screen check reads to an accepted value;
    // EachEntryScreenByteMustHoldItsValue breaks them one at a time.
    for (auto [addr, value] : std::initializer_list<std::pair<uint16_t, uint8_t>>{
             {0xC2EE, 0}, {0xCBB3, 6}, {0xCBB4, 1}, {0xCBB7, 0x82}, {0xCBB8, 0x13}, {0xCBCB, 0}, {0xC4AB, 0}}) {
        m.w(addr) = value;
    }
    // Seasons and Ages read this check byte from different addresses.
    m.w(ages ? 0xCC88 : 0xCCA2) = 0;
    // Slots 0 to 2 pass the screen check; slot 3 fails it.
    m.h(ages ? AGES_FILE_SLOT_ADDR : SEASONS_FILE_SLOT_ADDR) = slot;
}

// The red snake's ring screen, with a loaded file that owns a ring box.
void enter_ring_screen(GameMemory& m, uint16_t stored_id) {
    m.load_file(OracleGame::seasons, 2);
    for (auto [addr, value] : std::initializer_list<std::pair<uint16_t, uint8_t>>{
             {0xC2EE, 2}, {0xC2EF, 1}, {0xCBCB, 6}, {0xCBB4, 1}, {0xCBB7, 0x81}, {0xCBB8, 0x0E}, {0xCCA2, 2},
             {0xC4AB, 0}}) {
        m.w(addr) = value;
    }
    // Bit 0x10 here is what RingScreenChecksRunInOrder clears to reach the ring-box refusal; level
    // 2 at 0xC6C6 passes, while levels 0 and 4 fail.
    m.w(0xC697) |= 0x10;
    m.w(0xC6C6) = 2;
    // The id is stored low byte first: 300 becomes 0x2C then 0x01, so writing 44 to 0xC600 later
    // turns 301 into 300.
    m.w(0xC600) = uint8_t(stored_id);
    m.w(0xC601) = uint8_t(stored_id >> 8);
}

// Copies all four memory buffers; the defaulted == compares them whole, so any stray byte a fill
// writes fails the test.
struct Buffers {
    std::vector<uint8_t> wram, vram, hram, eram;
    explicit Buffers(const GameMemory& m) : wram(m.wram), vram(m.vram), hram(m.hram), eram(m.eram) {}
    bool operator==(const Buffers&) const = default;
};

// What a fill must have written: for each symbol its character code in the
// entry line and its glyph from the game's font, spaces to the end of the
// line, the cursor on the last symbol.
Buffers expected_after_fill(const GameMemory& m, const Symbols& symbols) {
    // Starts from a copy of the current buffers so that only the entry-screen bytes differ. The
    // line is at wram_offset(4, 0xD7C0), glyph copies go to wram bank 4 at 0xC00 and vram bank 1
    // at 0xC00, and glyphs are read from bank 5 at 32 bytes per symbol. For 20 symbols the codes
    // fill 0x7C0-0x7D3, spaces fill 0x7D4-0x7DF and the cursor is 19; for 15 symbols the spaces
    // start at 0x7CF and the cursor is 14.
    Buffers e(m);
    const size_t n = symbols.size();
    for (size_t i = 0; i < n; ++i) {
        e.wram[4 * 0x1000 + 0x7C0 + i] = ql::native_symbols[symbols[i]];
        const uint8_t* glyph = &m.wram[5 * 0x1000 + 32 * symbols[i]];
        std::copy(glyph, glyph + 32, &e.wram[4 * 0x1000 + 0xC00 + 32 * i]);
        std::copy(glyph, glyph + 32, &e.vram[0x2000 + 0xC00 + 32 * i]);
    }
    std::fill(&e.wram[4 * 0x1000 + 0x7C0 + n], &e.wram[4 * 0x1000 + 0x7E0], 0x20);
    e.wram[0xCBBE - 0xC000] = uint8_t(n - 1);
    return e;
}

void expect_refused(GameMemory& m, FillScreen screen, const Symbols& symbols, const std::string& message) {
    // Snapshots first, then demands both the exact status and byte-for-byte unchanged buffers.
    const Buffers before(m);
    std::string status;
    EXPECT_FALSE(ql::fill_secret(&m.ctx, screen, symbols, status));
    EXPECT_EQ(status, message);
    EXPECT_TRUE(Buffers(m) == before) << "a refused fill wrote to the game";
}

void expect_filled(GameMemory& m, FillScreen screen, const Symbols& symbols, const char* message) {
    // The expected image is built before the fill, from the state the fill starts with.
    const Buffers expected = expected_after_fill(m, symbols);
    std::string status;
    EXPECT_TRUE(ql::fill_secret(&m.ctx, screen, symbols, status)) << status;
    EXPECT_EQ(status, message);
    EXPECT_TRUE(Buffers(m) == expected) << "the fill wrote other bytes than the entry screen's";
}

TEST(LinkedFill, SeasonsGameScreenGetsSymbolsGlyphsSpacesAndCursorAndNothingElse) {
    GameMemory m;
    enter_game_screen(m, false);
    const Symbols s = game_secret_with_37(ql::TARGET_SEASONS);
    expect_filled(m, FillScreen::seasons_game, s, GAME_FILLED);
    // Beyond the full image, symbols 37 and 22 are pinned to their entry codes directly, so a
    // native_symbols change that also shifts the expected image is still caught.
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == 37) EXPECT_EQ(m.w(0xD7C0 + i, 4), 0x5C) << i;
        if (s[i] == 22) EXPECT_EQ(m.w(0xD7C0 + i, 4), 0x7E) << i;
    }
    // 0xD7D4 is the first byte after the 20 symbols, and the cursor holds 19, the last index.
    EXPECT_EQ(m.w(0xD7D4, 4), 0x20);
    EXPECT_EQ(m.w(0xCBBE), 19);
}

TEST(LinkedFill, AgesGameScreenUsesItsOwnStateAndSlotBytes) {
    GameMemory m;
    enter_game_screen(m, true, 2);
    m.w(0xCCA2) = 7;  // a Seasons-only byte: Ages does not look at it
    // A Seasons-target secret is refused on a ready Ages screen, which then accepts the Ages
    // secret in slot 2.
    expect_refused(m, FillScreen::ages_game, game_secret(ql::TARGET_SEASONS),
                   "The password targets the other game. Choose the matching password target and generate again.");
    expect_filled(m, FillScreen::ages_game, game_secret(ql::TARGET_AGES), GAME_FILLED);

    GameMemory busy;
    enter_game_screen(busy, true);
    // With 0xCC88 nonzero the Ages screen check fails with Ages' own wording.
    busy.w(0xCC88) = 1;
    expect_refused(busy, FillScreen::ages_game, game_secret(ql::TARGET_AGES),
                   "In Ages, choose Secrets for an empty game-file slot and wait for its 20-symbol entry screen.");
}

TEST(LinkedFill, SeasonsRingScreenGetsFifteenSymbolsAndSpacesFromTheirEnd) {
    GameMemory m;
    enter_ring_screen(m, 300);
    const Symbols s = ring_secret(300);
    expect_filled(m, FillScreen::seasons_ring, s, RING_FILLED);
    // The 15th symbol lands at 0xD7CE and the spaces start right after it, at 0xD7CF.
    EXPECT_EQ(m.w(0xD7CE, 4), ql::native_symbols[s[14]]);
    EXPECT_EQ(m.w(0xD7CF, 4), 0x20);
    EXPECT_EQ(m.w(0xCBBE), 14);
}

TEST(LinkedFill, GameScreenChecksRunInOrderAndEachRefusalWritesNothing) {
    GameMemory m;
    // Every later check would fail too: a short cartridge RAM, another screen
    // and a used slot.
    m.ctx.eram_size = 0x1FFF;
    enter_game_screen(m, false, 0);
    m.w(0xCBB8) = 0x12;
    std::memcpy(&m.eram[0x010 + 2], SEASONS_FILE_MARKER, 8);

    // Each expectation clears one cause, in check order: length, checksum, secret kind, target
    // game, buffers, screen, then slot. An earlier check moved later would surface a later message
    // and fail here.
    const Symbols good = game_secret(ql::TARGET_SEASONS);
    Symbols bad_sum = good;
    // Flipping the low bit of one symbol breaks the checksum but keeps the length.
    bad_sum[7] ^= 1;
    expect_refused(m, FillScreen::seasons_game, ring_secret(4660), "This fill button accepts 20-symbol game secrets only.");
    expect_refused(m, FillScreen::seasons_game, bad_sum, "Password checksum does not match. Nothing was changed.");
    expect_refused(m, FillScreen::seasons_game, twenty_with_ring_kind(), "Wrong secret type.");
    expect_refused(m, FillScreen::seasons_game, game_secret(ql::TARGET_AGES),
                   "The password targets the other game. Choose the matching password target and generate again.");
    expect_refused(m, FillScreen::seasons_game, good, NO_GAME);
    // One byte short of 0x2000 was reported as no game; 0x2000 passes.
    m.ctx.eram_size = 0x2000;
    expect_refused(m, FillScreen::seasons_game, good, SEASONS_SCREEN);
    m.w(0xCBB8) = 0x13;
    expect_refused(m, FillScreen::seasons_game, good, SLOT_USED);
    // Changing one marker byte is enough for the slot to count as empty.
    m.eram[0x010 + 2] = 'Y';
    expect_filled(m, FillScreen::seasons_game, good, GAME_FILLED);
}

TEST(LinkedFill, EachEntryScreenByteMustHoldItsValue) {
    // Each value differs from what enter_game_screen sets, and one change alone must fail the
    // screen check.
    const std::pair<uint16_t, uint8_t> wrong[] = {
        {0xC2EE, 2}, {0xCBB3, 5}, {0xCBB4, 0}, {0xCBB7, 0x81}, {0xCBB8, 0x0E}, {0xCBCB, 1}, {0xCCA2, 1}, {0xC4AB, 1},
    };
    for (auto [addr, value] : wrong) {
        GameMemory m;
        enter_game_screen(m, false);
        m.w(addr) = value;
        // Reports which address failed, since all iterations share one message.
        SCOPED_TRACE(addr);
        expect_refused(m, FillScreen::seasons_game, game_secret(ql::TARGET_SEASONS), SEASONS_SCREEN);
    }
    GameMemory slot3;
    enter_game_screen(slot3, false, 3);
    // Slot 3 is outside the three slots and fails with the screen message, not as a used slot.
    expect_refused(slot3, FillScreen::seasons_game, game_secret(ql::TARGET_SEASONS), SEASONS_SCREEN);
}

TEST(LinkedFill, ASlotHoldsASaveWhenItsPrimaryOrBackupCopyHasThisGamesMarker) {
    // Each slot's copies lie 0x550 bytes after the previous slot's, with primaries from 0x010 and
    // backups from 0x1000; the 8-byte marker sits 2 bytes into a copy.
    const size_t primary[3] = {0x010, 0x560, 0xAB0};
    const size_t backup[3] = {0x1000, 0x1550, 0x1AA0};
    for (uint8_t slot = 0; slot < 3; ++slot) {
        SCOPED_TRACE(int(slot));
        // Either copy alone holding the marker refuses the fill.
        for (size_t copy : {primary[slot], backup[slot]}) {
            GameMemory m;
            enter_game_screen(m, false, slot);
            std::memcpy(&m.eram[copy + 2], SEASONS_FILE_MARKER, 8);
            expect_refused(m, FillScreen::seasons_game, game_secret(ql::TARGET_SEASONS), SLOT_USED);
        }
        // The other game's file and the neighbouring slots do not count.
        GameMemory m;
        enter_game_screen(m, false, slot);
        std::memcpy(&m.eram[primary[slot] + 2], AGES_FILE_MARKER, 8);
        std::memcpy(&m.eram[backup[slot] + 2], AGES_FILE_MARKER, 8);
        // (slot + 1) % 3 picks the next slot, wrapping slot 2 to slot 0.
        std::memcpy(&m.eram[primary[(slot + 1) % 3] + 2], SEASONS_FILE_MARKER, 8);
        expect_filled(m, FillScreen::seasons_game, game_secret(ql::TARGET_SEASONS), GAME_FILLED);
    }
    GameMemory ages;
    enter_game_screen(ages, true, 0);
    // On Ages the marker checked is Ages' own, here in the slot 0 backup.
    std::memcpy(&ages.eram[0x1000 + 2], AGES_FILE_MARKER, 8);
    expect_refused(ages, FillScreen::ages_game, game_secret(ql::TARGET_AGES), SLOT_USED);
}

TEST(LinkedFill, RingScreenChecksRunInOrderAndEachRefusalWritesNothing) {
    GameMemory m;
    // There is no cartridge RAM, so the buffer check fails for as long as it stays null.
    m.ctx.eram = nullptr;
    enter_ring_screen(m, 301);
    m.w(0xCCA2) = 0;
    m.w(0xC697) &= uint8_t(~0x10);

    // The ring checks run in this order: length, checksum, secret kind, buffers, screen, ring box,
    // then game id; each step clears one cause in turn.
    const Symbols good = ring_secret(300);
    Symbols bad_sum = good;
    // Flipping bit 1 of one symbol breaks the checksum.
    bad_sum[3] ^= 2;
    expect_refused(m, FillScreen::seasons_ring, game_secret(ql::TARGET_SEASONS),
                   "Choose a 15-symbol ring password for this screen.");
    expect_refused(m, FillScreen::seasons_ring, bad_sum, "Password checksum does not match. Nothing was changed.");
    // Fifteen enciphered zeros pass the checksum but are not of the ring kind.
    expect_refused(m, FillScreen::seasons_ring, ql::decipher(Symbols(15, 0)), "Wrong secret type.");
    expect_refused(m, FillScreen::seasons_ring, good, NO_GAME);
    m.ctx.eram = m.eram.data();
    expect_refused(m, FillScreen::seasons_ring, good, RING_SCREEN);
    m.w(0xCCA2) = 2;
    expect_refused(m, FillScreen::seasons_ring, good, "The loaded file needs its own ring box.");
    m.w(0xC697) |= 0x10;
    expect_refused(m, FillScreen::seasons_ring, good, RING_ID);
    m.w(0xC600) = 44;  // 300 = 0x012C
    expect_filled(m, FillScreen::seasons_ring, good, RING_FILLED);
}

TEST(LinkedFill, RingScreenNeedsTheSnakesStateAFileAndARingBox) {
    // Each change alone fails the ring screen check, including 0xC611 and 0xC5B3, which
    // enter_ring_screen itself never writes.
    const std::pair<uint16_t, uint8_t> wrong[] = {
        {0xC611, 1}, {0xC2EE, 0}, {0xC2EF, 0}, {0xCBCB, 0}, {0xCBB4, 0}, {0xCBB7, 0x82}, {0xCBB8, 0x13},
        {0xCCA2, 0}, {0xC4AB, 1}, {0xC5B3, '2'},
    };
    for (auto [addr, value] : wrong) {
        GameMemory m;
        enter_ring_screen(m, 300);
        m.w(addr) = value;
        SCOPED_TRACE(addr);
        expect_refused(m, FillScreen::seasons_ring, ring_secret(300), RING_SCREEN);
    }
    // Level 2 from enter_ring_screen passes; levels 0 and 4 count as no ring box.
    for (uint8_t level : {0, 4}) {
        GameMemory m;
        enter_ring_screen(m, 300);
        m.w(0xC6C6) = level;
        expect_refused(m, FillScreen::seasons_ring, ring_secret(300), "The loaded file needs its own ring box.");
    }
}

TEST(LinkedFill, RingScreenComparesTheGameIdAsStoredSoBit15IsRefused) {
    GameMemory m;
    // The stored id keeps bit 15 in the comparison, so 0x8000 | 300 differs from 300 even though
    // reading the file drops that bit.
    enter_ring_screen(m, 0x8000 | 300);
    expect_refused(m, FillScreen::seasons_ring, ring_secret(300), RING_ID);
}

TEST(LinkedFill, NoFillWithoutAScreenOrWithoutTheMachinesBuffers) {
    GameMemory m;
    enter_game_screen(m, false);
    // No screen, a null vram or a null context all end in the no-game message, and the first two
    // write nothing.
    expect_refused(m, FillScreen::none, game_secret(ql::TARGET_SEASONS), NO_GAME);
    m.ctx.vram = nullptr;
    expect_refused(m, FillScreen::seasons_game, game_secret(ql::TARGET_SEASONS), NO_GAME);
    std::string status;
    EXPECT_FALSE(ql::fill_secret(nullptr, FillScreen::seasons_game, game_secret(ql::TARGET_SEASONS), status));
    EXPECT_EQ(status, NO_GAME);
}

TEST(LinkedFill, TheButtonServesTheRunningGamesScreens) {
    EXPECT_EQ(ql::fill_screen_for(OracleGame::seasons, ql::Kind::game), FillScreen::seasons_game);
    EXPECT_EQ(ql::fill_screen_for(OracleGame::seasons, ql::Kind::ring), FillScreen::seasons_ring);
    EXPECT_EQ(ql::fill_screen_for(OracleGame::ages, ql::Kind::game), FillScreen::ages_game);
    // Ages has no ring screen, and with no running game a game secret has none either.
    EXPECT_EQ(ql::fill_screen_for(OracleGame::ages, ql::Kind::ring), FillScreen::none);
    EXPECT_EQ(ql::fill_screen_for(OracleGame::none, ql::Kind::game), FillScreen::none);
}

TEST(BankedMemory, SpansOutsideTheBufferAreRefusedWithoutOverflow) {
    uint8_t bytes[0x100] = {};
    const BankedMemory mem{bytes, sizeof bytes};
    // span(offset, length) gives a pointer only when the whole range fits: 0xF8 + 8 ends exactly
    // at 0x100 and passes, while 0xF9 + 8 runs one past and fails.
    EXPECT_EQ(mem.span(0, 0x100), bytes);
    EXPECT_EQ(mem.span(0xF8, 8), bytes + 0xF8);
    EXPECT_EQ(mem.span(0xF9, 8), nullptr);
    // An offset past the end fails even for length 0, and SIZE_MAX in either argument fails
    // instead of wrapping to a small sum.
    EXPECT_EQ(mem.span(0x101, 0), nullptr);
    EXPECT_EQ(mem.span(8, SIZE_MAX), nullptr);
    EXPECT_EQ(mem.span(SIZE_MAX, 2), nullptr);
    // An empty view refuses even one byte.
    EXPECT_EQ(BankedMemory{}.span(0, 1), nullptr);
    // 0xD7C0 in bank 4 gives 4 * 0x1000 + 0x7C0, while 0xC100 gives 0x100 though bank 4 is passed;
    // vram bank 1 adds 0x2000 to 0x8C00 - 0x8000. These are the offsets expected_after_fill
    // writes.
    EXPECT_EQ(wram_offset(4, 0xD7C0), 0x47C0u);
    EXPECT_EQ(wram_offset(4, 0xC100), 0x100u);
    EXPECT_EQ(vram_offset(1, 0x8C00), 0x2C00u);
    EXPECT_EQ(wram_memory(nullptr).span(0, 1), nullptr);

    GBContext ctx{};
    uint8_t eram[0x10] = {};
    ctx.eram = eram;
    ctx.eram_size = sizeof eram;
    // eram_memory is bounded by eram_size: 0x10 + 8 runs past the 16-byte buffer, while 0x8 + 8
    // ends on it.
    EXPECT_EQ(eram_memory(&ctx).span(0x10, 8), nullptr);
    EXPECT_EQ(eram_memory(&ctx).span(0x8, 8), eram + 8);
}

// --- Read current loaded file ---------------------------------------------------

const char READ_FAILED[] = "Load your normal game first to read its identity. You can also enter the choices manually.";

// Writes a loaded Seasons file's identity; each value is one the LinkedRead tests expect back.
void put_identity(GameMemory& m) {
    m.load_file(OracleGame::seasons);
    m.w(0xC2EE) = 2;
    m.w(0xC600) = 0x34;
    m.w(0xC601) = 0x92;  // 0x9234: bit 15 set
    std::memcpy(&m.w(0xC602), "Hero5", 5);
    std::memcpy(&m.w(0xC609), "Kid\0\0", 5);
    // The two high bits are set and dropped by the read, leaving child_behavior 37.
    m.w(0xC60F) = 0xC0 | 37;
    m.w(0xC610) = 13;
    m.w(0xC615) = 1;
    const uint8_t held[8] = {0x01, 0, 0, 0, 0, 0, 0, 0x80};  // rings 0 and 63
    // Ring n is bit n % 8 of byte n / 8: 0x01 in byte 0 is ring 0, and 0x80 in byte 7 is ring 63.
    std::memcpy(&m.w(0xC616), held, 8);
}

TEST(LinkedRead, TakesTheFilesIdentityWithoutBit15AndTargetsTheOtherGame) {
    GameMemory m;
    put_identity(m);
    ql::Game game = game_for(ql::TARGET_SEASONS);
    game.linked_story = false;
    game.heros_quest = true;
    bool rings[64];
    // Every ring starts true, so the read must also clear the rings the file lacks.
    std::fill(std::begin(rings), std::end(rings), true);
    std::string status;
    ASSERT_TRUE(ql::read_loaded_file(&m.ctx, OracleGame::seasons, game, rings, status));
    EXPECT_EQ(status,
              "Read the loaded file. Target game was set to the other adventure. Check the choices before generating.");
    // Bit 15 is dropped: 0x9234 & 0x7FFF is 0x1234.
    EXPECT_EQ(game.game_id, 0x1234);
    EXPECT_EQ(game.target_game, ql::TARGET_AGES);
    EXPECT_STREQ(game.hero_name, "Hero5");
    EXPECT_STREQ(game.child_name, "Kid");
    EXPECT_EQ(game.child_behavior, 37);
    EXPECT_EQ(game.companion, 13);
    EXPECT_TRUE(game.free_ring_received);
    EXPECT_FALSE(game.linked_story);  // kept
    EXPECT_TRUE(game.heros_quest);    // kept
    for (int id = 0; id < 64; ++id) EXPECT_EQ(rings[id], id == 0 || id == 63) << id;

    // An Ages file on the Ages image: the target becomes Seasons.
    std::memcpy(&m.w(FILE_MARKER_ADDR), AGES_FILE_MARKER, 8);
    ASSERT_TRUE(ql::read_loaded_file(&m.ctx, OracleGame::ages, game, rings, status));
    EXPECT_EQ(game.target_game, ql::TARGET_SEASONS);
}

TEST(LinkedRead, ACompanionOutside11To13IsReadAsRicky) {
    // Tries the edges 10 and 14 and the extremes 0 and 0xFF; 13 from put_identity lies inside the
    // range and is kept.
    for (uint8_t companion : {0, 10, 14, 0xFF}) {
        GameMemory m;
        put_identity(m);
        m.w(0xC610) = companion;
        ql::Game game = game_for(ql::TARGET_SEASONS);
        bool rings[64];
        std::string status;
        ASSERT_TRUE(ql::read_loaded_file(&m.ctx, OracleGame::seasons, game, rings, status));
        EXPECT_EQ(game.companion, ql::COMPANION_RICKY) << int(companion);
    }
}

TEST(LinkedRead, NeedsNormalPlayAndEitherGamesMarker) {
    const ql::Game before = game_for(ql::TARGET_SEASONS);
    // There are three failures: 0xC2EE cleared, 0xC5B9 changed, or no wram. Each must leave the
    // game choices and rings untouched, so nothing is written before every check passes.
    for (int fault = 0; fault < 3; ++fault) {
        GameMemory f;
        put_identity(f);
        if (fault == 0) f.w(0xC2EE) = 0;
        if (fault == 1) f.w(0xC5B9) = '1';
        if (fault == 2) f.ctx.wram = nullptr;
        ql::Game game = before;
        bool rings[64] = {};
        std::string status;
        EXPECT_FALSE(ql::read_loaded_file(&f.ctx, OracleGame::seasons, game, rings, status));
        EXPECT_EQ(status, READ_FAILED);
        EXPECT_EQ(game.game_id, before.game_id);
        EXPECT_EQ(game.target_game, before.target_game);
        EXPECT_STREQ(game.hero_name, before.hero_name);
        EXPECT_EQ(std::count(std::begin(rings), std::end(rings), true), 0);
    }
    std::string status;
    ql::Game game = before;
    bool rings[64];
    // A null context fails the same way.
    EXPECT_FALSE(ql::read_loaded_file(nullptr, OracleGame::seasons, game, rings, status));
    EXPECT_EQ(status, READ_FAILED);
}

}  // namespace
