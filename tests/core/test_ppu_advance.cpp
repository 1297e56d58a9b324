/*
 * Checks that ppu_advance, given a whole span of dots in one call, leaves the PPU state, IF, STAT
 * and frame_done exactly as ppu_tick in four-dot slices does. One test runs 4000 random spans over
 * random VRAM with STAT and LYC sources on; the other compares a single span from forced mode and
 * dot values.
 */
#include "core/ppu.h"
#include "core/vexl.h"
#include "tests/support/test_machine.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

namespace {

// Runs `dots` the way the timing rules are written: ppu_tick in slices of 4,
// the remainder last.
void advance_in_slices(GBPPU* ppu, GBContext* ctx, uint32_t dots) {
    // Strictly greater, so a span of exactly 4 ends in the final call: 10 dots go as 4, 4, then 2;
    // 8 dots as 4, then 4.
    while (dots > 4) {
        ppu_tick(ppu, ctx, 4);
        dots -= 4;
    }
    if (dots) ppu_tick(ppu, ctx, dots);
}

} // namespace

TEST(PpuAdvance, LongRunsMatchFourDotSlicesExactly) {
    auto rom = make_rom();
    TestMachine a(rom), b(rom);
    std::mt19937 random(1234);
    for (int i = 0; i < 0x2000; ++i) a->vram[i] = b->vram[i] = uint8_t(random());
    // Interrupt sources on, so STAT and VBlank requests are compared too.
    for (GBContext* ctx : {a.ctx, b.ctx}) {
        ctx->ppu->stat = 0x78;
        ctx->ppu->lyc = 77;
        ctx->io[IO_IF] = 0;
    }
    for (int step = 0; step < 4000; ++step) {
        // Every third step spans up to 1200 dots and crosses lines; the rest up to 40, and at
        // least 1.
        const uint32_t span = 1 + random() % (step % 3 == 0 ? 1200 : 40);
        ppu_advance(a->ppu, a.ctx, span);
        advance_in_slices(b->ppu, b.ctx, span);
        ASSERT_EQ(std::memcmp(a->ppu, b->ppu, sizeof(GBPPU)), 0) << "step " << step << " span " << span;
        ASSERT_EQ(a->io[IO_IF], b->io[IO_IF]);
        ASSERT_EQ(a->io[IO_STAT], b->io[IO_STAT]);
        ASSERT_EQ(a->frame_done, b->frame_done);
        // Cleared after each comparison, so each step's flags come from that step alone.
        a->frame_done = b->frame_done = 0;
        a->ppu->frame_ready = b->ppu->frame_ready = 0;
    }
}

TEST(PpuAdvance, DamagedModeFallsBackLikeSlices) {
    auto rom = make_rom();
    // Mode 7 and 900 dots lie outside the four modes and a 456-dot line.
    for (uint32_t mode : {0u, 1u, 2u, 3u, 7u}) {
        for (uint32_t dots_in_mode : {0u, 79u, 455u, 900u}) {
            for (uint32_t span : {1u, 3u, 4u, 5u, 8u, 460u}) {
                TestMachine a(rom), b(rom);
                for (GBContext* ctx : {a.ctx, b.ctx}) {
                    ctx->ppu->mode = mode;
                    ctx->ppu->dots = dots_in_mode;
                    ctx->ppu->ly = mode == 1 ? 150 : 10;
                }
                ppu_advance(a->ppu, a.ctx, span);
                advance_in_slices(b->ppu, b.ctx, span);
                EXPECT_EQ(std::memcmp(a->ppu, b->ppu, sizeof(GBPPU)), 0)
                    << "mode " << mode << " dots " << dots_in_mode << " span " << span;
            }
        }
    }
}
