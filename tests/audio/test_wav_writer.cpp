// The WAV writer used for headless sound capture.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "audio/wav_writer.h"

namespace {

// The prefix keeps these files apart from other files in the shared temp directory.
std::string temp_path(const char* name) {
    return (std::filesystem::temp_directory_path() / (std::string("quarnel_wav_") + name)).string();
}

std::vector<uint8_t> read_all(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // Iterating the stream buffer reads the whole file as raw bytes, with no newline translation.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(WavWriter, WritesExactHeaderAndFramesForASmallFile) {
    std::string path = temp_path("small.wav");
    WavWriter* w = wav_writer_open(path.c_str(), 44150);
    ASSERT_NE(w, nullptr);
    // Samples are stored as 16-bit little-endian, so -1 becomes FF FF, 30720 becomes 00 78 and
    // -32768 becomes 00 80.
    EXPECT_TRUE(wav_writer_add(w, 1, -1));
    EXPECT_TRUE(wav_writer_add(w, 30720, -32768));
    EXPECT_TRUE(wav_writer_add(w, 0x1234, 0x0056));
    EXPECT_TRUE(wav_writer_close(w));

    // The RIFF size is the 36 header bytes after it plus 12 data bytes, 48; 44150 is 0xAC76, and
    // 44150 * 4 = 176600 bytes per second.
    const std::vector<uint8_t> expected = {
        'R', 'I', 'F', 'F', 48, 0, 0, 0,        // 12 data bytes + 36
        'W', 'A', 'V', 'E', 'f', 'm', 't', ' ',
        16, 0, 0, 0,                            // format chunk size
        1, 0, 2, 0,                             // PCM, stereo
        0x76, 0xAC, 0, 0,                       // 44150 frames per second
        0xD8, 0xB1, 0x02, 0,                    // 176600 bytes per second
        4, 0, 16, 0,                            // bytes per frame, bits per sample
        'd', 'a', 't', 'a', 12, 0, 0, 0,
        0x01, 0x00, 0xFF, 0xFF,
        0x00, 0x78, 0x00, 0x80,
        0x34, 0x12, 0x56, 0x00,
    };
    EXPECT_EQ(read_all(path), expected);
    std::remove(path.c_str());
}

TEST(WavWriter, CloseRecordsTheFrameCountOfALongRecording) {
    std::string path = temp_path("long.wav");
    WavWriter* w = wav_writer_open(path.c_str(), 44100);
    ASSERT_NE(w, nullptr);
    // One second at 44100 frames: 44100 * 4 = 176400 data bytes, and with the 44-byte header the
    // file is 176444 bytes.
    for (int i = 0; i < 44100; ++i) ASSERT_TRUE(wav_writer_add(w, int16_t(i), int16_t(-i)));
    ASSERT_TRUE(wav_writer_close(w));

    std::vector<uint8_t> bytes = read_all(path);
    ASSERT_EQ(bytes.size(), 176444u);
    auto u32 = [&](size_t at) {
        // The top byte is widened to uint32_t before the shift by 24 so that promotion to int
        // cannot overflow.
        return uint32_t(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | uint32_t(bytes[at + 3]) << 24);
    };
    // The RIFF size is 36 + 176400; the byte rate (offset 28) and the data size (offset 40) are
    // both 176400 only because the recording lasts exactly one second.
    EXPECT_EQ(u32(4), 176436u);
    EXPECT_EQ(u32(28), 176400u);
    EXPECT_EQ(u32(40), 176400u);
    std::remove(path.c_str());
}

TEST(WavWriter, EmptyRecordingHasZeroDataSize) {
    std::string path = temp_path("empty.wav");
    WavWriter* w = wav_writer_open(path.c_str(), 44150);
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(wav_writer_close(w));
    std::vector<uint8_t> bytes = read_all(path);
    ASSERT_EQ(bytes.size(), 44u);
    // With no frames the RIFF size is just the 36 header bytes and the data size is 0.
    EXPECT_EQ(bytes[4], 36);
    EXPECT_EQ(bytes[40], 0);
    std::remove(path.c_str());
}

TEST(WavWriter, OpenFailsWhereNoFileCanBeCreated) {
    // A path inside a directory that does not exist cannot be created, so open returns null.
    EXPECT_EQ(wav_writer_open("/nonexistent-directory/x/recording.wav", 44150), nullptr);
    EXPECT_EQ(wav_writer_open(nullptr, 44150), nullptr);
    EXPECT_FALSE(wav_writer_close(nullptr));
    EXPECT_FALSE(wav_writer_add(nullptr, 0, 0));
}

TEST(WavWriter, WriteErrorsAreReportedByClose) {
    if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full on this system";
    WavWriter* w = wav_writer_open("/dev/full", 44150);
    ASSERT_NE(w, nullptr);  // the header is still in the stream buffer
    bool all_added = true;
    // The call comes before && so that add still runs on every pass after a failure; 400000 bytes
    // overflow the buffer, so a flush to /dev/full must fail.
    for (int i = 0; i < 100000; ++i) all_added = wav_writer_add(w, 0, 0) && all_added;
    EXPECT_FALSE(all_added);
    EXPECT_FALSE(wav_writer_close(w));
}

}  // namespace
