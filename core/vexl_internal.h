// Internals shared by the core's own source files; not part of its interface.
#pragma once

#include "core/ppu.h"
#include "core/vexl.h"

// TIMA counts falling edges of this divider bit, selected by TAC bits 0-1.
constexpr uint16_t TIMER_BITS[4] = {0x0200, 0x0008, 0x0020, 0x0080};

// TIMA + 1 at the current cycle; from 0xFF it overflows to 0, and TMA is
// reloaded with the timer interrupt 4 cycles later.
void gb_timer_increment(GBContext* ctx);
// Cycles from now to the timer's next reload (its interrupt), at least 1;
// UINT32_MAX when the timer is off.
uint32_t gb_timer_cycles_to_reload(const GBContext* ctx);
// Catches the timer up when its reload has come: its interrupt is raised.
void gb_timer_event(GBContext* ctx);
// A write to DIV, TIMA, TMA or TAC (by I/O index) at the current cycle.
void gb_timer_write(GBContext* ctx, uint8_t index, uint8_t value);

// While OAM DMA runs the CPU reads 0xFF from, and cannot write to, OAM and
// whatever shares a bus with the transfer's source: video RAM for a source
// there, otherwise the cartridge and work RAM.
inline bool gb_oam_dma_blocks(const GBContext* ctx, uint16_t addr) {
    if (addr >= 0xFE00) return addr < 0xFF00;
    const bool source_in_vram = (ctx->oam_dma_source_page & 0xE0) == 0x80;
    const bool addr_in_vram = (addr & 0xE000) == 0x8000;
    return source_in_vram == addr_in_vram;
}

// A write to SC: starts, restarts or stops a transfer.
void gb_serial_write_control(GBContext* ctx, uint8_t value);
// The last bit is done: SB holds what came in, SC bit 7 clears and the
// serial interrupt is requested.
void gb_serial_complete(GBContext* ctx);

// Ends the process once the instruction limit is reached (the tick and step wording).
void vexl_check_limit();

// The picture unit's dots in one M-cycle of the CPU.
inline uint32_t gb_mcycle_dots(const GBContext* ctx) { return (ctx->io[IO_KEY1] & 0x80) ? 2 : 4; }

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

// Hands the sound chip the cycles since its last step (half the CPU's in
// double speed). Called before anything looks at or changes the chip; the
// span never reaches a frame-sequencer step, and the samples in it are mixed
// as the M-cycles they fall in end.
void gb_audio_flush(GBContext* ctx);

// Makes the next tick bring the picture unit, the sound chip and the timer
// up to date, after anything changed when their next event comes.
inline void gb_events_changed(GBContext* ctx) { ctx->event_countdown = 0; }

// Test seam: when set, the picture unit and the sound chip are brought up to
// date after every tick instead of at their next event. Both must give the
// same machine.
extern bool vexl_step_devices_every_tick;

// With the LCD off no VBlank ends the frame; it ends after a frame's worth of
// time instead (70224 cycles, twice that in double speed), counted from the
// start of the frame.
constexpr uint32_t GB_FRAME_CYCLES = 70224;
inline bool gb_lcd_on(const GBContext* ctx) { return ctx->ppu && (ctx->ppu->lcdc & 0x80); }
inline uint32_t gb_frame_budget(const GBContext* ctx) {
    return (ctx->io[IO_KEY1] & 0x80) ? GB_FRAME_CYCLES * 2 : GB_FRAME_CYCLES;
}
inline bool gb_frame_time_up(const GBContext* ctx) {
    return !gb_lcd_on(ctx) && ctx->frame_cycles >= gb_frame_budget(ctx);
}

// After a write to a picture unit register other than LCDC, with the unit
// brought up to date for it: its next mode change may come sooner (a scroll,
// window or STAT change moves it), the other devices' events stay where they
// were. A countdown that runs out too early only looks again.
inline void gb_ppu_event_moved(GBContext* ctx) {
    if (!gb_lcd_on(ctx)) return;
    const uint32_t left = ppu_dots_left(ctx->ppu) << ((ctx->io[IO_KEY1] & 0x80) ? 1 : 0);
    const int32_t due = left ? int32_t(left) : 1;
    if (due < ctx->event_countdown) ctx->event_countdown = due;
}

// Adds one dispatch to the history ring, as each block's step does.
void vexl_dtrace_record(const GBContext* ctx);

// Advances time by n cycles of ticks in which nothing happens: no device
// event, no timer overflow, no end of the speed-switch pause, no OAM
// transfer, no diagnostics. Leaves the machine exactly as those ticks would.
void vexl_advance_quiet(GBContext* ctx, uint32_t n);

