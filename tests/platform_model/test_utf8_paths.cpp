// Files under names outside ASCII, through the UTF-8 file calls and the
// side-file code built on them. The same tests run natively and, in the
// Windows build, under Wine, where the narrow C library would fail them.
#include "core/utf8_file.h"
#include "platform/side_files/side_file_folder.h"
#include "platform/side_files/side_files.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#endif

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

#ifdef _WIN32
// Used both to join path parts and by remove_tree, which strips one trailing separator before
// listing.
constexpr char SEP[] = "\\";
#else
constexpr char SEP[] = "/";
#endif

// A fresh folder named in four scripts, removed again at the end.
class Utf8Paths : public ::testing::Test {
protected:
    void SetUp() override {
        const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The test's name makes each test's folder its own; remove_tree runs first while `dir` has
        // no trailing separator, clearing what an earlier aborted run left.
        dir = std::string("utf8-paths-") + info->name() + "-Jörg-Ærø-ゲーム-Добро";
        remove_tree();
        ASSERT_EQ(utf8_mkdir(dir.c_str(), 0700), 0) << dir;
        // The separator is added only after creation, so in_dir can append a name directly.
        dir += SEP;
    }
    void TearDown() override { remove_tree(); }

    std::string in_dir(const char* name) const { return dir + name; }

    static std::string read_all(const std::string& path) {
        FILE* f = utf8_fopen(path.c_str(), "rb");
        // A marker instead of an empty string, so a file that cannot be opened differs from an
        // empty one in a failed comparison.
        if (!f) return "<cannot open>";
        std::string text;
        char chunk[256];
        size_t n;
        while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) text.append(chunk, n);
        std::fclose(f);
        return text;
    }

    static bool write_all(const std::string& path, const char* text, const char* mode = "wb") {
        FILE* f = utf8_fopen(path.c_str(), mode);
        if (!f) return false;
        const bool ok = std::fwrite(text, 1, std::strlen(text), f) == std::strlen(text);
        // fclose runs even after a short write, and success needs both a full byte count and a
        // clean close; the exclusive-create test relies on mode "wbx" refusing an existing file.
        return std::fclose(f) == 0 && ok;
    }

    // Two levels deep at most, as the tests make them; remove() takes empty
    // folders too.
    void remove_tree() {
        std::string base = dir;
        if (!base.empty() && base.back() == SEP[0]) base.pop_back();
        // Before SetUp sets `dir` it is empty, and nothing is removed.
        if (base.empty()) return;
        // Each entry is treated as a possible folder: its own entries are removed first, then the
        // entry itself, then the base folder.
        for (const std::string& name : utf8_folder_names(base)) {
            const std::string path = base + SEP + name;
            for (const std::string& inner : utf8_folder_names(path)) utf8_remove((path + SEP + inner).c_str());
            utf8_remove(path.c_str());
        }
        utf8_remove(base.c_str());
    }

    std::string dir;
};

TEST_F(Utf8Paths, WritesReadsAndListsFilesNamedOutsideAscii) {
    const std::string path = in_dir("Spielstand-ü-セーブ.sav");
    ASSERT_TRUE(write_all(path, "battery"));
    EXPECT_EQ(read_all(path), "battery");

    struct stat info;
    ASSERT_EQ(utf8_stat(path.c_str(), &info), 0);
    // "battery" is 7 bytes, so the size checks that the whole write reached the file.
    EXPECT_EQ(info.st_size, 7);
    EXPECT_FALSE(S_ISDIR(info.st_mode));
    ASSERT_EQ(utf8_stat(dir.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));

    const std::vector<std::string> names = utf8_folder_names(dir);
    EXPECT_EQ(names, std::vector<std::string>{"Spielstand-ü-セーブ.sav"});
    EXPECT_TRUE(utf8_folder_writable(dir.c_str()));
    // Comparing the listing before and after the probe shows that the writability check leaves no
    // file behind.
    EXPECT_EQ(utf8_folder_names(dir), names) << "the writability probe leaves nothing behind";
}

TEST_F(Utf8Paths, RenameReplacesAnExistingFileAndRemoveDeletes) {
    const std::string target = in_dir("bindings-ø.cfg");
    const std::string temp = target + ".tmp";
    ASSERT_TRUE(write_all(target, "old"));
    ASSERT_TRUE(write_all(temp, "new"));
    // Renaming onto an existing file must replace it, as atomic saves need; the temporary then no
    // longer exists.
    ASSERT_EQ(utf8_rename(temp.c_str(), target.c_str()), 0);
    EXPECT_EQ(read_all(target), "new");
    struct stat info;
    EXPECT_NE(utf8_stat(temp.c_str(), &info), 0);

    EXPECT_EQ(utf8_remove(target.c_str()), 0);
    EXPECT_NE(utf8_stat(target.c_str(), &info), 0);
    // Removing a file that is already gone reports failure.
    EXPECT_NE(utf8_remove(target.c_str()), 0);
}

TEST_F(Utf8Paths, ExclusiveCreateRefusesAnExistingFile) {
    const std::string path = in_dir("screenshot-é-001.png");
    ASSERT_TRUE(write_all(path, "first", "wbx"));
    EXPECT_FALSE(write_all(path, "second", "wbx"));
    EXPECT_EQ(read_all(path), "first");
}

