// Picture unit timing and registers: the mode sequence, VBlank and STAT
// interrupts, LCD on/off, the DMA engines and palette memory ports.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/ppu.h"
#include "core/vexl.h"

namespace {

class PpuTiming : public ::testing::Test {
protected:
    void SetUp() override {
        ctx = gb_context_create(nullptr);
        ASSERT_NE(ctx, nullptr);
        ASSERT_NE(ctx->ppu, nullptr);
        ppu = ctx->ppu;
        ppu->dots = 0;  // time counts from the start of line 144, not from the start-up code's hand-over
        ctx->io[IO_IF] = 0;
    }
    void TearDown() override { gb_context_destroy(ctx); }

    // Advances the way the core does: slices of at most 4 dots.
    void run(uint32_t dots) {
        for (; dots >= 4; dots -= 4) ppu_tick(ppu, ctx, 4);
        if (dots) ppu_tick(ppu, ctx, dots);
    }
    // STAT interrupt requests over `dots`, each rising edge counted once.
    int count_stat_requests(uint32_t dots) {
        int count = 0;
        for (uint32_t d = 0; d < dots; d += 4) {
            ppu_tick(ppu, ctx, 4);
            if (ctx->io[IO_IF] & 0x02) ++count;
            ctx->io[IO_IF] &= uint8_t(~0x02);
        }
        return count;
    }
    uint8_t reg(uint16_t addr) { return ppu_read_register(ppu, addr); }
    void write(uint16_t addr, uint8_t value) { ppu_write_register(ppu, ctx, addr, value); }

