// The player's command line and start-up refusals, run as the built
// executables with SDL's dummy video driver: message boxes cannot open there
// and fail harmlessly, and a refused ROM must never get as far as a window.
// Without that driver and without a display the player must refuse to run.
#include "app/quarnel_rom.h"
#include "quarnel_version.h"
#include "tests/platform/player_process.h"

#include <unistd.h>

namespace {

// The expected "Required SHA-1:" line compares against this text verbatim, so it must match what
// the release player prints for any 1 MiB image whose digest differs.
const char REQUIRED[] = "ba1268290fb2b1b70505d2d7b5825fc8a4816a4b";

using Result = PlayerResult;
using CommandLine = PlayerProcess;

// A ROM image with a valid cartridge header: an endless loop at the entry
// point, the header checksum the boot ROM checks.
std::vector<uint8_t> header_rom(size_t size) {
    std::vector<uint8_t> rom(size, 0);
    // JR's offset counts from the byte after its two bytes, so -2 lands back on 0x100 and the CPU
    // spins there until the instruction limit or a quit.
    rom[0x100] = 0x18;  // JR -2
    rom[0x101] = 0xFE;
    const char title[] = "QUARNELTEST";
    // `i + 1 < sizeof title` leaves out the terminating NUL, so the 11 characters fill
    // 0x134-0x13E.
    for (size_t i = 0; i + 1 < sizeof title; ++i) rom[0x134 + i] = uint8_t(title[i]);
    // Runs after the title is written because the checksum covers 0x134-0x14C.
    fix_header_checksum(rom);
    return rom;
}

TEST_F(CommandLine, UsageErrorsNameTheArgumentAndExitTwo) {
    // `named` is the single argument the error must quote; each case expects status 2 and exactly
    // that one line on standard error.
    struct Case { std::vector<std::string> args; const char* named; };
    const Case cases[] = {
        {{"--rom"}, "--rom"},
        {{"--bogus"}, "--bogus"},
        {{"--ROM", "x.gbc"}, "--ROM"},
        {{"--trace", "--limit"}, "--limit"},
        {{"--input", "60:A:10", "-rom"}, "-rom"},
        {{"--rom", "a.gbc", "--screenshot-prefix"}, "--screenshot-prefix"},
        {{"x", "--trace", "y"}, "y"},
        {{"--game", "seasons", "--rom", "a.gbc"}, "--game"},
    };
    for (const Case& c : cases) {
        // The release build gets the `--game` case too, so that option must count as unknown
        // there.
        const Result r = run(QUARNEL_BIN, c.args);
        EXPECT_EQ(r.status, 2) << c.named;
        EXPECT_EQ(r.err, std::string("Unknown or incomplete option: ") + c.named + "\n");
    }
}

TEST_F(CommandLine, DevelopmentBuildTakesOnlyTheTwoGamesForGame) {
    const Result bad = run(QUARNEL_DEV_BIN, {"--game", "links", "--rom", "a.gbc"});
    EXPECT_EQ(bad.status, 2);
    EXPECT_EQ(bad.err, "Unknown game for --game: links (use seasons or ages)\n");
    const Result missing = run(QUARNEL_DEV_BIN, {"--game"});
    EXPECT_EQ(missing.status, 2);
    EXPECT_EQ(missing.err, "Unknown or incomplete option: --game\n");
}

// Without a ROM the window opens on the start screen and stays until the
// user quits; an option's value is taken even when it looks like an option.
TEST_F(CommandLine, WithoutARomPathTheWindowOpensAndWaits) {
    // In the second list `--limit` takes "--rom" as its value and `--input` takes "1:A:1", which
    // leaves no ROM.
    for (const std::vector<std::string>& args : {std::vector<std::string>{}, {"--limit", "--rom", "--input", "1:A:1"}}) {
        // Asked to quit after 2 s, so status 0 comes from the player's own exit.
        const Result r = run(QUARNEL_BIN, args, "", 2);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.err.find("[SDL] Window created."), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("Opened"), std::string::npos) << "no game was started";
    }
}