TEST_F(Utf8Paths, SideFilesWriteAtomicallyOverAnOldSave) {
    const std::string path = in_dir("Zelda-ü.sav");
    // The second write goes over an existing file; afterwards only the final name is listed and it
    // is counted as a save.
    ASSERT_TRUE(side_file_write_atomic(path.c_str(), "old save", 8));
    ASSERT_TRUE(side_file_write_atomic(path.c_str(), "new save", 8));
    char buffer[8] = {};
    ASSERT_TRUE(side_file_read(path.c_str(), buffer, sizeof buffer));
    EXPECT_EQ(std::string(buffer, sizeof buffer), "new save");
    EXPECT_EQ(utf8_folder_names(dir), std::vector<std::string>{"Zelda-ü.sav"}) << "no temporary file is left";
    EXPECT_EQ(side_file_folder_saves(dir), std::vector<std::string>{"Zelda-ü.sav"});
}

TEST_F(Utf8Paths, CreatesTheNestedPerUserFolder) {
    const std::string nested = dir + "AppData-Ünïcode" + SEP + "quarnel" + SEP;
    std::string error;
    ASSERT_TRUE(side_file_folder_create(nested, &error)) << error;
    // Two new nested levels are made in one call, and calling again on an existing folder still
    // succeeds.
    EXPECT_TRUE(side_file_folder_create(nested, &error)) << "an existing folder is fine: " << error;
    EXPECT_TRUE(utf8_folder_writable(nested.c_str()));
}

TEST(Utf8Environment, ReadsAVariableAsUtf8) {
#ifdef _WIN32
    // On Windows the variable is set through the wide API, so the test checks the conversion back
    // to UTF-8; an unset variable reads as an empty string.
    ASSERT_TRUE(SetEnvironmentVariableW(L"QUARNEL_TEST_VALUE", L"J\u00f6rg-\u30b2\u30fc\u30e0"));
#else
    ASSERT_EQ(::setenv("QUARNEL_TEST_VALUE", "Jörg-ゲーム", 1), 0);
#endif
    EXPECT_EQ(utf8_getenv("QUARNEL_TEST_VALUE"), "Jörg-ゲーム");
    EXPECT_EQ(utf8_getenv("QUARNEL_TEST_UNSET_VALUE"), "");
}

#ifdef _WIN32
struct WindowsFolderCase {
    const char* name;
    const char* exe_dir;
    bool writable;
    const char* app_data;
    SideFileFolderKind kind;
    const char* dir;
};

// A writable folder beside the executable is used except for a "bin" folder; otherwise "quarnel\\"
// is appended to APPDATA without doubling its trailing backslash, and a relative APPDATA falls
// back to the working directory with an empty path.
const WindowsFolderCase WINDOWS_FOLDER_CASES[] = {
    {"portable folder", "D:\\Spiele\\Quarnel\\", true, "C:\\Users\\Jörg\\AppData\\Roaming",
     SideFileFolderKind::beside_executable, "D:\\Spiele\\Quarnel\\"},
    {"under Program Files", "C:\\Program Files\\Quarnel\\", false, "C:\\Users\\Jörg\\AppData\\Roaming",
     SideFileFolderKind::per_user, "C:\\Users\\Jörg\\AppData\\Roaming\\quarnel\\"},
    {"APPDATA with a trailing backslash", "C:\\Program Files\\Quarnel\\", false, "C:\\Users\\Ann\\AppData\\Roaming\\",
     SideFileFolderKind::per_user, "C:\\Users\\Ann\\AppData\\Roaming\\quarnel\\"},
    {"APPDATA on a network share", "C:\\Program Files\\Quarnel\\", false, "\\\\server\\profiles\\ann",
     SideFileFolderKind::per_user, "\\\\server\\profiles\\ann\\quarnel\\"},
    {"a bin folder", "C:\\tools\\bin\\", true, "C:\\Users\\Ann\\AppData\\Roaming", SideFileFolderKind::per_user,
     "C:\\Users\\Ann\\AppData\\Roaming\\quarnel\\"},
    {"relative APPDATA is none", "C:\\Program Files\\Quarnel\\", false, "Roaming",
     SideFileFolderKind::working_directory, ""},
};

class WindowsSideFileFolder : public ::testing::TestWithParam<WindowsFolderCase> {};

TEST_P(WindowsSideFileFolder, PicksTheFolderForItsSetting) {
    const WindowsFolderCase& c = GetParam();
    SideFileFolderInputs in;
    in.exe_dir = c.exe_dir;
    in.exe_dir_writable = c.writable;
    in.app_data = c.app_data;
    const SideFileFolder folder = side_file_folder_choose(in);
    EXPECT_EQ(folder.kind, c.kind) << c.name;
    EXPECT_EQ(folder.dir, c.dir) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Cases, WindowsSideFileFolder, ::testing::ValuesIn(WINDOWS_FOLDER_CASES),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             // Test parameter names may hold only letters, digits and underscores,
                             // so e.g. "portable folder" becomes "portable_folder"; the cast to
                             // unsigned char keeps isalnum defined for UTF-8 bytes.
                             std::replace_if(name.begin(), name.end(), [](char ch) { return !std::isalnum(static_cast<unsigned char>(ch)); }, '_');
                             return name;
                         });
#endif

}  // namespace
