// Neutral versions of the front end's audio output, side files, save states,
// scripted input and extra item buttons: the player runs silently, keeps no
// battery RAM or snapshots, and every extra-item engine stays off. The
// command-line setters keep their values for the scripted-input code.
#include "platform/platform_sdl.h"
#include "platform/platform_sdl_seams.h"

#include <cstring>

// --- Audio output -----------------------------------------------------------------

void on_audio_sample(GBContext*, int16_t, int16_t) {}

void sdl_audio_callback(void*, Uint8* stream, int len) {
    if (stream && len > 0) std::memset(stream, 0, size_t(len));
}

void audio_ring_reset() {}

// --- Battery RAM and clock side files ---------------------------------------------

bool sdl_load_battery_ram(GBContext*, const char*, void*, uint64_t) { return false; }
bool sdl_save_battery_ram(GBContext*, const char*, const void*, uint64_t) { return false; }
bool sdl_load_rtc_state(GBContext*, const char*, void*, uint64_t) { return false; }
bool sdl_save_rtc_state(GBContext*, const char*, const void*, uint64_t) { return false; }

// --- Save states -------------------------------------------------------------------

static int g_slot_selected = 1;

int gb_slots_selected() { return g_slot_selected; }

void gb_slots_select(int n) {
    if (n >= 1 && n <= 10) g_slot_selected = n;
}

bool slot_save_state_impl(GBContext*) { return false; }
bool slot_load_state_impl(GBContext*) { return false; }
void gb_autosaves_tick(GBContext*, int, bool) {}
void gb_slots_shutdown() {}

// --- Scripted input and frame dumps ---------------------------------------------------

static char g_input_script_text[4096] = "";
static char g_dump_frames_text[1024] = "";
static char g_screenshot_prefix[64] = "screenshot";

static void copy_bounded(char* out, size_t size, const char* text) {
    std::strncpy(out, text, size - 1);
    out[size - 1] = '\0';
}

void gb_platform_set_input_script(const char* text) {
    if (text) copy_bounded(g_input_script_text, sizeof g_input_script_text, text);
}

void gb_platform_set_dump_frames(const char* text) {
    if (text) copy_bounded(g_dump_frames_text, sizeof g_dump_frames_text, text);
}

void gb_platform_set_screenshot_prefix(const char* prefix) {
    if (prefix) copy_bounded(g_screenshot_prefix, sizeof g_screenshot_prefix, prefix);
}

void gb_platform_script_apply(int, uint8_t*, uint8_t*) {}
void gb_platform_dump_frame(const uint32_t*, int) {}

// --- Extra item buttons -----------------------------------------------------------------

static const ExtraButtonState NO_BUTTONS[4] = {{0, 0, 1, 0}, {0, 0, 1, 0}, {0, 0, 1, 0}, {0, 0, 1, 0}};

namespace quarnel_sword_test {
bool enabled_for(GBContext*) { return false; }
void input_step(GBContext*) {}
void reset(GBContext*) {}
const ExtraButtonState* button_states() { return NO_BUTTONS; }
bool usable_item(int) { return false; }
}  // namespace quarnel_sword_test

namespace quarnel_ages_test {
bool enabled_for(GBContext*) { return false; }
void input_step(GBContext*) {}
void reset(GBContext*) {}
const ExtraButtonState* button_states() { return NO_BUTTONS; }
bool usable_item(int) { return false; }
}  // namespace quarnel_ages_test
