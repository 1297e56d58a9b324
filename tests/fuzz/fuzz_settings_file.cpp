// libFuzzer target for "bindings.cfg". Any file must be read without a fault,
// leave every setting in the range the rest of the player relies on, and what
// was read must survive being written and read back.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "gui/settings/menu_gui_settings.h"
#include "tests/fuzz/fuzz_scratch.h"

namespace {

bool in_range(int32_t v, int32_t lo, int32_t hi) { return v >= lo && v <= hi; }

bool is_autosave_choice(int32_t minutes) {
    for (int choice : AUTOSAVE_CHOICES)
        if (choice == minutes) return true;
    return false;
}

void require_settings_in_range() {
    require(in_range(g_menu.scale, 1, 8));
    require(in_range(g_lcd_mode, 0, 2));
    require(in_range(g_menu.palette, 0, 3));
    require(in_range(g_menu.volume, 0, 100));
    require(in_range(g_menu.speed_percent, 10, 500));
    require(g_menu.vsync <= 1 && g_menu.show_fps <= 1 && g_menu.scanlines <= 1);
    require(is_autosave_choice(g_autosave_minutes));
    require(std::isfinite(g_deadzone) && g_deadzone >= 0.0f && g_deadzone <= 1.0f);
    require(g_extra_items_enabled <= 1 && g_extra_indicators <= 1);
    for (int32_t item : {g_extra_x_item, g_extra_y_item, g_extra_r_item, g_extra_l_item})
        require(menu_gui_valid_extra_item(item));
    for (const HotkeyBind& hotkey : g_hotkeys)
        require(in_range(hotkey.key, -1, 511) && (hotkey.mods & ~HOTKEY_MODS) == 0);
    require(g_confirm_reset <= 1 && g_pause_on_focus_loss <= 1);
}

struct Stored {
    uint32_t fingerprint;
    float deadzone;
    MenuKeyBind keys[MENU_GB_BUTTONS];
    MenuPadBind pads[MENU_GB_BUTTONS];
};

Stored stored() {
    Stored s{menu_gui_settings_fingerprint(), g_deadzone, {}, {}};
    std::memcpy(s.keys, g_key_binds, sizeof s.keys);
    std::memcpy(s.pads, g_pad_binds, sizeof s.pads);
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    menu_gui_settings_reset_all();
    const std::string path = fuzz_scratch_file("bindings.cfg", data, size);
    require(menu_gui_settings_read(path.c_str()));
    require_settings_in_range();

    // Written out and read into fresh defaults, the same settings come back;
    // the dead zone is written with six decimals.
    const Stored before = stored();
    const std::string copy = fuzz_scratch_path("bindings-copy.cfg");
    require(menu_gui_settings_write(copy.c_str()));
    menu_gui_settings_reset_all();
    require(menu_gui_settings_read(copy.c_str()));
    const Stored after = stored();
    require(after.fingerprint == before.fingerprint);
    require(std::memcmp(after.keys, before.keys, sizeof after.keys) == 0);
    require(std::memcmp(after.pads, before.pads, sizeof after.pads) == 0);
    require(std::fabs(after.deadzone - before.deadzone) <= 0.000001f);
    return 0;
}
