// The conversion between the sound chip and the output ring: chip sample
// pairs (44150.6 per emulated second) become frames at the rate the audio
// device granted, through libsamplerate's fastest sinc converter, with the
// ratio steered by the ring's level (platform/sound/audio_rate.h). Each converted
// frame goes on through audio_ring_produce, which applies the volume, queues
// it and hands it to the tap, so the tap sees the stream at the device rate.
//
// Main thread only: the producer side of the ring. The device thread never
// touches the converter; it only reads the ring.
#pragma once

#include <cstdint>

// Sets the converter up for a device of `device_rate` frames per second that
// pulls `device_frames` at a time. With `steer` off (no device drains the
// ring) the ratio stays nominal. Returns false when the converter cannot be
// created; the producer then drops every pair.
bool audio_convert_open(int device_rate, int device_frames, bool steer);
void audio_convert_close();
// Forgets the pairs waiting for conversion and the filter's history, and
// restarts the level average at the target; with the ring flushes.
void audio_convert_reset();

// One chip sample pair. Above 100 % game speed it is discarded at once;
// otherwise it is converted in blocks and the frames that come out are
// passed to audio_ring_produce(l, r, speed_percent, volume).
void audio_convert_push(int16_t left, int16_t right, int speed_percent, float volume);

// The name of the converter in use, for the start-up log line.
const char* audio_convert_name();
// The ring level the steering aims at, in device frames.
uint32_t audio_convert_target_level();
// The device buffer the converter was opened for.
int audio_convert_device_frames();
// The ratio of the last block and the smoothed ring level it was chosen for.
double audio_convert_last_ratio();
double audio_convert_level();
// The pacing's part (audio_rate_pace) for the frame just presented: 0 while
// no pairs were converted since the previous call (a paused or silent
// machine does not push the pacing), or the device is not steered.
int audio_convert_take_pace();
// Main-thread time spent converting since start-up, in seconds.
double audio_convert_seconds();
