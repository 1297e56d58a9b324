/*
 * Tests the picture maths for presentation with exact expected numbers, so each value also pins
 * down the rounding. The tests cover mapping pixels to four-shade palettes by luminance, darkening
 * scanlines, 2x edge-smoothing upscaling, fitting the 160 by 144 picture under a menu bar, LCD
 * grid line placement, and frame pacing. Every test calls one pure function on fixed input and
 * shares no state. Pixels are 0xAARRGGBB words, and the indices used here assume a row width of
 * 160.
 */
#include "platform/display/present_math.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Alpha is always 0xFF. The channels are not masked, so callers pass values from 0 to 255.
uint32_t rgb(uint32_t r, uint32_t g, uint32_t b) { return 0xFF000000u | r << 16 | g << 8 | b; }

std::vector<uint32_t> picture(uint32_t fill) { return std::vector<uint32_t>(PRESENT_PIXELS, fill); }

// The shade is 3 minus luminance / 64, so 0 is lightest: 63 gives 3 and 64 gives 2.
TEST(PresentPalette, ShadeBoundariesFollowLuminanceQuarters) {
    struct Case { int luminance, shade; };
    for (const Case c : {Case{0, 3}, {63, 3}, {64, 2}, {127, 2}, {128, 1}, {191, 1}, {192, 0}, {255, 0}})
        EXPECT_EQ(present_shade(c.luminance), c.shade) << "luminance " << c.luminance;
}

TEST(PresentPalette, LuminanceWeightsGreenMost) {
    // The weights are 77, 150 and 29 over 256. White gives 256 * 255 / 256 = 255. Red gives 77 *
    // 255 / 256 = 76.7, which truncates to 76.
    EXPECT_EQ(present_luminance(rgb(255, 255, 255)), 255);
    EXPECT_EQ(present_luminance(rgb(255, 0, 0)), 76);
    EXPECT_EQ(present_luminance(rgb(0, 255, 0)), 149);
    EXPECT_EQ(present_luminance(rgb(0, 0, 255)), 28);
    EXPECT_EQ(present_luminance(0x00FFFFFF), 255) << "alpha does not count";
}

// White has luminance 255, which is shade 0. Every pixel then takes that shade's entry of palette
// 3.
TEST(PresentPalette, WhiteBecomesAmberLightestShade) {
    const auto in = picture(rgb(255, 255, 255));
    std::vector<uint32_t> out(PRESENT_PIXELS, 0);
    present_apply_palette(in.data(), out.data(), 3);
    for (uint32_t p : out) ASSERT_EQ(p, 0xFFFFB000u);
}

TEST(PresentPalette, GreyLevelsAtTheShadeEdgesPickNeighbouringShades) {
    // (77 + 150 + 29) * v / 256 = v for a grey pixel, so grey v has luminance v.
    auto in = picture(0);
    // Grey 64 has luminance 64, which is shade 2. The grey 63 beside it has luminance 63, which is
    // shade 3.
    in[0] = rgb(64, 64, 64);
    in[1] = rgb(63, 63, 63);
    std::vector<uint32_t> out(PRESENT_PIXELS, 0);
    present_apply_palette(in.data(), out.data(), 2);
    EXPECT_EQ(out[0], g_palettes[2][2]);
    EXPECT_EQ(out[1], g_palettes[2][3]);
}

// Index 0 and the out-of-range indices 4 and -1 copy the input pixel for pixel. Pixel 77 differs
// from the rest so that a plain fill cannot pass.
TEST(PresentPalette, OriginalAndUnknownIndicesKeepThePictureColours) {
    auto in = picture(rgb(12, 200, 99));
    in[77] = rgb(1, 2, 3);
    for (int idx : {0, 4, -1}) {
        std::vector<uint32_t> out(PRESENT_PIXELS, 0);
        present_apply_palette(in.data(), out.data(), idx);
        EXPECT_EQ(out, in) << "palette " << idx;
    }
}

TEST(PresentScanlines, DarkensOnlyOddRowsToThreeFifths) {
    auto px = picture(rgb(255, 255, 255));
    px[PRESENT_W + 5] = 0x00010203;  // transparent, odd row
    present_apply_scanlines(px.data());
    EXPECT_EQ(px[0], rgb(255, 255, 255));
    EXPECT_EQ(px[PRESENT_W], rgb(153, 153, 153));
    // 0x00010203 becomes (0, 6 / 5, 9 / 5), which is (0, 1, 1). The alpha is forced opaque.
    EXPECT_EQ(px[PRESENT_W + 5], rgb(0, 1, 1)) << "floor(3v/5) and opaque alpha";
    EXPECT_EQ(px[2 * PRESENT_W], rgb(255, 255, 255));
    // Row 143 is the last row and is odd, so it is darkened. White becomes 255 * 3 / 5 = 153.
    EXPECT_EQ(px[143 * PRESENT_W + 159], rgb(153, 153, 153));
}

