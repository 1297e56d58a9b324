// Chip pairs are gathered into blocks of CHUNK (5.8 ms of sound) and each
// block goes through src_process with the ratio the ring level calls for;
// libsamplerate moves from one block's ratio to the next smoothly over the
// block, so the steering never clicks. The sinc converter's overshoot on the
// chip's square edges is clipped when the frames go back to 16 bits.
#include "platform/sound/audio_convert.h"

#include "platform/sound/audio_rate.h"
#include "platform/sound/audio_ring.h"

#include <samplerate.h>

#include <chrono>
#include <cstring>

namespace {

constexpr int CHUNK = 256;
// At 10 % speed one chip pair becomes about ten device frames (at 48 kHz
// eleven); room for the steering and the converter's own slack on top.
constexpr int MAX_OUT = CHUNK * 16;
constexpr int CONVERTER = SRC_SINC_FASTEST;

SRC_STATE* g_src = nullptr;
int g_device_rate = 44100;
int g_device_frames = 1024;
bool g_steer = false;
AudioRateBand g_band{0.0, 1.0};
float g_in[CHUNK * 2];
int g_in_frames = 0;
float g_out[MAX_OUT * 2];
short g_out16[MAX_OUT * 2];
double g_level = 0.0;
double g_last_ratio = 1.0;
bool g_converted = false;
double g_seconds = 0.0;

void convert_block(int speed_percent, float volume) {
    const auto start = std::chrono::steady_clock::now();
    const double nominal = audio_rate_nominal(g_device_rate, speed_percent);
    double ratio = nominal;
    if (g_steer) {
        g_level = audio_rate_smooth(g_level, double(audio_ring_queued()));
        ratio = audio_rate_steer(nominal, g_level, g_band);
    }
    g_last_ratio = ratio;
    SRC_DATA data{};
    data.data_in = g_in;
    data.input_frames = g_in_frames;
    data.data_out = g_out;
    data.output_frames = MAX_OUT;
    data.src_ratio = ratio;
    if (src_process(g_src, &data) != 0) {
        // Only a ratio outside the converter's range fails; drop the block.
        data.input_frames_used = g_in_frames;
        data.output_frames_gen = 0;
    }
    // With room for the whole block's output every pair is used; keep any
    // that are not for the next block all the same.
    const long left_over = g_in_frames - data.input_frames_used;
    if (left_over > 0) std::memmove(g_in, g_in + data.input_frames_used * 2, size_t(left_over) * 2 * sizeof(float));
    g_in_frames = int(left_over);

    src_float_to_short_array(g_out, g_out16, int(data.output_frames_gen * 2));
    for (long i = 0; i < data.output_frames_gen; ++i)
        audio_ring_produce(g_out16[2 * i], g_out16[2 * i + 1], speed_percent, volume);
    g_converted = true;
    g_seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

bool audio_convert_open(int device_rate, int device_frames, bool steer) {
    audio_convert_close();
    int error = 0;
    g_src = src_new(CONVERTER, 2, &error);
    if (!g_src) return false;
    g_device_rate = device_rate > 0 ? device_rate : 44100;
    g_device_frames = device_frames > 0 ? device_frames : 1;
    g_steer = steer;
    // The bursts at the console's speed: slower speeds make the same bursts
    // less often, which the ring rides out as well (the rate tests simulate
    // 50 %).
    g_band = audio_rate_band(uint32_t(g_device_frames), AUDIO_RING_FRAMES,
                             audio_rate_frame_burst(g_device_rate, 100));
    audio_convert_reset();
    return true;
}

void audio_convert_close() {
    if (g_src) src_delete(g_src);
    g_src = nullptr;
}

void audio_convert_reset() {
    if (g_src) src_reset(g_src);
    g_in_frames = 0;
    g_level = g_band.target;
    g_converted = false;
}

void audio_convert_push(int16_t left, int16_t right, int speed_percent, float volume) {
    if (speed_percent > 100 || !g_src) return;
    g_in[2 * g_in_frames] = float(left) * (1.0f / 32768.0f);
    g_in[2 * g_in_frames + 1] = float(right) * (1.0f / 32768.0f);
    if (++g_in_frames == CHUNK) convert_block(speed_percent, volume);
}

const char* audio_convert_name() { return src_get_name(CONVERTER); }

uint32_t audio_convert_target_level() { return uint32_t(g_band.target); }

int audio_convert_device_frames() { return g_device_frames; }

double audio_convert_last_ratio() { return g_last_ratio; }

double audio_convert_level() { return g_level; }

int audio_convert_take_pace() {
    const bool converted = g_converted;
    g_converted = false;
    if (!g_steer || !converted) return 0;
    return audio_rate_pace(g_level, g_band);
}

double audio_convert_seconds() { return g_seconds; }
