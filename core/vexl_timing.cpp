// Time: the per-instruction tick, interrupt entry, the frame loop, the speed
// switch, and the core's run-time diagnostics (instruction limit, tick log,
// entry-point trace, dispatch history).
#include "audio/audio.h"
#include "core/game_hooks.h"
#include "core/ppu.h"
#include "core/vexl.h"
#include "core/vexl_internal.h"

#include <cstdlib>
#include <cstring>

uint64_t vexl_instruction_limit = 0;
uint64_t vexl_instruction_count = 0;
bool vexl_trace_enabled = false;
bool vexl_step_devices_every_tick = false;
bool vexl_blocks_chained = false;
bool vexl_skip_idle = true;
char* vexl_trace_filename = nullptr;

namespace {

uint32_t g_last_log = 0;

struct DispatchEntry {
    uint16_t pc;
    uint8_t bank;
    uint8_t a;
    uint16_t sp;
    uint16_t hl;
};
DispatchEntry g_dtrace[32];
int g_dtrace_idx = 0;

bool double_speed(const GBContext* ctx) { return ctx->io[IO_KEY1] & 0x80; }

bool interrupt_pending(const GBContext* ctx) { return ctx->io[IO_IF] & ctx->io[GB_IE_INDEX] & 0x1F; }

void advance_clock_one_second(GBContext* ctx) {
    if (++ctx->rtc_seconds < 60) return;
    ctx->rtc_seconds = 0;
    if (++ctx->rtc_minutes < 60) return;
    ctx->rtc_minutes = 0;
    if (++ctx->rtc_hours < 24) return;
    ctx->rtc_hours = 0;
    uint16_t day = uint16_t((ctx->rtc_day_high & 1) << 8 | ctx->rtc_day_low) + 1;
    if (day >= 512) {
        day = 0;
        ctx->rtc_day_high |= 0x80;
    }
    ctx->rtc_day_low = uint8_t(day);
    ctx->rtc_day_high = uint8_t((ctx->rtc_day_high & 0xFE) | (day >> 8));
}

// The raw source of a timed OAM transfer: no memory-map rules, no hooks.
uint8_t oam_dma_source_byte(const GBContext* ctx, uint16_t src) {
    if (src < 0x4000) return src < ctx->rom_size ? ctx->rom[src] : 0xFF;
    if (src < 0x8000) {
        uint64_t offset = uint64_t(ctx->rom_bank) * 0x4000 + (src - 0x4000);
        return offset < ctx->rom_size ? ctx->rom[offset] : 0xFF;
    }
    if (src < 0xA000) return ctx->vram[src - 0x8000];
    if (src < 0xC000) {
        uint64_t offset = uint64_t(ctx->ram_bank) * 0x2000 + (src - 0xA000);
        return (ctx->eram && offset < ctx->eram_size) ? ctx->eram[offset] : 0xFF;
    }
    if (src < 0xD000) return ctx->wram[src - 0xC000];
    if (src < 0xE000) return ctx->wram[ctx->wram_bank * 0x1000 + (src - 0xD000)];
    return 0xFF;
}

// Each M-cycle of a transfer copies one byte; a transfer is 160 M-cycles,
// and the CPU gets its bus back in the M-cycle after the last byte.
void tick_oam_dma(GBContext* ctx, uint32_t n) {
    for (uint32_t m = n / 4; m > 0; --m) {
        if (ctx->oam_dma_start_delay && --ctx->oam_dma_start_delay == 0) {
            ctx->oam_dma_active = 1;
            ctx->oam_dma_source_page = ctx->oam_dma_next_page;
            ctx->oam_dma_index = 0;
        }
        if (!ctx->oam_dma_active) continue;
        if (ctx->oam_dma_index >= GB_OAM_SIZE) {
            ctx->oam_dma_active = 0;
            continue;
        }
        const uint16_t src = uint16_t(ctx->oam_dma_source_page * 256 + ctx->oam_dma_index);
        ctx->oam[ctx->oam_dma_index++] = oam_dma_source_byte(ctx, src);
    }
    ctx->oam_dma_cycles_left = ctx->oam_dma_active ? uint16_t((GB_OAM_SIZE + 1 - ctx->oam_dma_index) * 4) : 0;
}

void limit_reached_by_tick() {
    std::printf("Instruction limit reached (%llu)\n", (unsigned long long)vexl_instruction_limit);
    std::fflush(stdout);
    std::exit(0);
}

// Interrupt dispatch takes 5 M-cycles: two internal ones, the pushes of
// PC's high and low bytes, and the jump. Which interrupt is taken is decided
// between the two pushes, so a high byte pushed into IE that disables every
// requested interrupt cancels the dispatch: PC becomes 0 and IF is left as it
// was.
// The first of the five is the M-cycle of the dropped opcode fetch.
void dispatch_after_fetch(GBContext* ctx) {
    static const uint16_t VECTORS[5] = {0x40, 0x48, 0x50, 0x58, 0x60};
    ctx->ime = 0;
    ctx->halted = 0;
    gb_cycle(ctx);
    ctx->sp = uint16_t(ctx->sp - 1);
    gb_cycle(ctx);
    gb_write8(ctx, ctx->sp, uint8_t(ctx->pc >> 8));
    const uint8_t pending = ctx->io[IO_IF] & ctx->io[GB_IE_INDEX] & 0x1F;
    uint16_t target = 0;
    if (pending) {
        const int bit = __builtin_ctz(pending);
        ctx->io[IO_IF] = uint8_t(ctx->io[IO_IF] & ~(1u << bit));
        target = VECTORS[bit];
    }
    ctx->sp = uint16_t(ctx->sp - 1);
    gb_cycle(ctx);
    gb_write8(ctx, ctx->sp, uint8_t(ctx->pc));
    gb_cycle(ctx);
    ctx->pc = target;
    gb_instruction_end(ctx);
    ctx->yield_requested = 1;
}

void enter_interrupt(GBContext* ctx) {
    gb_cycle(ctx);
    dispatch_after_fetch(ctx);
}

} // namespace

