// The built player's outputs besides the window, run as a user would on small
// programs built here: the sound a real SDL audio device receives (SDL's
// "disk" driver records exactly what the device callback hands it), the
// battery-RAM file beside the executable, and scripted presses seen in the
// dumped frames.
#include "tests/platform/player_process.h"
#include "tests/platform/latency_rom.h"
#include "tests/support/test_machine.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>

namespace {

namespace fs = std::filesystem;

constexpr int DEVICE_RATE = 44100;

// Sound chip channel 1, 50 % duty, full volume, both outputs, frequency
// register 0x706: 131072 / (2048 - 0x706) = 524.288 Hz in emulated time.
// The chip makes about 44150.6 frames per emulated second and the device
// plays 44100, so the tone is heard about 0.11 % higher.
constexpr double TONE_HZ = 131072.0 / (2048 - 0x706) * 44150.6 / DEVICE_RATE;

std::vector<uint8_t> tone_rom() {
    RomSpec spec;
    spec.title = "SOUNDTEST";
    std::vector<uint8_t> rom = make_rom(spec);
    put_code(rom, 0x100, {0x00, 0xC3, 0x50, 0x01});  // NOP; JP 0x0150
    put_code(rom, 0x150, {
        0x3E, 0x80, 0xE0, 0x26,  // NR52: sound on
        0x3E, 0x77, 0xE0, 0x24,  // NR50: both master volumes 7
        0x3E, 0xFF, 0xE0, 0x25,  // NR51: every channel to both sides
        0x3E, 0x80, 0xE0, 0x11,  // NR11: 50 % duty
        0x3E, 0xF0, 0xE0, 0x12,  // NR12: volume 15, no envelope
        0x3E, 0x06, 0xE0, 0x13,  // NR13: frequency low bits
        0x3E, 0x87, 0xE0, 0x14,  // NR14: trigger, frequency high bits 7
        0x3E, 0x91, 0xE0, 0x40,  // LCDC: display on
        0x18, 0xFE,              // JR -2
    });
    fix_header_checksum(rom);
    return rom;
}

// MBC5 with 32 KiB of battery-backed RAM. Enables the RAM, adds one to the
// byte at 0xA000 of bank 0, stores 0x5A at 0xA123 of bank 3, and disables
// the RAM again, which is when the cartridge's contents are saved.
std::vector<uint8_t> battery_rom() {
    RomSpec spec;
    spec.cart_type = 0x1B;
    spec.ram_size_code = 0x03;
    spec.title = "BATTERYTEST";
    std::vector<uint8_t> rom = make_rom(spec);
    put_code(rom, 0x100, {0x00, 0xC3, 0x50, 0x01});
    put_code(rom, 0x150, {
        0x3E, 0x0A, 0xEA, 0x00, 0x00,  // RAM enable
        0xFA, 0x00, 0xA0,              // LD A,(0xA000)
        0x3C,                          // INC A
        0xEA, 0x00, 0xA0,              // LD (0xA000),A
        0x3E, 0x03, 0xEA, 0x00, 0x40,  // RAM bank 3
        0x3E, 0x5A, 0xEA, 0x23, 0xA1,  // LD (0xA123),0x5A
        0x3E, 0x00, 0xEA, 0x00, 0x00,  // RAM disable
        0x3E, 0x91, 0xE0, 0x40,        // display on
        0x18, 0xFE,                    // JR -2
    });
    fix_header_checksum(rom);
    return rom;
}

// Colour 0 of background palette 0 fills the empty picture: red while the
// A button is down, white otherwise.
std::vector<uint8_t> button_colour_rom() {
    RomSpec spec;
    spec.title = "BUTTONTEST";
    std::vector<uint8_t> rom = make_rom(spec);
    put_code(rom, 0x100, {0x00, 0xC3, 0x50, 0x01});
    put_code(rom, 0x150, {
        0x3E, 0x91, 0xE0, 0x40,  // display on
        // loop (0x154):
        0x3E, 0x10, 0xE0, 0x00,  // select the button line
        0xF0, 0x00,              // LDH A,(P1)
        0xE6, 0x01,              // AND 0x01 (A, active low)
        0x3E, 0x80, 0xE0, 0x68,  // palette index 0, auto-increment (LD keeps the flags)
        0x20, 0x0A,              // JR NZ,released
        0x3E, 0x1F, 0xE0, 0x69,  // red: 0x001F
        0x3E, 0x00, 0xE0, 0x69,
        0x18, 0xE8,              // JR loop
        // released (0x16C):
        0x3E, 0xFF, 0xE0, 0x69,  // white: 0x7FFF
        0x3E, 0x7F, 0xE0, 0x69,
        0x18, 0xDE,              // JR loop
    });
    fix_header_checksum(rom);
    return rom;
}

struct Pixel {
    int r, g, b;
};

// The pixels of a 160 x 144 binary PPM; empty when the header is not the
// player's.
std::vector<Pixel> ppm_pixels(const std::string& bytes) {
    const std::string header = "P6\n160 144\n255\n";
    if (bytes.compare(0, header.size(), header) != 0 || bytes.size() != header.size() + 160 * 144 * 3) return {};
    std::vector<Pixel> out;
    for (size_t i = header.size(); i + 2 < bytes.size(); i += 3)
        out.push_back({uint8_t(bytes[i]), uint8_t(bytes[i + 1]), uint8_t(bytes[i + 2])});
    return out;
}

// The frame hash over 0xAARRGGBB pixels of an opaque picture.
uint32_t frame_hash(const std::vector<Pixel>& pixels) {
    uint32_t h = 0;
    for (const Pixel& p : pixels)
        h = (h * 33) ^ (0xFF000000u | uint32_t(p.r) << 16 | uint32_t(p.g) << 8 | uint32_t(p.b));
    return h;
}

using PlayerAudio = PlayerProcess;

TEST_F(PlayerAudio, AudioDeviceReceivesTheChipToneAt44100FramesPerSecond) {
    const std::string rom = file("sound.gb", tone_rom());
    struct Case { const char* settings; int peak_divisor; };
    const Case cases[] = {{"", 1}, {"volume 50\n", 2}};
    int full_peak = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.settings);
        // The settings file is read from beside the executable.
        const std::string exe = dir + "/quarnel-dev";
        fs::copy_file(QUARNEL_DEV_BIN, exe, fs::copy_options::overwrite_existing);
        file("bindings.cfg", std::vector<uint8_t>(c.settings, c.settings + std::strlen(c.settings)));
        const std::string raw = dir + "/device.raw";

