// One turn of the player's frame loop as app/quarnel_main.cpp runs it,
// without the pacing wait that follows a presented frame
// (gb_platform_vsync), for tests and benchmarks that drive the front end.
#pragma once

#include "core/vexl.h"
#include "platform/platform_sdl.h"

#include <cstdint>

enum class LoopTurn { quit, idle, presented };

// Holds (paused), rewinds or runs one frame, polls the events and, for a finished frame,
// runs ahead when that is on, presents and resets the frame. `presented`
// receives the picture shown (valid until the next turn).
inline LoopTurn player_loop_turn(GBContext* ctx, const uint32_t** presented = nullptr) {
    if (!gb_platform_pause_frame(ctx) && !gb_platform_rewind_frame(ctx)) gb_run_frame(ctx);
    if (!gb_platform_poll_events(ctx)) return LoopTurn::quit;
    if (!ctx->frame_done) return LoopTurn::idle;
    const uint32_t* picture = gb_platform_run_ahead(ctx);
    if (picture) gb_platform_render_frame(picture);
    gb_reset_frame(ctx);
    ctx->yield_requested = 0;
    if (presented) *presented = picture;
    return LoopTurn::presented;
}
