// The Linked Game window's buttons without the window: generate with its
// re-check, check, read and fill through the window's state.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "gui/linked/linked_actions.h"
#include "tests/gui/game_memory_fixture.h"

namespace {

namespace ql = quarnel_linked;

// The window's state is global, so it is reset before and after each test to keep the tests
// independent of order and of each other's leftovers.
struct LinkedActions : ::testing::Test {
    void SetUp() override { linked_reset_state(); }
    void TearDown() override { linked_reset_state(); }
};

// Fails the calling test with the parser's message when the window's text does not parse.
std::vector<uint8_t> parsed_text() {
    std::vector<uint8_t> symbols;
    std::string message;
    EXPECT_TRUE(ql::parse(linked_text, symbols, message)) << message;
    return symbols;
}

TEST_F(LinkedActions, StartsWithTheFirstUseChoices) {
    // These first-use values also start every other test, since SetUp resets to them.
    EXPECT_EQ(linked_kind, LINKED_KIND_GAME);
    EXPECT_EQ(linked_game.game_id, 1);
    EXPECT_EQ(linked_game.target_game, ql::TARGET_AGES);
    EXPECT_EQ(linked_game.companion, ql::COMPANION_RICKY);
    EXPECT_STREQ(linked_game.hero_name, "Link");
    EXPECT_STREQ(linked_game.child_name, "Pip");
    EXPECT_TRUE(linked_game.linked_story);
    EXPECT_FALSE(linked_game.heros_quest || linked_game.free_ring_received);
    EXPECT_EQ(linked_status, "Generate a password, or paste an existing one to check it.");
    EXPECT_STREQ(linked_text, "");
}

TEST_F(LinkedActions, GenerateShowsTheWindowFormAndCheckReadsItBack) {
    linked_game.game_id = 4660;
    linked_game.target_game = ql::TARGET_SEASONS;
    linked_generate();
    EXPECT_EQ(linked_status,
              "Generated and checksum checked. Symbol words below represent the game's special characters.");
    std::vector<uint8_t> expected;
    std::string message;
    ASSERT_TRUE(ql::game_secret(linked_game, expected, message));
    // The window text must equal format_words of the symbols game_secret builds independently from
    // the same choices.
    EXPECT_EQ(std::string(linked_text), ql::format_words(expected));

    // Check parses the text back and reports the target, the id and the linked story setting.
    linked_check();
    EXPECT_EQ(linked_status, "Valid Seasons game secret. Game ID: 4660. Linked story enabled.");
    linked_game.target_game = ql::TARGET_AGES;
    linked_game.linked_story = false;
    linked_generate();
    linked_check();
    EXPECT_EQ(linked_status, "Valid Ages game secret. Game ID: 4660. Linked story disabled.");
}

TEST_F(LinkedActions, GenerateARingSecretFromTheChosenRings) {
    linked_kind = LINKED_KIND_RING;
    linked_game.game_id = 300;
    linked_ring_choices[0] = linked_ring_choices[45] = true;
    linked_generate();
    int game_id = 0;
    uint64_t rings = 0;
    ASSERT_TRUE(ql::read_ring(ql::decipher(parsed_text()), game_id, rings));
    EXPECT_EQ(game_id, 300);
    // Ring choices 0 and 45 become bits 0 and 45 of the mask read back from the deciphered text.
    EXPECT_EQ(rings, (uint64_t(1) << 45) | 1u);
    linked_check();
    EXPECT_EQ(linked_status, "Valid ring secret. Game ID: 300. Native recipient checks still apply.");
}

TEST_F(LinkedActions, ARefusedGenerateOrCheckLeavesTheTextAndSaysWhy) {
    std::strcpy(linked_text, "kept text");
    // Each refusal only sets linked_status: ids must be 1-32767 for both kinds, so 0 and 32768
    // fail, and a '.' breaks the name rule.
    linked_game.game_id = 0;
    linked_generate();
    EXPECT_EQ(linked_status, "Game ID must be 1-32767.");
    linked_kind = LINKED_KIND_RING;
    linked_game.game_id = 32768;
    linked_generate();
    EXPECT_EQ(linked_status, "Game ID must be 1-32767.");
    linked_kind = LINKED_KIND_GAME;
    linked_game.game_id = 5;
    std::strcpy(linked_game.hero_name, "A.b");
    linked_generate();
    EXPECT_EQ(linked_status, "Names need 1-5 English letters, digits, spaces, apostrophes or hyphens.");
    EXPECT_STREQ(linked_text, "kept text");
    // Check fails on the leftover text with the character message, still leaving the text in
    // place.
    linked_check();
    EXPECT_EQ(linked_status, "Unknown password character. Case matters; use Copy Password for generated codes.");
    EXPECT_STREQ(linked_text, "kept text");
}

TEST_F(LinkedActions, FillRefusesUnparsableTextAndServesTheRunningGame) {
    GameMemory m;
    GameOverride seasons(OracleGame::seasons);
    std::strcpy(linked_text, "BDFG");
    linked_fill(&m.ctx);
    // Text of neither accepted length is refused with the length message.
    EXPECT_EQ(linked_status, "Use a 20-symbol game secret or 15-symbol ring secret.");

    // A Seasons-target secret on the Seasons image reaches the screen check.
    linked_game.target_game = ql::TARGET_SEASONS;
    linked_generate();
    // The copy of wram shows that the refused fill wrote nothing while the game is away from its
    // entry screen.
    const std::vector<uint8_t> wram = m.wram;
    linked_fill(&m.ctx);
    EXPECT_EQ(linked_status,
              "In Seasons, choose Secrets for an empty game-file slot and wait for its 20-symbol entry screen.");
    EXPECT_EQ(m.wram, wram);

    // The screen follows the running game and linked_kind: Seasons serves both kinds, Ages has
    // none for rings, and without the override this memory is no game at all.
    EXPECT_EQ(linked_fill_screen(&m.ctx), ql::FillScreen::seasons_game);
    linked_kind = LINKED_KIND_RING;
    EXPECT_EQ(linked_fill_screen(&m.ctx), ql::FillScreen::seasons_ring);
    oracle_set_game_override(OracleGame::ages);
    EXPECT_EQ(linked_fill_screen(&m.ctx), ql::FillScreen::none);
    oracle_set_game_override(OracleGame::none);
    EXPECT_EQ(linked_running_game(&m.ctx), OracleGame::none);
}

TEST_F(LinkedActions, ReadingASeasonsFileOnSeasonsTargetsAges) {
    GameMemory m;
    GameOverride seasons(OracleGame::seasons);
    m.load_file(OracleGame::seasons);
    m.w(0xC2EE) = 2;
    m.w(0xC600) = 0x39;
    m.w(0xC601) = 0x05;
    std::memcpy(&m.w(0xC602), "Zed\0\0", 5);
    linked_game.target_game = ql::TARGET_SEASONS;
    linked_read_file(&m.ctx);
    // The id is read from 0xC600 and 0xC601 low byte first, so 0x39 and 0x05 give 0x539; the
    // target flips to Ages although Seasons was chosen.
    EXPECT_EQ(linked_game.game_id, 0x539);
    EXPECT_EQ(linked_game.target_game, ql::TARGET_AGES);
    EXPECT_STREQ(linked_game.hero_name, "Zed");
    EXPECT_EQ(linked_status,
              "Read the loaded file. Target game was set to the other adventure. Check the choices before generating.");
}

}  // namespace
