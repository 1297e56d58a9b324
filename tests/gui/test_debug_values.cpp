// The Debug window's text, memory viewer rows, game values and cheats.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/vexl.h"
#include "gui/debug/debug_values.h"
#include "gui/settings/menu_gui_settings.h"
#include "tests/gui/game_memory_fixture.h"
#include "tests/support/test_machine.h"

namespace {

using Lines = std::vector<std::string>;

TEST(DebugMemory, RowsShowTheMappedBytesInHexAndAsCharacters) {
    // 1 << 18 bytes is 256 KiB, which is room for sixteen 16 KiB banks, so bank 3 exists to map.
    std::vector<uint8_t> rom = make_rom({.cart_type = 0x19, .size = 1 << 18});
    TestMachine m(rom);
    // The 16 bytes fill row C000 exactly. The expected row shows 0x01, 0x7F and 0x80 as '.', while
    // '~' (0x7E) and the space (0x20) show as themselves.
    std::memcpy(m->wram, "Hello,\x01world~\x7F\x80 ", 16);
    gb_write8(m.ctx, 0x2000, 3);  // ROM bank 3 at 0x4000
    // IE sits at 0xFFFF, the byte after high RAM's last byte at 0xFFFE, so both end the last row.
    m->io[GB_IE_INDEX] = 0x1F;
    m->hram[GB_HRAM_SIZE - 1] = 0x41;
    EXPECT_EQ(debug_memory_row(m.ctx, 0xC000 / 16),
              "C000: 48 65 6C 6C 6F 2C 01 77  6F 72 6C 64 7E 7F 80 20  Hello,.world~.. ");
    EXPECT_EQ(debug_memory_row(m.ctx, 0xE000 / 16).substr(0, 10), "E000: 48 6") << "the echo of work RAM";
    EXPECT_EQ(debug_memory_row(m.ctx, 0x4000 / 16).substr(0, 9), "4000: 03 ") << "the mapped bank";
    // The last row starts at FFF0, so MEMORY_ROWS is 0x1000, one row for each 16 bytes of the 64
    // KiB space.
    EXPECT_EQ(debug_memory_row(m.ctx, MEMORY_ROWS - 1).substr(0, 5), "FFF0:");
    // "FFF0: " takes 6 characters and each byte takes 3, with one extra space after the eighth
    // byte. Byte 14 therefore starts at 6 + 42 + 1 = 49, and offset 48 is the space just before
    // it.
    EXPECT_EQ(debug_memory_row(m.ctx, MEMORY_ROWS - 1).substr(48, 6), " 41 1F") << "high RAM's last byte, then IE";
}

TEST(DebugMemory, NeedsTheMachinesBuffersAndClampsTheGoToAddress) {
    // A zero-initialised context has no memory buffers, so it counts as unreadable, just like a
    // null pointer.
    GBContext empty{};
    EXPECT_FALSE(debug_memory_readable(nullptr));
    EXPECT_FALSE(debug_memory_readable(&empty));
    TestMachine m(make_rom());
    EXPECT_TRUE(debug_memory_readable(m.ctx));
    const struct {
        int32_t typed, shown;
    } cases[] = {{-5, 0}, {0, 0}, {0xC123, 0xC123}, {0xFFFF, 0xFFFF}, {0x10000, 0xFFFF}, {0x7FFFFFFF, 0xFFFF}};
    for (const auto& c : cases) EXPECT_EQ(debug_memory_clamp(c.typed), c.shown) << c.typed;
}

TEST(DebugText, RegistersAndIoRegisters) {
    GameMemory m;
    GBContext& c = m.ctx;
    // f is 0xB0 but AF shows A0: Z and H give 0x80 | 0x20. The bank prints in decimal (0x3F is
    // 63). The cycle count sits above INT32_MAX and still prints unsigned.
    c.a = 0x12, c.f = 0xB0, c.b = 0x34, c.c = 0x56, c.d = 0x78, c.e = 0x9A, c.h = 0xBC, c.l = 0xDE;
    c.sp = 0xFFFE, c.pc = 0x0150, c.rom_bank = 0x3F;
    c.flag_z = 1, c.flag_n = 0, c.flag_h = 1, c.flag_c = 0, c.ime = 1, c.halted = 0, c.cycles = 4000000000u;
    EXPECT_EQ(debug_cpu_lines(c), (Lines{"AF=12A0  BC=3456  DE=789A  HL=BCDE", "SP=FFFE  PC=0150  Bank=63",
                                         "Flags: Z=1 N=0 H=1 C=0  IME=1", "Halted=0  Cycles=4000000000"}));
    // Without the I/O buffer there is nothing to list, and no lines come back.
    c.io = nullptr;
    EXPECT_TRUE(debug_io_lines(c).empty());
}

// The I/O list shows what the memory view shows at the same addresses: both
// read through the side-effect-free peek, on a program that sets the picture
// registers and runs a few frames.
TEST(DebugText, IoRegistersEqualThePeekOfTheirAddresses) {
    std::vector<uint8_t> rom = make_rom();
    put_code(rom, 0x100, {0x3E, 0x91, 0xE0, 0x40,   // LD A,91h; LDH (LCDC),A
                          0x3E, 0xFC, 0xE0, 0x47,   // LD A,FCh; LDH (BGP),A
                          0x3E, 0x07, 0xE0, 0x4B,   // LD A,07h; LDH (WX),A
                          0x3E, 0x05, 0xE0, 0xFF,   // LD A,05h; LDH (IE),A
                          0x18, 0xFE});             // JR -2
    TestMachine m(rom);
    // Three frames let the program's writes land before the registers are read.
    for (int frame = 0; frame < 3; ++frame) {
        gb_run_frame(m.ctx);
        gb_reset_frame(m.ctx);
    }
    const struct {
        const char* name;
        uint16_t addr;
    } shown[] = {{"LCDC", 0xFF40}, {"STAT", 0xFF41}, {"SCY", 0xFF42},  {"SCX", 0xFF43},  {"LY", 0xFF44},
                 {"BGP", 0xFF47},  {"OBP0", 0xFF48}, {"OBP1", 0xFF49}, {"WY", 0xFF4A},   {"WX", 0xFF4B},
                 {"IE", 0xFFFF},   {"IF", 0xFF0F},   {"JOYP", 0xFF00}, {"VBK", 0xFF4F},  {"SVBK", 0xFF70},
                 {"KEY1", 0xFF4D}};
    std::string text;
    // Each line is joined with a leading space, so " VBK=" cannot match inside " SVBK=".
    for (const std::string& line : debug_io_lines(*m.ctx)) text += " " + line;
    for (const auto& r : shown) {
        char expected[16];
        // The expected text is built from gb_peek8 at the same address, so the list and the peek
        // must agree whatever the frames left in each register.
        std::snprintf(expected, sizeof expected, " %s=%02X", r.name, gb_peek8(m.ctx, r.addr));
        EXPECT_NE(text.find(expected), std::string::npos) << expected << " in" << text;
    }
    // These two are the values the program itself wrote.
    EXPECT_NE(text.find(" LCDC=91 "), std::string::npos) << text;
    EXPECT_NE(text.find(" BGP=FC "), std::string::npos) << text;
}

// F is composed from the live flags: the packed byte in the context is only
// refreshed by PUSH AF, so a stale one must not show.
TEST(DebugText, AfShowsTheLiveFlagsWhateverThePackedByteHolds) {
    GBContext c{};
    c.a = 0x5A;
    // All 16 flag combinations. F is the flags shifted into the top nibble: flags 0b1010 (Z and H)
    // gives 0xA0, shown as "AF=5AA0".
    for (int flags = 0; flags < 16; ++flags) {
        c.flag_z = (flags >> 3) & 1, c.flag_n = (flags >> 2) & 1, c.flag_h = (flags >> 1) & 1, c.flag_c = flags & 1;
        // The stale bytes include 0x0F, whose low nibble would show if the packed byte were mixed
        // in.
        for (uint8_t stale : {0x00, 0x80, 0xF0, 0x0F}) {
            c.f = stale;
            const Lines lines = debug_cpu_lines(c);
            char af[16], shown[40];
            std::snprintf(af, sizeof af, "AF=5A%02X", flags << 4);
            std::snprintf(shown, sizeof shown, "Flags: Z=%d N=%d H=%d C=%d", c.flag_z, c.flag_n, c.flag_h, c.flag_c);
            EXPECT_EQ(lines[0].substr(0, 7), af) << "packed F " << int(stale);
            EXPECT_EQ(lines[2].substr(0, std::strlen(shown)), shown);
        }
    }
}

// A loaded Seasons file in normal play, with counts the tests can recognise.
void seasons_file(GameMemory& m) {
    m.load_file(OracleGame::seasons, 1);
    // The expected text ties these bytes to the game-state, menu, room, group and dungeon lines.
    // The dungeon byte of 3 picks the keys entry at 0xC66E + 3.
    m.w(0xC2EE) = 2;
    m.w(0xCBCB) = 0;
    m.w(0xCC4C) = 0x8A;
    m.w(0xCC49) = 4;
    m.w(0xCC55) = 3;
    m.w(0xC66E + 3) = 2;
    // With a current of 13 and a maximum of 16, in quarter hearts, the line reads 3.25/4.00
    // hearts.
    m.w(0xC6A2) = 13;
    m.w(0xC6A3) = 16;
    // The two rupee bytes, low byte first, read as the digits 745.
    m.w(0xC6A5) = 0x45;
    m.w(0xC6A6) = 0x07;
    m.w(0xC6AA) = 0x09;
    m.w(0xC6AB) = 0x30;
    // Counts print as their hex digits without padding, so 0x05 shows as 5 and 0x11 as 11.
    const uint8_t seeds[5] = {0x20, 0x05, 0x00, 0x11, 0x99};
    std::memcpy(&m.w(0xC6B5), seeds, 5);
    m.w(0xC6AE) = 2;                  // satchel of 50
    m.w(0xC692) = 0x08;               // Bombs (0x03)
    m.w(0xC695) = 0x02;               // Seed Satchel (0x19)
    m.w(0xC696) = 0x0B;               // Ember, Scent and Gale seeds obtained
    // Only the top bit is set here, so the cheats tests can see the low four bits being added.
    m.w(0xCBEA) = 0x40;
}

TEST(DebugGame, SeasonsValuesFromTheLoadedFile) {
    GameMemory m;
    GameOverride seasons(OracleGame::seasons);
    seasons_file(m);
    DebugGameValues v;
    ASSERT_TRUE(debug_read_game(&m.ctx, v));
    EXPECT_EQ(debug_game_state_lines(v), (Lines{"Game state: 02", "Menu: 00", "Room: 8A  Group: 4  Dungeon: 3"}));
    EXPECT_EQ(debug_link_lines(v),
              (Lines{"Health: 13/16 (3.25/4.00 hearts)", "Rupees: 745", "Bombs: 9/30",
                     "Seeds: Ember 20  Scent 5  Pegasus 0", "       Gale 11  Mystery 99", "Keys: 2"}));
    // The fraction is current over maximum, here 13/16.
    EXPECT_FLOAT_EQ(debug_health_fraction(v), 13.0f / 16.0f);

    // 0xFF in the dungeon byte means no dungeon, so the keys line changes to say keys need one.
    m.w(0xCC55) = 0xFF;
    m.w(0xCBCB) = 0x05;
    ASSERT_TRUE(debug_read_game(&m.ctx, v));
    EXPECT_EQ(debug_game_state_lines(v), (Lines{"Game state: 02", "Menu: 05", "Room: 8A  Group: 4  Dungeon: none"}));
    EXPECT_EQ(debug_link_lines(v).back(), "Keys: none outside a dungeon");

    // A maximum of zero gives a fraction of 0 rather than a quotient.
    m.w(0xC6A3) = 0;
    ASSERT_TRUE(debug_read_game(&m.ctx, v));
    EXPECT_EQ(debug_health_fraction(v), 0.0f);
}

TEST(DebugGame, AgesValuesUseAgesAddressesWithoutRooms) {
    GameMemory m;
    GameOverride ages(OracleGame::ages);
    // Ages uses other addresses for bombs and seeds, and its state lines have no room line.
    m.load_file(OracleGame::ages, 2);
    m.w(0xC2EE) = 2;
    m.w(0xCBCB) = 1;
    m.w(0xC6AA) = 8, m.w(0xC6AB) = 12;
    // 0x99 and 0x09 read as 999 rupees, the same digit layout as Seasons.
    m.w(0xC6AD) = 0x99, m.w(0xC6AE) = 0x09;
    m.w(0xC6B0) = 0x10, m.w(0xC6B1) = 0x50;
    const uint8_t seeds[5] = {1, 2, 3, 4, 5};
    std::memcpy(&m.w(0xC6B9), seeds, 5);
    DebugGameValues v;
    ASSERT_TRUE(debug_read_game(&m.ctx, v));
    EXPECT_EQ(debug_game_state_lines(v), (Lines{"Game state: 02", "Menu: 01"}));
    EXPECT_EQ(debug_link_lines(v), (Lines{"Health: 8/12 (2.00/3.00 hearts)", "Rupees: 999", "Bombs: 10/50",
                                          "Seeds: Ember 1  Scent 2  Pegasus 3", "       Gale 4  Mystery 5"}));
    // Even after a good read, the message names the game the override selects.
    EXPECT_STREQ(debug_no_file_message(&m.ctx), "Game values need a loaded Oracle of Ages file.");
}

TEST(DebugGame, NoValuesWithoutTheGamesFileOrOnAnotherImage) {
    GameMemory m;
    seasons_file(m);
    DebugGameValues v;
    // Without an override the test image is taken as neither game, so nothing is read.
    EXPECT_FALSE(debug_read_game(&m.ctx, v));  // the image is neither game's
    EXPECT_STREQ(debug_no_file_message(&m.ctx), "Game values need a loaded Oracle of Seasons file.");
    GameOverride seasons(OracleGame::seasons);
    EXPECT_TRUE(debug_read_game(&m.ctx, v));
    const struct {
        uint16_t addr;
        uint8_t value;
    } faults[] = {{0xC5B2, 'Y'}, {0xC5B9, '1'}, {0xC611, 1}};
    for (const auto& f : faults) {
        GameMemory g;
        seasons_file(g);
        g.w(f.addr) = f.value;
        EXPECT_FALSE(debug_read_game(&g.ctx, v)) << f.addr;
    }
    // File slot 3 in high RAM is refused.
    m.h(0xFF98) = 3;
    EXPECT_FALSE(debug_read_game(&m.ctx, v));
    // With the Ages override, a Seasons file is not read even with a valid slot.
    oracle_set_game_override(OracleGame::ages);  // a Seasons file on the Ages image
    m.h(0xFF98) = 0;
    EXPECT_FALSE(debug_read_game(&m.ctx, v));
    EXPECT_FALSE(debug_read_game(nullptr, v));
}

// The bytes a cheat changed, as "address=value" over the whole work RAM.
std::vector<std::string> changes(const std::vector<uint8_t>& before, const GameMemory& m) {
    std::vector<std::string> out;
    for (size_t i = 0; i < before.size(); ++i) {
        if (before[i] == m.wram[i]) continue;
        char text[16];
        std::snprintf(text, sizeof text, "%04zX=%02X", i < 0x1000 ? 0xC000 + i : i, m.wram[i]);
        out.push_back(text);
    }
    return out;
}

// Every cheat also sets the low four bits of 0xCBEA (0x40 becomes 0x4F). Invincible copies the
// maximum 0x10 into the current health, Max Bombs copies the 0x30 limit, and Max Seeds writes the
// satchel's 0x50 only to the seeds obtained, which are bits 0, 1 and 3 of 0xC696.
TEST(DebugCheats, EachCheatWritesExactlyItsBytesAndTheRefreshBits) {
    GameOverride seasons(OracleGame::seasons);
    const struct {
        int cheat;
        Lines written;
    } cases[] = {
        {CHEAT_INVINCIBLE, {"C6A2=10", "CBEA=4F"}},
        {CHEAT_MAX_RUPEES, {"C6A5=99", "C6A6=09", "CBEA=4F"}},
        {CHEAT_MAX_BOMBS, {"C6AA=30", "CBEA=4F"}},
        // Ember, Scent and Gale are obtained; Pegasus and Mystery are not.
        {CHEAT_MAX_SEEDS, {"C6B5=50", "C6B6=50", "C6B8=50", "CBEA=4F"}},
    };
    for (const auto& c : cases) {
        GameMemory m;
        seasons_file(m);
        const std::vector<uint8_t> before = m.wram;
        uint8_t cheats[5] = {};
        cheats[c.cheat] = 1;
        EXPECT_TRUE(debug_apply_cheats(&m.ctx, cheats));
        EXPECT_EQ(changes(before, m), c.written) << c.cheat;
        // At their values already: nothing more is written, not even the bits.
        m.w(0xCBEA) = 0x40;
        const std::vector<uint8_t> after = m.wram;
        // A cheat whose values are already in place writes nothing and returns false.
        EXPECT_FALSE(debug_apply_cheats(&m.ctx, cheats));
        EXPECT_EQ(m.wram, after);
    }
}

TEST(DebugCheats, AgesCheatsUseAgesAddresses) {
    GameMemory m;
    GameOverride ages(OracleGame::ages);
    m.load_file(OracleGame::ages);
    m.w(0xC6AA) = 4, m.w(0xC6AB) = 12;
    m.w(0xC6AD) = 0, m.w(0xC6AE) = 0;
    m.w(0xC69A) = 0x08, m.w(0xC6B0) = 0, m.w(0xC6B1) = 0x20;  // Bombs, 0 of 20
    m.w(0xC69D) = 0x02, m.w(0xC6B4) = 3, m.w(0xC69E) = 0x10;  // satchel of 99, Mystery only
    m.w(0xC6BD) = 0;
    m.w(0xCBE9) = 0;
    const std::vector<uint8_t> before = m.wram;
    const uint8_t all[5] = {1, 1, 1, 1, 1};
    EXPECT_TRUE(debug_apply_cheats(&m.ctx, all));
    // Health goes to the maximum of 12 (0x0C) and bombs to their 0x20 limit. Only Mystery, the
    // fifth seed at 0xC6B9 + 4, gets the satchel's 99. The refresh bits go to 0xCBE9 rather than
    // 0xCBEA.
    EXPECT_EQ(changes(before, m), (Lines{"C6AA=0C", "C6AD=99", "C6AE=09", "C6B0=20", "C6BD=99", "CBE9=0F"}));
}

TEST(DebugCheats, NothingWithoutAFileOnAnotherImageOrWithoutWhatTheCheatNeeds) {
    const uint8_t all[5] = {1, 1, 1, 1, 1};
    {
        GameMemory m;  // a Seasons file, but the image is neither game's
        seasons_file(m);
        const std::vector<uint8_t> before = m.wram;
        EXPECT_FALSE(debug_apply_cheats(&m.ctx, all));
        EXPECT_EQ(m.wram, before);
    }
    GameOverride seasons(OracleGame::seasons);
    {
        GameMemory m;  // the Seasons image without a loaded file
        seasons_file(m);
        // Clearing this byte breaks the loaded-file check, so no cheat runs.
        m.w(0xC5B2) = 0;
        const std::vector<uint8_t> before = m.wram;
        EXPECT_FALSE(debug_apply_cheats(&m.ctx, all));
        EXPECT_EQ(m.wram, before);
    }
    GameMemory m;
    seasons_file(m);
    m.w(0xC6A3) = 0;    // no maximum health: Invincible writes nothing
    m.w(0xC692) = 0;    // no Bombs
    m.w(0xC695) = 0;    // no Seed Satchel
    // Rupees are already at 999, so with the other three cheats lacking what they need, no cheat
    // has anything to write.
    m.w(0xC6A5) = 0x99, m.w(0xC6A6) = 0x09;
    const std::vector<uint8_t> before = m.wram;
    EXPECT_FALSE(debug_apply_cheats(&m.ctx, all));
    EXPECT_EQ(m.wram, before);
    const uint8_t none[5] = {};
    seasons_file(m);
    // With no cheat selected the call writes nothing and returns false.
    EXPECT_FALSE(debug_apply_cheats(&m.ctx, none));
}

}  // namespace
