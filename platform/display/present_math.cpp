/*
 * Turns the emulated screen into the picture the window shows and times its frames. Pixel passes
 * recolour a frame to a four-shade palette, darken odd rows for scanlines or double it with
 * Scale2x; the geometry functions convert the menu bar height to output pixels, fit the picture
 * below it, optionally snap it to a whole scale and place LCD grid lines over it. The pacing
 * functions give each frame's length in timer ticks, decide whether the display's refresh can pace
 * the game, and advance the frame deadline. Nothing is kept between calls.
 */
#include "platform/display/present_math.h"

#include <cmath>
#include <cstring>

// Classic handheld greens, pocket greys and a plasma-display amber.
const uint32_t g_palettes[4][4] = {
    {0xFFE0F8D0, 0xFF88C070, 0xFF346856, 0xFF081820},
    {0xFFE0F8D0, 0xFF88C070, 0xFF346856, 0xFF081820},
    {0xFFFFFFFF, 0xFFAAAAAA, 0xFF555555, 0xFF000000},
    {0xFFFFB000, 0xFFCB4F0E, 0xFF800000, 0xFF330000},
};

// The weights sum to 256, so the shift keeps the result in 0..255; pure white gives 255.
int present_luminance(uint32_t argb) {
    const uint32_t r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
    return int((77 * r + 150 * g + 29 * b) >> 8);
}

// Splits 0..255 into four equal bands, with the darkest band mapping to index 3.
int present_shade(int luminance) {
    if (luminance < 64) return 3;
    if (luminance < 128) return 2;
    if (luminance < 192) return 1;
    return 0;
}

void present_apply_palette(const uint32_t* in, uint32_t* out, int palette_idx) {
    // Indices outside 1..3 pass the frame through unchanged.
    if (palette_idx < 1 || palette_idx > 3) {
        std::memcpy(out, in, sizeof(uint32_t) * PRESENT_PIXELS);
        return;
    }
    const uint32_t* shades = g_palettes[palette_idx];
    for (int i = 0; i < PRESENT_PIXELS; ++i) out[i] = shades[present_shade(present_luminance(in[i]))];
}

void present_apply_scanlines(uint32_t* pixels) {
    for (int y = 1; y < PRESENT_H; y += 2) {
        uint32_t* row = pixels + y * PRESENT_W;
        for (int x = 0; x < PRESENT_W; ++x) {
            const uint32_t p = row[x];
            // Every channel of each odd row drops to three fifths, so 200 becomes 120; alpha is
            // forced opaque.
            const uint32_t r = ((p >> 16) & 0xFF) * 3 / 5;
            const uint32_t g = ((p >> 8) & 0xFF) * 3 / 5;
            const uint32_t b = (p & 0xFF) * 3 / 5;
            row[x] = 0xFF000000u | r << 16 | g << 8 | b;
        }
    }
}

// `out` must hold 2 * PRESENT_H rows of `out_pitch_pixels`, each at least 2 * PRESENT_W wide.
void present_scale2x(const uint32_t* in, uint32_t* out, int out_pitch_pixels) {
    for (int y = 0; y < PRESENT_H; ++y) {
        const uint32_t* row = in + y * PRESENT_W;
        // At the edges a missing neighbour is replaced by the centre pixel itself.
        const uint32_t* above = y > 0 ? row - PRESENT_W : row;
        const uint32_t* below = y < PRESENT_H - 1 ? row + PRESENT_W : row;
        uint32_t* top = out + size_t(2 * y) * size_t(out_pitch_pixels);
        uint32_t* bottom = top + out_pitch_pixels;
        for (int x = 0; x < PRESENT_W; ++x) {
            const uint32_t e = row[x];
            const uint32_t b = above[x];
            const uint32_t h = below[x];
            const uint32_t d = x > 0 ? row[x - 1] : e;
            const uint32_t f = x < PRESENT_W - 1 ? row[x + 1] : e;
            uint32_t e0 = e, e1 = e, e2 = e, e3 = e;
            // Corners are rounded only where neither the vertical nor the horizontal neighbours
            // are equal; otherwise all four output pixels copy the centre.
            if (b != h && d != f) {
                e0 = d == b ? d : e;
                e1 = b == f ? f : e;
                e2 = d == h ? d : e;
                e3 = h == f ? f : e;
            }
            top[2 * x] = e0;
            top[2 * x + 1] = e1;
            bottom[2 * x] = e2;
            bottom[2 * x + 1] = e3;
        }
    }
}

