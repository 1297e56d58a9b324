// The divider and the timer, brought up to date only when something looks.
// DIV's counter, TIMA and the reload state are kept as of `timer_cycles`; a
// read or write of their registers, or the timer's next reload (which raises
// its interrupt), catches them up over the cycles since in closed form: the
// divider only adds, and TIMA counts the falling edges of its divider bit,
// which fall every 2m cycles.
#include "audio/audio.h"
#include "core/vexl.h"
#include "core/vexl_internal.h"

namespace {

// TIMA is reloaded from TMA, with the timer interrupt, one M-cycle after it
// overflowed; until then it reads 0.
constexpr uint32_t RELOAD_DELAY = 4;

void reload(GBContext* ctx, bool at_the_end) {
    ctx->io[IO_TIMA] = ctx->io[IO_TMA];
    ctx->io[IO_IF] |= 0x04;
    ctx->timer_reload = at_the_end ? TIMER_RELOADED : TIMER_STEADY;
}

// The selected bit falls every 2^shift cycles: bits 9, 3, 5 and 7.
constexpr uint8_t EDGE_SHIFTS[4] = {10, 4, 6, 8};

// Cycles from `timer_cycles` to the next reload; UINT32_MAX with the timer off.
uint32_t reload_at(const GBContext* ctx) {
    if (ctx->timer_reload == TIMER_OVERFLOWED) return RELOAD_DELAY;
    const uint8_t tac = ctx->io[IO_TAC];
    if (!(tac & 0x04)) return UINT32_MAX;
    const uint32_t shift = EDGE_SHIFTS[tac & 3];
    const uint32_t first = (1u << shift) - (ctx->div_counter & ((1u << shift) - 1));
    return first + ((0xFFu - ctx->io[IO_TIMA]) << shift) + RELOAD_DELAY;
}

// The level whose falling edges TIMA counts.
bool timer_input(uint16_t div_counter, uint8_t tac) { return (tac & 0x04) && (div_counter & TIMER_BITS[tac & 3]); }

} // namespace

void gb_timer_increment(GBContext* ctx) {
    if (ctx->io[IO_TIMA] == 0xFF) {
        ctx->io[IO_TIMA] = 0;
        ctx->timer_reload = TIMER_OVERFLOWED;
    } else {
        ++ctx->io[IO_TIMA];
    }
}

void gb_sync_timer(GBContext* ctx) {
    const uint32_t span = ctx->cycles - ctx->timer_cycles;
    if (span == 0) return;
    // An overflow at the last catch-up reloads 4 cycles after it.
    if (ctx->timer_reload == TIMER_OVERFLOWED && span < RELOAD_DELAY) return;
    ctx->timer_cycles = ctx->cycles;
    gb_clock_catch_up(ctx, span);
    const uint16_t old = ctx->div_counter;
    ctx->div_counter = uint16_t(old + span);
    ctx->io[IO_DIV] = uint8_t(ctx->div_counter >> 8);
    if (ctx->timer_reload == TIMER_OVERFLOWED)
        reload(ctx, span == RELOAD_DELAY);
    else
        ctx->timer_reload = TIMER_STEADY;

    const uint8_t tac = ctx->io[IO_TAC];
    if (!(tac & 0x04)) return;
    const uint32_t shift = EDGE_SHIFTS[tac & 3];
    const uint32_t period = 1u << shift;
    // Cycles into the span of the next edge; one on the span's end counts.
    for (uint32_t at = period - (old & (period - 1)); at <= span; at += period) {
        const uint32_t edges = ((span - at) >> shift) + 1;
        const uint32_t to_overflow = 0x100u - ctx->io[IO_TIMA];
        if (edges < to_overflow) {
            ctx->io[IO_TIMA] = uint8_t(ctx->io[IO_TIMA] + edges);
            return;
        }
        at += (to_overflow - 1) * period;
        ctx->io[IO_TIMA] = 0;
        ctx->timer_reload = TIMER_OVERFLOWED;
        // An overflow at the span's end reloads in the next catch-up.
        if (at + RELOAD_DELAY > span) return;
        reload(ctx, at + RELOAD_DELAY == span);
    }
}

uint32_t gb_timer_cycles_to_reload(const GBContext* ctx) {
    const uint32_t at = reload_at(ctx);
    if (at == UINT32_MAX) return at;
    const uint32_t behind = ctx->cycles - ctx->timer_cycles;
    return at > behind ? at - behind : 1;
}

void gb_timer_event(GBContext* ctx) {
    const uint32_t at = reload_at(ctx);
    if (at != UINT32_MAX && at <= ctx->cycles - ctx->timer_cycles) gb_sync_timer(ctx);
}

void gb_timer_write(GBContext* ctx, uint8_t index, uint8_t value) {
    gb_sync_timer(ctx);
    // The next reload moves with any of these writes.
    gb_events_changed(ctx);
    switch (index) {
    case IO_DIV: {
        const uint16_t old = ctx->div_counter;
        ctx->div_counter = 0;
        ctx->io[IO_DIV] = 0;
        // The sound chip's frame sequencer is clocked from the divider too.
        gb_audio_flush(ctx);
        if (ctx->audio) gb_audio_div_reset(ctx->audio);
        // Resetting the divider can itself make the selected bit fall.
        if (timer_input(old, ctx->io[IO_TAC])) gb_timer_increment(ctx);
        return;
    }
    case IO_TIMA:
        // In the cycle after an overflow a write cancels the reload; in the
        // reload's own cycle TMA wins.
        if (ctx->timer_reload == TIMER_RELOADED) return;
        ctx->timer_reload = TIMER_STEADY;
        ctx->io[IO_TIMA] = value;
        return;
    case IO_TMA:
        ctx->io[IO_TMA] = value;
        if (ctx->timer_reload == TIMER_RELOADED) ctx->io[IO_TIMA] = value;
        return;
    default: {
        // TIMA counts falling edges of (timer on AND selected bit), so a TAC
        // change that drops it from 1 to 0 counts one.
        const uint8_t old = ctx->io[IO_TAC];
        ctx->io[IO_TAC] = value;
        if (timer_input(ctx->div_counter, old) && !timer_input(ctx->div_counter, value)) gb_timer_increment(ctx);
        return;
    }
    }
}
