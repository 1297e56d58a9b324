// The single-producer single-consumer frame ring between the emulation thread
// and the audio device. The producer stores a frame before it publishes the
// advanced write position (release); the consumer reads the write position
// (acquire) before the frames up to it, and hands slots back by publishing its
// read position (release) after copying them out.
#include "platform/sound/audio_ring.h"

#include <atomic>
#include <cstring>

static_assert(AUDIO_RING_FRAMES && (AUDIO_RING_FRAMES & (AUDIO_RING_FRAMES - 1)) == 0,
              "ring positions wrap with a mask");
static_assert(std::atomic<uint32_t>::is_always_lock_free, "the device thread must never wait on a position");
static_assert(std::atomic<uint64_t>::is_always_lock_free, "nor on a counter");

static int16_t g_audio_buffer[AUDIO_RING_FRAMES][2];
static_assert(sizeof g_audio_buffer == 16384, "4096 frames of two 16-bit samples");

static std::atomic<uint32_t> g_audio_write_pos{0};
static std::atomic<uint32_t> g_audio_read_pos{0};
static AudioTapFn g_audio_tap = nullptr;
static std::atomic<uint32_t> g_start_level{0};
// Written by the device thread, and by the flushes under the device lock.
static bool g_waiting = true;
// Each has one writer: the producer the first, the device thread the others.
static std::atomic<uint64_t> g_dropped_frames{0};
static std::atomic<uint64_t> g_silent_frames{0};
static std::atomic<uint64_t> g_underruns{0};

constexpr uint32_t RING_MASK = AUDIO_RING_FRAMES - 1;

void audio_ring_set_tap(AudioTapFn tap) { g_audio_tap = tap; }

void audio_ring_set_start_level(uint32_t frames) {
    g_start_level.store(frames < AUDIO_RING_FRAMES ? frames : AUDIO_RING_FRAMES - 1, std::memory_order_relaxed);
}

bool audio_ring_produce(int16_t left, int16_t right, int speed_percent, float volume) {
    if (speed_percent > 100) return false;
    // A volume outside 0..1 (or NaN) would make the conversion below overflow.
    if (!(volume > 0.0f))
        volume = 0.0f;
    else if (volume > 1.0f)
        volume = 1.0f;
    // Float to integer conversion truncates toward zero.
    const int16_t l = int16_t(float(left) * volume);
    const int16_t r = int16_t(float(right) * volume);

    const uint32_t write = g_audio_write_pos.load(std::memory_order_relaxed);
    const uint32_t next = (write + 1) & RING_MASK;
    bool queued = false;
    // Full when the next slot is the one the device reads next: the queued
    // audio wins and this frame is dropped.
    if (next != g_audio_read_pos.load(std::memory_order_acquire)) {
        g_audio_buffer[write][0] = l;
        g_audio_buffer[write][1] = r;
        g_audio_write_pos.store(next, std::memory_order_release);
        queued = true;
    } else {
        g_dropped_frames.store(g_dropped_frames.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    }
    if (g_audio_tap) g_audio_tap(l, r);
    return queued;
}

static void put_sample(uint8_t* out, int16_t sample) {
    const uint16_t bits = uint16_t(sample);
    out[0] = uint8_t(bits);
    out[1] = uint8_t(bits >> 8);
}

void audio_ring_fill(uint8_t* stream, int len) {
    if (!stream || len < AUDIO_FRAME_BYTES) return;
    const uint32_t frames = uint32_t(len) / AUDIO_FRAME_BYTES;
    uint32_t read = g_audio_read_pos.load(std::memory_order_relaxed);
    const uint32_t write = g_audio_write_pos.load(std::memory_order_acquire);

    if (g_waiting && ((write - read) & RING_MASK) >= g_start_level.load(std::memory_order_relaxed)) g_waiting = false;
    uint32_t copied = 0;
    for (; !g_waiting && copied < frames && read != write; ++copied) {
        put_sample(stream + copied * AUDIO_FRAME_BYTES, g_audio_buffer[read][0]);
        put_sample(stream + copied * AUDIO_FRAME_BYTES + 2, g_audio_buffer[read][1]);
        read = (read + 1) & RING_MASK;
    }
    // Underflow plays silence for the rest of the request.
    std::memset(stream + copied * AUDIO_FRAME_BYTES, 0, size_t(len) - copied * AUDIO_FRAME_BYTES);
    if (copied < frames) {
        g_waiting = true;
        g_silent_frames.store(g_silent_frames.load(std::memory_order_relaxed) + (frames - copied),
                              std::memory_order_relaxed);
        g_underruns.store(g_underruns.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    }
    if (copied > 0) g_audio_read_pos.store(read, std::memory_order_release);
}

void audio_ring_flush_all() {
    std::memset(g_audio_buffer, 0, sizeof g_audio_buffer);
    g_audio_write_pos.store(0, std::memory_order_release);
    g_audio_read_pos.store(0, std::memory_order_release);
    g_waiting = true;
}

void audio_ring_flush_positions() {
    g_audio_write_pos.store(0, std::memory_order_release);
    g_audio_read_pos.store(0, std::memory_order_release);
    g_waiting = true;
}

uint32_t audio_ring_write_pos() { return g_audio_write_pos.load(std::memory_order_acquire); }

uint32_t audio_ring_read_pos() { return g_audio_read_pos.load(std::memory_order_acquire); }

uint32_t audio_ring_queued() { return (audio_ring_write_pos() - audio_ring_read_pos()) & RING_MASK; }

void audio_ring_frame(uint32_t index, int16_t* left, int16_t* right) {
    index &= RING_MASK;
    if (left) *left = g_audio_buffer[index][0];
    if (right) *right = g_audio_buffer[index][1];
}

uint64_t audio_ring_dropped_frames() { return g_dropped_frames.load(std::memory_order_relaxed); }

uint64_t audio_ring_silent_frames() { return g_silent_frames.load(std::memory_order_relaxed); }

uint64_t audio_ring_underruns() { return g_underruns.load(std::memory_order_relaxed); }
