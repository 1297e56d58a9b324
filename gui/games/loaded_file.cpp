/*
 * Decides from work RAM and high RAM whether a file of the given game is loaded.
 */
#include "gui/games/loaded_file.h"

#include <cstring>

#include "core/vexl.h"

const uint8_t SEASONS_FILE_MARKER[8] = {'Z', '1', '1', '2', '1', '6', '-', '0'};
const uint8_t AGES_FILE_MARKER[8] = {'Z', '2', '1', '2', '1', '6', '-', '0'};

bool oracle_file_loaded(const GBContext* ctx, OracleGame game) {
    if (game == OracleGame::none || !ctx || !ctx->wram || !ctx->hram) return false;
    const bool ages = game == OracleGame::ages;
    const uint8_t* wram = ctx->wram;
    const uint8_t* marker = ages ? AGES_FILE_MARKER : SEASONS_FILE_MARKER;
    const uint16_t slot_addr = ages ? AGES_FILE_SLOT_ADDR : SEASONS_FILE_SLOT_ADDR;
    // All three conditions must hold. A slot byte of 3 or more rejects the file even when the
    // marker matches.
    return std::memcmp(wram + (FILE_MARKER_ADDR - 0xC000), marker, 8) == 0 &&
           wram[0xC611 - 0xC000] == (ages ? 1 : 0) && ctx->hram[slot_addr - 0xFF80] <= 2;
}
