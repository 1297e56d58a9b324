// The GUI module's interface to the platform layer: start-up, the per-frame
// draw, and the accessors through which the front end reads every user
// setting. The settings themselves live in gui/settings/ (no ImGui, no SDL);
// the menu bar and its windows in gui/menus/, each tool window in its folder.
//
// What the platform calls, and when:
//   start-up   after the ImGui context and both SDL2 backends exist:
//              menu_gui_init() (style, no ImGui ini file, loads "bindings.cfg"),
//              then menu_gui_install_game_hooks() (editor pause and resource caps
//              into the core's game-hook table; keeps every other entry).
//   per frame  events go to ImGui_ImplSDL2_ProcessEvent directly (the GUI has no
//              event function of its own); menu_gui_draw(ctx) once between the
//              ImGui new-frame and render calls; the platform acts on the request
//              flags afterwards and clears them.
//   shutdown   nothing: the GUI holds no resource of its own. The platform shuts
//              the ImGui backends down and destroys the ImGui context.
//
// Flags that mirror a u8 setting come back as int (non-zero = on).
#pragma once

#include <cstdint>

#include "gui/settings/bindings.h"
#include "platform/extra_items/extra_item_settings.h"

struct GBContext;

// The binding types (game buttons, controller, hotkeys): gui/settings/bindings.h.

// --- Lifecycle and drawing (ImGui side) -------------------------------------

// Applies the GUI style, turns ImGui's own ini file off, sets the settings
// file path next to the executable and loads it. Needs a current ImGui context.
void menu_gui_init();
// Builds one GUI frame: menu bar (while visible), open windows, FPS text, then
// the automatic settings save. `ctx` may be null. Does not call ImGui's
// NewFrame/Render itself.
void menu_gui_draw(GBContext* ctx);

// --- Settings file ----------------------------------------------------------

void menu_gui_load_bindings();
void menu_gui_save_bindings();

// --- Window and bar state ---------------------------------------------------

void menu_gui_toggle_bar();          // F1; the first opening is remembered in the settings file
int menu_gui_bar_visible();
// The notice shown at a first start until the menu bar has been opened:
// "Press F1 for the menu" with the key bound now, or that there is none.
const char* menu_gui_menu_hint();
// The menu bar was opened in this or an earlier run (a settings file from
// before this was remembered counts as opened).
int menu_gui_menu_opened();
// The style's sizes (padding, spacing, rounding) for text `pixels` high.
void menu_gui_style_for_text(int pixels);
// The width the main menu bar needs for all its titles, in GUI units (the
// frame rate shows over the picture when the bar has no room for it). Call
// inside a GUI frame.
float menu_gui_bar_min_width();
// The menu bar drawn in this frame showed the frame rate (Show FPS, room
// beside the titles). Call after menu_gui_draw.
bool menu_gui_bar_showed_fps();
void menu_gui_toggle_debug();        // F2
void menu_gui_toggle_settings();     // Escape: closes the modal windows, or cancels a rebind
// Escape while a menu (or another pop-up) is open: it closes in the next GUI
// frame and Escape does nothing else. False when none was open.
bool menu_gui_close_menus();
// menu_gui_is_active(), a window that owns the input is open, is declared with
// the extra-button settings in platform/extra_items/extra_item_settings.h.
int menu_gui_quit_requested();       // File > Quit was chosen

// --- Opening a ROM from the window ------------------------------------------

// File > Open ROM... and Ctrl+O: the file browser, in the last folder used.
void menu_gui_show_open_rom();
// A file the user chose (browser, start screen, recent file, a file dropped
// onto the window); it waits for the caller's check.
void menu_gui_request_open(const char* path);
// The file waiting to be checked, or null.
const char* menu_gui_open_request();
// The check's answers: a refusal is shown in the window (the start screen or
// the browser); an accepted file becomes the first recent file, its folder
// the browser's next start, and the settings file is written.
void menu_gui_open_refused(const char* why);
void menu_gui_open_accepted(const char* path);
// Why the last chosen file was refused, or null.
const char* menu_gui_open_refusal();
// Graphics > Integer scaling in fullscreen.
int menu_gui_integer_scaling();
// Before the GUI is shut down: remembers where the tool windows are, writing
// the settings file when one has moved or changed size.
void menu_gui_remember_windows();

// --- Display, sound and speed -----------------------------------------------