        const auto start = std::chrono::steady_clock::now();
        const std::string env = "SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE='" + raw + "'";
        const PlayerResult r = run(exe.c_str(), {"--rom", rom}, env, 3);
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.err.find("[SDL] Audio initialized: 44100 Hz, 2 channels\n"), std::string::npos) << r.err;

        // Raw signed 16-bit little-endian stereo frames, as many as the
        // device played while the player ran: about 44100 a second.
        const std::string bytes = slurp(raw);
        ASSERT_EQ(bytes.size() % 4, 0u);
        const size_t frames = bytes.size() / 4;
        EXPECT_GE(double(frames), 1.0 * DEVICE_RATE) << "a three-second run plays at least a second";
        EXPECT_LE(double(frames), 1.05 * DEVICE_RATE * wall + 1024);

        std::vector<int16_t> left(frames);
        size_t first = frames, last = 0;
        int peak = 0;
        for (size_t i = 0; i < frames; ++i) {
            const auto* p = reinterpret_cast<const uint8_t*>(bytes.data()) + 4 * i;
            left[i] = int16_t(p[0] | p[1] << 8);
            const int16_t right = int16_t(p[2] | p[3] << 8);
            ASSERT_EQ(left[i], right) << "frame " << i << ": the channel goes to both sides alike";
            if (left[i] != 0) {
                first = std::min(first, i);
                last = i;
            }
            peak = std::max(peak, std::abs(int(left[i])));
        }
        ASSERT_LT(first, last) << "the device played only silence";

        // The pitch in device frames: the tone played unchanged at 44100
        // frames a second. Measured over the first second of sound, before
        // the ring has filled (the emulation runs a little faster than the
        // device drains, and a full ring drops frames), as the median
        // distance between rising edges, which a short gap cannot move.
        const int mid = peak / 2;
        std::vector<int> periods;
        size_t previous = 0;
        for (size_t i = first + 1; i <= std::min(last, first + DEVICE_RATE); ++i) {
            if (!(left[i - 1] < mid && left[i] >= mid)) continue;
            if (previous) periods.push_back(int(i - previous));
            previous = i;
        }
        ASSERT_GT(periods.size(), 100u);
        std::nth_element(periods.begin(), periods.begin() + periods.size() / 2, periods.end());
        EXPECT_NEAR(periods[periods.size() / 2], DEVICE_RATE / TONE_HZ, DEVICE_RATE / TONE_HZ * 0.025);

        if (c.peak_divisor == 1)
            full_peak = peak;
        else
            EXPECT_EQ(peak, full_peak / c.peak_divisor) << "master volume scales what the device plays";
    }
    EXPECT_GT(full_peak, 1000);
}

