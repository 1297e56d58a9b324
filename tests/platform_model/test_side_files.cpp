/*
 * Tests the side-file layer that keeps a cartridge's battery RAM and clock record as files named
 * after the game's title. The callbacks below forward every load and save to the side-file calls,
 * using one directory in `g_dir`. Each fixture test gets a fresh temporary directory, a set of
 * those callbacks and captured stdout, and the directory is deleted afterwards. The tests check
 * how paths are built and refused, what a read reports, which files a title produces, and what a
 * save writes. They also check RAM and clock round trips and that a failed atomic replacement
 * leaves the previous file in place.
 */
#include "platform/side_files/side_files.h"

#include "core/vexl.h"
#include "tests/support/test_machine.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The directory the installed callbacks read and write, with a trailing '/'.
std::string g_dir;

// The context argument is ignored and only the cartridge name is passed on with the fixture's
// directory, so every file a TestMachine loads or saves lands in `g_dir`; SetUp must have set it
// before any machine is built.
bool load_ram(GBContext*, const char* name, void* buffer, uint64_t size) {
    return side_file_load(g_dir.c_str(), name, SIDE_FILE_RAM_EXTENSION, buffer, size);
}
bool save_ram(GBContext*, const char* name, const void* data, uint64_t size) {
    return side_file_save(g_dir.c_str(), name, SIDE_FILE_RAM_EXTENSION, data, size);
}
// The clock callbacks differ from the RAM ones only in the extension, so one title gives two
// files, e.g. "CLOCKED.sav" and "CLOCKED.rtc".
bool load_clock(GBContext*, const char* name, void* buffer, uint64_t size) {
    return side_file_load(g_dir.c_str(), name, SIDE_FILE_CLOCK_EXTENSION, buffer, size);
}
bool save_clock(GBContext*, const char* name, const void* data, uint64_t size) {
    return side_file_save(g_dir.c_str(), name, SIDE_FILE_CLOCK_EXTENSION, data, size);
}

GBPlatformCallbacks file_callbacks() {
    // Value-initialised, so every hook not assigned below stays null; only the battery RAM and
    // clock hooks are installed.
    GBPlatformCallbacks cb{};
    cb.load_battery_ram = load_ram;
    cb.save_battery_ram = save_ram;
    cb.load_rtc = load_clock;
    cb.save_rtc = save_clock;
    return cb;
}

std::vector<uint8_t> read_file(const std::string& path) {
    // A missing file leaves the stream failed, and the iterator range is then empty, so the result
    // is an empty vector rather than an error.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
    // `trunc` makes a shorter write replace longer old contents completely, which the short-file
    // and long-file tests rely on.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

bool exists_no_follow(const std::string& path) {
    struct stat st;
    // lstat rather than stat, so a symlink placed at the temporary's path counts as present even
    // if its target is a device; "gone" then means the link itself was removed.
    return lstat(path.c_str(), &st) == 0;
}

// A 48-byte clock record: live and latched registers alike, saved at `saved_at`.
std::vector<uint8_t> clock_record(uint8_t s, uint8_t m, uint8_t h, uint16_t day, uint8_t high_bits, int64_t saved_at) {
    std::vector<uint8_t> r(48, 0);
    // The day is split in two: day 511 (0x1FF) gives 0xFF in the fourth field and ORs bit 8 (value
    // 1) into `high_bits` in the fifth.
    const uint8_t live[5] = {s, m, h, uint8_t(day), uint8_t(high_bits | (day >> 8))};
    // Each register takes the low byte of a 4-byte field: the live copy at offsets 0, 4, 8, 12, 16
    // and the latched copy at 20 to 36, with the upper three bytes left zero.
    for (int i = 0; i < 5; ++i) r[size_t(i) * 4] = r[20 + size_t(i) * 4] = live[i];
    // Bytes 40 to 47 hold `saved_at` least significant byte first; the save test decodes them the
    // same way.
    for (int i = 0; i < 8; ++i) r[40 + size_t(i)] = uint8_t(uint64_t(saved_at) >> (8 * i));
    return r;
}

class SideFiles : public testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/quarnel-side-XXXXXX";
        // mkdtemp rewrites the XXXXXX in `pattern` itself, so afterwards `pattern` names the
        // directory it created; ASSERT_NE returns from SetUp if creation fails.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        g_dir = std::string(pattern) + "/";
        callbacks = file_callbacks();
        // Capture stays on for the whole test. A test that reads the log midway must call
        // CaptureStdout again, because GetCapturedStdout ends the capture and TearDown needs one
        // to end.
        testing::internal::CaptureStdout();
    }
    void TearDown() override {
        log = testing::internal::GetCapturedStdout();
        // Removing the directory with everything in it lets each test start empty, which the
        // file-count check depends on.
        fs::remove_all(g_dir);
    }
    std::string path(const std::string& name) const { return g_dir + name; }

    GBPlatformCallbacks callbacks{};
    std::string log;
};

