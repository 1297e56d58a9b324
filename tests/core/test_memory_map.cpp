/*
 * Checks how gb_read8 and gb_write8 decode the address space. The tests cover MBC1, MBC2, MBC3 and
 * MBC5 bank registers, colour-mode bank registers, work RAM and its echo, high RAM, OAM and video
 * memory locking, the joypad port, general-purpose VRAM DMA, DIV and the timer, and 16-bit and
 * stack accesses. Each test builds a ROM with make_rom options, drives the machine only through
 * register writes, then checks reads or context fields. Two tests go further. One installs
 * GBGameHooks through gb_set_game_hooks and must remove them at its end. The other compares a byte
 * image of the whole machine to show that gb_peek8 reads like the CPU without changing anything.
 */
#include "audio/audio.h"
#include "core/cartridge.h"
#include "core/game_hooks.h"
#include "core/ppu.h"
#include "core/vexl.h"
#include "tests/support/test_machine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Every bank begins with its own number, so the first byte of the switchable window tells which
// bank is mapped.
uint8_t mapped_bank(GBContext* ctx) { return gb_read8(ctx, 0x4000); }

} // namespace

TEST(MemoryMap, Mbc5BankWrapsModuloRomSizeAndHighBitIsNotWrapped) {
    // 1<<20 bytes in 0x4000-byte banks gives 64 banks.
    TestMachine m(make_rom({.cart_type = 0x19, .size = 1 << 20}));  // 64 banks
    gb_write8(m.ctx, 0x2000, 0x05);
    EXPECT_EQ(mapped_bank(m.ctx), 5);
    // 0x40 is a multiple of 64, so it wraps to bank 0. MBC5 does not turn 0 into 1.
    gb_write8(m.ctx, 0x2000, 0x40);
    EXPECT_EQ(m->rom_bank, 0);
    EXPECT_EQ(mapped_bank(m.ctx), 0);  // bank 0 is allowed
    // This write sets bit 8 of the bank number, making 0x100. That bit is not wrapped against the
    // ROM size, so the window reads 0xFF.
    gb_write8(m.ctx, 0x3000, 0x01);
    EXPECT_EQ(m->rom_bank, 0x100);
    EXPECT_EQ(gb_read8(m.ctx, 0x4000), 0xFF);
    EXPECT_EQ(gb_read8(m.ctx, 0x7FFF), 0xFF);
}

