/*
 * Tests the scripted input list and the frame dump list that drive automated runs.
 * input_script_parse turns comma-separated frame:letters:duration tokens into entries, logging
 * each kept one, and input_script_apply clears active-low joypad bits on the frames an entry
 * covers. dump_frames_parse holds frame numbers, and dump_frames_step hashes the screen on a
 * listed frame, logs the hash and writes a PPM named from the prefix. Both lists are module state,
 * so the fixture clears them with empty strings, resets the prefix and captures standard output
 * for the log checks.
 */
#include "platform/script/input_script.h"

#include "core/frame_image.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr size_t PIXELS = 160 * 144;

struct Joypad {
    uint8_t dpad = 0xFF, buttons = 0xFF;
};

// Both bytes default to 0xFF, nothing pressed; apply changes the copy in place and it is returned.
Joypad pressed_on(int frame, Joypad live = {}) {
    input_script_apply(frame, &live.dpad, &live.buttons);
    return live;
}

class ScriptTest : public testing::Test {
protected:
    void SetUp() override {
        input_script_parse("");
        dump_frames_parse("");
        dump_frames_set_prefix("screenshot");
        testing::internal::CaptureStdout();
    }
    // Reading the capture ends it, pairing the CaptureStdout call that output() or SetUp left
    // open.
    void TearDown() override { testing::internal::GetCapturedStdout(); }
    // Standard output since the last call.
    static std::string output() {
        std::string out = testing::internal::GetCapturedStdout();
        // Restarting capture means the next call sees only text printed after this one.
        testing::internal::CaptureStdout();
        return out;
    }
};

using InputScript = ScriptTest;
using DumpFrames = ScriptTest;

TEST_F(InputScript, ListPressesEachEntryForItsFrames) {
    input_script_parse("60:A:10,100:UR:1");
    EXPECT_EQ(output(),
              "[AUTO] Added input: Frame 60, Btns 'A', Dur 10\n"
              "[AUTO] Added input: Frame 100, Btns 'UR', Dur 1\n");
    ASSERT_EQ(input_script_count(), 2);
    struct Case {
        int frame;
        uint8_t dpad, buttons;
    };
    // 60:A:10 covers frames 60 to 69, clearing bit 0 of buttons (0xFE); 100:UR:1 covers frame 100
    // only and clears Up 0x04 and Right 0x01 from the d-pad, 0xFF to 0xFA.
    const Case cases[] = {{59, 0xFF, 0xFF}, {60, 0xFF, 0xFE}, {69, 0xFF, 0xFE}, {70, 0xFF, 0xFF},
                          {99, 0xFF, 0xFF}, {100, 0xFA, 0xFF}, {101, 0xFF, 0xFF}};
    for (const Case& c : cases) {
        const Joypad j = pressed_on(c.frame);
        EXPECT_EQ(j.dpad, c.dpad) << c.frame;
        EXPECT_EQ(j.buttons, c.buttons) << c.frame;
    }
}

TEST_F(InputScript, LettersClearTheirActiveLowBits) {
    struct Case {
        const char* letters;
        uint8_t dpad, buttons;
    };
    // The d-pad uses bits 0 to 3 for Right, Left, Up, Down and the buttons byte bits 0 to 3 for A,
    // B, Select, Start, so all eight letters leave 0xF0.
    const Case cases[] = {
        {"U", 0xFB, 0xFF}, {"D", 0xF7, 0xFF}, {"L", 0xFD, 0xFF}, {"R", 0xFE, 0xFF},
        {"A", 0xFF, 0xFE}, {"B", 0xFF, 0xFD}, {"S", 0xFF, 0xF7}, {"T", 0xFF, 0xFB},  // S is Start, T Select
        {"UDLRABST", 0xF0, 0xF0},
        {"A+xA?A", 0xFF, 0xFE},  // other characters ignored, repetition harmless
        {"a", 0xFF, 0xFF},       // lower case presses nothing, though the entry is kept
    };
    for (const Case& c : cases) {
        input_script_parse((std::string("5:") + c.letters + ":1").c_str());
        ASSERT_EQ(input_script_count(), 1) << c.letters;
        const Joypad j = pressed_on(5);
        EXPECT_EQ(j.dpad, c.dpad) << c.letters;
        EXPECT_EQ(j.buttons, c.buttons) << c.letters;
    }
    // output() is not called inside the loop, so all eleven log lines are searched at once.
    EXPECT_NE(output().find("[AUTO] Added input: Frame 5, Btns 'a', Dur 1\n"), std::string::npos);
}

