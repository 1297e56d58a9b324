// The emulated Game Boy Color: machine context, memory map, timing and the
// instruction helpers the interpreter shares with the rest of the runtime.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

struct GBPPU;
struct GBAudio;
struct GBContext;
struct GBIdleCache;

// Nine entries the front end hands to the core. An empty entry means "not
// provided"; the core tests every entry before calling it.
struct GBPlatformCallbacks {
    void (*spare_1)();
    void (*audio_sample)(GBContext* ctx, int16_t left, int16_t right);
    void (*spare_2)();
    void (*spare_3)();
    bool (*load_battery_ram)(GBContext* ctx, const char* title, void* buffer, uint64_t size);
    bool (*save_battery_ram)(GBContext* ctx, const char* title, const void* data, uint64_t size);
    bool (*load_rtc)(GBContext* ctx, const char* title, void* buffer, uint64_t size);
    bool (*save_rtc)(GBContext* ctx, const char* title, const void* data, uint64_t size);
    uint8_t (*serial_transfer)(GBContext* ctx, uint8_t outgoing, int clock_speed_bit, int limit);
};

struct GBContext {
    // Register pairs, low byte first so each pair also reads as a
    // little-endian 16-bit value.
    uint8_t f, a;
    uint8_t c, b;
    uint8_t e, d;
    uint8_t l, h;
    uint16_t sp;
    uint16_t pc;

    // The live flags; `f` is only their packed image for PUSH/POP AF.
    uint8_t flag_z, flag_n, flag_h, flag_c;

    uint8_t ime;
    uint8_t ime_pending;
    uint8_t halted;
    uint8_t yield_requested;
    uint8_t repeat_fetch;
    int32_t speed_switch_cycles;

    // OAM DMA: while active the CPU sees only high RAM, and each M-cycle
    // copies the byte at `oam_dma_index` of the source page. A write to DMA
    // starts a transfer from `oam_dma_next_page` after `oam_dma_start_delay`
    // M-cycles (a transfer already running goes on until then).
    uint8_t oam_dma_active;
    uint8_t oam_dma_source_page;
    uint8_t oam_dma_index;
    uint16_t oam_dma_cycles_left;
    uint8_t oam_dma_start_delay;
    uint8_t oam_dma_next_page;

    uint16_t rom_bank;
    uint8_t ram_bank;
    uint8_t wram_bank;
    uint8_t vram_bank;
    uint8_t cart_type;
    uint8_t ram_enabled;
    uint8_t mbc1_mode;
    uint8_t mbc1_high_bits;
    // A 1 MiB MBC1 multi-game cartridge (found in its image at load).
    uint8_t mbc1_multicart;
    uint8_t rtc_mapped;
    uint8_t rtc_register;

    uint32_t cycles;
    uint32_t frame_cycles;
    uint32_t ppu_cycles;
    uint8_t frame_done;
    // The divider, TIMA (io) and the reload state hold as of `timer_cycles`
    // and are caught up when looked at (gb_sync_timer).
    uint16_t div_counter;
    // TIMA's overflow reloads TMA one M-cycle (4 cycles) late:
    // TIMER_OVERFLOWED when it overflowed at the current cycle (it reads 0 and
    // a write cancels the reload), TIMER_RELOADED when it was reloaded at the
    // current cycle (a TIMA write is lost, a TMA write lands in TIMA too).
    uint8_t timer_reload;

    uint8_t* rom;
    uint64_t rom_size;
    uint8_t* eram;
    uint64_t eram_size;
    uint8_t* wram;   // 32768 bytes: eight 4 KiB banks
    uint8_t* vram;   // 16384 bytes: two 8 KiB banks
    uint8_t* oam;    // 160 bytes
    uint8_t* hram;   // 127 bytes, 0xFF80-0xFFFE
    uint8_t* io;     // 0xFF00-0xFF7F at 0..127, IE (0xFFFF) at 128

    uint8_t rtc_seconds, rtc_minutes, rtc_hours, rtc_day_low, rtc_day_high;
    uint8_t rtc_latched_seconds, rtc_latched_minutes, rtc_latched_hours;
    uint8_t rtc_latched_day_low, rtc_latched_day_high;
    uint8_t rtc_latch_state;
    uint64_t rtc_cycle_accumulator;
    uint8_t rtc_running;