bool gb_interrupt_at_fetch(GBContext* ctx) {
    const bool take = ctx->ime && interrupt_pending(ctx);
    if (ctx->ime_pending) {
        ctx->ime = 1;
        ctx->ime_pending = 0;
    }
    if (!take) return false;
    dispatch_after_fetch(ctx);
    return true;
}

void vexl_check_limit() {
    if (vexl_instruction_limit == 0) return;
    if (++vexl_instruction_count >= vexl_instruction_limit) limit_reached_by_tick();
}

// The rare parts of a tick live out of line, so the common path stays a
// handful of adds and tests.
void vexl_tick_diagnostics(GBContext* ctx) {
    vexl_check_limit();
    if (vexl_trace_enabled && ctx->cycles - g_last_log > 9999) {
        g_last_log = ctx->cycles;
        std::fprintf(stderr, "[TICK] Cycles: %u, PC: 0x%04X, IME: %d, IF: 0x%02X, IE: 0x%02X\n", ctx->cycles, ctx->pc,
                     ctx->ime, ctx->io[IO_IF], ctx->io[GB_IE_INDEX]);
    }
}

void gb_clock_catch_up(GBContext* ctx, uint32_t n) {
    // Only the MBC3 timer cartridges (0x0F, 0x10) have a clock the game can see.
    if (uint8_t(ctx->cart_type - 0x0F) >= 2 || !ctx->rtc_running) return;
    ctx->rtc_cycle_accumulator += n;
    while (ctx->rtc_cycle_accumulator >= GB_CPU_HZ) {
        ctx->rtc_cycle_accumulator -= GB_CPU_HZ;
        advance_clock_one_second(ctx);
    }
}

