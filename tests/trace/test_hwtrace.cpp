// Hardware trace writer: CRC-32, the exact line formats, one frame's
// structure as the picture unit produces it, and silence while closed.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "core/ppu.h"
#include "core/vexl.h"
#include "trace/hwtrace.h"

namespace {

// One string per line without its newline; a missing file gives no lines.
std::vector<std::string> read_lines(const std::string& path) {
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::string hex8(uint32_t v) {
    char buf[9];
    std::snprintf(buf, sizeof buf, "%08X", v);
    return buf;
}

// "123456789" to CBF43926 is the standard CRC-32 check value; the empty input must give 0.
TEST(HwTraceCrc, MatchesTheStandardCheckValues) {
    struct Case { const char* text; uint32_t crc; };
    const Case cases[] = {
        {"123456789", 0xCBF43926},
        {"", 0x00000000},
        {"a", 0xE8B7BE43},
        {"The quick brown fox jumps over the lazy dog", 0x414FA339},
    };
    for (const Case& c : cases)
        EXPECT_EQ(hwtrace_crc32(reinterpret_cast<const uint8_t*>(c.text), std::strlen(c.text)), c.crc) << c.text;
}

// The trace functions take no handle, so the trace is global. SetUp closes any trace left open,
// and each test writes to a file named after itself.
class HwTrace : public ::testing::Test {
protected:
    void SetUp() override {
        hwtrace_close();
        ctx = gb_context_create(nullptr);
        ASSERT_NE(ctx, nullptr);
        ASSERT_NE(ctx->ppu, nullptr);
        path = ::testing::TempDir() + "hwtrace_test_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".txt";
    }
    void TearDown() override {
        hwtrace_close();
        std::remove(path.c_str());
        gb_context_destroy(ctx);
    }
    // One frame of picture-unit time from the power-on state (start of line 144).
    void run_frame() {
        // 70224 cycles in steps of 4 is 17556 ticks, exactly one frame of picture-unit time.
        for (int d = 0; d < 70224; d += 4) ppu_tick(ctx->ppu, ctx, 4);
    }

    GBContext* ctx = nullptr;
    std::string path;
};

TEST_F(HwTrace, ClosedTraceWritesNothingAndLeavesTheFlagsByte) {
    ASSERT_EQ(hwtrace_init(path.c_str()), 1);
    hwtrace_close();
    EXPECT_FALSE(hwtrace_active());

    ctx->f = 0x00;
    // F is left at 0 while the live flags are all set, so a refresh of F by the trace would show
    // up as a change.
    ctx->flag_z = ctx->flag_n = ctx->flag_h = ctx->flag_c = 1;
    run_frame();
    hwtrace_scanline(ctx, 0);
    hwtrace_vblank(ctx);
    EXPECT_EQ(ctx->f, 0x00);
    EXPECT_EQ(hwtrace_frame_count(), 0u);
    // Only the two header lines init writes remain; nothing run after close reaches the file.
    EXPECT_EQ(read_lines(path), (std::vector<std::string>{"# tarnlift HW Trace", "# Mode: CGB"}));
}

TEST_F(HwTrace, OneFrameHasScanlinesPalettesThenVBlankAndRegisters) {
    GBPPU* p = ctx->ppu;
    p->scx = 0x12;
    p->scy = 0x34;
    p->bgp = 0xE4;
    p->obp0 = 0xD2;
    p->obp1 = 0x1B;
    p->wy = 0x05;
    p->wx = 0x07;
    p->bcps = 0x81;
    p->ocps = 0x02;
    p->lyc = 3;
    for (int i = 0; i < 64; ++i) {
        p->bg_palette[i] = uint8_t(i);
        p->obj_palette[i] = uint8_t(0xFF - i);
    }
    ctx->a = 0x12;
    ctx->f = 0x00;
    ctx->flag_z = 1;
    // Z (bit 7) and C (bit 4) set give F = 0x90, which the REGS line shows as AF=1290 with A =
    // 0x12.
    ctx->flag_c = 1;
    gb_set_bc(ctx, 0x3456);
    gb_set_de(ctx, 0x789A);
    gb_set_hl(ctx, 0xBCDE);
    ctx->sp = 0xDFF0;
    ctx->pc = 0x4321;
    // Printed as BANK=31, the decimal value of 0x1F.
    ctx->rom_bank = 0x1F;
    ctx->div_counter = 0xABCD;
    ctx->wram[5] = 0x77;

    ASSERT_EQ(hwtrace_init(path.c_str()), 1);
    EXPECT_TRUE(hwtrace_active());
    run_frame();
    EXPECT_EQ(hwtrace_frame_count(), 1u);
    EXPECT_EQ(ctx->f, 0x90) << "F is refreshed from the live flags";
    hwtrace_close();

    const std::vector<std::string> lines = read_lines(path);
    // Two header lines, 144 scanlines, two palette lines, VBLANK and REGS.
    ASSERT_EQ(lines.size(), 2u + 144 + 2 + 2);
    EXPECT_EQ(lines[0], "# tarnlift HW Trace");
    EXPECT_EQ(lines[1], "# Mode: CGB");
    EXPECT_EQ(lines[2],
              "SCANLINE:0 FRAME:0 LCDC=91 STAT=00 SCX=12 SCY=34 BGP=E4 OBP0=D2 OBP1=1B WY=05 WX=07 BCPS=81 OCPS=02");
    std::string bg_data, obj_data;
    for (int i = 0; i < 64; ++i) {
        char b[3];
        std::snprintf(b, sizeof b, "%02X", p->bg_palette[i]);
        bg_data += b;
        std::snprintf(b, sizeof b, "%02X", p->obj_palette[i]);
        obj_data += b;
    }
    EXPECT_EQ(lines[3], "BGPAL FRAME:0 CRC=" + hex8(hwtrace_crc32(p->bg_palette, 64)) + " DATA=" + bg_data);
    EXPECT_EQ(lines[4], "OBJPAL FRAME:0 CRC=" + hex8(hwtrace_crc32(p->obj_palette, 64)) + " DATA=" + obj_data);
    // STAT shows HBlank and, on line 3, the coincidence flag.
    EXPECT_EQ(lines[7].substr(0, 39), "SCANLINE:3 FRAME:0 LCDC=91 STAT=04 SCX=");
    // Index 147 is scanline 143, the last visible line.
    EXPECT_EQ(lines[5 + 142].substr(0, 21), "SCANLINE:143 FRAME:0 ");
    for (int line = 1; line < 144; ++line)
        ASSERT_EQ(lines[4 + line].rfind("SCANLINE:" + std::to_string(line) + " FRAME:0 ", 0), 0u) << line;

    const std::string vblank = "VBLANK FRAME:0 OAM_CRC=" + hex8(hwtrace_crc32(ctx->oam, 160)) +
                               " TMAP0_CRC=" + hex8(hwtrace_crc32(ctx->vram + 0x1800, 1024)) +
                               " TMAP1_CRC=" + hex8(hwtrace_crc32(ctx->vram + 0x1C00, 1024)) +
                               " TDATA_CRC=" + hex8(hwtrace_crc32(ctx->vram, 0x1800)) +
                               " VRAM1_CRC=" + hex8(hwtrace_crc32(ctx->vram + 0x2000, 0x2000)) +
                               " FB_CRC=" + hex8(hwtrace_crc32(reinterpret_cast<const uint8_t*>(p->framebuffer),
                                                               sizeof p->framebuffer));
    // The VBLANK line follows the last scanline at index 148, with REGS after it at 149.
    EXPECT_EQ(lines[148], vblank);
    EXPECT_EQ(lines[149], "REGS FRAME:0 AF=1290 BC=3456 DE=789A HL=BCDE SP=DFF0 PC=4321 BANK=31 DIV=ABCD WRAM=" +
                              hex8(hwtrace_crc32(ctx->wram, 32768)));
}

TEST_F(HwTrace, DmgRenderingHasNoPaletteIndexesOrPaletteLines) {
    // Without colour mode no palette lines are written, so a frame is 144 scanlines plus VBLANK
    // and REGS.
    ctx->ppu->cgb_mode = 0;
    ASSERT_EQ(hwtrace_init(path.c_str()), 1);
    run_frame();
    hwtrace_close();
    const std::vector<std::string> lines = read_lines(path);
    ASSERT_EQ(lines.size(), 2u + 144 + 2);
    EXPECT_EQ(lines[2], "SCANLINE:0 FRAME:0 LCDC=91 STAT=04 SCX=00 SCY=00 BGP=FC OBP0=00 OBP1=00 WY=00 WX=00");
    EXPECT_EQ(lines[3].rfind("SCANLINE:1 FRAME:0 ", 0), 0u);
}

TEST_F(HwTrace, FrameNumbersCountUpAndRestartWithInit) {
    ASSERT_EQ(hwtrace_init(path.c_str()), 1);
    run_frame();
    run_frame();
    EXPECT_EQ(hwtrace_frame_count(), 2u);
    hwtrace_close();
    const std::vector<std::string> lines = read_lines(path);
    // Each frame adds 148 lines, and the two header lines appear once, so frame 1's SCANLINE:0 is
    // at index 150.
    ASSERT_EQ(lines.size(), 2u + 2 * 148);
    EXPECT_EQ(lines[2 + 148].rfind("SCANLINE:0 FRAME:1 ", 0), 0u);
    EXPECT_EQ(lines.back().rfind("REGS FRAME:1 ", 0), 0u);

    ASSERT_EQ(hwtrace_init(path.c_str()), 1);
    EXPECT_EQ(hwtrace_frame_count(), 0u);
    hwtrace_close();
    // A second init truncates the file back to its header and resets the frame counter.
    EXPECT_EQ(read_lines(path).size(), 2u) << "init truncates";
}

TEST_F(HwTrace, MissingMemoryDigestsAsZero) {
    // A zeroed context with only the picture unit and OAM. The video RAM and work RAM digests must
    // come out as 0 rather than read missing memory.
    GBContext bare{};
    bare.ppu = ctx->ppu;
    bare.oam = ctx->oam;  // no video RAM, no work RAM
    ASSERT_EQ(hwtrace_init(path.c_str()), 1);
    hwtrace_vblank(&bare);
    hwtrace_close();
    const std::vector<std::string> lines = read_lines(path);
    // hwtrace_vblank alone writes both the VBLANK and the REGS line after the header.
    ASSERT_EQ(lines.size(), 4u);
    const std::string expected = "VBLANK FRAME:0 OAM_CRC=" + hex8(hwtrace_crc32(ctx->oam, 160)) +
                                 " TMAP0_CRC=00000000 TMAP1_CRC=00000000 TDATA_CRC=00000000"
                                 " VRAM1_CRC=00000000 FB_CRC=";
    EXPECT_EQ(lines[2].substr(0, expected.size()), expected);
    const std::string wram = " WRAM=00000000";
    EXPECT_EQ(lines[3].substr(lines[3].size() - wram.size()), wram);
}

TEST_F(HwTrace, UnopenablePathLeavesTheTraceClosed) {
    // init returns 0 when the file cannot be opened, and the trace stays inactive with no frames
    // counted.
    EXPECT_EQ(hwtrace_init("/nonexistent-directory/trace.txt"), 0);
    EXPECT_FALSE(hwtrace_active());
    EXPECT_EQ(hwtrace_frame_count(), 0u);
}

}  // namespace