    GBPPU* ppu;
    GBAudio* audio;
    uint8_t spare_state;

    GBPlatformCallbacks callbacks;
    FILE* trace_file;
    uint8_t trace_active;

    // Set once execution has reached video RAM: the game has crashed, the
    // machine stops executing and the front end can offer a save state.
    uint8_t crashed;

    // The picture unit, the sound chip and the timer are brought up to date
    // when their next event is due rather than after every M-cycle: cycles
    // until then, and the values of `cycles` up to which the sound chip and
    // the divider and timer have been handed their time. Derived state: a
    // countdown of 0 is always safe (gb_run_frame resets it), and both
    // anchors are brought to `cycles` by gb_sync_devices.
    int32_t event_countdown;
    uint32_t audio_cycles;
    uint32_t timer_cycles;

    // An internal-clock serial transfer shifting its eight bits: set while it
    // runs, with the value of `cycles` at which the last bit is done.
    uint8_t serial_active;
    uint32_t serial_end;

    // What the idle skip has learned about busy-wait loops, by loop address;
    // null (a context not made by gb_context_create) means loops are not
    // skipped. Derived state, never part of a snapshot.
    GBIdleCache* idle;

    // Sound channels the mixer leaves out of the output, bit n for channel
    // n + 1: a listening aid of the front end. The channels keep running and
    // their registers read as ever; not part of a save state.
    uint8_t audio_muted_channels;

    // The console the cartridge is in (GB_CONSOLE_*). An Advance runs colour
    // games as a colour console does; its start-up code leaves B = 1 and the
    // Z flag clear, which games test to know where they run. Power-on resets
    // start as this console; a save state carries it.
    uint8_t console;

    // The colour console's CPU revision (GB_REVISION_*), set before power-on
    // and kept by power cycles. The first revision's start-up code takes
    // longer with a monochrome cartridge, which starts it at another phase
    // of the divider; nothing else differs here. Not part of a save state.
    uint8_t revision;
};

enum : uint8_t { GB_CONSOLE_COLOUR = 0, GB_CONSOLE_ADVANCE = 1 };
enum : uint8_t { GB_REVISION_LATER = 0, GB_REVISION_FIRST = 1 };  // revisions A to E, and 0

constexpr uint32_t GB_CPU_HZ = 4194304;
constexpr uint32_t GB_SCREEN_WIDTH = 160;
constexpr uint32_t GB_SCREEN_HEIGHT = 144;
constexpr uint32_t GB_WRAM_SIZE = 32768;
constexpr uint32_t GB_VRAM_SIZE = 16384;
constexpr uint32_t GB_OAM_SIZE = 160;
constexpr uint32_t GB_HRAM_SIZE = 127;
constexpr uint32_t GB_IO_SIZE = 129;
constexpr uint32_t GB_IE_INDEX = 128;

enum : uint8_t { TIMER_STEADY = 0, TIMER_OVERFLOWED = 1, TIMER_RELOADED = 2 };

// I/O array indices (address - 0xFF00) the core touches by name.
enum : uint8_t {
    IO_P1 = 0x00, IO_SB = 0x01, IO_SC = 0x02, IO_DIV = 0x04, IO_TIMA = 0x05,
    IO_TMA = 0x06, IO_TAC = 0x07, IO_IF = 0x0F, IO_STAT = 0x41, IO_LY = 0x44,
    IO_KEY1 = 0x4D,
};

// --- Process-wide state -----------------------------------------------------

extern uint64_t vexl_instruction_limit;   // 0 = no limit
extern uint64_t vexl_instruction_count;
extern bool vexl_trace_enabled;
extern char* vexl_trace_filename;
// Idle time skipped exactly: a halted CPU and a busy-wait loop jump to the
// next moment anything they can see may change (on by default; off gives
// the same machine one instruction at a time, for tests and benchmarks).
extern bool vexl_skip_idle;

// Called when the program executes LD B,B (0x40), the test programs'
// software breakpoint; null (the default) makes it a plain no-op.
extern void (*vexl_debug_break)(GBContext* ctx);

