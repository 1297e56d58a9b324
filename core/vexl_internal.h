// Internals shared by the core's own source files; not part of its interface.
#pragma once

#include "core/ppu.h"
#include "core/vexl.h"

// TIMA counts falling edges of this divider bit, selected by TAC bits 0-1.
constexpr uint16_t TIMER_BITS[4] = {0x0200, 0x0008, 0x0020, 0x0080};

// TIMA + 1; from 0xFF it reloads TMA and requests the timer interrupt.
void gb_timer_increment(GBContext* ctx);

// Ends the process once the instruction limit is reached (the tick and step wording).
void vexl_check_limit();

// Brings the picture unit up to the current cycle; the PPU sees half the
// cycles in double-speed mode (an odd one is dropped).
inline void gb_sync_ppu_inline(GBContext* ctx) {
    uint32_t d = ctx->cycles - ctx->ppu_cycles;
    if (d == 0) return;
    ctx->ppu_cycles = ctx->cycles;
    if (!ctx->ppu) return;
    if (ctx->io[IO_KEY1] & 0x80) d >>= 1;
    ppu_advance(ctx->ppu, ctx, d);
}

// Hands the sound chip the cycles banked since its last step. Called before
// anything looks at or changes the chip; the banked span never reaches an
// event of the chip, so this only adds the cycles to its counters.
void gb_audio_flush(GBContext* ctx);

// Makes the next tick bring the picture unit and the sound chip up to date,
// after anything changed when their next event comes.
inline void gb_events_changed(GBContext* ctx) { ctx->event_countdown = 0; }
