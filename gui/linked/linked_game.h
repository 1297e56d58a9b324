// The Linked Game window's access to the running game: reading the loaded
// file's identity, and typing a secret into the game's own secret-entry
// screen (the Seasons and Ages new-game screens and the Seasons ring-secret
// screen). Plain C++ over the machine's memory buffers, no GUI. Every check
// runs before the first byte is written; a refusal writes nothing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gui/games/game_rom.h"
#include "gui/linked/quarnel_linked.h"

struct GBContext;

namespace quarnel_linked {

// The fill a window offers: the new-game screen of the running game, or the
// Seasons ring-secret screen.
enum class FillScreen { none, seasons_game, ages_game, seasons_ring };

// The screen the fill button serves for a password kind on the running game;
// none when there is no button (the ring kind with Ages, or neither game).
FillScreen fill_screen_for(OracleGame running, Kind kind);

// Types the secret (symbols as written, still enciphered) into `screen`.
// Runs the screen's checks in order; the first failure sets `status` to its
// message and nothing is written. On success `status` tells what to do next.
bool fill_secret(GBContext* ctx, FillScreen screen, const std::vector<uint8_t>& symbols, std::string& status);

// "Read current loaded file": the identity of the file in work RAM (either
// game's), with the target set to the game that is not running. Fields the
// file does not hold (`linked_story`, `heros_quest`) keep their values.
// Returns false with `status` set and nothing changed when no file is loaded.
bool read_loaded_file(const GBContext* ctx, OracleGame running, Game& game, bool rings[64], std::string& status);

}  // namespace quarnel_linked
