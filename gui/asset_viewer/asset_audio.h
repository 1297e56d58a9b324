// The asset viewer's sound capture: the last AUDIO_HISTORY_FRAMES output
// frames for the plots, and the WAV recordings ("recording-YYYYMMDD-HHMMSS.wav").
// Fed by the
// audio output path's tap with every frame sent towards the speakers (after
// volume and mute; nothing while the game runs above 100 %). Plain code on
// the main thread; the Audio tab draws from it.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>

constexpr int AUDIO_HISTORY_FRAMES = 2048;
// The rate the recording's header states: the audio device's.
constexpr uint32_t RECORDING_RATE = 44100;

// The tap: keeps the pair in the history and, while recording, appends it to
// the file. The header is brought up to date about once a second of sound,
// so a recording cut short still describes its data; a write that fails ends
// the recording with a log line.
void asset_viewer_push_audio(int16_t left, int16_t right);

// Frame i of the history, 0 the oldest.
void asset_audio_history(int i, int16_t* left, int16_t* right);
// Frames of the history that hold sound: 0 at start, then up to its size.
int asset_audio_history_frames();
// The plots' heading with the span of sound `frames` of history hold:
// "Audio Waveform (last 46 ms)", or "Audio Waveform (no sound yet)".
std::string asset_audio_heading(int frames);

// The name of a recording started at local time `now`:
// "recording-YYYYMMDD-HHMMSS.wav", or with "-2", "-3", ... before ".wav"
// while `taken` says the name is in use, so no recording replaces another.
std::string asset_recording_name(std::time_t now, const std::function<bool(const std::string&)>& taken);

// Opens `path` (replacing it) and starts recording. False, with nothing
// logged and no recording, when the file cannot be created.
bool asset_recording_start(const char* path);
// Finishes the header, closes the file and logs the length. Nothing while
// idle.
void asset_recording_stop();
bool asset_recording_active();
// The system's reason (an errno value) a write ended the last recording; 0
// when none did.
int asset_recording_error();
// Frames written since the recording started.
uint32_t asset_recording_frames();
