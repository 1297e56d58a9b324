// The sound chip in time: the 512 Hz frame sequencer (length, sweep,
// envelope), the four channel timers and the stereo mixer. gb_audio_step runs
// after every instruction, so its common path is a few adds and compares:
// a running channel only banks cycles in its frequency timer, and the banked
// cycles become duty, sample and shift steps (gb_audio_settle_channels) when
// a sample is mixed, the frame sequencer acts, a register is written or the
// wave RAM is read while channel 3 plays.
// With the period fixed in between, stepping late gives the same positions.
#include "audio/audio.h"

#include "core/vexl.h"

// Duty patterns as the pulse channels step through them.
const uint8_t DUTY_CYCLES[4][8] = {
    {0, 0, 0, 0, 0, 0, 0, 1},
    {1, 0, 0, 0, 0, 0, 0, 1},
    {1, 0, 0, 0, 0, 1, 1, 1},
    {0, 1, 1, 1, 1, 1, 1, 0},
};

// The noise clock's base divisors in cycles: 16 x code, code 0 counting as 0.5.
const uint32_t NOISE_DIVISORS[8] = {8, 16, 32, 48, 64, 80, 96, 112};

namespace {

void clock_length(uint8_t length_enable, int32_t* length, uint8_t* enabled) {
    if (length_enable && *length > 0 && --*length == 0) *enabled = 0;
}

// The sweep timer reloads with NR10's period as it stands, 0 counting as 8;
// a period of 0 makes no calculation. A shift of 0 calculates (and so can
// overflow) but keeps the frequency.
void clock_sweep(GBAudio* a) {
    if (--a->ch1_sweep_timer > 0) return;
    const uint8_t period = (a->nr10 >> 4) & 7;
    a->ch1_sweep_timer = period ? period : 8;
    if (!a->ch1_sweep_enabled || period == 0) return;
    const uint32_t next = gb_audio_sweep_calculate(a, a->ch1_sweep_shadow);
    if (next > 2047) {
        a->ch1_enabled = 0;
        return;
    }
    if ((a->nr10 & 7) == 0) return;
    a->ch1_sweep_shadow = uint16_t(next);
    a->nr13 = uint8_t(next);
    a->nr14 = uint8_t((a->nr14 & 0xF8) | (next >> 8));
    // The unit checks the step after this one at once as well.
    if (gb_audio_sweep_calculate(a, next) > 2047) a->ch1_enabled = 0;
}

void clock_envelope(uint8_t nrx2, int32_t* volume, int32_t* timer) {
    if (*timer <= 0 || --*timer > 0) return;
    uint8_t period = nrx2 & 7;
    if (period == 0) {
        *timer = 8;
        return;
    }
    *timer = period;
    if (nrx2 & 0x08) {
        if (*volume < 15) ++*volume;
    } else if (*volume > 0) {
        --*volume;
    }
}

// Runs whenever the accumulator has reached a full 8192-cycle step. The
// channels are settled first: a sweep or a length expiry changes what the
// banked cycles would have done.
[[gnu::noinline]] void run_frame_sequencer(GBAudio* a) {
    gb_audio_settle_channels(a);
    do {
        a->frame_seq_cycles -= GB_AUDIO_FRAME_SEQUENCER_PERIOD;
        a->frame_seq_step = (a->frame_seq_step + 1) & 7;
        int32_t step = a->frame_seq_step;
        if ((step & 1) == 0) {
            clock_length(a->ch1_length_enable, &a->ch1_length, &a->ch1_enabled);
            clock_length(a->ch2_length_enable, &a->ch2_length, &a->ch2_enabled);
            clock_length(a->ch3_length_enable, &a->ch3_length, &a->ch3_enabled);
            clock_length(a->ch4_length_enable, &a->ch4_length, &a->ch4_enabled);
            if ((step == 2 || step == 6) && a->ch1_enabled) clock_sweep(a);
        } else if (step == 7) {
            if (a->ch1_enabled) clock_envelope(a->nr12, &a->ch1_volume, &a->ch1_envelope_timer);
            if (a->ch2_enabled) clock_envelope(a->nr22, &a->ch2_volume, &a->ch2_envelope_timer);
            if (a->ch4_enabled) clock_envelope(a->nr42, &a->ch4_volume, &a->ch4_envelope_timer);
        }
    } while (a->frame_seq_cycles >= GB_AUDIO_FRAME_SEQUENCER_PERIOD);
}

inline uint32_t frequency(uint8_t nrx3, uint8_t nrx4) { return uint32_t((nrx4 & 7) << 8 | nrx3); }

inline void settle_pulse(uint8_t nrx3, uint8_t nrx4, uint32_t* timer, int32_t* position) {
    uint32_t period = (2048 - frequency(nrx3, nrx4)) * 4;
    while (*timer >= period) {
        *timer -= period;
        *position = (*position + 1) & 7;
    }
}

// Channel 3's timer runs out after the period it was loaded with and then
// reloads from the frequency registers.
inline void settle_wave(GBAudio* a) {
    const uint32_t reload = (2048 - frequency(a->nr33, a->nr34)) * 2;
    uint32_t period = a->ch3_period ? a->ch3_period : reload;
    while (a->ch3_freq_timer >= period) {
        a->ch3_freq_timer -= period;
        a->ch3_position = (a->ch3_position + 1) & 31;
        period = reload;
    }
    a->ch3_period = uint16_t(period);
}

inline void settle_noise(GBAudio* a) {
    uint32_t period = NOISE_DIVISORS[a->nr43 & 7] << (a->nr43 >> 4);
    while (a->ch4_freq_timer >= period) {
        a->ch4_freq_timer -= period;
        uint32_t lfsr = a->ch4_lfsr;
        uint32_t x = (lfsr ^ (lfsr >> 1)) & 1;
        lfsr = (lfsr >> 1) | (x << 14);
        // The short mode feeds the same bit into bit 6: a 127-step sequence.
        if (a->nr43 & 0x08) lfsr = (lfsr & ~0x40u) | (x << 6);
        a->ch4_lfsr = uint16_t(lfsr);
    }
}

[[gnu::noinline]] void emit_sample(GBContext* ctx, GBAudio* a) {
    gb_audio_settle_channels(a);
    int32_t out[4] = {0, 0, 0, 0};
    if (a->ch1_enabled && (a->nr12 >> 4) && DUTY_CYCLES[a->nr11 >> 6][a->ch1_duty_pos & 7])
        out[0] = a->ch1_volume;
    if (a->ch2_enabled && (a->nr22 >> 4) && DUTY_CYCLES[a->nr21 >> 6][a->ch2_duty_pos & 7])
        out[1] = a->ch2_volume;
    if (a->ch3_enabled && (a->nr30 & 0x80)) {
        uint32_t position = uint32_t(a->ch3_position) & 31;
        uint8_t byte = a->wave_ram[position >> 1];
        uint8_t nibble = (position & 1) ? (byte & 0x0F) : (byte >> 4);
        uint8_t level = (a->nr32 >> 5) & 3;
        out[2] = level ? nibble >> (level - 1) : 0;
    }
    if (a->ch4_enabled && (a->nr42 >> 4) && !(a->ch4_lfsr & 1)) out[3] = a->ch4_volume;

    // A channel the front end mutes is routed to neither side.
    const uint8_t routing = uint8_t(a->nr51 & ~(ctx->audio_muted_channels * 0x11));
    int32_t left = 0;
    int32_t right = 0;
    for (int n = 0; n < 4; ++n) {
        if (routing & (1 << n)) right += out[n];
        if (routing & (0x10 << n)) left += out[n];
    }
    left *= (((a->nr50 >> 4) & 7) + 1) * 64;
    right *= ((a->nr50 & 7) + 1) * 64;
    gb_audio_callback(ctx, int16_t(left), int16_t(right));
}

}  // namespace

