// Reading secret text: accepted spellings, text forms and every refusal in order.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "gui/linked/quarnel_linked.h"

namespace ql = quarnel_linked;
using Symbols = std::vector<uint8_t>;

namespace {

// Tests compare these texts exactly, so any change of wording in parse or check_symbols must be
// made here too.
const char* const MSG_TEXT = "Password text is missing or too long.";
const char* const MSG_BRACE = "A symbol word is missing its closing brace.";
const char* const MSG_WORD = "Unknown symbol word.";
const char* const MSG_CHARACTER = "Unknown password character. Case matters; use Copy Password for generated codes.";
const char* const MSG_TOO_MANY = "Too many password symbols.";
const char* const MSG_COUNT = "Use a 20-symbol game secret or 15-symbol ring secret.";
const char* const MSG_CHECKSUM = "Password checksum does not match. Nothing was changed.";
const char* const MSG_KIND = "Wrong secret type.";

// A game secret that generates, used both as valid input and as the base for altered copies.
Symbols game_symbols() {
    ql::Game g{};
    g.game_id = 4660;
    g.target_game = 1;
    g.companion = 12;
    g.child_behavior = 9;
    strcpy(g.hero_name, "Link");
    strcpy(g.child_name, "Pip");
    g.linked_story = true;
    Symbols out;
    std::string message;
    EXPECT_TRUE(ql::game_secret(g, out, message)) << message;
    return out;
}

Symbols ring_symbols() {
    Symbols out;
    std::string message;
    // The ring set mixes empty, full and mixed bytes.
    EXPECT_TRUE(ql::ring_secret(300, 0x00FF00FF12345678ull, out, message)) << message;
    return out;
}

// Plain symbols with a fresh checksum, enciphered (the cipher is its own inverse).
Symbols seal(Symbols plain) {
    // Sums symbols 0 to n-2, keeps the top two bits (0x30) of the last symbol and replaces its low
    // four with the sum's low four; a sum of 239 gives 15. Passing the result through decipher
    // enciphers it, because the selector bits in symbol 0 pass the cipher unchanged and the same
    // key is XORed back on.
    unsigned sum = 0;
    for (size_t i = 0; i + 1 < plain.size(); ++i) sum += plain[i];
    plain.back() = uint8_t((plain.back() & 0x30) | (sum & 15));
    return ql::decipher(plain);
}

// A valid ring secret whose symbols 1, 2, ... are `values` as written.
Symbols ring_secret_holding(const Symbols& values) {
    // The values are written as they should appear in the text, then deciphered, resealed and
    // re-enciphered. Only the last symbol changes on the way, so symbols 1 onward come back as
    // written as long as values stop short of the last symbol, which the check below confirms.
    Symbols written = ring_symbols();
    for (size_t i = 0; i < values.size(); ++i) written[1 + i] = values[i];
    const Symbols sealed = seal(ql::decipher(written));
    for (size_t i = 0; i < values.size(); ++i) EXPECT_EQ(sealed[1 + i], values[i]);
    return sealed;
}

// Keeps result, symbols and message together so each case can check whichever it needs.
struct Parsed {
    bool ok;
    Symbols symbols;
    std::string message;
};

Parsed parse(const char* text) {
    Parsed p{};
    p.ok = ql::parse(text, p.symbols, p.message);
    return p;
}

// Unlike format_glyphs this adds no group spaces; parse skips whitespace, so both read the same.
std::string glyphs(const Symbols& s) {
    std::string text;
    for (uint8_t v : s) text += ql::symbols[v];
    return text;
}

}  // namespace

TEST(LinkedParse, WindowFormUsesWordsAndGroupsOfFive) {
    // Symbols 48, 50 and 63 print as "(", ")" and "@". format_words braces a word for each symbol
    // that has one, and both forms put a space after every fifth symbol but none at the end.
    const Symbols s = {8, 9, 10, 11, 0, 21, 22, 23, 59, 60, 61, 62, 48, 50, 63};
    EXPECT_EQ(ql::format_words(s),
              "{spade}{heart}{diamond}{club}B {circle}{triangle}{square}{up}{down} {left}{right}()@");
    EXPECT_EQ(ql::format_glyphs(s),
              "\xE2\x99\xA0\xE2\x99\xA5\xE2\x99\xA6\xE2\x99\xA3" "B "
              "\xE2\x97\x8F\xE2\x96\xB2\xE2\x96\xA0\xE2\x86\x91\xE2\x86\x93 "
              "\xE2\x86\x90\xE2\x86\x92()@");
    // 20 symbols make four groups and three spaces.
    EXPECT_EQ(ql::format_glyphs(Symbols(20, 63)), "@@@@@ @@@@@ @@@@@ @@@@@");
}

TEST(LinkedParse, BothTextFormsParseBackToTheSameSymbols) {
    for (const Symbols& s : {game_symbols(), ring_symbols()}) {
        for (const std::string& text : {ql::format_words(s), ql::format_glyphs(s)}) {
            const Parsed p = parse(text.c_str());
            ASSERT_TRUE(p.ok) << text << ": " << p.message;
            EXPECT_EQ(p.symbols, s);
        }
    }
}

