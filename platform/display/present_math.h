// Picture arithmetic of the presentation path, free of SDL so that it can be
// checked on its own: palette shades, scanlines, Scale2x, the letterboxed
// picture rectangle, the LCD grid line positions and the frame pacing periods.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int PRESENT_W = 160;
constexpr int PRESENT_H = 144;
constexpr int PRESENT_PIXELS = PRESENT_W * PRESENT_H;

// Four palettes of four 0xAARRGGBB shades, shade 0 lightest. Row 0 is never
// read: palette index 0 keeps the picture's own colours.
extern const uint32_t g_palettes[4][4];

// (77 R + 150 G + 29 B) >> 8, the integer luminance 0..255 of a pixel.
int present_luminance(uint32_t argb);
// Shade 0..3 for a luminance: 192..255 -> 0, 128..191 -> 1, 64..127 -> 2, 0..63 -> 3.
int present_shade(int luminance);

// Copies `in` to `out` (palette 0 or any index outside 1..3) or maps every
// pixel to the palette's shade of its luminance. Both hold PRESENT_PIXELS.
void present_apply_palette(const uint32_t* in, uint32_t* out, int palette_idx);

// Darkens every odd row: each colour channel to floor(3 v / 5), alpha 0xFF.
void present_apply_scanlines(uint32_t* pixels);

// Scale2x (EPX) of the 160 x 144 picture into a 320 x 288 target whose rows
// are `out_pitch_pixels` apart. Neighbours outside the picture count as the
// centre pixel.
void present_scale2x(const uint32_t* in, uint32_t* out, int out_pitch_pixels);

struct PresentRect {
    int x, y, w, h;
};

// Shrinks a laid-out picture to the largest whole multiple of 160 x 144 that
// fits in it, centred where it was (every game pixel then covers the same
// number of screen pixels). A picture smaller than 1x is left as it is.
void present_whole_scale(PresentRect* rect);

// The menu bar height in output pixels: menu_h scaled by output height over
// window height (menu_h itself for a non-positive window height), floored at 0.
int present_menu_offset(int menu_h, int output_h, int window_h);

// The centred 10:9 picture inside an output of out_w x out_h whose top
// `offset` pixels belong to the menu bar. False when nothing can be drawn.
bool present_layout(int out_w, int out_h, int offset, PresentRect* rect);

// Positions of the LCD grid's lines over a picture rectangle.
struct LcdGrid {
    int dark_alpha;      // alpha of the dark lines, colour (8, 16, 12)
    int light_alpha;     // alpha of the highlight lines, colour (240, 255, 244)
    int dark_x_count;    // vertical dark lines at dark_x[], spanning the picture height
    int dark_y_count;    // horizontal dark lines at dark_y[], spanning its width
    int light_x_count;   // vertical highlight lines at light_x[]
    int dark_x[PRESENT_W - 1];
    int dark_y[PRESENT_H - 1];
    int light_x[PRESENT_W];
};

// Fills `grid` for LCD mode 1 (light) or 2 and above (strong). False when no
// grid is drawn: mode 0, an empty rectangle, or one smaller than 2x.
bool present_lcd_grid(const PresentRect& rect, int lcd_mode, LcdGrid* grid);

// --- Frame pacing -------------------------------------------------------------

constexpr uint32_t PRESENT_CYCLES_PER_FRAME = 70224;
constexpr uint32_t PRESENT_CYCLES_PER_SECOND = 4194304;

// Frame period in high-resolution counter ticks at a game speed of
// `percent` (1..500): 100 % is the console's own frame, 70224 cycles of
// 4194304 Hz (59.73 frames per second); other speeds scale its rate.
uint64_t present_period_ticks(uint64_t frequency, int percent);
// With vsync on at 100 %, a display whose refresh rate is this close to the
// console's frame rate (60 Hz is 0.46 % faster) paces the frames itself: the
// schedule then runs at the display's period and the sound's rate steering
// absorbs the difference. Other rates (0 = unknown) keep the console's period.
constexpr double PRESENT_DISPLAY_TOLERANCE = 0.005;
bool present_display_paces(int refresh_hz);
// One frame of a display refreshing `refresh_hz` times per second.
uint64_t present_display_period_ticks(uint64_t frequency, int refresh_hz);
// How long to sleep while `remaining_ms` of a period are left: one
// millisecond less than that (truncated) when more than 1 ms is left, else 0
// (a yield), so the last stretch is waited out close to the deadline.
uint32_t present_sleep_ms(double remaining_ms);
// Start of the next period once the wait for the current one ended at
// `now`: exactly one period after `base` while the loop keeps up (late frames
// are made up by the following ones), or `now` once it has fallen more than
// PRESENT_CATCH_UP periods behind, so a long stall does not turn into a
// burst of frames.
constexpr uint64_t PRESENT_CATCH_UP = 8;
uint64_t present_next_base(uint64_t base, uint64_t now, uint64_t period);
