// The resource caps on the games' own writes, through the memory map.
#include <gtest/gtest.h>

#include "core/game_hooks.h"
#include "core/vexl.h"
#include "gui/editors/item_editor_model.h"
#include "gui/menu_gui.h"
#include "tests/core/test_snapshot_fixture.h"
#include "tests/gui/loaded_game.h"

namespace {

// The byte written and the byte the cap reads can differ: the bomb rows write the bomb count but
// put current in the capacity byte. stored is what the written byte must hold afterwards; where it
// equals written, the row is a neighbouring value that passes.
struct CapCase {
    const char* name;
    uint16_t seasons_addr, ages_addr;  // written
    uint16_t seasons_tested, ages_tested;
    uint8_t current;                   // held by the tested byte
    uint8_t written, stored;
};

// Each row of the caps with the neighbouring values that pass.
const CapCase CAP_CASES[] = {
    {"max_health_top", 0xC6A3, 0xC6AB, 0xC6A3, 0xC6AB, 0x40, 0x44, 0x40},
    {"max_health_15", 0xC6A3, 0xC6AB, 0xC6A3, 0xC6AB, 0x3C, 0x40, 0x40},
    {"max_health_other_value", 0xC6A3, 0xC6AB, 0xC6A3, 0xC6AB, 0x40, 0x48, 0x48},
    {"bomb_capacity_top", 0xC6AB, 0xC6B1, 0xC6AB, 0xC6B1, 0x50, 0x70, 0x50},
    {"bombs_under_top_capacity", 0xC6AA, 0xC6B0, 0xC6AB, 0xC6B1, 0x50, 0x70, 0x50},
    {"bombs_under_capacity_30", 0xC6AA, 0xC6B0, 0xC6AB, 0xC6B1, 0x30, 0x70, 0x70},
    {"bomb_capacity_30", 0xC6AB, 0xC6B1, 0xC6AB, 0xC6B1, 0x30, 0x50, 0x50},
    {"bombs_other_value", 0xC6AA, 0xC6B0, 0xC6AB, 0xC6B1, 0x50, 0x49, 0x49},
    {"satchel_top", 0xC6AE, 0xC6B4, 0xC6AE, 0xC6B4, 3, 4, 3},
    {"satchel_level_2", 0xC6AE, 0xC6B4, 0xC6AE, 0xC6B4, 2, 3, 3},
    {"satchel_other_value", 0xC6AE, 0xC6B4, 0xC6AE, 0xC6B4, 3, 5, 5},
};

// Hooks are installed before each test and cleared after, so no other test runs with them.
class ResourceCaps : public ::testing::Test {
protected:
    void SetUp() override { menu_gui_install_game_hooks(); }
    void TearDown() override { gb_set_game_hooks(nullptr); }