// Each case writes the registers in order and reads which banks the two ROM
// windows show (every bank starts with its own number) and the RAM bank.
TEST(MemoryMap, Mbc1BanksFollowItsTwoRegistersAndTheRomSize) {
    struct Write { uint16_t addr; uint8_t value; };
    struct Case {
        const char* what;
        size_t size;
        bool multicart;
        std::vector<Write> writes;
        // The expected banks behind 0x0000 and 0x4000, and the RAM bank.
        uint8_t low_window, high_window, ram_bank;
    };
    // Example for "mode 1 banks both windows and RAM": the second register's 2 becomes 2<<5=0x40.
    // The high window shows 0x40|5=0x45, mode 1 shows 0x40 in the low window, and the same 2
    // selects RAM bank 2. In multicart mode the low register keeps four bits and the upper two
    // shift by 4, so 0x0F|3<<4=0x3F.
    const Case cases[] = {
        {"bank 0 reads as 1", 1 << 21, false, {{0x2000, 0x00}}, 0, 1, 0},
        {"only five bits are kept", 1 << 21, false, {{0x2000, 0xE3}}, 0, 3, 0},
        {"0 -> 1 looks at the five bits only", 1 << 21, false, {{0x2000, 0x20}}, 0, 1, 0},
        {"upper bits stay with a zero bank", 1 << 21, false, {{0x4000, 0x01}, {0x2000, 0x00}}, 0, 0x21, 0},
        {"mode 0: bank 0 and RAM bank 0 below", 1 << 21, false, {{0x4000, 0x02}, {0x2000, 0x05}}, 0, 0x45, 0},
        {"mode 1 banks both windows and RAM", 1 << 21, false,
         {{0x4000, 0x02}, {0x2000, 0x05}, {0x6000, 0x01}}, 0x40, 0x45, 2},
        {"back to mode 0", 1 << 21, false,
         {{0x4000, 0x02}, {0x6000, 0x01}, {0x2000, 0x05}, {0x6000, 0x00}}, 0, 0x45, 0},
        {"the second register keeps two bits", 1 << 21, false, {{0x4000, 0xFF}, {0x6000, 0xFF}}, 0x60, 0x61, 3},
        {"512 KiB: the upper bits are not wired", 1 << 19, false,
         {{0x4000, 0x03}, {0x6000, 0x01}, {0x2000, 0x1F}}, 0, 0x1F, 3},
        {"256 KiB: bank numbers wrap", 1 << 18, false, {{0x2000, 0x13}}, 0, 0x03, 0},
        {"1 MiB: bit 6 wraps", 1 << 20, false, {{0x4000, 0x03}, {0x6000, 0x01}, {0x2000, 0x02}}, 0x20, 0x22, 3},
        {"multicart: four bits, then the upper two", 1 << 20, true, {{0x2000, 0x1F}, {0x4000, 0x03}}, 0, 0x3F, 0},
        {"multicart: bank 0x10 at 0x4000", 1 << 20, true,
         {{0x4000, 0x01}, {0x2000, 0x10}, {0x6000, 0x01}}, 0x10, 0x10, 1},
        {"multicart: 0 still reads as 1", 1 << 20, true, {{0x4000, 0x02}, {0x2000, 0x00}}, 0, 0x21, 0},
        {"plain 1 MiB: bank 0x10 stays 0x10", 1 << 20, false, {{0x4000, 0x01}, {0x2000, 0x10}}, 0, 0x30, 0},
    };
    for (const Case& c : cases) {
        // The RAM size code is fixed; the ROM size is what varies from case to case.
        auto rom = make_rom({.cart_type = 0x03, .ram_size_code = 3, .size = c.size});
        // Copying the header logo to offset 0x104 of banks 0x00, 0x10, 0x20 and 0x30 marks the ROM
        // as a multicart, which the ASSERT below confirms.
        if (c.multicart)
            for (size_t game : {0x00, 0x10, 0x20, 0x30})
                std::copy(std::begin(GB_HEADER_LOGO), std::end(GB_HEADER_LOGO), rom.begin() + game * 0x4000 + 0x104);
        TestMachine m(rom);
        ASSERT_EQ(m->mbc1_multicart, c.multicart) << c.what;
        // The writes are applied in order, and the order matters: the "back to mode 0" case ends
        // in mode 0 after passing through mode 1.
        for (const Write& w : c.writes) gb_write8(m.ctx, w.addr, w.value);
        EXPECT_EQ(gb_read8(m.ctx, 0x0000), c.low_window) << c.what;
        EXPECT_EQ(gb_read8(m.ctx, 0x4000), c.high_window) << c.what;
        EXPECT_EQ(m->ram_bank, c.ram_bank) << c.what;
    }
}

TEST(MemoryMap, Mbc1RamBankWrapsToTheRamSize) {
    // With a single RAM bank, the mode 1 and bank 3 writes below still leave the same byte mapped
    // at 0xA000.
    TestMachine m(make_rom({.cart_type = 0x03, .ram_size_code = 2}));  // 8 KiB: one bank
    gb_write8(m.ctx, 0x0000, 0x0A);
    gb_write8(m.ctx, 0xA000, 0x5C);
    gb_write8(m.ctx, 0x6000, 0x01);
    gb_write8(m.ctx, 0x4000, 0x03);
    EXPECT_EQ(gb_read8(m.ctx, 0xA000), 0x5C);
    // 0x1A has 0xA in its low nibble, so RAM stays enabled. 0xA0 does not, so reads then give
    // 0xFF.
    gb_write8(m.ctx, 0x0000, 0x1A);  // the low nibble alone decides
    EXPECT_EQ(gb_read8(m.ctx, 0xA000), 0x5C);
    gb_write8(m.ctx, 0x0000, 0xA0);
    EXPECT_EQ(gb_read8(m.ctx, 0xA000), 0xFF);
}

