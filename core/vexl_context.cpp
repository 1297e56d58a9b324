// The machine context's life: creation, power-on reset, ROM loading with the
// cartridge header, battery RAM and clock persistence, destruction.
#include "audio/audio.h"
#include "core/utf8_file.h"
#include "core/cartridge.h"
#include "core/ppu.h"
#include "core/vexl.h"
#include "core/vexl_internal.h"

#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

bool is_battery_backed(uint8_t type) {
    switch (type) {
    case 0x03: case 0x06: case 0x09: case 0x0D: case 0x0F: case 0x10:
    case 0x13: case 0x1B: case 0x1E: case 0x22: case 0xFF:
        return true;
    default:
        return false;
    }
}

bool has_clock(const GBContext* ctx) {
    return ctx->rom_size > 0x147 && (ctx->rom[0x147] == 0x0F || ctx->rom[0x147] == 0x10);
}

uint64_t cartridge_ram_size(uint8_t type, uint8_t size_code) {
    if (type == 0x05 || type == 0x06) return 512;
    static const uint64_t SIZES[6] = {0, 2048, 8192, 32768, 131072, 65536};
    return size_code <= 5 ? SIZES[size_code] : 0;
}

constexpr size_t RTC_RECORD_SIZE = 48;

// The divider as the start-up code hands over to the cartridge, in CPU
// cycles: a colour cartridge's path, and the longer path of a monochrome
// one, on the later CPU revisions (A to E) that nearly every console has;
// the first revision's start-up code hands a monochrome cartridge over
// 524 cycles later.
constexpr uint16_t COLOUR_START_DIV = 0x1E9C;
constexpr uint16_t COMPATIBILITY_START_DIV = 0x2674;
constexpr uint16_t FIRST_REVISION_COMPATIBILITY_START_DIV = 0x2880;
// How far into the first line of VBlank (LY 144) the picture unit is as the
// start-up code hands a colour cartridge over: it turned the display on at a
// fixed point of its path, so the picture unit's phase against the CPU (and
// the divider) is the same at every power-on. A colour game that seeds its
// random numbers from DIV read at a fixed line sees that phase.
constexpr uint32_t COLOUR_START_DOTS = 156;

void put_u32le(uint8_t* p, uint32_t v) { for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i)); }
void put_i64le(uint8_t* p, int64_t v) { for (int i = 0; i < 8; ++i) p[i] = uint8_t(uint64_t(v) >> (8 * i)); }
int64_t get_i64le(const uint8_t* p) {
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v |= uint64_t(p[i]) << (8 * i);
    return int64_t(v);
}

uint8_t* clock_byte(GBContext* ctx, int i) {
    uint8_t* fields[10] = {&ctx->rtc_seconds, &ctx->rtc_minutes, &ctx->rtc_hours, &ctx->rtc_day_low,
                           &ctx->rtc_day_high, &ctx->rtc_latched_seconds, &ctx->rtc_latched_minutes,
                           &ctx->rtc_latched_hours, &ctx->rtc_latched_day_low, &ctx->rtc_latched_day_high};
    return fields[i];
}

void load_battery_state(GBContext* ctx) {
    if (!ctx->callbacks.load_battery_ram) return;
    char name[17];
    gb_game_name(ctx, name);
    if (ctx->callbacks.load_battery_ram(ctx, name, ctx->eram, ctx->eram_size))
        std::printf("[VEXL] Loaded battery RAM for '%s'\n", name);

    if (!has_clock(ctx) || !ctx->callbacks.load_rtc) return;
    uint8_t record[RTC_RECORD_SIZE] = {};
    if (!ctx->callbacks.load_rtc(ctx, name, record, RTC_RECORD_SIZE)) return;
    for (int i = 0; i < 10; ++i) *clock_byte(ctx, i) = record[i * 4];
    int64_t saved = get_i64le(record + 40);
    int64_t now = int64_t(std::time(nullptr));
    // The difference of two 64-bit times needs 64 unsigned bits: a damaged
    // record can hold any save time.
    if (saved != 0 && saved < now && !(ctx->rtc_day_high & 0x40))
        gb_rtc_advance_seconds(ctx, uint64_t(now) - uint64_t(saved));
    std::printf("[VEXL] Loaded RTC state for '%s'\n", name);
}

} // namespace

