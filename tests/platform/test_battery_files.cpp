// The game's battery file through the front end's own callbacks: a file of
// the wrong size set aside untouched, names without the title's padding, and
// every kind of save that fails saying why in the window.
#include "tests/platform/sdl_fixture.h"

#include "platform/sdl/extra_hotkeys.h"
#include "platform/snapshot/snapshot_slots.h"
#include "tests/support/test_machine.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr uint64_t RAM_SIZE = 8192;  // RAM size code 2

std::vector<uint8_t> read_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_bytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::vector<uint8_t> pattern(size_t size, uint8_t seed) {
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i) bytes[i] = uint8_t(i * 7 + seed);
    return bytes;
}

class BatteryFiles : public SdlPlatform {
protected:
    fs::path dir;
    std::unique_ptr<TestMachine> machine;

    void SetUp() override {
        SdlPlatform::SetUp();
        char tmpl[] = "/tmp/quarnel-battery-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        gb_platform_set_save_dir(dir.c_str());
    }
    void TearDown() override {
        machine.reset();
        SdlPlatform::TearDown();
        gb_platform_set_save_dir(nullptr);
        fs::remove_all(dir);
    }

    // A battery-backed MBC5 cartridge with 8 KiB of RAM, loaded with the
    // front end's callbacks as the player does.
    GBContext* start(const char* title) {
        static GBPlatformCallbacks callbacks{};
        callbacks.load_battery_ram = sdl_load_battery_ram;
        callbacks.save_battery_ram = sdl_save_battery_ram;
        machine.reset();
        machine = std::make_unique<TestMachine>(make_rom({.cart_type = 0x1B, .ram_size_code = 2, .title = title}),
                                                &callbacks);
        gb_platform_register_context(machine->ctx);
        return machine->ctx;
    }

    std::string notice() { return gb_platform_notice() ? gb_platform_notice() : ""; }
};

TEST_F(BatteryFiles, AWrongSizedFileIsKeptByteForByteBesideTheNewOne) {
    struct Case {
        size_t size;
        const char* kept_as;
    };
    // A longer file (a clock record appended), a shorter one (cut short), and
    // a second long one while the first is still set aside.
    const Case cases[] = {{RAM_SIZE + 48, "GAME.sav.wrong-size"},
                          {100, "GAME.sav.wrong-size-2"},
                          {RAM_SIZE + 1, "GAME.sav.wrong-size-3"}};
    for (const Case& c : cases) {
        machine.reset();  // its last save goes first
        const std::vector<uint8_t> original = pattern(c.size, uint8_t(c.size));
        write_bytes(dir / "GAME.sav", original);
        GBContext* ctx = start("GAME");
        EXPECT_EQ(read_bytes(dir / c.kept_as), original) << c.kept_as;
        EXPECT_FALSE(fs::exists(dir / "GAME.sav")) << "not cut or padded in place";
        // The game starts with what of the file fits.
        const size_t fits = std::min<size_t>(c.size, RAM_SIZE);
        EXPECT_TRUE(std::equal(original.begin(), original.begin() + long(fits), ctx->eram)) << c.kept_as;
        EXPECT_NE(notice().find(std::string("kept as ") + c.kept_as), std::string::npos) << notice();

        ASSERT_TRUE(gb_context_save_ram(ctx));
        EXPECT_EQ(fs::file_size(dir / "GAME.sav"), RAM_SIZE);
        EXPECT_EQ(read_bytes(dir / c.kept_as), original) << "the new file is written beside it";
    }
}

TEST_F(BatteryFiles, SavesAreNamedWithoutTheTitlesPaddingAndOldNamesAreRenamedOnce) {
    const std::vector<uint8_t> saved = pattern(RAM_SIZE, 3);
    write_bytes(dir / "MICROCITY    .sav", saved);
    GBContext* ctx = start("MICROCITY    ");
    EXPECT_FALSE(fs::exists(dir / "MICROCITY    .sav"));
    EXPECT_EQ(read_bytes(dir / "MICROCITY.sav"), saved);
    EXPECT_TRUE(std::equal(saved.begin(), saved.end(), ctx->eram)) << "and it was loaded";

    // A padded file that turns up again beside the trimmed one is left alone.
    write_bytes(dir / "MICROCITY    .sav", pattern(RAM_SIZE, 9));
    ctx->eram[0] ^= 0xFF;
    ASSERT_TRUE(gb_context_save_ram(ctx));
    EXPECT_EQ(read_bytes(dir / "MICROCITY    .sav"), pattern(RAM_SIZE, 9));
    EXPECT_EQ(read_bytes(dir / "MICROCITY.sav")[0], uint8_t(saved[0] ^ 0xFF));
}

TEST_F(BatteryFiles, EverySaveThatFailsSaysWhyInTheWindow) {
    GBContext* ctx = start("GAME");
    // The side-file folder under a plain file: nothing can be created there.
    write_bytes(dir / "file", {1});
    gb_platform_set_save_dir((dir / "file" / "saves").c_str());
    const std::string why = std::strerror(ENOTDIR);

    EXPECT_FALSE(gb_context_save_ram(ctx));
    EXPECT_EQ(notice(), "Could not save the game to GAME.sav: " + why + ". Trying again.");
    platform_dismiss_notice(gb_platform_notice());
    EXPECT_FALSE(gb_context_save_ram(ctx));
    EXPECT_EQ(gb_platform_notice(), nullptr) << "said once while it keeps failing";

    EXPECT_FALSE(slot_save_state_impl(ctx));
    EXPECT_EQ(notice(), "Could not save slot 1: " + why + ".");

    platform_save_screenshot(ctx);
    EXPECT_EQ(notice(), "Could not save a screenshot: " + why + ".");

    // Writable again: the next failure is said again.
    gb_platform_set_save_dir(dir.c_str());
    ASSERT_TRUE(gb_context_save_ram(ctx));
    gb_platform_set_save_dir((dir / "file" / "saves").c_str());
    EXPECT_FALSE(gb_context_save_ram(ctx));
    EXPECT_EQ(notice(), "Could not save the game to GAME.sav: " + why + ". Trying again.");
}

}  // namespace
