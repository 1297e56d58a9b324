/*
 * Tests the window-size helpers used to save and restore the window. It covers parsing and
 * formatting a "width height" line, the limits a size must meet given the menu bar's height,
 * clamping a size to the usable display area, and picking the largest scale that fits.
 */
#include "platform/display/window_geometry.h"

#include <gtest/gtest.h>

namespace {

TEST(WindowSizeFile, AcceptsExactlyTwoNumbers) {
    struct Case { const char* line; bool ok; int w, h; };
    const Case cases[] = {
        {"480 432\n", true, 480, 432},
        {"480 432", true, 480, 432},
        {"  640   600  \n", true, 640, 600},
        {"480 432 7\n", false, 0, 0},
        {"480 432 x", false, 0, 0},
        {"480\n", false, 0, 0},
        {"", false, 0, 0},
        {"wide 432", false, 0, 0},
    };
    for (const Case& c : cases) {
        // Outputs are checked only for accepted lines; a rejected line may leave them in any
        // state.
        int w = -1, h = -1;
        EXPECT_EQ(window_size_parse(c.line, &w, &h), c.ok) << '"' << c.line << '"';
        if (c.ok) {
            EXPECT_EQ(w, c.w);
            EXPECT_EQ(h, c.h);
        }
    }
}

TEST(WindowSizeFile, FormatIsReadBack) {
    char line[32];
    ASSERT_TRUE(window_size_format(line, sizeof line, 800, 739));
    EXPECT_STREQ(line, "800 739\n");
    int w = 0, h = 0;
    ASSERT_TRUE(window_size_parse(line, &w, &h));
    EXPECT_EQ(w, 800);
    EXPECT_EQ(h, 739);
    // "800 739\n" plus its terminator needs 9 bytes, so a 4-byte buffer must make formatting fail.
    char tiny[4];
    EXPECT_FALSE(window_size_format(tiny, sizeof tiny, 800, 739));
}

TEST(WindowSizeLimits, HeightMustLeaveRoomForThePictureBelowTheBar) {
    // The height must be at least the bar plus 144 picture rows, and the width at least 160.
    // Neither may exceed 16384.
    EXPECT_FALSE(window_size_valid(480, 19 + 143, 19));
    EXPECT_TRUE(window_size_valid(480, 19 + 144, 19));
    EXPECT_FALSE(window_size_valid(159, 432, 0));
    EXPECT_TRUE(window_size_valid(160, 432, 0));
    EXPECT_TRUE(window_size_valid(16384, 16384, 0));
    EXPECT_FALSE(window_size_valid(16385, 432, 0));
    EXPECT_FALSE(window_size_valid(480, 16385, 0));
    EXPECT_FALSE(window_size_valid(-480, -432, 0));
}

TEST(WindowSizeFit, ClampsToTheUsableAreaLessTheFrameMargin) {
    int w = 2000, h = 1500;
    // From 1280x720, 1264x672 is left, so the frame margin is 16 across and 48 down.
    ASSERT_TRUE(window_size_fit(&w, &h, 0, 1280, 720));
    EXPECT_EQ(w, 1264);
    EXPECT_EQ(h, 672);
    w = 480, h = 432;
    ASSERT_TRUE(window_size_fit(&w, &h, 0, 1280, 720));
    EXPECT_EQ(w, 480);
    EXPECT_EQ(h, 432);
}

TEST(WindowSizeFit, TinyDisplayLeavesTheSizeAlone) {
    int w = 480, h = 432;
    // 175 is less than 160 plus 16. 163 rows left after the margin are less than a 20-row bar plus
    // 144. A failed fit leaves both values alone.
    EXPECT_FALSE(window_size_fit(&w, &h, 0, 175, 720));
    EXPECT_FALSE(window_size_fit(&w, &h, 20, 1280, 48 + 163));
    EXPECT_EQ(w, 480);
    EXPECT_EQ(h, 432);
    EXPECT_TRUE(window_size_fit(&w, &h, 20, 1280, 48 + 164));
    // One more row fits, and the height is clamped to 20 + 144.
    EXPECT_EQ(h, 164);
}

// The usable height is the display less 48, as in 1080 - 48 = 1032.
TEST(WindowMaxScale, LargestScaleWhoseWindowFitsTheUsableArea) {
    const struct { int w, h, menu_h, scale; } CASES[] = {
        {1920, 1080, 19, 7},  // 7 x 144 + 19 = 1027 <= 1032; 8 x 144 + 19 does not fit
        {1280, 800, 19, 5},   // 5 x 144 + 19 = 739 <= 752; 6 x 160 = 960 but 6 x 144 + 19 = 883 > 752
        {1280, 800, 0, 5},    // 752 / 144 = 5
        {1280, 1024, 19, 6},
        {3840, 2160, 19, 8},
        {640, 480, 19, 2},
        {100, 100, 19, 1},    // nothing fits: the smallest is still offered
        {176, 211, 19, 1},
    };
    for (const auto& c : CASES)
        EXPECT_EQ(window_max_scale(c.w, c.h, c.menu_h), c.scale) << c.w << "x" << c.h << " bar " << c.menu_h;
}

}  // namespace