namespace {

void tick_speed_switch(GBContext* ctx, uint32_t n) {
    ctx->speed_switch_cycles -= int32_t(n);
    if (ctx->speed_switch_cycles <= 0) {
        ctx->speed_switch_cycles = 0;
        ctx->halted = 0;
        if (!vexl_lookahead) std::fprintf(stderr, "[VEXL] Speed switch halt complete, resuming CPU\n");
    }
}

// CPU cycles until the picture unit's next mode change (with the LCD off:
// the end of the frame's time), the sound chip's next frame-sequencer step,
// or the timer's next reload, whichever comes first. The chip's samples are
// no events: they are mixed when the chip is next handed its cycles.
uint32_t cycles_to_next_event(const GBContext* ctx) {
    const int shift = double_speed(ctx) ? 1 : 0;
    uint32_t next;
    if (gb_lcd_on(ctx)) {
        const uint32_t left = ppu_dots_left(ctx->ppu);
        next = left ? left << shift : 1;
    } else {
        const uint32_t budget = gb_frame_budget(ctx);
        next = ctx->frame_cycles < budget ? budget - ctx->frame_cycles : 1;
    }
    const GBAudio* audio = ctx->audio;
    if (audio && (audio->nr52 & 0x80)) {
        uint32_t sequencer = audio->frame_seq_cycles < GB_AUDIO_FRAME_SEQUENCER_PERIOD
                                 ? GB_AUDIO_FRAME_SEQUENCER_PERIOD - audio->frame_seq_cycles : 1;
        uint32_t until = sequencer << shift;
        if (until < next) next = until;
    }
    const uint32_t reload = gb_timer_cycles_to_reload(ctx);
    return reload < next ? reload : next;
}

// Hands the sound chip `cycles` of its clock, whole M-cycles of `m_cycle`
// each, that reach no frame-sequencer step. A sample is mixed as the M-cycle
// in which the sample clock runs out ends, exactly as if the chip had been
// stepped every M-cycle, so the span goes over in pieces that end there.
void audio_run(GBContext* ctx, uint32_t cycles, uint32_t m_cycle) {
    const GBAudio* audio = ctx->audio;
    while (cycles > 0) {
        uint32_t piece = cycles;
        if (audio->nr52 & 0x80) {
            const uint32_t need = audio->sample_cycles < audio->cycles_per_sample
                                      ? audio->cycles_per_sample - audio->sample_cycles : 1;
            const uint32_t to_sample = (need + m_cycle - 1) / m_cycle * m_cycle;
            if (to_sample < piece) piece = to_sample;
        }
        gb_audio_step(ctx, piece);
        cycles -= piece;
    }
}

} // namespace

// The tick of n cycles in which an event is due: the timer (when its reload
// has come) and the picture unit catch up, and the sound chip gets the cycles
// before this tick (which reach no sequencer step) and then this tick's,
// exactly as if it had been stepped every tick.
void vexl_tick_due_events(GBContext* ctx, uint32_t n) {
    if ((ctx->oam_dma_active | ctx->oam_dma_start_delay) && n > 0) tick_oam_dma(ctx, n);
    gb_timer_event(ctx);
    gb_sync_ppu_inline(ctx);
    if (ctx->audio) {
        const int shift = double_speed(ctx) ? 1 : 0;
        const uint32_t all = (ctx->cycles - ctx->audio_cycles) >> shift;
        const uint32_t tick = (n >> shift) < all ? n >> shift : all;
        ctx->audio_cycles += all << shift;
        // A sequencer step sees the channels as they stood before the tick,
        // so the earlier cycles go first; then the tick, with its sample.
        audio_run(ctx, all - tick, 4u >> shift);
        gb_audio_step(ctx, tick);
    }
    uint32_t next = vexl_step_devices_every_tick ? 1 : cycles_to_next_event(ctx);
    // The end of a serial transfer is an event too.
    if (__builtin_expect(ctx->serial_active, 0)) {
        if (int32_t(ctx->cycles - ctx->serial_end) >= 0) gb_serial_complete(ctx);
        if (ctx->serial_active && gb_serial_cycles_left(ctx) < next) next = gb_serial_cycles_left(ctx);
    }
    // An OAM transfer and the speed-switch pause count every M-cycle.
    if (ctx->speed_switch_cycles > 0) tick_speed_switch(ctx, n);
    if (ctx->oam_dma_start_delay || ctx->oam_dma_active || ctx->speed_switch_cycles > 0) next = 1;
    ctx->event_countdown = int32_t(next);
    // Whatever the code does (a slide of instructions with no jump, say), a
    // block yields once the frame's time is up with the LCD off.
    if (gb_frame_time_up(ctx)) ctx->yield_requested = 1;
}

void vexl_advance_quiet(GBContext* ctx, uint32_t n) {
    ctx->cycles += n;
    ctx->frame_cycles += n;
    ctx->event_countdown -= int32_t(n);
    if (ctx->speed_switch_cycles > 0) ctx->speed_switch_cycles -= int32_t(n);
}

namespace {

uint32_t run_frame_loop(GBContext* ctx, uint32_t start) {
    for (;;) {
        if (ctx->ime && interrupt_pending(ctx)) enter_interrupt(ctx);
        if (ctx->halted) {
            ctx->yield_requested = 0;
            if (ctx->speed_switch_cycles <= 0 && interrupt_pending(ctx)) {
                ctx->halted = 0;
                gb_step(ctx);
            } else if (!gb_idle_skip_halted(ctx)) {
                gb_tick_inline(ctx, 4);
            }
        } else {
            ctx->yield_requested = 0;
            gb_step(ctx);
        }
        gb_sync_ppu_inline(ctx);
        if (ctx->frame_done) return ctx->cycles - start;
        if (ctx->crashed) {
            ctx->frame_done = 1;
            return ctx->cycles - start;
        }
        // With the LCD off no VBlank comes; end the frame after a frame's
        // worth of time anyway so the front end stays responsive.
        if (gb_frame_time_up(ctx)) {
            ctx->frame_done = 1;
            return ctx->cycles - start;
        }
    }
}

} // namespace