void gb_audio_settle_channels(GBAudio* a) {
    if (!a) return;
    if (a->ch1_enabled) settle_pulse(a->nr13, a->nr14, &a->ch1_freq_timer, &a->ch1_duty_pos);
    if (a->ch2_enabled) settle_pulse(a->nr23, a->nr24, &a->ch2_freq_timer, &a->ch2_duty_pos);
    if (a->ch3_enabled) settle_wave(a);
    if (a->ch4_enabled) settle_noise(a);
}

void gb_audio_div_reset(GBAudio* a) {
    if (!a) return;
    if ((a->nr52 & 0x80) && a->frame_seq_cycles >= GB_AUDIO_FRAME_SEQUENCER_PERIOD / 2) {
        a->frame_seq_cycles = GB_AUDIO_FRAME_SEQUENCER_PERIOD;
        run_frame_sequencer(a);
    }
    a->frame_seq_cycles = 0;
}

void gb_audio_step(GBContext* ctx, uint32_t cycles) {
    GBAudio* a = ctx ? ctx->audio : nullptr;
    if (!a || !(a->nr52 & 0x80)) return;

    // Phase 1: the frame sequencer sees the channels as they stood before
    // this call's cycles.
    a->frame_seq_cycles += cycles;
    if (a->frame_seq_cycles >= GB_AUDIO_FRAME_SEQUENCER_PERIOD) run_frame_sequencer(a);

    // Phase 2: running channels bank the cycles; they are turned into duty,
    // sample and shift steps when something looks at the channel.
    if (a->ch1_enabled) a->ch1_freq_timer += cycles;
    if (a->ch2_enabled) a->ch2_freq_timer += cycles;
    if (a->ch3_enabled) a->ch3_freq_timer += cycles;
    if (a->ch4_enabled) a->ch4_freq_timer += cycles;

    // Phase 3: one sample pair when the sample clock has run 95 cycles.
    a->sample_cycles += cycles;
    if (a->sample_cycles >= a->cycles_per_sample) {
        a->sample_cycles -= a->cycles_per_sample;
        emit_sample(ctx, a);
    }
}