TEST_F(CommandLine, RefusedRomsReportTheReasonAndOpenNoWindow) {
    // One byte on either side of QUARNEL_ROM_SIZE; the texts below show it is 1048576.
    const std::string small = file("small.gbc", std::vector<uint8_t>(QUARNEL_ROM_SIZE - 1, 0));
    const std::string big = file("big.gbc", std::vector<uint8_t>(QUARNEL_ROM_SIZE + 1, 0));
    const std::string empty = file("empty.gbc", {});
    const std::string tiny = file("tiny.gbc", std::vector<uint8_t>(6, 0));
    // Right size with a valid header, but a different hash, so only the digest check can refuse
    // it.
    const std::vector<uint8_t> other_bytes = header_rom(QUARNEL_ROM_SIZE);
    const std::string other = file("other.gbc", other_bytes);
    char digest[41];
    // The digest is computed here so the expected message can carry this image's own SHA-1.
    quarnel_sha1(other_bytes.data(), other_bytes.size(), digest);

    const std::string size_text = "ROM must be exactly 1048576 bytes (1 MiB): ";
    struct Case { std::string path, err; };
    const Case cases[] = {
        {dir + "/absent.gbc", "Cannot open ROM: " + dir + "/absent.gbc (No such file or directory).\n"},
        {dir, "Cannot open ROM: " + dir + " (it is a directory, not a ROM image file).\n"},
        {small, size_text + small + " is 1048575 bytes.\n"},
        {big, size_text + big + " is 1048577 bytes.\n"},
        {empty, size_text + empty + " is empty (0 bytes).\n"},
        {tiny, size_text + tiny + " is 6 bytes.\n"},
        {other, "Unsupported ROM: " + other + " (1048576 bytes) is not the USA release of Oracle of Seasons.\nSHA-1: " +
                    std::string(digest) + "\nRequired SHA-1: " + REQUIRED + "\n"},
    };
    for (const Case& c : cases) {
        const Result r = run(QUARNEL_BIN, {"--rom", c.path});
        EXPECT_EQ(r.status, 2) << c.path;
        EXPECT_EQ(r.err, c.err);
        // No "[SDL]" line shows the refusal comes before the platform is started.
        EXPECT_EQ(r.err.find("[SDL]"), std::string::npos) << "the platform never starts";
    }
}