struct Scaled {
    // The output buffer is 320 by 288 and packed, with a pitch of 2 * PRESENT_W.
    std::vector<uint32_t> px = std::vector<uint32_t>(size_t(2 * PRESENT_W) * 2 * PRESENT_H, 0);
    uint32_t at(int x, int y) const { return px[size_t(y) * 2 * PRESENT_W + size_t(x)]; }
};

TEST(PresentScale2x, OneColourPictureIsReproducedExactly) {
    const auto in = picture(rgb(40, 80, 120));
    Scaled out;
    // The buffer starts at 0, so the uniform result shows that every output pixel was written.
    present_scale2x(in.data(), out.px.data(), 2 * PRESENT_W);
    for (uint32_t p : out.px) ASSERT_EQ(p, rgb(40, 80, 120));
}

TEST(PresentScale2x, LonePixelStaysASquareBlock) {
    const uint32_t white = rgb(255, 255, 255), black = rgb(0, 0, 0);
    auto in = picture(white);
    // The source pixel (70, 50) maps to the block x 140..141, y 100..101. It has no matching
    // neighbours, so no corner moves.
    in[50 * PRESENT_W + 70] = black;
    Scaled out;
    present_scale2x(in.data(), out.px.data(), 2 * PRESENT_W);
    for (int y = 0; y < 2 * PRESENT_H; ++y)
        for (int x = 0; x < 2 * PRESENT_W; ++x) {
            const bool block = (x == 140 || x == 141) && (y == 100 || y == 101);
            ASSERT_EQ(out.at(x, y), block ? black : white) << x << "," << y;
        }
}

TEST(PresentScale2x, DiagonalEdgeIsSmoothed) {
    // A staircase: row y is dark left of x = y. At the step the corner pixel
    // takes the colour of its matching neighbours.
    const uint32_t a = rgb(10, 10, 10), b = rgb(200, 200, 200);
    auto in = picture(b);
    for (int y = 0; y < PRESENT_H; ++y)
        for (int x = 0; x < y && x < PRESENT_W; ++x) in[y * PRESENT_W + x] = a;
    Scaled out;
    present_scale2x(in.data(), out.px.data(), 2 * PRESENT_W);
    // Pixel (6,6) is the first light pixel of row 6: its left (D) and lower
    // (H) neighbours are dark, upper (B) and right (F) light -> bottom-left dark.
    EXPECT_EQ(out.at(12, 13), a);
    // The top-left and bottom-right quarters keep the pixel's own colour, because D and B differ
    // and H and F differ.
    EXPECT_EQ(out.at(12, 12), b);
    EXPECT_EQ(out.at(13, 13), b);
}

TEST(PresentScale2x, HonoursTheTargetPitch) {
    const auto in = picture(rgb(1, 2, 3));
    const int pitch = 2 * PRESENT_W + 16;
    std::vector<uint32_t> out(size_t(pitch) * 2 * PRESENT_H, 0xDEADBEEF);
    present_scale2x(in.data(), out.data(), pitch);
    // Row 0 writes indices 0..319. Indices 320..335 are padding that the scaler must skip.
    EXPECT_EQ(out[size_t(pitch) - 1], 0xDEADBEEFu) << "padding untouched";
    EXPECT_EQ(out[size_t(pitch)], rgb(1, 2, 3)) << "second row starts one pitch down";
}

TEST(PresentLayout, LetterboxesTheTenByNinePicture) {
    struct Case { int w, h, offset; PresentRect want; };
    const Case cases[] = {
        {1000, 600, 0, {167, 0, 666, 600}},  // wider than 10:9: pillarbox
        {480, 600, 0, {0, 84, 480, 432}},    // taller: letterbox
        {480, 452, 20, {0, 20, 480, 432}},   // exact fit below a 20-pixel bar
        {480, 500, 20, {0, 44, 480, 432}},
        {160, 144, 0, {0, 0, 160, 144}},
    };
    for (const Case& c : cases) {
        PresentRect r{};
        ASSERT_TRUE(present_layout(c.w, c.h, c.offset, &r)) << c.w << "x" << c.h;
        EXPECT_EQ(r.x, c.want.x);
        EXPECT_EQ(r.y, c.want.y);
        EXPECT_EQ(r.w, c.want.w);
        EXPECT_EQ(r.h, c.want.h);
    }
}

