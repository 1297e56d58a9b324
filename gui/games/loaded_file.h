// Whether the machine holds a save file of one of the two games, the way the
// games themselves mark a loaded file: the file's signature text in work RAM,
// the game's own byte at 0xC611 and a file-slot number of 0-2 in high RAM.
// The item editors, the Debug window's game values and the Linked Game
// window ask here.
#pragma once

#include <cstdint>

#include "gui/games/game_rom.h"

struct GBContext;

// Signature text the games keep at 0xC5B2-0xC5B9 for a loaded file (8 raw
// bytes, no terminator); the same text heads each save slot in cartridge RAM.
extern const uint8_t SEASONS_FILE_MARKER[8];  // "Z11216-0"
extern const uint8_t AGES_FILE_MARKER[8];     // "Z21216-0"
constexpr uint16_t FILE_MARKER_ADDR = 0xC5B2;

// High-RAM byte holding the game's current file slot (0-2).
constexpr uint16_t SEASONS_FILE_SLOT_ADDR = 0xFF98;
constexpr uint16_t AGES_FILE_SLOT_ADDR = 0xFF9A;

// True when work RAM and high RAM exist and hold a loaded file of `game`:
// its marker at 0xC5B2, 0xC611 = 0 (Seasons) or 1 (Ages) and the file-slot
// byte at most 2. Says nothing about which ROM runs.
bool oracle_file_loaded(const GBContext* ctx, OracleGame game);
