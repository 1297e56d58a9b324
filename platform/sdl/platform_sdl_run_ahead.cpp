// Run-ahead in the player: how many frames to look ahead now, and the
// picture to present. The frames themselves are run by platform/run_ahead/.
#include "core/vexl.h"
#include "gui/menu_gui.h"
#include "platform/platform_sdl.h"
#include "platform/run_ahead/run_ahead.h"
#include "platform/sdl/extra_hotkeys.h"
#include "platform/sdl/platform_sdl_internal.h"

namespace {

RunAhead g_run_ahead;

// Off while the machine runs backwards, faster than the console (the
// frames ahead would cost as much again and nobody reacts at 500 %), or not
// at all because a window or the pause holds it still (frame advance shows
// the frame it ran, not one beyond).
int frames_ahead_now(const GBContext* ctx) {
    if (!ctx || platform_rewinding() || menu_gui_get_speed_percent() > 100 || menu_gui_editor_paused() ||
        gb_platform_paused())
        return 0;
    return menu_gui_run_ahead_frames();
}

}  // namespace

const uint32_t* gb_platform_run_ahead(GBContext* ctx) {
    if (!ctx) return nullptr;
    if (const int frames = frames_ahead_now(ctx); frames > 0)
        if (const uint32_t* picture = g_run_ahead.look_ahead(ctx, frames, platform_extra_items_step)) return picture;
    return gb_get_framebuffer(ctx);
}
