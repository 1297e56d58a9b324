// Secret codec. A secret of n symbols is a string of 6n bits; bit position p
// is bit (5 - p % 6) of symbol p / 6, so position 0 is the top bit of symbol 0.
// Multi-bit fields are stored low bit first: bit 0 of a field sits at its
// first position. The plain symbols are checksummed, then XORed with a slice
// of the key chosen by the selector in symbol 0's top three bits, which stay
// plain so the receiver can find the slice again.
#include "gui/linked/quarnel_linked.h"

#include <cstring>

namespace quarnel_linked {

namespace {

const char* const MSG_GAME_ID = "Game ID must be 1-32767.";
const char* const MSG_GAME_FIELDS = "Invalid game, companion, or child behavior.";
const char* const MSG_NAMES = "Names need 1-5 English letters, digits, spaces, apostrophes or hyphens.";
const char* const MSG_TEXT = "Password text is missing or too long.";
const char* const MSG_BRACE = "A symbol word is missing its closing brace.";
const char* const MSG_WORD = "Unknown symbol word.";
const char* const MSG_CHARACTER = "Unknown password character. Case matters; use Copy Password for generated codes.";
const char* const MSG_TOO_MANY = "Too many password symbols.";
const char* const MSG_COUNT = "Use a 20-symbol game secret or 15-symbol ring secret.";
const char* const MSG_SYMBOL = "Invalid secret symbol.";
const char* const MSG_CHECKSUM = "Password checksum does not match. Nothing was changed.";
const char* const MSG_KIND = "Wrong secret type.";

// Shown for a value that is not a symbol; parse refuses it.
const char* const REPLACEMENT_GLYPH = "\xEF\xBF\xBD";

// Game secret: first position of each name character (8 bits each).
constexpr int HERO_CHAR_POSITIONS[5] = {22, 38, 60, 77, 89};
constexpr int CHILD_CHAR_POSITIONS[5] = {30, 46, 68, 97, 106};
constexpr int POS_HEROS_QUEST = 20;
constexpr int POS_TARGET_GAME = 21;
constexpr int POS_CHILD_BEHAVIOR = 54;  // 6 bits
constexpr int POS_FREE_RING = 76;
constexpr int POS_COMPANION = 85;       // 4 bits
constexpr int POS_LINKED_STORY = 105;

// Ring secret: the eight bytes of the ring set, in the order they are stored
// from position 20 on (byte k holds rings 8k to 8k+7).
constexpr int RING_BYTE_ORDER[8] = {1, 5, 7, 3, 0, 4, 2, 6};
constexpr int POS_RINGS = 20;

// Header shared by both kinds.
constexpr int POS_SELECTOR = 0;  // 3 bits
constexpr int POS_ZERO = 3;
constexpr int POS_KIND = 4;      // 0 game, 1 ring
constexpr int POS_GAME_ID = 5;   // 15 bits

using Symbols = std::vector<uint8_t>;

void put_bits(Symbols& plain, int position, int count, uint32_t value) {
    for (int k = 0; k < count; ++k) {
        const int p = position + k;
        const uint8_t mask = uint8_t(1u << (5 - p % 6));
        if ((value >> k) & 1u)
            plain[p / 6] |= mask;
        else
            plain[p / 6] &= uint8_t(~mask);
    }
}

uint32_t get_bits(const Symbols& plain, int position, int count) {
    uint32_t value = 0;
    for (int k = 0; k < count; ++k) {
        const int p = position + k;
        value |= uint32_t((plain[p / 6] >> (5 - p % 6)) & 1u) << k;
    }
    return value;
}

bool valid_length(size_t n) { return n == GAME_SECRET_SYMBOLS || n == RING_SECRET_SYMBOLS; }

bool all_symbols(const Symbols& s) {
    for (uint8_t v : s)
        if (v > 63) return false;
    return true;
}

uint8_t checksum(const Symbols& plain) {
    unsigned sum = 0;
    for (size_t i = 0; i + 1 < plain.size(); ++i) sum += plain[i];
    return uint8_t(sum & 15u);
}

// XOR with the key slice of the selector; symbol 0 keeps its plain top bits.
// The same step enciphers and deciphers. Needs 20 or 15 symbols below 64.
void apply_cipher(Symbols& s) {
    const uint8_t top = s[0] & 0x38;
    const int slice = 4 * (top >> 3);
    for (size_t i = 0; i < s.size(); ++i) s[i] ^= cipher[slice + i];
    s[0] = uint8_t(top | (s[0] & 0x07));
}

void put_header(Symbols& plain, int game_id, Kind kind) {
    const uint32_t id = uint32_t(game_id);
    put_bits(plain, POS_SELECTOR, 3, (id + (id >> 8)) & 7u);
    put_bits(plain, POS_ZERO, 1, 0);
    put_bits(plain, POS_KIND, 1, kind == Kind::ring ? 1u : 0u);
    put_bits(plain, POS_GAME_ID, 15, id);
}

void finish(Symbols& plain) {
    plain.back() = checksum(plain);
    apply_cipher(plain);
}

bool name_char_allowed(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ' ||
           c == '\'' || c == '-';
}

// The name field may come unterminated from a caller; never read past it.
bool name_allowed(const char (&name)[6]) {
    const size_t length = strnlen(name, sizeof(name));
    if (length < 1 || length > 5) return false;
    for (size_t i = 0; i < length; ++i)
        if (!name_char_allowed((unsigned char)name[i])) return false;
    return true;
}

bool game_id_allowed(int game_id) { return uint32_t(game_id) - 1u <= 32766u; }

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }

// Looks up the word between braces (given without them), case-blind.
int word_value(const char* word, size_t length) {
    for (const SymbolWord& entry : SYMBOL_WORDS) {
        const char* name = entry.word + 1;            // past "{"
        const size_t name_length = strlen(name) - 1;  // without "}"
        if (name_length != length) continue;
        size_t i = 0;
        while (i < length && ascii_lower(word[i]) == name[i]) ++i;
        if (i == length) return entry.value;
    }
    return -1;
}

// Symbol whose text starts at `text` (with `left` bytes available); sets `used`.
int glyph_value(const char* text, size_t left, size_t& used) {
    for (int v = 0; v < 64; ++v) {
        const size_t length = strlen(symbols[v]);
        if (length <= left && memcmp(text, symbols[v], length) == 0) {
            used = length;
            return v;
        }
    }
    used = 1;
    if (text[0] == '<') return 48;  // the games' own code for "("
    if (text[0] == '>') return 50;  // and for ")"
    return -1;
}

bool refuse(Symbols& out, std::string& message, const char* text) {
    out.clear();
    message = text;
    return false;
}

std::string format(const Symbols& s, bool words) {
    std::string text;
    for (size_t i = 0; i < s.size(); ++i) {
        if (i > 0 && i % 5 == 0) text += ' ';
        const char* word = words ? symbol_word(s[i]) : nullptr;
        text += word ? word : s[i] < 64 ? symbols[s[i]] : REPLACEMENT_GLYPH;
    }
    return text;
}

}  // namespace

