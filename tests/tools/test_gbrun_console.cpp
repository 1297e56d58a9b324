// gbrun --console: the start-up registers a program finds on each console.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/platform/rom_code.h"
#include "tests/support/test_machine.h"

namespace fs = std::filesystem;

namespace {

const std::string GBRUN = QUARNEL_BUILD_DIR "/gbrun";

// gbrun's exit status and what it printed.
int run(const std::string& args, std::string* out) {
    FILE* pipe = popen((GBRUN + " --quiet " + args + " 2>/dev/null").c_str(), "r");
    if (!pipe) return -1;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe)) *out += buffer;
    const int status = pclose(pipe);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(GbrunConsole, StartUpRegistersFollowTheConsole) {
    // A program that stops at its entry point: the registers stay as the
    // start-up code left them.
    std::vector<uint8_t> rom = make_rom();
    put_code(rom, 0x100, {0x18, 0xFE});  // jr $
    const fs::path dir = fs::path(::testing::TempDir()) / "gbrun_console";
    fs::create_directories(dir);
    const std::string path = (dir / "still.gbc").string();
    ASSERT_EQ(write_rom_file(path.c_str(), rom), 0);

    const struct {
        const char* option;
        const char* registers;
    } CASES[] = {
        {"", "AF=1180 BC=0000"},
        {"--console gbc", "AF=1180 BC=0000"},
        {"--console gba", "AF=1100 BC=0100"},
    };
    for (const auto& c : CASES) {
        std::string out;
        EXPECT_EQ(run(std::string(c.option) + " --frames 1 --regs " + path, &out), 0) << c.option;
        EXPECT_NE(out.find(c.registers), std::string::npos) << c.option << ": " << out;
    }
    std::string out;
    EXPECT_EQ(run("--console gbz --frames 1 " + path, &out), 2) << "an unknown console is refused";
    fs::remove_all(dir);
}

}  // namespace
