#include "platform/run_ahead/run_ahead.h"

#include <cstring>

#include "core/ppu.h"
#include "core/vexl.h"
#include "platform/extra_items/extra_items.h"
#include "platform/snapshot/snapshot.h"

namespace {

constexpr size_t PICTURE_PIXELS = size_t(GB_SCREEN_WIDTH) * GB_SCREEN_HEIGHT;

// The callbacks whose effects leave the machine: the sound output and the
// battery-RAM and clock files. Loading stays (it only runs with a new ROM).
GBPlatformCallbacks held_back(GBPlatformCallbacks callbacks) {
    callbacks.audio_sample = nullptr;
    callbacks.save_battery_ram = nullptr;
    callbacks.save_rtc = nullptr;
    return callbacks;
}

}  // namespace

const uint32_t* RunAhead::look_ahead(GBContext* ctx, int frames, BetweenFrames between) {
    if (frames < 1 || !snapshot_context_usable(ctx) || ctx->crashed) return nullptr;
    state_.resize(snapshot_state_size(ctx));
    // The banked cycles of the picture unit and the sound chip are not part
    // of a state: bring both up to date first (exactly as ticking would).
    gb_sync_devices(ctx);
    if (!snapshot_write_state(ctx, state_.data())) return nullptr;
    seasons_ = quarnel_sword_test::engine();
    ages_ = quarnel_ages_test::engine();
    const GBPlatformCallbacks callbacks = ctx->callbacks;
    ctx->callbacks = held_back(callbacks);
    vexl_lookahead_begin();

    for (int i = 0; i < frames; ++i) {
        if (i > 0 && between) between(ctx);
        gb_reset_frame(ctx);
        ctx->yield_requested = 0;
        gb_run_frame(ctx);
    }
    picture_.resize(PICTURE_PIXELS);
    std::memcpy(picture_.data(), gb_get_framebuffer(ctx), PICTURE_PIXELS * sizeof(uint32_t));

    vexl_lookahead_end();
    ctx->callbacks = callbacks;
    quarnel_sword_test::engine() = seasons_;
    quarnel_ages_test::engine() = ages_;
    snapshot_apply_state(ctx, state_.data());
    return picture_.data();
}
