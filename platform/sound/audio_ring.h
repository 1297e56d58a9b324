// The audio output ring: 4096 stereo frames between the emulation thread,
// which queues the frames the rate converter makes of the sound chip's
// sample pairs, and the audio device's
// thread, which drains it. One producer and one consumer, no lock: each
// position has a single writer and is published with release/acquire. The
// frames are already at the device's rate (platform/sound/audio_convert.h): a full
// ring drops the newest frame, an empty one plays silence.
//
// Threads:
//   main thread  — audio_ring_produce (from the rate converter),
//                  audio_ring_set_tap, audio_ring_set_start_level, both flushes;
//   audio thread — audio_ring_fill (from the device callback).
// The flushes write both positions, so the caller holds the device lock
// (SDL_LockAudioDevice) around them whenever a device is open.
#pragma once

#include <cstdint>

constexpr uint32_t AUDIO_RING_FRAMES = 4096;
// Bytes of one device frame: two signed 16-bit little-endian samples.
constexpr int AUDIO_FRAME_BYTES = 4;

// Receives every frame that passes the speed rule, after volume scaling,
// including frames the full ring drops. Null: no tap.
using AudioTapFn = void (*)(int16_t left, int16_t right);
void audio_ring_set_tap(AudioTapFn tap);

// The producer step for one chip sample pair. Above 100 % game speed the pair
// is neither queued nor tapped. Otherwise both samples are scaled by `volume`
// (0.0 while muted, else the volume setting / 100; kept within 0..1),
// truncated toward zero, queued unless the ring is full, and tapped.
// Returns true when the frame was queued.
bool audio_ring_produce(int16_t left, int16_t right, int speed_percent, float volume);

// The device callback's work: fills `len` bytes of `stream` with queued frames
// and zero frames after them once the ring runs dry. A request below one frame
// changes nothing. Never blocks or allocates.
void audio_ring_fill(uint8_t* stream, int len);

// The level playback starts from: after a flush, and after the ring has run
// dry, the device gets silence until this many frames are queued, so that it
// resumes with a cushion instead of a string of short gaps. 0 (the default)
// plays whatever is queued at once. Set before the device starts.
void audio_ring_set_start_level(uint32_t frames);

// After a save state has been loaded: zero every frame, both positions to 0.
void audio_ring_flush_all();
// When the game speed crosses 100 %: both positions to 0, contents kept.
void audio_ring_flush_positions();
// Both flushes also make playback wait for the start level again.

// Inspection (main thread or tests).
uint32_t audio_ring_write_pos();
uint32_t audio_ring_read_pos();
// Frames waiting to be played, 0..AUDIO_RING_FRAMES - 1.
uint32_t audio_ring_queued();
// The stored frame at ring index `index` (taken modulo the ring size).
void audio_ring_frame(uint32_t index, int16_t* left, int16_t* right);

// Running totals since start-up, for measuring how well production and the
// device's consumption match (any thread; the flushes leave them alone):
// frames the full ring dropped, zero frames the device was given because the
// ring ran dry, and device requests that ran dry.
uint64_t audio_ring_dropped_frames();
uint64_t audio_ring_silent_frames();
uint64_t audio_ring_underruns();
