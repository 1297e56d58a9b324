// The sound chip's life and its register interface: creation, power-on
// values, the NR10-NR52 and wave RAM accesses with their side effects, the
// channel triggers and the raw snapshot image. Time advances in audio_step.cpp.
#include "audio/audio.h"

#include <bit>
#include <cstdlib>
#include <cstring>

#include "core/vexl.h"

// The record's memory image is the little-endian snapshot block.
static_assert(std::endian::native == std::endian::little, "GBAudio snapshots assume a little-endian host");

namespace {

constexpr uint8_t NO_REGISTER = 0xFF;

// Where each address of 0xFF10-0xFF2F is stored in the record and which bits
// read back as 1 (unused and write-only bits). Unused addresses read 0xFF.
struct RegisterSlot {
    uint8_t offset;
    uint8_t read_mask;
};

constexpr RegisterSlot REGISTER_SLOTS[0x20] = {
    {offsetof(GBAudio, nr10), 0x80}, {offsetof(GBAudio, nr11), 0x3F},
    {offsetof(GBAudio, nr12), 0x00}, {offsetof(GBAudio, nr13), 0xFF},
    {offsetof(GBAudio, nr14), 0xBF}, {NO_REGISTER, 0xFF},
    {offsetof(GBAudio, nr21), 0x3F}, {offsetof(GBAudio, nr22), 0x00},
    {offsetof(GBAudio, nr23), 0xFF}, {offsetof(GBAudio, nr24), 0xBF},
    {offsetof(GBAudio, nr30), 0x7F}, {offsetof(GBAudio, nr31), 0xFF},
    {offsetof(GBAudio, nr32), 0x9F}, {offsetof(GBAudio, nr33), 0xFF},
    {offsetof(GBAudio, nr34), 0xBF}, {NO_REGISTER, 0xFF},
    {offsetof(GBAudio, nr41), 0xFF}, {offsetof(GBAudio, nr42), 0x00},
    {offsetof(GBAudio, nr43), 0x00}, {offsetof(GBAudio, nr44), 0xBF},
    {offsetof(GBAudio, nr50), 0x00}, {offsetof(GBAudio, nr51), 0x00},
    {NO_REGISTER, 0xFF},  // NR52 is composed from the channel flags
    {NO_REGISTER, 0xFF}, {NO_REGISTER, 0xFF}, {NO_REGISTER, 0xFF},
    {NO_REGISTER, 0xFF}, {NO_REGISTER, 0xFF}, {NO_REGISTER, 0xFF},
    {NO_REGISTER, 0xFF}, {NO_REGISTER, 0xFF}, {NO_REGISTER, 0xFF},
};

constexpr uint16_t NR52_ADDRESS = 0xFF26;
constexpr uint16_t WAVE_RAM_START = 0xFF30;

uint8_t* register_byte(GBAudio* audio, uint16_t address) {
    return reinterpret_cast<uint8_t*>(audio) + REGISTER_SLOTS[address - 0xFF10].offset;
}

const uint8_t* register_byte(const GBAudio* audio, uint16_t address) {
    return reinterpret_cast<const uint8_t*>(audio) + REGISTER_SLOTS[address - 0xFF10].offset;
}

// Volume and step period from an NRx2 value; a period of 0 counts as 8.
void start_envelope(uint8_t nrx2, int32_t* volume, int32_t* timer) {
    *volume = nrx2 >> 4;
    *timer = (nrx2 & 7) ? (nrx2 & 7) : 8;
}

// A channel's DAC is on while NRx2's volume and direction bits are not all 0
// (channel 3: while NR30 bit 7 is set). A channel whose DAC is off is off.
bool dac_on(uint8_t nrx2) { return (nrx2 & 0xF8) != 0; }

// The length counter's side of an NRx4 write. The frame sequencer clocks the
// counters on its even steps; in the half period after one of those (its next
// step clocks none) the counter gets an extra clock when its enable bit goes
// from 0 to 1, and a trigger that reloads an empty counter while it is enabled
// loads one less than the full length. A counter at 0 is stopped and is not
// clocked. Returns false when the extra clock ran the counter out without a
// trigger: the channel stops.
bool write_length_control(const GBAudio* a, uint8_t nrx4, uint8_t* length_enable, int32_t* length,
                          int32_t full_length) {
    const bool next_step_skips_length = (a->frame_seq_step & 1) == 0;
    const bool enabling = !*length_enable && (nrx4 & 0x40);
    *length_enable = (nrx4 >> 6) & 1;
    bool keeps_running = true;
    if (next_step_skips_length && enabling && *length > 0 && --*length == 0) keeps_running = (nrx4 & 0x80) != 0;
    if ((nrx4 & 0x80) && *length == 0) *length = full_length - (next_step_skips_length && *length_enable ? 1 : 0);
    return keeps_running;
}

void trigger_channel1(GBAudio* a) {
    a->ch1_enabled = dac_on(a->nr12);
    a->ch1_freq_timer = 0;
    start_envelope(a->nr12, &a->ch1_volume, &a->ch1_envelope_timer);
    a->ch1_sweep_shadow = uint16_t((a->nr14 & 7) << 8 | a->nr13);
    a->ch1_sweep_negated = 0;
    const uint8_t period = (a->nr10 >> 4) & 7;
    const uint8_t shift = a->nr10 & 7;
    a->ch1_sweep_timer = period ? period : 8;
    a->ch1_sweep_enabled = period != 0 || shift != 0;
    // With a shift the unit checks its first step at once: a target past the
    // 11-bit range silences the channel before it makes a sound.
    if (shift != 0 && gb_audio_sweep_calculate(a, a->ch1_sweep_shadow) > 2047) a->ch1_enabled = 0;
}

void trigger_channel2(GBAudio* a) {
    a->ch2_enabled = dac_on(a->nr22);
    a->ch2_freq_timer = 0;
    start_envelope(a->nr22, &a->ch2_volume, &a->ch2_envelope_timer);
}

void trigger_channel3(GBAudio* a) {
    a->ch3_enabled = (a->nr30 & 0x80) != 0;
    a->ch3_position = 0;
    a->ch3_freq_timer = 0;
    a->ch3_period = uint16_t((2048 - ((a->nr34 & 7) << 8 | a->nr33)) * 2 + GB_AUDIO_WAVE_TRIGGER_DELAY);
}

void trigger_channel4(GBAudio* a) {
    a->ch4_enabled = dac_on(a->nr42);
    a->ch4_freq_timer = 0;
    start_envelope(a->nr42, &a->ch4_volume, &a->ch4_envelope_timer);
    a->ch4_lfsr = 0x7FFF;
}

// Powering off clears every register, and on this console the length
// counters too, and stops every channel; the wave RAM keeps its contents.
// The frame sequencer and the sample clock keep their phase.
void power_off(GBAudio* a) {
    uint8_t wave[sizeof a->wave_ram];
    std::memcpy(wave, a->wave_ram, sizeof wave);
    std::memset(a, 0, offsetof(GBAudio, nr52));
    std::memcpy(a->wave_ram, wave, sizeof wave);
}

// Powering on restarts the frame sequencer so that its next step is step 0,
// at the next falling edge of the DIV bit that drives it.
void power_on(GBContext* ctx, GBAudio* a) {
    a->frame_seq_step = 7;
    gb_audio_align_to_div(a, ctx->div_counter, ctx->io && (ctx->io[IO_KEY1] & 0x80));
}

// Snapshot images come from files: values no running chip can hold are
// brought back into range so that table lookups stay inside their tables
// and the timers cannot spin for billions of steps. A valid image passes
// unchanged.
void bring_into_range(GBAudio* a) {
    a->ch1_duty_pos &= 7;
    a->ch2_duty_pos &= 7;
    a->ch3_position &= 31;
    if (a->ch3_period > 4096 + GB_AUDIO_WAVE_TRIGGER_DELAY) a->ch3_period = 0;
    a->frame_seq_step &= 7;
    a->cycles_per_sample = GB_AUDIO_CYCLES_PER_SAMPLE;
    a->sample_cycles %= GB_AUDIO_CYCLES_PER_SAMPLE;
    a->frame_seq_cycles %= GB_AUDIO_FRAME_SEQUENCER_PERIOD;
    int32_t* volumes[] = {&a->ch1_volume, &a->ch2_volume, &a->ch4_volume};
    for (int32_t* v : volumes) {
        if (*v < 0) *v = 0;
        if (*v > 15) *v = 15;
    }
    // A running chip's timers stay below the longest period (noise: 112 << 15
    // cycles) plus the cycles banked since the last sample.
    uint32_t* timers[] = {&a->ch1_freq_timer, &a->ch2_freq_timer, &a->ch3_freq_timer, &a->ch4_freq_timer};
    for (uint32_t* t : timers)
        if (*t >= (1u << 22)) *t = 0;
}

}  // namespace

