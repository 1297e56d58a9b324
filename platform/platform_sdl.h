// The SDL2 front end: one window with its renderer and game texture, the GUI
// context, events and the joypad, presentation with display filters, frame
// pacing, and the side-file directory. Everything runs on the main thread.
//
// The main loop calls, in order: gb_platform_init(3),
// gb_platform_register_context(ctx), gb_platform_set_title(...); per frame
// gb_platform_poll_events(ctx) and, for a finished frame,
// gb_platform_render_frame(framebuffer) and gb_platform_vsync(); finally
// gb_platform_shutdown() after the context has been destroyed.
#pragma once

#include <cstddef>
#include <cstdint>

struct GBContext;

// --- Lifecycle, window and side files -----------------------------------------

// 1 when the window, renderer and game texture exist; 0 on failure (SDL is
// shut down again and the caller exits).
int gb_platform_init(int scale);
// Why the last gb_platform_init failed, as a sentence for the user ("" after
// a successful start).
const char* gb_platform_init_error();
// Hands the front end's battery-RAM, clock and audio-sample callbacks to `ctx`.
void gb_platform_register_context(GBContext* ctx);
// The window's title; " - Paused" is added while the game is paused.
void gb_platform_set_title(const char* title);
// Directory for side files; null or empty restores the executable's directory.
void gb_platform_set_save_dir(const char* dir);
// "<side-file directory><name>" into `out`: the directory set above, else the
// executable's. `name` is a plain file name (any directories in it are
// dropped). False, with an empty `out`, when the path does not fit.
bool gb_platform_side_file_path(char* out, size_t size, const char* name);
// Shows `dir` in the desktop's file manager (SDL 2.0.14 and later); false
// where it cannot.
bool gb_platform_open_folder(const char* dir);
// Before the machine `ctx` is destroyed for another game: the extra-item
// engines, save slots and rewind history let go of it.
void gb_platform_release_context(GBContext* ctx);
// After a save state has been loaded: empties and zeroes the audio ring
// (under the audio device lock), so nothing of the old timeline is played.
void gb_platform_audio_flush();
// 1 while the window exists and is fullscreen.
int gb_fullscreen_active();
// Flips the pending fullscreen request; the next presented frame applies it.
void gb_fullscreen_toggle();
void gb_platform_shutdown();

// --- Events and input ---------------------------------------------------------

// Drains the event queue and rebuilds the joypad bytes; 0 when the user quits.
int gb_platform_poll_events(GBContext* ctx);
// Both active-low joypad bytes ANDed together.
uint8_t gb_platform_get_joypad();

// --- Presentation and pacing ----------------------------------------------------

// Shows `text` over the picture for a few seconds (replacing any message
// still shown). Drawn with the GUI only: frame dumps, screenshots and slot
// previews never contain it. Null or empty does nothing.
void gb_platform_notify(const char* text);
// The message shown now, or null when none is.
const char* gb_platform_notice();
// File > Reset: the console's power cycle (battery RAM flushed and kept), with
// the extra-item engines and the audio ring emptied as for a loaded state.
// The game starts again on the console Config > Console names.
bool gb_platform_reset(GBContext* ctx);
// The machine powered on as the console Config > Console names; for start-up,
// after gb_platform_init has read the settings and before the ROM is loaded.
void gb_platform_power_on(GBContext* ctx);
// The GUI's text size in pixels now.
int gb_platform_text_pixels();
// The largest window scale whose window, with the menu bar, fits the usable
// area of the window's display (1..8).
int gb_platform_max_scale();

// The picture to present for the frame just finished, after the events:
// with Config > Run-ahead on, the picture of the frame 1 or 2 frames ahead
// with the input as it is now (the machine itself is left exactly as it
// was); otherwise, and while rewinding, above 100 % or while a window holds
// the game still, the machine's own picture.
const uint32_t* gb_platform_run_ahead(GBContext* ctx);
// Presents one 160 x 144 ARGB picture with the display settings and the GUI.
void gb_platform_render_frame(const void* framebuffer);
// Waits out the rest of the frame period for the chosen game speed; returns
// the millisecond tick at which the period ended.
uint32_t gb_platform_vsync();

// Rewinding, called at the start of every main-loop turn: records the
// machine once per presented frame, or, while the rewind key is held, puts
// it back one frame (marking the frame done) and returns true so the caller
// does not run it. A loaded save state or a new machine clears the history.
bool gb_platform_rewind_frame(GBContext* ctx);
void gb_platform_rewind_clear();

// Pause (platform_sdl_pause.cpp), called at the start of every main-loop
// turn before rewinding: true while paused, with the frame marked done so
// the loop presents the same picture with the GUI without running the
// machine; false for the one frame a frame advance asks for.
bool gb_platform_pause_frame(GBContext* ctx);
bool gb_platform_paused();
void gb_platform_set_paused(bool paused);
void gb_platform_toggle_pause();
// Paused: runs one frame and holds again. Running: pauses.
void gb_platform_frame_advance();

// --- Scripted input and frame dumps -----------------------------------------------

void gb_platform_set_input_script(const char* text);
void gb_platform_set_dump_frames(const char* text);
void gb_platform_set_screenshot_prefix(const char* prefix);

// Save-state slots: platform/snapshot/snapshot_slots.h (saving, loading, autosaves)
// and platform/sdl/platform_sdl_slots.h (preview textures).
