// State shared by the platform module's source files (lifecycle, audio,
// side files, input, presentation, pacing). Nothing outside platform/ and its
// tests includes this.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <cstdint>

struct GBContext;

extern SDL_Window* g_window;
extern SDL_Renderer* g_renderer;
extern SDL_Texture* g_texture;     // 160 x 144 ARGB8888 streaming
extern SDL_Texture* g_texture_2x;  // 320 x 288, only while Scale2x is in use
extern SDL_AudioDeviceID g_audio_device;
extern SDL_GameController* g_gamepad;
extern SDL_Joystick* g_joystick;
extern GBContext* g_ctx;

extern int g_scale;
extern int g_menu_bar_h;  // measured at start and for each text size
extern int g_menu_bar_w;  // the width the bar's titles need, measured with the text size
extern int g_menu_h;      // g_menu_bar_h while the bar is visible, else 0
extern int g_windowed_x, g_windowed_y, g_windowed_w, g_windowed_h;
extern bool g_fullscreen_toggle_requested;
extern char g_save_dir[512];

extern bool g_window_focused;
extern bool g_vsync;
extern int g_filter_mode;
extern int g_frame_count;
extern bool g_fast_forward;
extern uint64_t g_fast_frame_time;
extern uint32_t g_last_frame_time;

// Keys held while the GUI took text input; they stay away from the game
// until released.
extern bool text_key_blocked[SDL_NUM_SCANCODES];

// Each frame's extra-item input step: an engine enabled for `ctx` reads the
// controller; the other is reset and bound to `ctx`.
void platform_extra_items_step(GBContext* ctx);
// Switches between windowed and desktop fullscreen (a pending F11 or menu request).
void platform_apply_fullscreen_toggle();
// Follows the settings' window scale.
void platform_apply_scale_change();
// Recomputes g_menu_h after the menu bar was shown or hidden.
void platform_update_menu_height();
// Between frames: the GUI's text size for the window as it is now (Graphics
// > Text Size); a change rebuilds the font and the style's sizes, measures
// the bar again and lays the window out again.
void platform_follow_text_size();
// --- Pause (platform_sdl_pause.cpp) --------------------------------------------

// This turn's frame was held back by the pause: nothing of it is counted.
bool platform_frame_held();
// Pauses when the window loses focus (with the setting on) and resumes when
// it comes back, unless the user paused or resumed meanwhile.
void platform_pause_follow_focus(bool focused);

// --- Over the picture (platform_sdl_notify.cpp, platform_sdl_overlays.cpp) -----

// Shown at start until the menu bar has been opened once.
constexpr uint32_t MENU_HINT_MS = 8000;
// gb_platform_notify for `ms` milliseconds.
void platform_notify_for(const char* text, uint32_t ms);
// Takes the message away early when it is still `text`.
void platform_dismiss_notice(const char* text);
// The message shown now and its opacity (it fades out), or null.
const char* platform_notice_shown(float* alpha);
// In the GUI frame, beneath every window and menu: the message, the frame
// rate (Show FPS, when the menu bar did not show it), the rewind or
// fast-forward indicator and the extra-button indicators.
struct PresentRect;
void platform_draw_overlays(const PresentRect& picture, bool fps_in_bar);

// --- SDL start-up (platform_sdl_display.cpp) -----------------------------------

// Initialises SDL's audio, video and game-controller subsystems on a video
// driver that shows a window, or on the one SDL_VIDEODRIVER names. Otherwise
// false, with SDL shut down and the sentence for the user in `reason`.
bool platform_sdl_start(char* reason, size_t size);

// --- Audio output (platform_sdl_audio.cpp) -------------------------------------

// Opens the default output device (signed 16-bit stereo, a 1024-frame buffer
// or 512 with the Low audio latency setting, at the device's own rate, asking
// for 44100 Hz), sets the rate converter up for it and starts playback;
// without one the player runs silently.
void platform_audio_open();
void platform_audio_close();
// Reopens the device when the Audio latency setting changed, with the ring
// emptied and the sound fading in.
void platform_audio_follow_latency();
// The context's audio-sample sink: into the rate converter, which applies the
// fast-forward rule and hands the converted frames to the ring with the volume.
void on_audio_sample(GBContext* ctx, int16_t left, int16_t right);
// SDL's device callback, on the audio thread.
void sdl_audio_callback(void* userdata, Uint8* stream, int len);
// When the game speed crosses 100 %: both ring positions to 0 under the lock.
void platform_audio_flush_positions();
// The next sound fades in from silence over a few milliseconds (after rewinding).
void platform_audio_fade_in();

// The player's icon on `window` (platform_sdl_icon.cpp); without it the
// window keeps the desktop's default icon.
void sdl_set_window_icon(SDL_Window* window);

// --- Battery RAM and clock side files (platform_sdl_side_files.cpp) -------------

// At start-up, before the settings are read: creates the per-user folder when
// that is where the side files go, logs the folder in use and why, and logs
// saves left in the folder not used.
void sdl_side_files_start();

// "<side-file directory><name without directories><extension>" into `buffer`
// (SIDE_FILE_PATH_SIZE bytes); false, with an empty buffer, when it does not fit.
bool sdl_get_sidecar_path(char* buffer, const char* name, const char* extension);
// The core's four persistence callbacks: ".sav" and ".rtc" files read whole
// and replaced atomically.
bool sdl_load_battery_ram(GBContext* ctx, const char* name, void* buffer, uint64_t size);
bool sdl_save_battery_ram(GBContext* ctx, const char* name, const void* data, uint64_t size);
bool sdl_load_rtc_state(GBContext* ctx, const char* name, void* buffer, uint64_t size);
bool sdl_save_rtc_state(GBContext* ctx, const char* name, const void* data, uint64_t size);