const char* symbol_word(int value) {
    for (const SymbolWord& entry : SYMBOL_WORDS)
        if (entry.value == value) return entry.word;
    return nullptr;
}

bool game_secret(const Game& game, std::vector<uint8_t>& out, std::string& message) {
    if (!game_id_allowed(game.game_id)) return refuse(out, message, MSG_GAME_ID);
    if (uint32_t(game.target_game) > 1u || uint32_t(game.companion) - 11u > 2u ||
        uint32_t(game.child_behavior) > 63u)
        return refuse(out, message, MSG_GAME_FIELDS);
    if (!name_allowed(game.hero_name) || !name_allowed(game.child_name)) return refuse(out, message, MSG_NAMES);

    Symbols plain(GAME_SECRET_SYMBOLS, 0);
    put_header(plain, game.game_id, Kind::game);
    put_bits(plain, POS_HEROS_QUEST, 1, game.heros_quest);
    put_bits(plain, POS_TARGET_GAME, 1, uint32_t(game.target_game));
    // Characters past the end of a name are 0, whatever the buffer holds there.
    const size_t hero_length = strnlen(game.hero_name, 5);
    const size_t child_length = strnlen(game.child_name, 5);
    for (size_t i = 0; i < 5; ++i) {
        put_bits(plain, HERO_CHAR_POSITIONS[i], 8, i < hero_length ? (unsigned char)game.hero_name[i] : 0u);
        put_bits(plain, CHILD_CHAR_POSITIONS[i], 8, i < child_length ? (unsigned char)game.child_name[i] : 0u);
    }
    put_bits(plain, POS_CHILD_BEHAVIOR, 6, uint32_t(game.child_behavior));
    put_bits(plain, POS_FREE_RING, 1, game.free_ring_received);
    put_bits(plain, POS_COMPANION, 4, uint32_t(game.companion));
    put_bits(plain, POS_LINKED_STORY, 1, game.linked_story);
    finish(plain);
    out = std::move(plain);
    return true;
}

bool ring_secret(int game_id, uint64_t rings, std::vector<uint8_t>& out, std::string& message) {
    if (!game_id_allowed(game_id)) return refuse(out, message, MSG_GAME_ID);

    Symbols plain(RING_SECRET_SYMBOLS, 0);
    put_header(plain, game_id, Kind::ring);
    for (int j = 0; j < 8; ++j)
        put_bits(plain, POS_RINGS + 8 * j, 8, uint32_t(rings >> (8 * RING_BYTE_ORDER[j])) & 0xFFu);
    finish(plain);
    out = std::move(plain);
    return true;
}

