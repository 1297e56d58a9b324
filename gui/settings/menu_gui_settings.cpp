// Settings state, window flags and the accessors the platform reads.
#include "gui/settings/menu_gui_settings.h"
#include "gui/settings/remembered_places.h"

#include <cstring>

#include "gui/menu_gui.h"

// SDL scancodes are USB HID keyboard usage numbers; SDL game-controller
// buttons and axes are SDL's fixed enumerations. Both are stable across SDL2
// releases, so the defaults are spelled as numbers and this file stays free
// of SDL headers.
namespace {
// Keyboard defaults offer both the arrows and WASD for the directions.
constexpr int32_t SC_A = 4, SC_D = 7, SC_J = 13, SC_K = 14, SC_S = 22, SC_W = 26, SC_X = 27, SC_Z = 29;
constexpr int32_t SC_RETURN = 40, SC_BACKSPACE = 42;
constexpr int32_t SC_RIGHT = 79, SC_LEFT = 80, SC_DOWN = 81, SC_UP = 82, SC_RSHIFT = 229;
constexpr int32_t PAD_A = 0, PAD_B = 1, PAD_X = 2, PAD_Y = 3, PAD_BACK = 4, PAD_START = 6;
constexpr int32_t PAD_DPAD_UP = 11, PAD_DPAD_DOWN = 12, PAD_DPAD_LEFT = 13, PAD_DPAD_RIGHT = 14;
constexpr int32_t AXIS_LEFT_X = 0, AXIS_LEFT_Y = 1;
constexpr int32_t NONE = -1;

// In gb_btn_names order: A on Z or J, B on X or K, Select on right Shift or Backspace, Start on
// Return only.
constexpr MenuKeyBind DEFAULT_KEY_BINDS[MENU_GB_BUTTONS] = {
    {{SC_UP, SC_W}},       {{SC_DOWN, SC_S}},         {{SC_LEFT, SC_A}}, {{SC_RIGHT, SC_D}},
    {{SC_Z, SC_J}},        {{SC_X, SC_K}},            {{SC_RSHIFT, SC_BACKSPACE}},
    {{SC_RETURN, NONE}},
};

// Each direction has a D-pad button and a side of the left stick, with Up on the negative Y side.
// Select and Start also accept X and Y.
constexpr MenuPadBind DEFAULT_PAD_BINDS[MENU_GB_BUTTONS] = {
    {{PAD_DPAD_UP, NONE}, AXIS_LEFT_Y, -1},    {{PAD_DPAD_DOWN, NONE}, AXIS_LEFT_Y, +1},
    {{PAD_DPAD_LEFT, NONE}, AXIS_LEFT_X, -1},  {{PAD_DPAD_RIGHT, NONE}, AXIS_LEFT_X, +1},
    {{PAD_A, NONE}, NONE, 0},                  {{PAD_B, NONE}, NONE, 0},
    {{PAD_BACK, PAD_X}, NONE, 0},              {{PAD_START, PAD_Y}, NONE, 0},
};

constexpr float DEFAULT_DEADZONE = 0.2f;
constexpr int32_t DEFAULT_EXTRA_X_ITEM = 5;

// The values are positional, so they follow MenuSettings's member order, and a member added or
// moved there shifts every value after it.
constexpr MenuSettings DEFAULT_MENU = {
    0, 0, 0, 0,      // quit request, Debug, About, Controller Settings
    3,               // window scale
    1,               // V-Sync
    0,               // texture filter
    0,               // scanlines
    0,               // colour palette
    100,             // volume
    0,               // mute
    {1, 1, 1, 1},    // channel items
    100,             // game speed
    0,               // show FPS
    {0, 0, 0, 0, 0}, // cheats
    0, 0, 0,         // save / load / reset requests
};

// Item ids either game can use from an extra button (sword, shield,
// boomerang, feather, seeds and the rest of both games' usable items).
constexpr int EXTRA_ITEM_IDS[] = {0, 1, 3, 4, 5, 6, 7, 8, 10, 12, 13, 14, 15, 17, 19, 21, 22, 23, 25, 30};
} // namespace