TEST(LinkedParse, WhitespaceIsSkippedAnywhereBetweenSymbols) {
    const Symbols s = game_symbols();
    const char* const separators[] = {" ", "\t", "\n", "\v", "\f", "\r", "\r\n  \t"};
    for (const char* sep : separators) {
        // The separator goes before the first symbol and after each one, so leading and trailing
        // whitespace are covered too.
        std::string text = sep;
        // symbol_word gives null for a symbol without a word, which then falls back to its glyph
        // text.
        for (uint8_t v : s) text += std::string(ql::symbol_word(v) ? ql::symbol_word(v) : ql::symbols[v]) + sep;
        const Parsed p = parse(text.c_str());
        ASSERT_TRUE(p.ok) << p.message;
        EXPECT_EQ(p.symbols, s);
    }
    const std::string packed = glyphs(s);  // no spaces at all
    EXPECT_EQ(parse(packed.c_str()).symbols, s);
}

TEST(LinkedParse, SymbolWordsIgnoreCaseAndMixWithGlyphs) {
    // Symbols 1-11 hold the eleven that have words here. Symbol 0 and symbols 12-14 come from the
    // sealed secret and are written as glyphs.
    const Symbols s = ring_secret_holding({8, 9, 10, 11, 21, 22, 23, 59, 60, 61, 62});
    const char* const head[] = {
        "{SPADE}{Heart}{dIaMoNd}{club}{CIRCLE}{Triangle}{square}{UP}{Down}{lEFT}{RIGHT}",
        "\xE2\x99\xA0{heart}\xE2\x99\xA6{CLUB}\xE2\x97\x8F{triangle}\xE2\x96\xA0{up}\xE2\x86\x93{left}"
        "\xE2\x86\x92",
    };
    for (const char* middle : head) {
        // Symbol 0 as a glyph, then the eleven in one spelling or the other, then symbols 12 to
        // the end.
        const std::string text = ql::symbols[s[0]] + std::string(middle) + glyphs(Symbols(s.begin() + 12, s.end()));
        const Parsed p = parse(text.c_str());
        ASSERT_TRUE(p.ok) << text << ": " << p.message;
        EXPECT_EQ(p.symbols, s);
    }
}

TEST(LinkedParse, HeartWordInAnyCaseIsSymbolNine) {
    // Symbols 1-3 are 9, so each spelling of the word must give 9.
    const Symbols s = ring_secret_holding({9, 9, 9});
    const std::string tail = glyphs(Symbols(s.begin() + 4, s.end()));
    const std::string text = ql::symbols[s[0]] + std::string("{heart}{HEART}{HeArT}") + tail;
    const Parsed p = parse(text.c_str());
    ASSERT_TRUE(p.ok) << p.message;
    EXPECT_EQ(p.symbols, s);
    // A space inside the braces makes it an unknown word.
    EXPECT_EQ(parse((ql::symbols[s[0]] + std::string("{he art}{heart}{heart}") + tail).c_str()).message, MSG_WORD);
    // A leading space inside the braces is also an unknown word, reported before any count check.
    EXPECT_EQ(parse("{ heart}").message, MSG_WORD);
}

TEST(LinkedParse, AngleBracketsStandForParentheses) {
    // Symbols 1-3 fall inside the first group of five, so the formatted text holds "()(", which
    // becomes "<><" after the swap. Every other parenthesis in the text is swapped as well.
    const Symbols s = ring_secret_holding({48, 50, 48});
    std::string text = ql::format_glyphs(s);
    for (char& c : text) c = c == '(' ? '<' : c == ')' ? '>' : c;
    ASSERT_NE(text.find("<><"), std::string::npos);
    const Parsed p = parse(text.c_str());
    ASSERT_TRUE(p.ok) << text << ": " << p.message;
    EXPECT_EQ(p.symbols, s);
}

TEST(LinkedParse, LetterCaseMattersAndMissingLettersAreRefused) {
    for (const char* letter : {"l", "K", "A", "e", "i", "O", "u", "c", "\xC3\xA9", "}", ".", "\xE2\x99"}) {
        // Ten characters would give a count error if all were read, so MSG_CHARACTER shows the bad
        // character is refused first. The refused set includes letters in the opposite case from
        // accepted ones.
        std::string text = "BDFG" + std::string(letter) + "HJLMN";
        EXPECT_EQ(parse(text.c_str()).message, MSG_CHARACTER) << letter;
    }
}