GBAudio* gb_audio_create() {
    auto* audio = static_cast<GBAudio*>(std::calloc(1, sizeof(GBAudio)));
    if (audio) audio->cycles_per_sample = GB_AUDIO_CYCLES_PER_SAMPLE;
    return audio;
}

void gb_audio_destroy(GBAudio* audio) { std::free(audio); }

void gb_audio_reset(GBAudio* audio) {
    if (!audio) return;
    std::memset(audio, 0, sizeof(GBAudio));
    audio->cycles_per_sample = GB_AUDIO_CYCLES_PER_SAMPLE;
    // The values the boot program leaves behind.
    audio->nr10 = 0x80;
    audio->nr11 = 0xBF;
    audio->nr12 = 0xF3;
    audio->nr14 = 0xBF;
    audio->nr21 = 0x3F;
    audio->nr24 = 0xBF;
    audio->nr30 = 0x7F;
    audio->nr31 = 0xFF;
    audio->nr32 = 0x9F;
    audio->nr34 = 0xBF;
    audio->nr41 = 0xFF;
    audio->nr44 = 0xBF;
    audio->nr50 = 0x77;
    audio->nr51 = 0xF3;
    audio->nr52 = 0xF1;
    // The start-up chime leaves channel 1 on, its envelope run down to
    // silence.
    audio->ch1_enabled = 1;
}