    // Writes through the memory map, at the address or its echo.
    static uint8_t game_write(LoadedGame& game, const CapCase& c, bool echo) {
        const bool seasons = game.ram.game == OracleGame::seasons;
        const uint16_t addr = seasons ? c.seasons_addr : c.ages_addr;
        // The tested byte is set first because the cap reads it at the moment of the write. Where
        // tested and written are the same byte, current is the value being overwritten.
        game.at(seasons ? c.seasons_tested : c.ages_tested) = c.current;
        // The echo address is 0x2000 above, and the result is read at the plain address, so an
        // echo write must land there and be capped the same way.
        gb_write8(game.ctx(), echo ? uint16_t(addr + 0x2000) : addr, c.written);
        return game.at(addr);
    }
};

TEST_F(ResourceCaps, EachRowAndItsNeighboursInBothGames) {
    for (const OracleGameRam* ram : {&SEASONS_RAM, &AGES_RAM}) {
        LoadedGame game(*ram);
        // The satchel treasure is set so that the satchel rows apply.
        set_treasure(*ram, game.ctx()->wram, ITEM_SEED_SATCHEL, true);
        for (const CapCase& c : CAP_CASES) {
            for (bool echo : {false, true}) {
                SCOPED_TRACE(std::string(c.name) + (echo ? " echo" : "") + " " + ram->rom_title);
                EXPECT_EQ(game_write(game, c, echo), c.stored);
            }
        }
    }
}

TEST_F(ResourceCaps, TheSatchelCapNeedsTheSatchel) {
    LoadedGame game(SEASONS_RAM);
    // CAP_CASES[8] is satchel_top. Without the treasure, its 4 is stored as written, so reordering
    // the table changes this test.
    EXPECT_EQ(game_write(game, CAP_CASES[8], false), 4);
}

TEST_F(ResourceCaps, OtherRomsAndUnloadedFilesPassEverything) {
    struct Variant {
        const char* name;
        void (*change)(LoadedGame&);
    } variants[] = {
        {"other_game", [](LoadedGame&) { oracle_set_game_override(OracleGame::ages); }},
        {"title", [](LoadedGame& g) { g.ctx()->rom[0x138] = 'X'; }},
        {"marker", [](LoadedGame& g) { g.at(0xC5B9) = '1'; }},
        {"ages_marker", [](LoadedGame& g) { std::memcpy(&g.at(0xC5B2), "Z21216-0", 8); }},
    };
    for (const Variant& v : variants) {
        LoadedGame game(SEASONS_RAM);
        // Each variant starts from a game in which every row would apply and changes one thing;
        // afterwards, every write must keep its written value.
        set_treasure(SEASONS_RAM, game.ctx()->wram, ITEM_SEED_SATCHEL, true);
        v.change(game);
        for (const CapCase& c : CAP_CASES) {
            SCOPED_TRACE(std::string(v.name) + " " + c.name);
            EXPECT_EQ(game_write(game, c, false), c.written);
        }
    }
}

TEST_F(ResourceCaps, GameCodeIsCappedAndEditorWritesAreNot) {
    LoadedGame game(SEASONS_RAM);
    // ld a,0x44; ld (0xE6A3),a; ld a,0x70; ld (0xC6AA),a; jr -2
    put_code(game.rom, 0x0100, {0x00, 0xC3, 0x50, 0x01});
    put_code(game.rom, 0x0150, {0x3E, 0x44, 0xEA, 0xA3, 0xE6, 0x3E, 0x70, 0xEA, 0xAA, 0xC6, 0x18, 0xFE});
    std::memcpy(game.ctx()->rom, game.rom.data(), game.rom.size());
    // Health at 0x40 and bomb capacity at 0x50 make both game writes hit their caps, so health
    // stays 0x40 and bombs become 0x50.
    game.at(0xC6A3) = 0x40, game.at(0xC6AB) = 0x50;
    gb_run_frame(game.ctx());
    EXPECT_EQ(game.at(0xC6A3), 0x40);
    EXPECT_EQ(game.at(0xC6AA), 0x50);

    uint8_t image[WRAM0_SIZE];
    // The image copies all of WRAM0, so only the two bytes set next differ from the running game.
    std::memcpy(image, game.ctx()->wram, WRAM0_SIZE);
    wram0_at(image, 0xC6A3) = 0x44;
    wram0_at(image, 0xC6AA) = 0x70;
    char dir[] = "/tmp/resource-caps-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    snapshot_test::g_slot_dir = std::string(dir) + "/";
    // Side files go into the scratch folder while the editor writes; the hooks are cleared and the
    // folder removed afterwards.
    SnapshotHooks hooks{};
    hooks.side_file_path = snapshot_test::side_file_in_scratch;
    gb_slots_set_hooks(&hooks);
    EXPECT_EQ(editor_write_image(game.ctx(), image), ImageWrite::written);
    // The editor's values stay above the caps that the game's own writes met.
    EXPECT_EQ(game.at(0xC6A3), 0x44);
    EXPECT_EQ(game.at(0xC6AA), 0x70);
    gb_slots_set_hooks(nullptr);
    snapshot_test::remove_tree(dir);
}

} // namespace
