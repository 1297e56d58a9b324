// A bare machine context that holds only a sound chip and records every
// sample pair the chip hands to the core.
#pragma once

#include <cstdint>
#include <vector>

#include "audio/audio.h"
#include "core/vexl.h"

struct StereoSample {
    int16_t left;
    int16_t right;
    bool operator==(const StereoSample&) const = default;
};

class AudioRig {
public:
    AudioRig() {
        ctx_.audio = gb_audio_create();
        gb_audio_reset(ctx_.audio);
        ctx_.callbacks.audio_sample = &AudioRig::record;
        // The sample sink reaches the rig through the context's address.
        rigs().push_back(this);
    }
    ~AudioRig() {
        std::erase(rigs(), this);
        gb_audio_destroy(ctx_.audio);
    }
    AudioRig(const AudioRig&) = delete;
    AudioRig& operator=(const AudioRig&) = delete;

    GBContext* ctx() { return &ctx_; }
    GBAudio* chip() { return ctx_.audio; }
    // The chip with the cycles its channels have banked turned into steps.
    GBAudio* settled() {
        gb_audio_settle_channels(ctx_.audio);
        return ctx_.audio;
    }
    void write(uint16_t address, uint8_t value) { gb_audio_write(&ctx_, address, value); }
    uint8_t read(uint16_t address) { return gb_audio_read(&ctx_, address); }

    // Advances the chip in instruction-sized slices.
    void run(uint64_t cycles, uint32_t slice = 4) {
        while (cycles > 0) {
            uint32_t n = cycles < slice ? uint32_t(cycles) : slice;
            gb_audio_step(&ctx_, n);
            cycles -= n;
        }
    }
    // One frame-sequencer step.
    void run_sequencer_steps(int steps) { run(uint64_t(steps) * 8192); }

    std::vector<StereoSample> samples;

private:
    static std::vector<AudioRig*>& rigs() {
        static std::vector<AudioRig*> list;
        return list;
    }
    static void record(GBContext* ctx, int16_t left, int16_t right) {
        for (AudioRig* rig : rigs())
            if (&rig->ctx_ == ctx) rig->samples.push_back({left, right});
    }

    GBContext ctx_{};
};
