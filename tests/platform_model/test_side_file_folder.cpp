/*
 * Tests where the player keeps side files such as saves. side_file_folder_choose maps
 * SideFileFolderInputs to a SideFileFolder holding the chosen kind and folder, a reason, and both
 * candidate folders; a parameterized table covers its rules. side_file_folder_create and
 * side_file_folder_saves are checked in fresh temporary folders, and side_file_folder_from_system
 * is checked against the real environment variables, the password database and on-disk
 * writability, with the variables restored afterwards.
 */
#include "platform/side_files/side_file_folder.h"

#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdlib>
#include <ostream>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Kind = SideFileFolderKind;

struct FolderCase {
    const char* name;
    const char* exe_dir;
    bool writable;
    const char* xdg_data_home;
    const char* home;
    Kind kind;
    const char* dir;
};

// Per the table, a writable executable folder is used with a slash appended, except folders named
// bin when a home is known; otherwise an absolute, non-empty XDG_DATA_HOME or the home's
// .local/share gives the per-user folder, and with neither a usable home nor a writable folder the
// working directory is used with an empty path.
const FolderCase FOLDER_CASES[] = {
    {"portable folder", "/home/ann/player/", true, nullptr, "/home/ann", Kind::beside_executable,
     "/home/ann/player/"},
    {"portable folder without a trailing slash", "/home/ann/player", true, nullptr, "/home/ann",
     Kind::beside_executable, "/home/ann/player/"},
    {"read-only folder", "/opt/quarnel/", false, nullptr, "/home/ann", Kind::per_user,
     "/home/ann/.local/share/quarnel/"},
    {"system bin folder", "/usr/bin/", false, nullptr, "/home/ann", Kind::per_user,
     "/home/ann/.local/share/quarnel/"},
    {"bin folder writable by root", "/usr/bin/", true, nullptr, "/root", Kind::per_user,
     "/root/.local/share/quarnel/"},
    {"user's own bin folder", "/home/ann/.local/bin/", true, nullptr, "/home/ann", Kind::per_user,
     "/home/ann/.local/share/quarnel/"},
    {"folder merely named like bin", "/home/ann/binaries/", true, nullptr, "/home/ann", Kind::beside_executable,
     "/home/ann/binaries/"},
    {"XDG_DATA_HOME set", "/usr/bin/", false, "/data/ann", "/home/ann", Kind::per_user, "/data/ann/quarnel/"},
    {"XDG_DATA_HOME with a trailing slash", "/usr/bin/", false, "/data/ann/", "/home/ann", Kind::per_user,
     "/data/ann/quarnel/"},
    {"XDG_DATA_HOME empty", "/usr/bin/", false, "", "/home/ann", Kind::per_user, "/home/ann/.local/share/quarnel/"},
    {"XDG_DATA_HOME relative is ignored", "/usr/bin/", false, "data/ann", "/home/ann", Kind::per_user,
     "/home/ann/.local/share/quarnel/"},
    {"XDG_DATA_HOME without a home", "/usr/bin/", false, "/data/ann", nullptr, Kind::per_user,
     "/data/ann/quarnel/"},
    {"XDG_DATA_HOME does not move a portable player", "/home/ann/player/", true, "/data/ann", "/home/ann",
     Kind::beside_executable, "/home/ann/player/"},
    {"home is the root", "/usr/bin/", false, nullptr, "/", Kind::per_user, "/.local/share/quarnel/"},
    {"executable's folder unknown", nullptr, false, nullptr, "/home/ann", Kind::per_user,
     "/home/ann/.local/share/quarnel/"},
    {"no home, writable bin folder", "/usr/local/bin/", true, nullptr, nullptr, Kind::beside_executable,
     "/usr/local/bin/"},
    {"no home, read-only folder", "/usr/bin/", false, nullptr, nullptr, Kind::working_directory, ""},
    {"relative home is no home", "/usr/bin/", false, nullptr, "home/ann", Kind::working_directory, ""},
    {"nothing known", nullptr, false, nullptr, nullptr, Kind::working_directory, ""},
};

// Found by argument-dependent lookup, so gtest prints the case name instead of raw bytes on
// failure.
void PrintTo(const FolderCase& c, std::ostream* os) { *os << c.name; }

class SideFileFolderChoice : public ::testing::TestWithParam<FolderCase> {};

