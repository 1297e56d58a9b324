// Linked-game and ring secrets of the two Oracle games: the 6-bit symbol
// alphabet, the games' cipher and checksum, the bit layouts of the 20-symbol
// game secret and the 15-symbol ring secret, and the two text forms (symbol
// words for the window, UTF-8 glyphs for the clipboard). Pure computation:
// no machine, no GUI. Secrets made here are typed into the real games, so the
// tables and bit positions are the games' own and must not drift.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quarnel_linked {

// Plain content of a game secret.
struct Game {
    int32_t game_id;         // 1-32767
    int32_t target_game;     // game the secret is typed into: 0 Ages, 1 Seasons
    int32_t companion;       // 11 Ricky, 12 Dimitri, 13 Moosh
    int32_t child_behavior;  // 0-63
    char hero_name[6];       // 1-5 characters, NUL-terminated
    char child_name[6];      // 1-5 characters, NUL-terminated
    bool linked_story;
    bool heros_quest;
    bool free_ring_received;
};

enum : int {
    GAME_SECRET_SYMBOLS = 20,
    RING_SECRET_SYMBOLS = 15,
    TARGET_AGES = 0,
    TARGET_SEASONS = 1,
    COMPANION_RICKY = 11,
    COMPANION_DIMITRI = 12,
    COMPANION_MOOSH = 13,
    MAX_SECRET_TEXT = 2048,  // bytes accepted by parse
};

enum class Kind { game, ring };

// Text of each symbol value 0-63 (UTF-8). Upper and lower case are different
// symbols; the vowels, "K", "l" and friends are left out by the games.
inline constexpr const char* symbols[64] = {
    "B", "D", "F", "G", "H", "J", "L", "M",
    "\xE2\x99\xA0", "\xE2\x99\xA5", "\xE2\x99\xA6", "\xE2\x99\xA3", "#", "N", "Q", "R",
    "S", "T", "W", "Y", "!", "\xE2\x97\x8F", "\xE2\x96\xB2", "\xE2\x96\xA0",
    "+", "-", "b", "d", "f", "g", "h", "j",
    "m", "$", "*", "/", ":", "~", "n", "q",
    "r", "s", "t", "w", "y", "?", "%", "&",
    "(", "=", ")", "2", "3", "4", "5", "6",
    "7", "8", "9", "\xE2\x86\x91", "\xE2\x86\x93", "\xE2\x86\x90", "\xE2\x86\x92", "@",
};

// ASCII stand-ins, in braces, for the symbols whose text is not plain ASCII.
struct SymbolWord {
    uint8_t value;
    const char* word;
};
inline constexpr SymbolWord SYMBOL_WORDS[11] = {
    {8, "{spade}"},     {9, "{heart}"},     {10, "{diamond}"}, {11, "{club}"},
    {21, "{circle}"},   {22, "{triangle}"}, {23, "{square}"},  {59, "{up}"},
    {60, "{down}"},     {61, "{left}"},     {62, "{right}"},
};

// The games' character code for each symbol value, as the secret-entry screen
// stores it. The game reads a typed secret back by the first symbol whose code
// matches, so the 64 codes are distinct: "~" (37) is the font's 0x5C, not the
// ASCII 0x7E that the games use for their triangle (22).
inline constexpr uint8_t native_symbols[64] = {
    0x42, 0x44, 0x46, 0x47, 0x48, 0x4A, 0x4C, 0x4D, 0x13, 0xBD, 0x12, 0x11, 0x23, 0x4E, 0x51, 0x52,
    0x53, 0x54, 0x57, 0x59, 0x21, 0x10, 0x7E, 0x7F, 0x2B, 0x2D, 0x62, 0x64, 0x66, 0x67, 0x68, 0x6A,
    0x6D, 0x24, 0x2A, 0x2F, 0x3A, 0x5C, 0x6E, 0x71, 0x72, 0x73, 0x74, 0x77, 0x79, 0x3F, 0x25, 0x26,
    0x3C, 0x3D, 0x3E, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x15, 0x16, 0x17, 0x18, 0x40,
};

// The games' XOR key stream; a secret with selector s uses bytes 4s .. 4s+n-1.
inline constexpr uint8_t cipher[48] = {
    0x15, 0x23, 0x2E, 0x04, 0x0D, 0x3F, 0x1A, 0x10, 0x3A, 0x2F, 0x1E, 0x20, 0x0F, 0x3E, 0x36, 0x37,
    0x09, 0x29, 0x3B, 0x31, 0x02, 0x16, 0x3D, 0x38, 0x28, 0x13, 0x34, 0x32, 0x01, 0x0B, 0x0A, 0x35,
    0x0E, 0x1B, 0x12, 0x2C, 0x21, 0x2D, 0x25, 0x30, 0x19, 0x2A, 0x06, 0x39, 0x3C, 0x17, 0x33, 0x18,
};
static_assert(4 * 7 + GAME_SECRET_SYMBOLS - 1 < int(sizeof(cipher)), "largest selector must stay inside the key");

// Symbol word for a value ("{heart}"), or null when the value has none.
const char* symbol_word(int value);

// Builds the 20 enciphered symbols of a game secret. On a refusal returns
// false with the reason in `message`; `out` is then not to be used.
bool game_secret(const Game& game, std::vector<uint8_t>& out, std::string& message);

// Builds the 15 enciphered symbols of a ring secret; bit r of `rings` is ring id r.
bool ring_secret(int game_id, uint64_t rings, std::vector<uint8_t>& out, std::string& message);

// Reads secret text (glyphs, symbol words, whitespace, "<" and ">" for "(" and
// ")") into the symbols as written, still enciphered, and checks them like
// check_symbols. At most MAX_SECRET_TEXT bytes are read.
bool parse(const char* text, std::vector<uint8_t>& out, std::string& message);

// The checks parse applies after scanning: 20 or 15 symbols, each below 64,
// checksum, and the kind bits matching the length.
bool check_symbols(const std::vector<uint8_t>& symbols, std::string& message);

// Inverse of the cipher (the cipher is its own inverse). Returns an empty
// vector unless there are 20 or 15 symbols, all below 64.
std::vector<uint8_t> decipher(const std::vector<uint8_t>& symbols);

// Fields of plain (deciphered) symbols. Each reader returns false, leaving
// its outputs alone, when the plain symbols are not a secret of that kind.
bool read_kind(const std::vector<uint8_t>& plain, Kind& kind);
bool read_game(const std::vector<uint8_t>& plain, Game& game);
bool read_ring(const std::vector<uint8_t>& plain, int& game_id, uint64_t& rings);

// Window form: symbol words in braces for the special symbols, a space
// between groups of five. Values above 63 come out as U+FFFD, which parse refuses.
std::string format_words(const std::vector<uint8_t>& symbols);

// Clipboard form: the same groups with every symbol as its UTF-8 glyph.
std::string format_glyphs(const std::vector<uint8_t>& symbols);

}  // namespace quarnel_linked