TEST(PresentLayout, DegenerateOutputsDrawNothing) {
    PresentRect r{};
    EXPECT_FALSE(present_layout(0, 100, 0, &r));
    EXPECT_FALSE(present_layout(100, 0, 0, &r));
    EXPECT_FALSE(present_layout(100, 50, 50, &r)) << "menu bar covers the output";
    // 1 * 9 / 10 truncates to 0, so a zero-area rectangle is refused rather than drawn.
    EXPECT_FALSE(present_layout(1, 100, 0, &r)) << "one pixel wide gives zero height";
}

TEST(PresentLayout, MenuOffsetScalesWithHighDpiOutput) {
    // The bar scales by the ratio of the other two arguments: 19 * 904 / 452 = 38. A zero divisor
    // leaves 19 unscaled, and a negative bar clamps to 0.
    EXPECT_EQ(present_menu_offset(19, 904, 452), 38);
    EXPECT_EQ(present_menu_offset(19, 452, 452), 19);
    EXPECT_EQ(present_menu_offset(19, 452, 0), 19);
    EXPECT_EQ(present_menu_offset(-5, 452, 452), 0);
}

TEST(PresentLcdGrid, NeedsAtLeastDoubleSize) {
    LcdGrid grid;
    EXPECT_FALSE(present_lcd_grid({0, 0, 319, 287}, 2, &grid));
    EXPECT_FALSE(present_lcd_grid({0, 0, 640, 576}, 0, &grid));
    EXPECT_FALSE(present_lcd_grid({0, 0, 0, 0}, 1, &grid));
}

TEST(PresentLcdGrid, TwoTimesPictureGetsDarkLinesOnlyOnDotEdges) {
    LcdGrid grid;
    ASSERT_TRUE(present_lcd_grid({10, 20, 320, 288}, 1, &grid));
    // Strength 1 gives 28 and 6; strength 2 doubles them to 56 and 12.
    EXPECT_EQ(grid.dark_alpha, 28);
    EXPECT_EQ(grid.light_alpha, 6);
    // There is one dark line between each pair of adjacent dots: 159 columns and 143 rows.
    ASSERT_EQ(grid.dark_x_count, 159);
    ASSERT_EQ(grid.dark_y_count, 143);
    EXPECT_EQ(grid.light_x_count, 0) << "highlights need 3x width";
    EXPECT_EQ(grid.dark_x[0], 11);    // 1 * 320 / 160 + 10 - 1
    // 159 * 320 / 160 + 10 - 1 = 327.
    EXPECT_EQ(grid.dark_x[158], 327);
    EXPECT_EQ(grid.dark_y[0], 21);
    // 143 * 288 / 144 + 20 - 1 = 305.
    EXPECT_EQ(grid.dark_y[142], 305);
}

TEST(PresentLcdGrid, WidePictureAddsHighlightsAndStrongModeDoublesAlpha) {
    LcdGrid grid;
    ASSERT_TRUE(present_lcd_grid({0, 0, 480, 200}, 2, &grid));
    EXPECT_EQ(grid.dark_alpha, 56);
    EXPECT_EQ(grid.light_alpha, 12);
    EXPECT_EQ(grid.dark_x_count, 159);
    EXPECT_EQ(grid.dark_y_count, 0) << "only 200 high";
    ASSERT_EQ(grid.light_x_count, 160);
    // At 480 wide each dot is 3 pixels. Highlights sit at i * 3, so 0 and 3, and the dark line
    // sits at 1 * 3 - 1 = 2.
    EXPECT_EQ(grid.light_x[0], 0);
    EXPECT_EQ(grid.light_x[1], 3);
    EXPECT_EQ(grid.dark_x[0], 2) << "dark line closes the dot the highlight opened";
}