TEST_P(SideFileFolderChoice, PicksTheFolderForItsSetting) {
    const FolderCase& c = GetParam();
    SideFileFolderInputs in;
    in.exe_dir = c.exe_dir;
    in.exe_dir_writable = c.writable;
    in.xdg_data_home = c.xdg_data_home;
    in.home = c.home;
    const SideFileFolder folder = side_file_folder_choose(in);
    EXPECT_EQ(folder.kind, c.kind);
    EXPECT_EQ(folder.dir, c.dir);
    // Every choice must carry a non-empty reason, whichever rule picked it.
    EXPECT_FALSE(folder.reason.empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, SideFileFolderChoice, ::testing::ValuesIn(FOLDER_CASES),
                         [](const ::testing::TestParamInfo<FolderCase>& info) {
                             std::string name = info.param.name;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return name;
                         });

// The folder not in use is known too, so saves left there can be reported.
TEST(SideFileFolder, KnowsBothFoldersWhicheverIsUsed) {
    SideFileFolderInputs in;
    in.exe_dir = "/home/ann/player/";
    in.exe_dir_writable = true;
    in.home = "/home/ann";
    SideFileFolder folder = side_file_folder_choose(in);
    // The per-user folder is filled in even when the executable's folder is chosen, and the
    // executable's folder is kept when it is not.
    EXPECT_EQ(folder.per_user, "/home/ann/.local/share/quarnel/");
    in.exe_dir_writable = false;
    folder = side_file_folder_choose(in);
    EXPECT_EQ(folder.exe_dir, "/home/ann/player/");
    EXPECT_EQ(folder.dir, folder.per_user);
}

class SideFileFolderOnDisk : public ::testing::Test {
protected:
    fs::path root;
    void SetUp() override {
        char tmpl[] = "/tmp/quarnel-folder-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        root = tmpl;
    }
    void TearDown() override { fs::remove_all(root); }
    void touch(const char* name) { std::ofstream(root / name) << "x"; }
};

TEST_F(SideFileFolderOnDisk, CreatesMissingFoldersForTheUserAlone) {
    const fs::path dir = root / "home" / ".local" / "share" / "quarnel";
    std::string error;
    // A trailing slash is accepted, and every missing level, parents included, is created with
    // mode 0700.
    ASSERT_TRUE(side_file_folder_create(dir.string() + "/", &error)) << error;
    for (const fs::path& p : {root / "home", root / "home" / ".local", dir}) {
        struct stat st;
        ASSERT_EQ(stat(p.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u) << p;
    }
    // An existing folder is fine and keeps its mode.
    chmod(dir.c_str(), 0750);
    EXPECT_TRUE(side_file_folder_create(dir.string(), &error));
    EXPECT_EQ(fs::status(dir).permissions(), fs::perms(0750));
}

TEST_F(SideFileFolderOnDisk, ReportsAFileInTheWay) {
    touch("quarnel");
    std::string error;
    // A plain file where the folder should be makes creation fail with an error naming the path.
    EXPECT_FALSE(side_file_folder_create((root / "quarnel").string() + "/", &error));
    EXPECT_NE(error.find("quarnel"), std::string::npos) << error;
}

TEST_F(SideFileFolderOnDisk, FindsTheSavesAmongOtherFiles) {
    for (const char* name : {"ORACLE.sav", "CLOCK.rtc", "savestate-slot01.bin", "savestate-slot01.bin.bak",
                             "autosave-03.bin", "bindings.cfg", "window-size.cfg", "screenshot-0001.png",
                             "quarnel", "ORACLE.sav.tmp"})
        touch(name);
    // Only .sav, .rtc, savestate-slot and autosave .bin files and bindings.cfg count, in byte
    // order with capitals first; .bak, .tmp and other files are left out.
    const std::vector<std::string> expected = {"CLOCK.rtc", "ORACLE.sav", "autosave-03.bin", "bindings.cfg",
                                               "savestate-slot01.bin"};
    EXPECT_EQ(side_file_folder_saves(root.string() + "/"), expected);
    // A folder that does not exist yields an empty list rather than a failure.
    EXPECT_TRUE(side_file_folder_saves((root / "missing/").string()).empty());
}

// The environment as the player reads it: XDG_DATA_HOME, HOME, and the
// password database when HOME is not set.
class SideFileFolderEnvironment : public SideFileFolderOnDisk {
protected:
    // The original values, or their absence, are kept so TearDown can restore the environment for
    // later tests.
    std::string saved_home, saved_xdg;
    bool had_home = false, had_xdg = false;
    void SetUp() override {
        SideFileFolderOnDisk::SetUp();
        if (const char* v = std::getenv("HOME")) had_home = true, saved_home = v;
        if (const char* v = std::getenv("XDG_DATA_HOME")) had_xdg = true, saved_xdg = v;
    }
    void TearDown() override {
        had_home ? setenv("HOME", saved_home.c_str(), 1) : unsetenv("HOME");
        had_xdg ? setenv("XDG_DATA_HOME", saved_xdg.c_str(), 1) : unsetenv("XDG_DATA_HOME");
        SideFileFolderOnDisk::TearDown();
    }
};

TEST_F(SideFileFolderEnvironment, ReadsTheVariablesAndTheFolderItself) {
    setenv("HOME", "/home/ann", 1);
    setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
    const std::string writable = root.string() + "/player/";
    fs::create_directory(writable);
    // The freshly created folder tests writable, while a folder that does not exist counts as not
    // writable.
    EXPECT_EQ(side_file_folder_from_system(writable.c_str()).dir, writable);
    // A folder that cannot be written (here: one that does not exist).
    EXPECT_EQ(side_file_folder_from_system((root / "gone/").c_str()).dir, (root / "data" / "quarnel/").string());
    unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(side_file_folder_from_system((root / "gone/").c_str()).dir, "/home/ann/.local/share/quarnel/");
}

TEST_F(SideFileFolderEnvironment, WithoutHomeAsksThePasswordDatabase) {
    const passwd* user = getpwuid(getuid());
    // Without an absolute home in the password database there is nothing to compare against, so
    // the test is skipped.
    if (!user || !user->pw_dir || user->pw_dir[0] != '/') GTEST_SKIP() << "no home folder in the password database";
    unsetenv("HOME");
    unsetenv("XDG_DATA_HOME");
    std::string expected = user->pw_dir;
    while (!expected.empty() && expected.back() == '/') expected.pop_back();
    EXPECT_EQ(side_file_folder_from_system((root / "gone/").c_str()).dir, expected + "/.local/share/quarnel/");
}

}  // namespace
