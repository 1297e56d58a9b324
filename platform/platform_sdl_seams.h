// Entry points the front end calls into its audio output path, battery-RAM
// and clock files, save-state slots and autosaves, scripted input and frame
// dumps, and the two extra-item-button engines. platform_sdl_seams.cpp holds
// their neutral versions: silence, no side files, no saves, no engines.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <cstdint>

struct GBContext;

// --- Audio output -----------------------------------------------------------------
void on_audio_sample(GBContext* ctx, int16_t left, int16_t right);
void sdl_audio_callback(void* userdata, Uint8* stream, int len);
// Empties the sample ring (read and write positions to 0). Called with the
// audio device locked when one is open.
void audio_ring_reset();

// --- Battery RAM and clock side files ---------------------------------------------
bool sdl_load_battery_ram(GBContext* ctx, const char* name, void* buffer, uint64_t size);
bool sdl_save_battery_ram(GBContext* ctx, const char* name, const void* data, uint64_t size);
bool sdl_load_rtc_state(GBContext* ctx, const char* name, void* buffer, uint64_t size);
bool sdl_save_rtc_state(GBContext* ctx, const char* name, const void* data, uint64_t size);

// --- Save states -------------------------------------------------------------------
bool slot_save_state_impl(GBContext* ctx);
bool slot_load_state_impl(GBContext* ctx);
void gb_autosaves_tick(GBContext* ctx, int minutes, bool menu_active);
// Destroys every cached slot preview.
void gb_slots_shutdown();

// --- Scripted input and frame dumps ---------------------------------------------------
// ANDs the scripted presses for presented frame `frame` into the joypad bytes.
void gb_platform_script_apply(int frame, uint8_t* dpad, uint8_t* buttons);
// Writes the listed frame dumps for presented frame `frame`.
void gb_platform_dump_frame(const uint32_t* framebuffer, int frame);

// --- Extra item buttons -----------------------------------------------------------------
// One binding record per extra button, in the order X, Y, left shoulder, right shoulder.
struct ExtraButtonState {
    uint8_t held, active, latched, item;
};

namespace quarnel_sword_test {
bool enabled_for(GBContext* ctx);
// Per-frame input step while enabled.
void input_step(GBContext* ctx);
// Resets the engine and binds it to `ctx`.
void reset(GBContext* ctx);
const ExtraButtonState* button_states();
bool usable_item(int id);
}  // namespace quarnel_sword_test

namespace quarnel_ages_test {
bool enabled_for(GBContext* ctx);
void input_step(GBContext* ctx);
void reset(GBContext* ctx);
const ExtraButtonState* button_states();
bool usable_item(int id);
}  // namespace quarnel_ages_test
