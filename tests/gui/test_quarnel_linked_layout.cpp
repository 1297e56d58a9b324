// Generating secrets: bit layout, checksum, cipher, refusals and field round trips.
#include <gtest/gtest.h>

#include <cstring>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "gui/linked/quarnel_linked.h"

namespace ql = quarnel_linked;
using Symbols = std::vector<uint8_t>;

namespace {

// Builds a Game from every input that game_secret reads. strncpy copies at most the buffer's size
// and zero-fills the rest of the buffer when a name is shorter, so short names arrive padded with
// zero bytes.
ql::Game make_game(int id, int target, int companion, int behavior, const char* hero, const char* child,
                   bool linked, bool heros_quest, bool free_ring) {
    // Value-initialised, so any field not set below starts at zero.
    ql::Game g{};
    g.game_id = id;
    g.target_game = target;
    g.companion = companion;
    g.child_behavior = behavior;
    strncpy(g.hero_name, hero, sizeof(g.hero_name));
    strncpy(g.child_name, child, sizeof(g.child_name));
    g.linked_story = linked;
    g.heros_quest = heros_quest;
    g.free_ring_received = free_ring;
    return g;
}

// The refusal test starts every case from this game and changes only what the case names, and the
// checksum test generates from it, so it must stay a game that game_secret accepts.
ql::Game default_game() { return make_game(1, 1, 11, 0, "Link", "Pip", true, false, false); }

// Field at bit positions first..first+count-1 of a secret, low bit first;
// position p is bit 5 - p % 6 of symbol p / 6.
uint32_t bits_at(const Symbols& s, int first, int count) {
    // Bit k of the result comes from position first + k. For example, first 5 and count 15 take
    // bit 0 of symbol 0 as result bit 0, then symbols 1 and 2 from their top bits down; that is
    // how the 15-bit Game ID is checked.
    uint32_t v = 0;
    for (int k = 0; k < count; ++k) {
        const int p = first + k;
        v |= uint32_t((s[p / 6] >> (5 - p % 6)) & 1) << k;
    }
    return v;
}

// EXPECT rather than ASSERT because gtest's ASSERT macros only work in functions returning void.
// On a refusal the failure is recorded and whatever out holds is returned.
Symbols generate(const ql::Game& g) {
    Symbols out;
    std::string message;
    EXPECT_TRUE(ql::game_secret(g, out, message)) << message;
    return out;
}

// Same pattern for ring secrets, so a refusal fails the calling test without stopping it.
Symbols generate_ring(int id, uint64_t rings) {
    Symbols out;
    std::string message;
    EXPECT_TRUE(ql::ring_secret(id, rings, out, message)) << message;
    return out;
}

}  // namespace

// Worked out bit by bit from the layout: Game ID 4660 (selector 6), Seasons,
// Dimitri, behaviour 0x2A, hero "Ab", child "z-", linked story and Hero's Quest.
TEST(LinkedLayout, GameSecretMatchesHandLaidPlainAndCipherSymbols) {
    // Game ID 4660 is 0x1234, so id + (id >> 8) is 4660 + 18 = 4678, and its low three bits give
    // the selector 6.
    const Symbols secret = generate(make_game(4660, 1, 12, 0x2A, "Ab", "z-", true, true, false));
    // Symbol 0 is 24, binary 011000. Positions 0-2 are its bits 5, 4 and 3, so bits_at reads 0 + 2
    // + 4 = 6. The last symbol, 15, is the checksum: the other nineteen sum to 239, and 239 % 16
    // is 15.
    const Symbols plain_expected = {24, 22, 9, 14, 2, 23, 36, 26, 52, 21, 0, 0, 0, 0, 6, 0, 0, 4, 0, 15};
    // Symbol 0 is 31, binary 011111. It keeps the same top bits 011 as the plain 24; only its low
    // three bits differ.
    const Symbols secret_expected = {31, 40, 63, 57, 11, 62, 31, 43, 54, 3, 61, 56, 40, 19, 50, 50, 1, 15, 10, 58};
    EXPECT_EQ(secret, secret_expected);
    // Checking both lists pins the enciphered output and also the layout beneath it.
    EXPECT_EQ(ql::decipher(secret), plain_expected);
}

