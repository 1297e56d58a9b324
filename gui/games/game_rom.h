// Which of the two supported USA images the machine is running. Every
// game-specific feature (extra item buttons, editors, resource caps, the
// Linked Game fill, the Debug window's game values) asks here.
#pragma once

#include <cstddef>
#include <cstdint>

struct GBContext;

enum class OracleGame : uint8_t { none, seasons, ages };

constexpr size_t ORACLE_ROM_SIZE = 0x100000;
extern const char SEASONS_ROM_SHA1[];
extern const char AGES_ROM_SHA1[];

// True when ctx holds a 1 MiB ROM whose SHA-1 is `game`'s digest. The digest
// is computed once per ROM buffer (keyed by its address), not per call.
bool oracle_rom_is(const GBContext* ctx, OracleGame game);

// Development build and tests only: every 1 MiB image counts as `game`'s
// (none restores the digest check). The size condition still applies.
void oracle_set_game_override(OracleGame game);
OracleGame oracle_game_override();

// How many times a ROM buffer has been hashed, so tests can see the cache work.
unsigned oracle_rom_hash_count();
// Forgets the cached digest. Tests that free and allocate machines call it,
// since a new image can land at the address of the last one hashed.
void oracle_rom_forget();
