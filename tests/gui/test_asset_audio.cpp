// The asset viewer's sound capture: the plot history, the recordings' names
// and their header, which stays honest when the recording is cut short or
// the disk refuses the data.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "gui/asset_viewer/asset_audio.h"
#include "platform/sound/audio_ring.h"

namespace fs = std::filesystem;

namespace {

// Reads the whole file; a missing file gives an empty vector.
std::vector<uint8_t> read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Little-endian 32-bit value at byte offset at.
uint32_t u32_at(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

// Each test gets its own directory from mkdtemp, removed in TearDown.
class AssetRecording : public ::testing::Test {
protected:
    fs::path dir_;
    fs::path wav_;
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "quarnel-asset-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        wav_ = dir_ / "recording.wav";
    }
    // Detaches the tap so later audio is not recorded. Stops any recording with stderr captured,
    // so its stop line does not reach the test log.
    void TearDown() override {
        audio_ring_set_tap(nullptr);
        testing::internal::CaptureStderr();
        asset_recording_stop();
        testing::internal::GetCapturedStderr();
        fs::remove_all(dir_);
    }
    void start() { ASSERT_TRUE(asset_recording_start(wav_.c_str())); }
    // Returns the log line asset_recording_stop writes.
    std::string stop() {
        testing::internal::CaptureStderr();
        asset_recording_stop();
        return testing::internal::GetCapturedStderr();
    }
};

// 44100 stereo 16-bit frames are 44100 × 4 = 176400 data bytes. With the 44-byte header the file
// is 176444 bytes, and the RIFF size at offset 4 is the file size minus 8, 176436.
TEST_F(AssetRecording, OneSecondOfFramesMakesTheExactFile) {
    testing::internal::CaptureStderr();
    start();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[ASSET] Recording started: " + wav_.string() + "\n");
    for (int i = 0; i < 44100; ++i) asset_viewer_push_audio(int16_t(i), int16_t(-i));
    EXPECT_EQ(asset_recording_frames(), 44100u);
    EXPECT_EQ(stop(), "[ASSET] Recording stopped: 44100 samples (1.0 sec)\n");
    EXPECT_FALSE(asset_recording_active());
    const std::vector<uint8_t> b = read_file(wav_);
    ASSERT_EQ(b.size(), 176444u);
    const uint8_t header[44] = {'R', 'I', 'F', 'F', 0x34, 0xB1, 0x02, 0x00, 'W', 'A', 'V', 'E',
                                'f', 'm', 't', ' ', 16, 0, 0, 0, 1, 0, 2, 0,
                                0x44, 0xAC, 0, 0, 0x10, 0xB1, 0x02, 0x00, 4, 0, 16, 0,
                                'd', 'a', 't', 'a', 0x10, 0xB1, 0x02, 0x00};
    EXPECT_TRUE(std::equal(header, header + 44, b.begin()));
    EXPECT_EQ(u32_at(b, 4), 176436u);
    EXPECT_EQ(u32_at(b, 40), 176400u);
    // Frame 300 sits at 44 + 4 × 300. The left sample is in the low half and the right sample
    // (-300) is in the high half, in two's complement.
    EXPECT_EQ(u32_at(b, 44 + 4 * 300), uint32_t(uint16_t(300)) | uint32_t(uint16_t(-300)) << 16);
}

// 1000 muted frames at rate 100 are recorded as silence. The 500 frames at rate 200 are neither
// recorded nor plotted, so the count stays 1000 and the data is 4000 zero bytes.
TEST_F(AssetRecording, TapRecordsMutedSilenceAndNothingAboveFullSpeed) {
    audio_ring_set_tap(asset_viewer_push_audio);
    testing::internal::CaptureStderr();
    start();
    testing::internal::GetCapturedStderr();
    for (int i = 0; i < 1000; ++i) audio_ring_produce(12000, -9000, 100, 0.0f);  // muted
    for (int i = 0; i < 500; ++i) audio_ring_produce(12000, -9000, 200, 1.0f);   // fast forward
    EXPECT_EQ(asset_recording_frames(), 1000u);
    // Starting at 1 makes a read of 0 show that the history was written.
    int16_t left = 1, right = 1;
    asset_audio_history(AUDIO_HISTORY_FRAMES - 1, &left, &right);
    EXPECT_EQ(left, 0) << "the plots freeze above 100 %";
    EXPECT_EQ(right, 0);
    stop();
    const std::vector<uint8_t> b = read_file(wav_);
    ASSERT_EQ(b.size(), 44u + 4000u);
    EXPECT_EQ(u32_at(b, 40), 4000u);
    EXPECT_TRUE(std::all_of(b.begin() + 44, b.end(), [](uint8_t v) { return v == 0; }));
}

// Two frames more than the history holds push frames 0 and 1 out, so the oldest is 2 and the
// newest is AUDIO_HISTORY_FRAMES + 1.
TEST_F(AssetRecording, HistoryKeepsTheLastFramesOldestFirst) {
    for (int i = 0; i < AUDIO_HISTORY_FRAMES + 2; ++i) asset_viewer_push_audio(int16_t(i), int16_t(-i));
    int16_t left, right;
    asset_audio_history(0, &left, &right);
    EXPECT_EQ(left, 2);
    EXPECT_EQ(right, -2);
    asset_audio_history(AUDIO_HISTORY_FRAMES - 1, &left, &right);
    EXPECT_EQ(left, AUDIO_HISTORY_FRAMES + 1);
    EXPECT_FALSE(asset_recording_active()) << "no file while idle";
}

// The child records 2 s plus 30000 frames and is then killed, so no stop runs. The header must
// already claim exactly the two full seconds, and the file may hold less than a second more than
// that.
TEST_F(AssetRecording, KilledProcessLeavesAHeaderWithinTheLastSecondOfItsData) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (!asset_recording_start(wav_.c_str())) _exit(1);
        for (int i = 0; i < 44100 * 2 + 30000; ++i) asset_viewer_push_audio(int16_t(i), int16_t(i));
        raise(SIGKILL);
        _exit(2);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    const std::vector<uint8_t> b = read_file(wav_);
    ASSERT_GE(b.size(), 44u);
    const uint32_t data = u32_at(b, 40);
    // The RIFF size is always the data size plus the 36 header bytes that follow it.
    EXPECT_EQ(u32_at(b, 4), data + 36);
    EXPECT_EQ(data, 2u * 176400u) << "the header was brought up to date after each second";
    EXPECT_GE(b.size() - 44, data) << "the data the header claims is all there";
    EXPECT_LT(b.size() - 44 - data, 176400u);
}