using PlayerBattery = PlayerProcess;

TEST_F(PlayerBattery, LockingCartridgeRamWritesTheSaveFileBesideThePlayer) {
    const std::string exe = dir + "/quarnel-dev";
    fs::copy_file(QUARNEL_DEV_BIN, exe);
    const std::string rom = file("battery.gb", battery_rom());
    const std::string sav = dir + "/BATTERYTEST.sav";
    // The instruction limit ends the run without the exit-time save: the
    // file can only come from the game locking its RAM.
    const std::vector<std::string> args = {"--rom", rom, "--limit", "200000"};

    struct Step {
        const char* what;
        bool short_file;  // replace the file with 100 bytes of 7 first
        bool loaded;
        uint8_t counter;
    };
    const Step steps[] = {
        {"no file yet", false, false, 1},
        {"the saved RAM comes back", false, true, 2},
        {"a short file keeps the bytes it had", true, false, 8},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        if (s.short_file) file("BATTERYTEST.sav", std::vector<uint8_t>(100, 7));
        const PlayerResult r = run(exe.c_str(), args);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out.find("[VEXL] Loaded battery RAM for 'BATTERYTEST'\n") != std::string::npos, s.loaded) << r.out;
        EXPECT_NE(r.out.find("[VEXL] Saved battery RAM for 'BATTERYTEST'\n"), std::string::npos) << r.out;

        const std::string ram = slurp(sav);
        ASSERT_EQ(ram.size(), 32768u) << "the whole cartridge RAM, whatever was read";
        EXPECT_EQ(uint8_t(ram[0]), s.counter);
        EXPECT_EQ(uint8_t(ram[3 * 8192 + 0x123]), 0x5A);
        if (s.short_file) {
            EXPECT_EQ(ram[99], 7);
            EXPECT_EQ(ram[100], 0);
        }
        EXPECT_FALSE(fs::exists(sav + ".tmp"));
    }
}

using PlayerScript = PlayerProcess;

