// The settings store: "bindings.cfg" reading with its bounds, the exact
// written format, the automatic save, and the window flags Escape and the
// core see.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "core/game_hooks.h"
#include "gui/menu_gui.h"
#include "gui/settings/menu_gui_settings.h"
#include "gui/settings/remembered_places.h"

namespace fs = std::filesystem;

namespace {

// Tests the settings store against a real file: per-line bounds on reading, the exact text
// written, the write triggered from menu_gui_settings_frame_end when the settings fingerprint
// changes, and what Escape clears. The SettingsFile fixture gives each test its own temporary
// directory as the settings directory and resets every setting before and after, so no value leaks
// between tests. load writes text and parses it on top of the current values, and round trips go
// through menu_gui_save_bindings then menu_gui_load_bindings. Tests that use only the globals are
// plain TESTs that reset by hand at both ends.
class SettingsFile : public ::testing::Test {
protected:
    // Defaults are restored first. mkdtemp fills in the XXXXXX inside the buffer itself, so
    // pattern then names the directory it created.
    void SetUp() override {
        menu_gui_settings_reset_all();
        std::string pattern = (fs::temp_directory_path() / "quarnel-settings-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        menu_gui_settings_set_dir((dir_.string() + "/").c_str());
    }
    // Resets the settings again and deletes the temporary directory with everything written into
    // it.
    void TearDown() override {
        menu_gui_settings_set_dir(nullptr);
        menu_gui_settings_reset_all();
        fs::remove_all(dir_);
    }

    // The file path as the store builds it from the directory set in SetUp.
    fs::path path() const { return fs::path(menu_gui_settings_path()); }

    // Binary mode writes the text byte for byte, so \r\n endings and embedded NUL bytes reach the
    // reader unchanged.
    void write_file(const std::string& text) const {
        std::ofstream out(path(), std::ios::binary);
        out << text;
    }
    std::string read_file() const {
        std::ifstream in(path(), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Parses the file on top of the current values with no reset, so a test that needs defaults
    // resets first; the dead-zone test relies on a value surviving a bad load.
    void load(const std::string& text) {
        write_file(text);
        menu_gui_load_bindings();
    }

    // Temporary directory made in SetUp and removed in TearDown.
    fs::path dir_;
};

TEST_F(SettingsFile, MissingFileKeepsInitialValues) {
    // read returns false when the file does not exist, and the load that follows leaves every
    // default below in place.
    EXPECT_FALSE(menu_gui_settings_read(menu_gui_settings_path()));
    menu_gui_load_bindings();
    EXPECT_EQ(menu_gui_get_scale(), 3);
    EXPECT_EQ(menu_gui_get_volume(), 100);
    EXPECT_EQ(menu_gui_get_speed_percent(), 100);
    EXPECT_EQ(menu_gui_get_vsync(), 1);
    EXPECT_EQ(menu_gui_autosave_minutes(), 5);
    EXPECT_EQ(menu_gui_get_auto_save(), 1);
    EXPECT_FLOAT_EQ(menu_gui_get_deadzone(), 0.2f);
    EXPECT_EQ(menu_gui_get_extra_x_item(), 5);
    EXPECT_EQ(menu_gui_bar_visible(), 0);
    EXPECT_EQ(menu_gui_get_key_binds()[0].key[0], 82);  // Up arrow
    EXPECT_EQ(menu_gui_get_pad_binds()[0].axis_dir, -1);
    EXPECT_EQ(menu_gui_get_pad_binds()[7].button[1], 3);  // Start also on Y
}

// One settings line, the getter that shows its effect, and the value expected after loading that
// line alone.
struct LineCase {
    const char* line;
    std::function<int()> read;
    int expected;
};

TEST_F(SettingsFile, EachLineIsBoundCheckedOnItsOwn) {
    auto scale = [] { return menu_gui_get_scale(); };
    auto palette = [] { return menu_gui_get_palette_idx(); };
    auto volume = [] { return menu_gui_get_volume(); };
    auto speed = [] { return menu_gui_get_speed_percent(); };
    auto lcd = [] { return menu_gui_get_lcd_mode(); };
    auto minutes = [] { return menu_gui_autosave_minutes(); };
    auto filter = [] { return menu_gui_get_filter_mode(); };
    auto vsync = [] { return menu_gui_get_vsync(); };
    auto fps = [] { return menu_gui_get_show_fps(); };
    auto x_item = [] { return menu_gui_get_extra_x_item(); };
    auto l_item = [] { return menu_gui_get_extra_l_item(); };
    auto extra_on = [] { return menu_gui_extra_items_enabled(); };
    auto rewind = [] { return menu_gui_rewind_enabled(); };
    auto run_ahead = [] { return menu_gui_run_ahead_frames(); };
    auto latency = [] { return menu_gui_audio_latency(); };
    auto text_at_1x = [] { return menu_gui_text_pixels(1); };
    auto console = [] { return menu_gui_console(); };
    auto pause_key = [] { return menu_gui_get_hotkeys()[HOTKEY_PAUSE].key; };
    auto quit_mods = [] { return menu_gui_get_hotkeys()[HOTKEY_QUIT].mods; };
    auto focus_pause = [] { return menu_gui_pause_on_focus_loss(); };
    auto confirm_reset = [] { return int(g_confirm_reset); };
    // Rules the cases show: scale takes 1 to 8, accepts a leading + and ignores text after the
    // number (4abc reads 4), and a missing or huge value leaves 3. Volume takes 0 to 100, speed 10
    // to 500, run_ahead 0 to 2, and auto_save 0 sets the interval to 0. console accepts only the
    // single word gba, with spaces or \r around it. A hotkey needs a known name and both numbers;
    // key -1 is kept as unbound, 512 is refused, and modifier 8 is refused.
    const LineCase cases[] = {
        {"scale 8\n", scale, 8},
        {"scale 9\n", scale, 3},
        {"scale 0\n", scale, 3},
        {"scale +4\n", scale, 4},
        {"scale 4abc\n", scale, 4},
        {" scale 4\n", scale, 3},  // the keyword must open the line
        {"scale\n", scale, 3},
        {"scale 99999999999\n", scale, 3},
        {"palette 3\n", palette, 3},
        {"palette 4\n", palette, 0},
        {"volume 101\n", volume, 100},
        {"volume 0\n", volume, 0},
        {"volume -1\n", volume, 100},
        {"speed 9\n", speed, 100},
        {"speed 501\n", speed, 100},
        {"speed 10\n", speed, 10},
        {"lcd_grid 3\n", lcd, 0},
        {"lcd_grid 2\n", lcd, 2},
        {"autosave_minutes 3\n", minutes, 5},
        {"autosave_minutes 15\n", minutes, 15},
        {"auto_save 0\n", minutes, 0},
        {"filter 7\n", filter, 7},
        {"vsync 5\n", vsync, 1},
        {"vsync 0\n", vsync, 0},
        {"show_fps -3\n", fps, 1},
        {"extra_x_item 2\n", x_item, 5},
        {"extra_x_item 30\n", x_item, 30},
        {"extra_l_item 25\n", l_item, 25},
        {"extra_l_item 31\n", l_item, 0},
        {"extra_items_enabled 1\n", extra_on, 1},
        {"extra_items_enabled 2\n", extra_on, 0},
        {"rewind 0\n", rewind, 0},
        {"rewind 1\n", rewind, 1},
        {"rewind 2\n", rewind, 1},
        {"rewind\n", rewind, 1},
        {"run_ahead 2\n", run_ahead, 2},
        {"run_ahead 3\n", run_ahead, 0},
        {"run_ahead -1\n", run_ahead, 0},
        {"audio_latency 1\n", latency, MENU_AUDIO_LATENCY_LOW},
        {"audio_latency 2\n", latency, MENU_AUDIO_LATENCY_NORMAL},
        {"text_size 4\n", text_at_1x, 26},
        {"text_size 5\n", text_at_1x, 13},
        {"text_size -1\n", text_at_1x, 13},
        {"console gba\n", console, MENU_CONSOLE_ADVANCE},
        {"console  gba \r\n", console, MENU_CONSOLE_ADVANCE},
        {"console gbc\n", console, MENU_CONSOLE_COLOUR},
        {"console gbax\n", console, MENU_CONSOLE_COLOUR},
        {"console gba 1\n", console, MENU_CONSOLE_COLOUR},
        {"consolegba\n", console, MENU_CONSOLE_COLOUR},
        {"console 1\n", console, MENU_CONSOLE_COLOUR},
        {"hotkey pause 19 0\n", pause_key, 19},
        {"hotkey pause -1 0\n", pause_key, -1},
        {"hotkey pause 512 0\n", pause_key, 72},
        {"hotkey pause 19 8\n", pause_key, 72},  // no such modifier
        {"hotkey pause 19\n", pause_key, 72},
        {"hotkey pauses 19 0\n", pause_key, 72},
        {"hotkey quit 20 3\n", quit_mods, 3},
        {"confirm_reset 0\n", confirm_reset, 0},
        {"confirm_reset 2\n", confirm_reset, 1},
        {"pause_on_focus_loss 1\n", focus_pause, 1},
        {"pause_on_focus_loss 2\n", focus_pause, 0},
    };
    // Each case resets first, so its result shows that one line's effect on the defaults and
    // nothing from the case before.
    for (const LineCase& c : cases) {
        menu_gui_settings_reset_all();
        load(c.line);
        EXPECT_EQ(c.read(), c.expected) << "line: " << c.line;
    }
}

TEST_F(SettingsFile, BindingLinesNeedAValidIndexAndEveryValue) {
    // Indices run 0 to 7, so key 8 and pad -1 are refused; key 2 5 lacks a value and is dropped
    // whole, while the last three lines are complete and stored.
    load("key 8 1 2\n"
         "pad -1 1 2 3 1\n"
         "key 2 5\n"
         "key 7 44 -1\n"
         "pad 4 9 10 3 1\n"
         "key 1 600 -7\n");
    const MenuKeyBind* keys = menu_gui_get_key_binds();
    const MenuPadBind* pads = menu_gui_get_pad_binds();
    EXPECT_EQ(keys[2].key[0], 80);  // the two-value line changed nothing
    EXPECT_EQ(keys[7].key[0], 44);
    EXPECT_EQ(keys[7].key[1], -1);
    EXPECT_EQ(pads[4].button[0], 9);
    EXPECT_EQ(pads[4].button[1], 10);
    EXPECT_EQ(pads[4].axis, 3);
    EXPECT_EQ(pads[4].axis_dir, 1);
    // Binding values are stored as read; readers treat out-of-range ones as unbound.
    EXPECT_EQ(keys[1].key[0], 600);
    EXPECT_EQ(keys[1].key[1], -7);
    // Nothing from the rejected lines leaked elsewhere.
    EXPECT_EQ(keys[0].key[0], 82);
    EXPECT_EQ(pads[0].button[0], 11);
}

TEST_F(SettingsFile, DeadZoneTakesOnlyAFractionOfTheAxis) {
    load("deadzone 0.35\n");
    EXPECT_FLOAT_EQ(menu_gui_get_deadzone(), 0.35f);
    // Each bad value leaves the 0.35 from the first load, since load does not reset: NaN,
    // infinity, 5, a negative and non-numeric text are all refused.
    for (const char* bad : {"deadzone nan\n", "deadzone inf\n", "deadzone 5\n", "deadzone -0.1\n", "deadzone x\n"}) {
        load(bad);
        EXPECT_FLOAT_EQ(menu_gui_get_deadzone(), 0.35f) << bad;
    }
}

TEST_F(SettingsFile, AutosaveIntervalDependsOnLineOrder) {
    // Lines apply in file order: auto_save 1 read last sets the interval back to 5 over the 2
    // before it, while an autosave_minutes 2 that comes later stands.
    load("auto_save 1\nautosave_minutes 2\n");
    EXPECT_EQ(menu_gui_autosave_minutes(), 2);
    menu_gui_settings_reset_all();
    load("autosave_minutes 2\nauto_save 1\n");
    EXPECT_EQ(menu_gui_autosave_minutes(), 5);
}

TEST_F(SettingsFile, MalformedAndOverlongLinesSkipOnlyThemselves) {
    // 127 characters fill one read; the rest of the line is read as a line of its own.
    std::string text = "volume 50\n"
                       "garbage line\n"
                       "\n" +
                       std::string(127, 'x') + "speed 200\n" +
                       std::string(1000, 'y') + "\n" +
                       std::string("palette\0 2\n", 11) + "scale 5";  // no final newline
    // Worked through: volume 50 applies; the garbage and blank lines are skipped; the x run fills
    // one read, so speed 200 arrives as its own line and applies; the 1000 y characters yield only
    // skipped lines; the NUL cuts palette off from its value, so it stays 0; scale 5 applies
    // without a newline.
    load(text);
    EXPECT_EQ(menu_gui_get_volume(), 50);
    EXPECT_EQ(menu_gui_get_speed_percent(), 200);
    EXPECT_EQ(menu_gui_get_palette_idx(), 0);
    EXPECT_EQ(menu_gui_get_scale(), 5);
}

TEST_F(SettingsFile, WritesEverySettingInTheFixedFormat) {
    g_key_binds[3] = MenuKeyBind{{79, -1}};
    g_pad_binds[0] = MenuPadBind{{11, 5}, 1, -1};
    g_deadzone = 0.25f;
    g_menu.scale = 4;
    g_menu.vsync = 0;
    g_menu.filter = 2;
    g_lcd_mode = 1;
    g_menu.palette = 3;
    g_menu.volume = 90;
    g_menu.speed_percent = 250;
    g_menu.show_fps = 1;
    g_menu.scanlines = 1;
    g_autosave_minutes = 10;
    g_extra_items_enabled = 1;
    g_extra_indicators = 1;
    g_extra_x_item = 30;
    g_extra_y_item = 1;
    g_extra_r_item = 8;
    g_extra_l_item = 17;
    g_rewind_enabled = 0;
    g_run_ahead_frames = 2;
    g_audio_latency = MENU_AUDIO_LATENCY_LOW;
    g_text_size = 3;
    g_console = MENU_CONSOLE_ADVANCE;
    // Mute and channel 2 are set here yet the expected text has no line for them; the writer
    // leaves them out.
    g_menu.mute = 1;
    g_menu.channels[2] = 0;
    g_hotkeys[HOTKEY_PAUSE] = HotkeyBind{19, 0};
    g_hotkeys[HOTKEY_RESET] = HotkeyBind{-1, 0};
    g_confirm_reset = 0;
    g_pause_on_focus_loss = 1;
    menu_gui_save_bindings();

    // Key and pad lines alternate for each index 0 to 7, the dead zone is printed with six
    // decimals (0.25 as 0.250000), auto_save 1 appears alongside the interval of 10, and every
    // hotkey is written in a fixed order, with -1 for an unbound key.
    EXPECT_EQ(read_file(),
              "key 0 82 26\npad 0 11 5 1 -1\n"
              "key 1 81 22\npad 1 12 -1 1 1\n"
              "key 2 80 4\npad 2 13 -1 0 -1\n"
              "key 3 79 -1\npad 3 14 -1 0 1\n"
              "key 4 29 13\npad 4 0 -1 -1 0\n"
              "key 5 27 14\npad 5 1 -1 -1 0\n"
              "key 6 229 42\npad 6 4 2 -1 0\n"
              "key 7 40 -1\npad 7 6 3 -1 0\n"
              "deadzone 0.250000\n"
              "scale 4\nvsync 0\nfilter 2\nlcd_grid 1\npalette 3\nvolume 90\nspeed 250\nshow_fps 1\nscanlines 1\n"
              "auto_save 1\nautosave_minutes 10\n"
              "extra_items_enabled 1\nextra_items_indicators 1\n"
              "extra_x_item 30\nextra_y_item 1\nextra_r_item 8\nextra_l_item 17\n"
              "rewind 0\nrun_ahead 2\naudio_latency 1\ntext_size 3\nconsole gba\nmenu_opened 0\n"
              "hotkey menu 58 0\nhotkey debug 59 0\nhotkey save_state 62 0\nhotkey load_state 64 0\n"
              "hotkey slot_previous 63 0\nhotkey slot_next 65 0\nhotkey rewind 60 0\nhotkey fast_forward 61 0\n"
              "hotkey screenshot 69 0\nhotkey fullscreen 68 0\nhotkey pause 19 0\nhotkey frame_advance 49 0\n"
              "hotkey reset -1 0\nhotkey quit 20 1\n"
              "confirm_reset 0\npause_on_focus_loss 1\n"
              "integer_scaling 0\n");
    // No temporary file is left beside the settings file after the write.
    EXPECT_FALSE(fs::exists(path().string() + ".tmp"));
}

TEST_F(SettingsFile, WrittenFileRestoresEverythingButMuteAndChannels) {
    g_menu.volume = 40;
    g_menu.mute = 1;
    g_menu.channels[0] = 0;
    g_autosave_minutes = 2;
    g_pad_binds[6] = MenuPadBind{{20, -1}, 5, 1};
    g_deadzone = 0.6f;
    g_console = MENU_CONSOLE_ADVANCE;
    menu_gui_save_bindings();

    // Reset before reloading proves each value comes from the file; mute and channel 0 return at
    // their defaults, 0 and 1.
    menu_gui_settings_reset_all();
    menu_gui_load_bindings();
    EXPECT_EQ(menu_gui_console(), MENU_CONSOLE_ADVANCE);
    EXPECT_EQ(menu_gui_get_volume(), 40);
    EXPECT_EQ(g_menu.mute, 0);
    EXPECT_EQ(g_menu.channels[0], 1);
    EXPECT_EQ(menu_gui_autosave_minutes(), 2);
    EXPECT_EQ(menu_gui_get_pad_binds()[6].button[0], 20);
    EXPECT_EQ(menu_gui_get_pad_binds()[6].axis, 5);
    EXPECT_FLOAT_EQ(menu_gui_get_deadzone(), 0.6f);
}

TEST_F(SettingsFile, WriteIntoMissingDirectoryFailsAndCreatesNothing) {
    fs::path target = dir_ / "missing" / "bindings.cfg";
    // The write fails, and the missing directory is not created on the way.
    EXPECT_FALSE(menu_gui_settings_write(target.string().c_str()));
    EXPECT_FALSE(fs::exists(dir_ / "missing"));
}

TEST_F(SettingsFile, OverlongDirectoryFallsBackToTheBareName) {
    std::string dir(600, 'd');
    // A 600-character directory is too long for the path, so the store falls back to the bare file
    // name.
    menu_gui_settings_set_dir(dir.c_str());
    EXPECT_STREQ(menu_gui_settings_path(), "bindings.cfg");
}

TEST_F(SettingsFile, FingerprintChangeWritesOnTheSameFrame) {
    EXPECT_FALSE(menu_gui_settings_frame_end());  // the first frame only remembers
    EXPECT_FALSE(fs::exists(path()));
    EXPECT_FALSE(menu_gui_settings_frame_end());

    // A fingerprinted setting changed, so the write happens in this same call, which returns true.
    g_menu.volume = 90;
    EXPECT_TRUE(menu_gui_settings_frame_end());
    EXPECT_NE(read_file().find("volume 90\n"), std::string::npos);
    // Nothing changed since that write, so there is no second one.
    EXPECT_FALSE(menu_gui_settings_frame_end());

    // Bindings, dead zone and mute are not in the fingerprint.
    fs::remove(path());
    // The file was removed so that any write would show; none of these three changes causes one.
    g_key_binds[4].key[0] = 5;
    g_deadzone = 0.5f;
    g_menu.mute = 1;
    EXPECT_FALSE(menu_gui_settings_frame_end());
    EXPECT_FALSE(fs::exists(path()));

    // ...but ride along with the next change that is.
    g_extra_r_item = 7;
    // extra_r_item is fingerprinted, so this write happens and carries the earlier binding change
    // with it: key 4 was 29 13 and is written as 5 13.
    EXPECT_TRUE(menu_gui_settings_frame_end());
    EXPECT_NE(read_file().find("key 4 5 13\n"), std::string::npos);
}

TEST_F(SettingsFile, FingerprintCoversEveryPersistedDisplayAndExtraSetting) {
    // Each of these 11 int fields and 5 flags is changed, checked against the base fingerprint and
    // restored.
    int32_t* fields[] = {&g_menu.scale, &g_menu.filter, &g_menu.palette, &g_menu.volume, &g_menu.speed_percent,
                         &g_lcd_mode, &g_autosave_minutes, &g_extra_x_item, &g_extra_y_item, &g_extra_r_item,
                         &g_extra_l_item};
    uint8_t* flags[] = {&g_menu.vsync, &g_menu.show_fps, &g_menu.scanlines, &g_extra_items_enabled,
                        &g_extra_indicators};
    const uint32_t base = menu_gui_settings_fingerprint();
    for (int32_t* f : fields) {
        ++*f;
        EXPECT_NE(menu_gui_settings_fingerprint(), base);
        --*f;
    }
    for (uint8_t* f : flags) {
        *f ^= 1;
        EXPECT_NE(menu_gui_settings_fingerprint(), base);
        *f ^= 1;
    }
    // After every field is put back the fingerprint equals the base again, so it depends only on
    // the current values.
    EXPECT_EQ(menu_gui_settings_fingerprint(), base);
}

TEST(SettingsStore, MuteSilencesWithoutForgettingTheVolume) {
    // Plain TEST with no fixture, so the global store is reset by hand at both ends.
    menu_gui_settings_reset_all();
    g_menu.volume = 80;
    // Master volume is the percentage as a fraction: 80 gives 0.8. Mute forces 0 while the stored
    // 80 stays.
    EXPECT_FLOAT_EQ(menu_gui_get_master_volume(), 0.8f);
    g_menu.mute = 1;
    EXPECT_FLOAT_EQ(menu_gui_get_master_volume(), 0.0f);
    EXPECT_EQ(menu_gui_get_volume(), 80);
    menu_gui_settings_reset_all();
}

TEST(SettingsStore, EscapeClosesInputWindowsButNotSlotsOrViewer) {
    menu_gui_settings_reset_all();
    // The save-slot and autosave lists, both editors, both drafts and three menu windows are all
    // marked open.
    show_autosaves = 1;
    show_save_slots = 1;
    show_linked_menu = true;
    show_seasons_editor = true;
    editor_draft_ready = true;
    ages_ui_draft_ready = true;
    g_menu.show_debug = g_menu.show_about = g_menu.show_controller = 1;
    EXPECT_TRUE(menu_gui_is_active());

    // One Escape closes the input windows and drops both editor drafts but leaves show_save_slots
    // set.
    menu_gui_toggle_settings();
    EXPECT_FALSE(menu_gui_is_active());
    EXPECT_FALSE(show_linked_menu);
    EXPECT_FALSE(show_seasons_editor);
    EXPECT_FALSE(editor_draft_ready);
    EXPECT_FALSE(ages_ui_draft_ready);
    EXPECT_EQ(show_save_slots, 1);

    // Save States alone does not count as an input window.
    menu_gui_toggle_settings();
    EXPECT_FALSE(menu_gui_is_active());
    EXPECT_EQ(show_save_slots, 1);
    menu_gui_settings_reset_all();
}

TEST(SettingsStore, EscapeDuringRebindOnlyCancelsTheRebind) {
    menu_gui_settings_reset_all();
    g_menu.show_controller = 1;
    // A rebind is in progress on button 4, so Escape only raises the cancel request and the
    // controller window stays open.
    g_rebind_btn = 4;
    menu_gui_toggle_settings();
    EXPECT_EQ(g_rebind_cancel_requested, 1);
    EXPECT_EQ(g_menu.show_controller, 1);
    menu_gui_settings_reset_all();
}

TEST(SettingsStore, ResetDefaultsRestoresInputSettingsOnly) {
    menu_gui_settings_reset_all();
    g_key_binds[0].key[0] = 4;
    g_pad_binds[5].axis = 2;
    g_deadzone = 0.8f;
    g_extra_items_enabled = 1;
    g_extra_x_item = 0;
    g_menu.volume = 10;
    // Bindings, the dead zone and the extra-item settings return to 82, -1, 0.2, off and 5, while
    // volume keeps 10.
    menu_gui_reset_input_defaults();
    EXPECT_EQ(g_key_binds[0].key[0], 82);
    EXPECT_EQ(g_pad_binds[5].axis, -1);
    EXPECT_FLOAT_EQ(g_deadzone, 0.2f);
    EXPECT_EQ(g_extra_items_enabled, 0);
    EXPECT_EQ(g_extra_x_item, 5);
    EXPECT_EQ(g_menu.volume, 10);
    menu_gui_settings_reset_all();
}

// A distinct function whose address shows that install kept the existing entry.
bool fake_sword_enter(GBContext*) { return true; }

TEST(SettingsStore, InstallingGameHooksKeepsOtherEntries) {
    GBGameHooks other{};
    other.independent_sword_enter = fake_sword_enter;
    // Install must keep independent_sword_enter from the table set here and add the menu's three
    // entries checked below.
    gb_set_game_hooks(&other);
    menu_gui_install_game_hooks();
    EXPECT_EQ(g_game_hooks.independent_sword_enter, &fake_sword_enter);
    EXPECT_EQ(g_game_hooks.editor_paused, &menu_gui_editor_paused);
    EXPECT_EQ(g_game_hooks.cap_resource_write, &menu_gui_cap_resource_write);
    EXPECT_EQ(g_game_hooks.cap_satchel, &menu_gui_cap_satchel);
    gb_set_game_hooks(nullptr);
}

// The remembered places (gui/settings/remembered_places.h) in the same file.
TEST_F(SettingsFile, RememberedPlacesAreWrittenAndReadBackWhole) {
    // Longer than the 127 characters the reader takes at once, with spaces.
    const std::string deep = "/home/player/My Games/" + std::string(300, 'd') + "/Oracle of Seasons (USA).gbc";
    // Added oldest first; the list reads back newest first, so deep leads.
    recent_roms_add(g_recent_roms, "/roms/second.gb");
    recent_roms_add(g_recent_roms, deep);
    g_last_rom_folder = "/home/player/My Games";
    window_place_set({"Debug", 12, 40, 580, 500});
    // A negative x survives the round trip.
    window_place_set({"Asset Viewer", -3, 30, 600, 600});
    g_integer_scaling = 1;
    menu_gui_save_bindings();

    menu_gui_settings_reset_all();
    menu_gui_load_bindings();
    EXPECT_EQ(g_recent_roms, (std::vector<std::string>{deep, "/roms/second.gb"}));
    EXPECT_EQ(g_last_rom_folder, "/home/player/My Games");
    ASSERT_EQ(g_window_places.size(), 2u);
    EXPECT_EQ(g_window_places[0].name, "Debug");
    EXPECT_EQ(g_window_places[1].name, "Asset Viewer");
    EXPECT_EQ(g_window_places[1].x, -3);
    EXPECT_EQ(g_window_places[1].h, 600);
    EXPECT_EQ(g_integer_scaling, 1);
    EXPECT_EQ(menu_gui_get_scale(), 3) << "the other settings are read as before";
}

TEST_F(SettingsFile, BadRememberedPlacesAndValuesAreSkipped) {
    // Only the About line is complete and in range: zero width, a non-number, a missing name and a
    // width of 9999999 each drop their line. integer_scaling 2 is refused, the empty recent_rom is
    // ignored, and scale 2 after them still applies.
    load("window_place 1 2 0 100 Zero width\n"
                                            "window_place 1 2 300 x Not a number\n"
                                            "window_place 1 2 300 200\n"
                                            "window_place 1 2 9999999 200 Huge\n"
                                            "window_place 5 6 300 200 About\n"
                                            "integer_scaling 2\n"
                                            "recent_rom \n"
                                            "scale 2\n");
    ASSERT_EQ(g_window_places.size(), 1u);
    EXPECT_EQ(g_window_places[0].name, "About");
    EXPECT_EQ(g_integer_scaling, 0);
    EXPECT_TRUE(g_recent_roms.empty());
    EXPECT_EQ(menu_gui_get_scale(), 2);
}

} // namespace

TEST_F(SettingsFile, RewindChoiceSurvivesAndOlderFilesWithoutItKeepItOn) {
    // A file written before rewinding existed: every other setting still
    // loads, and run-ahead and the audio latency keep their defaults too.
    load("scale 2\nvolume 70\nextra_l_item 17\n");
    EXPECT_EQ(menu_gui_rewind_enabled(), 1);
    EXPECT_EQ(menu_gui_run_ahead_frames(), 0);
    EXPECT_EQ(menu_gui_audio_latency(), MENU_AUDIO_LATENCY_NORMAL);
    EXPECT_EQ(menu_gui_get_scale(), 2);
    EXPECT_EQ(menu_gui_get_volume(), 70);

    // The save writes the loaded scale 2 together with rewind 0, and the reload gets both back.
    g_rewind_enabled = 0;
    menu_gui_save_bindings();
    menu_gui_settings_reset_all();
    menu_gui_load_bindings();
    EXPECT_EQ(menu_gui_rewind_enabled(), 0);
    EXPECT_EQ(menu_gui_get_scale(), 2);
}

TEST_F(SettingsFile, FirstOpeningOfTheMenuIsRememberedAtOnce) {
    // A first start: no file, so the player says how to open the menu.
    EXPECT_FALSE(menu_gui_settings_read(path().c_str()));
    EXPECT_EQ(menu_gui_menu_opened(), 0);
    menu_gui_toggle_bar();
    EXPECT_EQ(menu_gui_menu_opened(), 1);
    EXPECT_NE(read_file().find("\nmenu_opened 1\n"), std::string::npos) << "written when the bar first opens";

    menu_gui_settings_reset_all();
    // An explicit menu_opened 0 is kept, but a file without the line reads as 1.
    load("scale 2\nmenu_opened 0\n");
    EXPECT_EQ(menu_gui_menu_opened(), 0);
    menu_gui_settings_reset_all();
    load("scale 2\n");
    EXPECT_EQ(menu_gui_menu_opened(), 1) << "a file from before the line belongs to someone who used the menu";
}

TEST_F(SettingsFile, AutomaticTextGrowsFromThreeTimesThePictureAndAChosenSizeHolds) {
    // Scales 1 and 2 give 13 pixels, scale 3 gives 16, and each further step adds 4, so scale 5
    // gives 16 + 2*4 = 24; index 0 is unused.
    const int automatic[9] = {0, 13, 13, 16, 20, 24, 28, 32, 36};
    for (int scale = 1; scale <= 8; ++scale) EXPECT_EQ(menu_gui_text_pixels(scale), automatic[scale]) << scale;
    // A chosen text_size fixes the size at every scale: size 2 is 16 at both 1x and 8x.
    load("text_size 2\n");
    EXPECT_EQ(menu_gui_text_pixels(1), 16);
    EXPECT_EQ(menu_gui_text_pixels(8), 16);
}

TEST_F(SettingsFile, HeldSpeedIsNeitherShownAsTheChoiceNorSaved) {
    g_menu.speed_percent = 150;
    // The first frame only records the fingerprint, with speed 150 already in it.
    EXPECT_FALSE(menu_gui_settings_frame_end());
    // The override changes what the getter reports but not g_menu.speed_percent, so the
    // fingerprint stays the same and nothing is written.
    menu_gui_set_speed_override(500);
    EXPECT_EQ(menu_gui_get_speed_percent(), 500);
    EXPECT_EQ(g_menu.speed_percent, 150);
    EXPECT_FALSE(menu_gui_settings_frame_end()) << "holding a key is not a settings change";
    // 0 ends the override, and the chosen 150 shows again.
    menu_gui_set_speed_override(0);
    EXPECT_EQ(menu_gui_get_speed_percent(), 150);
}