TEST_F(InputScript, MalformedTokensAreSkippedSilently) {
    struct Case {
        const char* token;
        bool stored;
    };
    // A token is kept only with a numeric start, a letters field of at most 15 characters and a
    // numeric duration; each kept token prints one line and a skipped one prints nothing.
    const Case cases[] = {
        {"60:A", false},     {"60::10", false},   {"x:A:10", false},  {":A:10", false},
        {"60:A:", false},    {"60:A:x", false},   {"60 :A:10", false},
        {"60:ABCDEFGHIJKLMNOP:10", false},  // 16 letters: too long for the field
        {"60:ABCDEFGHIJKLMNO:10", true},    // 15 fit
        {"60:A:10junk", true},              // whatever follows the duration is ignored
        {" 60:A: 10", true},                // numbers may have leading blanks
    };
    for (const Case& c : cases) {
        input_script_parse(c.token);
        EXPECT_EQ(input_script_count(), c.stored ? 1 : 0) << c.token;
        EXPECT_EQ(output().empty(), !c.stored) << c.token;
    }
}

TEST_F(InputScript, KeepsTheFirstHundredValidEntries) {
    std::string text;
    // The bad tokens are skipped without using up the cap, so the valid entries for frames 0 to 99
    // are kept and frame 100's entry is lost.
    for (int i = 0; i < 150; ++i) text += std::to_string(i) + ":A:1,bad,";
    input_script_parse(text.c_str());
    ASSERT_EQ(input_script_count(), 100);
    EXPECT_EQ(input_script_entries()[99].start_frame, 99u);
    EXPECT_EQ(pressed_on(99).buttons, 0xFE);
    EXPECT_EQ(pressed_on(100).buttons, 0xFF);
}

TEST_F(InputScript, LaterListReplacesAndNullKeeps) {
    input_script_parse("1:A:5,2:B:5");
    // Each parse replaces the whole list, while a null pointer keeps the current one; the survivor
    // is Start, 0xF7.
    input_script_parse("3:S:5");
    ASSERT_EQ(input_script_count(), 1);
    input_script_parse(nullptr);
    ASSERT_EQ(input_script_count(), 1);
    EXPECT_EQ(input_script_entries()[0].buttons, 0xF7);
}

TEST_F(InputScript, ScriptAddsToLiveInputAndZeroDurationNeverPresses) {
    input_script_parse("10:U:3,10:B:0");
    // The player holds Down and A: the script adds Up and never releases them.
    const Joypad j = pressed_on(11, {0xF7, 0xFE});
    EXPECT_EQ(j.dpad, 0xF3);
    EXPECT_EQ(j.buttons, 0xFE);
}

TEST_F(DumpFrames, ParsesCommaSeparatedFrameNumbers) {
    // The non-numeric x is kept as 0, the leading blank is accepted and the repeated 7 is kept, so
    // five numbers result.
    dump_frames_parse("7,12,x,7, 30");
    ASSERT_EQ(dump_frames_count(), 5);
    const std::vector<int> got(dump_frames_list(), dump_frames_list() + 5);
    EXPECT_EQ(got, (std::vector<int>{7, 12, 0, 7, 30}));
    dump_frames_parse(nullptr);
    EXPECT_EQ(dump_frames_count(), 5);

    std::string many;
    // Only the first 100 of 150 numbers fit, so the list ends at 100.
    for (int i = 1; i <= 150; ++i) many += std::to_string(i) + ",";
    dump_frames_parse(many.c_str());
    EXPECT_EQ(dump_frames_count(), 100);
    EXPECT_EQ(dump_frames_list()[99], 100);
}

TEST_F(DumpFrames, PrefixKeepsAtMost63Characters) {
    // The prefix is cut to 63 characters, and a null pointer keeps the previous prefix.
    dump_frames_set_prefix(std::string(80, 'p').c_str());
    EXPECT_EQ(std::string(dump_frames_prefix()), std::string(63, 'p'));
    dump_frames_set_prefix(nullptr);
    EXPECT_EQ(std::string(dump_frames_prefix()).size(), 63u);
}