// The first file exists and the second does not; the error naming the second shows only the last
// `--rom` is used.
TEST_F(CommandLine, LaterRomOptionReplacesTheEarlierOne) {
    const std::string first = file("first.gbc", header_rom(QUARNEL_ROM_SIZE));
    const Result r = run(QUARNEL_BIN, {"--rom", first, "--rom", dir + "/second.gbc"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "Cannot open ROM: " + dir + "/second.gbc (No such file or directory).\n");
}

TEST_F(CommandLine, DevelopmentBuildNamesTheFileItsSizeAndWhyItCannotBeUsed) {
    std::vector<uint8_t> bad_sum = header_rom(32768);
    // Inverting the checksum byte leaves everything else valid.
    bad_sum[0x14D] ^= 0xFF;
    std::vector<uint8_t> declares_more = header_rom(32768);
    // Declares 64 KiB while the image is 32 KiB; the checksum is redone afterwards so the size is
    // the only fault left.
    declares_more[0x148] = 0x01;  // 64 KiB
    fix_header_checksum(declares_more);
    struct Case { std::string path, reason; };
    const Case cases[] = {
        {dir + "/absent.gb", "No such file or directory"},
        {dir, "it is a directory, not a ROM image file"},
        {file("empty.gb", {}), "it is empty (0 bytes), not a Game Boy ROM image"},
        {file("six.gb", std::vector<uint8_t>(6, 0)),
         "it is 6 bytes, too short for a Game Boy ROM image, whose cartridge header alone takes the first 336 bytes"},
        {file("short.gb", std::vector<uint8_t>(0x14F, 0)),
         "it is 335 bytes, too short for a Game Boy ROM image, whose cartridge header alone takes the first 336 bytes"},
        {file("badsum.gb", bad_sum),
         "it is 32768 bytes and its cartridge header checksum is wrong, so it is not a Game Boy ROM image"},
        {file("cut.gb", declares_more), "it is 32768 bytes, shorter than the 65536 bytes its cartridge header declares"},
        {file("huge.gb", header_rom(8u * 1024 * 1024 + 1)),
         "it is 8388609 bytes, larger than 8 MiB, the largest Game Boy ROM"},
    };
    for (const Case& c : cases) {
        const Result r = run(QUARNEL_DEV_BIN, {"--rom", c.path});
        EXPECT_EQ(r.status, 2) << c.path;
        EXPECT_EQ(r.err, "Cannot use ROM " + c.path + ": " + c.reason + ".\n");
    }
}

TEST_F(CommandLine, HelpAndVersionAnswerOnStandardOutput) {
    for (const char* exe : {QUARNEL_BIN, QUARNEL_DEV_BIN}) {
        // `--help` answers even with options before and after it, including an unknown one, and
        // writes nothing to standard error.
        const Result help = run(exe, {"--trace", "--help", "--bogus"});
        EXPECT_EQ(help.status, 0);
        // `rfind(..., 0) == 0` checks that the output starts with "Usage: ".
        EXPECT_EQ(help.out.rfind("Usage: ", 0), 0u) << help.out;
        EXPECT_NE(help.out.find("--rom PATH"), std::string::npos);
        EXPECT_EQ(help.err, "");
        const Result version = run(exe, {"--version"});
        EXPECT_EQ(version.status, 0);
        // The version Help > About shows too (tests/gui_windows/test_about_window.cpp).
        EXPECT_EQ(version.out, std::string(exe == QUARNEL_BIN ? "quarnel " : "quarnel-dev ") + QUARNEL_VERSION "\n");
    }
    EXPECT_EQ(run(QUARNEL_BIN, {"--help"}).out.find("--game"), std::string::npos) << "the release build has no --game";
    EXPECT_NE(run(QUARNEL_DEV_BIN, {"--help"}).out.find("--game"), std::string::npos);
}

TEST_F(CommandLine, ABarePathIsTheRom) {
    const std::string other = file("other.gbc", header_rom(QUARNEL_ROM_SIZE));
    // The release build takes a bare path as the ROM too, so it reaches the digest check and is
    // refused.
    const Result refused = run(QUARNEL_BIN, {other});
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.err.rfind("Unsupported ROM: " + other + " (1048576 bytes)", 0), 0u) << refused.err;

    const std::string rom = file("loop.gb", header_rom(32768));
    // The development build runs the self-loop until 200000 instructions and exits with 0.
    const Result r = run(QUARNEL_DEV_BIN, {rom, "--limit", "200000"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("[SDL] Window created.\n"), std::string::npos) << r.err;
}

// An X display number no server listens on: no socket of that name in
// /proc/net/unix (abstract or in /tmp/.X11-unix) and no lock file.
std::string unused_x_display() {
    const std::string sockets = slurp("/proc/net/unix");
    // Counts up from 200 until a number has neither socket nor lock file; the search runs as long
    // as that takes.
    for (int n = 200;; ++n) {
        const std::string number = std::to_string(n);
        // The trailing newline keeps X200 from matching X2000; as a substring search it also
        // matches the "@"-prefixed abstract name.
        if (sockets.find("/tmp/.X11-unix/X" + number + "\n") == std::string::npos &&
            access(("/tmp/.X" + number + "-lock").c_str(), F_OK) != 0)
            return ":" + number;
    }
}

// Each run is asked to quit after 20 s: a player that ran on unseen would end
// then with status 0.
TEST_F(CommandLine, ADisplayWithoutServerEndsTheStartWithItsNameAndReason) {
    const std::string rom = file("loop.gb", header_rom(32768));
    const std::string display = unused_x_display();
    // Emptying SDL_VIDEODRIVER and WAYLAND_DISPLAY leaves the X display as the only way to a
    // window.
    const Result r = run(QUARNEL_DEV_BIN, {"--rom", rom}, "SDL_VIDEODRIVER= WAYLAND_DISPLAY= DISPLAY=" + display, 20);
    // Status 1, not the 2 of a usage error or a refused ROM.
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("\nCould not open a window on DISPLAY=" + display + ": x11 not available.\n"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(r.err.find("[SDL] Window created."), std::string::npos) << r.err;
}

TEST_F(CommandLine, WithoutAnyDisplayThePlayerRefusesSdlsWindowlessFallback) {
    // With a DRM device SDL may open a console video driver instead of failing, so the refusal
    // cannot be checked.
    if (access("/dev/dri", F_OK) == 0) GTEST_SKIP() << "SDL may show the game on this machine's console (/dev/dri)";
    const std::string rom = file("loop.gb", header_rom(32768));
    // With all three variables empty no display is named at all, which differs from the unused
    // display above.
    const Result r = run(QUARNEL_DEV_BIN, {"--rom", rom}, "SDL_VIDEODRIVER= WAYLAND_DISPLAY= DISPLAY=", 20);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("\nCould not open a window (DISPLAY and WAYLAND_DISPLAY are not set): SDL offers only its "
                         "offscreen video driver, which shows nothing.\n"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(r.err.find("[SDL] Window created."), std::string::npos) << r.err;
}

TEST_F(CommandLine, AWindowlessVideoDriverRunsWhenAskedForByName) {
    const std::string rom = file("loop.gb", header_rom(32768));
    // With DISPLAY empty, x11 fails in "x11,offscreen" and SDL falls through to offscreen, which
    // still counts as asked for by name.
    for (const char* driver : {"dummy", "offscreen", "x11,offscreen"}) {
        const Result r = run(QUARNEL_DEV_BIN, {"--rom", rom, "--limit", "200000"},
                             std::string("DISPLAY= SDL_VIDEODRIVER=") + driver);
        EXPECT_EQ(r.status, 0) << driver << r.err;
        // The driver and renderer lines show the platform started, not merely that it exited.
        EXPECT_NE(r.err.find("[SDL] Video driver: "), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("[SDL] Renderer: "), std::string::npos) << r.err;
    }
}

TEST_F(CommandLine, DevelopmentBuildRunsAnyHeaderedImageUntilTheInstructionLimit) {
    const std::string rom = file("loop.gb", header_rom(32768));
    // A 32 KiB image with a valid header is enough for the development build; no digest is
    // checked.
    const Result r = run(QUARNEL_DEV_BIN, {"--rom", rom, "--limit", "200000"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("[SDL] Window created.\n"), std::string::npos) << r.err;
}

}  // namespace
