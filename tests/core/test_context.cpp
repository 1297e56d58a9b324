#include "core/ppu.h"
#include "core/vexl.h"
#include "tests/support/test_machine.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <map>
#include <string>
#include <vector>

TEST(Context, PowerOnStateIsTheColourConsoleAfterBoot) {
    TestMachine m(make_rom());
    EXPECT_EQ(m->pc, 0x0100);
    EXPECT_EQ(m->sp, 0xFFFE);
    EXPECT_EQ(m->a, 0x11);
    EXPECT_EQ(m->flag_z, 1);
    EXPECT_EQ(m->rom_bank, 1);
    EXPECT_EQ(m->wram_bank, 1);
    EXPECT_EQ(gb_read8(m.ctx, 0xFF04), 0x1E);
    EXPECT_EQ(m->io[IO_IF], 0x01);
    EXPECT_EQ(gb_read8(m.ctx, 0xFF0F), 0xE1);  // unwired bits read 1
    EXPECT_NE(m->ppu, nullptr);
    EXPECT_NE(m->audio, nullptr);
}

// The start-up code hands a colour cartridge over with the divider and the
// picture unit at fixed phases: programs that take their random seed from DIV
// at a fixed line depend on both. Counting cycles from 0x100 to the access,
// the divider reads 0x1F from cycle 100; the picture unit is in VBlank, and
// by cycle 3952 it is far enough into line 153 that LY reads 0 and matches LYC.
TEST(Context, AColourCartridgeStartsAtTheStartUpCodesDividerAndPicturePhase) {
    constexpr uint8_t LDH_FROM = 0xF0, DIV = 0x04, STAT = 0x41;
    struct Case {
        const char* what;
        uint32_t at;
        uint8_t reg, expected;
    };
    const Case cases[] = {
        {"DIV just before it turns 0x1F", 96, DIV, 0x1E},
        {"DIV just after", 100, DIV, 0x1F},
        {"STAT at the hand-over: VBlank", 12, STAT, 0x81},
        {"STAT just before LY turns 0 in line 153", 3948, STAT, 0x81},
        {"STAT as LY 0 matches LYC", 3952, STAT, 0x85},
    };
    for (const Case& c : cases) {
        const TimedProgram program = timed_program(c.at, {LDH_FROM, c.reg});
        TestMachine m(program.rom);
        run_to_end(m.ctx, program);
        EXPECT_EQ(m->pc, program.end) << c.what;
        EXPECT_EQ(m->a, c.expected) << c.what;
    }
}

TEST(Context, CartridgeRamIsSizedFromTheHeader) {
    struct Case {
        uint8_t type, size_code;
        uint64_t expected;
    };
    const Case cases[] = {
        {0x1B, 3, 32768}, {0x1B, 1, 2048}, {0x1B, 2, 8192}, {0x1B, 4, 131072}, {0x1B, 5, 65536},
        {0x1B, 0, 0},     {0x1B, 6, 0},    {0x06, 0, 512},  {0x05, 3, 512},    {0x0F, 0, 0},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStdout();
        TestMachine m(make_rom({.cart_type = c.type, .ram_size_code = c.size_code}));
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(m->eram_size, c.expected) << int(c.type) << "/" << int(c.size_code);
        if (c.expected) {
            EXPECT_EQ(out, "[VEXL] Allocated " + std::to_string(c.expected) + " bytes for External RAM\n");
            EXPECT_EQ(m->eram[0], 0);
            EXPECT_EQ(m->eram[c.expected - 1], 0);
        } else {
            EXPECT_EQ(m->eram, nullptr);
        }
    }
}

TEST(Context, LoadingASecondRomReplacesCartridgeButKeepsRegisters) {
    TestMachine m(make_rom({.cart_type = 0x1B, .ram_size_code = 3}));
    m->a = 0x77;
    m->pc = 0x1234;
    auto second = make_rom({.cart_type = 0x1B, .ram_size_code = 2, .size = 0x10000});
    ASSERT_TRUE(gb_context_load_rom(m.ctx, second.data(), second.size()));
    EXPECT_EQ(m->rom_size, 0x10000u);
    EXPECT_EQ(m->eram_size, 8192u);
    EXPECT_EQ(m->a, 0x77);
    EXPECT_EQ(m->pc, 0x1234);
}

TEST(Context, ImageWithoutHeaderLoadsAndKeepsCartridgeState) {
    TestMachine m(make_rom());
    std::vector<uint8_t> tiny(0x100, 0xAB);
    ASSERT_TRUE(gb_context_load_rom(m.ctx, tiny.data(), tiny.size()));
    EXPECT_EQ(m->cart_type, 0x00);
    EXPECT_EQ(gb_read8(m.ctx, 0x0000), 0xAB);
    EXPECT_EQ(gb_read8(m.ctx, 0x0100), 0xFF);  // beyond the image
}