bool parse(const char* text, std::vector<uint8_t>& out, std::string& message) {
    out.clear();
    const size_t length = text ? strnlen(text, MAX_SECRET_TEXT + 1) : 0;
    if (length == 0 || length > MAX_SECRET_TEXT) return refuse(out, message, MSG_TEXT);

    size_t i = 0;
    while (i < length) {
        if (is_space(text[i])) {
            ++i;
            continue;
        }
        int value;
        if (text[i] == '{') {
            const char* close = static_cast<const char*>(memchr(text + i + 1, '}', length - i - 1));
            if (!close) return refuse(out, message, MSG_BRACE);
            const size_t word_length = size_t(close - (text + i + 1));
            value = word_value(text + i + 1, word_length);
            if (value < 0) return refuse(out, message, MSG_WORD);
            i += word_length + 2;
        } else {
            size_t used = 0;
            value = glyph_value(text + i, length - i, used);
            if (value < 0) return refuse(out, message, MSG_CHARACTER);
            i += used;
        }
        out.push_back(uint8_t(value));
        if (out.size() > GAME_SECRET_SYMBOLS) return refuse(out, message, MSG_TOO_MANY);
    }
    if (!check_symbols(out, message)) {
        out.clear();
        return false;
    }
    return true;
}

bool check_symbols(const std::vector<uint8_t>& s, std::string& message) {
    if (!valid_length(s.size())) {
        message = MSG_COUNT;
        return false;
    }
    if (!all_symbols(s)) {
        message = MSG_SYMBOL;
        return false;
    }
    Symbols plain = s;
    apply_cipher(plain);
    if (checksum(plain) != (plain.back() & 15u)) {
        message = MSG_CHECKSUM;
        return false;
    }
    Kind kind;
    if (!read_kind(plain, kind)) {
        message = MSG_KIND;
        return false;
    }
    return true;
}

std::vector<uint8_t> decipher(const std::vector<uint8_t>& s) {
    if (!valid_length(s.size()) || !all_symbols(s)) return {};
    Symbols plain = s;
    apply_cipher(plain);
    return plain;
}

bool read_kind(const std::vector<uint8_t>& plain, Kind& kind) {
    if (!valid_length(plain.size()) || !all_symbols(plain)) return false;
    const bool ring = plain.size() == RING_SECRET_SYMBOLS;
    if (get_bits(plain, POS_ZERO, 1) != 0 || get_bits(plain, POS_KIND, 1) != (ring ? 1u : 0u)) return false;
    kind = ring ? Kind::ring : Kind::game;
    return true;
}

bool read_game(const std::vector<uint8_t>& plain, Game& game) {
    Kind kind;
    if (!read_kind(plain, kind) || kind != Kind::game) return false;
    Game g{};
    g.game_id = int32_t(get_bits(plain, POS_GAME_ID, 15));
    g.target_game = int32_t(get_bits(plain, POS_TARGET_GAME, 1));
    g.companion = int32_t(get_bits(plain, POS_COMPANION, 4));
    g.child_behavior = int32_t(get_bits(plain, POS_CHILD_BEHAVIOR, 6));
    // A name ends at its first 0 character, as the generator wrote it.
    bool hero_ended = false, child_ended = false;
    for (int i = 0; i < 5; ++i) {
        const char h = char(get_bits(plain, HERO_CHAR_POSITIONS[i], 8));
        const char c = char(get_bits(plain, CHILD_CHAR_POSITIONS[i], 8));
        hero_ended = hero_ended || h == 0;
        child_ended = child_ended || c == 0;
        g.hero_name[i] = hero_ended ? 0 : h;
        g.child_name[i] = child_ended ? 0 : c;
    }
    g.linked_story = get_bits(plain, POS_LINKED_STORY, 1) != 0;
    g.heros_quest = get_bits(plain, POS_HEROS_QUEST, 1) != 0;
    g.free_ring_received = get_bits(plain, POS_FREE_RING, 1) != 0;
    game = g;
    return true;
}

bool read_ring(const std::vector<uint8_t>& plain, int& game_id, uint64_t& rings) {
    Kind kind;
    if (!read_kind(plain, kind) || kind != Kind::ring) return false;
    uint64_t set = 0;
    for (int j = 0; j < 8; ++j)
        set |= uint64_t(get_bits(plain, POS_RINGS + 8 * j, 8)) << (8 * RING_BYTE_ORDER[j]);
    game_id = int(get_bits(plain, POS_GAME_ID, 15));
    rings = set;
    return true;
}

std::string format_words(const std::vector<uint8_t>& s) { return format(s, true); }

std::string format_glyphs(const std::vector<uint8_t>& s) { return format(s, false); }

}  // namespace quarnel_linked