uint8_t gb_audio_read(GBContext* ctx, uint16_t address) {
    if (!ctx || !ctx->audio || address < 0xFF10 || address > 0xFF3F) return 0xFF;
    GBAudio* a = ctx->audio;
    // While channel 3 plays, the CPU sees the wave byte the channel is
    // reading, whichever wave address it reads.
    if (address >= WAVE_RAM_START && a->ch3_enabled) {
        gb_audio_settle_channels(a);
        return a->wave_ram[(a->ch3_position & 31) >> 1];
    }
    return gb_audio_peek(a, address);
}

uint8_t gb_audio_peek(const GBAudio* a, uint16_t address) {
    if (!a || address < 0xFF10 || address > 0xFF3F) return 0xFF;
    if (address >= WAVE_RAM_START) return a->wave_ram[address - WAVE_RAM_START];
    if (address == NR52_ADDRESS) {
        return uint8_t((a->nr52 & 0x80) | 0x70 | a->ch1_enabled | a->ch2_enabled << 1 |
                       a->ch3_enabled << 2 | a->ch4_enabled << 3);
    }
    const RegisterSlot& slot = REGISTER_SLOTS[address - 0xFF10];
    if (slot.offset == NO_REGISTER) return 0xFF;
    return *register_byte(a, address) | slot.read_mask;
}