// Active-low joypad bytes written by the front end (0xFF = nothing pressed).
extern uint8_t g_joypad_dpad;
extern uint8_t g_joypad_buttons;

// Frames the front end runs only to look at and then takes back (run-ahead:
// the machine's state is saved, frames are run to see their picture, and
// the state is put back). From vexl_lookahead_begin to vexl_lookahead_end
// the core leaves nothing behind outside the machine: no log line, no
// instruction, entry-point or hardware trace, no LD B,B break, no count
// toward the instruction limit (which cannot end the process then); the
// instruction count, the idle-skip total and the dispatch history are put
// back at the end. The machine itself, and its callbacks, are the caller's
// to save and restore. Not nested.
void vexl_lookahead_begin();
void vexl_lookahead_end();
// True between the two; the core's reporting paths test it.
extern bool vexl_lookahead;

// --- Context lifecycle ------------------------------------------------------

GBContext* gb_context_create(const void* config);
void gb_context_reset(GBContext* ctx, bool power_on);
bool gb_context_load_rom(GBContext* ctx, const uint8_t* data, size_t size);
bool gb_context_save_ram(GBContext* ctx);
// The console's power switch turned off and on: battery RAM (and the clock)
// is written out first and kept, the cartridge clock keeps its time, and
// everything else is as right after gb_context_load_rom. False, with nothing
// changed, when no ROM is loaded.
bool gb_context_power_cycle(GBContext* ctx);
void gb_context_destroy(GBContext* ctx);
void gb_set_platform_callbacks(GBContext* ctx, const GBPlatformCallbacks* table);
void gb_audio_callback(GBContext* ctx, int16_t left, int16_t right);

// The printable prefix of the header title, or "UNKNOWN_GAME"; `out` holds 17 bytes.
void gb_game_name(const GBContext* ctx, char out[17]);
// Advances the live clock by `seconds` with the cartridge's wrap rules.
void gb_rtc_advance_seconds(GBContext* ctx, uint64_t seconds);

// --- Memory map -------------------------------------------------------------

// The front end has set the joypad bytes, which were `prev_dpad` and
// `prev_buttons`: a button newly pressed on a line the game selects requests
// the joypad interrupt and wakes a halted CPU.
void gb_joypad_changed(GBContext* ctx, uint8_t prev_dpad, uint8_t prev_buttons);

uint8_t gb_read8(GBContext* ctx, uint16_t addr);
// For debuggers: the byte at `addr` under the banks mapped now, read with no
// side effect (no device brought up to date, no game hook, no I/O action).
// OAM shows what it holds even while the CPU is locked out of it; wave RAM
// shows its stored bytes while channel 3 plays.
uint8_t gb_peek8(const GBContext* ctx, uint16_t addr);
void gb_write8(GBContext* ctx, uint16_t addr, uint8_t value);
uint16_t gb_read16(GBContext* ctx, uint16_t addr);
void gb_write16(GBContext* ctx, uint16_t addr, uint16_t value);
void gb_push16(GBContext* ctx, uint16_t value);
uint16_t gb_pop16(GBContext* ctx);
// Advances the picture unit to the current cycle count.
void gb_sync_ppu(GBContext* ctx);
// Brings the divider and the timer (DIV, TIMA, the reload state) up to the
// current cycle count.
void gb_sync_timer(GBContext* ctx);
// Brings the picture unit, the sound chip and the timer up to the current
// cycle count; their records then hold exactly what ticking every M-cycle
// would give.
void gb_sync_devices(GBContext* ctx);

// --- Serial port --------------------------------------------------------------

// CPU cycles until the transfer in progress completes (at least 1), or 0 when
// none is shifting: what a save state keeps of it.
uint32_t gb_serial_cycles_left(const GBContext* ctx);
// Goes on with a saved transfer: `left` cycles to go (at most a whole
// transfer) when SC shows an internal-clock transfer; 0 starts that transfer
// over. Nothing shifts when SC shows none.
void gb_serial_resume(GBContext* ctx, uint32_t left);

// --- Timing and the frame loop ----------------------------------------------

