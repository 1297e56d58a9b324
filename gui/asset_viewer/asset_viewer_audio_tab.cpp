// The asset viewer's Audio tab: plots of the last output frames and the
// buttons of the WAV recording.
#include <imgui.h>

#include <cstdint>

#include "gui/asset_viewer/asset_audio.h"
#include "gui/asset_viewer/asset_viewer_internal.h"

namespace {

float left_f[AUDIO_HISTORY_FRAMES];
float right_f[AUDIO_HISTORY_FRAMES];
float mixed_f[AUDIO_HISTORY_FRAMES];

void plot(const char* title, const char* id, const float* values) {
    ImGui::Text("%s", title);
    // An explicit width: older library versions take a negative one literally.
    const ImVec2 size(ImGui::GetContentRegionAvail().x, 80);
    ImGui::PlotLines(id, values, AUDIO_HISTORY_FRAMES, 0, nullptr, -1.0f, 1.0f, size);
}

}  // namespace

void asset_viewer_draw_audio_tab() {
    ImGui::Text("Audio Waveform (last %.1f sec)", double(AUDIO_HISTORY_FRAMES) / RECORDING_RATE);
    for (int i = 0; i < AUDIO_HISTORY_FRAMES; ++i) {
        int16_t left, right;
        asset_audio_history(i, &left, &right);
        left_f[i] = left * (1.0f / 32768);
        right_f[i] = right * (1.0f / 32768);
        mixed_f[i] = (left_f[i] + right_f[i]) / 2;
    }
    plot("Left Channel:", "##left", left_f);
    plot("Right Channel:", "##right", right_f);
    plot("Mixed:", "##mixed", mixed_f);
    ImGui::Separator();
    if (asset_recording_active()) {
        const uint32_t frames = asset_recording_frames();
        ImGui::Text("Recording: %.1f sec (%u samples)", double(frames) / RECORDING_RATE, frames);
        if (ImGui::Button("Stop Recording")) asset_recording_stop();
    } else if (ImGui::Button("Start Recording (WAV)")) {
        char path[512];
        asset_export_path(path, sizeof path, "recording.wav");
        asset_recording_start(path);
    }
}
