/*
 * Tests how oracle_rom_is identifies the two games: an image of the right size that matches
 * neither is neither game, and the hash behind the answer is computed once per buffer. A game
 * override makes one game answer true, yet a wrong-sized image or a null context still fails.
 */
#include "gui/games/game_rom.h"

#include <gtest/gtest.h>

#include "tests/support/test_machine.h"

namespace {

// Clears the global override on scope exit, even after a failed expectation.
struct OverrideReset {
    ~OverrideReset() { oracle_set_game_override(OracleGame::none); }
};

TEST(GameRom, OtherImagesAreNeitherGameAndEachBufferIsHashedOnce) {
    oracle_rom_forget();
    TestMachine machine(make_rom({.cart_type = 0x1B, .ram_size_code = 0x03, .size = ORACLE_ROM_SIZE}));
    const unsigned before = oracle_rom_hash_count();
    EXPECT_FALSE(oracle_rom_is(machine.ctx, OracleGame::seasons));
    EXPECT_FALSE(oracle_rom_is(machine.ctx, OracleGame::ages));
    EXPECT_FALSE(oracle_rom_is(machine.ctx, OracleGame::seasons));
    EXPECT_EQ(oracle_rom_hash_count(), before + 1);

    TestMachine second(make_rom({.cart_type = 0x1B, .ram_size_code = 0x03, .size = ORACLE_ROM_SIZE}));
    EXPECT_FALSE(oracle_rom_is(second.ctx, OracleGame::seasons));
    // Identical bytes in a second buffer cost another hash.
    EXPECT_EQ(oracle_rom_hash_count(), before + 2);
}

TEST(GameRom, OverrideNamesOneGameButKeepsTheSizeRule) {
    OverrideReset reset;
    TestMachine machine(make_rom({.cart_type = 0x1B, .ram_size_code = 0x03, .size = ORACLE_ROM_SIZE}));
    TestMachine small(make_rom({.cart_type = 0x1B, .ram_size_code = 0x03, .size = 0x80000}));

    oracle_set_game_override(OracleGame::ages);
    EXPECT_TRUE(oracle_rom_is(machine.ctx, OracleGame::ages));
    EXPECT_FALSE(oracle_rom_is(machine.ctx, OracleGame::seasons));
    // 0x80000 is below ORACLE_ROM_SIZE, so the size rule wins over the override.
    EXPECT_FALSE(oracle_rom_is(small.ctx, OracleGame::ages));
    EXPECT_FALSE(oracle_rom_is(nullptr, OracleGame::ages));

    oracle_set_game_override(OracleGame::none);
    EXPECT_FALSE(oracle_rom_is(machine.ctx, OracleGame::ages));
}

} // namespace
