// Rewind, held fast-forward and screenshots in the player. The history
// itself is SDL-free (platform/rewind/); this file records one state per
// presented frame, steps back while the rewind key is held, keeps the sound
// quiet meanwhile and lets it fade back in, and holds the game speed for
// the two held keys.
#include "platform/sdl/extra_hotkeys.h"

#include "core/vexl.h"
#include "gui/menu_gui.h"
#include "platform/extra_items/extra_items.h"
#include "platform/platform_sdl.h"
#include "platform/sdl/platform_sdl_internal.h"
#include "platform/rewind/rewind_recorder.h"
#include "platform/screenshot/screenshot.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

RewindRecorder g_rewind;
bool g_rewind_held = false;
bool g_fast_forward_held = false;
bool g_rewinding = false;
// The presented frame whose state was recorded last: one state per frame.
int g_recorded_frame = -1;

// Fast-forward wins; rewinding runs at normal speed whatever the chosen one.
void follow_held_speed() {
    menu_gui_set_speed_override(g_fast_forward_held ? FAST_FORWARD_PERCENT : g_rewinding ? 100 : 0);
}

// Going backwards the sound would be noise: the queued sound is dropped at
// once, and none is made while the machine does not run forwards. Playing
// on fades the sound in, so it does not start with a step.
void set_rewinding(bool rewinding) {
    if (rewinding == g_rewinding) return;
    g_rewinding = rewinding;
    if (rewinding)
        gb_platform_audio_flush();
    else
        platform_audio_fade_in();
    follow_held_speed();
}

}  // namespace

void platform_hold_hotkey(int hotkey, bool down) {
    if (hotkey == HOTKEY_REWIND) {
        g_rewind_held = down;
    } else if (hotkey == HOTKEY_FAST_FORWARD) {
        g_fast_forward_held = down;
        follow_held_speed();
    }
}

void platform_save_screenshot(GBContext* ctx) {
    const uint32_t* picture = ctx ? gb_get_framebuffer(ctx) : nullptr;
    // Beside the executable, like every side file: the directory alone is
    // the side-file path of an empty name.
    char dir[sizeof g_save_dir], path[sizeof g_save_dir + 32];
    errno = 0;
    if (picture && gb_platform_side_file_path(dir, sizeof dir, "") &&
        screenshot_save(dir, picture, path, sizeof path)) {
        std::fprintf(stderr, "[SHOT] Screenshot saved to %s\n", path);
        char note[sizeof path + 32];
        const char* name = std::strrchr(path, '/');
        std::snprintf(note, sizeof note, "Screenshot saved: %s", name ? name + 1 : path);
        gb_platform_notify(note);
    } else {
        char note[160];
        const char* reason = !picture ? "no game is running" : errno ? std::strerror(errno) : "the path is too long";
        std::snprintf(note, sizeof note, "Could not save a screenshot: %s.", reason);
        std::fprintf(stderr, "[SHOT] %s\n", note);
        gb_platform_notify(note);
    }
}

bool gb_platform_rewind_frame(GBContext* ctx) {
    if (!ctx) return false;
    if (!menu_gui_rewind_enabled()) {
        g_rewind.clear();
        set_rewinding(false);
        return false;
    }
    // While an editor or the Linked Game window holds the game still, its
    // reading of the game must stay true: no rewinding then.
    if (g_rewind_held && !menu_gui_editor_paused()) {
        set_rewinding(true);
        // Past the oldest state the machine stays where it is. An
        // extra-item action in flight belongs to the abandoned frames.
        if (g_rewind.step_back(ctx)) {
            quarnel_sword_test::reset(ctx);
            quarnel_ages_test::reset(ctx);
        }
        ctx->frame_done = 1;  // present the restored picture
        return true;
    }
    set_rewinding(false);
    if (g_frame_count != g_recorded_frame) {
        g_rewind.record(ctx);
        g_recorded_frame = g_frame_count;
    }
    return false;
}

void gb_platform_rewind_clear() {
    g_rewind.clear();
    g_recorded_frame = -1;
}

bool platform_rewinding() { return g_rewinding; }

bool platform_fast_forwarding() { return g_fast_forward_held; }

const RewindHistory& platform_rewind_history() { return g_rewind.history(); }
