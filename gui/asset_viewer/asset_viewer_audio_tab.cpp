// The asset viewer's Audio tab: plots of the last output frames and the
// buttons of the WAV recording.
#include <imgui.h>

#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "core/utf8_file.h"
#include "gui/asset_viewer/asset_audio.h"
#include "gui/asset_viewer/asset_export.h"
#include "gui/asset_viewer/asset_viewer_internal.h"

namespace {

float left_f[AUDIO_HISTORY_FRAMES];
float right_f[AUDIO_HISTORY_FRAMES];
float mixed_f[AUDIO_HISTORY_FRAMES];

// The file being recorded, kept to name it when the recording ends.
char g_recording_path[512];
bool g_recording_seen = false;

void plot(const char* title, const char* id, const float* values) {
    ImGui::Text("%s", title);
    // An explicit width: older library versions take a negative one literally.
    const ImVec2 size(ImGui::GetContentRegionAvail().x, 6 * ImGui::GetTextLineHeight());
    ImGui::PlotLines(id, values, AUDIO_HISTORY_FRAMES, 0, nullptr, -1.0f, 1.0f, size);
}

// Whether a file of that name is in the side-file folder already.
bool recording_taken(const std::string& name) {
    char path[sizeof g_recording_path];
    asset_export_path(path, sizeof path, name.c_str());
    struct stat st;
    return path[0] && utf8_stat(path, &st) == 0;
}

void start_recording() {
    const std::string name = asset_recording_name(std::time(nullptr), recording_taken);
    asset_export_path(g_recording_path, sizeof g_recording_path, name.c_str());
    errno = 0;
    if (!asset_recording_start(g_recording_path)) {
        const std::string result = asset_export_result(g_recording_path, false, errno);
        std::fprintf(stderr, "[ASSET] %s\n", result.c_str());
        asset_viewer_report(AssetTab::audio, result, true);
        return;
    }
    asset_viewer_report(AssetTab::audio, std::string("Recording to ") + g_recording_path, false);
    g_recording_seen = true;
}

void stop_recording() {
    const uint32_t frames = asset_recording_frames();
    asset_recording_stop();
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, " (%.1f sec)", double(frames) / RECORDING_RATE);
    asset_viewer_report(AssetTab::audio, asset_export_result(g_recording_path, true, 0) + seconds, false);
    g_recording_seen = false;
}

}  // namespace

void asset_viewer_draw_audio_tab() {
    ImGui::TextUnformatted(asset_audio_heading(asset_audio_history_frames()).c_str());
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
    // A write that failed has ended the recording since the last frame.
    if (g_recording_seen && !asset_recording_active()) {
        const int error = asset_recording_error();
        asset_viewer_report(AssetTab::audio, std::string("Recording to ") + g_recording_path + " stopped: " +
                                                 (error ? std::strerror(error) : "the file could not be written"),
                            true);
        g_recording_seen = false;
    }
    if (asset_recording_active()) {
        const uint32_t frames = asset_recording_frames();
        ImGui::Text("Recording: %.1f sec (%u samples)", double(frames) / RECORDING_RATE, frames);
        if (ImGui::Button("Stop Recording")) stop_recording();
    } else if (ImGui::Button("Start Recording (WAV)")) {
        start_recording();
    }
    asset_viewer_show_report(AssetTab::audio);
}
