// The audio output path on SDL's side: the device, its callback, the sample
// sink the sound chip feeds, and the two ring flushes. The ring itself
// (platform/audio_ring.*) knows nothing of SDL; the device lock is taken
// here, only around the flushes, which are the one place that writes both
// ring positions while the device thread may be reading them.
#include "gui/menu_gui.h"
#include "platform/audio_ring.h"
#include "platform/platform_sdl.h"
#include "platform/platform_sdl_internal.h"

#include <cstdio>

// 44100 frames of two signed 16-bit little-endian samples per second, pulled
// 1024 frames at a time. No changes allowed: SDL converts when the hardware
// differs, so the callback always sees this format.
static const int AUDIO_RATE = 44100;
static const int AUDIO_CHANNELS = 2;
static const int AUDIO_DEVICE_FRAMES = 1024;

void platform_audio_open() {
    SDL_AudioSpec want, have;
    SDL_zero(want);
    SDL_zero(have);
    want.freq = AUDIO_RATE;
    want.format = AUDIO_S16LSB;
    want.channels = AUDIO_CHANNELS;
    want.samples = AUDIO_DEVICE_FRAMES;
    want.callback = sdl_audio_callback;
    want.userdata = nullptr;
    g_audio_device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (g_audio_device == 0) {
        std::fprintf(stderr, "[SDL] Failed to open audio: %s\n", SDL_GetError());
        return;
    }
    std::fprintf(stderr, "[SDL] Audio initialized: %d Hz, %d channels\n", have.freq, int(have.channels));
    SDL_PauseAudioDevice(g_audio_device, 0);
}

void platform_audio_close() {
    if (g_audio_device) SDL_CloseAudioDevice(g_audio_device);
    g_audio_device = 0;
}

// Sample pairs over which the sound fades in after a silence (about 12 ms).
static const uint32_t FADE_IN_FRAMES = 512;
static uint32_t g_fade_in_left = 0;

void platform_audio_fade_in() { g_fade_in_left = FADE_IN_FRAMES; }

// The asset viewer's recorder receives every frame through the ring's tap,
// installed at platform start-up.
void on_audio_sample(GBContext*, int16_t left, int16_t right) {
    float volume = menu_gui_get_master_volume();
    if (g_fade_in_left > 0) volume *= 1.0f - float(g_fade_in_left--) / float(FADE_IN_FRAMES);
    audio_ring_produce(left, right, menu_gui_get_speed_percent(), volume);
}

void sdl_audio_callback(void*, Uint8* stream, int len) { audio_ring_fill(stream, len); }

// Without a device nothing else touches the ring, so no lock is needed.
static void lock_device() {
    if (g_audio_device) SDL_LockAudioDevice(g_audio_device);
}

static void unlock_device() {
    if (g_audio_device) SDL_UnlockAudioDevice(g_audio_device);
}

void gb_platform_audio_flush() {
    lock_device();
    audio_ring_flush_all();
    unlock_device();
}

void platform_audio_flush_positions() {
    lock_device();
    audio_ring_flush_positions();
    unlock_device();
}