// Game ID 300 (selector 4) with ring bytes k = k, plus rings 0 and 63.
TEST(LinkedLayout, RingSecretMatchesHandLaidPlainAndCipherSymbols) {
    // In 0x8706050403020101, bytes 1 to 6 hold their own index, byte 0 holds 1 (ring 0), and byte
    // 7 holds 0x87, which adds the top bit, ring 63.
    const Symbols secret = generate_ring(300, 0x8706050403020101ull);
    // The final 1 is the other fourteen symbols' sum, 257, modulo 16.
    const Symbols plain_expected = {42, 26, 16, 8, 2, 32, 56, 28, 2, 0, 8, 4, 1, 32, 1};
    const Symbols secret_expected = {40, 12, 45, 48, 42, 51, 12, 46, 3, 11, 2, 49, 15, 59, 19};
    EXPECT_EQ(secret, secret_expected);
    EXPECT_EQ(ql::decipher(secret), plain_expected);
}

TEST(LinkedLayout, GameFieldsSitAtTheirBitPositions) {
    // Each field gets a distinct value and both names use all five characters, so a field read
    // from the wrong position is unlikely to match by chance.
    const ql::Game g = make_game(0x5A5B, 1, 13, 0x25, "aB3-'", "Zy 9q", true, false, true);
    const Symbols plain = ql::decipher(generate(g));
    struct Field {
        int first, count;
        uint32_t value;
    };
    // Hero and child characters alternate in 8-bit slots with the other fields between them.
    // Positions 114-115 are the top two bits of symbol 19, whose low four bits (positions 116-119)
    // hold the checksum.
    const Field fields[] = {
        {0, 3, (0x5A5B + 0x5A) & 7}, {3, 1, 0},   {4, 1, 0},     {5, 15, 0x5A5B}, {20, 1, 0},     {21, 1, 1},
        {22, 8, 'a'},                {30, 8, 'Z'}, {38, 8, 'B'},  {46, 8, 'y'},    {54, 6, 0x25},  {60, 8, '3'},
        {68, 8, ' '},                {76, 1, 1},   {77, 8, '-'},  {85, 4, 13},     {89, 8, '\''},  {97, 8, '9'},
        {105, 1, 1},                 {106, 8, 'q'}, {114, 2, 0},
    };
    // Streaming the first position makes a failure name the field.
    for (const Field& f : fields) EXPECT_EQ(bits_at(plain, f.first, f.count), f.value) << "position " << f.first;
}

TEST(LinkedLayout, ShortNamesArePaddedWithZeroCharacters) {
    // With one-character names, every later character slot of both names must read as zero.
    const Symbols plain = ql::decipher(generate(make_game(7, 0, 11, 0, "A", "b", false, false, false)));
    for (int first : {38, 60, 77, 89}) EXPECT_EQ(bits_at(plain, first, 8), 0u) << "hero at " << first;
    for (int first : {46, 68, 97, 106}) EXPECT_EQ(bits_at(plain, first, 8), 0u) << "child at " << first;
}

// Byte k of the ring set (rings 8k..8k+7) is stored in slot j where the
// byte order 1, 5, 7, 3, 0, 4, 2, 6 names k.
TEST(LinkedLayout, RingBytesAreStoredInTheGamesByteOrder) {
    // order[slot] names the byte stored in that slot, so slot 0 holds byte 1 and slot 4 holds byte
    // 0.
    const int order[8] = {1, 5, 7, 3, 0, 4, 2, 6};
    for (int slot = 0; slot < 8; ++slot) {
        const int byte = order[slot];
        // With 0xA5 in one byte alone, exactly one slot may be nonzero, and that slot shows where
        // the byte went.
        const Symbols plain = ql::decipher(generate_ring(2, 0xA5ull << (8 * byte)));
        for (int j = 0; j < 8; ++j)
            EXPECT_EQ(bits_at(plain, 20 + 8 * j, 8), j == slot ? 0xA5u : 0u) << "byte " << byte << " slot " << j;
        // Position 4 is 1 in a ring secret, while the game field table expects 0 there. Positions
        // 5-19 hold the Game ID, 2 here.
        EXPECT_EQ(bits_at(plain, 4, 1), 1u);
        EXPECT_EQ(bits_at(plain, 5, 15), 2u);
    }
}

