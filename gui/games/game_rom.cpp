/*
 * Identifies the running ROM by comparing its SHA-1 with the two stored digests. The last digest
 * is cached, keyed by the buffer's address, so repeated checks hash each buffer once. A game
 * override replaces the digest comparison, but the size check still applies.
 */
#include "gui/games/game_rom.h"

#include <cstring>

#include "core/sha1.h"
#include "core/vexl.h"

const char SEASONS_ROM_SHA1[] = "ba1268290fb2b1b70505d2d7b5825fc8a4816a4b";
const char AGES_ROM_SHA1[] = "880374fb978b18af4aa529e2e32f7ffb4d7dd2f4";

namespace {

OracleGame g_override = OracleGame::none;

// The digest of the ROM buffer hashed last.
const uint8_t* g_hashed_rom = nullptr;
char g_hashed_digest[41] = "";
unsigned g_hash_count = 0;

const char* digest_of(const uint8_t* rom) {
    // A different image placed at the same address keeps the old digest until oracle_rom_forget
    // clears the key.
    if (rom != g_hashed_rom) {
        quarnel_sha1(rom, ORACLE_ROM_SIZE, g_hashed_digest);
        g_hashed_rom = rom;
        ++g_hash_count;
    }
    return g_hashed_digest;
}

} // namespace

bool oracle_rom_is(const GBContext* ctx, OracleGame game) {
    if (game == OracleGame::none || !ctx || !ctx->rom || ctx->rom_size != ORACLE_ROM_SIZE) return false;
    if (g_override != OracleGame::none) return game == g_override;
    const char* want = game == OracleGame::seasons ? SEASONS_ROM_SHA1 : AGES_ROM_SHA1;
    return std::strcmp(digest_of(ctx->rom), want) == 0;
}

void oracle_set_game_override(OracleGame game) { g_override = game; }
OracleGame oracle_game_override() { return g_override; }
unsigned oracle_rom_hash_count() { return g_hash_count; }
void oracle_rom_forget() { g_hashed_rom = nullptr; }
