/*
 * Tests the checks that decide whether a game may be edited right now, in both Oracle games. Each
 * row of the case table breaks one byte, and the checks must report them in table order: the first
 * three refuse with the game's no-file message, and the others each give their own reason. Seasons
 * and Ages share most addresses but differ for the file slot, warp and forced action. A separate
 * test covers the frame around the gate: the ROM digest check runs before it, and each ROM buffer
 * is hashed only once over repeated frames. The last test checks SHA-1 against standard digests.
 */
#include "gui/editors/editor_gate.h"

#include <gtest/gtest.h>

#include "core/vexl.h"
#include "gui/editors/seasons_editor.h"
#include "tests/gui/loaded_game.h"

namespace {

const char NO_SEASONS_FILE[] = "No loaded Seasons file was detected. Load your game first.";
const char NO_AGES_FILE[] = "No loaded Ages file was detected. Load your game first.";

// One check's failure: the byte to change in each game, the value that breaks it, and the message
// expected.
struct GateCase {
    const char* name;
    uint16_t seasons_addr, ages_addr;  // the byte that breaks the check
    uint8_t value;
    const char* message;               // null: the game's no-file message
};

// One case per check, in gate order.
const GateCase GATE_CASES[] = {
    {"marker", 0xC5B5, 0xC5B5, '9', nullptr},
    {"file_mode", 0xC611, 0xC611, 7, nullptr},
    {"file_slot", 0xFF98, 0xFF9A, 3, nullptr},
    {"game_state", 0xC2EE, 0xC2EE, 1, "The game is loading a room or is outside normal gameplay."},
    {"room_state", 0xC2EF, 0xC2EF, 0, "A cutscene or room-initialization sequence is active."},
    {"menu_disabled", 0xCC02, 0xCC02, 1, "The game has disabled its menu during a transition."},
    {"item_lock", 0xCBCA, 0xCBCA, 1, "An item animation, collision lock, or scripted action is active."},
    {"menu_open", 0xCBCB, 0xCBCB, 1, "An original in-game menu is open. Close it before editing."},
    {"text_box", 0xCBA0, 0xCBA0, 1, "Dialogue or a text box is active. Finish it before editing."},
    {"warp", 0xCC67, 0xCC4B, 1, "A warp is active. Wait until it finishes."},
    {"forced_action", 0xCC6A, 0xCC4F, 1, "Link is in a forced action. Wait until it finishes."},
    {"scroll_mode", 0xCD04, 0xCD04, 1, "A screen transition or scrolling lock is active."},
    {"scroll_state", 0xCD00, 0xCD00, 0, "A screen transition or scrolling lock is active."},
};

const char* expected(const GateCase& c, const OracleGameRam& ram) {
    if (c.message) return c.message;
    return ram.game == OracleGame::seasons ? NO_SEASONS_FILE : NO_AGES_FILE;
}

// Picks the address by the game, since three checks sit at different addresses in Ages.
uint16_t addr_of(const GateCase& c, const OracleGameRam& ram) {
    return ram.game == OracleGame::seasons ? c.seasons_addr : c.ages_addr;
}

TEST(EditorGate, EachCheckFailsAloneWithItsMessageInBothGames) {
    for (const OracleGameRam* ram : {&SEASONS_RAM, &AGES_RAM}) {
        LoadedGame game(*ram);
        // A freshly loaded game passes every check, so each case below tests its byte alone.
        EXPECT_EQ(editor_block_reason(*ram, game.ctx()), nullptr);
        for (const GateCase& c : GATE_CASES) {
            SCOPED_TRACE(c.name);
            uint8_t& byte = game.at(addr_of(c, *ram));
            const uint8_t kept = byte;
            byte = c.value;
            EXPECT_STREQ(editor_block_reason(*ram, game.ctx()), expected(c, *ram));
            // Each byte is restored so the next case finds only its own byte broken.
            byte = kept;
        }
        EXPECT_EQ(editor_block_reason(*ram, game.ctx()), nullptr);
    }
}

TEST(EditorGate, TheFirstFailingCheckWins) {
    LoadedGame game(SEASONS_RAM);
    // Break every check from the last one backwards: each time the earliest
    // broken one is reported.
    for (int i = int(std::size(GATE_CASES)) - 1; i >= 0; --i) {
        // Broken bytes build up, and the one just broken is always the earliest. At i = 0 every
        // check fails and the marker's message wins.
        game.at(GATE_CASES[i].seasons_addr) = GATE_CASES[i].value;
        EXPECT_STREQ(editor_block_reason(SEASONS_RAM, game.ctx()), expected(GATE_CASES[i], SEASONS_RAM));
    }
}

TEST(EditorGate, FileSlotsZeroToTwoPassAndTheOtherGamesFileDoesNot) {
    LoadedGame game(SEASONS_RAM);
    for (uint8_t slot : {0, 1, 2}) {
        game.at(0xFF98) = slot;
        EXPECT_EQ(seasons_editor::block_reason(game.ctx()), nullptr);
    }
    // A Seasons file checked with the Ages layout fails the file checks with the Ages message.
    EXPECT_STREQ(editor_block_reason(AGES_RAM, game.ctx()), NO_AGES_FILE);
}

TEST(EditorGate, NoRunningGame) {
    EXPECT_STREQ(seasons_editor::block_reason(nullptr), "No running game is available.");
}

TEST(EditorFrame, TheRomCheckComesFirstAndHashesEachBufferOnce) {
    static LoadedGame game(SEASONS_RAM);
    put_loaded_file(SEASONS_RAM, game.ctx());
    oracle_set_game_override(OracleGame::none);  // the digest decides: a test image is not the game
    game.at(0xCBA0) = 1;                         // and the gate would fail too
    oracle_rom_forget();  // an earlier test's freed image may have had this buffer's address
    // The hash counter shows whether the digest is computed again or reused.
    const unsigned before = oracle_rom_hash_count();
    EXPECT_FALSE(seasons_editor::supported_rom(game.ctx()));
    const unsigned hashed = oracle_rom_hash_count();
    EXPECT_EQ(hashed, before + 1);
    for (int frame = 0; frame < 3; ++frame) {
        const EditorRefusal refusal = editor_refusal(seasons_editor::GAME, game.ctx());
        EXPECT_STREQ(refusal.message, "This first editor supports the verified USA Seasons ROM only.");
        // gate false means the refusal comes from the ROM check, not from the gate.
        EXPECT_FALSE(refusal.gate);
    }
    // Three more frames on the same buffer cause no further hashing.
    EXPECT_EQ(oracle_rom_hash_count(), hashed);

    // With the override, the ROM check passes and the gate's text-box refusal shows, marked as a
    // gate refusal.
    oracle_set_game_override(OracleGame::seasons);
    EditorRefusal refusal = editor_refusal(seasons_editor::GAME, game.ctx());
    EXPECT_STREQ(refusal.message, "Dialogue or a text box is active. Finish it before editing.");
    EXPECT_TRUE(refusal.gate);
    game.at(0xCBA0) = 0;
    refusal = editor_refusal(seasons_editor::GAME, game.ctx());
    EXPECT_EQ(refusal.message, nullptr);
    // The override is cleared so later tests see the digest decide again.
    oracle_set_game_override(OracleGame::none);
}

TEST(EditorFrame, Sha1IsTheStandardDigest) {
    const uint8_t abc[] = {'a', 'b', 'c'};
    // These are the standard SHA-1 digests of "abc" and of empty input. A null pointer with length
    // 0 hashes as empty.
    EXPECT_EQ(seasons_editor::sha1(abc, 3), "a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_EQ(seasons_editor::sha1(nullptr, 0), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
}

} // namespace
