// Run-ahead: the picture shown for a frame is the one the machine will make a
// frame or two later with the input held as it is now, which hides that much
// of the game's own delay between reading a button and drawing the result.
//
// After the real frame has run and the input for the next one has been
// read, look_ahead saves the machine in memory (the rewind states' format),
// runs the frames ahead, keeps the last picture and puts the machine back.
// The real frame comes first because it has to run anyway: showing a picture
// N frames ahead then costs N frames more, one save and one restore, where
// saving before the real frame would run N + 1 frames ahead of the saved
// state to show the same picture.
// The frames ahead run the same machine with the same game hooks, so their
// picture is the one the real frames will draw when the input stays; what
// they would change outside the machine is held back or put back: no sound
// reaches the output, no battery RAM or clock is written, the core logs and
// traces nothing and counts nothing toward its limit (vexl_lookahead_begin),
// and both extra-item engines are restored with the machine. A serial-port
// partner (the player has none) would see their bytes. Plain C++ without SDL.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/extra_items/extra_item_engine.h"

struct GBContext;

class RunAhead {
public:
    // Between two frames ahead: what the front end does to the machine
    // between real frames apart from reading new input (the extra-item
    // engines' step with the controller as it is).
    using BetweenFrames = void (*)(GBContext* ctx);

    // Runs `frames` (1 or more) frames past the machine's current state, a
    // finished frame, and returns the last one's picture (160 x 144 ARGB),
    // valid until the next call; the machine is then exactly as before.
    // Null, with nothing run, when `frames` is below 1 or the machine cannot
    // be saved or has stopped (crashed): the caller shows the real picture.
    const uint32_t* look_ahead(GBContext* ctx, int frames, BetweenFrames between = nullptr);

private:
    std::vector<uint8_t> state_;
    std::vector<uint32_t> picture_;
    ExtraEngine seasons_{}, ages_{};
};