TEST(LinkedLayout, LastPlainSymbolIsTheSumOfTheOthersModulo16) {
    // The cases push the Game ID, companion, behaviour, flags and ring set to their top values,
    // and also include an empty ring set.
    for (const Symbols& secret : {generate(make_game(32767, 0, 13, 63, "zzzzz", "yyyyy", true, true, true)),
                                  generate(default_game()), generate_ring(32767, ~0ull), generate_ring(1, 0)}) {
        const Symbols plain = ql::decipher(secret);
        unsigned sum = 0;
        for (size_t i = 0; i + 1 < plain.size(); ++i) sum += plain[i];
        // Comparing the whole last symbol, not just its low four bits, also requires its top two
        // bits to be zero for these inputs.
        EXPECT_EQ(plain.back(), sum % 16);
    }
}

// The selector is bits 0-2 of id + (id >> 8) at positions 0-2, read back
// with position 0 as the top bit; only symbol 0's low bits are enciphered.
TEST(LinkedLayout, GameIdsReachEveryCipherSelectorAndKeepSymbolZerosTopBitsPlain) {
    // The selector is taken from the enciphered symbol 0 as secret[0] >> 3. This works only
    // because those three bits pass through the cipher unchanged.
    std::set<int> selectors;
    // IDs 1 to 7 give selectors 1 to 7 and 8 gives 0. 255 gives 255 & 7 = 7 and 256 gives (256 +
    // 1) & 7 = 1, so the set must end with all eight.
    for (int id : {1, 2, 3, 4, 5, 6, 7, 8, 255, 256, 32767}) {
        for (const Symbols& secret : {generate(make_game(id, 0, 11, 0, "A", "B", false, false, false)),
                                      generate_ring(id, 0x0123456789ABCDEFull)}) {
            const Symbols plain = ql::decipher(secret);
            ASSERT_FALSE(plain.empty());
            // 0x38 masks bits 3-5 of symbol 0, which are positions 0-2.
            EXPECT_EQ(secret[0] & 0x38, plain[0] & 0x38);
            EXPECT_EQ(bits_at(plain, 0, 3), unsigned((id + (id >> 8)) & 7));
            const int s = secret[0] >> 3;
            selectors.insert(s);
            // The key for selector s is the run of cipher starting at 4 * s, so keys for
            // neighbouring selectors overlap. Each symbol after the first is XORed with its entry.
            for (size_t i = 1; i < secret.size(); ++i) EXPECT_EQ(secret[i] ^ plain[i], ql::cipher[4 * s + i]);
            // Only the low three bits of key entry 4 * s reach symbol 0.
            EXPECT_EQ((secret[0] ^ plain[0]) & 7, ql::cipher[4 * s] & 7);
        }
    }
    EXPECT_EQ(selectors.size(), 8u);
}

TEST(LinkedLayout, GameSecretsRoundTripEveryFieldThroughBothTextForms) {
    const int ids[] = {1, 2, 3, 4, 5, 6, 7, 8, 255, 256, 32767};
    const char* const names[][2] = {{"A", "zy"}, {"0'9", "- a B"}, {"Z'-9q", "b"}, {"Link", "Pip"}, {"  -", "''''"}};
    for (int id : ids)
        for (int companion = 11; companion <= 13; ++companion)
            for (const auto& pair : names)
                for (int flags = 0; flags < 16; ++flags) {
                    // Flag bit 0 sets the target game and bits 1 to 3 the three story flags. The
                    // behaviour (id * 7 + flags) & 63 stays within 0-63. 11 IDs, 3 companions, 5
                    // name pairs and 16 flag values give 2640 games, each read back through both
                    // text forms.
                    const ql::Game g = make_game(id, flags & 1, companion, (id * 7 + flags) & 63, pair[0], pair[1],
                                                 flags & 2, flags & 4, flags & 8);
                    const Symbols secret = generate(g);
                    // Each text form must parse to exactly the generated symbols before the fields
                    // are read back from the deciphered symbols.
                    for (const std::string& text : {ql::format_words(secret), ql::format_glyphs(secret)}) {
                        Symbols parsed;
                        std::string message;
                        ASSERT_TRUE(ql::parse(text.c_str(), parsed, message)) << text << ": " << message;
                        ASSERT_EQ(parsed, secret) << text;
                        ql::Game back{};
                        ASSERT_TRUE(ql::read_game(ql::decipher(parsed), back));
                        EXPECT_EQ(back.game_id, g.game_id);
                        EXPECT_EQ(back.target_game, g.target_game);
                        EXPECT_EQ(back.companion, g.companion);
                        EXPECT_EQ(back.child_behavior, g.child_behavior);
                        EXPECT_STREQ(back.hero_name, g.hero_name);
                        EXPECT_STREQ(back.child_name, g.child_name);
                        EXPECT_EQ(back.linked_story, g.linked_story);
                        EXPECT_EQ(back.heros_quest, g.heros_quest);
                        EXPECT_EQ(back.free_ring_received, g.free_ring_received);
                    }
                }
}