void gb_game_name(const GBContext* ctx, char out[17]) {
    std::memset(out, 0, 17);
    if (ctx->rom && ctx->rom_size >= 0x144)
        for (int i = 0; i < 16; ++i) {
            uint8_t byte = ctx->rom[0x134 + i];
            out[i] = (byte >= 0x20 && byte <= 0x7E) ? char(byte) : '\0';
        }
    if (out[0] == '\0') std::strcpy(out, "UNKNOWN_GAME");
}

void gb_rtc_advance_seconds(GBContext* ctx, uint64_t seconds) {
    uint64_t s = ctx->rtc_seconds + seconds;
    ctx->rtc_seconds = uint8_t(s % 60);
    uint64_t m = s / 60 + ctx->rtc_minutes;
    ctx->rtc_minutes = uint8_t(m % 60);
    uint64_t h = m / 60 + ctx->rtc_hours;
    ctx->rtc_hours = uint8_t(h % 24);
    uint64_t days = h / 24 + (uint64_t(ctx->rtc_day_high & 1) << 8 | ctx->rtc_day_low);
    if (days >= 512) {
        ctx->rtc_day_high |= 0x80;
        days %= 512;
    }
    ctx->rtc_day_low = uint8_t(days);
    ctx->rtc_day_high = uint8_t((ctx->rtc_day_high & 0xFE) | (days >> 8));
}

namespace {

// The start-up program leaves the header's logo in VRAM bank 0 as tiles
// 1-24 and the registered mark as tile 0x19 (it clears only the maps and
// bank 1 when it fades out); programs may show them as objects. Each header
// bit becomes a 2x2 block: a nibble is two rows of eight pixels, in the low
// bit plane only.
void load_boot_logo_tiles(GBContext* ctx) {
    if (!ctx->vram || ctx->rom_size < 0x134) return;
    static const uint8_t REGISTERED_MARK[8] = {0x3C, 0x42, 0xB9, 0xA5, 0xB9, 0xA5, 0x42, 0x3C};
    uint8_t* out = ctx->vram + 0x10;
    for (uint32_t i = 0x104; i < 0x134; ++i) {
        for (int half = 0; half < 2; ++half) {
            const unsigned nibble = (ctx->rom[i] >> (half ? 0 : 4)) & 0xF;
            unsigned row = 0;
            for (int b = 3; b >= 0; --b) row = row << 2 | (((nibble >> b) & 1) ? 3u : 0u);
            out[0] = out[2] = uint8_t(row);
            out += 4;
        }
    }
    for (uint8_t line : REGISTERED_MARK) {
        out[0] = line;
        out += 2;
    }
}

// Header byte 0x143 bit 7 marks a cartridge made for the colour console; the
// start-up code runs any other in the monochrome compatibility mode.
void start_console_mode(GBContext* ctx) {
    if (ctx->ppu) ppu_set_console_mode(ctx->ppu, ctx->rom_size <= 0x143 || (ctx->rom[0x143] & 0x80));
    load_boot_logo_tiles(ctx);
}

}  // namespace