// Battery RAM and clock persistence through the platform callbacks, with an
// in-memory store instead of files.
namespace {

std::map<std::string, std::vector<uint8_t>> g_store;
int g_saves = 0;

bool store_load(const std::string& key, void* buffer, uint64_t size) {
    auto it = g_store.find(key);
    if (it == g_store.end()) return false;
    size_t n = std::min<size_t>(size, it->second.size());
    std::memcpy(buffer, it->second.data(), n);
    return n == size;
}

GBPlatformCallbacks store_callbacks() {
    GBPlatformCallbacks cb{};
    cb.load_battery_ram = [](GBContext*, const char* name, void* buf, uint64_t size) {
        return store_load(std::string(name) + ".sav", buf, size);
    };
    cb.save_battery_ram = [](GBContext*, const char* name, const void* data, uint64_t size) {
        ++g_saves;
        auto* p = static_cast<const uint8_t*>(data);
        g_store[std::string(name) + ".sav"].assign(p, p + size);
        return true;
    };
    cb.load_rtc = [](GBContext*, const char* name, void* buf, uint64_t size) {
        return store_load(std::string(name) + ".rtc", buf, size);
    };
    cb.save_rtc = [](GBContext*, const char* name, const void* data, uint64_t size) {
        auto* p = static_cast<const uint8_t*>(data);
        g_store[std::string(name) + ".rtc"].assign(p, p + size);
        return true;
    };
    return cb;
}

std::vector<uint8_t> rtc_record(uint8_t s, uint8_t m, uint8_t h, uint16_t day, uint8_t high_bits, int64_t saved_at) {
    std::vector<uint8_t> r(48, 0);
    const uint8_t live[5] = {s, m, h, uint8_t(day), uint8_t(high_bits | (day >> 8))};
    for (int i = 0; i < 5; ++i) r[i * 4] = r[20 + i * 4] = live[i];
    for (int i = 0; i < 8; ++i) r[40 + i] = uint8_t(uint64_t(saved_at) >> (8 * i));
    return r;
}

class Persistence : public testing::Test {
protected:
    void SetUp() override {
        g_store.clear();
        g_saves = 0;
        testing::internal::CaptureStdout();
    }
    void TearDown() override { log = testing::internal::GetCapturedStdout(); }
    std::string log;
};

} // namespace

TEST_F(Persistence, BatteryRamRoundTripsUnderTheGameName) {
    auto cb = store_callbacks();
    {
        TestMachine m(make_rom({.cart_type = 0x1B, .ram_size_code = 3, .title = "SAVEDGAME"}), &cb);
        m->eram[5] = 0x42;
    }
    ASSERT_EQ(g_store.count("SAVEDGAME.sav"), 1u);
    EXPECT_EQ(g_store["SAVEDGAME.sav"].size(), 32768u);
    TestMachine again(make_rom({.cart_type = 0x1B, .ram_size_code = 3, .title = "SAVEDGAME"}), &cb);
    EXPECT_EQ(again->eram[5], 0x42);
}

TEST_F(Persistence, Mbc2BuiltInRamIsSavedAsItsFiveHundredTwelveCells) {
    auto cb = store_callbacks();
    {
        TestMachine m(make_rom({.cart_type = 0x06, .title = "NIBBLES"}), &cb);
        gb_write8(m.ctx, 0x0000, 0x0A);
        gb_write8(m.ctx, 0xA000, 0x3C);
        gb_write8(m.ctx, 0xBFFF, 0x07);  // the last cell, through the echo
    }
    ASSERT_EQ(g_store["NIBBLES.sav"].size(), 512u);
    EXPECT_EQ(g_store["NIBBLES.sav"][0], 0x0C);
    EXPECT_EQ(g_store["NIBBLES.sav"][511], 0x07);
    TestMachine again(make_rom({.cart_type = 0x06, .title = "NIBBLES"}), &cb);
    gb_write8(again.ctx, 0x0000, 0x0A);
    EXPECT_EQ(gb_read8(again.ctx, 0xA000), 0xFC);
    EXPECT_EQ(gb_read8(again.ctx, 0xA1FF), 0xF7);
}

TEST_F(Persistence, TitleWithAControlByteBecomesUnknownGame) {
    auto cb = store_callbacks();
    { TestMachine m(make_rom({.cart_type = 0x03, .ram_size_code = 2, .title = "\x01NAME"}), &cb); }
    EXPECT_EQ(g_store.count("UNKNOWN_GAME.sav"), 1u);
}

