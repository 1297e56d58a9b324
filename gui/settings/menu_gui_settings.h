// The settings store behind menu_gui.h: every user setting and window-open
// flag the GUI edits in place, and the "bindings.cfg" reader and writer.
// Plain C++ with no ImGui and no SDL, so it links into quarnel_models and is
// tested without a window. The platform reads these only through menu_gui.h.
#pragma once

#include <cstdint>

#include "gui/settings/bindings.h"
#include "platform/extra_items/extra_item_settings.h"

// The main settings record, fields in their fixed order.
struct MenuSettings {
    uint8_t quit_requested;
    uint8_t show_debug;
    uint8_t show_about;
    uint8_t show_controller;
    int32_t scale;              // 1..8
    uint8_t vsync;
    int32_t filter;             // 0 nearest, 1 bilinear, 2 Scale2x
    uint8_t scanlines;
    int32_t palette;            // 0..3
    int32_t volume;             // 0..100
    uint8_t mute;               // not persisted
    uint8_t channels[4];        // Sound menu channel items; not persisted
    int32_t speed_percent;      // 10..500
    uint8_t show_fps;
    uint8_t cheats[5];          // Debug window cheats; not persisted
    uint8_t save_state_request; // one-shot, cleared by the platform
    uint8_t load_state_request; // one-shot, cleared by the platform
    uint8_t reset_request;      // File > Reset; one-shot, cleared by the platform
};

enum MenuCheat : int {
    CHEAT_INVINCIBLE = 0,
    CHEAT_MAX_RUPEES = 1,
    CHEAT_MAX_BOMBS = 2,
    CHEAT_MAX_SEEDS = 3,   // the game has no arrows or magic powder; slot 4 is spare
};

extern MenuSettings g_menu;
extern int32_t g_autosave_minutes;   // 0 (off), 1, 2, 5, 10, 15
extern int32_t g_lcd_mode;           // 0 off, 1 light, 2 strong
extern uint8_t g_menu_bar_visible;
// The menu bar has been opened once (persisted as "menu_opened"); until then
// the player says at start how to open it.
extern uint8_t g_menu_opened;
// The extra-button settings (g_extra_items_enabled, g_extra_indicators,
// g_extra_*_item) are declared in platform/extra_items/extra_item_settings.h.
extern float g_deadzone;
extern MenuKeyBind g_key_binds[MENU_GB_BUTTONS];
extern uint8_t g_rewind_enabled;         // 0/1, initial 1
extern int32_t g_run_ahead_frames;       // 0 (off), 1 or 2; initial 0
extern int32_t g_audio_latency;          // MENU_AUDIO_LATENCY_*; initial normal
// Graphics > Text Size: 0 follows the window, 1..4 a fixed size (persisted
// as "text_size").
extern int32_t g_text_size;
// Config > Console: MENU_CONSOLE_* (persisted as "console gbc" or "console gba").
extern int32_t g_console;
extern int32_t g_speed_override;         // 0 or a speed held by a hotkey
extern uint8_t g_screenshot_request;     // one-shot, cleared by the platform
extern MenuPadBind g_pad_binds[MENU_GB_BUTTONS];

// Window-open flags that are not part of g_menu.
extern uint8_t show_autosaves;
extern uint8_t show_save_slots;
extern bool show_seasons_editor;
extern bool show_ages_editor;
extern bool show_linked_menu;
// The item editors' "draft holds a reading of the current game" flags;
// closing an editor from the menu or with Escape clears them.
extern bool editor_draft_ready;
extern bool ages_ui_draft_ready;

// Controller rebinding: the Game Boy button waiting for a new binding (-1
// when none) and Escape's request to cancel that wait.
extern int32_t g_rebind_btn;
extern uint8_t g_rebind_cancel_requested;

// --- Hotkeys, pause and reset ---------------------------------------------------

// The hotkey waiting for a new key in Controller Settings (-1 when none).
extern int32_t g_rebind_hotkey;
// What the last rebinding moved ("F5 was on Save State and moved to Pause."),
// shown in Controller Settings until the next one; "" when nothing moved.
constexpr size_t REBIND_NOTE_SIZE = 160;
extern char g_rebind_note[REBIND_NOTE_SIZE];
// Help > Hotkeys.
extern uint8_t show_hotkeys;
// 1 until "Don't ask again" is ticked in the Reset confirmation (persisted
// as "confirm_reset").
extern uint8_t g_confirm_reset;
// The Reset confirmation is waiting for an answer.
extern uint8_t g_reset_asked;
// Pause when the window loses focus (persisted as "pause_on_focus_loss").
extern uint8_t g_pause_on_focus_loss;
// Hotkeys back to their defaults (part of "Reset Defaults").
void menu_gui_reset_hotkeys();

// The text sizes Graphics > Text Size offers, in pixels; entry 0 is
// "Automatic".
constexpr int TEXT_SIZE_CHOICES = 5;
constexpr int TEXT_SIZE_PIXELS[TEXT_SIZE_CHOICES] = {0, 13, 16, 20, 26};

// The autosave intervals the GUI offers, in minutes.
constexpr int AUTOSAVE_CHOICES[6] = {0, 1, 2, 5, 10, 15};

// True for an item id one of the two games can put on an extra button.
bool menu_gui_valid_extra_item(int id);
// "Reset Defaults" of the controller window: bindings, dead zone and the
// extra-button settings go back to their initial values.
void menu_gui_reset_input_defaults();
// Every setting, flag and the automatic-save memory back to the values of a
// fresh start. For tests.
void menu_gui_settings_reset_all();

// --- Settings file ----------------------------------------------------------

// Where menu_gui_load_bindings / menu_gui_save_bindings look: `dir` (ending in
// a path separator) followed by "bindings.cfg", or the bare name when `dir`
// is null, empty or too long for the path buffer.
void menu_gui_settings_set_dir(const char* dir);
const char* menu_gui_settings_path();

// Read / write one settings file. Reading a missing file changes nothing and
// returns false; writing returns true only when the whole file was written.
bool menu_gui_settings_read(const char* path);
bool menu_gui_settings_write(const char* path);

// Hash of the sixteen persisted display, sound, autosave and extra-button
// settings (not the bindings or the dead zone).
uint32_t menu_gui_settings_fingerprint();
// End of a GUI frame: writes the settings file when the fingerprint changed
// since the previous frame. The first call only remembers it. Returns true
// when it wrote.
bool menu_gui_settings_frame_end();
