// The remembered places in "bindings.cfg": recent ROM files (most recent
// first, no path twice, only those that still exist), the browser's folder,
// tool-window places and integer scaling; paths longer than one read of the
// settings reader and paths with spaces come back whole (the file tests are
// with the other settings file tests).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/settings/menu_gui_settings.h"
#include "gui/settings/remembered_places.h"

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

TEST(WindowPlaces, ReportOnlyAChange) {
    remembered_places_reset();
    EXPECT_TRUE(window_place_set({"Debug", 1, 2, 300, 200}));
    EXPECT_FALSE(window_place_set({"Debug", 1, 2, 300, 200}));
    EXPECT_TRUE(window_place_set({"Debug", 1, 2, 310, 200}));
    EXPECT_EQ(g_window_places.size(), 1u);
    remembered_places_reset();
}

} // namespace
