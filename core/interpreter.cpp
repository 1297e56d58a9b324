// The SM83 interpreter. A block runs from its entry address until the first
// control transfer, HALT or STOP, or until the tick asks it to yield.
#include "core/game_hooks.h"
#include "core/vexl.h"
#include "core/vexl_internal.h"

#include <cstddef>
#include <cstdlib>

// T-cycles per opcode at the not-taken cost of conditional transfers.
const uint8_t OPCODE_CYCLES[256] = {
    4, 12, 8, 8, 4, 4, 8, 4, 20, 8, 8, 8, 4, 4, 8, 4,      // 0x00
    4, 12, 8, 8, 4, 4, 8, 4, 12, 8, 8, 8, 4, 4, 8, 4,      // 0x10
    8, 12, 8, 8, 4, 4, 8, 4, 8, 8, 8, 8, 4, 4, 8, 4,       // 0x20
    8, 12, 8, 8, 12, 12, 12, 4, 8, 8, 8, 8, 4, 4, 8, 4,    // 0x30
    4, 4, 4, 4, 4, 4, 8, 4, 4, 4, 4, 4, 4, 4, 8, 4,        // 0x40
    4, 4, 4, 4, 4, 4, 8, 4, 4, 4, 4, 4, 4, 4, 8, 4,        // 0x50
    4, 4, 4, 4, 4, 4, 8, 4, 4, 4, 4, 4, 4, 4, 8, 4,        // 0x60
    8, 8, 8, 8, 8, 8, 4, 8, 4, 4, 4, 4, 4, 4, 8, 4,        // 0x70
    4, 4, 4, 4, 4, 4, 8, 4, 4, 4, 4, 4, 4, 4, 8, 4,        // 0x80
    4, 4, 4, 4, 4, 4, 8, 4, 4, 4, 4, 4, 4, 4, 8, 4,        // 0x90
    4, 4, 4, 4, 4, 4, 8, 4, 4, 4, 4, 4, 4, 4, 8, 4,        // 0xA0
    4, 4, 4, 4, 4, 4, 8, 4, 4, 4, 4, 4, 4, 4, 8, 4,        // 0xB0
    8, 12, 12, 16, 12, 16, 8, 16, 8, 16, 12, 4, 12, 24, 8, 16,   // 0xC0
    8, 12, 12, 4, 12, 16, 8, 16, 8, 16, 12, 4, 12, 4, 8, 16,     // 0xD0
    12, 12, 8, 4, 4, 16, 8, 16, 16, 4, 16, 4, 4, 4, 8, 16,       // 0xE0
    12, 12, 8, 4, 4, 16, 8, 16, 12, 8, 16, 4, 4, 4, 8, 16,       // 0xF0
};

// 8 for register operands; (HL): 16 for read-modify-write, 12 for BIT.
const uint8_t CB_OPCODE_CYCLES[256] = {
#define ROW_RMW 8, 8, 8, 8, 8, 8, 16, 8, 8, 8, 8, 8, 8, 8, 16, 8
#define ROW_BIT 8, 8, 8, 8, 8, 8, 12, 8, 8, 8, 8, 8, 8, 8, 12, 8
    ROW_RMW, ROW_RMW, ROW_RMW, ROW_RMW,
    ROW_BIT, ROW_BIT, ROW_BIT, ROW_BIT,
    ROW_RMW, ROW_RMW, ROW_RMW, ROW_RMW,
    ROW_RMW, ROW_RMW, ROW_RMW, ROW_RMW,
#undef ROW_RMW
#undef ROW_BIT
};

void (*vexl_debug_break)(GBContext* ctx) = nullptr;

namespace {

uint16_t g_last_wram_pc = 0;
int g_wram_exec_count = 0;
int g_vram_count = 0;

// Register operand by its 3-bit code (B C D E H L (HL) A); (HL) is index 6.
constexpr size_t REGISTER_OFFSETS[8] = {
    offsetof(GBContext, b), offsetof(GBContext, c), offsetof(GBContext, d), offsetof(GBContext, e),
    offsetof(GBContext, h), offsetof(GBContext, l), 0, offsetof(GBContext, a),
};

inline uint8_t& reg(GBContext* ctx, int code) {
    return *(reinterpret_cast<uint8_t*>(ctx) + REGISTER_OFFSETS[code]);
}

// The CPU's clock inside a block. An M-cycle only counts down, in a local
// that no byte the CPU stores can alias (as it can the context's fields),
// the cycles to the devices' next event; the context's cycle counters and
// its countdown are written back (`publish`) before anything outside the CPU
// may look at them (a due event, an access that is not plain ROM or RAM, a
// hook, the block's end), and the countdown is read again (`adopt`)
// afterwards, since whatever ran may have moved the next event.
struct Cpu {
    GBContext* const ctx;
    int32_t left;    // cycles to the devices' next event
    int32_t anchor;  // `left` as last written back
    // Set when code outside the CPU has run (or an EI) since the last opcode
    // fetch: only then can an interrupt have come due at the next one, as
    // the boundary after each instruction tests for it.
    bool outside;