// Only the part of the name after its last '/' or '\\' is kept, so a title cannot name a
// subfolder; a null or empty directory gives a bare relative name.
TEST(SideFilePath, JoinsDirectoryBaseNameAndExtension) {
    struct Case {
        const char* dir;
        const char* name;
        const char* extension;
        const char* expected;
    };
    const Case cases[] = {
        {"/saves/", "ZELDA DIN", ".sav", "/saves/ZELDA DIN.sav"},
        {"/saves/", "UNKNOWN_GAME", ".rtc", "/saves/UNKNOWN_GAME.rtc"},
        {"/saves/", "SAVE/GAME", ".sav", "/saves/GAME.sav"},
        {"/saves/", "A\\B/C\\D", ".rtc", "/saves/D.rtc"},
        {nullptr, "GAME", ".sav", "GAME.sav"},
        {"", "GAME", ".rtc", "GAME.rtc"},
        // Without a directory a title still cannot climb out of the working directory.
        {nullptr, "../../ETC", ".sav", "ETC.sav"},
        {"", "/TMP/X", ".sav", "X.sav"},
    };
    for (const Case& c : cases) {
        char out[SIDE_FILE_PATH_SIZE];
        ASSERT_TRUE(side_file_path(out, c.dir, c.name, c.extension)) << c.name;
        EXPECT_STREQ(out, c.expected);
    }
}

TEST(SideFilePath, PathThatDoesNotFitIsRefusedRatherThanCut) {
    char out[SIDE_FILE_PATH_SIZE];
    // 503 + 4 + 4 = 511 characters plus the terminator fit exactly.
    const std::string fits = std::string(502, 'd') + "/";
    ASSERT_TRUE(side_file_path(out, fits.c_str(), "GAME", ".sav"));
    EXPECT_EQ(std::string(out).size(), 511u);
    // One more character makes 512 with no room for the terminator, so the call fails and leaves
    // `out` empty instead of cut short; load and save with the same directory fail as well.
    const std::string too_long = std::string(503, 'd') + "/";
    EXPECT_FALSE(side_file_path(out, too_long.c_str(), "GAME", ".sav"));
    EXPECT_STREQ(out, "");
    EXPECT_FALSE(side_file_load(too_long.c_str(), "GAME", ".sav", out, 1));
    EXPECT_FALSE(side_file_save(too_long.c_str(), "GAME", ".sav", out, 1));
}

// A read succeeds only when the file holds at least `size` bytes; a longer file fills the buffer
// from its start.
TEST_F(SideFiles, ReadReportsWhetherTheWholeSizeWasThere) {
    uint8_t buffer[8] = {};
    EXPECT_FALSE(side_file_read(path("missing.sav").c_str(), buffer, sizeof buffer));

    write_file(path("short.sav"), {1, 2, 3});
    EXPECT_FALSE(side_file_read(path("short.sav").c_str(), buffer, sizeof buffer));
    // The buffer was zeroed and the file has 1, 2, 3, so bytes 0 to 2 are filled and byte 3 keeps
    // its 0.
    EXPECT_EQ(buffer[2], 3);  // the bytes it had stay in the buffer
    EXPECT_EQ(buffer[3], 0);

    write_file(path("exact.sav"), {9, 9, 9, 9, 9, 9, 9, 9});
    EXPECT_TRUE(side_file_read(path("exact.sav").c_str(), buffer, sizeof buffer));
    write_file(path("long.sav"), std::vector<uint8_t>(20, 7));
    EXPECT_TRUE(side_file_read(path("long.sav").c_str(), buffer, sizeof buffer));
    EXPECT_EQ(buffer[7], 7);
}

