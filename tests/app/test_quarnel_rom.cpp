/*
 * Checks the SHA-1 helper against standard digests and the ROM reader's single accepted case and
 * each refusal, down to the exact error text. Each case writes its bytes to a temporary file,
 * reads it back through read_rom and compares the flag, the returned buffer, the size and the
 * message. read_rom presets the outputs to values the reader must overwrite, so a refusal that
 * leaves them alone fails.
 */
#include "app/quarnel_rom.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// The 41-byte buffer holds the 40 lowercase hex digits and the terminating NUL the string is built
// from.
std::string sha1_of(const std::string& text) {
    char hex[41];
    quarnel_sha1(reinterpret_cast<const uint8_t*>(text.data()), text.size(), hex);
    return hex;
}

struct TempFile {
    std::filesystem::path path;
    explicit TempFile(const std::vector<uint8_t>& bytes) {
        // The file lives in the system temp directory and the destructor removes it, so each
        // case's file is gone when the case's scope ends.
        path = std::filesystem::temp_directory_path() / ("quarnel_rom_test_" + std::to_string(std::rand()) + ".gbc");
        FILE* f = std::fopen(path.c_str(), "wb");
        // An empty vector writes nothing, which yields the zero-byte file the empty-size case
        // needs.
        if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    ~TempFile() { std::filesystem::remove(path); }
};

struct ReadResult {
    int ok;
    uint8_t* data;
    size_t size;
    std::string error;
};

// data and size start as 1 and 99 so a refusal must visibly reset them to null and 0. The buffer
// is pre-filled with '#' up to `error_size`, so any text compared afterwards must end with a NUL
// the reader wrote itself.
ReadResult read_rom(const char* path, const char* digest, size_t error_size = 1024) {
    ReadResult r{};
    std::vector<char> error(error_size + 1, '#');
    error[error_size] = '\0';  // untouched on success
    r.data = reinterpret_cast<uint8_t*>(1);
    r.size = 99;
    r.ok = quarnel_read_rom(path, digest, &r.data, &r.size, error.data(), error_size);
    r.error = error.data();
    return r;
}

} // namespace

TEST(Sha1, MatchesKnownDigests) {
    EXPECT_EQ(sha1_of(""), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
    EXPECT_EQ(sha1_of("abc"), "a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_EQ(sha1_of("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
              "84983e441c3bd26ebaae4aa1f95129e5e54670f1");
    EXPECT_EQ(sha1_of(std::string(1000000, 'a')), "34aa973cd4c4daa4f61eeb2bdbad27316534016f");
}

TEST(Sha1, PaddingSpillsIntoASecondBlockFrom56Bytes) {
    // 55 bytes leave room for the 0x80 byte and the length; 56 do not.
    EXPECT_EQ(sha1_of(std::string(55, 'a')), "c1c8bbdc22796e28c0e15163d20899b65621d65a");
    EXPECT_EQ(sha1_of(std::string(56, 'a')), "c2db330f6083854c99d4b5bfb6e8f29f201be699");
    // 64 bytes fill one block exactly, so the 0x80 byte and the length go into a second block of
    // padding alone.
    EXPECT_EQ(sha1_of(std::string(64, 'a')), "0098ba824b5c16427bd7a1122a5a442a25ec644d");
}

TEST(RomIntake, AcceptsTheImageWithTheRequiredDigest) {
    std::vector<uint8_t> image(QUARNEL_ROM_SIZE, 0x5A);
    char digest[41];
    quarnel_sha1(image.data(), image.size(), digest);
    TempFile file(image);
    ReadResult r = read_rom(file.path.c_str(), digest);
    ASSERT_EQ(r.ok, 1);
    EXPECT_EQ(r.size, QUARNEL_ROM_SIZE);
    EXPECT_EQ(std::vector<uint8_t>(r.data, r.data + r.size), image);
    std::free(r.data);
}

// Every size case uses zeros and a dummy digest, so the size check must refuse before any digest
// is compared. The text also tells an empty file apart from a merely short one.
TEST(RomIntake, RefusalsNameTheFileItsSizeAndWhatWasExpected) {
    struct Case {
        size_t size;
        std::string expected;  // after the file's path
    };
    std::vector<uint8_t> right(QUARNEL_ROM_SIZE, 0);
    char right_digest[41];
    quarnel_sha1(right.data(), right.size(), right_digest);
    const std::string size_text = "ROM must be exactly 1048576 bytes (1 MiB): ";
    const Case cases[] = {
        {0, " is empty (0 bytes)."},
        {6, " is 6 bytes."},
        {QUARNEL_ROM_SIZE - 1, " is 1048575 bytes."},
        {QUARNEL_ROM_SIZE + 1, " is 1048577 bytes."},
        {3 * QUARNEL_ROM_SIZE, " is 3145728 bytes."},
    };
    for (const Case& c : cases) {
        TempFile file(std::vector<uint8_t>(c.size, 0));
        ReadResult r = read_rom(file.path.c_str(), "0000000000000000000000000000000000000000");
        EXPECT_EQ(r.ok, 0) << c.size;
        EXPECT_EQ(r.data, nullptr);
        EXPECT_EQ(r.size, 0u);
        EXPECT_EQ(r.error, size_text + file.path.string() + c.expected) << c.size;
    }

    // A right-sized image with the wrong digest gets the other message, which shows both the
    // file's SHA-1 and the required one.
    TempFile other(right);
    ReadResult r = read_rom(other.path.c_str(), "0000000000000000000000000000000000000000");
    EXPECT_EQ(r.ok, 0);
    EXPECT_EQ(r.error, "Unsupported ROM: " + other.path.string() +
                           " (1048576 bytes) is not the USA release of Oracle of Seasons.\nSHA-1: " + right_digest +
                           "\nRequired SHA-1: 0000000000000000000000000000000000000000");
}

// The digest comparison is case-sensitive: the reader produces lowercase hex, so an uppercased
// copy of the right digest is refused.
TEST(RomIntake, UppercaseRequiredDigestNeverMatches) {
    std::vector<uint8_t> image(QUARNEL_ROM_SIZE, 1);
    char digest[41];
    quarnel_sha1(image.data(), image.size(), digest);
    std::string upper = digest;
    for (char& ch : upper) ch = char(std::toupper(ch));
    TempFile file(image);
    EXPECT_EQ(read_rom(file.path.c_str(), upper.c_str()).ok, 0);
}

TEST(RomIntake, MissingFileNamesThePathAndWhyAndLongTextsAreCut) {
    ReadResult r = read_rom("/nonexistent/dir/game.gbc", "x");
    EXPECT_EQ(r.ok, 0);
    EXPECT_EQ(r.error, "Cannot open ROM: /nonexistent/dir/game.gbc (No such file or directory).");

    ReadResult cut = read_rom("/nonexistent/dir/game.gbc", "x", 20);
    // A 20-byte buffer keeps the first 19 characters, and the reader still writes the NUL.
    EXPECT_EQ(cut.error, "Cannot open ROM: /n");  // 19 characters and the NUL
}

TEST(RomIntake, DirectoryIsNamedAsOne) {
    // The temp directory surely exists, so this reaches the directory message rather than the
    // missing-file one.
    const std::string dir = std::filesystem::temp_directory_path().string();
    ReadResult r = read_rom(dir.c_str(), "x");
    EXPECT_EQ(r.ok, 0);
    EXPECT_EQ(r.error, "Cannot open ROM: " + dir + " (it is a directory, not a ROM image file).");
    EXPECT_EQ(r.data, nullptr);
}
