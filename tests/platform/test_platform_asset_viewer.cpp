// The asset viewer in the running platform: the audio tap installed at
// start-up feeds it what goes to the speakers, and shutdown finishes an open
// recording.
#include "tests/platform/sdl_fixture.h"

#include "gui/asset_viewer/asset_audio.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace {

TEST_F(SdlPlatform, TapFeedsTheViewerAndShutdownFinishesTheRecording) {
    g_menu.volume = 50;
    g_menu.mute = 0;
    const std::string path = side_path("recording.wav");
    ASSERT_TRUE(asset_recording_start(path.c_str()));
    // Pairs reach the tap converted to the device's rate, a block at a time.
    for (int i = 0; i < 2048; ++i) on_audio_sample(&m.ctx, 1000, -1000);
    int16_t left = 0, right = 0;
    asset_audio_history(AUDIO_HISTORY_FRAMES - 1, &left, &right);
    EXPECT_NEAR(left, 500, 1) << "the viewer hears the sound after the volume";
    EXPECT_NEAR(right, -500, 1);
    const uint64_t frames = asset_recording_frames();
    EXPECT_GT(frames, 1900u);

    gb_platform_shutdown();
    EXPECT_FALSE(asset_recording_active());
    ASSERT_EQ(fs::file_size(path), 44u + 4u * frames);
    FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    uint8_t header[44] = {};
    ASSERT_EQ(std::fread(header, 1, 44, f), 44u);
    std::fclose(f);
    const uint32_t data = uint32_t(4 * frames);
    EXPECT_EQ(header[40] | header[41] << 8 | header[42] << 16, int(data)) << "shutdown wrote the final size into the header";
    EXPECT_EQ(header[4] | header[5] << 8 | header[6] << 16, int(data + 36));
    std::remove(path.c_str());
}

}  // namespace
