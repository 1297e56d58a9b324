// The remembered places in "bindings.cfg": recent ROM files (most recent
// first, no path twice, only those that still exist), the browser's folder,
// tool-window places and integer scaling; paths longer than one read of the
// settings reader and paths with spaces come back whole.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "gui/settings/menu_gui_settings.h"
#include "gui/settings/remembered_places.h"

namespace fs = std::filesystem;

namespace {

using Paths = std::vector<std::string>;

TEST(RecentRoms, NewestFirstWithoutRepeatsAndAtMostEight) {
    Paths list;
    for (const char* path : {"/a.gbc", "/b.gbc", "/a.gbc"}) recent_roms_add(list, path);
    EXPECT_EQ(list, (Paths{"/a.gbc", "/b.gbc"})) << "opening a file again moves it to the front";
    for (int i = 0; i < 10; ++i) recent_roms_add(list, "/" + std::to_string(i) + ".gb");
    ASSERT_EQ(list.size(), RECENT_ROMS_MAX);
    EXPECT_EQ(list.front(), "/9.gb");
    EXPECT_EQ(list.back(), "/2.gb");
}

TEST(RecentRoms, OnlyFilesThatStillExistAreOffered) {
    const Paths list{"/gone.gbc", "/here.gbc", "/also-gone.gb", "/there.gb"};
    const auto exists = [](const std::string& path) { return path == "/here.gbc" || path == "/there.gb"; };
    EXPECT_EQ(recent_roms_existing(list, exists), (Paths{"/here.gbc", "/there.gb"}));
}

class RememberedPlacesFile : public ::testing::Test {
protected:
    void SetUp() override {
        menu_gui_settings_reset_all();
        std::string pattern = (fs::temp_directory_path() / "quarnel-places-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        menu_gui_settings_set_dir((dir_.string() + "/").c_str());
    }
    void TearDown() override {
        menu_gui_settings_set_dir(nullptr);
        menu_gui_settings_reset_all();
        fs::remove_all(dir_);
    }
    fs::path dir_;
};

TEST_F(RememberedPlacesFile, WrittenAndReadBackWhole) {
    // Longer than the 127 characters the reader takes at once, with spaces.
    const std::string deep = "/home/player/My Games/" + std::string(300, 'd') + "/Oracle of Seasons (USA).gbc";
    recent_roms_add(g_recent_roms, "/roms/second.gb");
    recent_roms_add(g_recent_roms, deep);
    g_last_rom_folder = "/home/player/My Games";
    window_place_set({"Debug", 12, 40, 580, 500});
    window_place_set({"Asset Viewer", -3, 30, 600, 600});
    g_integer_scaling = 1;
    menu_gui_save_bindings();

    menu_gui_settings_reset_all();
    menu_gui_load_bindings();
    EXPECT_EQ(g_recent_roms, (Paths{deep, "/roms/second.gb"}));
    EXPECT_EQ(g_last_rom_folder, "/home/player/My Games");
    ASSERT_EQ(g_window_places.size(), 2u);
    EXPECT_EQ(g_window_places[0].name, "Debug");
    EXPECT_EQ(g_window_places[1].name, "Asset Viewer");
    EXPECT_EQ(g_window_places[1].x, -3);
    EXPECT_EQ(g_window_places[1].h, 600);
    EXPECT_EQ(g_integer_scaling, 1);
    EXPECT_EQ(menu_gui_get_scale(), 3) << "the other settings are read as before";
}

TEST_F(RememberedPlacesFile, BadPlacesAndValuesAreSkipped) {
    std::ofstream(dir_ / "bindings.cfg") << "window_place 1 2 0 100 Zero width\n"
                                            "window_place 1 2 300 x Not a number\n"
                                            "window_place 1 2 300 200\n"
                                            "window_place 1 2 9999999 200 Huge\n"
                                            "window_place 5 6 300 200 About\n"
                                            "integer_scaling 2\n"
                                            "recent_rom \n"
                                            "scale 2\n";
    menu_gui_load_bindings();
    ASSERT_EQ(g_window_places.size(), 1u);
    EXPECT_EQ(g_window_places[0].name, "About");
    EXPECT_EQ(g_integer_scaling, 0);
    EXPECT_TRUE(g_recent_roms.empty());
    EXPECT_EQ(menu_gui_get_scale(), 2);
}

TEST(WindowPlaces, ReportOnlyAChange) {
    remembered_places_reset();
    EXPECT_TRUE(window_place_set({"Debug", 1, 2, 300, 200}));
    EXPECT_FALSE(window_place_set({"Debug", 1, 2, 300, 200}));
    EXPECT_TRUE(window_place_set({"Debug", 1, 2, 310, 200}));
    EXPECT_EQ(g_window_places.size(), 1u);
    remembered_places_reset();
}

} // namespace