void gb_tick(GBContext* ctx, uint32_t n);
void gb_add_cycles(GBContext* ctx, uint32_t n);
uint32_t gb_step(GBContext* ctx);
void gb_dispatch(GBContext* ctx, uint16_t addr);
void gb_dispatch_call(GBContext* ctx, uint16_t addr);
void gb_handle_interrupts(GBContext* ctx);
uint32_t gb_run_frame(GBContext* ctx);
void gb_reset_frame(GBContext* ctx);
bool gb_frame_complete(const GBContext* ctx);
uint32_t* gb_get_framebuffer(GBContext* ctx);
void gb_halt(GBContext* ctx);
void gb_stop(GBContext* ctx);
bool gb_independent_sword_before_update(GBContext* ctx);
void vexl_log_trace(GBContext* ctx, int bank, uint16_t addr);
void vexl_set_trace_file(const char* path);
void gb_dump_dtrace();

// --- Interpreter and instruction helpers ------------------------------------

int gb_interpret(GBContext* ctx, uint16_t addr);

void gb_add8(GBContext* ctx, uint8_t v);
void gb_adc8(GBContext* ctx, uint8_t v);
void gb_sub8(GBContext* ctx, uint8_t v);
void gb_sbc8(GBContext* ctx, uint8_t v);
void gb_and8(GBContext* ctx, uint8_t v);
void gb_or8(GBContext* ctx, uint8_t v);
void gb_xor8(GBContext* ctx, uint8_t v);
void gb_cp8(GBContext* ctx, uint8_t v);
uint8_t gb_inc8(GBContext* ctx, uint8_t v);
uint8_t gb_dec8(GBContext* ctx, uint8_t v);
void gb_add16(GBContext* ctx, uint16_t v);
void gb_add_sp(GBContext* ctx, int8_t e);
uint16_t gb_ld_hl_sp_n(GBContext* ctx, int8_t e);
uint8_t gb_rlc(GBContext* ctx, uint8_t v);
uint8_t gb_rrc(GBContext* ctx, uint8_t v);
uint8_t gb_rl(GBContext* ctx, uint8_t v);
uint8_t gb_rr(GBContext* ctx, uint8_t v);
uint8_t gb_sla(GBContext* ctx, uint8_t v);
uint8_t gb_sra(GBContext* ctx, uint8_t v);
uint8_t gb_srl(GBContext* ctx, uint8_t v);
uint8_t gb_swap(GBContext* ctx, uint8_t v);
void gb_bit(GBContext* ctx, int n, uint8_t v);
void gb_rlca(GBContext* ctx);
void gb_rrca(GBContext* ctx);
void gb_rla(GBContext* ctx);
void gb_rra(GBContext* ctx);
void gb_daa(GBContext* ctx);
uint16_t gb_ret(GBContext* ctx);
uint16_t vexl_jump_hl(GBContext* ctx);
void gb_rst(GBContext* ctx, uint16_t vector);

extern const uint8_t OPCODE_CYCLES[256];
extern const uint8_t CB_OPCODE_CYCLES[256];

// The F register as the CPU sees it now, composed from the live flags (Z bit
// 7, N bit 6, H bit 5, C bit 4, the low four bits always 0); `f` itself is
// only as fresh as the last PUSH AF or POP AF.
inline uint8_t gb_flags(const GBContext* c) {
    return uint8_t((c->flag_z ? 0x80 : 0) | (c->flag_n ? 0x40 : 0) | (c->flag_h ? 0x20 : 0) | (c->flag_c ? 0x10 : 0));
}

// Register pair views; AF with the live flags.
inline uint16_t gb_af(const GBContext* c) { return uint16_t(c->a << 8 | gb_flags(c)); }
inline uint16_t gb_bc(const GBContext* c) { return uint16_t(c->b << 8 | c->c); }
inline uint16_t gb_de(const GBContext* c) { return uint16_t(c->d << 8 | c->e); }
inline uint16_t gb_hl(const GBContext* c) { return uint16_t(c->h << 8 | c->l); }
inline void gb_set_bc(GBContext* c, uint16_t v) { c->b = uint8_t(v >> 8); c->c = uint8_t(v); }
inline void gb_set_de(GBContext* c, uint16_t v) { c->d = uint8_t(v >> 8); c->e = uint8_t(v); }
inline void gb_set_hl(GBContext* c, uint16_t v) { c->h = uint8_t(v >> 8); c->l = uint8_t(v); }