TEST_F(SideFiles, TitlesNameTheFilesInTheSideFileDirectory) {
    struct Case {
        const char* title;
        const char* file;
    };
    const Case cases[] = {
        {"ZELDA DIN", "ZELDA DIN.sav"},
        {"\x01NAME", "UNKNOWN_GAME.sav"},  // a control byte first: no printable prefix
        {"AB\x7F" "CD", "AB.sav"},         // the name stops at the first unprintable byte
        {"SAVE/GAME", "GAME.sav"},
        {"X\\Y", "Y.sav"},
    };
    for (const Case& c : cases) {
        { TestMachine m(make_rom({.cart_type = 0x03, .ram_size_code = 2, .title = c.title}), &callbacks); }
        EXPECT_EQ(fs::file_size(path(c.file)), 8192u) << c.file;
    }
    // Only the expected files were made: nothing outside the directory, no temporaries.
    EXPECT_EQ(std::distance(fs::directory_iterator(g_dir), fs::directory_iterator()), 5);
}

TEST_F(SideFiles, SaveWritesExactlyTheCartridgeRamAndTheClockRecord) {
    // The old file is longer than the 32768-byte RAM; the save must leave exactly RAM length, so
    // it replaces the file rather than writing over its start.
    write_file(path("CLOCKED.sav"), std::vector<uint8_t>(40000, 0xEE));  // an older, longer file
    TestMachine m(make_rom({.cart_type = 0x10, .ram_size_code = 3, .title = "CLOCKED"}), &callbacks);
    ASSERT_EQ(m->eram_size, 32768u);
    // The pattern gives e.g. ram[1] = 7 and ram[32767] = (32767 * 7) & 0xFF.
    for (uint32_t i = 0; i < 32768; ++i) m->eram[i] = uint8_t(i * 7);
    // One live register, the day-high register and one latched register: they land at offsets 0,
    // 16 (fifth live field) and 28 (20 + 2 * 4, latched hours).
    m->rtc_seconds = 59;
    m->rtc_day_high = 0xC1;
    m->rtc_latched_hours = 23;

    // The timestamp is checked to lie between two readings of the clock, so the test does not
    // depend on the exact second.
    const int64_t before = std::time(nullptr);
    ASSERT_TRUE(gb_context_save_ram(m.ctx));
    const int64_t after = std::time(nullptr);

    const auto ram = read_file(path("CLOCKED.sav"));
    ASSERT_EQ(ram.size(), 32768u);
    EXPECT_EQ(ram[1], 7);
    EXPECT_EQ(ram[32767], uint8_t(32767 * 7));
    const auto clock = read_file(path("CLOCKED.rtc"));
    ASSERT_EQ(clock.size(), 48u);
    EXPECT_EQ(clock[0], 59);
    EXPECT_EQ(clock[16], 0xC1);
    EXPECT_EQ(clock[28], 23);
    // Ten 4-byte fields, five live and five latched: only byte 0 of each may be non-zero.
    for (size_t field = 0; field < 10; ++field)
        for (size_t b = 1; b < 4; ++b) EXPECT_EQ(clock[field * 4 + b], 0) << field;
    int64_t saved_at = 0;
    for (int i = 0; i < 8; ++i) saved_at |= int64_t(clock[40 + size_t(i)]) << (8 * i);
    EXPECT_GE(saved_at, before);
    EXPECT_LE(saved_at, after);
    EXPECT_FALSE(exists_no_follow(path("CLOCKED.sav.tmp")));
    EXPECT_FALSE(exists_no_follow(path("CLOCKED.rtc.tmp")));
}

TEST_F(SideFiles, RamRoundTripsThroughTheFile) {
    {
        TestMachine m(make_rom({.cart_type = 0x1B, .ram_size_code = 2, .title = "ROUND"}), &callbacks);
        for (uint32_t i = 0; i < m->eram_size; ++i) m->eram[i] = uint8_t(i ^ 0x5A);
    }
    TestMachine again(make_rom({.cart_type = 0x1B, .ram_size_code = 2, .title = "ROUND"}), &callbacks);
    // XOR with 0x5A gives eram[0] = 0x5A, proving the second machine read the first machine's
    // file.
    EXPECT_EQ(again->eram[0], 0x5A);
    EXPECT_EQ(again->eram[8191], uint8_t(8191 ^ 0x5A));
    EXPECT_NE(testing::internal::GetCapturedStdout().find("[VEXL] Loaded battery RAM for 'ROUND'\n"),
              std::string::npos);
    // Capture restarts after the mid-test read so TearDown has a capture to end.
    testing::internal::CaptureStdout();
}