TEST(LinkedLayout, RingSecretsRoundTripGameIdAndRingSet) {
    // Empty, full, lowest ring alone, highest ring alone, and two mixed patterns.
    const uint64_t sets[] = {0, ~0ull, 1, 1ull << 63, 0x0123456789ABCDEFull, 0xFF00FF0000FF00FFull};
    for (int id : {1, 2, 3, 4, 5, 6, 7, 8, 255, 256, 32767})
        for (uint64_t rings : sets) {
            const Symbols secret = generate_ring(id, rings);
            // A ring secret is 15 symbols for every ring set here.
            ASSERT_EQ(secret.size(), 15u);
            for (const std::string& text : {ql::format_words(secret), ql::format_glyphs(secret)}) {
                Symbols parsed;
                std::string message;
                ASSERT_TRUE(ql::parse(text.c_str(), parsed, message)) << text << ": " << message;
                ASSERT_EQ(parsed, secret);
                int back_id = 0;
                uint64_t back_rings = 0;
                ASSERT_TRUE(ql::read_ring(ql::decipher(parsed), back_id, back_rings));
                EXPECT_EQ(back_id, id);
                EXPECT_EQ(back_rings, rings);
            }
        }
}

TEST(LinkedGenerate, GameSecretRefusalsComeInTheirOrder) {
    const char* const ID = "Game ID must be 1-32767.";
    const char* const FIELDS = "Invalid game, companion, or child behavior.";
    const char* const NAMES = "Names need 1-5 English letters, digits, spaces, apostrophes or hyphens.";
    struct Case {
        const char* what;
        void (*change)(ql::Game&);
        const char* message;
    };
    // Cases that change several fields show the checking order: Game ID first, then target,
    // companion and behaviour, then names.
    const Case cases[] = {
        {"id 0", [](ql::Game& g) { g.game_id = 0; }, ID},
        {"id 32768", [](ql::Game& g) { g.game_id = 32768; }, ID},
        {"id -1", [](ql::Game& g) { g.game_id = -1; }, ID},
        {"id before fields and names",
         [](ql::Game& g) { g.game_id = 0; g.companion = 1; g.hero_name[0] = 0; }, ID},
        {"target 2", [](ql::Game& g) { g.target_game = 2; }, FIELDS},
        {"target -1", [](ql::Game& g) { g.target_game = -1; }, FIELDS},
        {"companion 10", [](ql::Game& g) { g.companion = 10; }, FIELDS},
        {"companion 14", [](ql::Game& g) { g.companion = 14; }, FIELDS},
        {"behavior 64", [](ql::Game& g) { g.child_behavior = 64; }, FIELDS},
        {"behavior -1", [](ql::Game& g) { g.child_behavior = -1; }, FIELDS},
        {"fields before names", [](ql::Game& g) { g.child_behavior = 64; strcpy(g.hero_name, "."); }, FIELDS},
        {"empty hero", [](ql::Game& g) { g.hero_name[0] = 0; }, NAMES},
        {"empty child", [](ql::Game& g) { g.child_name[0] = 0; }, NAMES},
        {"six-character hero, unterminated", [](ql::Game& g) { memcpy(g.hero_name, "Abcdef", 6); }, NAMES},
        {"six-character child, unterminated", [](ql::Game& g) { memcpy(g.child_name, "Abcdef", 6); }, NAMES},
        {"dot", [](ql::Game& g) { strcpy(g.hero_name, "A.b"); }, NAMES},
        {"accented letter", [](ql::Game& g) { strcpy(g.child_name, "Jos\xC3\xA9"); }, NAMES},
        {"tab", [](ql::Game& g) { strcpy(g.child_name, "a\tb"); }, NAMES},
    };
    for (const Case& c : cases) {
        ql::Game g = default_game();
        c.change(g);
        // Only the return value and message are checked after a refusal, not out.
        Symbols out = {1, 2, 3};
        std::string message;
        EXPECT_FALSE(ql::game_secret(g, out, message)) << c.what;
        EXPECT_EQ(message, c.message) << c.what;
    }
}