// Address bit 8 selects the register. 0x2100 has it set and writes the ROM bank; 0x0000 has it
// clear and enables RAM.
TEST(MemoryMap, Mbc2RegistersDependOnAddressBit8AndRamIsNibbles) {
    TestMachine m(make_rom({.cart_type = 0x06, .size = 1 << 18}));
    gb_write8(m.ctx, 0x2100, 0x03);
    EXPECT_EQ(mapped_bank(m.ctx), 3);
    gb_write8(m.ctx, 0x0000, 0x0A);
    gb_write8(m.ctx, 0xA123, 0xAB);
    // Only four bits are stored, and the upper four read as 1: a write of 0xAB reads back as 0xFB.
    EXPECT_EQ(gb_read8(m.ctx, 0xA123), 0xFB);
    // 0xA123, 0xA323 and 0xBF23 all reduce to offset 0x123 modulo 0x200, so they share one cell.
    EXPECT_EQ(gb_read8(m.ctx, 0xA323), 0xFB);  // 512 bytes repeat
    EXPECT_EQ(gb_read8(m.ctx, 0xBF23), 0xFB);
    gb_write8(m.ctx, 0x4100, 0x05);  // not decoded
    gb_write8(m.ctx, 0x0100, 0x00);  // bit 8 set: the bank register, not RAM enable
    // Writing 0 to the bank register maps bank 1. The read of 0xA123 below shows RAM stayed
    // enabled.
    EXPECT_EQ(mapped_bank(m.ctx), 1);
    EXPECT_EQ(gb_read8(m.ctx, 0xA123), 0xFB);
}

TEST(MemoryMap, Mbc2BankWrapsToTheRomSize) {
    // 1<<16 bytes is four 0x4000-byte banks.
    TestMachine m(make_rom({.cart_type = 0x05, .size = 1 << 16}));  // 4 banks
    gb_write8(m.ctx, 0x2100, 0x0F);
    // 0x0F modulo 4 is 3.
    EXPECT_EQ(mapped_bank(m.ctx), 3);
    gb_write8(m.ctx, 0x2100, 0x14);  // four bits
    // 0x14 keeps 0x4, which is not zero, so it is not raised to 1 and then wraps to bank 0. 0x10
    // keeps 0 and becomes bank 1.
    EXPECT_EQ(mapped_bank(m.ctx), 0);
    gb_write8(m.ctx, 0x2100, 0x10);
    EXPECT_EQ(mapped_bank(m.ctx), 1);
}

TEST(MemoryMap, Mbc3LatchNeedsZeroThenOne) {
    TestMachine m(make_rom({.cart_type = 0x10, .ram_size_code = 2}));
    gb_write8(m.ctx, 0x0000, 0x0A);
    // Selects the register backed by rtc_seconds, as the reads below show.
    gb_write8(m.ctx, 0x4000, 0x08);
    m->rtc_seconds = 33;
    // Only a 0 followed by a 1 latches. Each later case keeps reading the first latched 33.
    gb_write8(m.ctx, 0x6000, 0x00);
    gb_write8(m.ctx, 0x6000, 0x01);
    EXPECT_EQ(gb_read8(m.ctx, 0xA000), 33);
    m->rtc_seconds = 34;
    gb_write8(m.ctx, 0x6000, 0x01);
    EXPECT_EQ(gb_read8(m.ctx, 0xA000), 33);  // a second 1 does not latch again
    gb_write8(m.ctx, 0x6000, 0x00);
    gb_write8(m.ctx, 0x6000, 0x00);
    gb_write8(m.ctx, 0x6000, 0x01);
    EXPECT_EQ(gb_read8(m.ctx, 0xA000), 33);  // 0, 0, 1 does not latch
    gb_write8(m.ctx, 0xA000, 75);            // writes reach the live clock, mod 60
    EXPECT_EQ(m->rtc_seconds, 15);
    // After selecting this register, a write with bit 6 set stops the clock.
    gb_write8(m.ctx, 0x4000, 0x0C);
    gb_write8(m.ctx, 0xA000, 0x40);
    EXPECT_EQ(m->rtc_running, 0);
}