int menu_gui_get_scale();            // 1..8
void menu_gui_set_scale(int scale);  // no range check
int menu_gui_get_speed_percent();    // 10..500
int menu_gui_get_palette_idx();      // 0..3
int menu_gui_get_vsync();
int menu_gui_get_filter_mode();      // 0 nearest, 1 bilinear, 2 Scale2x (unchecked)
int menu_gui_get_scanlines();
int menu_gui_get_lcd_mode();         // 0 off, 1 light, 2 strong
int menu_gui_get_show_fps();
int menu_gui_get_volume();           // 0..100
float menu_gui_get_master_volume();  // 0.0 while muted, else volume / 100
// The sound device's buffer: "Normal" (1024 frames) or "Low" (512), persisted
// as "audio_latency" 0 or 1. The platform reopens the device when it changes.
enum : int { MENU_AUDIO_LATENCY_NORMAL = 0, MENU_AUDIO_LATENCY_LOW = 1 };
int menu_gui_audio_latency();
// Config > Console: the console the next reset starts the game on; a
// running game keeps the console it started on (or that its save state was
// made on).
enum : int { MENU_CONSOLE_COLOUR = 0, MENU_CONSOLE_ADVANCE = 1 };
int menu_gui_console();
// Sound menu channel items: bit n set when channel n + 1 is unticked (left
// out of the mix the device plays).
uint8_t menu_gui_muted_channels();

// --- Save states ------------------------------------------------------------

int menu_gui_get_auto_save();        // autosave minutes > 0
int menu_gui_autosave_minutes();     // 0, 1, 2, 5, 10 or 15
int menu_gui_save_state_requested();
int menu_gui_load_state_requested();
void menu_gui_clear_save_state_request();
void menu_gui_clear_load_state_request();
int menu_gui_reset_requested();      // File > Reset confirmed (or not asked)
void menu_gui_clear_reset_request();
// File > Reset or its hotkey: asks first unless "Don't ask again" was ticked.
void menu_gui_ask_reset();
// The quit hotkey: as File > Quit.
void menu_gui_request_quit();

// --- Pause ------------------------------------------------------------------

// Config > Pause When Inactive, persisted as "pause_on_focus_loss"; off by default.
int menu_gui_pause_on_focus_loss();

// --- Rewind, held fast-forward and screenshots ------------------------------

int menu_gui_rewind_enabled();       // persisted as "rewind"; on by default
// Frames each presented picture is computed ahead of the machine: 0 (off), 1
// or 2; persisted as "run_ahead".
constexpr int MENU_RUN_AHEAD_MAX = 2;
int menu_gui_run_ahead_frames();
// The GUI's text size in pixels for a window showing the picture at
// `picture_scale` (whole times 160 x 144): the chosen size, or with
// "Automatic" 13 (the bundled pixel font) up to 2x and larger from 3x on.
int menu_gui_text_pixels(int picture_scale);
// A speed that holds instead of the chosen one while a hotkey is held (fast
// forward, rewinding); 0 returns to the chosen speed. Never persisted.
void menu_gui_set_speed_override(int percent);
int menu_gui_screenshot_requested();  // File > Screenshot
void menu_gui_clear_screenshot_request();

// --- Input ------------------------------------------------------------------

const MenuKeyBind* menu_gui_get_key_binds();  // MENU_GB_BUTTONS entries
const HotkeyBind* menu_gui_get_hotkeys();     // HOTKEY_COUNT entries
// A rebinding in Controller Settings waits for a key or button: the input
// it takes must do nothing else meanwhile.
int menu_gui_rebind_waiting();
const MenuPadBind* menu_gui_get_pad_binds();  // MENU_GB_BUTTONS entries
float menu_gui_get_deadzone();                // fraction of the axis range

// The extra item buttons' settings: platform/extra_items/extra_item_settings.h.

// --- Calls from the core (through core/game_hooks.h) ------------------------

// True while a window that freezes the machine is open (Linked Game, either
// item editor).
bool menu_gui_editor_paused();
// The byte to store for a game write to a capped resource address.
uint8_t menu_gui_cap_resource_write(GBContext* ctx, uint16_t addr, uint8_t value);
uint8_t menu_gui_cap_satchel(GBContext* ctx, uint16_t addr, uint8_t value);
// Puts the three functions above into the core's game-hook table, keeping the
// entries others installed (the extra item buttons).
void menu_gui_install_game_hooks();
