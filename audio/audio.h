// The Game Boy Color sound chip: two pulse channels (the first with sweep), a
// wave channel and a noise channel, mixed into one stereo pair every 95
// cycles. Its 168-byte image is the save state's audio block.
#pragma once

#include <cstddef>
#include <cstdint>

struct GBContext;

struct GBAudio {
    uint8_t nr10, nr11, nr12, nr13, nr14;
    uint8_t reserved0[3];
    int32_t ch1_length;
    uint8_t ch1_length_enable;
    uint8_t reserved1[3];
    int32_t ch1_volume;
    int32_t ch1_envelope_timer;
    uint8_t ch1_enabled;
    uint8_t reserved2[3];
    int32_t ch1_sweep_timer;
    uint16_t ch1_sweep_shadow;
    uint8_t ch1_sweep_enabled;
    uint8_t ch1_sweep_negated;  // a calculation since the trigger subtracted
    uint32_t ch1_freq_timer;
    int32_t ch1_duty_pos;

    uint8_t nr21, nr22, nr23, nr24;
    uint8_t reserved4[4];
    int32_t ch2_length;
    uint8_t ch2_length_enable;
    uint8_t reserved5[3];
    int32_t ch2_volume;
    int32_t ch2_envelope_timer;
    uint8_t ch2_enabled;
    uint8_t reserved6[3];
    uint32_t ch2_freq_timer;
    int32_t ch2_duty_pos;

    uint8_t nr30, nr31, nr32, nr33, nr34;
    uint8_t wave_ram[16];
    uint8_t reserved7[3];
    int32_t ch3_length;
    uint8_t ch3_length_enable;
    uint8_t ch3_enabled;
    // The period channel 3's timer counts down from, fixed when it was last
    // reloaded: a new frequency applies from the next reload. 0 (a save
    // state from before this field): the frequency registers' period.
    uint16_t ch3_period;
    int32_t ch3_position;
    uint32_t ch3_freq_timer;

    uint8_t nr41, nr42, nr43, nr44;
    int32_t ch4_length;
    uint8_t ch4_length_enable;
    uint8_t reserved9[3];
    int32_t ch4_volume;
    int32_t ch4_envelope_timer;
    uint16_t ch4_lfsr;
    uint8_t ch4_enabled;
    uint8_t reserved10;
    uint32_t ch4_freq_timer;

    uint8_t nr50, nr51, nr52;
    uint8_t reserved11;
    uint32_t frame_seq_cycles;
    int32_t frame_seq_step;
    uint32_t sample_cycles;
    uint32_t cycles_per_sample;
};

static_assert(sizeof(GBAudio) == 168, "GBAudio is stored raw in save states");
static_assert(offsetof(GBAudio, ch1_length) == 8);
static_assert(offsetof(GBAudio, ch1_sweep_shadow) == 32);
static_assert(offsetof(GBAudio, ch1_sweep_negated) == 35);
static_assert(offsetof(GBAudio, ch1_freq_timer) == 36);
static_assert(offsetof(GBAudio, nr21) == 44);
static_assert(offsetof(GBAudio, ch2_length) == 52);
static_assert(offsetof(GBAudio, ch2_duty_pos) == 76);
static_assert(offsetof(GBAudio, nr30) == 80);
static_assert(offsetof(GBAudio, wave_ram) == 85);
static_assert(offsetof(GBAudio, ch3_length) == 104);
static_assert(offsetof(GBAudio, ch3_period) == 110);
static_assert(offsetof(GBAudio, ch3_position) == 112);
static_assert(offsetof(GBAudio, nr41) == 120);
static_assert(offsetof(GBAudio, ch4_lfsr) == 140);
static_assert(offsetof(GBAudio, ch4_freq_timer) == 144);
static_assert(offsetof(GBAudio, nr50) == 148);
static_assert(offsetof(GBAudio, frame_seq_cycles) == 152);
static_assert(offsetof(GBAudio, sample_cycles) == 160);
static_assert(offsetof(GBAudio, cycles_per_sample) == 164);

// Duty patterns of the pulse channels, [NRx1 bits 7-6][duty position]:
// 12.5 %, 25 %, 50 % and 75 % high.
extern const uint8_t DUTY_CYCLES[4][8];
// Base periods in cycles of the noise channel's clock, by NR43 bits 2-0.
extern const uint32_t NOISE_DIVISORS[8];

constexpr uint32_t GB_AUDIO_CYCLES_PER_SAMPLE = 95;
constexpr uint32_t GB_AUDIO_FRAME_SEQUENCER_PERIOD = 8192;  // 512 Hz

// Channel 1's sweep calculation: the frequency it moves to from `shadow` with
// NR10's direction and shift; above 2047 means overflow, which silences the
// channel. A calculation in subtract mode is remembered until the next
// trigger (leaving subtract mode after one stops the channel).
inline uint32_t gb_audio_sweep_calculate(GBAudio* audio, uint32_t shadow) {
    const uint32_t delta = shadow >> (audio->nr10 & 7);
    if (!(audio->nr10 & 0x08)) return shadow + delta;
    audio->ch1_sweep_negated = 1;
    return shadow - delta;
}

// The cycles channel 3 waits after a trigger before its first step: one
// period and the extra cycles the wave unit takes to start.
constexpr uint32_t GB_AUDIO_WAVE_TRIGGER_DELAY = 6;

GBAudio* gb_audio_create();
void gb_audio_destroy(GBAudio* audio);
void gb_audio_reset(GBAudio* audio);
uint8_t gb_audio_read(GBContext* ctx, uint16_t address);
// A register (0xFF10-0xFF3F) as it stands, changing nothing: wave RAM shows
// its stored bytes even while channel 3 plays, and no banked cycles are
// settled. For debuggers; null reads 0xFF.
uint8_t gb_audio_peek(const GBAudio* audio, uint16_t address);
void gb_audio_write(GBContext* ctx, uint16_t address, uint8_t value);
void gb_audio_step(GBContext* ctx, uint32_t cycles);
// Puts the frame sequencer's timer in phase with the divider: its count is
// the cycles since the driving DIV bit (bit 12 of the internal counter, 13 at
// double speed) last fell. Powering the chip on does this itself; the machine
// calls it when it sets the divider other than by a reset.
void gb_audio_align_to_div(GBAudio* audio, uint16_t div_counter, bool double_speed);
// A DIV write (or the divider reset of a speed switch), with the banked
// cycles already settled: the frame sequencer steps on the falling edge of
// DIV's bit 4 (bit 5 at double speed), so a reset while that bit is 1 is one
// step early, and the next step comes a full period later.
void gb_audio_div_reset(GBAudio* audio);
// Turns the cycles running channels have banked in their frequency timers into
// duty, sample and shift-register steps. The chip does this itself before it
// mixes, clocks the frame sequencer or handles a register access; code that
// inspects the channel fields directly calls it first. Null is ignored.
void gb_audio_settle_channels(GBAudio* audio);
size_t gb_audio_snapshot_size();
int gb_audio_snapshot_write(const GBAudio* audio, void* buffer, size_t size);
int gb_audio_snapshot_read(GBAudio* audio, const void* buffer, size_t size);