TEST_F(Persistence, Mbc5SavesWhenRamIsLockedAgainOnly) {
    auto cb = store_callbacks();
    TestMachine m(make_rom({.cart_type = 0x1B, .ram_size_code = 3}), &cb);
    gb_write8(m.ctx, 0x0000, 0x0A);
    gb_write8(m.ctx, 0x0000, 0x00);
    EXPECT_EQ(g_saves, 1);
    gb_write8(m.ctx, 0x0000, 0x00);  // already locked
    gb_write8(m.ctx, 0x0000, 0x0A);
    EXPECT_EQ(g_saves, 1);
}

TEST_F(Persistence, ClockCatchesUpWithTheTimeThatPassed) {
    auto cb = store_callbacks();
    int64_t now = int64_t(std::time(nullptr));
    g_store["CLOCK.sav"] = std::vector<uint8_t>(8192, 0);
    g_store["CLOCK.rtc"] = rtc_record(10, 20, 3, 5, 0, now - 90061);
    TestMachine m(make_rom({.cart_type = 0x10, .ram_size_code = 2, .title = "CLOCK"}), &cb);
    // 90061 s = 1 day, 1 hour, 1 minute, 1 second (a second may tick meanwhile).
    EXPECT_GE(m->rtc_seconds, 11);
    EXPECT_LE(m->rtc_seconds, 12);
    EXPECT_EQ(m->rtc_minutes, 21);
    EXPECT_EQ(m->rtc_hours, 4);
    EXPECT_EQ(m->rtc_day_low, 6);
    EXPECT_EQ(m->rtc_latched_day_low, 5);  // latched copy is not advanced
}

TEST_F(Persistence, HaltedClockAndFutureTimesAddNothing) {
    auto cb = store_callbacks();
    int64_t now = int64_t(std::time(nullptr));
    for (auto record : {rtc_record(1, 2, 3, 4, 0x40, now - 100000), rtc_record(1, 2, 3, 4, 0, now + 100000),
                        rtc_record(1, 2, 3, 4, 0, 0)}) {
        g_store["CLOCK.rtc"] = record;
        TestMachine m(make_rom({.cart_type = 0x0F + 1, .ram_size_code = 2, .title = "CLOCK"}), &cb);
        EXPECT_EQ(m->rtc_seconds, 1);
        EXPECT_EQ(m->rtc_day_low, 4);
    }
}

TEST_F(Persistence, DayCounterPast511SetsTheCarry) {
    auto cb = store_callbacks();
    int64_t now = int64_t(std::time(nullptr));
    g_store["CLOCK.rtc"] = rtc_record(0, 0, 0, 511, 0, now - 86400);
    TestMachine m(make_rom({.cart_type = 0x10, .ram_size_code = 2, .title = "CLOCK"}), &cb);
    EXPECT_EQ(m->rtc_day_low, 0);
    EXPECT_EQ(m->rtc_day_high & 0x81, 0x80);
}

// A damaged record may claim any save time: the earliest one is more than
// 2^63 seconds ago, which still counts as a clock left far too long.
TEST_F(Persistence, SaveTimeAtTheStartOfTimeOverflowsTheDayCounter) {
    auto cb = store_callbacks();
    g_store["CLOCK.rtc"] = rtc_record(0, 0, 0, 0, 0, INT64_MIN);
    TestMachine m(make_rom({.cart_type = 0x10, .ram_size_code = 2, .title = "CLOCK"}), &cb);
    EXPECT_EQ(m->rtc_day_high & 0x80, 0x80);
    EXPECT_LT(m->rtc_seconds, 60);
    EXPECT_LT(m->rtc_hours, 24);
}

TEST_F(Persistence, TimerCartridgeWithoutRamPersistsNothing) {
    auto cb = store_callbacks();
    { TestMachine m(make_rom({.cart_type = 0x0F, .ram_size_code = 0}), &cb); }
    EXPECT_TRUE(g_store.empty());
}

TEST_F(Persistence, ClockRecordIsLittleEndianWithTheSaveTime) {
    auto cb = store_callbacks();
    {
        TestMachine m(make_rom({.cart_type = 0x10, .ram_size_code = 2, .title = "CLOCK"}), &cb);
        m->rtc_seconds = 7;
        m->rtc_day_high = 0x41;
    }
    const auto& r = g_store["CLOCK.rtc"];
    ASSERT_EQ(r.size(), 48u);
    EXPECT_EQ(r[0], 7);
    EXPECT_EQ(r[1] | r[2] | r[3], 0);
    EXPECT_EQ(r[16], 0x41);
    int64_t t = 0;
    for (int i = 0; i < 8; ++i) t |= int64_t(r[40 + i]) << (8 * i);
    EXPECT_NEAR(double(t), double(std::time(nullptr)), 5.0);
}