TEST_F(PlayerScript, ScriptedPressesShowInTheDumpedFramesAndTheirHashes) {
    const std::string rom = file("buttons.gb", button_colour_rom());
    const std::string prefix = dir + "/shot";
    const PlayerResult r = run(QUARNEL_DEV_BIN, {"--rom", rom, "--input", "1:A:10", "--dump-frames", "5,30,5",
                                                 "--screenshot-prefix", prefix, "--limit", "800000"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("[AUTO] Added input: Frame 1, Btns 'A', Dur 10\n"), std::string::npos) << r.out;

    struct Dump { int frame; bool red; int listed; };
    for (const Dump& d : {Dump{5, true, 2}, Dump{30, false, 1}}) {
        char name[32];
        std::snprintf(name, sizeof name, "_%05d.ppm", d.frame);
        const std::string path = prefix + name;
        const std::string bytes = slurp(path);
        EXPECT_EQ(bytes.size(), 69135u) << path;
        const std::vector<Pixel> pixels = ppm_pixels(bytes);
        ASSERT_EQ(pixels.size(), 160u * 144u) << path;

        char hash_line[64];
        std::snprintf(hash_line, sizeof hash_line, "[AUTO] Frame %d hash: %08X\n", d.frame, frame_hash(pixels));
        const std::string saved = "[AUTO] Saved screenshot: " + path + "\n";
        int hashes = 0, saves = 0;
        for (size_t at = r.out.find(hash_line); at != std::string::npos; at = r.out.find(hash_line, at + 1)) ++hashes;
        for (size_t at = r.out.find(saved); at != std::string::npos; at = r.out.find(saved, at + 1)) ++saves;
        EXPECT_EQ(hashes, d.listed) << "a frame listed twice is hashed twice\n" << r.out;
        EXPECT_EQ(saves, d.listed);

        const Pixel p = pixels[72 * 160 + 80];
        if (d.red) {
            EXPECT_GT(p.r, 150);
            EXPECT_LT(p.g, 60);
            EXPECT_LT(p.b, 60);
        } else {
            EXPECT_GT(p.r, 200);
            EXPECT_GT(p.g, 200);
            EXPECT_GT(p.b, 200);
        }
        for (const Pixel& q : pixels)
            ASSERT_TRUE(q.r == p.r && q.g == p.g && q.b == p.b) << "one colour fills the picture";
    }
}

TEST_F(PlayerScript, RunAheadFromTheSettingsFileShowsAPressTwoFramesSooner) {
    // The program reacting two frames after it reads A; the press is read
    // after presented frame 60. The instruction limit ends each run after
    // about 85 frames; frames run ahead do not count toward it.
    const std::string exe = dir + "/quarnel-dev";
    fs::copy_file(QUARNEL_DEV_BIN, exe);
    const std::string rom = file("latency.gb", latency_rom_image(2));
    std::string frames;
    for (int f = 58; f <= 70; ++f) frames += (frames.empty() ? "" : ",") + std::to_string(f);
    int first_black[2] = {0, 0};
    for (int ahead : {0, 2}) {
        SCOPED_TRACE(testing::Message() << "run-ahead " << ahead);
        const std::string settings = "vsync 0\nrun_ahead " + std::to_string(ahead) + "\n";
        file("bindings.cfg", std::vector<uint8_t>(settings.begin(), settings.end()));
        const std::string prefix = dir + "/ahead" + std::to_string(ahead);
        const PlayerResult r = run(exe.c_str(), {"--rom", rom, "--input", "60:A:20", "--dump-frames", frames,
                                                 "--screenshot-prefix", prefix, "--limit", "1500000"});
        ASSERT_EQ(r.status, 0) << r.err;
        for (int f = 58; f <= 70 && !first_black[ahead / 2]; ++f) {
            char name[32];
            std::snprintf(name, sizeof name, "_%05d.ppm", f);
            const std::vector<Pixel> pixels = ppm_pixels(slurp(prefix + name));
            ASSERT_EQ(pixels.size(), 160u * 144u) << f;
            if (pixels[72 * 160 + 80].r == 0) first_black[ahead / 2] = f;
        }
    }
    EXPECT_EQ(first_black[0], 64);
    EXPECT_EQ(first_black[1], 62);
}

TEST_F(PlayerScript, ReleasePlayerTakesTheScriptBeforeItChecksTheRom) {
    // The Oracle of Seasons image cannot be part of a test; what can be seen
    // is that `quarnel` parses the list as the development build does.
    const PlayerResult r = run(QUARNEL_BIN, {"--input", "60:A:10,100:UR:1,60:a:10", "--rom", dir + "/absent.gbc"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out,
              "[AUTO] Added input: Frame 60, Btns 'A', Dur 10\n"
              "[AUTO] Added input: Frame 100, Btns 'UR', Dur 1\n"
              "[AUTO] Added input: Frame 60, Btns 'a', Dur 10\n");
}

}  // namespace