// Writing through a link to /dev/full fails on the disk and not at open, so start succeeds. The
// loop ends once the recording turns itself off.
TEST_F(AssetRecording, FailedWriteStopsTheRecordingWithALogLine) {
    std::error_code ec;
    fs::create_symlink("/dev/full", wav_, ec);
    if (ec) GTEST_SKIP() << "no /dev/full link: " << ec.message();
    testing::internal::CaptureStderr();
    start();
    for (int i = 0; i < 44100 && asset_recording_active(); ++i) asset_viewer_push_audio(1, 1);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(asset_recording_active());
    EXPECT_NE(log.find("[ASSET] Recording stopped (write failed): 0 samples (0.0 sec)\n"), std::string::npos)
        << log;
}

// /dev/null is not a directory, so start fails. Pushed frames are then ignored, and nothing is
// logged.
TEST_F(AssetRecording, UnwritableDirectoryStaysIdleAndSilent) {
    testing::internal::CaptureStderr();
    EXPECT_FALSE(asset_recording_start("/dev/null/recording.wav"));
    EXPECT_FALSE(asset_recording_active());
    asset_viewer_push_audio(5, 5);
    EXPECT_EQ(asset_recording_frames(), 0u);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

// The heading says how much sound the plots hold: 2048 frames at 44100 Hz
// are 46 ms, which a one-decimal seconds figure showed as 0.0.
TEST(AssetAudioHeading, ShowsTheSpanOfTheHistory) {
    // 22 frames are half a millisecond, which still shows as 1 ms and not 0.
    const struct {
        int frames;
        const char* text;
    } cases[] = {{0, "Audio Waveform (no sound yet)"}, {22, "Audio Waveform (last 1 ms)"},
                 {441, "Audio Waveform (last 10 ms)"}, {AUDIO_HISTORY_FRAMES, "Audio Waveform (last 46 ms)"}};
    for (const auto& c : cases) EXPECT_EQ(asset_audio_heading(c.frames), c.text) << c.frames;
    for (int i = 0; i < AUDIO_HISTORY_FRAMES + 5; ++i) asset_viewer_push_audio(0, 0);
    // After more pushes than the history holds, the count stays at AUDIO_HISTORY_FRAMES.
    EXPECT_EQ(asset_audio_history_frames(), AUDIO_HISTORY_FRAMES) << "the span stops at the history's size";
}

// mktime reads the fields as local time, so the name is built from the local start time.
TEST(AssetRecordingName, NamedByItsStartTimeAndNeverAnotherRecordingsName) {
    std::tm local{};
    local.tm_year = 2026 - 1900;
    local.tm_mon = 11;
    local.tm_mday = 14;
    local.tm_hour = 9;
    local.tm_min = 5;
    local.tm_sec = 7;
    local.tm_isdst = -1;
    const std::time_t at = std::mktime(&local);
    EXPECT_EQ(asset_recording_name(at, [](const std::string&) { return false; }), "recording-20261214-090507.wav");
    // Two recordings started in the same second.
    std::vector<std::string> asked;
    // The callback reports the first two names as taken. The third name asked, with suffix -3, is
    // chosen, and numbering starts at -2.
    const std::string name = asset_recording_name(at, [&](const std::string& n) {
        asked.push_back(n);
        return asked.size() < 3;
    });
    EXPECT_EQ(name, "recording-20261214-090507-3.wav");
    EXPECT_EQ(asked, (std::vector<std::string>{"recording-20261214-090507.wav", "recording-20261214-090507-2.wav",
                                               "recording-20261214-090507-3.wav"}));
}

}  // namespace