void gb_audio_flush(GBContext* ctx) {
    // In double speed an odd cycle waits for its pair.
    const int shift = double_speed(ctx) ? 1 : 0;
    const uint32_t banked = (ctx->cycles - ctx->audio_cycles) >> shift;
    if (!banked) return;
    ctx->audio_cycles += banked << shift;
    if (ctx->audio) audio_run(ctx, banked, 4u >> shift);
}

void gb_sync_devices(GBContext* ctx) {
    gb_sync_timer(ctx);
    gb_sync_ppu_inline(ctx);
    gb_audio_flush(ctx);
}

// Callers outside the CPU see the divider and the timer as of the tick's end.
// Their tick may be longer than an M-cycle: a sample that falls in it is
// mixed as it ends.
void gb_tick(GBContext* ctx, uint32_t n) {
    gb_audio_flush(ctx);
    gb_tick_inline(ctx, n);
    gb_sync_timer(ctx);
    const uint32_t shift = double_speed(ctx) ? 1 : 0;
    const uint32_t banked = (ctx->cycles - ctx->audio_cycles) >> shift;
    ctx->audio_cycles += banked << shift;
    if (banked && ctx->audio) gb_audio_step(ctx, banked);
}

// Only the picture unit sees these cycles: the divider, the timer and the
// sound chip count on from where they were.
void gb_add_cycles(GBContext* ctx, uint32_t n) {
    ctx->cycles += n;
    ctx->frame_cycles += n;
    ctx->timer_cycles += n;
    ctx->audio_cycles += n;
    gb_events_changed(ctx);  // the picture unit catches up at the next tick
}

void gb_handle_interrupts(GBContext* ctx) {
    if (ctx->ime && interrupt_pending(ctx)) enter_interrupt(ctx);
}

uint32_t gb_step(GBContext* ctx) {
    vexl_check_limit();
    vexl_dtrace_record(ctx);
    if (ctx->repeat_fetch) {
        gb_interpret(ctx, ctx->pc);
        return 0;
    }
    uint32_t start = ctx->cycles;
    if (ctx->rom_bank == 6 && (ctx->pc == 0x48C1 || ctx->pc == 0x4922) && gb_hook_sword_enter(ctx))
        return ctx->cycles - start;
    gb_dispatch(ctx, ctx->pc);
    return ctx->cycles - start;
}

void vexl_dtrace_record(const GBContext* ctx) {
    g_dtrace[g_dtrace_idx] = {ctx->pc, uint8_t(ctx->rom_bank), ctx->a, ctx->sp, gb_hl(ctx)};
    g_dtrace_idx = (g_dtrace_idx + 1) % 32;
}

void gb_dispatch(GBContext* ctx, uint16_t addr) {
    vexl_log_trace(ctx, addr < 0x4000 ? 0 : ctx->rom_bank, addr);
    ctx->pc = addr;
    gb_interpret(ctx, addr);
}

void gb_dispatch_call(GBContext* ctx, uint16_t addr) {
    vexl_log_trace(ctx, addr < 0x4000 ? 0 : ctx->rom_bank, addr);
    ctx->pc = addr;
}

uint32_t gb_run_frame(GBContext* ctx) {
    // No emulated time passes while an editor is open, nor once the game has
    // crashed: the frame loop keeps presenting the last picture.
    if (gb_hook_editor_paused() || ctx->crashed) {
        ctx->frame_done = 1;
        return 0;
    }
    ctx->frame_done = 0;
    ctx->frame_cycles = 0;
    if (ctx->ppu) ppu_clear_frame_ready(ctx->ppu);
    // Between frames anything may have replaced the machine's state (a save
    // state, an editor): look at the devices afresh.
    gb_events_changed(ctx);
    uint32_t start = ctx->cycles;
    vexl_blocks_chained = true;
    uint32_t spent = run_frame_loop(ctx, start);
    vexl_blocks_chained = false;
    gb_sync_devices(ctx);
    return spent;
}

void gb_reset_frame(GBContext* ctx) {
    ctx->frame_done = 0;
    ctx->frame_cycles = 0;
    if (ctx->ppu) ppu_clear_frame_ready(ctx->ppu);
}

