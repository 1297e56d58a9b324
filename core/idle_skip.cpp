// Idle time skipped exactly. A halted CPU and a busy-wait loop only wait for
// something to change; between the machine's events, ticking them only adds
// to counters. A halted CPU advances over whole 4-cycle ticks up to the next
// moment anything that could wake it may change. A busy-wait loop's passes
// are not executed: each event is ticked in the instruction it falls in, with
// the registers there, and the first event that changes what the loop reads
// (or asks for a yield) hands it back to the interpreter in that very place,
// so the pass that sees the change runs at the same cycle it would have.
#include "audio/audio.h"
#include "core/ppu.h"
#include "core/vexl.h"
#include "core/vexl_internal.h"

#include <cstddef>
#include <cstdlib>

namespace {

constexpr int MAX_STEPS = 16;  // instructions in one pass of a loop
constexpr int MAX_CODE = 40;   // bytes of code in one pass
// A look at a loop and a skip cost about as much as interpreting this many
// instructions; a skip that gains fewer is not worth repeating at once (a
// loop that waits for STAT's mode, which changes every 80 to 204 cycles,
// gains 8 to 20).
constexpr uint64_t INSTRUCTIONS_WORTH_A_LOOK = 24;
// The longest wait between looks at one slot: code that is never skipped is
// looked at once in this many closing jumps; a loop that turns into a
// waiting one is skipped after at most this many passes.
constexpr uint16_t MAX_BACKOFF = 4095;

enum : uint8_t { UNKNOWN, LOOP, NOT_A_LOOP };

// The registers and `pc` after one instruction of a pass.
struct StepState {
    uint8_t a, b, c, d, e, h, l;
    uint8_t flag_z, flag_n, flag_h, flag_c;
    uint16_t pc;
};

// What was learned about the code at one loop address, and (filled by each
// look at a pass) what one pass does now.
struct IdleLoop {
    uint16_t entry;
    uint8_t state;
    uint8_t code_length;
    uint8_t steps;
    uint16_t pass_cycles;
    uint8_t code[MAX_CODE];   // the bytes it was learned from
    uint8_t costs[MAX_STEPS]; // each instruction's tick in one pass
    uint8_t offsets[MAX_STEPS]; // each instruction's place in the code
    uint8_t lengths[MAX_STEPS]; // and its length in bytes
    StepState after[MAX_STEPS];
    uint8_t reads;
    uint16_t read_addr[MAX_STEPS];
    uint8_t read_value[MAX_STEPS];
};

} // namespace

uint64_t vexl_idle_skipped_cycles = 0;

struct GBIdleCache {
    GBIdleGate gate;
    IdleLoop loops[IDLE_SLOTS];
};
static_assert(offsetof(GBIdleCache, gate) == 0, "gb_idle_gate finds the gate at the start");

GBIdleCache* gb_idle_cache_create() { return static_cast<GBIdleCache*>(std::calloc(1, sizeof(GBIdleCache))); }

void gb_idle_cache_destroy(GBIdleCache* cache) { std::free(cache); }

