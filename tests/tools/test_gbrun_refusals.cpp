// gbrun's refusals of files that are no ROM image: each names the file, what
// it is (its size) and what a ROM image needs, and ends with status 2.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

const std::string GBRUN = QUARNEL_BUILD_DIR "/gbrun";

struct Outcome {
    int status;
    std::string err;
};

// Runs gbrun on one path and captures stderr in a temporary file, which is read and then removed.
// The path is single-quoted so the shell passes it as one argument.
Outcome run_gbrun(const std::string& path) {
    const std::string err_file = (fs::path(::testing::TempDir()) / "gbrun_refusal.err").string();
    const int status = std::system((GBRUN + " --quiet '" + path + "' >/dev/null 2>" + err_file).c_str());
    std::ifstream in(err_file);
    std::string err((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    fs::remove(err_file);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, err};
}

// Creates a file of size zero bytes; returning its path lets the case table create files inline.
std::string write_file(const fs::path& path, size_t size) {
    std::ofstream out(path, std::ios::binary);
    const std::string bytes(size, '\0');
    out.write(bytes.data(), std::streamsize(bytes.size()));
    return path.string();
}

}  // namespace

TEST(GbrunRefusals, NameTheFileItsSizeAndWhatWasExpected) {
    const fs::path dir = fs::path(::testing::TempDir()) / "gbrun_refusals";
    fs::create_directories(dir);
    struct Case {
        std::string path, reason;
    };
    // One case per refusal: a missing file, a directory, 0 bytes, fewer than 336 (0x150) header
    // bytes, and one byte over 8 MiB (8388609).
    const Case cases[] = {
        {(dir / "absent.gb").string(), "cannot open: No such file or directory"},
        {dir.string(), "it is a directory, not a ROM image file"},
        {write_file(dir / "empty.gb", 0), "it is empty (0 bytes), not a Game Boy ROM image"},
        {write_file(dir / "six.gb", 6),
         "it is 6 bytes, too short for a Game Boy ROM image, whose cartridge header alone takes the first 336 bytes"},
        {write_file(dir / "huge.gb", 8u * 1024 * 1024 + 1),
         "it is 8388609 bytes, larger than 8 MiB, the largest Game Boy ROM"},
    };
    for (const Case& c : cases) {
        const Outcome r = run_gbrun(c.path);
        EXPECT_EQ(r.status, 2) << c.path;
        // The whole of stderr must be exactly one line: program name, path, then reason.
        EXPECT_EQ(r.err, "gbrun: " + c.path + ": " + c.reason + "\n");
    }
    fs::remove_all(dir);
}