GBContext* gb_context_create(const void* /*config*/) {
    auto* ctx = static_cast<GBContext*>(std::calloc(1, sizeof(GBContext)));
    if (!ctx) return nullptr;
    ctx->wram = static_cast<uint8_t*>(std::calloc(1, GB_WRAM_SIZE));
    ctx->vram = static_cast<uint8_t*>(std::calloc(1, GB_VRAM_SIZE));
    ctx->oam = static_cast<uint8_t*>(std::calloc(1, GB_OAM_SIZE));
    ctx->hram = static_cast<uint8_t*>(std::calloc(1, GB_HRAM_SIZE));
    ctx->io = static_cast<uint8_t*>(std::calloc(1, GB_IO_SIZE));
    ctx->ppu = static_cast<GBPPU*>(std::calloc(1, sizeof(GBPPU)));
    // Without a picture unit no frame would ever complete and the frame loop
    // would spin forever, so a context is only made whole.
    if (!ctx->wram || !ctx->vram || !ctx->oam || !ctx->hram || !ctx->io || !ctx->ppu) {
        gb_context_destroy(ctx);
        return nullptr;
    }
    ppu_init(ctx->ppu);
    ctx->audio = gb_audio_create();
    ctx->idle = gb_idle_cache_create();  // without it loops are simply not skipped
    gb_context_reset(ctx, true);

    if (vexl_trace_filename) {
        ctx->trace_file = utf8_fopen(vexl_trace_filename, "w");
        if (ctx->trace_file) {
            ctx->trace_active = 1;
            std::fprintf(stderr, "[VEXL] Tracing entry points to %s\n", vexl_trace_filename);
        }
    }
    return ctx;
}

void gb_context_reset(GBContext* ctx, bool power_on) {
    ctx->oam_dma_active = 0;
    ctx->oam_dma_source_page = 0;
    ctx->oam_dma_index = 0;
    ctx->oam_dma_cycles_left = 0;
    ctx->oam_dma_start_delay = 0;
    ctx->oam_dma_next_page = 0;
    ctx->repeat_fetch = 0;
    ctx->ime = 0;
    ctx->ime_pending = 0;
    ctx->halted = 0;
    ctx->yield_requested = 0;
    ctx->crashed = 0;
    ctx->timer_reload = TIMER_STEADY;
    ctx->timer_cycles = ctx->audio_cycles = ctx->cycles;
    ctx->serial_active = 0;
    if (ctx->audio) gb_audio_reset(ctx->audio);

    ctx->rtc_register = 0;
    for (int i = 0; i < 10; ++i) *clock_byte(ctx, i) = 0;
    ctx->rtc_latch_state = 0;
    ctx->rtc_cycle_accumulator = 0;
    ctx->rtc_running = 1;

    ctx->ram_enabled = 0;
    ctx->mbc1_mode = 0;
    ctx->mbc1_high_bits = 0;
    ctx->rtc_mapped = 0;
    if (!power_on) return;

    // The start-up code's registers as it jumps to the cartridge. A colour
    // cartridge finds the colour console's own values; a monochrome one, run
    // in the compatibility mode, finds what that longer path leaves behind:
    // B the title's checksum for the maker's own games (the palette lookup),
    // HL where that lookup ended. The Advance's code ends with an INC B.
    const bool advance = ctx->console == GB_CONSOLE_ADVANCE;
    const bool compatibility = ctx->ppu && !ctx->ppu->cgb_mode;
    uint8_t b = 0x00;
    if (compatibility && ctx->rom_size > 0x14B) {
        const uint8_t* rom = ctx->rom;
        const bool makers_own = rom[0x14B] == 0x01 || (rom[0x14B] == 0x33 && rom[0x144] == '0' && rom[0x145] == '1');
        if (makers_own)
            for (int i = 0x134; i <= 0x143; ++i) b = uint8_t(b + rom[i]);
    }
    const bool palette_found = compatibility && (b == 0x43 || b == 0x58);
    ctx->a = 0x11;
    ctx->b = advance ? uint8_t(b + 1) : b;
    ctx->flag_z = advance ? ctx->b == 0 : 1;
    ctx->flag_n = ctx->flag_c = 0;
    ctx->flag_h = advance && (b & 0x0F) == 0x0F;
    ctx->f = gb_flags(ctx);
    ctx->c = 0x00;
    ctx->d = compatibility ? 0x00 : 0xFF;
    ctx->e = compatibility ? 0x08 : 0x56;
    ctx->h = compatibility ? (palette_found ? 0x99 : 0x00) : 0x00;
    ctx->l = compatibility ? (palette_found ? 0x1A : 0x7C) : 0x0D;
    ctx->sp = 0xFFFE;
    ctx->pc = 0x0100;
    ctx->rom_bank = 1;
    ctx->wram_bank = 1;
    if (!compatibility) ctx->div_counter = COLOUR_START_DIV;
    else if (ctx->revision == GB_REVISION_FIRST) ctx->div_counter = FIRST_REVISION_COMPATIBILITY_START_DIV;
    else ctx->div_counter = COMPATIBILITY_START_DIV;
    if (ctx->audio) gb_audio_align_to_div(ctx->audio, ctx->div_counter, false);
    if (ctx->ppu) ctx->ppu->dots = compatibility ? 0 : COLOUR_START_DOTS;

    static const struct { uint8_t index, value; } IO_SEED[] = {
        {0x04, 0x00}, {0x05, 0x00}, {0x06, 0x00}, {0x07, 0x00}, {0x10, 0x80}, {0x11, 0xBF}, {0x12, 0xF3},
        {0x14, 0xBF}, {0x16, 0x3F}, {0x17, 0x00}, {0x19, 0xBF}, {0x1A, 0x7F}, {0x1B, 0xFF}, {0x1C, 0x9F},
        {0x1E, 0xBF}, {0x20, 0xFF}, {0x21, 0x00}, {0x22, 0x00}, {0x23, 0xBF}, {0x24, 0x77}, {0x25, 0xF3},
        {0x26, 0xF1}, {0x40, 0x91}, {0x42, 0x00}, {0x43, 0x00}, {0x45, 0x00}, {0x47, 0xFC}, {0x48, 0x00},
        {0x49, 0x00}, {0x4A, 0x00}, {0x4B, 0x00}, {0x0F, 0x01},
    };
    for (auto seed : IO_SEED) ctx->io[seed.index] = seed.value;
    ctx->io[GB_IE_INDEX] = 0x00;
    // The compatibility path leaves neither the buttons nor the directions
    // selected.
    if (compatibility) ctx->io[IO_P1] = 0x30;
}

