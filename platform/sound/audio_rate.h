// Rate control of the sound output: how many device frames one sound-chip
// sample pair becomes, steered by the ring's level so that the emulation's
// clock (the pacing timer or the display's refresh) and the sound card's
// clock cannot drift apart into an overflow or an empty ring.
//
// The steering is the dynamic rate control of emulator front ends:
//   ratio = nominal x (1 + d x (target - level) / span), clamped to +-d,
// a linear law centred on a level of two device buffers. A ring running low
// makes a little more output per chip frame, a ring running high a little
// less; at most +-0.5 %, about 8 cents, which nobody hears. Beyond what the
// steering absorbs, the frame pacing follows the sound card (audio_rate_pace).
// Plain arithmetic, no SDL: the simulation test runs it for simulated hours.
#pragma once

#include <cstdint>

// 4194304 cycles per second, one sample pair every 95: 44150.6 pairs per
// emulated second.
constexpr double AUDIO_CHIP_RATE = 4194304.0 / 95.0;
// The largest steering either way: 0.5 %.
constexpr double AUDIO_RATE_STEER = 0.005;

// Device frames per chip frame at `device_rate` frames per second and a game
// speed of `speed_percent` (1..100): below 100 % the game makes fewer pairs
// per second and they are stretched to fill the device, like a tape played
// slower (lower pitch, no gaps).
double audio_rate_nominal(int device_rate, int speed_percent);

// Device frames one emulated frame's sound becomes at `device_rate` and a
// game speed of `speed_percent` (1..100): the emulation makes them in one
// burst per presented frame, about 739 at 44100 Hz and 100 %.
double audio_rate_frame_burst(int device_rate, int speed_percent);

// The ring level the steering aims at and how far from it the steering
// reaches its limit, for a device that pulls `device_frames` at a time from a
// ring of `ring_frames` while the emulation adds `burst_frames` at a time.
// The target is the buffer the device is about to take plus a cushion of
// another buffer or one burst, whichever is larger: the level swings by a
// burst around its mean, so half a burst or more stays above what the device
// asks for. For 1024-frame buffers (bursts are smaller) that is two buffers;
// for 512 frames it is 512 + 739. The span is three quarters of the cushion;
// the target never passes three quarters of the ring.
struct AudioRateBand {
    double target;
    double span;
};
AudioRateBand audio_rate_band(uint32_t device_frames, uint32_t ring_frames, double burst_frames = 0.0);

// The steered ratio for a (smoothed) ring level.
double audio_rate_steer(double nominal, double level, const AudioRateBand& band);

// What the frame pacing does about the ring level, once per presented frame:
// 0 keep the console's schedule; +1 a level above the band's upper quarter
// (the sound card is slower than the pacing clock by more than the steering
// should absorb: stretch this frame's period); -1 below its lower quarter
// (the card is faster: shorten it). The pacing applies AUDIO_PACE_STEP.
int audio_rate_pace(double level, const AudioRateBand& band);
constexpr double AUDIO_PACE_STEP = 1.0 / 64.0;

// One step of the exponential average the control reads instead of the raw
// level, which jumps by a whole device buffer at every device request and by
// a frame's worth of sound at every emulated frame.
constexpr double AUDIO_LEVEL_SMOOTHING = 1.0 / 32.0;
inline double audio_rate_smooth(double average, double level) {
    return average + (level - average) * AUDIO_LEVEL_SMOOTHING;
}
