// gbrun's --bmp-* options: the asset viewer's pictures of the machine at the
// end of a headless run.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const std::string GBRUN = QUARNEL_BUILD_DIR "/gbrun";
const std::string ROM = QUARNEL_TESTROMS "/blargg/cpu_instrs/individual/01-special.gb";

std::vector<uint8_t> read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Output is discarded; only gbrun's exit status, or -1 when it did not exit normally, comes back.
int run(const std::string& args) {
    const int status = std::system((GBRUN + " --quiet " + args + " >/dev/null 2>&1").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Distinct pixel values in a 32-bit BMP.
size_t colours(const std::vector<uint8_t>& bmp) {
    std::set<uint32_t> seen;
    // Skips the 54-byte header and reads each following 4 bytes as one little-endian pixel value;
    // the set counts each distinct value once.
    for (size_t i = 54; i + 4 <= bmp.size(); i += 4)
        seen.insert(uint32_t(bmp[i]) | bmp[i + 1] << 8 | bmp[i + 2] << 16 | uint32_t(bmp[i + 3]) << 24);
    return seen.size();
}

TEST(GbrunPictures, WritesEachPictureAtItsSize) {
    // Skipped, not failed, when the test ROM file is absent.
    if (!fs::exists(ROM)) GTEST_SKIP() << "test ROM missing: " << ROM;
    const fs::path dir = fs::path(::testing::TempDir()) / "gbrun_pictures";
    fs::create_directories(dir);
    const fs::path tiles = dir / "tiles.bmp", bg = dir / "bg.bmp", win = dir / "win.bmp", sprites = dir / "spr.bmp";
    // One headless run writes all four pictures, so they show the same final machine.
    ASSERT_EQ(run("--seconds 3 --bmp-tiles " + tiles.string() + " --bmp-bg " + bg.string() + " --bmp-window " +
                  win.string() + " --bmp-sprites " + sprites.string() + " " + ROM),
              0);
    // Each size is the 54-byte header plus 4 bytes a pixel: 98358 = 54 + 24576 x 4. Background and
    // window are both 262198 = 54 + 65536 x 4, and sprites are 10294 = 54 + 2560 x 4.
    EXPECT_EQ(fs::file_size(tiles), 98358u);
    EXPECT_EQ(fs::file_size(bg), 262198u);
    EXPECT_EQ(fs::file_size(win), 262198u);
    EXPECT_EQ(fs::file_size(sprites), 10294u);
    // The program prints its result with a font: two colours on the map.
    EXPECT_EQ(colours(read_file(bg)), 2u);
    EXPECT_GE(colours(read_file(tiles)), 2u);
    fs::remove_all(dir);
}

TEST(GbrunPictures, MissingFileNameOrUnwritableFileFails) {
    if (!fs::exists(ROM)) GTEST_SKIP() << "test ROM missing: " << ROM;
    // --bmp-bg as the last argument has no file name, which must end with status 2.
    EXPECT_EQ(run(ROM + " --bmp-bg"), 2);
    // The sprites file's directory does not exist, so the write fails and gbrun ends with status
    // 2.
    EXPECT_EQ(run("--frames 1 --bmp-sprites /nonexistent-directory/s.bmp " + ROM), 2);
}

}  // namespace
