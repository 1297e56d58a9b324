// The picture of tile_priority_program(): objects behind background tiles
// whose attributes ask for priority, 8x16 objects, overlapping objects and
// the object tile bank, read from the frame the whole machine draws.
#include <gtest/gtest.h>

#include "core/vexl.h"
#include "tests/idioms/frame_colours.h"
#include "tests/idioms/idiom_programs.h"

namespace {

constexpr uint16_t WHITE = 0x7FFF, BLUE = 0x7C00, BLACK = 0x0000, YELLOW = 0x03FF, MAGENTA = 0x7C1F,
                   CYAN = 0x7FE0;

struct Point {
    int x, y;
    uint16_t colour;
    const char* why;
};

TEST(TilePriority, FrameShowsPriorityOrderAndBanks) {
    TestMachine m(tile_priority_program());
    const uint32_t* frame = run_frames(m, 6);
    ASSERT_NE(frame, nullptr);
    const Point POINTS[] = {
        {1, 4, BLACK, "object over a priority tile's colour 0"},
        {5, 4, BLUE, "a priority tile's colour 3 over the object"},
        {1, 12, YELLOW, "the lower half of an 8x16 object is the next tile"},
        {5, 12, BLUE, "priority holds for the tile below too"},
        {38, 4, CYAN, "object 3 alone"},
        {42, 4, BLACK, "object 2 over object 3 although further right"},
        {46, 4, BLACK, "object 2 alone"},
        {84, 8, MAGENTA, "attribute bit 3 takes the tile from bank 1"},
        {100, 50, WHITE, "background colour 0"},
    };
    for (const Point& p : POINTS)
        EXPECT_EQ(frame[p.y * 160 + p.x], argb(p.colour)) << p.why << " at (" << p.x << ", " << p.y << ")";
}

} // namespace