const char* const gb_btn_names[MENU_GB_BUTTONS] = {"Up", "Down", "Left", "Right", "A", "B", "Select", "Start"};

// menu_gui_settings_reset_all restores these start values.
MenuSettings g_menu = DEFAULT_MENU;
// A value above 0 turns autosave on (menu_gui_get_auto_save).
int32_t g_autosave_minutes = 5;
int32_t g_lcd_mode = 0;
uint8_t g_menu_bar_visible = 0;
uint8_t g_menu_opened = 0;
uint8_t g_extra_items_enabled = 0;
uint8_t g_extra_indicators = 0;
int32_t g_extra_x_item = DEFAULT_EXTRA_X_ITEM;
int32_t g_extra_y_item = 0;
int32_t g_extra_r_item = 0;
int32_t g_extra_l_item = 0;
float g_deadzone = DEFAULT_DEADZONE;
uint8_t g_rewind_enabled = 1;
int32_t g_run_ahead_frames = 0;
int32_t g_audio_latency = MENU_AUDIO_LATENCY_NORMAL;
int32_t g_text_size = 0;
int32_t g_console = MENU_CONSOLE_COLOUR;
// Above 0 it takes the place of g_menu.speed_percent (menu_gui_get_speed_percent).
int32_t g_speed_override = 0;
uint8_t g_screenshot_request = 0;
MenuKeyBind g_key_binds[MENU_GB_BUTTONS] = {
    DEFAULT_KEY_BINDS[0], DEFAULT_KEY_BINDS[1], DEFAULT_KEY_BINDS[2], DEFAULT_KEY_BINDS[3],
    DEFAULT_KEY_BINDS[4], DEFAULT_KEY_BINDS[5], DEFAULT_KEY_BINDS[6], DEFAULT_KEY_BINDS[7],
};
MenuPadBind g_pad_binds[MENU_GB_BUTTONS] = {
    DEFAULT_PAD_BINDS[0], DEFAULT_PAD_BINDS[1], DEFAULT_PAD_BINDS[2], DEFAULT_PAD_BINDS[3],
    DEFAULT_PAD_BINDS[4], DEFAULT_PAD_BINDS[5], DEFAULT_PAD_BINDS[6], DEFAULT_PAD_BINDS[7],
};

uint8_t show_autosaves = 0;
uint8_t show_save_slots = 0;
bool show_seasons_editor = false;
bool show_ages_editor = false;
bool show_linked_menu = false;
bool editor_draft_ready = false;
bool ages_ui_draft_ready = false;

// -1 means no button waits for a key. This and g_rebind_hotkey together decide
// menu_gui_rebind_waiting.
int32_t g_rebind_btn = -1;
uint8_t g_rebind_cancel_requested = 0;

int32_t g_rebind_hotkey = -1;
char g_rebind_note[REBIND_NOTE_SIZE] = "";
uint8_t show_hotkeys = 0;
// While 1, menu_gui_ask_reset only raises the question instead of requesting the reset.
uint8_t g_confirm_reset = 1;
uint8_t g_reset_asked = 0;
uint8_t g_pause_on_focus_loss = 0;

void menu_gui_settings_forget_fingerprint();  // menu_gui_settings_file.cpp

// Linear search of the fixed id list. Any id not in it, negatives included, is invalid.
bool menu_gui_valid_extra_item(int id) {
    for (int valid : EXTRA_ITEM_IDS) {
        if (valid == id) return true;
    }
    return false;
}

// memcpy works because the binding structs are plain int32_t fields whose sizes the header checks.
// Hotkeys are reset here too.
void menu_gui_reset_input_defaults() {
    std::memcpy(g_key_binds, DEFAULT_KEY_BINDS, sizeof g_key_binds);
    std::memcpy(g_pad_binds, DEFAULT_PAD_BINDS, sizeof g_pad_binds);
    g_deadzone = DEFAULT_DEADZONE;
    g_extra_items_enabled = 0;
    g_extra_indicators = 0;
    g_extra_x_item = DEFAULT_EXTRA_X_ITEM;
    g_extra_y_item = 0;
    g_extra_r_item = 0;
    g_extra_l_item = 0;
    menu_gui_reset_hotkeys();
}