TEST(Context, DestroyWithoutASaveEntrySavesNothing) {
    GBPlatformCallbacks cb{};
    bool called = false;
    static bool* flag = &called;
    cb.load_battery_ram = [](GBContext*, const char*, void*, uint64_t) { *flag = true; return false; };
    testing::internal::CaptureStdout();
    { TestMachine m(make_rom({.cart_type = 0x1B, .ram_size_code = 3}), &cb); }
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(called);
    EXPECT_EQ(out.find("Saved"), std::string::npos);
}

TEST(Context, PowerCycleRestartsTheProgramAndKeepsBatteryRamAndClock) {
    g_store.clear();
    auto cb = store_callbacks();
    auto rom = make_rom({.cart_type = 0x10, .ram_size_code = 3, .title = "POWERED"});  // MBC3 with timer
    // A program that counts in work RAM: after a power cycle it starts over.
    put_code(rom, 0x100, {0x3E, 0x07, 0xEA, 0x00, 0xC1, 0x18, 0xFE});  // ld a,7; ld (c100),a; jr -2
    TestMachine m(rom, &cb);
    const uint8_t power_on_io = m->io[IO_IF];
    gb_run_frame(m.ctx);
    ASSERT_EQ(m->wram[0x100], 0x07);
    m->eram[9] = 0x5A;
    m->rom_bank = 3;
    m->wram_bank = 4;
    m->rtc_minutes = 12;
    m->crashed = 1;
    m->ppu->framebuffer[0] = 0xFF123456;
    const int saves = g_saves;

    ASSERT_TRUE(gb_context_power_cycle(m.ctx));
    EXPECT_EQ(g_saves, saves + 1);  // flushed before the switch
    EXPECT_EQ(g_store["POWERED.sav"][9], 0x5A);
    EXPECT_EQ(m->eram[9], 0x5A);
    EXPECT_EQ(m->rtc_minutes, 12);
    EXPECT_EQ(m->pc, 0x0100);
    EXPECT_EQ(m->sp, 0xFFFE);
    EXPECT_EQ(m->rom_bank, 1);
    EXPECT_EQ(m->wram_bank, 1);
    EXPECT_EQ(m->crashed, 0);
    EXPECT_EQ(m->cycles, 0u);
    EXPECT_EQ(m->wram[0x100], 0x00);
    EXPECT_EQ(m->io[IO_IF], power_on_io);
    EXPECT_NE(m->ppu->framebuffer[0], 0xFF123456u);  // the blank screen of a fresh machine
    EXPECT_EQ(m->cart_type, 0x10);
    gb_run_frame(m.ctx);
    EXPECT_EQ(m->wram[0x100], 0x07);
}

// The first CPU revision's start-up code hands a monochrome cartridge over
// with the divider 524 cycles further on; a colour cartridge's path, and
// every other revision, start alike. The revision outlives a power cycle.
TEST(Context, TheFirstRevisionStartsAMonochromeCartridgeAtAnotherDividerPhase) {
    struct Case {
        uint8_t revision, header_0x143;
        uint16_t div;
    };
    const Case cases[] = {{GB_REVISION_LATER, 0x00, 0x2674}, {GB_REVISION_FIRST, 0x00, 0x2880},
                          {GB_REVISION_LATER, 0x80, 0x1E9C}, {GB_REVISION_FIRST, 0x80, 0x1E9C}};
    for (const Case& c : cases) {
        std::vector<uint8_t> rom = make_rom();
        rom[0x143] = c.header_0x143;
        GBContext* ctx = gb_context_create(nullptr);
        ASSERT_NE(ctx, nullptr);
        ctx->revision = c.revision;
        ASSERT_TRUE(gb_context_load_rom(ctx, rom.data(), rom.size()));
        EXPECT_EQ(ctx->div_counter, c.div) << "revision " << int(c.revision) << ", 0x143 = " << int(c.header_0x143);
        ctx->div_counter = 0;
        ASSERT_TRUE(gb_context_power_cycle(ctx));
        EXPECT_EQ(ctx->div_counter, c.div) << "after a power cycle";
        gb_context_destroy(ctx);
    }
}

TEST(Context, PowerCycleWithoutARomChangesNothing) {
    GBContext* ctx = gb_context_create(nullptr);
    ASSERT_NE(ctx, nullptr);
    ctx->pc = 0x4321;
    EXPECT_FALSE(gb_context_power_cycle(ctx));
    EXPECT_EQ(ctx->pc, 0x4321);
    EXPECT_FALSE(gb_context_power_cycle(nullptr));
    gb_context_destroy(ctx);
}