void gb_audio_write(GBContext* ctx, uint16_t address, uint8_t value) {
    if (!ctx || !ctx->audio || address < 0xFF10 || address > 0xFF3F) return;
    GBAudio* a = ctx->audio;
    if (address == NR52_ADDRESS) {
        const bool was_on = (a->nr52 & 0x80) != 0;
        a->nr52 = uint8_t((a->nr52 & 0x0F) | (value & 0x80));
        if (!(value & 0x80)) power_off(a);
        else if (!was_on) power_on(ctx, a);
        return;
    }
    if (address >= WAVE_RAM_START) {
        // Powered or not. While channel 3 plays, a write lands in the byte
        // the channel is reading, whichever wave address it names.
        if (a->ch3_enabled) {
            gb_audio_settle_channels(a);
            a->wave_ram[(a->ch3_position & 31) >> 1] = value;
        } else {
            a->wave_ram[address - WAVE_RAM_START] = value;
        }
        return;
    }
    // Powered off, the registers (the length counters too) ignore writes.
    if (!(a->nr52 & 0x80)) return;
    if (REGISTER_SLOTS[address - 0xFF10].offset == NO_REGISTER) return;
    // Banked channel cycles ran under the old period and enable state.
    gb_audio_settle_channels(a);
    *register_byte(a, address) = value;

    switch (address) {
    case 0xFF10:
        // Leaving subtract mode after a calculation used it stops channel 1.
        if (a->ch1_sweep_negated && !(value & 0x08)) a->ch1_enabled = 0;
        break;
    case 0xFF11: a->ch1_length = 64 - (value & 0x3F); break;
    case 0xFF16: a->ch2_length = 64 - (value & 0x3F); break;
    case 0xFF1B: a->ch3_length = 256 - value; break;
    case 0xFF20: a->ch4_length = 64 - (value & 0x3F); break;
    case 0xFF12: if (!dac_on(value)) a->ch1_enabled = 0; break;
    case 0xFF17: if (!dac_on(value)) a->ch2_enabled = 0; break;
    case 0xFF21: if (!dac_on(value)) a->ch4_enabled = 0; break;
    case 0xFF1A: if (!(value & 0x80)) a->ch3_enabled = 0; break;
    case 0xFF14:
        if (!write_length_control(a, value, &a->ch1_length_enable, &a->ch1_length, 64)) a->ch1_enabled = 0;
        if (value & 0x80) trigger_channel1(a);
        break;
    case 0xFF19:
        if (!write_length_control(a, value, &a->ch2_length_enable, &a->ch2_length, 64)) a->ch2_enabled = 0;
        if (value & 0x80) trigger_channel2(a);
        break;
    case 0xFF1E:
        if (!write_length_control(a, value, &a->ch3_length_enable, &a->ch3_length, 256)) a->ch3_enabled = 0;
        if (value & 0x80) trigger_channel3(a);
        break;
    case 0xFF23:
        if (!write_length_control(a, value, &a->ch4_length_enable, &a->ch4_length, 64)) a->ch4_enabled = 0;
        if (value & 0x80) trigger_channel4(a);
        break;
    default: break;
    }
}

void gb_audio_align_to_div(GBAudio* audio, uint16_t div_counter, bool double_speed) {
    if (!audio) return;
    audio->frame_seq_cycles = uint32_t(div_counter >> (double_speed ? 1 : 0)) % GB_AUDIO_FRAME_SEQUENCER_PERIOD;
}

size_t gb_audio_snapshot_size() { return sizeof(GBAudio); }

int gb_audio_snapshot_write(const GBAudio* audio, void* buffer, size_t size) {
    if (!audio || !buffer || size != sizeof(GBAudio)) return 0;
    std::memcpy(buffer, audio, sizeof(GBAudio));
    return 1;
}

int gb_audio_snapshot_read(GBAudio* audio, const void* buffer, size_t size) {
    if (!audio || !buffer || size != sizeof(GBAudio)) return 0;
    std::memcpy(audio, buffer, sizeof(GBAudio));
    bring_into_range(audio);
    return 1;
}