namespace {

bool double_speed(const GBContext* ctx) { return ctx->io[IO_KEY1] & 0x80; }

uint32_t cycles_to_overflow(const GBContext* ctx) {
    // The reload after an overflow, and the cycle after it, in the next tick.
    if (ctx->timer_reload == TIMER_OVERFLOWED) return 1;
    if (ctx->timer_reload == TIMER_RELOADED && ctx->cycles == ctx->timer_cycles) return 1;
    // TIMA overflows one M-cycle before the reload.
    const uint32_t reload = gb_timer_cycles_to_reload(ctx);
    if (reload == UINT32_MAX) return reload;
    return reload > 4 ? reload - 4 : 1;
}

// CPU cycles from now to the first moment anything a waiting program can see
// may change: the picture unit's next mode change (with the LCD off, the end
// of the frame's time), the timer's next overflow, the end of a serial
// transfer, the end of a speed-switch pause. A tick that ends before it
// changes nothing the program can read.
uint32_t quiet_span(const GBContext* ctx) {
    uint32_t span = 1u << 24;
    if (gb_lcd_on(ctx)) {
        const uint32_t left = ppu_dots_left(ctx->ppu) << (double_speed(ctx) ? 1 : 0);
        const uint32_t behind = ctx->cycles - ctx->ppu_cycles;
        span = left > behind ? left - behind : 0;
    } else {
        const uint32_t budget = gb_frame_budget(ctx);
        span = ctx->frame_cycles < budget ? budget - ctx->frame_cycles : 0;
    }
    const uint32_t overflow = cycles_to_overflow(ctx);
    if (overflow < span) span = overflow;
    if (ctx->serial_active && gb_serial_cycles_left(ctx) < span) span = gb_serial_cycles_left(ctx);
    if (ctx->speed_switch_cycles > 0 && uint32_t(ctx->speed_switch_cycles) < span)
        span = uint32_t(ctx->speed_switch_cycles);
    return span;
}

bool can_skip(const GBContext* ctx) {
    return vexl_skip_idle && !vexl_instruction_limit && !vexl_trace_enabled && !ctx->oam_dma_active && !ctx->oam_dma_start_delay &&
           !ctx->ime_pending;
}

// Advances `passes` whole passes whose ticks cost costs[0], costs[1]..., all ending
// before the quiet span. The sound chip's samples and sequencer steps fall in
// between; the program cannot see them, and each is handed over in the tick
// it falls in, exactly as the ticks would.
void advance_passes(GBContext* ctx, uint32_t passes, const uint8_t* costs, uint32_t pass_cycles) {
    const uint32_t total = passes * pass_cycles;
    vexl_idle_skipped_cycles += total;
    uint32_t done = 0;
    while (done < total) {
        const uint32_t due = ctx->event_countdown < 1 ? 1 : uint32_t(ctx->event_countdown);
        if (due > total - done) {
            vexl_advance_quiet(ctx, total - done);
            return;
        }
        // The tick in which the event falls: the first to end at or after it.
        const uint32_t at = done + due;
        uint32_t start = (at - 1) / pass_cycles * pass_cycles;
        int i = 0;
        while (start + costs[i] < at) start += costs[i++];
        if (start > done) vexl_advance_quiet(ctx, start - done);
        gb_tick_inline(ctx, costs[i]);
        done = start + costs[i];
    }
}

} // namespace