// The rebind note is cleared as well, so no message about a moved key outlives the reset.
void menu_gui_reset_hotkeys() {
    std::memcpy(g_hotkeys, DEFAULT_HOTKEYS, sizeof g_hotkeys);
    g_rebind_note[0] = '\0';
}

// Sets the globals back to their start values above, input and hotkeys through
// menu_gui_reset_input_defaults.
void menu_gui_settings_reset_all() {
    g_menu = DEFAULT_MENU;
    g_autosave_minutes = 5;
    g_lcd_mode = 0;
    g_menu_bar_visible = 0;
    g_menu_opened = 0;
    g_rewind_enabled = 1;
    g_run_ahead_frames = 0;
    g_audio_latency = MENU_AUDIO_LATENCY_NORMAL;
    g_text_size = 0;
    g_console = MENU_CONSOLE_COLOUR;
    g_speed_override = 0;
    g_screenshot_request = 0;
    menu_gui_reset_input_defaults();
    show_autosaves = 0;
    show_save_slots = 0;
    show_seasons_editor = false;
    show_ages_editor = false;
    show_linked_menu = false;
    editor_draft_ready = false;
    ages_ui_draft_ready = false;
    g_rebind_btn = -1;
    g_rebind_cancel_requested = 0;
    g_rebind_hotkey = -1;
    show_hotkeys = 0;
    g_confirm_reset = 1;
    g_reset_asked = 0;
    g_pause_on_focus_loss = 0;
    remembered_places_reset();
    menu_gui_settings_forget_fingerprint();
}

// --- Window and bar state ---------------------------------------------------

void menu_gui_toggle_bar() {
    g_menu_bar_visible = !g_menu_bar_visible;
    // The start-up hint about F1 is not needed again: remembered at once.
    if (g_menu_bar_visible && !g_menu_opened) {
        g_menu_opened = 1;
        menu_gui_save_bindings();
    }
}
int menu_gui_menu_opened() { return g_menu_opened; }
int menu_gui_bar_visible() { return g_menu_bar_visible; }
void menu_gui_toggle_debug() { g_menu.show_debug = !g_menu.show_debug; }

// Toggles nothing on: it only closes the windows and drops the reset question, the same set
// menu_gui_is_active checks.
void menu_gui_toggle_settings() {
    // A rebind waiting for input swallows Escape: it only cancels the wait.
    if (menu_gui_rebind_waiting()) {
        g_rebind_cancel_requested = 1;
        return;
    }
    show_autosaves = 0;
    show_linked_menu = false;
    show_seasons_editor = false;
    show_ages_editor = false;
    editor_draft_ready = false;
    ages_ui_draft_ready = false;
    g_menu.show_debug = 0;
    g_menu.show_about = 0;
    g_menu.show_controller = 0;
    show_hotkeys = 0;
    g_reset_asked = 0;
}

// Nonzero while any of those windows or the reset question is up. show_save_slots is not among
// them.
int menu_gui_is_active() {
    return show_autosaves || show_linked_menu || show_seasons_editor || show_ages_editor ||
           g_menu.show_debug || g_menu.show_about || g_menu.show_controller || show_hotkeys || g_reset_asked;
}

int menu_gui_quit_requested() { return g_menu.quit_requested; }

// Bindings are saved before the flag is set, so they are written even if the caller exits on
// seeing the flag.
void menu_gui_request_quit() {
    menu_gui_save_bindings();
    g_menu.quit_requested = 1;
}

// --- Display, sound and speed -----------------------------------------------