TEST(LinkedParse, RefusalsInTheirOrder) {
    const std::string game = ql::format_glyphs(game_symbols());
    const std::string ring = ql::format_glyphs(ring_symbols());
    const std::string twenty_one = glyphs(Symbols(21, 0));
    struct Case {
        const char* what;
        std::string text;
        const char* message;
    };
    // The text is scanned left to right and the first problem met is reported. A bad character
    // before an unclosed word gives MSG_CHARACTER, and the 21st symbol is refused before the "K{"
    // after it is read. The length limit comes before any scanning, and the count is judged only
    // after the whole text, so whitespace alone gives MSG_COUNT rather than MSG_TEXT.
    const Case cases[] = {
        {"empty text", "", MSG_TEXT},
        {"2049 bytes", game + std::string(2049 - game.size(), ' '), MSG_TEXT},
        {"unclosed word", "BDF{heart", MSG_BRACE},
        {"unclosed word after a close", "{heart}{up", MSG_BRACE},
        {"empty word", "BD{}F", MSG_WORD},
        {"unknown word", "{spades}", MSG_WORD},
        {"word with braces inside", "{{up}", MSG_WORD},
        {"bad character before an unclosed word", "BK{heart", MSG_CHARACTER},
        {"unknown word before a bad character", "{x}K", MSG_WORD},
        {"21 symbols stop at the 21st", twenty_one + "K{", MSG_TOO_MANY},
        {"21 symbols with words", game + "{up}", MSG_TOO_MANY},
        {"nineteen symbols", glyphs(Symbols(19, 0)), MSG_COUNT},
        {"sixteen symbols", ring + "B", MSG_COUNT},
        {"only whitespace", " \t\n ", MSG_COUNT},
    };
    for (const Case& c : cases) {
        Symbols out = {1, 2, 3};
        std::string message;
        EXPECT_FALSE(ql::parse(c.text.c_str(), out, message)) << c.what;
        EXPECT_EQ(message, c.message) << c.what;
    }
    Symbols out;
    std::string message;
    // A null pointer is treated like missing text.
    EXPECT_FALSE(ql::parse(nullptr, out, message));
    EXPECT_EQ(message, MSG_TEXT);
}

TEST(LinkedParse, TextOfExactlyTheLimitIsRead) {
    const Symbols s = game_symbols();
    const std::string glyph_text = ql::format_glyphs(s);
    // Padding to exactly 2048 bytes is accepted, while 2049 bytes is refused above.
    const std::string text = glyph_text + std::string(2048 - glyph_text.size(), '\n');
    const Parsed p = parse(text.c_str());
    ASSERT_TRUE(p.ok) << p.message;
    EXPECT_EQ(p.symbols, s);
}

TEST(LinkedParse, ChangingLowBitsOfAnySymbolButTheFirstBreaksTheChecksum) {
    for (const Symbols& s : {game_symbols(), ring_symbols()}) {
        for (size_t i = 1; i < s.size(); ++i)
            for (uint8_t delta = 1; delta < 16; ++delta) {
                Symbols changed = s;
                changed[i] ^= delta;
                // format_words keeps each changed symbol as its own word or glyph, so parsing
                // returns exactly the changed list.
                const Parsed p = parse(ql::format_words(changed).c_str());
                EXPECT_FALSE(p.ok) << "symbol " << i << " delta " << int(delta);
                EXPECT_EQ(p.message, MSG_CHECKSUM);
            }
    }
}

TEST(LinkedParse, KindBitsMustMatchTheLength) {
    Symbols game_as_ring = ql::decipher(game_symbols());
    game_as_ring[0] |= 0x02;  // position 4: ring
    Symbols game_with_bit3 = ql::decipher(game_symbols());
    game_with_bit3[0] |= 0x04;  // position 3 must be 0
    Symbols ring_as_game = ql::decipher(ring_symbols());
    ring_as_game[0] &= uint8_t(~0x02);
    Symbols ring_with_bit3 = ql::decipher(ring_symbols());
    ring_with_bit3[0] |= 0x04;
    for (const Symbols& plain : {game_as_ring, game_with_bit3, ring_as_game, ring_with_bit3}) {
        // seal recomputes the checksum, so only the kind bits are wrong. Position 4 must be 1 with
        // 15 symbols and 0 with 20, and position 3 must be 0 in both.
        const Parsed p = parse(ql::format_words(seal(plain)).c_str());
        EXPECT_FALSE(p.ok);
        EXPECT_EQ(p.message, MSG_KIND);
    }
}

TEST(LinkedParse, SymbolChecksRefuseValuesAboveSixtyThree) {
    Symbols s = game_symbols();
    s[3] = 64;
    std::string message;
    EXPECT_FALSE(ql::check_symbols(s, message));
    EXPECT_EQ(message, "Invalid secret symbol.");
    // Sixteen symbols give the count message even though every value is too high, so length is
    // judged before values.
    EXPECT_FALSE(ql::check_symbols(Symbols(16, 64), message));
    EXPECT_EQ(message, MSG_COUNT);
    EXPECT_TRUE(ql::check_symbols(ring_symbols(), message));
    // Such a value never formats into text that parses.
    EXPECT_EQ(parse(ql::format_glyphs(s).c_str()).message, MSG_CHARACTER);
}