TEST(PresentPacing, PeriodIsTheConsolesFrameScaledBySpeed) {
    // A nanosecond counter: one frame at 100 % is 16742706 ns (59.73 per
    // second), and every other speed scales that rate.
    EXPECT_EQ(present_period_ticks(1000000000, 100), 16742706u);
    EXPECT_EQ(present_period_ticks(1000000000, 50), 33485412u);
    EXPECT_EQ(present_period_ticks(1000000000, 10), 167427062u);
    // Speed 0 gives 1674270629 rather than 100 * 16742706, so each speed divides the exact period
    // and does not scale the truncated one.
    EXPECT_EQ(present_period_ticks(1000000000, 0), 1674270629u) << "below 1 % counts as 1 %";
    EXPECT_EQ(present_period_ticks(1000000000, 200), 8371353u);
    EXPECT_EQ(present_period_ticks(1000000000, 500), 3348541u);
    // Truncation toward zero with a coarse counter.
    EXPECT_EQ(present_period_ticks(1000, 500), 3u);
}

TEST(PresentPacing, SleepLeavesTheLastMillisecondToYields) {
    // The result is floor(ms - 1), clamped at 0: 3.35 gives 2, 2.0 gives 1, and 1.5 gives 0.
    EXPECT_EQ(present_sleep_ms(3.35), 2u);
    EXPECT_EQ(present_sleep_ms(2.0), 1u);
    EXPECT_EQ(present_sleep_ms(1.5), 0u);
    EXPECT_EQ(present_sleep_ms(1.0), 0u);
    EXPECT_EQ(present_sleep_ms(0.2), 0u);
}

TEST(PresentPacing, OnlyADisplayNearTheConsolesRatePacesTheFrames) {
    // Only exactly 60 Hz paces; 59 and 61 Hz do not.
    struct Case { int hz; bool paces; };
    for (const Case c : {Case{60, true}, {59, false}, {61, false}, {50, false}, {75, false}, {144, false}, {0, false},
                         {-60, false}})
        EXPECT_EQ(present_display_paces(c.hz), c.paces) << c.hz << " Hz";
    // 10^9 / 60 = 16666666.67, which truncates to 16666666.
    EXPECT_EQ(present_display_period_ticks(1000000000, 60), 16666666u);
    EXPECT_EQ(present_display_period_ticks(1000000000, 0), 16742706u) << "unknown: the console's own";
}

TEST(PresentPacing, ScheduleMakesUpALateFrameButNotAStall) {
    const uint64_t period = 1000;
    // The base advances one period past the old base while now is at most 8 periods past it (13000
    // - 5000 = 8000); one tick more resets the base to now.
    EXPECT_EQ(present_next_base(5000, 6000, period), 6000u) << "on time";
    EXPECT_EQ(present_next_base(5000, 6400, period), 6000u) << "late: the next period is shorter";
    EXPECT_EQ(present_next_base(5000, 13000, period), 6000u) << "eight periods behind: still catching up";
    EXPECT_EQ(present_next_base(5000, 13001, period), 13001u) << "further behind: start afresh";
    // Frames alternately taking 1.2 and 0.8 periods of work: the schedule
    // holds the average at exactly one period.
    uint64_t base = 0, now = 0;
    // Trace: 1200 gives base 1000, then 2000 gives base 2000, then 3200 gives base 3000, and so
    // on. After ten frames the base is 10000.
    for (int i = 0; i < 10; ++i) {
        now += (i % 2 == 0) ? 1200 : 800;
        // An early frame waits until the full period has passed since the base.
        if (now - base < period) now = base + period;  // the wait
        base = present_next_base(base, now, period);
    }
    EXPECT_EQ(base, 10 * period);
}

// Integer scaling in fullscreen: the largest whole scale that fits the laid
// out picture, centred where the picture was.
TEST(PresentMath, WholeScaleFitsTheLaidOutPictureCentred) {
    const struct {
        PresentRect in, out;
    } cases[] = {
        {{320, 0, 1280, 1152}, {320, 0, 1280, 1152}},   // already 8x
        {{373, 0, 1173, 1056}, {399, 24, 1120, 1008}},  // 1920x1056 under a bar: 7x
        {{0, 10, 479, 431}, {79, 81, 320, 288}},       // just short of 3x: 2x
        {{5, 5, 100, 90}, {5, 5, 100, 90}},             // below 1x: left alone
    };
    for (const auto& c : cases) {
        PresentRect r = c.in;
        present_whole_scale(&r);
        EXPECT_EQ(r.x, c.out.x) << c.in.w;
        EXPECT_EQ(r.y, c.out.y) << c.in.w;
        EXPECT_EQ(r.w, c.out.w) << c.in.w;
        EXPECT_EQ(r.h, c.out.h) << c.in.w;
    }
}

}  // namespace