int menu_gui_get_scale() { return g_menu.scale; }
void menu_gui_set_scale(int scale) { g_menu.scale = scale; }
// An override of 0 or less falls back to the menu's speed.
int menu_gui_get_speed_percent() { return g_speed_override > 0 ? g_speed_override : g_menu.speed_percent; }
int menu_gui_get_palette_idx() { return g_menu.palette; }
int menu_gui_get_vsync() { return g_menu.vsync; }
int menu_gui_get_filter_mode() { return g_menu.filter; }
int menu_gui_get_scanlines() { return g_menu.scanlines; }
int menu_gui_get_lcd_mode() { return g_lcd_mode; }
int menu_gui_get_show_fps() { return g_menu.show_fps; }
int menu_gui_get_volume() { return g_menu.volume; }
int menu_gui_audio_latency() { return g_audio_latency; }
int menu_gui_console() { return g_console; }
// Mute forces 0. Otherwise volume 75 gives 0.75.
float menu_gui_get_master_volume() { return g_menu.mute ? 0.0f : static_cast<float>(g_menu.volume) / 100.0f; }

// Bit i is set for each channel whose item is 0: channels {1,0,1,0} give bits 1 and 3, which is
// 10.
uint8_t menu_gui_muted_channels() {
    uint8_t muted = 0;
    for (int i = 0; i < 4; ++i)
        if (!g_menu.channels[i]) muted |= uint8_t(1 << i);
    return muted;
}

// --- Save states ------------------------------------------------------------

int menu_gui_get_auto_save() { return g_autosave_minutes > 0; }
int menu_gui_autosave_minutes() { return g_autosave_minutes; }
int menu_gui_save_state_requested() { return g_menu.save_state_request; }
int menu_gui_load_state_requested() { return g_menu.load_state_request; }
void menu_gui_clear_save_state_request() { g_menu.save_state_request = 0; }
void menu_gui_clear_load_state_request() { g_menu.load_state_request = 0; }
int menu_gui_reset_requested() { return g_menu.reset_request; }
void menu_gui_clear_reset_request() { g_menu.reset_request = 0; }

// With confirmation off, the reset is requested directly and no question is shown.
void menu_gui_ask_reset() {
    if (g_confirm_reset)
        g_reset_asked = 1;
    else
        g_menu.reset_request = 1;
}

int menu_gui_pause_on_focus_loss() { return g_pause_on_focus_loss; }

// --- Input ------------------------------------------------------------------

const MenuKeyBind* menu_gui_get_key_binds() { return g_key_binds; }
const HotkeyBind* menu_gui_get_hotkeys() { return g_hotkeys; }
int menu_gui_rebind_waiting() { return g_rebind_btn >= 0 || g_rebind_hotkey >= 0; }
const MenuPadBind* menu_gui_get_pad_binds() { return g_pad_binds; }
float menu_gui_get_deadzone() { return g_deadzone; }
int menu_gui_extra_items_enabled() { return g_extra_items_enabled; }
int menu_gui_extra_indicators_enabled() { return g_extra_indicators; }
int menu_gui_get_extra_x_item() { return g_extra_x_item; }
int menu_gui_get_extra_y_item() { return g_extra_y_item; }
int menu_gui_get_extra_r_item() { return g_extra_r_item; }
int menu_gui_get_extra_l_item() { return g_extra_l_item; }

// --- Rewind, held fast-forward and screenshots ------------------------------

int menu_gui_rewind_enabled() { return g_rewind_enabled; }
int menu_gui_run_ahead_frames() { return g_run_ahead_frames; }

// A set size from 1 to TEXT_SIZE_CHOICES - 1 reads the table. 0 or an out-of-range value picks the
// size automatically: scale 2 or less uses entry 1, scale 3 gives 16, scale 5 gives 24.
int menu_gui_text_pixels(int picture_scale) {
    if (g_text_size > 0 && g_text_size < TEXT_SIZE_CHOICES) return TEXT_SIZE_PIXELS[g_text_size];
    // Automatic: the bundled pixel font up to twice the picture's size, then
    // larger with the picture, in step with the window.
    return picture_scale <= 2 ? TEXT_SIZE_PIXELS[1] : 4 * picture_scale + 4;
}
// Zero or negative percent is stored as 0, which means no override.
void menu_gui_set_speed_override(int percent) { g_speed_override = percent > 0 ? percent : 0; }
int menu_gui_screenshot_requested() { return g_screenshot_request; }
// The request stays set until the caller clears it after taking the screenshot.
void menu_gui_clear_screenshot_request() { g_screenshot_request = 0; }
