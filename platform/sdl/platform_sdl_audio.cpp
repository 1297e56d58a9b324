// The audio output path on SDL's side: the device, its callback, the sample
// sink the sound chip feeds, and the two ring flushes. The conversion to the
// device's rate (platform/sound/audio_convert.*) and the ring (platform/sound/audio_ring.*)
// know nothing of SDL; the device lock is taken here, only around the
// flushes, which are the one place that writes both ring positions while the
// device thread may be reading them.
#include "gui/menu_gui.h"
#include "platform/sound/audio_convert.h"
#include "platform/sound/audio_ring.h"
#include "platform/platform_sdl.h"
#include "platform/sdl/platform_sdl_internal.h"

#include <cstdio>

// Signed 16-bit little-endian stereo, pulled 1024 frames at a time, or 512
// with Config > Audio latency > Low. The format and channel count are fixed
// (SDL converts when the hardware differs); the rate is the device's own, so
// the chip's sound is converted once, here, to the rate the device actually
// plays.
static const int AUDIO_RATE = 44100;
static const int AUDIO_CHANNELS = 2;
static const int AUDIO_DEVICE_FRAMES = 1024;
static const int AUDIO_DEVICE_FRAMES_LOW = 512;

// The Audio latency setting the device was opened with.
static int g_open_latency = MENU_AUDIO_LATENCY_NORMAL;

void platform_audio_open() {
    g_open_latency = menu_gui_audio_latency();
    const int device_frames =
        g_open_latency == MENU_AUDIO_LATENCY_LOW ? AUDIO_DEVICE_FRAMES_LOW : AUDIO_DEVICE_FRAMES;
    SDL_AudioSpec want, have;
    SDL_zero(want);
    SDL_zero(have);
    want.freq = AUDIO_RATE;
    want.format = AUDIO_S16LSB;
    want.channels = AUDIO_CHANNELS;
    want.samples = Uint16(device_frames);
    want.callback = sdl_audio_callback;
    want.userdata = nullptr;
    g_audio_device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (g_audio_device == 0) {
        std::fprintf(stderr, "[SDL] Failed to open audio: %s\n", SDL_GetError());
        // The tap still sees the stream as a 44100 Hz device would.
        audio_convert_open(AUDIO_RATE, device_frames, false);
        return;
    }
    std::fprintf(stderr, "[SDL] Audio initialized: %d Hz, %d channels\n", have.freq, int(have.channels));
    if (!audio_convert_open(have.freq, have.samples, true)) {
        std::fprintf(stderr, "[SDL] Failed to create the sample rate converter; running without sound\n");
        SDL_CloseAudioDevice(g_audio_device);
        g_audio_device = 0;
        return;
    }
    audio_ring_set_start_level(audio_convert_target_level());
    std::fprintf(stderr,
                 "[SDL] Audio output: %d Hz, %d-frame device buffer, resampler \"%s\" from %.1f Hz, "
                 "ring level %u frames, rate steering +-0.5%%\n",
                 have.freq, int(have.samples), audio_convert_name(), 4194304.0 / 95.0,
                 unsigned(audio_convert_target_level()));
    SDL_PauseAudioDevice(g_audio_device, 0);
}

void platform_audio_close() {
    if (g_audio_device) SDL_CloseAudioDevice(g_audio_device);
    g_audio_device = 0;
    audio_convert_close();
}

// The device is closed, so the ring can be emptied without its lock; the
// new device waits for the new level and the sound fades in from silence.
void platform_audio_follow_latency() {
    if (menu_gui_audio_latency() == g_open_latency) return;
    platform_audio_close();
    audio_ring_flush_all();
    platform_audio_open();
    platform_audio_fade_in();
}

// Sample pairs over which the sound fades in after a silence (about 12 ms).
static const uint32_t FADE_IN_FRAMES = 512;
static uint32_t g_fade_in_left = 0;

void platform_audio_fade_in() { g_fade_in_left = FADE_IN_FRAMES; }

// The asset viewer's recorder receives every converted frame, at the
// device's rate, through the ring's tap, installed at platform start-up.
// The fade scales each chip pair before conversion; the master volume is
// applied to the converted frames.
void on_audio_sample(GBContext*, int16_t left, int16_t right) {
    if (g_fade_in_left > 0) {
        const float fade = 1.0f - float(g_fade_in_left--) / float(FADE_IN_FRAMES);
        left = int16_t(float(left) * fade);
        right = int16_t(float(right) * fade);
    }
    audio_convert_push(left, right, menu_gui_get_speed_percent(), menu_gui_get_master_volume());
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
    audio_convert_reset();
}

void platform_audio_flush_positions() {
    lock_device();
    audio_ring_flush_positions();
    unlock_device();
    audio_convert_reset();
}
