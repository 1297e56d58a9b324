// gbrun --ram-log: work RAM and high RAM after every frame, for comparing two
// runs frame by frame.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/platform/rom_code.h"
#include "tests/support/test_machine.h"

namespace fs = std::filesystem;

namespace {

const std::string GBRUN = QUARNEL_BUILD_DIR "/gbrun";
constexpr size_t RECORD = 0x8000 + 0x7F;  // eight 4 KiB banks, then 0xFF80-0xFFFE

int run(const std::string& args) {
    const int status = std::system((GBRUN + " --quiet " + args + " >/dev/null 2>&1").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(GbrunRamLog, AppendsWorkAndHighRamAfterEachFrame) {
    // Marks C123, D000 of bank 3 and FF90, then waits.
    std::vector<uint8_t> rom = make_rom();
    put_code(rom, 0x100, {0x3E, 0x5A, 0xEA, 0x23, 0xC1,   // ld a,5A; ld (C123),a
                          0x3E, 0x03, 0xE0, 0x70,         // ld a,3; ldh (SVBK),a
                          0x3E, 0x77, 0xEA, 0x00, 0xD0,   // ld a,77; ld (D000),a
                          0x3E, 0x33, 0xE0, 0x90,         // ld a,33; ldh (90),a
                          0x18, 0xFE});                   // jr $
    const fs::path dir = fs::path(::testing::TempDir()) / "gbrun_ram_log";
    fs::create_directories(dir);
    const std::string path = (dir / "marks.gbc").string(), log = (dir / "ram.bin").string();
    ASSERT_EQ(write_rom_file(path.c_str(), rom), 0);

    ASSERT_EQ(run("--frames 3 --ram-log " + log + " " + path), 0);
    std::ifstream in(log, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    ASSERT_EQ(bytes.size(), 3 * RECORD);
    for (size_t frame = 0; frame < 3; ++frame) {
        const uint8_t* record = bytes.data() + frame * RECORD;
        EXPECT_EQ(record[0x0123], 0x5A) << frame;
        EXPECT_EQ(record[0x3000], 0x77) << frame;  // bank 3's first byte
        EXPECT_EQ(record[0x1000], 0x00) << frame;  // bank 1 untouched
        EXPECT_EQ(record[0x8000 + 0x10], 0x33) << frame;
    }
    EXPECT_EQ(run("--frames 1 --ram-log /nonexistent-directory/ram.bin " + path), 2);
    fs::remove_all(dir);
}

}  // namespace