    GBContext* ctx = nullptr;
    GBPPU* ppu = nullptr;
};

constexpr uint32_t FRAME = 70224;
constexpr uint32_t LINE = 456;

TEST_F(PpuTiming, FirstVBlankComesOneFrameAfterStart) {
    run(FRAME - 4);
    EXPECT_EQ(ctx->io[IO_IF] & 0x01, 0);
    EXPECT_FALSE(ctx->frame_done);
    run(4);
    EXPECT_EQ(ctx->io[IO_IF] & 0x01, 0x01);
    EXPECT_TRUE(ctx->frame_done);
    EXPECT_TRUE(ppu_frame_ready(ppu));
    EXPECT_EQ(reg(0xFF44), 144);

    // The next frame is exactly as long, and the interrupt comes even when
    // nobody consumed the previous picture.
    ctx->io[IO_IF] = 0;
    ctx->frame_done = 0;
    run(FRAME - 4);
    EXPECT_EQ(ctx->io[IO_IF] & 0x01, 0);
    run(4);
    EXPECT_EQ(ctx->io[IO_IF] & 0x01, 0x01);
    EXPECT_FALSE(ctx->frame_done) << "an unconsumed frame is not flagged twice";
}

TEST_F(PpuTiming, LinesRunThroughOamScanDrawingAndHBlank) {
    struct Point { uint32_t at; int ly; int mode; };
    const Point points[] = {
        {9 * LINE - 4, 152, 1}, {9 * LINE, 153, 1},          {9 * LINE + 4, 0, 1},  // line 153 reads 0 early
        {10 * LINE - 4, 0, 1},  {10 * LINE, 0, 2},      {10 * LINE + 76, 0, 2},      {10 * LINE + 80, 0, 3},
        {10 * LINE + 248, 0, 3}, {10 * LINE + 252, 0, 0},    {11 * LINE - 4, 0, 0},
        {11 * LINE, 1, 2},      {FRAME - 4, 143, 0},         {FRAME, 144, 1},
    };
    uint32_t now = 0;
    for (const Point& p : points) {
        run(p.at - now);
        now = p.at;
        EXPECT_EQ(ppu->ly, p.ly) << "dot " << p.at;
        EXPECT_EQ(int(ppu->mode), p.mode) << "dot " << p.at;
        EXPECT_EQ(reg(0xFF41) & 3, p.mode) << "dot " << p.at;
        // The memory map reads OAM access rights from these copies.
        EXPECT_EQ(ctx->io[IO_LY], p.ly) << "dot " << p.at;
        EXPECT_EQ(ctx->io[IO_STAT] & 3, p.mode) << "dot " << p.at;
    }
}

// A polling loop started by a line's OAM scan interrupt first sees HBlank
// 64 M-cycles later on a plain line; objects on the line delay it by the
// dots of their fetches, less 3, in whole M-cycles.
TEST_F(PpuTiming, ObjectsDelayHBlankByTheirFetchesLessThreeDots) {
    struct Case { const char* what; std::vector<uint8_t> object_x; int mcycles; };
    const Case cases[] = {
        {"no object", {}, 64},
        {"one at X = 0: 11 dots", {0}, 66},
        {"one at X = 3: 8 dots", {3}, 66},
        {"one at X = 4: 7 dots", {4}, 65},
        {"two at X = 0: 17 dots", {0, 0}, 68},
        {"two a tile apart: 22 dots", {0, 8}, 69},
        {"ten at X = 1: 64 dots", std::vector<uint8_t>(10, 1), 80},
        {"ten at X = 2: 63 dots", std::vector<uint8_t>(10, 2), 79},
        {"ten right of the screen", std::vector<uint8_t>(10, 168), 64},
    };
    constexpr int OBJECT_LINE = 2;
    for (const Case& c : cases) {
        ppu_init(ppu);
        std::memset(ctx->oam, 0, GB_OAM_SIZE);
        for (size_t i = 0; i < c.object_x.size(); ++i) {
            ctx->oam[i * 4] = 16 + OBJECT_LINE;
            ctx->oam[i * 4 + 1] = c.object_x[i];
        }
        ppu->lcdc = 0x93;
        write(0xFF41, 0x20);
        // From VBlank's start: ten VBlank lines, then lines 0 and 1 up to
        // the M-cycle before line 2's OAM scan interrupt.
        run((10 + OBJECT_LINE) * LINE - 8);
        ctx->io[IO_IF] = 0;
        run(4);
        ASSERT_EQ(ctx->io[IO_IF] & 0x02, 0x02) << c.what;
        int mcycles = 0;
        do {
            run(4);
            ++mcycles;
        } while ((reg(0xFF41) & 3) != 0 && mcycles < 200);
        EXPECT_EQ(mcycles, c.mcycles) << c.what;
    }
}

TEST_F(PpuTiming, StatInterruptCountsPerFrameFollowTheRisingEdge) {
    struct Case { uint8_t select; uint8_t lyc; int per_frame; };
    const Case cases[] = {
        {0x40, 0, 1},     // coincidence at line 0 only
        {0x40, 153, 1},
        {0x40, 200, 0},   // a line that never comes
        {0x28, 200, 145}, // each HBlank holds the line into the next OAM scan, drawing lowers it; line 0's OAM scan follows VBlank
        {0x08, 200, 144}, // HBlank alone: once per visible line
        {0x20, 200, 145}, // lines 0-143, and line 144's though VBlank has no OAM scan
        {0x10, 200, 1},   // VBlank: once, held through the ten lines
        {0x18, 200, 144}, // VBlank follows line 143's HBlank while the line is already high
        {0x30, 200, 144}, // VBlank, then OAM scan of lines 1-143; line 0's follows VBlank while high
    };
    for (const Case& c : cases) {
        ppu_init(ppu);
        write(0xFF41, c.select);
        write(0xFF45, c.lyc);
        count_stat_requests(FRAME);  // settle the line's level
        EXPECT_EQ(count_stat_requests(FRAME), c.per_frame)
            << "select " << std::hex << int(c.select) << " lyc " << std::dec << int(c.lyc);
    }
}

// A handler that moves LYC one line on at each coincidence, from line 1 to
// line 143 and back to 1, is called on each of those lines once a frame.
TEST_F(PpuTiming, LycChainedOneLineOnGivesOneInterruptPerLine) {
    write(0xFF41, 0x40);
    write(0xFF45, 1);
    for (int frame = 0; frame < 2; ++frame) {
        std::vector<int> lines;
        for (uint32_t d = 0; d < FRAME; d += 4) {
            ppu_tick(ppu, ctx, 4);
            if (!(ctx->io[IO_IF] & 0x02)) continue;
            ctx->io[IO_IF] &= uint8_t(~0x02);
            lines.push_back(ppu->ly);
            write(0xFF45, ppu->ly < 0x8F ? uint8_t(ppu->ly + 1) : 1);
        }
        ASSERT_EQ(lines.size(), 143u) << "frame " << frame;
        for (int i = 0; i < 143; ++i) ASSERT_EQ(lines[i], 1 + i) << "frame " << frame;
    }
}

TEST_F(PpuTiming, LycZeroRaisesFourDotsIntoLine153WhenLyTurnsZero) {
    write(0xFF41, 0x40);
    write(0xFF45, 0);
    run(9 * LINE);
    ASSERT_EQ(ppu->ly, 153);
    EXPECT_EQ(ctx->io[IO_IF] & 0x02, 0);
    EXPECT_EQ(reg(0xFF41) & 0x04, 0);
    run(4);
    EXPECT_EQ(reg(0xFF44), 0);
    EXPECT_EQ(reg(0xFF41) & 0x07, 0x05) << "still VBlank";
    EXPECT_EQ(ctx->io[IO_IF] & 0x02, 0x02);
    ctx->io[IO_IF] = 0;
    run(LINE - 4);  // on into line 0: LY stays 0, no second request
    EXPECT_EQ(reg(0xFF41) & 0x07, 0x06);
    EXPECT_EQ(ctx->io[IO_IF] & 0x02, 0);
}

TEST_F(PpuTiming, LycWriteMatchingTheCurrentLineRaisesAtOnce) {
    write(0xFF41, 0x40);
    write(0xFF45, 99);
    run(10 * LINE + 5 * LINE + 100);  // line 5, drawing
    ASSERT_EQ(ppu->ly, 5);
    ctx->io[IO_IF] = 0;
    write(0xFF45, 6);
    EXPECT_EQ(ctx->io[IO_IF], 0);
    write(0xFF45, 5);
    EXPECT_EQ(ctx->io[IO_IF], 0x02);
    EXPECT_EQ(reg(0xFF41) & 0x04, 0x04);
    EXPECT_EQ(ctx->io[IO_STAT] & 0x04, 0x04);
}

TEST_F(PpuTiming, LcdOffHoldsLineZeroAndOnStartsAWholeLineZeroWithoutOamScan) {
    run(10 * LINE + 40 * LINE + 100);  // line 40, drawing
    ASSERT_EQ(ppu->ly, 40);
    ppu->frame_ready = 1;
    write(0xFF40, 0x11);
    EXPECT_EQ(reg(0xFF44), 0);
    EXPECT_EQ(ctx->io[IO_LY], 0);
    EXPECT_FALSE(ppu_frame_ready(ppu));
    EXPECT_EQ(reg(0xFF41) & 3, 0) << "the mode bits read 0 while off";

    ctx->io[IO_IF] = 0;
    ctx->frame_done = 0;
    run(3 * FRAME);
    EXPECT_EQ(reg(0xFF44), 0);
    EXPECT_EQ(ctx->io[IO_IF], 0);
    EXPECT_FALSE(ctx->frame_done);

    write(0xFF40, 0x91);
    run(76);
    EXPECT_EQ(reg(0xFF41) & 3, 0) << "no OAM scan on the first line";
    run(8);
    EXPECT_EQ(reg(0xFF41) & 3, 3);
    run(LINE - 88);
    EXPECT_EQ(reg(0xFF44), 0);
    EXPECT_EQ(reg(0xFF41) & 3, 0);
    run(4);
    EXPECT_EQ(reg(0xFF44), 1);
    EXPECT_EQ(reg(0xFF41) & 3, 2);
    // Lines 1-143 remain before VBlank.
    run(143 * LINE - 4);
    EXPECT_EQ(ctx->io[IO_IF] & 0x01, 0);
    run(4);
    EXPECT_EQ(ctx->io[IO_IF] & 0x01, 0x01);
    EXPECT_TRUE(ctx->frame_done);
}

TEST_F(PpuTiming, HBlankDmaCopiesOneBlockAtTheEndOfEachLine) {
    for (int i = 0; i < 48; ++i) gb_write8(ctx, uint16_t(0xC100 + i), uint8_t(0xA0 + i));
    gb_write8(ctx, 0xFF4F, 1);  // destination bank 1
    gb_write8(ctx, 0xFF51, 0xC1);
    gb_write8(ctx, 0xFF52, 0x00);
    gb_write8(ctx, 0xFF53, 0x01);
    gb_write8(ctx, 0xFF54, 0x20);
    gb_write8(ctx, 0xFF55, 0x81);  // two blocks
    const uint8_t* dest = ctx->vram + 0x2000 + 0x0120;
    auto copied = [&](int from, int to) {
        for (int i = from; i < to; ++i)
            if (dest[i] != uint8_t(0xA0 + i)) return false;
        return true;
    };
    auto untouched = [&](int from, int to) {
        for (int i = from; i < to; ++i)
            if (dest[i] != 0) return false;
        return true;
    };

    run(10 * LINE + 80 + 172 - 4);  // VBlank lines copy nothing; line 0 still drawing
    EXPECT_TRUE(untouched(0, 48));
    run(4);
    EXPECT_TRUE(copied(0, 16));
    EXPECT_TRUE(untouched(16, 48));
    EXPECT_EQ(gb_read8(ctx, 0xFF55), 0x00);
    run(LINE);
    EXPECT_TRUE(copied(0, 32));
    EXPECT_TRUE(untouched(32, 48));
    EXPECT_EQ(gb_read8(ctx, 0xFF55), 0xFF);
    run(LINE);
    EXPECT_TRUE(untouched(32, 48));
    EXPECT_EQ(ppu->hdma_source, 0xC120);
    EXPECT_EQ(ppu->hdma_dest, 0x0140);
}

TEST_F(PpuTiming, OamDmaCopiesAllOfOamAtOnce) {
    for (int i = 0; i < 160; ++i) gb_write8(ctx, uint16_t(0xC100 + i), uint8_t(i ^ 0x5A));
    write(0xFF46, 0xC1);
    for (int i = 0; i < 160; ++i) ASSERT_EQ(ctx->oam[i], uint8_t(i ^ 0x5A)) << i;
    EXPECT_EQ(reg(0xFF46), 0xC1);
}

TEST_F(PpuTiming, PaletteDataPortsAutoIncrementAndWrap) {
    struct Port { uint16_t index, data; uint8_t* memory; };
    const Port ports[] = {{0xFF68, 0xFF69, ppu->bg_palette}, {0xFF6A, 0xFF6B, ppu->obj_palette}};
    for (const Port& p : ports) {
        write(p.index, 0x80);
        for (int i = 0; i < 64; ++i) write(p.data, uint8_t(i + 1));
        for (int i = 0; i < 64; ++i) ASSERT_EQ(p.memory[i], i + 1) << std::hex << p.data;
        EXPECT_EQ(reg(p.index), 0xC0);  // the carry out of bit 5 shows in bit 6
        write(p.data, 0xEE);
        EXPECT_EQ(p.memory[0], 0xEE) << "the 65th byte wraps to index 0";
        EXPECT_EQ(reg(p.index), 0xC1);

        write(p.index, 0x05);  // no auto-increment
        write(p.data, 0x11);
        write(p.data, 0x22);
        EXPECT_EQ(p.memory[5], 0x22);
        EXPECT_EQ(p.memory[6], 7);
        EXPECT_EQ(reg(p.data), 0x22);
        EXPECT_EQ(reg(p.index), 0x45);  // bit 6 is not wired and reads 1
    }
}

TEST_F(PpuTiming, StatWritesKeepModeAndCoincidenceBits) {
    run(10 * LINE + 100);  // line 0 drawing, LY = LYC = 0
    write(0xFF41, 0xFF);
    EXPECT_EQ(reg(0xFF41), 0x80 | 0x78 | 0x04 | 3);
    write(0xFF41, 0x00);
    EXPECT_EQ(reg(0xFF41), 0x80 | 0x04 | 3);
    write(0xFF44, 77);
    EXPECT_EQ(reg(0xFF44), 0);
    EXPECT_EQ(reg(0xFF4C), 0xFF);
}

// A restored snapshot is untrusted: impossible line and mode values must
// neither draw outside the picture nor stall the frame sequence.
TEST_F(PpuTiming, DamagedStateFallsBackIntoTheFrameSequence) {
    struct Case { uint32_t mode; uint8_t ly; uint32_t dots; };
    const Case cases[] = {{3, 200, 171}, {0, 250, 0}, {2, 144, 79}, {7, 10, 0}, {1, 255, 455}};
    for (const Case& c : cases) {
        ppu_init(ppu);
        ppu->mode = c.mode;
        ppu->ly = c.ly;
        ppu->dots = c.dots;
        ctx->io[IO_IF] = 0;
        run(2 * FRAME);
        EXPECT_LE(ppu->ly, 153) << "mode " << c.mode << " ly " << int(c.ly);
        EXPECT_LE(ppu->mode, 3u);
        EXPECT_EQ(ctx->io[IO_IF] & 0x01, 0x01) << "mode " << c.mode << " ly " << int(c.ly);
    }
}

}  // namespace
