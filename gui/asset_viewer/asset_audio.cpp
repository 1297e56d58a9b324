// Sound history and WAV recording for the asset viewer.
#include "gui/asset_viewer/asset_audio.h"

#include "audio/wav_writer.h"

#include <cerrno>
#include <cstdio>

namespace {

// A ring of the most recent stereo frames; g_wave_pos is the next slot to write, so once the ring
// is full it also holds the oldest frame.
int16_t g_wave_left[AUDIO_HISTORY_FRAMES];
int16_t g_wave_right[AUDIO_HISTORY_FRAMES];
int g_wave_pos = 0;
int g_wave_filled = 0;  // frames of the history that hold sound, up to its size

// Non-null exactly while a recording is open; g_wav_error keeps the errno of the last failed write
// and is cleared when a new recording starts.
WavWriter* g_wav_file = nullptr;
int g_wav_error = 0;

double seconds(uint32_t frames) { return double(frames) / RECORDING_RATE; }

void end_recording(const char* how) {
    uint32_t frames = 0;
    wav_writer_close(g_wav_file, &frames);
    g_wav_file = nullptr;
    std::fprintf(stderr, "[ASSET] Recording stopped%s: %u samples (%.1f sec)\n", how, frames, seconds(frames));
}

}  // namespace

void asset_viewer_push_audio(int16_t left, int16_t right) {
    g_wave_left[g_wave_pos] = left;
    g_wave_right[g_wave_pos] = right;
    g_wave_pos = (g_wave_pos + 1) % AUDIO_HISTORY_FRAMES;
    if (g_wave_filled < AUDIO_HISTORY_FRAMES) ++g_wave_filled;
    if (!g_wav_file) return;
    bool ok = wav_writer_add(g_wav_file, left, right);
    // The writer is synced once per RECORDING_RATE frames written, so at most about one second of
    // sound waits unsynced.
    if (ok && wav_writer_frames(g_wav_file) % RECORDING_RATE == 0) ok = wav_writer_sync(g_wav_file);
    if (!ok) {
        g_wav_error = errno;
        end_recording(" (write failed)");
    }
}

void asset_audio_history(int i, int16_t* left, int16_t* right) {
    // Indices count from the write position: with a full history, i = 0 is the oldest frame and
    // AUDIO_HISTORY_FRAMES - 1 the newest.
    const int slot = (g_wave_pos + i) % AUDIO_HISTORY_FRAMES;
    *left = g_wave_left[slot];
    *right = g_wave_right[slot];
}

int asset_audio_history_frames() { return g_wave_filled; }

std::string asset_audio_heading(int frames) {
    if (frames <= 0) return "Audio Waveform (no sound yet)";
    // Adding half the rate before dividing rounds to the nearest millisecond; the clamp below
    // keeps a short but nonempty history from reading 0 ms.
    const int ms = int((uint64_t(frames) * 1000 + RECORDING_RATE / 2) / RECORDING_RATE);
    char text[64];
    std::snprintf(text, sizeof text, "Audio Waveform (last %d ms)", ms > 0 ? ms : 1);
    return text;
}

std::string asset_recording_name(std::time_t now, const std::function<bool(const std::string&)>& taken) {
    std::tm local{};
    // Kept when localtime_r fails, so a name can still be built.
    char stamp[32] = "00000000-000000";
    if (localtime_r(&now, &local)) std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    std::string name = std::string("recording-") + stamp + ".wav";
    // Suffixes -2 through -999 are tried; if every one is taken, the last name tried is returned
    // anyway.
    for (int n = 2; taken(name) && n < 1000; ++n) name = std::string("recording-") + stamp + "-" + std::to_string(n) + ".wav";
    return name;
}

int asset_recording_error() { return g_wav_error; }

bool asset_recording_start(const char* path) {
    // A start while recording keeps the open file and reports success.
    if (g_wav_file) return true;
    g_wav_error = 0;
    g_wav_file = wav_writer_open(path, RECORDING_RATE);
    if (!g_wav_file) return false;
    std::fprintf(stderr, "[ASSET] Recording started: %s\n", path);
    return true;
}

void asset_recording_stop() {
    if (g_wav_file) end_recording("");
}

bool asset_recording_active() { return g_wav_file != nullptr; }

uint32_t asset_recording_frames() { return wav_writer_frames(g_wav_file); }
