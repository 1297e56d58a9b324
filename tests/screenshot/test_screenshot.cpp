// Screenshots: the PNG decodes (with ImageMagick) to exactly the picture
// that `gbrun --ppm` writes for the same frame, and names are numbered and
// never replace a file that is already there.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/vexl.h"
#include "platform/screenshot/screenshot.h"
#include "tests/core/test_snapshot_fixture.h"

namespace fs = std::filesystem;

namespace {

// Reads the whole file as bytes; a file that cannot be opened gives an empty vector.
std::vector<uint8_t> read_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// The pixel bytes of a binary PPM ("P6 <w> <h> <max>" and one blank), so
// two writers' headers may differ in their white space.
std::vector<uint8_t> ppm_pixels(const std::vector<uint8_t>& ppm) {
    // Skips four white-space-separated fields (magic, width, height, maximum). pos then stops on
    // the single white-space byte after the maximum, which the +1 below steps over. For "P6\n160
    // 144\n255\n" it stops on the last newline. No further white space is skipped, because pixel
    // bytes may themselves look like white space.
    size_t pos = 0;
    int fields = 0;
    while (pos < ppm.size() && fields < 4) {
        while (pos < ppm.size() && std::isspace(ppm[pos])) ++pos;
        while (pos < ppm.size() && !std::isspace(ppm[pos])) ++pos;
        ++fields;
    }
    // Empty when there are fewer than four fields or nothing follows the maximum.
    return fields == 4 && pos < ppm.size() ? std::vector<uint8_t>(ppm.begin() + long(pos) + 1, ppm.end())
                                           : std::vector<uint8_t>{};
}

// std::system runs the command through the shell. Its wait status becomes the exit code, or -1
// when the command did not exit normally, for example when a signal killed it.
int run(const std::string& command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Each test gets a new directory from mkdtemp, so screenshot numbering starts in an empty folder;
// TearDown removes it with everything written into it.
struct Screenshots : ::testing::Test {
    fs::path dir;
    void SetUp() override {
        char tmpl[] = "/tmp/quarnel-shots-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }
    void TearDown() override { fs::remove_all(dir); }
    // screenshot_save is given the directory as a prefix ending in a slash.
    std::string dir_prefix() const { return dir.string() + "/"; }
};

TEST_F(Screenshots, PngDecodesToExactlyThePictureGbrunWrites) {
    if (run("command -v convert >/dev/null 2>&1") != 0) GTEST_SKIP() << "ImageMagick's convert is not installed";
    const std::vector<uint8_t> rom = snapshot_test::program_rom();
    const fs::path rom_path = dir / "program.gbc";
    // gbrun runs in its own process, so it needs the same program as a file on disk.
    std::ofstream(rom_path, std::ios::binary).write(reinterpret_cast<const char*>(rom.data()), long(rom.size()));

    // A frame some way into the program: scrolled, every colour in use.
    const int frames = 37;
    TestMachine machine{rom};
    // The same number of frames as gbrun's --frames below, so both pictures show the same frame.
    for (int i = 0; i < frames; ++i) {
        gb_run_frame(machine.ctx);
        gb_reset_frame(machine.ctx);
    }
    char path[512];
    // The directory is new, so the first free name is number 0001.
    ASSERT_TRUE(screenshot_save(dir_prefix().c_str(), gb_get_framebuffer(machine.ctx), path, sizeof path));
    EXPECT_EQ(fs::path(path), dir / "screenshot-0001.png");

    const fs::path reference = dir / "gbrun.ppm", decoded = dir / "decoded.ppm";
    ASSERT_EQ(run(std::string(QUARNEL_BUILD_DIR) + "/gbrun --quiet --frames " + std::to_string(frames) + " --ppm " +
                  reference.string() + " " + rom_path.string() + " >/dev/null"),
              0);
    // -depth 8 makes convert write 8-bit samples, three bytes a pixel, the layout gbrun's PPM
    // uses.
    ASSERT_EQ(run("convert " + std::string(path) + " -depth 8 ppm:" + decoded.string()), 0);
    const std::vector<uint8_t> want = ppm_pixels(read_bytes(reference));
    // 160 x 144 pixels at 3 bytes each is 69120 bytes.
    ASSERT_EQ(want.size(), 160u * 144 * 3);
    // Only pixel bytes are compared, so header white space may differ between gbrun and convert.
    EXPECT_TRUE(ppm_pixels(read_bytes(decoded)) == want) << "the decoded PNG differs from gbrun's picture";
}

TEST_F(Screenshots, EachScreenshotTakesTheNextFreeNameAndNeverReplacesAFile) {
    const std::vector<uint32_t> picture(160 * 144, 0xFF336699);
    // A file already at number 0002 must be passed over and left as it is.
    std::ofstream(dir / "screenshot-0002.png") << "someone else's file";
    char first[512], second[512];
    ASSERT_TRUE(screenshot_save(dir_prefix().c_str(), picture.data(), first, sizeof first));
    ASSERT_TRUE(screenshot_save(dir_prefix().c_str(), picture.data(), second, sizeof second));
    EXPECT_EQ(fs::path(first), dir / "screenshot-0001.png");
    // The second save skips the taken 0002 and lands on 0003.
    EXPECT_EQ(fs::path(second), dir / "screenshot-0003.png");
    const std::vector<uint8_t> kept = read_bytes(dir / "screenshot-0002.png");
    EXPECT_EQ(std::string(kept.begin(), kept.end()), "someone else's file");
    // A real PNG: the signature and the 160 x 144 image header.
    const std::vector<uint8_t> png = read_bytes(first);
    // 24 bytes reach the end of the height. The 8-byte signature is followed by a 4-byte chunk
    // length and a 4-byte chunk type. Width and height come next as big-endian 32-bit numbers at
    // offsets 16 and 20.
    ASSERT_GT(png.size(), 24u);
    // Bytes 1 to 3 of the PNG signature spell "PNG".
    EXPECT_EQ(std::string(png.begin() + 1, png.begin() + 4), "PNG");
    EXPECT_EQ(png[16] << 24 | png[17] << 16 | png[18] << 8 | png[19], 160);
    EXPECT_EQ(png[20] << 24 | png[21] << 16 | png[22] << 8 | png[23], 144);
}

TEST_F(Screenshots, AnUnwritableDirectoryFailsWithoutAFile) {
    const std::vector<uint32_t> picture(160 * 144, 0xFF000000);
    char path[512];
    // The prefix names a subdirectory that does not exist; the save must fail rather than create
    // it.
    EXPECT_FALSE(screenshot_save((dir_prefix() + "missing/").c_str(), picture.data(), path, sizeof path));
    EXPECT_FALSE(fs::exists(dir / "missing"));
}

}  // namespace
