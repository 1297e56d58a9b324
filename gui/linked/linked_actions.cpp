/*
 * Holds the Linked Game window's state: the kind, the game fields, the ring choices, the password
 * text and the status. Its actions generate a secret from those fields, check or fill the password
 * in the text buffer, copy it as glyphs or take a pasted one. Each action builds or parses symbol
 * bytes through quarnel_linked and reports the outcome in linked_status. The text buffer changes
 * only after a secret is built and rechecked, or after a paste is parsed.
 */
#include "gui/linked/linked_actions.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "gui/linked/linked_game.h"

namespace ql = quarnel_linked;

namespace {

const char MSG_START[] = "Generate a password, or paste an existing one to check it.";
const char MSG_GENERATED[] = "Generated and checksum checked. Symbol words below represent the game's special characters.";
const char MSG_PASTED[] = "Clipboard password parsed and checksum checked.";

// The starting game fields, which linked_reset_state restores.
const ql::Game FIRST_GAME = {
    1, ql::TARGET_AGES, ql::COMPANION_RICKY, 0, "Link", "Pip", true, false, false,
};

// A secret's window form always fits: at most 20 words of 10 bytes and 3 spaces.
void set_text(const std::vector<uint8_t>& symbols) {
    std::snprintf(linked_text, sizeof linked_text, "%s", ql::format_words(symbols).c_str());
}

// On failure, parse's message goes into the status, so callers only need to return.
bool parse_text(std::vector<uint8_t>& symbols) {
    std::string message;
    if (ql::parse(linked_text, symbols, message)) return true;
    linked_status = message;
    return false;
}

}  // namespace

int linked_kind = LINKED_KIND_GAME;
ql::Game linked_game = FIRST_GAME;
bool linked_ring_choices[64];
char linked_text[ql::MAX_SECRET_TEXT];
std::string linked_status = MSG_START;

void linked_reset_state() {
    linked_kind = LINKED_KIND_GAME;
    linked_game = FIRST_GAME;
    std::memset(linked_ring_choices, 0, sizeof linked_ring_choices);
    linked_text[0] = 0;
    linked_status = MSG_START;
}

OracleGame linked_running_game(const GBContext* ctx) {
    // At most one check succeeds, since a digest or the override matches a single game.
    if (oracle_rom_is(ctx, OracleGame::ages)) return OracleGame::ages;
    if (oracle_rom_is(ctx, OracleGame::seasons)) return OracleGame::seasons;
    return OracleGame::none;
}

ql::FillScreen linked_fill_screen(const GBContext* ctx) {
    return ql::fill_screen_for(linked_running_game(ctx), linked_kind == LINKED_KIND_RING ? ql::Kind::ring : ql::Kind::game);
}

void linked_read_file(const GBContext* ctx) {
    ql::read_loaded_file(ctx, linked_running_game(ctx), linked_game, linked_ring_choices, linked_status);
}

void linked_generate() {
    std::vector<uint8_t> symbols;
    std::string message;
    bool made;
    if (linked_kind == LINKED_KIND_RING) {
        uint64_t rings = 0;
        for (int id = 0; id < 64; ++id) {
            // Ring id n sets bit n. Example: choosing rings 0 and 3 gives 0b1001 = 9.
            if (linked_ring_choices[id]) rings |= uint64_t(1) << id;
        }
        made = ql::ring_secret(linked_game.game_id, rings, symbols, message);
    } else {
        made = ql::game_secret(linked_game, symbols, message);
    }
    // What the generator made is checked again the way a pasted secret is,
    // so a password shown here always passes Check and the games' checksum.
    if (!made || !ql::check_symbols(symbols, message)) {
        linked_status = message;
        return;
    }
    set_text(symbols);
    linked_status = MSG_GENERATED;
}

void linked_check() {
    std::vector<uint8_t> symbols;
    if (!parse_text(symbols)) return;
    const std::vector<uint8_t> plain = ql::decipher(symbols);
    char text[160];
    ql::Game game{};
    int game_id = 0;
    uint64_t rings = 0;
    // The deciphered bytes are tried as a game secret first, then as a ring secret.
    if (ql::read_game(plain, game)) {
        std::snprintf(text, sizeof text, "Valid %s secret. Game ID: %d.%s",
                      game.target_game == ql::TARGET_SEASONS ? "Seasons game" : "Ages game", game.game_id,
                      game.linked_story ? " Linked story enabled." : " Linked story disabled.");
    } else if (ql::read_ring(plain, game_id, rings)) {
        std::snprintf(text, sizeof text, "Valid ring secret. Game ID: %d. Native recipient checks still apply.",
                      game_id);
    } else {
        std::snprintf(text, sizeof text, "Wrong secret type.");
    }
    linked_status = text;
}

void linked_fill(GBContext* ctx) {
    std::vector<uint8_t> symbols;
    if (!parse_text(symbols)) return;
    // The target screen follows the running ROM and the selected kind.
    ql::fill_secret(ctx, linked_fill_screen(ctx), symbols, linked_status);
}

bool linked_copy_form(std::string& glyphs) {
    std::vector<uint8_t> symbols;
    if (!parse_text(symbols)) return false;
    glyphs = ql::format_glyphs(symbols);
    return true;
}

// Parses the clipboard rather than linked_text, and leaves linked_text unchanged when parsing
// fails.
void linked_take_pasted(const char* clipboard) {
    std::vector<uint8_t> symbols;
    std::string message;
    if (!ql::parse(clipboard, symbols, message)) {
        linked_status = message;
        return;
    }
    set_text(symbols);
    linked_status = MSG_PASTED;
}
