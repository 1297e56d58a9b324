#include "platform/sound/audio_rate.h"

#include <algorithm>

double audio_rate_nominal(int device_rate, int speed_percent) {
    speed_percent = std::clamp(speed_percent, 1, 100);
    return double(device_rate) / (AUDIO_CHIP_RATE * double(speed_percent) / 100.0);
}

double audio_rate_frame_burst(int device_rate, int speed_percent) {
    // 70224 cycles per frame, one chip pair every 95.
    return 70224.0 / 95.0 * audio_rate_nominal(device_rate, speed_percent);
}

AudioRateBand audio_rate_band(uint32_t device_frames, uint32_t ring_frames, double burst_frames) {
    // A device asking for more than a quarter of the ring at once gets the
    // middle of the ring as its target.
    const double buffer = std::min(double(std::max(device_frames, 1u)), double(ring_frames) / 4.0);
    const double cushion = std::max(buffer, burst_frames);
    return {std::min(buffer + cushion, 0.75 * double(ring_frames)), 0.75 * cushion};
}

double audio_rate_steer(double nominal, double level, const AudioRateBand& band) {
    const double x = std::clamp((band.target - level) / band.span, -1.0, 1.0);
    return nominal * (1.0 + AUDIO_RATE_STEER * x);
}

int audio_rate_pace(double level, const AudioRateBand& band) {
    if (level > band.target + band.span / 4.0) return +1;
    if (level < band.target - band.span / 4.0) return -1;
    return 0;
}