TEST_F(SideFiles, ShortRamFileKeepsItsBytesAndTheNextSaveIsFullLength) {
    // A 100-byte file is shorter than the 8192-byte RAM: its bytes are kept and the rest stays
    // zero. The read reports a short file, so no "Loaded" line is printed, and the save writes
    // full length.
    write_file(path("SHORT.sav"), std::vector<uint8_t>(100, 0xAB));
    {
        TestMachine m(make_rom({.cart_type = 0x1B, .ram_size_code = 2, .title = "SHORT"}), &callbacks);
        EXPECT_EQ(m->eram[99], 0xAB);
        EXPECT_EQ(m->eram[100], 0x00);
        EXPECT_EQ(testing::internal::GetCapturedStdout().find("Loaded battery RAM"), std::string::npos);
        testing::internal::CaptureStdout();
    }
    EXPECT_EQ(fs::file_size(path("SHORT.sav")), 8192u);
}

// The clock record as found on disk after `seconds_ago` seconds, loaded
// through ROM loading. The machine is built again if the wall clock ticked
// during loading, so the expected values are exact.
TEST_F(SideFiles, ClockCatchesUpOnLoadExceptWhenHalted) {
    struct Case {
        const char* what;
        std::vector<uint8_t> (*record)(int64_t now);
        uint8_t seconds, minutes, hours, day_low, day_high;
    };
    // 90061 s = 86400 + 3600 + 60 + 1, so seconds, minutes, hours and day each go up by one: 10 →
    // 11, 20 → 21, 3 → 4, 5 → 6. With bit 0x40 set, 900000 s change nothing. Day 511 plus 86400 s
    // wraps to day 0: bit 8 clears and 0x80 is set. A record cut to 20 bytes is shorter than 48,
    // so the reset clock stays.
    const Case cases[] = {
        {"90061 s later is 1 d 1 h 1 min 1 s more",
         [](int64_t now) { return clock_record(10, 20, 3, 5, 0, now - 90061); }, 11, 21, 4, 6, 0x00},
        {"a halted clock comes back unchanged",
         [](int64_t now) { return clock_record(10, 20, 3, 5, 0x40, now - 900000); }, 10, 20, 3, 5, 0x40},
        {"day 511 plus one day is day 0 with the carry",
         [](int64_t now) { return clock_record(0, 0, 0, 511, 0, now - 86400); }, 0, 0, 0, 0, 0x80},
        {"a short record leaves the reset clock",
         [](int64_t now) {
             auto r = clock_record(10, 20, 3, 5, 0, now - 90061);
             r.resize(20);
             return r;
         },
         0, 0, 0, 0, 0x00},
    };
    for (const Case& c : cases) {
        for (int attempt = 0; attempt < 5; ++attempt) {
            const int64_t now = std::time(nullptr);
            write_file(path("CLOCK.rtc"), c.record(now));
            TestMachine m(make_rom({.cart_type = 0x10, .ram_size_code = 2, .title = "CLOCK"}), &callbacks);
            // If the second changed between writing the record and loading it, the elapsed time is
            // one more than planned and the expected values would be off by a second, so the
            // machine is built again, up to five times.
            if (std::time(nullptr) != now) continue;
            EXPECT_EQ(m->rtc_seconds, c.seconds) << c.what;
            EXPECT_EQ(m->rtc_minutes, c.minutes) << c.what;
            EXPECT_EQ(m->rtc_hours, c.hours) << c.what;
            EXPECT_EQ(m->rtc_day_low, c.day_low) << c.what;
            EXPECT_EQ(m->rtc_day_high, c.day_high) << c.what;
            break;
        }
    }
}

// --- Atomic replacement ----------------------------------------------------------
// Tests run as root, where a read-only directory does not stop writes, so the
// failures are made by what sits at the temporary file's path.

TEST_F(SideFiles, SuccessfulSaveReplacesTheFileAndLeavesNoTemporary) {
    // The obstacles in these tests sit at the file's path plus ".tmp", which is where the
    // temporary is written.
    const std::string file = path("GAME.sav");
    write_file(file, std::vector<uint8_t>(10, 1));
    const std::vector<uint8_t> fresh(4, 2);
    ASSERT_TRUE(side_file_write_atomic(file.c_str(), fresh.data(), fresh.size()));
    EXPECT_EQ(read_file(file), fresh);
    EXPECT_FALSE(exists_no_follow(file + ".tmp"));
}

