// Reading the frame a picture program draws: colour register values as
// the frame holds them, and pixels named by the palette entry they show.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "core/vexl.h"
#include "tests/support/test_machine.h"

// A 15-bit colour as the frame holds it: each 5-bit channel widened.
inline uint32_t argb(uint16_t rgb555) {
    auto level = [](unsigned v) { return (v << 3) | (v >> 2); };
    return 0xFF000000u | level(rgb555 & 31) << 16 | level((rgb555 >> 5) & 31) << 8 | level(rgb555 >> 10);
}

// The name (from `names`, one character each) of the first of `colours`
// the pixel shows, or '?'.
inline char colour_name(uint32_t pixel, std::initializer_list<uint16_t> colours, const char* names) {
    int i = 0;
    for (uint16_t colour : colours) {
        if (pixel == argb(colour)) return names[i];
        ++i;
    }
    return '?';
}

// Runs the machine `frames` whole frames and returns the last one.
inline const uint32_t* run_frames(TestMachine& m, int frames) {
    for (int frame = 0; frame < frames; ++frame) {
        gb_run_frame(m.ctx);
        gb_reset_frame(m.ctx);
    }
    return gb_get_framebuffer(m.ctx);
}
