// The Open ROM browser's listing: folders, then cartridge images, then other
// files, each by name whatever the letter case; hidden entries left out; the
// parent, home and typed paths.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "gui/open_rom/rom_folder.h"

namespace fs = std::filesystem;

namespace {

struct TempFolder {
    fs::path path;
    TempFolder() {
        std::string pattern = (fs::temp_directory_path() / "quarnel-browser-XXXXXX").string();
        // mkdtemp fills in the pattern in place. On failure, path stays empty, which each test
        // asserts before use; the destructor removes the whole tree.
        if (mkdtemp(pattern.data())) path = pattern;
    }
    ~TempFolder() { fs::remove_all(path); }
    // Each file gets one byte of content.
    void file(const std::string& name) const { std::ofstream(path / name) << "x"; }
    void folder(const std::string& name) const { fs::create_directory(path / name); }
};

std::vector<std::string> names(const FolderListing& listing) {
    std::vector<std::string> out;
    for (const FolderEntry& e : listing.entries) out.push_back(e.name);
    return out;
}

TEST(RomFolder, FoldersThenGamesThenOtherFilesByName) {
    TempFolder t;
    ASSERT_FALSE(t.path.empty());
    // Hidden names are left out. "Archive" sorts before "roms" and "A.gbc" before "b.gb" because
    // letter case is ignored, and "gb" has no extension, so it sorts among the other files.
    for (const char* f : {"readme.txt", "zelda.GBC", "b.gb", "A.gbc", ".hidden.gbc", "save.sav", "gb", "x.gba"})
        t.file(f);
    for (const char* d : {"roms", "Archive", ".cache"}) t.folder(d);
    const FolderListing listing = list_folder(t.path.string());
    EXPECT_TRUE(listing.error.empty());
    EXPECT_EQ(names(listing),
              (std::vector<std::string>{"Archive", "roms", "A.gbc", "b.gb", "zelda.GBC", "gb", "readme.txt",
                                        "save.sav", "x.gba"}));
    EXPECT_TRUE(listing.entries[0].is_folder);
    EXPECT_TRUE(listing.entries[2].is_rom);
    // Index 5 is "gb".
    EXPECT_FALSE(listing.entries[5].is_rom) << "a file named just gb";
}

TEST(RomFolder, RomNamesByExtensionInAnyCase) {
    const struct {
        const char* name;
        bool rom;
    } cases[] = {{"a.gb", true}, {"a.GBC", true}, {"a.Gb", true}, {".gb", false},
                 {"a.gba", false}, {"a.gb.zip", false}, {"agb", false}};
    // A name made only of the extension, an added ".zip" and a missing dot are all refused.
    for (const auto& c : cases) EXPECT_EQ(rom_file_name(c.name), c.rom) << c.name;
}

TEST(RomFolder, ParentHomeAndTypedPaths) {
    TempFolder t;
    ASSERT_FALSE(t.path.empty());
    t.folder("games");
    t.file("games/seasons.gbc");
    const std::string games = (t.path / "games").string();
    EXPECT_EQ(parent_folder(games), t.path.string());
    // The parent of the root is the root.
    EXPECT_EQ(parent_folder("/"), "/");
    EXPECT_EQ(folder_of_file(games + "/seasons.gbc"), games);

    std::string resolved;
    // The trailing slash is dropped from the resolved folder, and trailing spaces are trimmed from
    // a typed file path.
    EXPECT_EQ(resolve_typed_path(games + "/", &resolved), TypedPath::folder);
    EXPECT_EQ(resolved, games);
    EXPECT_EQ(resolve_typed_path(games + "/seasons.gbc  ", &resolved), TypedPath::file);
    EXPECT_EQ(resolved, games + "/seasons.gbc");
    EXPECT_EQ(resolve_typed_path(games + "/none.gbc", &resolved), TypedPath::missing);

    const char* old_home = std::getenv("HOME");
    const std::string saved = old_home ? old_home : "";
    // HOME points at the temporary folder for home_folder and "~" expansion, and is restored
    // afterwards if it was set.
    setenv("HOME", t.path.c_str(), 1);
    EXPECT_EQ(home_folder(), t.path.string());
    EXPECT_EQ(resolve_typed_path("~/games", &resolved), TypedPath::folder);
    EXPECT_EQ(resolved, games);
    if (old_home) setenv("HOME", saved.c_str(), 1);

    EXPECT_TRUE(rom_file_exists(games + "/seasons.gbc"));
    // A folder is not a ROM file even though it exists.
    EXPECT_FALSE(rom_file_exists(games));
}

TEST(RomFolder, AFolderThatCannotBeReadSaysWhy) {
    // A missing folder gives no entries and an error naming the path.
    const FolderListing listing = list_folder("/nonexistent-quarnel-folder");
    EXPECT_TRUE(listing.entries.empty());
    EXPECT_NE(listing.error.find("Cannot open the folder /nonexistent-quarnel-folder"), std::string::npos)
        << listing.error;
}

} // namespace