bool gb_context_load_rom(GBContext* ctx, const uint8_t* data, size_t size) {
    const bool first_cartridge = ctx->rom == nullptr;
    std::free(ctx->rom);
    ctx->rom_size = 0;
    ctx->rom = static_cast<uint8_t*>(std::malloc(size ? size : 1));
    if (!ctx->rom) return false;
    if (size) std::memcpy(ctx->rom, data, size);
    ctx->rom_size = size;
    start_console_mode(ctx);
    // A cartridge in the slot as the power comes on: the start-up code has
    // read its header.
    if (first_cartridge) gb_context_reset(ctx, true);
    if (size <= 0x149) return true;

    ctx->cart_type = ctx->rom[0x147];
    ctx->mbc1_multicart = gb_cartridge_is_mbc1_multicart(ctx->rom, ctx->rom_size, ctx->cart_type);
    uint64_t ram_size = cartridge_ram_size(ctx->cart_type, ctx->rom[0x149]);
    std::free(ctx->eram);
    ctx->eram = nullptr;
    ctx->eram_size = 0;
    if (ram_size == 0) return true;

    ctx->eram = static_cast<uint8_t*>(std::calloc(1, ram_size));
    if (!ctx->eram) return true;
    ctx->eram_size = ram_size;
    std::printf("[VEXL] Allocated %zu bytes for External RAM\n", size_t(ram_size));
    if (is_battery_backed(ctx->cart_type)) load_battery_state(ctx);
    return true;
}