namespace {

constexpr uint32_t LINE_DOTS = 456;
constexpr uint8_t FIRST_VBLANK_LINE = 144;

// Dots from now to the first moment the picture unit can wake a halted CPU
// or end the frame, passing over the mode changes in between: VBlank, or the
// start of line LYC when only the LY = LYC and VBlank STAT sources can raise
// an enabled interrupt. Lines are 456 dots whatever their drawing period.
// 0 when any mode change may matter: in VBlank (whose lines are few), with
// the HBlank or OAM scan STAT source on, with an HBlank transfer running, or
// on the first line after the LCD's switch-on.
uint32_t ppu_wake_dots(const GBContext* ctx) {
    const GBPPU* p = ctx->ppu;
    if (p->ly >= FIRST_VBLANK_LINE || p->mode == 1 || p->mode > 3 || p->first_line || p->hdma_active) return 0;
    const bool stat_enabled = ctx->io[GB_IE_INDEX] & 0x02;
    if (stat_enabled && (p->stat & 0x28)) return 0;
    const uint32_t extra = p->mode3_extra <= PPU_MAX_DRAWING_EXTRA ? p->mode3_extra : 0;
    const uint32_t into_line = p->mode == 2 ? p->dots : p->mode == 3 ? 80 + p->dots : 80 + 172 + extra + p->dots;
    if (into_line >= LINE_DOTS) return 0;
    uint32_t lines = FIRST_VBLANK_LINE - 1 - p->ly;
    if (stat_enabled && (p->stat & 0x40) && p->lyc > p->ly && p->lyc < FIRST_VBLANK_LINE) lines = p->lyc - p->ly - 1;
    return LINE_DOTS - into_line + lines * LINE_DOTS;
}

// CPU cycles from now to the sound chip's next frame-sequencer step, which
// must be ticked in its own tick; 0 when it is due now.
uint32_t cycles_to_sequencer(const GBContext* ctx) {
    const GBAudio* audio = ctx->audio;
    if (!audio || !(audio->nr52 & 0x80)) return UINT32_MAX;
    const int shift = double_speed(ctx) ? 1 : 0;
    const uint32_t period = audio->frame_seq_cycles < GB_AUDIO_FRAME_SEQUENCER_PERIOD
                                ? (GB_AUDIO_FRAME_SEQUENCER_PERIOD - audio->frame_seq_cycles) << shift : 0;
    const uint32_t behind = ctx->cycles - ctx->audio_cycles;
    return period > behind ? period - behind : 0;
}

// A halted CPU reads nothing, so the picture unit's mode changes that raise
// no interrupt it waits for need not be ticked one by one: time runs on to
// the tick before the next moment that matters, and the tick that reaches it
// brings every device up to date, the picture unit over all the modes it
// went through. The other devices' events (the timer's overflow, the end of
// a serial transfer or of the speed-switch pause, the frame sequencer's
// step) bound the run as they bound a quiet span. False when the next mode
// change may matter, or comes no sooner than the run would end (`quiet`).
bool pass_over_modes(GBContext* ctx, uint32_t quiet) {
    if (!gb_lcd_on(ctx)) return false;
    const uint32_t dots = ppu_wake_dots(ctx);
    if (dots == 0) return false;
    const uint32_t behind = ctx->cycles - ctx->ppu_cycles;
    const uint32_t wake = dots << (double_speed(ctx) ? 1 : 0);
    if (wake <= behind) return false;
    uint32_t span = wake - behind;
    const uint32_t others[] = {cycles_to_overflow(ctx), cycles_to_sequencer(ctx),
                               ctx->serial_active ? gb_serial_cycles_left(ctx) : UINT32_MAX,
                               ctx->speed_switch_cycles > 0 ? uint32_t(ctx->speed_switch_cycles) : UINT32_MAX};
    for (uint32_t other : others) span = other < span ? other : span;
    if (span <= quiet) return false;
    const uint32_t ticks = (span - 1) / 4 * 4;
    vexl_idle_skipped_cycles += ticks;
    vexl_advance_quiet(ctx, ticks);
    gb_tick_inline(ctx, 4);
    return true;
}

} // namespace

// The halted CPU's ticks go on here, from one change to the next, for as long
// as the frame loop would only tick again: each change (a picture unit mode
// change, a timer overflow) is ticked in the tick it falls in, the picture
// unit is brought up to date as the frame loop does after every tick, and
// the CPU goes back to the frame loop when an interrupt is requested and
// enabled, the frame is done, or anything else ends the halt.
bool gb_idle_skip_halted(GBContext* ctx) {
    if (!can_skip(ctx)) return false;
    static const uint8_t HALTED_TICK[1] = {4};
    for (;;) {
        const uint32_t span = quiet_span(ctx);
        if (!pass_over_modes(ctx, span)) {
            if (span > 4)
                advance_passes(ctx, (span - 1) / 4, HALTED_TICK, 4);
            else
                gb_tick_inline(ctx, 4);
        }
        gb_sync_ppu_inline(ctx);
        if (ctx->frame_done || ctx->crashed || gb_frame_time_up(ctx) || !ctx->halted || !can_skip(ctx) ||
            (ctx->io[IO_IF] & ctx->io[GB_IE_INDEX] & 0x1F))
            return true;
        ctx->yield_requested = 0;
    }
}