TEST_F(SideFiles, TemporaryThatCannotBeCreatedKeepsThePreviousFile) {
    const std::string file = path("GAME.sav");
    const std::vector<uint8_t> old(8192, 0x11);
    write_file(file, old);
    // A directory where the temporary file would go: opening it for writing fails.
    ASSERT_EQ(mkdir((file + ".tmp").c_str(), 0755), 0);
    const std::vector<uint8_t> fresh(8192, 0x22);
    EXPECT_FALSE(side_file_write_atomic(file.c_str(), fresh.data(), fresh.size()));
    EXPECT_EQ(read_file(file), old);
    EXPECT_TRUE(fs::is_directory(file + ".tmp"));  // not ours to remove
}

TEST_F(SideFiles, FullDiskKeepsThePreviousFileAndRemovesTheTemporary) {
    // The full-disk case needs a writable /dev/full and is skipped without one.
    if (access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
    const std::string file = path("GAME.sav");
    const std::vector<uint8_t> old(32768, 0x11);
    write_file(file, old);
    // The temporary file lands on a device that reports "no space left".
    ASSERT_EQ(symlink("/dev/full", (file + ".tmp").c_str()), 0);
    const std::vector<uint8_t> fresh(32768, 0x22);
    EXPECT_FALSE(side_file_write_atomic(file.c_str(), fresh.data(), fresh.size()));
    EXPECT_EQ(read_file(file), old);
    // The symlink itself is gone, not just written through: a failed write removes the temporary.
    EXPECT_FALSE(exists_no_follow(file + ".tmp"));
}

TEST_F(SideFiles, FailedRenameRemovesTheTemporary) {
    // A non-empty directory at the target path cannot be renamed over.
    const std::string file = path("GAME.sav");
    // A non-empty directory at the target makes the final rename fail after the temporary was
    // written.
    ASSERT_EQ(mkdir(file.c_str(), 0755), 0);
    write_file(file + "/keep", {1});
    const uint8_t data[4] = {1, 2, 3, 4};
    EXPECT_FALSE(side_file_write_atomic(file.c_str(), data, sizeof data));
    EXPECT_FALSE(exists_no_follow(file + ".tmp"));
    // The directory's contents are untouched by the failed replacement.
    EXPECT_EQ(read_file(file + "/keep"), std::vector<uint8_t>{1});
}

TEST_F(SideFiles, FailedSaveIsReportedAndTheGameKeepsItsLastGoodFile) {
    // A first save succeeds and gives the last good file, which must survive the failed save that
    // follows.
    TestMachine m(make_rom({.cart_type = 0x1B, .ram_size_code = 2, .title = "GAME"}), &callbacks);
    std::memset(m->eram, 0x33, m->eram_size);
    ASSERT_TRUE(gb_context_save_ram(m.ctx));
    const auto good = read_file(path("GAME.sav"));

    // /dev/full gives a failed write where it exists; otherwise a directory makes creating the
    // temporary fail.
    if (access("/dev/full", W_OK) == 0)
        ASSERT_EQ(symlink("/dev/full", path("GAME.sav.tmp").c_str()), 0);
    else
        ASSERT_EQ(mkdir(path("GAME.sav.tmp").c_str(), 0755), 0);
    std::memset(m->eram, 0x44, m->eram_size);
    // Output so far is thrown away and capture restarted, so only the failure message is compared.
    testing::internal::GetCapturedStdout();
    testing::internal::CaptureStdout();
    EXPECT_FALSE(gb_context_save_ram(m.ctx));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[VEXL] Failed to save battery RAM for 'GAME'\n");
    testing::internal::CaptureStdout();
    EXPECT_EQ(read_file(path("GAME.sav")), good);

    // The next trigger retries and succeeds once the obstacle is gone.
    fs::remove(path("GAME.sav.tmp"));
    EXPECT_TRUE(gb_context_save_ram(m.ctx));
    EXPECT_EQ(read_file(path("GAME.sav")), std::vector<uint8_t>(8192, 0x44));
}

}  // namespace