bool gb_context_save_ram(GBContext* ctx) {
    if (!ctx || !ctx->eram || ctx->eram_size == 0 || !ctx->callbacks.save_battery_ram) return false;
    char name[17];
    gb_game_name(ctx, name);
    bool saved = ctx->callbacks.save_battery_ram(ctx, name, ctx->eram, ctx->eram_size);
    std::printf(saved ? "[VEXL] Saved battery RAM for '%s'\n" : "[VEXL] Failed to save battery RAM for '%s'\n", name);

    if (has_clock(ctx) && ctx->callbacks.save_rtc) {
        gb_sync_timer(ctx);  // the clock counts with the divider
        uint8_t record[RTC_RECORD_SIZE] = {};
        for (int i = 0; i < 10; ++i) put_u32le(record + i * 4, *clock_byte(ctx, i));
        put_i64le(record + 40, int64_t(std::time(nullptr)));
        bool clock_saved = ctx->callbacks.save_rtc(ctx, name, record, RTC_RECORD_SIZE);
        std::printf(clock_saved ? "[VEXL] Saved RTC state for '%s'\n" : "[VEXL] Failed to save RTC state for '%s'\n",
                    name);
    }
    return saved;
}

bool gb_context_power_cycle(GBContext* ctx) {
    if (!ctx || !ctx->rom || !ctx->wram || !ctx->ppu) return false;
    if (ctx->eram && ctx->callbacks.save_battery_ram) gb_context_save_ram(ctx);

    // What survives the power switch: the cartridge (ROM, battery RAM and its
    // running clock), the buffers themselves and the front end's wiring.
    // Every other field starts as gb_context_create left it.
    GBContext kept{};
    kept.rom = ctx->rom;
    kept.rom_size = ctx->rom_size;
    kept.cart_type = ctx->cart_type;
    kept.mbc1_multicart = ctx->mbc1_multicart;
    kept.eram = ctx->eram;
    kept.eram_size = ctx->eram_size;
    kept.wram = ctx->wram;
    kept.vram = ctx->vram;
    kept.oam = ctx->oam;
    kept.hram = ctx->hram;
    kept.io = ctx->io;
    kept.ppu = ctx->ppu;
    kept.audio = ctx->audio;
    kept.callbacks = ctx->callbacks;
    kept.trace_file = ctx->trace_file;
    kept.trace_active = ctx->trace_active;
    kept.console = ctx->console;
    kept.revision = ctx->revision;
    uint8_t clock[10];
    gb_sync_timer(ctx);  // the clock counts with the divider
    for (int i = 0; i < 10; ++i) clock[i] = *clock_byte(ctx, i);
    const uint64_t clock_accumulator = ctx->rtc_cycle_accumulator;
    *ctx = kept;

    std::memset(ctx->wram, 0, GB_WRAM_SIZE);
    std::memset(ctx->vram, 0, GB_VRAM_SIZE);
    std::memset(ctx->oam, 0, GB_OAM_SIZE);
    std::memset(ctx->hram, 0, GB_HRAM_SIZE);
    std::memset(ctx->io, 0, GB_IO_SIZE);
    ppu_init(ctx->ppu);
    start_console_mode(ctx);
    gb_context_reset(ctx, true);
    for (int i = 0; i < 10; ++i) *clock_byte(ctx, i) = clock[i];
    ctx->rtc_cycle_accumulator = clock_accumulator;
    return true;
}

void gb_context_destroy(GBContext* ctx) {
    if (!ctx) return;
    if (ctx->eram && ctx->callbacks.save_battery_ram) gb_context_save_ram(ctx);
    if (ctx->trace_file) std::fclose(ctx->trace_file);
    std::free(ctx->wram);
    std::free(ctx->vram);
    std::free(ctx->oam);
    std::free(ctx->hram);
    std::free(ctx->io);
    std::free(ctx->eram);
    std::free(ctx->ppu);
    if (ctx->audio) gb_audio_destroy(ctx->audio);
    gb_idle_cache_destroy(ctx->idle);
    std::free(ctx->rom);
    std::free(ctx);
}

void gb_set_platform_callbacks(GBContext* ctx, const GBPlatformCallbacks* table) {
    if (ctx && table) ctx->callbacks = *table;
}

void gb_audio_callback(GBContext* ctx, int16_t left, int16_t right) {
    if (ctx && ctx->callbacks.audio_sample) ctx->callbacks.audio_sample(ctx, left, right);
}