bool gb_frame_complete(const GBContext* ctx) { return ctx->frame_done; }

uint32_t* gb_get_framebuffer(GBContext* ctx) { return ctx->ppu ? ppu_get_framebuffer(ctx->ppu) : nullptr; }

void gb_halt(GBContext* ctx) { ctx->halted = 1; }

void gb_stop(GBContext* ctx) {
    uint8_t key1 = ctx->io[IO_KEY1];
    if (!(key1 & 0x01)) {
        ctx->yield_requested = 1;
        return;
    }
    // The picture unit's and the sound chip's banked cycles ran at the old
    // speed; the divider reset reaches the frame sequencer as a DIV write does.
    gb_sync_timer(ctx);
    gb_sync_ppu_inline(ctx);
    gb_audio_flush(ctx);
    if (ctx->audio) gb_audio_div_reset(ctx->audio);
    key1 = uint8_t((key1 ^ 0x80) & ~0x01);
    ctx->io[IO_KEY1] = key1;
    ctx->div_counter = 0;
    ctx->io[IO_DIV] = 0;
    gb_events_changed(ctx);  // the timer's next reload moved
    bool is_double = key1 & 0x80;
    ctx->speed_switch_cycles = is_double ? 262152 : 131076;
    ctx->halted = 1;
    ctx->yield_requested = 1;
    if (!vexl_lookahead)
        std::fprintf(stderr, "[VEXL] CGB speed switch: KEY1=0x%02X (double_speed=%d), halt=%d T-cycles\n", key1,
                     is_double ? 1 : 0, ctx->speed_switch_cycles);
}

bool gb_independent_sword_before_update(GBContext* ctx) { return gb_hook_sword_enter(ctx); }

void vexl_log_trace(GBContext* ctx, int bank, uint16_t addr) {
    if (ctx->trace_active && ctx->trace_file && !vexl_lookahead)
        std::fprintf(ctx->trace_file, "%d:%04x\n", bank, addr);
}

void vexl_set_trace_file(const char* path) {
    std::free(vexl_trace_filename);
    vexl_trace_filename = path ? strdup(path) : nullptr;
}

// What a lookahead must leave as it found it, outside the machine.
namespace {
struct Diagnostics {
    uint64_t instruction_count, instruction_limit, idle_skipped_cycles;
    bool trace_enabled;
    void (*debug_break)(GBContext*);
    uint32_t last_log;
    DispatchEntry dtrace[32];
    int dtrace_idx;
};
Diagnostics g_held;
} // namespace

bool vexl_lookahead = false;

void vexl_lookahead_begin() {
    if (vexl_lookahead) return;
    g_held.instruction_count = vexl_instruction_count;
    g_held.instruction_limit = vexl_instruction_limit;
    g_held.idle_skipped_cycles = vexl_idle_skipped_cycles;
    g_held.trace_enabled = vexl_trace_enabled;
    g_held.debug_break = vexl_debug_break;
    g_held.last_log = g_last_log;
    std::memcpy(g_held.dtrace, g_dtrace, sizeof g_dtrace);
    g_held.dtrace_idx = g_dtrace_idx;
    // Without a limit or the register trace the interpreter takes its plain
    // path: nothing is counted one by one, nothing is printed per instruction.
    vexl_instruction_limit = 0;
    vexl_trace_enabled = false;
    vexl_debug_break = nullptr;
    vexl_lookahead = true;
}

void vexl_lookahead_end() {
    if (!vexl_lookahead) return;
    vexl_instruction_count = g_held.instruction_count;
    vexl_instruction_limit = g_held.instruction_limit;
    vexl_idle_skipped_cycles = g_held.idle_skipped_cycles;
    vexl_trace_enabled = g_held.trace_enabled;
    vexl_debug_break = g_held.debug_break;
    g_last_log = g_held.last_log;
    std::memcpy(g_dtrace, g_held.dtrace, sizeof g_dtrace);
    g_dtrace_idx = g_held.dtrace_idx;
    vexl_lookahead = false;
}

void gb_dump_dtrace() {
    std::fprintf(stderr, "[DTRACE] Last %d dispatch entries:\n", 32);
    for (int i = 0; i < 32; ++i) {
        const DispatchEntry& e = g_dtrace[(g_dtrace_idx + i) % 32];
        std::fprintf(stderr, "  [%2d] PC=%04X bank=%d A=%02X SP=%04X HL=%04X\n", i, e.pc, e.bank, e.a, e.sp, e.hl);
    }
}