TEST(LinkedGenerate, EdgeGameIdsAndPunctuatedNamesAreAccepted) {
    // 1 and 32767 are the two ends of the accepted Game ID range.
    for (int id : {1, 32767}) {
        ql::Game g = make_game(id, 0, 13, 63, "O'N-a", "a b-c", false, false, false);
        Symbols out;
        std::string message;
        EXPECT_TRUE(ql::game_secret(g, out, message)) << message;
        EXPECT_EQ(out.size(), 20u);
        // out still holds the 20 game symbols here, so a size of 15 afterwards shows ring_secret
        // replaces its contents rather than appending.
        EXPECT_TRUE(ql::ring_secret(id, 0, out, message)) << message;
        EXPECT_EQ(out.size(), 15u);
    }
}

TEST(LinkedGenerate, RingSecretChecksOnlyTheGameId) {
    for (int id : {0, 32768, -5}) {
        Symbols out;
        std::string message;
        // The full ring set is passed, so a refusal can only come from the ID.
        EXPECT_FALSE(ql::ring_secret(id, ~0ull, out, message)) << id;
        EXPECT_EQ(message, "Game ID must be 1-32767.");
    }
}

TEST(LinkedGenerate, DecipherRefusesWhatIsNotASecret) {
    // Lengths 19, 21 and zero are all refused.
    EXPECT_TRUE(ql::decipher(Symbols(19, 0)).empty());
    EXPECT_TRUE(ql::decipher(Symbols(21, 0)).empty());
    EXPECT_TRUE(ql::decipher(Symbols{}).empty());
    Symbols high(20, 0);
    // 0xF8 >> 3 is 31, which would start the key at 4 * 31 = 124.
    high[0] = 0xF8;  // would select a key slice far past the table
    EXPECT_TRUE(ql::decipher(high).empty());
}

TEST(LinkedTables, SymbolTextsAreDistinctAndNativeCodesMatchTheGamesFont) {
    std::set<std::string> texts;
    for (const char* t : ql::symbols) texts.insert(t);
    // All 64 texts differ, so every text names exactly one symbol.
    EXPECT_EQ(texts.size(), 64u);
    EXPECT_STREQ(ql::symbols[9], "\xE2\x99\xA5");
    EXPECT_STREQ(ql::symbols[62], "\xE2\x86\x92");
    EXPECT_EQ(ql::native_symbols[22], 0x7E);
    EXPECT_EQ(ql::native_symbols[37], 0x5C);
    EXPECT_EQ(ql::native_symbols[9], 0xBD);
    EXPECT_EQ(ql::native_symbols[63], 0x40);
    // Key entries below 64 keep every XORed symbol within 0-63.
    for (uint8_t c : ql::cipher) EXPECT_LT(c, 64);
    // Symbols with an ASCII text use that character's code in the games' font,
    // except "(" and ")", which the games draw from their "<" and ">" codes,
    // and "~", whose glyph sits at 0x5C (0x7E is the games' triangle).
    for (int v = 0; v < 64; ++v) {
        // Texts longer than one byte have no single character to compare, so they are skipped.
        if (strlen(ql::symbols[v]) != 1) continue;
        // Symbols 48 and 50 expect the codes of '<' and '>', and 37 expects 0x5C. Every other
        // single-byte text expects its own code.
        const char expected = v == 48 ? '<' : v == 50 ? '>' : v == 37 ? '\x5C' : ql::symbols[v][0];
        EXPECT_EQ(ql::native_symbols[v], uint8_t(expected)) << v;
    }
}

TEST(LinkedTables, NativeCodesAreDistinctSoTheGameReadsEachSymbolBack) {
    // Copying into a set drops repeats, so 64 left means no code is shared.
    std::set<uint8_t> codes(std::begin(ql::native_symbols), std::end(ql::native_symbols));
    EXPECT_EQ(codes.size(), 64u);
}