int present_menu_offset(int menu_h, int output_h, int window_h) {
    // Menu height in window units scaled to output pixels: a 20-unit bar with output 1440 and
    // window 720 gives 40; without a window height it is used as is.
    const int offset = window_h > 0 ? int(int64_t(menu_h) * output_h / window_h) : menu_h;
    return offset < 0 ? 0 : offset;
}

bool present_layout(int out_w, int out_h, int offset, PresentRect* rect) {
    // Fails when nothing is left below the menu bar.
    if (out_w < 1 || out_h < 1 || offset >= out_h) return false;
    const int64_t avail = out_h - offset;
    int64_t w, h;
    // A region wider than the console's aspect is height-limited; otherwise the picture takes the
    // full width.
    if (int64_t(out_w) * PRESENT_H > avail * PRESENT_W) {
        h = avail;
        w = avail * PRESENT_W / PRESENT_H;
    } else {
        w = out_w;
        h = int64_t(out_w) * PRESENT_H / PRESENT_W;
        if (h == 0) return false;
    }
    rect->w = int(w);
    rect->h = int(h);
    rect->x = int((out_w - w) / 2);
    rect->y = int(offset + (avail - h) / 2);
    return true;
}

void present_whole_scale(PresentRect* rect) {
    const int by_w = rect->w / PRESENT_W, by_h = rect->h / PRESENT_H;
    // The smallest of the two whole factors, so the scaled picture fits both ways; below 1 the
    // rect stays as it was.
    const int scale = by_w < by_h ? by_w : by_h;
    if (scale < 1) return;
    const int w = scale * PRESENT_W, h = scale * PRESENT_H;
    rect->x += (rect->w - w) / 2;
    rect->y += (rect->h - h) / 2;
    rect->w = w;
    rect->h = h;
}

bool present_lcd_grid(const PresentRect& rect, int lcd_mode, LcdGrid* grid) {
    grid->dark_x_count = grid->dark_y_count = grid->light_x_count = 0;
    if (lcd_mode <= 0 || rect.w <= 0 || rect.h <= 0) return false;
    // A grid appears only once at least one side is at double size or more.
    if (rect.w < 2 * PRESENT_W && rect.h < 2 * PRESENT_H) return false;
    const bool strong = lcd_mode > 1;
    grid->dark_alpha = strong ? 56 : 28;
    grid->light_alpha = strong ? 12 : 6;
    // Dark lines sit on the last output column/row of each LCD dot; the
    // highlight on the first column, once dots are wide enough to show it.
    if (rect.w > 319)
        for (int i = 1; i < PRESENT_W; ++i)
            grid->dark_x[grid->dark_x_count++] = int(int64_t(i) * rect.w / PRESENT_W) + rect.x - 1;
    if (rect.h > 287)
        for (int i = 1; i < PRESENT_H; ++i)
            grid->dark_y[grid->dark_y_count++] = int(int64_t(i) * rect.h / PRESENT_H) + rect.y - 1;
    if (rect.w > 479)
        for (int i = 0; i < PRESENT_W; ++i)
            grid->light_x[grid->light_x_count++] = int(int64_t(rect.w) * i / PRESENT_W) + rect.x;
    return true;
}

uint64_t present_period_ticks(uint64_t frequency, int percent) {
    // Speed below 1 percent is treated as 1; 200 percent halves the period.
    if (percent < 1) percent = 1;
    const double period = double(PRESENT_CYCLES_PER_FRAME) * double(frequency) / double(PRESENT_CYCLES_PER_SECOND) *
                          100.0 / double(percent);
    return uint64_t(period);
}

bool present_display_paces(int refresh_hz) {
    const double console_hz = double(PRESENT_CYCLES_PER_SECOND) / double(PRESENT_CYCLES_PER_FRAME);
    return refresh_hz > 0 && std::fabs(double(refresh_hz) / console_hz - 1.0) <= PRESENT_DISPLAY_TOLERANCE;
}

uint64_t present_display_period_ticks(uint64_t frequency, int refresh_hz) {
    // Without a known refresh rate this falls back to the console's own frame length.
    return refresh_hz > 0 ? frequency / uint64_t(refresh_hz) : present_period_ticks(frequency, 100);
}

uint32_t present_sleep_ms(double remaining_ms) {
    // Sleeps one millisecond short and truncates, so 4.7 ms gives 3.
    return remaining_ms > 1.0 ? uint32_t(remaining_ms - 1.0) : 0;
}

uint64_t present_next_base(uint64_t base, uint64_t now, uint64_t period) {
    // Advances by one period while within PRESENT_CATCH_UP periods of `now`; further behind, the
    // deadline restarts at `now` instead of rushing frames.
    return now - base <= PRESENT_CATCH_UP * period ? base + period : now;
}