namespace {

// Where a waiting loop's code may lie: ROM, work RAM and its echo, high RAM.
// The extra-item hooks watch code in ROM bank 6, which therefore always runs.
bool code_address(const GBContext* ctx, uint16_t addr) {
    if (addr < 0x8000) return !(ctx->rom_bank == 6 && addr >= 0x4000);
    return (addr >= 0xC000 && addr < 0xFE00) || (addr >= 0xFF80 && addr < 0xFFFF);
}

// Memory that changes only when written or at one of the moments the quiet
// span stops at. Not: the divider and timer counter (every cycle), the sound
// chip (at its own events), cartridge RAM and the clock.
bool readable_while_waiting(uint16_t addr) {
    if (addr >= 0xA000 && addr < 0xC000) return false;
    if (addr == 0xFF04 || addr == 0xFF05) return false;
    return !(addr >= 0xFF10 && addr < 0xFF40);
}

uint8_t& sim_register(GBContext* s, int code) {
    switch (code) {
    case 0: return s->b;
    case 1: return s->c;
    case 2: return s->d;
    case 3: return s->e;
    case 4: return s->h;
    case 5: return s->l;
    default: return s->a;
    }
}

bool sim_condition(const GBContext* s, uint8_t op) {
    switch ((op >> 3) & 3) {
    case 0: return !s->flag_z;
    case 1: return s->flag_z;
    case 2: return !s->flag_c;
    default: return s->flag_c;
    }
}

void sim_alu(GBContext* s, int op, uint8_t v) {
    switch (op) {
    case 0: gb_add8(s, v); break;
    case 1: gb_adc8(s, v); break;
    case 2: gb_sub8(s, v); break;
    case 3: gb_sbc8(s, v); break;
    case 4: gb_and8(s, v); break;
    case 5: gb_xor8(s, v); break;
    case 6: gb_or8(s, v); break;
    default: gb_cp8(s, v); break;
    }
}

bool same_registers(const GBContext* x, const GBContext* y) {
    return x->a == y->a && x->b == y->b && x->c == y->c && x->d == y->d && x->e == y->e && x->h == y->h &&
           x->l == y->l && x->sp == y->sp && x->flag_z == y->flag_z && x->flag_n == y->flag_n &&
           x->flag_h == y->flag_h && x->flag_c == y->flag_c;
}

// One instruction of a pass on the registers in `s`: `next` gives its code
// bytes (advancing `at`, the offset in the loop), `data` the bytes it reads.
// False for an instruction a waiting loop cannot hold or a jump elsewhere.
template <class Next, class Data>
bool sim_instruction(GBContext* s, uint16_t entry, const uint32_t& at, uint8_t op, Next next, Data data,
                     uint32_t& cost, bool& closed) {
    uint8_t lo = 0, hi = 0;
    cost = OPCODE_CYCLES[op];
    switch (op) {
    case 0x00: break;
    case 0x06: case 0x0E: case 0x16: case 0x1E: case 0x26: case 0x2E: case 0x3E:
        if (!next(&lo)) return false;
        sim_register(s, op >> 3) = lo;
        break;
    case 0x0A: s->a = data(gb_bc(s)); break;
    case 0x1A: s->a = data(gb_de(s)); break;
    case 0xF0:
        if (!next(&lo)) return false;
        s->a = data(uint16_t(0xFF00 + lo));
        break;
    case 0xF2: s->a = data(uint16_t(0xFF00 + s->c)); break;
    case 0xFA:
        if (!next(&lo) || !next(&hi)) return false;
        s->a = data(uint16_t(hi << 8 | lo));
        break;
    case 0x04: case 0x0C: case 0x14: case 0x1C: case 0x24: case 0x2C: case 0x3C:
        sim_register(s, op >> 3) = gb_inc8(s, sim_register(s, op >> 3));
        break;
    case 0x05: case 0x0D: case 0x15: case 0x1D: case 0x25: case 0x2D: case 0x3D:
        sim_register(s, op >> 3) = gb_dec8(s, sim_register(s, op >> 3));
        break;
    case 0x07: gb_rlca(s); break;
    case 0x0F: gb_rrca(s); break;
    case 0x17: gb_rla(s); break;
    case 0x1F: gb_rra(s); break;
    case 0x27: gb_daa(s); break;
    case 0x2F: s->a = uint8_t(~s->a); s->flag_n = 1; s->flag_h = 1; break;
    case 0x37: s->flag_c = 1; s->flag_n = 0; s->flag_h = 0; break;
    case 0x3F: s->flag_c = !s->flag_c; s->flag_n = 0; s->flag_h = 0; break;
    case 0xC6: case 0xCE: case 0xD6: case 0xDE: case 0xE6: case 0xEE: case 0xF6: case 0xFE:
        if (!next(&lo)) return false;
        sim_alu(s, (op >> 3) & 7, lo);
        break;
    case 0xCB: {
        // BIT only: the other prefixed operations write their operand.
        if (!next(&lo) || lo < 0x40 || lo >= 0x80) return false;
        cost = CB_OPCODE_CYCLES[lo];
        const int code = lo & 7;
        gb_bit(s, (lo >> 3) & 7, code == 6 ? data(gb_hl(s)) : sim_register(s, code));
        break;
    }
    case 0x18: case 0x20: case 0x28: case 0x30: case 0x38: {
        if (!next(&lo)) return false;
        if (op != 0x18 && !sim_condition(s, op)) break;
        if (uint16_t(entry + at + int8_t(lo)) != entry) return false;
        if (op != 0x18) cost += 4;
        closed = true;
        break;
    }
    case 0xC3: case 0xC2: case 0xCA: case 0xD2: case 0xDA:
        if (!next(&lo) || !next(&hi)) return false;
        if (op != 0xC3 && !sim_condition(s, op)) break;
        if (uint16_t(hi << 8 | lo) != entry) return false;
        if (op != 0xC3) cost += 4;
        closed = true;
        break;
    default:
        // LD r,r' and LD r,(HL) (not LD B,B, the debug break, nor the
        // stores to (HL) and HALT), and the ALU on A.
        if (op > 0x40 && op < 0x80 && (op & 0xF8) != 0x70) {
            const int src = op & 7;
            sim_register(s, (op >> 3) & 7) = src == 6 ? data(gb_hl(s)) : sim_register(s, src);
        } else if (op >= 0x80 && op < 0xC0) {
            const int src = op & 7;
            sim_alu(s, (op >> 3) & 7, src == 6 ? data(gb_hl(s)) : sim_register(s, src));
        } else {
            return false;
        }
        break;
    }
    return true;
}

// Runs the next pass of the loop at loop.entry on a copy of the registers,
// reading memory as it stands now (nothing it reads changes before the quiet
// span). True when the pass writes nothing, reads only memory that waits,
// takes no branch out, jumps back to the entry and leaves every register and
// flag as it found them: then every following pass does the same. Learning
// reads the code from memory; otherwise the loop's own copy is used.
bool run_pass(GBContext* ctx, IdleLoop& loop, bool learn) {
    GBContext sim = *ctx;
    GBContext* s = &sim;
    uint32_t at = 0;
    bool readable = true;
    auto next = [&](uint8_t* out) {
        const uint16_t addr = uint16_t(loop.entry + at);
        if (at >= uint32_t(learn ? MAX_CODE : loop.code_length) || !code_address(ctx, addr)) return false;
        if (learn) loop.code[at] = gb_read8(ctx, addr);
        *out = loop.code[at++];
        return true;
    };
    loop.reads = 0;
    auto data = [&](uint16_t addr) -> uint8_t {
        if (!readable_while_waiting(addr)) readable = false;
        if (!readable) return 0;
        const uint8_t value = gb_read8(ctx, addr);
        loop.read_addr[loop.reads] = addr;
        loop.read_value[loop.reads++] = value;
        return value;
    };
    int steps = 0;
    uint32_t cycles = 0;
    for (bool closed = false; !closed;) {
        uint8_t op;
        if (steps == MAX_STEPS || !next(&op)) return false;
        const uint32_t op_at = at - 1;
        uint32_t cost = 0;
        if (!sim_instruction(s, loop.entry, at, op, next, data, cost, closed)) return false;
        loop.offsets[steps] = uint8_t(op_at);
        loop.lengths[steps] = uint8_t(at - op_at);
        if (!readable) return false;
        loop.after[steps] = {s->a, s->b, s->c, s->d, s->e, s->h, s->l, s->flag_z, s->flag_n, s->flag_h, s->flag_c,
                             closed ? loop.entry : uint16_t(loop.entry + at)};
        loop.costs[steps++] = uint8_t(cost);
        cycles += cost;
    }
    if (learn) loop.code_length = uint8_t(at);
    loop.steps = uint8_t(steps);
    loop.pass_cycles = uint16_t(cycles);
    return same_registers(s, ctx);
}

void enter_step(GBContext* ctx, const StepState& s) {
    ctx->a = s.a; ctx->b = s.b; ctx->c = s.c; ctx->d = s.d; ctx->e = s.e; ctx->h = s.h; ctx->l = s.l;
    ctx->flag_z = s.flag_z; ctx->flag_n = s.flag_n; ctx->flag_h = s.flag_h; ctx->flag_c = s.flag_c;
    ctx->pc = s.pc;
}

bool reads_unchanged(GBContext* ctx, const IdleLoop& loop) {
    for (int i = 0; i < loop.reads; ++i)
        if (gb_read8(ctx, loop.read_addr[i]) != loop.read_value[i]) return false;
    return true;
}

// Runs instruction i of a pass for real, from the registers before it: its
// M-cycles one by one with PC where the interpreter has it in each (at each
// code byte while they are fetched, then past them), then its reads, which
// come last in every instruction a waiting loop holds. False when an
// interrupt is taken at its opcode fetch instead.
bool run_instruction(GBContext* ctx, const IdleLoop& loop, int i, const StepState& before) {
    enter_step(ctx, before);
    const uint16_t op_pc = ctx->pc;
    const uint32_t length = loop.lengths[i];
    for (uint32_t m = 0; m < loop.costs[i] / 4u; ++m) {
        ctx->pc = uint16_t(op_pc + (m < length ? m : length));
        gb_cycle(ctx);
        if (m == 0 && ctx->ime && (ctx->io[IO_IF] & ctx->io[GB_IE_INDEX] & 0x1F)) {
            gb_interrupt_at_fetch(ctx);
            return false;
        }
    }
    uint32_t at = uint32_t(loop.offsets[i]) + 1;
    auto next = [&](uint8_t* out) {
        *out = loop.code[at++];
        return true;
    };
    auto data = [&](uint16_t addr) { return gb_read8(ctx, addr); };
    uint32_t cost = 0;
    bool closed = false;
    sim_instruction(ctx, loop.entry, at, loop.code[loop.offsets[i]], next, data, cost, closed);
    ctx->pc = closed ? loop.entry : uint16_t(loop.entry + at);
    gb_instruction_end(ctx);
    return true;
}

// Runs the loop's passes without executing them, from a pass boundary. Between
// the machine's events its ticks only add to counters; each event (a picture
// unit mode change, a sound sample or sequencer step, a timer overflow, the
// end of the frame's time) is ticked in the instruction it falls in, with the
// registers and `pc` as they stand there. The skip stops right after an event
// that asks the block to yield or changes anything the loop reads: true when
// the block goes on from there (mid-pass), false when it ends (the event fell
// on the closing jump, or a yield).
bool skip_passes(GBContext* ctx, const IdleLoop& loop, uint64_t* instructions) {
    const uint32_t pass = loop.pass_cycles;
    const StepState start = loop.after[loop.steps - 1];  // the closing jump leaves the pass-start state
    uint32_t pos = 0;  // cycles since the first skipped pass began, at an instruction's end
    for (;;) {
        const uint32_t due = ctx->event_countdown < 1 ? 1 : uint32_t(ctx->event_countdown);
        const uint32_t overflow = cycles_to_overflow(ctx);
        const uint32_t at = pos + (due < overflow ? due : overflow);
        // The instruction whose tick reaches the event: the first to end at or after it.
        const uint32_t n = (at - 1) / pass;
        uint32_t tick_start = n * pass;
        int i = 0;
        while (tick_start + loop.costs[i] < at) tick_start += loop.costs[i++];
        if (tick_start > pos) vexl_advance_quiet(ctx, tick_start - pos);
        if (!run_instruction(ctx, loop, i, i == 0 ? start : loop.after[i - 1])) {
            // An interrupt taken at the instruction's opcode fetch.
            vexl_idle_skipped_cycles += tick_start - pos;
            *instructions += uint64_t(n) * loop.steps + i;
            return false;
        }
        vexl_idle_skipped_cycles += tick_start + loop.costs[i] - pos;
        pos = tick_start + loop.costs[i];
        const bool stop = ctx->yield_requested || !reads_unchanged(ctx, loop) || pos > (1u << 22);
        if (!stop) continue;
        *instructions += uint64_t(n) * loop.steps + i + 1;
        // Every pass begun here is one dispatch of the loop's block, with the
        // registers it starts from.
        GBContext at_start = *ctx;
        enter_step(&at_start, start);
        for (uint32_t k = 0; k <= n && k < 32; ++k) vexl_dtrace_record(&at_start);
        return !ctx->yield_requested && i != loop.steps - 1;
    }
}

bool code_unchanged(GBContext* ctx, const IdleLoop& loop) {
    for (int i = 0; i < loop.code_length; ++i)
        if (gb_read8(ctx, uint16_t(loop.entry + i)) != loop.code[i]) return false;
    return true;
}

} // namespace