TEST(MemoryMap, DisabledCartridgeRamReadsFFAndOnlyTwentyRefusalsAreReported) {
    // RAM exists but was never enabled, so reads give 0xFF and writes are refused.
    TestMachine m(make_rom({.cart_type = 0x1B, .ram_size_code = 3}));
    EXPECT_EQ(gb_read8(m.ctx, 0xA000), 0xFF);
    testing::internal::CaptureStderr();
    for (int i = 0; i < 25; ++i) gb_write8(m.ctx, 0xA000, uint8_t(i));
    std::string log = testing::internal::GetCapturedStderr();
    size_t lines = 0;
    for (char ch : log) lines += ch == '\n';
    // Refusals are reported at most 20 times in the whole run, so earlier tests may already have
    // used some. That is why the count is checked with <= and the message only when any lines were
    // printed.
    EXPECT_LE(lines, 20u);  // the count is shared by the whole run
    if (lines) EXPECT_NE(log.find("[SRAM] BLOCKED write to 0xA000 = 0x00 (RAM not enabled, bank=0)"), std::string::npos);
    EXPECT_EQ(m->eram[0], 0);
    // At least 25 refusals have happened by now, so this write adds no line.
    testing::internal::CaptureStderr();
    gb_write8(m.ctx, 0xA000, 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(MemoryMap, ColourBankRegistersReadBack) {
    TestMachine m(make_rom());
    struct Case {
        uint16_t addr;
        uint8_t write, read;
    };
    // 0xFF4F keeps one bit and reads the rest as 1. 0xFF70 keeps three bits, so 0x0B reads back as
    // 0xF8|3=0xFB.
    const Case cases[] = {{0xFF4F, 1, 0xFF}, {0xFF4F, 0, 0xFE}, {0xFF70, 0, 0xF8}, {0xFF70, 5, 0xFD}, {0xFF70, 0x0B, 0xFB}};
    for (const Case& c : cases) {
        gb_write8(m.ctx, c.addr, c.write);
        EXPECT_EQ(gb_read8(m.ctx, c.addr), c.read) << std::hex << c.addr << " " << int(c.write);
    }
}

TEST(MemoryMap, WorkRamBanksEchoAndHighRam) {
    TestMachine m(make_rom());
    // A byte written in work RAM bank 3 is absent once bank 4 is mapped.
    gb_write8(m.ctx, 0xFF70, 3);
    gb_write8(m.ctx, 0xD010, 0x33);
    gb_write8(m.ctx, 0xFF70, 4);
    EXPECT_EQ(gb_read8(m.ctx, 0xD010), 0x00);
    // 0xF010 echoes 0xD010 in whichever bank is currently mapped, here bank 4.
    gb_write8(m.ctx, 0xF010, 0x44);  // echo of the mapped bank
    EXPECT_EQ(gb_read8(m.ctx, 0xD010), 0x44);
    gb_write8(m.ctx, 0xC123, 0x12);
    EXPECT_EQ(gb_read8(m.ctx, 0xE123), 0x12);
    gb_write8(m.ctx, 0xFF80, 0x99);
    // 0xFFFF is stored at io[GB_IE_INDEX], not in high RAM.
    gb_write8(m.ctx, 0xFFFF, 0x1F);
    EXPECT_EQ(gb_read8(m.ctx, 0xFF80), 0x99);
    EXPECT_EQ(m->io[GB_IE_INDEX], 0x1F);
    // The unused area after OAM reads 0xFF.
    EXPECT_EQ(gb_read8(m.ctx, 0xFEA0), 0xFF);
}

// The picture unit holds OAM through the OAM scan and the drawing period,
// video memory through the drawing period: reads give 0xFF, writes are lost.
TEST(MemoryMap, OamAndVideoMemoryAreLockedWhileThePictureUnitUsesThem) {
    TestMachine m(make_rom());
    // With dots at 0, OAM is locked in modes 2 and 3 and video memory only in mode 3. An open
    // access writes 0x50+mode, which makes the expected value distinct for each mode.
    for (uint8_t mode : {0, 1, 2, 3}) {
        m->oam[0x10] = m->vram[0x10] = 0x42;
        m->ppu->mode = mode;
        m->ppu->dots = 0;
        gb_write8(m.ctx, 0xFE10, uint8_t(0x50 + mode));
        gb_write8(m.ctx, 0x8010, uint8_t(0x50 + mode));
        EXPECT_EQ(m->oam[0x10], mode >= 2 ? 0x42 : 0x50 + mode) << "mode " << int(mode);
        EXPECT_EQ(m->vram[0x10], mode == 3 ? 0x42 : 0x50 + mode) << "mode " << int(mode);
        EXPECT_EQ(gb_read8(m.ctx, 0xFE10), mode >= 2 ? 0xFF : 0x50 + mode) << "mode " << int(mode);
        EXPECT_EQ(gb_read8(m.ctx, 0x8010), mode == 3 ? 0xFF : 0x50 + mode) << "mode " << int(mode);
    }
}

TEST(MemoryMap, JoypadSelectsDirectionsOrButtons) {
    TestMachine m(make_rom());
    // Both globals are active-low: clearing 0x04 presses Up and clearing 0x01 presses A.
    g_joypad_dpad = 0xFF & ~0x04;     // Up
    g_joypad_buttons = 0xFF & ~0x01;  // A
    gb_write8(m.ctx, 0xFF00, 0x30);
    EXPECT_EQ(gb_read8(m.ctx, 0xFF00), 0xFF);
    gb_write8(m.ctx, 0xFF00, 0x20);
    // Bit 4 clear selects the directions. The low nibble shows Up as 0x0B, giving 0xEB. Bit 5
    // clear selects the buttons and shows A as 0x0E, giving 0xDE.
    EXPECT_EQ(gb_read8(m.ctx, 0xFF00), 0xEB);
    gb_write8(m.ctx, 0xFF00, 0x10);
    EXPECT_EQ(gb_read8(m.ctx, 0xFF00), 0xDE);
    // The globals are shared by every machine, so the test releases all the keys again.
    g_joypad_dpad = g_joypad_buttons = 0xFF;
}

TEST(MemoryMap, GeneralPurposeVramDmaCopiesAtOnceWithoutTicking) {
    TestMachine m(make_rom());
    for (int i = 0; i < 2048; ++i) m->wram[i] = uint8_t(i * 7);
    // The source is 0xC000 in work RAM and the destination is offset 0 in video memory.
    gb_write8(m.ctx, 0xFF51, 0xC0);
    gb_write8(m.ctx, 0xFF52, 0x00);
    gb_write8(m.ctx, 0xFF53, 0x00);
    gb_write8(m.ctx, 0xFF54, 0x00);
    uint32_t cycles = m->cycles;
    uint8_t div = gb_read8(m.ctx, 0xFF04);
    // A length value of 0x7F copies (0x7F+1)*16=2048 bytes. The copy adds 4096 cycles without
    // moving DIV, and afterwards 0xFF55 reads 0xFF.
    gb_write8(m.ctx, 0xFF55, 0x7F);
    EXPECT_EQ(m->cycles - cycles, 4096u);
    EXPECT_EQ(gb_read8(m.ctx, 0xFF04), div);
    EXPECT_EQ(gb_read8(m.ctx, 0xFF55), 0xFF);
    for (int i : {0, 1, 1000, 2047}) EXPECT_EQ(m->vram[i], uint8_t(i * 7));
    // Both addresses end past the block, 0x800 bytes on from where they started.
    EXPECT_EQ(m->ppu->hdma_source, 0xC800);
    EXPECT_EQ(m->ppu->hdma_dest, 0x0800);
}

TEST(MemoryMap, DivWriteCanTickTheTimer) {
    TestMachine m(make_rom());
    // 0x05 turns the timer on and makes it follow bit 3 of div_counter.
    gb_write8(m.ctx, 0xFF07, 0x05);  // on, bit 3
    m->div_counter = 0x0008;
    gb_write8(m.ctx, 0xFF05, 0x10);
    // Writing DIV clears div_counter, and bit 3 falling from 1 to 0 ticks TIMA from 0x10 to 0x11.
    gb_write8(m.ctx, 0xFF04, 0x99);
    EXPECT_EQ(m->div_counter, 0);
    EXPECT_EQ(gb_read8(m.ctx, 0xFF05), 0x11);
}

TEST(MemoryMap, SixteenBitAccessesAreLittleEndianAndWrap) {
    TestMachine m(make_rom());
    // The low byte, 0xEF, goes to the lower address.
    gb_write16(m.ctx, 0xC000, 0xBEEF);
    EXPECT_EQ(gb_read8(m.ctx, 0xC000), 0xEF);
    EXPECT_EQ(gb_read16(m.ctx, 0xC000), 0xBEEF);
    m->sp = 0xD000;
    // A push lowers SP by 2 and a pop raises it by 2.
    gb_push16(m.ctx, 0x1234);
    EXPECT_EQ(m->sp, 0xCFFE);
    EXPECT_EQ(gb_pop16(m.ctx), 0x1234);
    EXPECT_EQ(m->sp, 0xD000);
}

TEST(MemoryMap, NoAddressOrBankCrashesTheMap) {
    // For each cartridge type, every 0x1000-spaced register below 0x8000 receives 0x00, 0x7F and
    // 0xFF, and RAM is enabled after each round. Then every 0x101st address below the I/O page is
    // written and read.
    for (uint8_t type : {0x00, 0x01, 0x03, 0x05, 0x06, 0x0F, 0x10, 0x13, 0x19, 0x1B, 0x1E, 0xFF}) {
        TestMachine m(make_rom({.cart_type = type, .ram_size_code = 2, .size = 0x8000}));
        gb_write8(m.ctx, 0x0000, 0x0A);
        for (uint32_t bank_value : {0x00u, 0x7Fu, 0xFFu}) {
            for (uint32_t reg = 0; reg < 0x8000; reg += 0x1000) gb_write8(m.ctx, uint16_t(reg), uint8_t(bank_value));
            gb_write8(m.ctx, 0x0000, 0x0A);
            for (uint32_t a = 0; a < 0x10000; a += 0x101) {
                if (a >= 0xFF00) continue;  // registers have their own tests
                gb_write8(m.ctx, uint16_t(a), uint8_t(a));
                (void)gb_read8(m.ctx, uint16_t(a));
            }
        }
    }
    SUCCEED() << "no access outside a buffer (run under AddressSanitizer)";
}

// The game-code seam: hooks fire only at their sites and a missing hook declines.
namespace {

// Counts how often the read hook ran; the test expects 2.
int g_read_hook_calls = 0;

// The read hook replaces the byte with 0x5A. The assignment hook adds 1, the resource hook caps at
// 99 and the satchel hook always gives 7.
GBGameHooks test_hooks() {
    GBGameHooks h{};
    h.independent_sword_read = [](GBContext*, uint16_t, uint8_t* byte) {
        ++g_read_hook_calls;
        *byte = 0x5A;
        return true;
    };
    h.independent_sword_assignment = [](GBContext*, uint16_t, uint8_t value) { return uint8_t(value + 1); };
    h.cap_resource_write = [](GBContext*, uint16_t, uint8_t value) { return value > 99 ? uint8_t(99) : value; };
    h.cap_satchel = [](GBContext*, uint16_t, uint8_t) { return uint8_t(7); };
    return h;
}

} // namespace

TEST(MemoryMap, GameHooksFireOnlyAtTheirSites) {
    TestMachine m(make_rom());
    GBGameHooks hooks = test_hooks();
    gb_set_game_hooks(&hooks);
    m->wram[0x0C46] = 0x11;

    // The read hook fires only with bank 6 mapped and pc at 0x5052, including for the echo
    // address. Another pc or bank reads the stored 0x11.
    m->rom_bank = 6;
    m->pc = 0x5052;
    EXPECT_EQ(gb_read8(m.ctx, 0xCC46), 0x5A);
    EXPECT_EQ(gb_read8(m.ctx, 0xEC46), 0x5A);  // echo
    m->pc = 0x5053;
    EXPECT_EQ(gb_read8(m.ctx, 0xCC46), 0x11);
    m->pc = 0x5052;
    m->rom_bank = 5;
    EXPECT_EQ(gb_read8(m.ctx, 0xCC46), 0x11);
    EXPECT_EQ(g_read_hook_calls, 2);

    m->rom_bank = 6;
    // At this pc the assignment hook turns a stored 0x10 into 0x11. Two bytes later it does not
    // fire.
    m->pc = 0x485D;
    gb_write8(m.ctx, 0xD203, 0x10);
    EXPECT_EQ(gb_read8(m.ctx, 0xD203), 0x11);
    m->pc = 0x485F;
    gb_write8(m.ctx, 0xD203, 0x10);
    EXPECT_EQ(gb_read8(m.ctx, 0xD203), 0x10);

    // 0xC6A3 is capped at 99. 0xC6B4 receives 7 even when written through its echo, 0xE6B4, and
    // the neighbouring 0xC6A4 is left alone.
    gb_write8(m.ctx, 0xC6A3, 200);
    EXPECT_EQ(gb_read8(m.ctx, 0xC6A3), 99);
    gb_write8(m.ctx, 0xE6B4, 50);
    EXPECT_EQ(gb_read8(m.ctx, 0xC6B4), 7);
    gb_write8(m.ctx, 0xC6A4, 200);
    EXPECT_EQ(gb_read8(m.ctx, 0xC6A4), 200);

    // With no hooks installed the write goes through unchanged. Clearing them also keeps them away
    // from later tests.
    gb_set_game_hooks(nullptr);
    gb_write8(m.ctx, 0xC6A3, 200);
    EXPECT_EQ(gb_read8(m.ctx, 0xC6A3), 200);
}

namespace {

// Every byte of machine state a read could change: the context record, its
// buffers, the picture unit and the sound chip.
std::vector<uint8_t> machine_image(const GBContext* c) {
    // Concatenates raw bytes so that two images compare equal only if nothing a read could touch
    // has changed. Adding the record itself covers its scalar fields and pointer values.
    std::vector<uint8_t> image;
    auto add = [&](const void* data, size_t size) {
        const uint8_t* bytes = static_cast<const uint8_t*>(data);
        image.insert(image.end(), bytes, bytes + size);
    };
    add(c, sizeof *c);
    add(c->wram, GB_WRAM_SIZE);
    add(c->vram, GB_VRAM_SIZE);
    add(c->oam, GB_OAM_SIZE);
    add(c->hram, GB_HRAM_SIZE);
    add(c->io, GB_IO_SIZE);
    add(c->eram, c->eram_size);
    add(c->ppu, sizeof *c->ppu);
    add(c->audio, sizeof *c->audio);
    add(&g_joypad_dpad, 1);
    add(&g_joypad_buttons, 1);
    return image;
}

} // namespace

// A machine in mid-run, with the picture unit and the sound chip behind the
// CPU, other banks mapped everywhere and a tone playing from wave RAM.
TEST(MemoryMap, PeekReadsMemoryLikeTheCpuAndChangesNothing) {
    // 1<<20 bytes gives room for the ROM bank 5 mapped below.
    std::vector<uint8_t> rom = make_rom({.cart_type = 0x1B, .ram_size_code = 3, .size = 1 << 20});
    put_code(rom, 0x100, {0x3C, 0x18, 0xFD});  // INC A; JR -3: never idle
    TestMachine m(rom);
    for (uint32_t i = 0; i < GB_WRAM_SIZE; ++i) m->wram[i] = uint8_t(i * 5 + (i >> 12));
    for (uint32_t i = 0; i < GB_VRAM_SIZE; ++i) m->vram[i] = uint8_t(i * 3 + (i >> 13));
    for (uint32_t i = 0; i < GB_OAM_SIZE; ++i) m->oam[i] = uint8_t(0xA0 + i);
    for (uint32_t i = 0; i < GB_HRAM_SIZE; ++i) m->hram[i] = uint8_t(0x40 + i);
    for (uint64_t i = 0; i < m->eram_size; ++i) m->eram[i] = uint8_t(i * 11 + (i >> 13));
    gb_write8(m.ctx, 0x2000, 5);     // ROM bank 5
    gb_write8(m.ctx, 0x0000, 0x0A);  // cartridge RAM on, bank 2
    gb_write8(m.ctx, 0x4000, 2);
    gb_write8(m.ctx, 0xFF70, 3);     // work RAM bank 3
    gb_write8(m.ctx, 0xFF4F, 1);     // video RAM bank 1
    gb_write8(m.ctx, 0xFF1A, 0x80);  // channel 3 on and playing
    gb_write8(m.ctx, 0xFF1C, 0x20);
    gb_write8(m.ctx, 0xFF1E, 0x87);
    gb_write8(m.ctx, 0xFF40, 0x91);  // LCD on
    gb_run_frame(m.ctx);
    gb_reset_frame(m.ctx);
    m->yield_requested = 0;
    // One pass a step: the idle skip would run the loop's passes on to the
    // frame's end within one step, bringing the devices up to date.
    vexl_skip_idle = false;
    // The 300 single steps leave the CPU ahead of the picture unit, which the ASSERT checks. A
    // peek must not catch the devices up.
    for (int i = 0; i < 300; ++i) gb_step(m.ctx);
    vexl_skip_idle = true;
    ASSERT_NE(m->ppu_cycles, m->cycles) << "the picture unit should lag behind";

    const std::vector<uint8_t> before = machine_image(m.ctx);
    uint8_t peeked[0x10000];
    // Peeks every address and checks afterwards that the machine image is byte-for-byte unchanged.
    for (uint32_t a = 0; a < 0x10000; ++a) peeked[a] = gb_peek8(m.ctx, uint16_t(a));
    EXPECT_EQ(machine_image(m.ctx), before) << "a peek of all 64 KiB changed the machine";

    // Memory reads the same through the CPU's path (the I/O page aside; the
    // item hook is idle outside its code), with video memory and OAM open to
    // the CPU as they are with the LCD off.
    gb_write8(m.ctx, 0xFF40, 0x11);
    int differing = 0;
    for (uint32_t a = 0; a < 0x10000; ++a) {
        if (a >= 0xFF00 && a < 0xFF80) continue;
        // Only the first five mismatches are reported, but all of them are counted.
        if (gb_read8(m.ctx, uint16_t(a)) != peeked[a] && differing++ < 5) ADD_FAILURE() << std::hex << a;
    }
    EXPECT_EQ(differing, 0);
    // Each expectation points at the banked copy that should be showing: ROM bank 5's own number,
    // cartridge RAM bank 2 at 2*0x2000, work RAM bank 3 at 3*0x1000, video memory bank 1 at
    // 0x2000, oam[5]=0xA0+5, and 0xFF70 reading 0xFB for bank 3.
    EXPECT_EQ(peeked[0x4000], 5) << "the mapped ROM bank";
    EXPECT_EQ(peeked[0xA001], m->eram[2 * 0x2000 + 1]);
    EXPECT_EQ(peeked[0xD002], m->wram[3 * 0x1000 + 2]);
    EXPECT_EQ(peeked[0x8003], m->vram[0x2000 + 3]);
    EXPECT_EQ(peeked[0xFE05], 0xA5);
    EXPECT_EQ(peeked[0xFF70], 0xFB);

    // The CPU's own reads of the I/O page do change it: they bring the
    // devices up to date, which is what the peek must not do.
    for (uint32_t a = 0xFF00; a < 0xFF80; ++a) gb_read8(m.ctx, uint16_t(a));
    EXPECT_NE(machine_image(m.ctx), before);
}