TEST_F(DumpFrames, HashFollowsTheMultiplyXorRule) {
    std::vector<uint32_t> pixels(PIXELS, 0);
    // The results fit h = h * 33 XOR pixel from zero over every pixel in order: only the last two
    // pixels are nonzero, giving (1 x 33) XOR 2.
    EXPECT_EQ(gb_frame_hash(pixels.data()), 0u);
    pixels[PIXELS - 1] = 0xDEADBEEF;
    EXPECT_EQ(gb_frame_hash(pixels.data()), 0xDEADBEEFu);
    pixels[PIXELS - 2] = 1;
    pixels[PIXELS - 1] = 2;
    EXPECT_EQ(gb_frame_hash(pixels.data()), (1u * 33u) ^ 2u);
}

class DumpFiles : public ScriptTest {
protected:
    void SetUp() override {
        ScriptTest::SetUp();
        // mkdtemp replaces the XXXXXX in place with a fresh folder name.
        char pattern[] = "/tmp/quarnel-dump-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override {
        ScriptTest::TearDown();
        fs::remove_all(dir);
    }
    std::string dir;
};

TEST_F(DumpFiles, ListedFrameIsHashedAndWrittenAsPpm) {
    std::vector<uint32_t> pixels(PIXELS, 0);
    pixels[0] = 0xFF123456;
    pixels[PIXELS - 1] = 0x00ABCDEF;
    const std::string prefix = dir + "/run";
    dump_frames_set_prefix(prefix.c_str());
    dump_frames_parse("7");

    dump_frames_step(pixels.data(), 6);
    EXPECT_EQ(output(), "");
    dump_frames_step(pixels.data(), 7);
    // Files are named prefix, underscore, frame number padded to five digits, and .ppm.
    const std::string file = prefix + "_00007.ppm";
    char hash_line[64];
    std::snprintf(hash_line, sizeof hash_line, "[AUTO] Frame 7 hash: %08X\n", gb_frame_hash(pixels.data()));
    EXPECT_EQ(output(), std::string(hash_line) + "[AUTO] Saved screenshot: " + file + "\n");

    // 15 header bytes plus 160 x 144 pixels of 3 bytes each make 69135.
    ASSERT_EQ(fs::file_size(file), 69135u);
    std::ifstream in(file, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const std::string header = "P6\n160 144\n255\n";
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + long(header.size())), header);
    // Red, green, blue; alpha dropped.
    EXPECT_EQ(bytes[header.size()], 0x12);
    EXPECT_EQ(bytes[header.size() + 1], 0x34);
    EXPECT_EQ(bytes[header.size() + 2], 0x56);
    EXPECT_EQ(bytes[bytes.size() - 3], 0xAB);
    EXPECT_EQ(bytes[bytes.size() - 1], 0xEF);
}

TEST_F(DumpFiles, FrameListedTwiceIsDumpedTwice) {
    std::vector<uint32_t> pixels(PIXELS, 0);
    dump_frames_set_prefix((dir + "/twice").c_str());
    dump_frames_parse("3,3");
    dump_frames_step(pixels.data(), 3);
    // A number listed twice is handled twice, writing and logging the file both times.
    const std::string once = "[AUTO] Frame 3 hash: 00000000\n[AUTO] Saved screenshot: " + dir + "/twice_00003.ppm\n";
    EXPECT_EQ(output(), once + once);
}

TEST_F(DumpFiles, UnwritableFileStillLogsTheHash) {
    std::vector<uint32_t> pixels(PIXELS, 0);
    // The missing subfolder is not created, the file cannot be opened, and only the hash line is
    // printed.
    dump_frames_set_prefix((dir + "/missing/run").c_str());
    dump_frames_parse("12");
    dump_frames_step(pixels.data(), 12);
    EXPECT_EQ(output(), "[AUTO] Frame 12 hash: 00000000\n");
    EXPECT_FALSE(fs::exists(dir + "/missing"));
}

TEST_F(DumpFiles, FileThatCannotBeWrittenWholeIsNotReportedSaved) {
    if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
    std::vector<uint32_t> pixels(PIXELS, 0);
    dump_frames_set_prefix((dir + "/full").c_str());
    dump_frames_parse("5");
    // The dump lands on a device that reports "no space left".
    ASSERT_EQ(symlink("/dev/full", (dir + "/full_00005.ppm").c_str()), 0);
    dump_frames_step(pixels.data(), 5);
    EXPECT_EQ(output(), "[AUTO] Frame 5 hash: 00000000\n");
}

}  // namespace