bool gb_idle_skip_loop(GBContext* ctx, uint16_t entry, uint64_t* instructions) {
    if (!ctx->idle || ctx->yield_requested || ctx->trace_active || ctx->speed_switch_cycles > 0 || !can_skip(ctx))
        return false;
    const int slot = gb_idle_slot(entry);
    GBIdleGate& gate = ctx->idle->gate;
    // Not worth looking again for a while, longer each time.
    auto wait = [&] {
        gate.backoff[slot] = uint16_t(gate.backoff[slot] < MAX_BACKOFF / 2 ? gate.backoff[slot] * 2 + 1 : MAX_BACKOFF);
        gate.wait[slot] = gate.backoff[slot];
    };
    IdleLoop& loop = ctx->idle->loops[slot];
    if (loop.entry != entry) {
        loop = IdleLoop{};
        loop.entry = entry;
    } else if (loop.state == LOOP && !code_unchanged(ctx, loop)) {
        // The code was written since it was learned: forget it.
        loop.state = UNKNOWN;
    }

    if (!run_pass(ctx, loop, loop.state != LOOP)) {
        loop.state = NOT_A_LOOP;  // not waiting (yet)
        wait();
        return false;
    }
    loop.state = LOOP;
    const uint64_t before = *instructions;
    const bool goes_on = skip_passes(ctx, loop, instructions);
    if (*instructions - before < INSTRUCTIONS_WORTH_A_LOOK)
        wait();
    else
        gate.backoff[slot] = 0;
    return goes_on;
}
