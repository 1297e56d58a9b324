// The snapshot format: hashing, the header and context-block encodings,
// building a snapshot of the running machine, checking one, and applying it
// in place. File handling is in snapshot_file.cpp.
#include "platform/snapshot/snapshot.h"

#include <array>
#include <bit>
#include <cstring>

#include "audio/audio.h"
#include "core/vexl.h"

// The picture unit's record is carried as its memory image.
static_assert(std::endian::native == std::endian::little, "the GBPPU image in snapshots is little-endian");

namespace {

void put_u16le(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
void put_u32le(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}
void put_u64le(uint8_t* p, uint64_t v) {
    for (int i = 0; i < 8; ++i) p[i] = uint8_t(v >> (8 * i));
}
uint16_t get_u16le(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t get_u32le(const uint8_t* p) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= uint32_t(p[i]) << (8 * i);
    return v;
}
uint64_t get_u64le(const uint8_t* p) {
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v |= uint64_t(p[i]) << (8 * i);
    return v;
}

// Context block offsets. Bytes 82-88 are reserved: written as 0, ignored when
// read. Bytes 28, 68-69, 70-71 and 72 were reserved too, so older files load
// with the timer steady, no serial transfer in progress, no OAM DMA about to
// start, on a colour console.
enum : size_t {
    CB_REGISTERS = 0,  // f a c b e d l h
    CB_SP = 8,
    CB_PC = 10,
    CB_FLAGS = 12,     // flag_z flag_n flag_h flag_c ime ime_pending halted yield_requested
    CB_REPEAT_FETCH = 20,
    CB_SPEED_SWITCH = 21,
    CB_OAM_DMA = 25,   // active, source page, index
    CB_TIMER_RELOAD = 28,
    CB_OAM_DMA_CYCLES = 29,
    CB_ROM_BANK = 31,
    CB_BANKING = 33,   // ram_bank wram_bank vram_bank cart_type ram_enabled mbc1_mode mbc1_high_bits rtc_mapped
    CB_RTC_REGISTER = 41,
    CB_CYCLES = 42,
    CB_FRAME_CYCLES = 46,
    CB_PPU_CYCLES = 50,
    CB_FRAME_DONE = 54,
    CB_DIV = 55,
    CB_RTC_LIVE = 57,
    CB_RTC_LATCHED = 62,
    CB_RTC_LATCH_STATE = 67,
    CB_SERIAL_LEFT = 68,  // cycles until the serial transfer in progress completes, 0 for none
    CB_OAM_DMA_START = 70,  // M-cycles until a written OAM DMA starts (0 for none), its source page
    CB_CONSOLE = 72,        // GB_CONSOLE_*
    CB_RTC_ACCUMULATOR = 73,
    CB_RTC_RUNNING = 81,
    CB_SPARE_STATE = 89,
};
static_assert(CB_SPARE_STATE + 1 == SNAPSHOT_CONTEXT_BLOCK_SIZE);

// The byte fields of the block, in block order, for the runs of single bytes.
template <typename Ctx>
auto register_bytes(Ctx* c) {
    return std::to_array({&c->f, &c->a, &c->c, &c->b, &c->e, &c->d, &c->l, &c->h});
}
template <typename Ctx>
auto flag_bytes(Ctx* c) {
    return std::to_array({&c->flag_z, &c->flag_n, &c->flag_h, &c->flag_c, &c->ime, &c->ime_pending, &c->halted,
                          &c->yield_requested});
}
template <typename Ctx>
auto banking_bytes(Ctx* c) {
    return std::to_array({&c->ram_bank, &c->wram_bank, &c->vram_bank, &c->cart_type, &c->ram_enabled,
                          &c->mbc1_mode, &c->mbc1_high_bits, &c->rtc_mapped});
}
template <typename Ctx>
auto clock_bytes(Ctx* c) {
    return std::to_array({&c->rtc_seconds, &c->rtc_minutes, &c->rtc_hours, &c->rtc_day_low, &c->rtc_day_high,
                          &c->rtc_latched_seconds, &c->rtc_latched_minutes, &c->rtc_latched_hours,
                          &c->rtc_latched_day_low, &c->rtc_latched_day_high});
}

template <typename Fields>
void put_bytes(uint8_t* out, const Fields& fields) {
    for (size_t i = 0; i < fields.size(); ++i) out[i] = *fields[i];
}
template <typename Fields>
void get_bytes(const uint8_t* in, const Fields& fields) {
    for (size_t i = 0; i < fields.size(); ++i) *fields[i] = in[i];
}

// Bounds of a consistent machine: the picture unit is at most one
// double-speed frame behind the CPU; a speed switch pauses the CPU for at
// most this many cycles.
constexpr uint32_t MAX_PPU_LAG_CYCLES = 2 * 70224;
constexpr int32_t MAX_SPEED_SWITCH_CYCLES = 262152;
// A written OAM DMA starts within two M-cycles.
constexpr uint8_t MAX_OAM_DMA_START_DELAY = 2;

// Where the areas after the cartridge RAM start in a payload.
size_t ppu_offset(uint64_t ram_size) { return SNAPSHOT_ERAM_OFFSET + size_t(ram_size); }
size_t audio_offset(uint64_t ram_size) { return ppu_offset(ram_size) + SNAPSHOT_PPU_SIZE; }

}  // namespace

bool snapshot_context_usable(const GBContext* ctx) {
    return ctx && ctx->rom && ctx->rom_size > 0 && ctx->wram && ctx->vram && ctx->oam && ctx->hram && ctx->io &&
           ctx->ppu && ctx->audio && (ctx->eram_size == 0 || ctx->eram);
}

size_t snapshot_payload_size(uint64_t ram_size, size_t audio_size) {
    return SNAPSHOT_FIXED_PAYLOAD + size_t(ram_size) + audio_size;
}

void snapshot_encode_header(const SlotHeader& h, uint8_t out[SNAPSHOT_HEADER_SIZE]) {
    std::memcpy(out, h.magic, 4);
    put_u32le(out + offsetof(SlotHeader, version), h.version);
    put_u32le(out + offsetof(SlotHeader, rom_hash), h.rom_hash);
    put_u32le(out + offsetof(SlotHeader, rom_size), h.rom_size);
    put_u32le(out + offsetof(SlotHeader, context_size), h.context_size);
    put_u32le(out + offsetof(SlotHeader, ppu_size), h.ppu_size);
    put_u32le(out + offsetof(SlotHeader, audio_size), h.audio_size);
    put_u32le(out + offsetof(SlotHeader, ram_size), h.ram_size);
    put_u32le(out + offsetof(SlotHeader, payload_size), h.payload_size);
    put_u32le(out + offsetof(SlotHeader, payload_hash), h.payload_hash);
    put_u64le(out + offsetof(SlotHeader, saved_at), uint64_t(h.saved_at));
}

SlotHeader snapshot_decode_header(const uint8_t in[SNAPSHOT_HEADER_SIZE]) {
    SlotHeader h{};
    std::memcpy(h.magic, in, 4);
    h.version = get_u32le(in + offsetof(SlotHeader, version));
    h.rom_hash = get_u32le(in + offsetof(SlotHeader, rom_hash));
    h.rom_size = get_u32le(in + offsetof(SlotHeader, rom_size));
    h.context_size = get_u32le(in + offsetof(SlotHeader, context_size));
    h.ppu_size = get_u32le(in + offsetof(SlotHeader, ppu_size));
    h.audio_size = get_u32le(in + offsetof(SlotHeader, audio_size));
    h.ram_size = get_u32le(in + offsetof(SlotHeader, ram_size));
    h.payload_size = get_u32le(in + offsetof(SlotHeader, payload_size));
    h.payload_hash = get_u32le(in + offsetof(SlotHeader, payload_hash));
    h.saved_at = int64_t(get_u64le(in + offsetof(SlotHeader, saved_at)));
    return h;
}

void snapshot_put_context_block(const GBContext* c, uint8_t out[SNAPSHOT_CONTEXT_BLOCK_SIZE]) {
    std::memset(out, 0, SNAPSHOT_CONTEXT_BLOCK_SIZE);
    put_bytes(out + CB_REGISTERS, register_bytes(c));
    put_u16le(out + CB_SP, c->sp);
    put_u16le(out + CB_PC, c->pc);
    put_bytes(out + CB_FLAGS, flag_bytes(c));
    out[CB_REPEAT_FETCH] = c->repeat_fetch;
    put_u32le(out + CB_SPEED_SWITCH, uint32_t(c->speed_switch_cycles));
    out[CB_OAM_DMA] = c->oam_dma_active;
    out[CB_OAM_DMA + 1] = c->oam_dma_source_page;
    out[CB_OAM_DMA + 2] = c->oam_dma_index;
    out[CB_TIMER_RELOAD] = c->timer_reload;
    put_u16le(out + CB_OAM_DMA_CYCLES, c->oam_dma_cycles_left);
    put_u16le(out + CB_ROM_BANK, c->rom_bank);
    put_bytes(out + CB_BANKING, banking_bytes(c));
    out[CB_RTC_REGISTER] = c->rtc_register;
    put_u32le(out + CB_CYCLES, c->cycles);
    put_u32le(out + CB_FRAME_CYCLES, c->frame_cycles);
    put_u32le(out + CB_PPU_CYCLES, c->ppu_cycles);
    out[CB_FRAME_DONE] = c->frame_done;
    put_u16le(out + CB_DIV, c->div_counter);
    put_bytes(out + CB_RTC_LIVE, clock_bytes(c));  // live five, then the latched five
    out[CB_RTC_LATCH_STATE] = c->rtc_latch_state;
    put_u16le(out + CB_SERIAL_LEFT, uint16_t(gb_serial_cycles_left(c)));
    out[CB_OAM_DMA_START] = c->oam_dma_start_delay;
    out[CB_OAM_DMA_START + 1] = c->oam_dma_next_page;
    out[CB_CONSOLE] = c->console;
    put_u64le(out + CB_RTC_ACCUMULATOR, c->rtc_cycle_accumulator);
    out[CB_RTC_RUNNING] = c->rtc_running;
    out[CB_SPARE_STATE] = c->spare_state;
}

void snapshot_get_context_block(GBContext* c, const uint8_t in[SNAPSHOT_CONTEXT_BLOCK_SIZE]) {
    get_bytes(in + CB_REGISTERS, register_bytes(c));
    c->sp = get_u16le(in + CB_SP);
    c->pc = get_u16le(in + CB_PC);
    get_bytes(in + CB_FLAGS, flag_bytes(c));
    c->repeat_fetch = in[CB_REPEAT_FETCH];
    c->speed_switch_cycles = int32_t(get_u32le(in + CB_SPEED_SWITCH));
    c->oam_dma_active = in[CB_OAM_DMA];
    c->oam_dma_source_page = in[CB_OAM_DMA + 1];
    c->oam_dma_index = in[CB_OAM_DMA + 2];
    c->timer_reload = in[CB_TIMER_RELOAD];
    c->oam_dma_cycles_left = get_u16le(in + CB_OAM_DMA_CYCLES);
    c->rom_bank = get_u16le(in + CB_ROM_BANK);
    get_bytes(in + CB_BANKING, banking_bytes(c));
    c->rtc_register = in[CB_RTC_REGISTER];
    c->cycles = get_u32le(in + CB_CYCLES);
    c->frame_cycles = get_u32le(in + CB_FRAME_CYCLES);
    c->ppu_cycles = get_u32le(in + CB_PPU_CYCLES);
    c->frame_done = in[CB_FRAME_DONE];
    c->div_counter = get_u16le(in + CB_DIV);
    get_bytes(in + CB_RTC_LIVE, clock_bytes(c));
    c->rtc_latch_state = in[CB_RTC_LATCH_STATE];
    const uint16_t serial_left = get_u16le(in + CB_SERIAL_LEFT);
    c->serial_active = serial_left != 0;
    c->serial_end = c->cycles + serial_left;
    c->oam_dma_start_delay = in[CB_OAM_DMA_START];
    c->oam_dma_next_page = in[CB_OAM_DMA_START + 1];
    c->console = in[CB_CONSOLE] == GB_CONSOLE_ADVANCE ? GB_CONSOLE_ADVANCE : GB_CONSOLE_COLOUR;
    c->rtc_cycle_accumulator = get_u64le(in + CB_RTC_ACCUMULATOR);
    c->rtc_running = in[CB_RTC_RUNNING];
    c->spare_state = in[CB_SPARE_STATE];
}

SlotHeader snapshot_expected_header(const GBContext* ctx) {
    SlotHeader h{};
    std::memcpy(h.magic, SNAPSHOT_MAGIC, 4);
    h.version = SNAPSHOT_VERSION;
    h.rom_hash = snapshot_fnv1a(ctx->rom, size_t(ctx->rom_size));
    h.rom_size = uint32_t(ctx->rom_size);
    h.context_size = SNAPSHOT_CONTEXT_SIZE_GUARD;
    h.ppu_size = SNAPSHOT_PPU_SIZE;
    h.audio_size = uint32_t(gb_audio_snapshot_size());
    h.ram_size = uint32_t(ctx->eram_size);
    h.payload_size = uint32_t(snapshot_payload_size(ctx->eram_size, gb_audio_snapshot_size()));
    return h;
}

size_t snapshot_state_size(const GBContext* ctx) {
    return snapshot_payload_size(ctx->eram_size, gb_audio_snapshot_size()) - SNAPSHOT_PREVIEW_SIZE;
}

bool snapshot_write_state(const GBContext* ctx, uint8_t* payload) {
    if (!snapshot_context_usable(ctx)) return false;
    const uint64_t ram = ctx->eram_size;
    snapshot_put_context_block(ctx, payload);
    std::memcpy(payload + SNAPSHOT_WRAM_OFFSET, ctx->wram, GB_WRAM_SIZE);
    std::memcpy(payload + SNAPSHOT_VRAM_OFFSET, ctx->vram, GB_VRAM_SIZE);
    std::memcpy(payload + SNAPSHOT_OAM_OFFSET, ctx->oam, GB_OAM_SIZE);
    std::memcpy(payload + SNAPSHOT_HRAM_OFFSET, ctx->hram, GB_HRAM_SIZE);
    std::memcpy(payload + SNAPSHOT_IO_OFFSET, ctx->io, GB_IO_SIZE);
    if (ram) std::memcpy(payload + SNAPSHOT_ERAM_OFFSET, ctx->eram, size_t(ram));
    std::memcpy(payload + ppu_offset(ram), ctx->ppu, SNAPSHOT_PPU_SIZE);
    return gb_audio_snapshot_write(ctx->audio, payload + audio_offset(ram), gb_audio_snapshot_size());
}

void snapshot_apply_state(GBContext* ctx, const uint8_t* state) {
    SlotHeader h{};
    h.ram_size = uint32_t(ctx->eram_size);
    h.audio_size = uint32_t(gb_audio_snapshot_size());
    snapshot_apply(ctx, h, state);
}

bool snapshot_build(const GBContext* ctx, int64_t saved_at, std::vector<uint8_t>& file) {
    file.clear();
    // Sizes the header cannot express make the machine unsaveable.
    if (!snapshot_context_usable(ctx) || ctx->rom_size > UINT32_MAX || ctx->eram_size > UINT32_MAX / 2) return false;
    SlotHeader header = snapshot_expected_header(ctx);
    file.assign(SNAPSHOT_HEADER_SIZE + header.payload_size, 0);
    uint8_t* payload = file.data() + SNAPSHOT_HEADER_SIZE;
    if (!snapshot_write_state(ctx, payload)) {
        file.clear();
        file.shrink_to_fit();
        return false;
    }
    std::memcpy(payload + snapshot_state_size(ctx), ctx->ppu->framebuffer, SNAPSHOT_PREVIEW_SIZE);

    header.payload_hash = snapshot_fnv1a(payload, header.payload_size);
    header.saved_at = saved_at;
    snapshot_encode_header(header, file.data());
    return true;
}

SnapshotError snapshot_check_header(const GBContext* ctx, const SlotHeader& h) {
    if (!snapshot_context_usable(ctx)) return SnapshotError::not_usable;
    if (std::memcmp(h.magic, SNAPSHOT_MAGIC, 4) != 0) return SnapshotError::magic;
    if (h.version != SNAPSHOT_VERSION && h.version != SNAPSHOT_PREVIOUS_VERSION) return SnapshotError::version;
    if (h.rom_size != ctx->rom_size || h.rom_hash != snapshot_fnv1a(ctx->rom, size_t(ctx->rom_size)))
        return SnapshotError::other_rom;
    if (h.context_size != SNAPSHOT_CONTEXT_SIZE_GUARD || h.ppu_size != SNAPSHOT_PPU_SIZE)
        return SnapshotError::record_sizes;
    if (h.audio_size != gb_audio_snapshot_size()) return SnapshotError::audio_size;
    if (h.ram_size != ctx->eram_size) return SnapshotError::ram_size;
    // Both sizes were just matched to the machine's, so this cannot overflow.
    if (h.payload_size != snapshot_payload_size(h.ram_size, h.audio_size)) return SnapshotError::payload_size;
    return SnapshotError::none;
}

SnapshotError snapshot_check_payload(const GBContext* ctx, const SlotHeader& h, const uint8_t* payload,
                                     size_t size) {
    if (size != h.payload_size || size < SNAPSHOT_CONTEXT_BLOCK_SIZE) return SnapshotError::payload_size;
    if (snapshot_fnv1a(payload, size) != h.payload_hash) return SnapshotError::payload_hash;
    // The hash only finds accidents. Fields the memory map uses as buffer
    // indices without a bound are checked here, so a crafted file cannot make
    // the machine address outside its buffers; the cartridge type must be the
    // loaded ROM's, whose bank controller the RAM size was chosen for.
    const uint8_t* banking = payload + CB_BANKING;
    const uint8_t wram_bank = banking[1], vram_bank = banking[2], cart_type = banking[3];
    if (wram_bank > 7 || vram_bank > 1 || cart_type != ctx->cart_type) return SnapshotError::machine_state;
    if (payload[CB_OAM_DMA + 2] > GB_OAM_SIZE) return SnapshotError::machine_state;
    if (payload[CB_OAM_DMA_START] > MAX_OAM_DMA_START_DELAY) return SnapshotError::machine_state;
    // Counters the machine works off in loops: a picture unit far behind the
    // CPU, or clock cycles worth many seconds, would stall the next frame for
    // minutes; a speed-switch pause longer than the hardware's would freeze
    // the game. A machine between frames has none of these.
    if (get_u32le(payload + CB_CYCLES) - get_u32le(payload + CB_PPU_CYCLES) > MAX_PPU_LAG_CYCLES)
        return SnapshotError::machine_state;
    if (get_u64le(payload + CB_RTC_ACCUMULATOR) >= GB_CPU_HZ) return SnapshotError::machine_state;
    const int32_t speed_switch = int32_t(get_u32le(payload + CB_SPEED_SWITCH));
    if (speed_switch < 0 || speed_switch > MAX_SPEED_SWITCH_CYCLES) return SnapshotError::machine_state;
    return SnapshotError::none;
}

void snapshot_apply(GBContext* ctx, const SlotHeader& h, const uint8_t* payload) {
    const uint64_t ram = h.ram_size;
    snapshot_get_context_block(ctx, payload);
    std::memcpy(ctx->wram, payload + SNAPSHOT_WRAM_OFFSET, GB_WRAM_SIZE);
    std::memcpy(ctx->vram, payload + SNAPSHOT_VRAM_OFFSET, GB_VRAM_SIZE);
    std::memcpy(ctx->oam, payload + SNAPSHOT_OAM_OFFSET, GB_OAM_SIZE);
    std::memcpy(ctx->hram, payload + SNAPSHOT_HRAM_OFFSET, GB_HRAM_SIZE);
    std::memcpy(ctx->io, payload + SNAPSHOT_IO_OFFSET, GB_IO_SIZE);
    if (ram) std::memcpy(ctx->eram, payload + SNAPSHOT_ERAM_OFFSET, size_t(ram));
    std::memcpy(static_cast<void*>(ctx->ppu), payload + ppu_offset(ram), SNAPSHOT_PPU_SIZE);
    gb_audio_snapshot_read(ctx->audio, payload + audio_offset(ram), h.audio_size);
    // A transfer goes on only as SC shows it; a file without its progress
    // starts it over.
    gb_serial_resume(ctx, gb_serial_cycles_left(ctx));
    ctx->crashed = 0;
    // The derived device bookkeeping belongs to the replaced state.
    ctx->audio_cycles = ctx->cycles;
    ctx->timer_cycles = ctx->cycles;
    ctx->event_countdown = 0;
}

const uint8_t* snapshot_preview_pixels(const std::vector<uint8_t>& payload) {
    if (payload.size() < SNAPSHOT_FIXED_PAYLOAD) return nullptr;
    return payload.data() + payload.size() - SNAPSHOT_PREVIEW_SIZE;
}