// What every closing jump consults before the idle skip looks at a loop, by
// slot (loop addresses share the slots of the skip's cache): closing jumps
// to let pass first. A slot waits after a look that found no waiting loop,
// or a skip that gained less than the look cost, longer each time, so code
// that cannot be skipped costs next to nothing.
constexpr int IDLE_SLOTS = 64;
struct GBIdleGate {
    uint16_t wait[IDLE_SLOTS];
    uint16_t backoff[IDLE_SLOTS];
};
inline int gb_idle_slot(uint16_t entry) { return (entry ^ entry >> 6) & (IDLE_SLOTS - 1); }
// The cache begins with its gate.
inline GBIdleGate* gb_idle_gate(GBIdleCache* cache) { return reinterpret_cast<GBIdleGate*>(cache); }
// True when a jump back to `entry` is worth a look; otherwise counts down the wait.
inline bool gb_idle_worth_a_look(GBIdleCache* cache, uint16_t entry) {
    uint16_t& wait = gb_idle_gate(cache)->wait[gb_idle_slot(entry)];
    if (wait == 0) return true;
    --wait;
    return false;
}

// Set while the frame loop runs blocks: a block then goes on at its control
// transfers where the loop would only dispatch the next one (a caller of
// gb_step still gets one block per call).
extern bool vexl_blocks_chained;

// The idle skip. A halted CPU: advances by 4-cycle ticks, passing over the
// moments that change nothing it waits for, up to the first tick after which
// the frame loop has more to do than tick again (an interrupt requested and
// enabled, the frame done, the halt ended); false when it cannot skip.
bool gb_idle_skip_halted(GBContext* ctx);
// A block that started at `entry` has just jumped back to it: if it is a
// busy-wait loop, skips its passes up to the first event that changes
// anything it reads or asks for a yield (adding their instructions to
// `instructions`). True when the block goes on at `pc`, in mid-pass.
bool gb_idle_skip_loop(GBContext* ctx, uint16_t entry, uint64_t* instructions);
// Cycles the idle skip has jumped over in this process (a test seam).
extern uint64_t vexl_idle_skipped_cycles;
GBIdleCache* gb_idle_cache_create();
void gb_idle_cache_destroy(GBIdleCache* cache);

// The rare parts of a tick, out of line.
[[gnu::cold]] void vexl_tick_diagnostics(GBContext* ctx);
void vexl_tick_due_events(GBContext* ctx, uint32_t n);

// The cartridge's clock (MBC3 with a timer) counts the cycles the divider
// counts, caught up with it: n cycles since the divider's last catch-up.
void gb_clock_catch_up(GBContext* ctx, uint32_t n);

// Time passing for the devices: n cycles of the CPU's clock. The CPU calls it
// once per M-cycle (4 cycles), before the memory access of that M-cycle, so
// its common path is two adds and one compare: the divider, the timer, the
// cartridge's clock, the picture unit and the sound chip count from their
// last catch-up and are brought up to date when their next event is due (or
// when their registers are touched). An OAM transfer and the speed-switch
// pause make every M-cycle due while they run.
[[gnu::always_inline]] inline void gb_advance_inline(GBContext* ctx, uint32_t n) {
    ctx->cycles += n;
    ctx->frame_cycles += n;
    ctx->event_countdown -= int32_t(n);
    if (__builtin_expect(ctx->event_countdown <= 0, 0)) vexl_tick_due_events(ctx, n);
}

// One M-cycle of the CPU.
[[gnu::always_inline]] inline void gb_cycle(GBContext* ctx) { gb_advance_inline(ctx, 4); }

// The boundary between two instructions: the block yields when an
// interrupt is to be taken or the frame is done.
inline void gb_yield_if_due(GBContext* ctx) {
    if (ctx->frame_done || (ctx->ime && (ctx->io[IO_IF] & ctx->io[GB_IE_INDEX] & 0x1F))) ctx->yield_requested = 1;
}
inline void gb_instruction_end(GBContext* ctx) {
    if (__builtin_expect(vexl_instruction_limit != 0 || vexl_trace_enabled, 0)) vexl_tick_diagnostics(ctx);
    gb_yield_if_due(ctx);
}

// Called after an opcode fetch's M-cycle when IME is set or an EI is
// pending. An interrupt requested and enabled by then is taken instead of
// the fetched instruction (true: the dispatch is done, PC is at its vector).
// An EI takes effect after this test, so exactly one instruction runs after
// EI before an interrupt can be taken.
bool gb_interrupt_at_fetch(GBContext* ctx);

// A whole instruction's time at once, then its boundary: for the idle skip's
// passes and for callers outside the CPU.
inline void gb_tick_inline(GBContext* ctx, uint32_t n) {
    gb_advance_inline(ctx, n);
    gb_instruction_end(ctx);
}