    // Every `publish` before a call outside is followed by an `adopt` after
    // it, so the last write back, at the block's end, keeps what ran outside.
    explicit Cpu(GBContext* c) : ctx(c) { adopt(); }
    ~Cpu() { publish(); }
    Cpu(const Cpu&) = delete;
    Cpu& operator=(const Cpu&) = delete;

    [[gnu::always_inline]] void publish() {
        const uint32_t spent = uint32_t(anchor - left);
        ctx->cycles += spent;
        ctx->frame_cycles += spent;
        ctx->event_countdown = left;
        anchor = left;
    }
    [[gnu::always_inline]] void adopt() {
        left = anchor = ctx->event_countdown;
        outside = true;
    }
};

// Every memory access of an instruction takes its own M-cycle: the machine
// first advances by it, so a device sees the read or write at its true time.
// An M-cycle without an access is an internal step of the instruction.
[[gnu::always_inline]] inline void internal(Cpu& cpu) {
    cpu.left -= 4;
    if (__builtin_expect(cpu.left <= 0, 0)) {
        cpu.publish();
        vexl_tick_due_events(cpu.ctx, 4);
        cpu.adopt();
    }
}

// Instruction bytes, and most data, come from ROM, work RAM or high RAM;
// those accesses are taken here directly with the memory map's own rules
// (no hooks apply to them outside ROM bank 6, and no OAM transfer holds
// their bus) and everything else goes through gb_read8 and gb_write8.
[[gnu::always_inline]] inline uint8_t mapped_byte(Cpu& cpu, uint16_t addr) {
    GBContext* ctx = cpu.ctx;
    // Tests by range, not a switch: a jump table here would add an indirect
    // branch to every access.
    if (!ctx->oam_dma_active) {
        if (addr < 0x4000) {
            if (!ctx->mbc1_mode) return addr < ctx->rom_size ? ctx->rom[addr] : 0xFF;
        } else if (addr < 0x8000) {
            const uint64_t offset = uint64_t(ctx->rom_bank) * 0x4000 + (addr - 0x4000);
            return offset < ctx->rom_size ? ctx->rom[offset] : 0xFF;
        } else if (addr >= 0xC000) {
            if (addr < 0xD000) {
                if (ctx->rom_bank != 6) return ctx->wram[addr - 0xC000];  // else the extra-item read hooks
            } else if (addr < 0xE000) {
                return ctx->wram[ctx->wram_bank * 0x1000 + (addr - 0xD000)];
            } else if (addr >= 0xFF80 && addr != 0xFFFF) {
                return ctx->hram[addr - 0xFF80];
            }
        }
    }
    cpu.publish();
    const uint8_t byte = gb_read8(ctx, addr);
    cpu.adopt();
    return byte;
}

[[gnu::always_inline]] inline uint8_t read(Cpu& cpu, uint16_t addr) {
    internal(cpu);
    return mapped_byte(cpu, addr);
}

// Work RAM bank 0 has resource caps on a few addresses of its page 0xC6;
// the rest of work RAM and high RAM have no hooks outside ROM bank 6.
[[gnu::always_inline]] inline void write(Cpu& cpu, uint16_t addr, uint8_t value) {
    GBContext* ctx = cpu.ctx;
    internal(cpu);
    if (!ctx->oam_dma_active && ctx->rom_bank != 6) {
        if ((addr >> 12) == 0xD) {
            ctx->wram[ctx->wram_bank * 0x1000 + (addr - 0xD000)] = value;
            return;
        }
        if ((addr >> 12) == 0xC && (addr >> 8) != 0xC6) {
            ctx->wram[addr - 0xC000] = value;
            return;
        }
        if (addr >= 0xFF80 && addr != 0xFFFF) {
            ctx->hram[addr - 0xFF80] = value;
            return;
        }
    }
    cpu.publish();
    gb_write8(ctx, addr, value);
    cpu.adopt();
}

[[gnu::always_inline]] inline uint8_t read_operand(Cpu& cpu, int code) {
    return code == 6 ? read(cpu, gb_hl(cpu.ctx)) : reg(cpu.ctx, code);
}

[[gnu::always_inline]] inline void write_operand(Cpu& cpu, int code, uint8_t value) {
    if (code == 6)
        write(cpu, gb_hl(cpu.ctx), value);
    else
        reg(cpu.ctx, code) = value;
}

[[gnu::always_inline]] inline uint8_t fetch8(Cpu& cpu) {
    internal(cpu);
    const uint16_t pc = cpu.ctx->pc;
    cpu.ctx->pc = uint16_t(pc + 1);
    return mapped_byte(cpu, pc);
}

[[gnu::always_inline]] inline uint16_t fetch16(Cpu& cpu) {
    uint8_t low = fetch8(cpu);
    uint8_t high = fetch8(cpu);
    return uint16_t(high << 8 | low);
}

// The stack: a push steps SP down before each write, high byte first.
[[gnu::always_inline]] inline void push(Cpu& cpu, uint16_t value) {
    GBContext* ctx = cpu.ctx;
    ctx->sp = uint16_t(ctx->sp - 1);
    write(cpu, ctx->sp, uint8_t(value >> 8));
    ctx->sp = uint16_t(ctx->sp - 1);
    write(cpu, ctx->sp, uint8_t(value));
}

[[gnu::always_inline]] inline uint16_t pop(Cpu& cpu) {
    GBContext* ctx = cpu.ctx;
    uint8_t low = read(cpu, ctx->sp);
    ctx->sp = uint16_t(ctx->sp + 1);
    uint8_t high = read(cpu, ctx->sp);
    ctx->sp = uint16_t(ctx->sp + 1);
    return uint16_t(high << 8 | low);
}

// A taken CALL or RST: one internal M-cycle, then the return address pushed.
[[gnu::always_inline]] inline void call(Cpu& cpu, uint16_t target) {
    internal(cpu);
    push(cpu, cpu.ctx->pc);
    cpu.ctx->pc = target;
}

// RET's last M-cycle loads PC from the popped address.
[[gnu::always_inline]] inline void ret(Cpu& cpu) {
    uint16_t target = pop(cpu);
    internal(cpu);
    cpu.ctx->pc = target;
}

inline void trace_target(Cpu& cpu, uint16_t target) {
    GBContext* ctx = cpu.ctx;
    if (!ctx->trace_active) return;
    cpu.publish();
    vexl_log_trace(ctx, target < 0x4000 ? 0 : ctx->rom_bank, target);
    cpu.adopt();
}

[[gnu::always_inline]] inline void execute_cb(Cpu& cpu, uint8_t cb) {
    GBContext* ctx = cpu.ctx;
    int code = cb & 7;
    uint8_t v = read_operand(cpu, code);
    int n = (cb >> 3) & 7;
    if (cb >= 0x40 && cb < 0x80) {
        gb_bit(ctx, n, v);
        return;
    }
    uint8_t r;
    if (cb < 0x40) {
        switch (n) {
        case 0: r = gb_rlc(ctx, v); break;
        case 1: r = gb_rrc(ctx, v); break;
        case 2: r = gb_rl(ctx, v); break;
        case 3: r = gb_rr(ctx, v); break;
        case 4: r = gb_sla(ctx, v); break;
        case 5: r = gb_sra(ctx, v); break;
        case 6: r = gb_swap(ctx, v); break;
        default: r = gb_srl(ctx, v); break;
        }
    } else if (cb < 0xC0) {
        r = uint8_t(v & ~(1 << n));
    } else {
        r = uint8_t(v | (1 << n));
    }
    write_operand(cpu, code, r);
}

bool condition(const GBContext* ctx, uint8_t op) {
    switch ((op >> 3) & 3) {
    case 0: return !ctx->flag_z;
    case 1: return ctx->flag_z;
    case 2: return !ctx->flag_c;
    default: return ctx->flag_c;
    }
}

void report_wram_exec(GBContext* ctx) {
    if (ctx->pc == g_last_wram_pc || g_wram_exec_count >= 20 || vexl_lookahead) return;
    ++g_wram_exec_count;
    g_last_wram_pc = ctx->pc;
    uint16_t pc = ctx->pc;
    std::fprintf(stderr, "[INTERP] WRAM exec at 0x%04X: %02X %02X %02X %02X | SP=%04X A=%02X bank=%d\n", pc,
                 gb_read8(ctx, pc), gb_read8(ctx, uint16_t(pc + 1)), gb_read8(ctx, uint16_t(pc + 2)),
                 gb_read8(ctx, uint16_t(pc + 3)), ctx->sp, ctx->a, ctx->rom_bank);
}

void report_vram_crash(GBContext* ctx) {
    if (vexl_lookahead || ++g_vram_count > 2) return;
    uint16_t sp = ctx->sp;
    std::fprintf(stderr,
                 "[INTERP] CRASH: PC in VRAM at 0x%04X! SP=0x%04X Stack: %04X %04X %04X %04X | A=%02X bank=%d\n",
                 ctx->pc, sp, gb_read16(ctx, sp), gb_read16(ctx, uint16_t(sp + 2)), gb_read16(ctx, uint16_t(sp + 4)),
                 gb_read16(ctx, uint16_t(sp + 6)), ctx->a, ctx->rom_bank);
    gb_dump_dtrace();
}

enum class Where { Execute, Return };

// Checks where `pc` points before a fetch; code outside ROM is unusual.
// Code in the echo area runs as the work RAM it mirrors but keeps its own
// addresses, as on the hardware: a slide through work RAM goes on into the
// echo area and ends at the objects' memory.
Where check_pc(GBContext* ctx) {
    uint16_t pc = ctx->pc;
    if (pc >= 0xC000 && pc < 0xFE00) {
        report_wram_exec(ctx);
        return Where::Execute;
    }
    if (pc < 0xA000) {
        // Code running from video RAM means the game has crashed: stop the
        // machine and let the front end tell the user.
        report_vram_crash(ctx);
        ctx->crashed = 1;
        return Where::Return;
    }
    if (pc >= 0xFEA0 && pc < 0xFF00) {
        ctx->crashed = 1;
        return Where::Return;
    }
    // High RAM code (the usual OAM-DMA routine and its wait) runs as any
    // other: the routine may have saved registers on the stack before the
    // transfer, and its caller may be an interrupt vector expecting RETI.
    return Where::Execute;
}

void report_limit() {
    std::fprintf(stderr, "[LIMIT] Reached instruction limit %llu\n", (unsigned long long)vexl_instruction_limit);
    std::exit(0);
}

// Counts a block's instructions in a register and adds them to the global
// count when the block ends.
struct InstructionCount {
    uint64_t n = 0;
    ~InstructionCount() { vexl_instruction_count += n; }
};

// A block that jumps back to its own start may be a busy-wait loop; the idle
// skip looks (the work RAM reports must come out as they would). True when
// the block goes on, in the middle of a pass after a skip, or with the next
// pass of a loop not worth a look: that pass then runs here as the next
// dispatch would have run it, with nothing between the two (no interrupt to
// enter, no yield, no trace line, no hook at the entry).
[[gnu::noinline]] bool loop_closed_skipping(GBContext* ctx, uint16_t entry, InstructionCount* executed) {
    if (!ctx->idle) return false;
    if (entry >= 0xC000 && entry < 0xFE00 && g_wram_exec_count < 20) return false;
    if (gb_idle_worth_a_look(ctx->idle, entry)) return gb_idle_skip_loop(ctx, entry, &executed->n);
    if (ctx->trace_active || ctx->rom_bank == 6 || (ctx->ime && (ctx->io[IO_IF] & ctx->io[GB_IE_INDEX] & 0x1F)))
        return false;
    vexl_dtrace_record(ctx);
    return true;
}

// Out of line: the interpreter's loop stays as small as without skipping.
inline bool loop_closed(Cpu& cpu, uint16_t entry, InstructionCount* executed) {
    if (!vexl_skip_idle || cpu.ctx->yield_requested) return false;
    cpu.publish();
    const bool goes_on = loop_closed_skipping(cpu.ctx, entry, executed);
    cpu.adopt();
    return goes_on;
}

// A block ends at each control transfer; in the frame loop the next step would
// record the dispatch and run the block at the new PC with nothing in
// between when no yield is asked for (no interrupt to enter, no frame end)
// and neither the entry-point trace nor the extra-item hooks watch the
// dispatch. Then that block runs here, from `entry`.
inline bool next_block_here(GBContext* ctx, uint16_t* entry) {
    if (!vexl_blocks_chained || ctx->yield_requested || ctx->trace_active || ctx->rom_bank == 6) return false;
    vexl_dtrace_record(ctx);
    *entry = ctx->pc;
    return true;
}

// The boundary between two instructions. Without diagnostics the limit and
// the trace are off for the whole block: only the yield is tested.
template <bool DIAGNOSTICS>
[[gnu::always_inline]] inline void end_instruction(Cpu& cpu) {
    if (DIAGNOSTICS) {
        cpu.publish();
        gb_instruction_end(cpu.ctx);
        cpu.adopt();
    } else {
        gb_yield_if_due(cpu.ctx);
    }
}

// DIAGNOSTICS: an instruction limit or the register trace is on, so every
// instruction is checked and counted one by one; otherwise neither test is
// made per instruction.

template <bool DIAGNOSTICS>
int interpret_block(GBContext* ctx) {
    InstructionCount executed;
    Cpu cpu(ctx);
    uint16_t entry = ctx->pc;
    for (;;) {
        if (ctx->rom_bank == 6 && (ctx->pc == 0x48C1 || ctx->pc == 0x4922)) {
            cpu.publish();
            const bool handled = gb_independent_sword_before_update(ctx);
            cpu.adopt();
            if (handled) return 0;
        }
        if (DIAGNOSTICS) {
            if (vexl_instruction_limit && vexl_instruction_count >= vexl_instruction_limit) {
                cpu.publish();
                report_limit();
            }
            ++vexl_instruction_count;
        } else {
            ++executed.n;
        }
        if (DIAGNOSTICS && vexl_trace_enabled)
            std::fprintf(stderr,
                         "[GB] Interpreter (0x%04X): Regs A=%02X B=%02X C=%02X D=%02X E=%02X H=%02X L=%02X SP=%04X "
                         "HL=%04X\n",
                         ctx->pc, ctx->a, ctx->b, ctx->c, ctx->d, ctx->e, ctx->h, ctx->l, ctx->sp, gb_hl(ctx));
        if (ctx->pc >= 0x8000) {
            // Work RAM code is allowed; only its first reports cost a call.
            if (ctx->pc >= 0xC000 && ctx->pc < 0xFE00) {
                if (g_wram_exec_count < 20 && ctx->pc != g_last_wram_pc) {
                    cpu.publish();
                    report_wram_exec(ctx);
                    cpu.adopt();
                }
            } else {
                cpu.publish();
                const Where where = check_pc(ctx);
                cpu.adopt();
                if (where == Where::Return) return 0;
            }
        }

        // The opcode fetch's M-cycle is where an interrupt is taken: the
        // byte fetched is dropped and the dispatch goes on from there.
        internal(cpu);
        if (__builtin_expect(cpu.outside, 0)) {
            cpu.outside = false;
            if (ctx->ime_pending || (ctx->ime && (ctx->io[IO_IF] & ctx->io[GB_IE_INDEX] & 0x1F))) {
                cpu.publish();
                const bool taken = gb_interrupt_at_fetch(ctx);
                cpu.adopt();
                if (taken) {
                    if (DIAGNOSTICS) --vexl_instruction_count; else --executed.n;
                    return 0;
                }
            }
        }
        uint8_t op = mapped_byte(cpu, ctx->pc);
        if (ctx->repeat_fetch)
            ctx->repeat_fetch = 0;
        else
            ctx->pc = uint16_t(ctx->pc + 1);

        switch (op) {
        // --- Loads ---------------------------------------------------------
        case 0x01: gb_set_bc(ctx, fetch16(cpu)); break;
        case 0x11: gb_set_de(ctx, fetch16(cpu)); break;
        case 0x21: gb_set_hl(ctx, fetch16(cpu)); break;
        case 0x31: ctx->sp = fetch16(cpu); break;
        case 0x02: write(cpu, gb_bc(ctx), ctx->a); break;
        case 0x12: write(cpu, gb_de(ctx), ctx->a); break;
        case 0x22: { uint16_t hl = gb_hl(ctx); write(cpu, hl, ctx->a); gb_set_hl(ctx, uint16_t(hl + 1)); break; }
        case 0x32: { uint16_t hl = gb_hl(ctx); write(cpu, hl, ctx->a); gb_set_hl(ctx, uint16_t(hl - 1)); break; }
        case 0x0A: ctx->a = read(cpu, gb_bc(ctx)); break;
        case 0x1A: ctx->a = read(cpu, gb_de(ctx)); break;
        case 0x2A: { uint16_t hl = gb_hl(ctx); ctx->a = read(cpu, hl); gb_set_hl(ctx, uint16_t(hl + 1)); break; }
        case 0x3A: { uint16_t hl = gb_hl(ctx); ctx->a = read(cpu, hl); gb_set_hl(ctx, uint16_t(hl - 1)); break; }
        case 0x06: case 0x0E: case 0x16: case 0x1E: case 0x26: case 0x2E: case 0x36: case 0x3E:
            write_operand(cpu, op >> 3, fetch8(cpu));
            break;
        case 0x08: {
            uint16_t addr = fetch16(cpu);
            write(cpu, addr, uint8_t(ctx->sp));
            write(cpu, uint16_t(addr + 1), uint8_t(ctx->sp >> 8));
            break;
        }
        case 0xE0: { uint8_t n = fetch8(cpu); write(cpu, uint16_t(0xFF00 + n), ctx->a); break; }
        case 0xF0: { uint8_t n = fetch8(cpu); ctx->a = read(cpu, uint16_t(0xFF00 + n)); break; }
        case 0xE2: write(cpu, uint16_t(0xFF00 + ctx->c), ctx->a); break;
        case 0xF2: ctx->a = read(cpu, uint16_t(0xFF00 + ctx->c)); break;
        case 0xEA: { uint16_t addr = fetch16(cpu); write(cpu, addr, ctx->a); break; }
        case 0xFA: { uint16_t addr = fetch16(cpu); ctx->a = read(cpu, addr); break; }
        case 0xF9: internal(cpu); ctx->sp = gb_hl(ctx); break;
        case 0xF8: { int8_t e = int8_t(fetch8(cpu)); internal(cpu); gb_ld_hl_sp_n(ctx, e); break; }

        // --- 16-bit arithmetic (no flags for INC/DEC) -----------------------
        case 0x03: internal(cpu); gb_set_bc(ctx, uint16_t(gb_bc(ctx) + 1)); break;
        case 0x13: internal(cpu); gb_set_de(ctx, uint16_t(gb_de(ctx) + 1)); break;
        case 0x23: internal(cpu); gb_set_hl(ctx, uint16_t(gb_hl(ctx) + 1)); break;
        case 0x33: internal(cpu); ctx->sp = uint16_t(ctx->sp + 1); break;
        case 0x0B: internal(cpu); gb_set_bc(ctx, uint16_t(gb_bc(ctx) - 1)); break;
        case 0x1B: internal(cpu); gb_set_de(ctx, uint16_t(gb_de(ctx) - 1)); break;
        case 0x2B: internal(cpu); gb_set_hl(ctx, uint16_t(gb_hl(ctx) - 1)); break;
        case 0x3B: internal(cpu); ctx->sp = uint16_t(ctx->sp - 1); break;
        case 0x09: internal(cpu); gb_add16(ctx, gb_bc(ctx)); break;
        case 0x19: internal(cpu); gb_add16(ctx, gb_de(ctx)); break;
        case 0x29: internal(cpu); gb_add16(ctx, gb_hl(ctx)); break;
        case 0x39: internal(cpu); gb_add16(ctx, ctx->sp); break;
        case 0xE8: { int8_t e = int8_t(fetch8(cpu)); internal(cpu); internal(cpu); gb_add_sp(ctx, e); break; }

        // --- 8-bit increments and accumulator operations -------------------
        case 0x04: case 0x0C: case 0x14: case 0x1C: case 0x24: case 0x2C: case 0x34: case 0x3C:
            write_operand(cpu, op >> 3, gb_inc8(ctx, read_operand(cpu, op >> 3)));
            break;
        case 0x05: case 0x0D: case 0x15: case 0x1D: case 0x25: case 0x2D: case 0x35: case 0x3D:
            write_operand(cpu, op >> 3, gb_dec8(ctx, read_operand(cpu, op >> 3)));
            break;
        case 0x07: gb_rlca(ctx); break;
        case 0x0F: gb_rrca(ctx); break;
        case 0x17: gb_rla(ctx); break;
        case 0x1F: gb_rra(ctx); break;
        case 0x27: gb_daa(ctx); break;
        case 0x2F: ctx->a = uint8_t(~ctx->a); ctx->flag_n = 1; ctx->flag_h = 1; break;
        case 0x37: ctx->flag_c = 1; ctx->flag_n = 0; ctx->flag_h = 0; break;
        case 0x3F: ctx->flag_c = !ctx->flag_c; ctx->flag_n = 0; ctx->flag_h = 0; break;
        case 0xC6: gb_add8(ctx, fetch8(cpu)); break;
        case 0xCE: gb_adc8(ctx, fetch8(cpu)); break;
        case 0xD6: gb_sub8(ctx, fetch8(cpu)); break;
        case 0xDE: gb_sbc8(ctx, fetch8(cpu)); break;
        case 0xE6: gb_and8(ctx, fetch8(cpu)); break;
        case 0xEE: gb_xor8(ctx, fetch8(cpu)); break;
        case 0xF6: gb_or8(ctx, fetch8(cpu)); break;
        case 0xFE: gb_cp8(ctx, fetch8(cpu)); break;

        // --- Stack ------------------------------------------------------------
        case 0xC5: internal(cpu); push(cpu, gb_bc(ctx)); break;
        case 0xD5: internal(cpu); push(cpu, gb_de(ctx)); break;
        case 0xE5: internal(cpu); push(cpu, gb_hl(ctx)); break;
        case 0xF5:
            ctx->f = gb_flags(ctx);
            internal(cpu);
            push(cpu, gb_af(ctx));
            break;
        case 0xC1: gb_set_bc(ctx, pop(cpu)); break;
        case 0xD1: gb_set_de(ctx, pop(cpu)); break;
        case 0xE1: gb_set_hl(ctx, pop(cpu)); break;
        case 0xF1: {
            uint16_t af = pop(cpu) & 0xFFF0;
            ctx->a = uint8_t(af >> 8);
            ctx->f = uint8_t(af);
            ctx->flag_z = (ctx->f >> 7) & 1;
            ctx->flag_n = (ctx->f >> 6) & 1;
            ctx->flag_h = (ctx->f >> 5) & 1;
            ctx->flag_c = (ctx->f >> 4) & 1;
            break;
        }

        // --- Interrupt control --------------------------------------------
        case 0xF3: ctx->ime = 0; ctx->ime_pending = 0; break;
        case 0xFB:
            ctx->ime_pending = 1;
            cpu.outside = true;
            break;
        case 0xCB: execute_cb(cpu, fetch8(cpu)); break;
        case 0x00: break;
        case 0x40:
            if (vexl_debug_break) {
                cpu.publish();
                vexl_debug_break(ctx);
                cpu.adopt();
            }
            break;

        // --- Block-ending instructions -------------------------------------
        case 0x18: {
            int8_t e = int8_t(fetch8(cpu));
            uint16_t target = uint16_t(ctx->pc + e);
            internal(cpu);
            trace_target(cpu, target);
            ctx->pc = target;
            end_instruction<DIAGNOSTICS>(cpu);
            if (!DIAGNOSTICS && target == entry && loop_closed(cpu, entry, &executed)) continue;
            if (!DIAGNOSTICS && next_block_here(ctx, &entry)) continue;
            return 0;
        }
        case 0x20: case 0x28: case 0x30: case 0x38: {
            int8_t e = int8_t(fetch8(cpu));
            if (!condition(ctx, op)) break;
            uint16_t target = uint16_t(ctx->pc + e);
            internal(cpu);
            trace_target(cpu, target);
            ctx->pc = target;
            end_instruction<DIAGNOSTICS>(cpu);
            if (!DIAGNOSTICS && target == entry && loop_closed(cpu, entry, &executed)) continue;
            if (!DIAGNOSTICS && next_block_here(ctx, &entry)) continue;
            return 0;
        }
        case 0xC3: {
            uint16_t target = fetch16(cpu);
            internal(cpu);
            trace_target(cpu, target);
            ctx->pc = target;
            end_instruction<DIAGNOSTICS>(cpu);
            if (!DIAGNOSTICS && target == entry && loop_closed(cpu, entry, &executed)) continue;
            if (!DIAGNOSTICS && next_block_here(ctx, &entry)) continue;
            return 0;
        }
        case 0xC2: case 0xCA: case 0xD2: case 0xDA: {
            uint16_t target = fetch16(cpu);
            if (!condition(ctx, op)) break;
            internal(cpu);
            trace_target(cpu, target);
            ctx->pc = target;
            end_instruction<DIAGNOSTICS>(cpu);
            if (!DIAGNOSTICS && target == entry && loop_closed(cpu, entry, &executed)) continue;
            if (!DIAGNOSTICS && next_block_here(ctx, &entry)) continue;
            return 0;
        }
        case 0xE9:
            trace_target(cpu, gb_hl(ctx));
            vexl_jump_hl(ctx);
            end_instruction<DIAGNOSTICS>(cpu);
            if (!DIAGNOSTICS && next_block_here(ctx, &entry)) continue;
            return 0;
        case 0xCD: {
            uint16_t target = fetch16(cpu);
            trace_target(cpu, target);
            call(cpu, target);
            end_instruction<DIAGNOSTICS>(cpu);
            if (!DIAGNOSTICS && next_block_here(ctx, &entry)) continue;
            return 0;
        }
        case 0xC4: case 0xCC: case 0xD4: case 0xDC: {
            uint16_t target = fetch16(cpu);
            if (!condition(ctx, op)) break;
            trace_target(cpu, target);
            call(cpu, target);
            end_instruction<DIAGNOSTICS>(cpu);
            if (!DIAGNOSTICS && next_block_here(ctx, &entry)) continue;
            return 0;
        }
        case 0xC9:
            ret(cpu);
            end_instruction<DIAGNOSTICS>(cpu);
            if (!DIAGNOSTICS && next_block_here(ctx, &entry)) continue;
            return 0;
        case 0xC0: case 0xC8: case 0xD0: case 0xD8:
            // The condition takes an M-cycle of its own.
            internal(cpu);
            if (!condition(ctx, op)) break;
            ret(cpu);
            end_instruction<DIAGNOSTICS>(cpu);
            if (!DIAGNOSTICS && next_block_here(ctx, &entry)) continue;
            return 0;
        case 0xD9:
            ret(cpu);
            ctx->ime = 1;
            end_instruction<DIAGNOSTICS>(cpu);
            if (!DIAGNOSTICS && next_block_here(ctx, &entry)) continue;
            return 0;
        case 0xC7: case 0xCF: case 0xD7: case 0xDF: case 0xE7: case 0xEF: case 0xF7: case 0xFF:
            call(cpu, uint16_t(op & 0x38));
            end_instruction<DIAGNOSTICS>(cpu);
            if (!DIAGNOSTICS && next_block_here(ctx, &entry)) continue;
            return 0;
        case 0x76:
            if (!ctx->ime && (ctx->io[GB_IE_INDEX] & ctx->io[IO_IF] & 0x1F)) {
                // HALT with an interrupt already pending and IME off does not
                // halt; the next opcode is fetched twice.
                ctx->repeat_fetch = 1;
            } else {
                gb_halt(ctx);
            }
            end_instruction<DIAGNOSTICS>(cpu);
            return 0;
        case 0x10:
            cpu.publish();
            gb_stop(ctx);
            cpu.adopt();
            ctx->pc = uint16_t(ctx->pc + 1);
            break;

        case 0xD3: case 0xDB: case 0xDD: case 0xE3: case 0xE4: case 0xEB: case 0xEC: case 0xED: case 0xF4:
        case 0xFC: case 0xFD:
            if (!vexl_lookahead)
                std::fprintf(stderr, "[GB] Interpreter (0x%04X): Executed unused opcode 0x%02X\n",
                             uint16_t(ctx->pc - 1), op);
            break;

        // LD r,r' and ALU A,r: one case each, so the jump table lands on the
        // operation itself. Operand codes: B C D E H L (HL) A.
#define HL_BYTE read(cpu, gb_hl(ctx))
#define SOURCES(base, USE)                                                                                  \
    case base + 0: USE(ctx->b); break;                                                                      \
    case base + 1: USE(ctx->c); break;                                                                      \
    case base + 2: USE(ctx->d); break;                                                                      \
    case base + 3: USE(ctx->e); break;                                                                      \
    case base + 4: USE(ctx->h); break;                                                                      \
    case base + 5: USE(ctx->l); break;                                                                      \
    case base + 6: USE(HL_BYTE); break;                                                                     \
    case base + 7: USE(ctx->a); break;
#define TO_B(v) ctx->b = (v)
#define TO_C(v) ctx->c = (v)
#define TO_D(v) ctx->d = (v)
#define TO_E(v) ctx->e = (v)
#define TO_H(v) ctx->h = (v)
#define TO_L(v) ctx->l = (v)
#define TO_A(v) ctx->a = (v)
#define ADD(v) gb_add8(ctx, v)
#define ADC(v) gb_adc8(ctx, v)
#define SUB(v) gb_sub8(ctx, v)
#define SBC(v) gb_sbc8(ctx, v)
#define AND(v) gb_and8(ctx, v)
#define XOR(v) gb_xor8(ctx, v)
#define OR(v) gb_or8(ctx, v)
#define CP(v) gb_cp8(ctx, v)
        // 0x40 (LD B,B) is the debug break above.
        case 0x41: TO_B(ctx->c); break;
        case 0x42: TO_B(ctx->d); break;
        case 0x43: TO_B(ctx->e); break;
        case 0x44: TO_B(ctx->h); break;
        case 0x45: TO_B(ctx->l); break;
        case 0x46: TO_B(HL_BYTE); break;
        case 0x47: TO_B(ctx->a); break;
        SOURCES(0x48, TO_C)
        SOURCES(0x50, TO_D)
        SOURCES(0x58, TO_E)
        SOURCES(0x60, TO_H)
        SOURCES(0x68, TO_L)
        SOURCES(0x78, TO_A)
        SOURCES(0x80, ADD)
        SOURCES(0x88, ADC)
        SOURCES(0x90, SUB)
        SOURCES(0x98, SBC)
        SOURCES(0xA0, AND)
        SOURCES(0xA8, XOR)
        SOURCES(0xB0, OR)
        SOURCES(0xB8, CP)
        case 0x70: case 0x71: case 0x72: case 0x73: case 0x74: case 0x75: case 0x77:
            write(cpu, gb_hl(ctx), reg(ctx, op & 7));
            break;
#undef HL_BYTE
#undef SOURCES
#undef TO_B
#undef TO_C
#undef TO_D
#undef TO_E
#undef TO_H
#undef TO_L
#undef TO_A
#undef ADD
#undef ADC
#undef SUB
#undef SBC
#undef AND
#undef XOR
#undef OR
#undef CP
        }
        end_instruction<DIAGNOSTICS>(cpu);
        if (ctx->yield_requested) return 0;
    }
}

} // namespace

int gb_interpret(GBContext* ctx, uint16_t addr) {
    ctx->pc = addr;
    if (ctx->trace_active) vexl_log_trace(ctx, addr < 0x4000 ? 0 : ctx->rom_bank, addr);
    if (ctx->yield_requested) return 0;
    if (vexl_instruction_limit || vexl_trace_enabled) return interpret_block<true>(ctx);
    return interpret_block<false>(ctx);
}
