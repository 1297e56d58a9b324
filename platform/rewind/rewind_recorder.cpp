/*
 * Captures the machine into a RewindHistory as snapshot states and rolls it back from them.
 * step_back works only for the machine that record last bound, because the state buffer is sized
 * from that machine.
 */
#include "platform/rewind/rewind_recorder.h"

#include "core/vexl.h"
#include "platform/snapshot/snapshot.h"

bool RewindRecorder::record(GBContext* ctx) {
    if (!snapshot_context_usable(ctx)) return false;
    const size_t size = snapshot_state_size(ctx);
    if (ctx != machine_ || size != history_.state_size()) {
        // Cleared first, so a failed configure leaves step_back refusing this machine.
        machine_ = nullptr;
        if (!history_.configure(size, budget_)) return false;
        state_.assign(size, 0);
        machine_ = ctx;
    }
    gb_sync_devices(ctx);  // the picture unit and sound chip records as of now
    if (!snapshot_write_state(ctx, state_.data())) return false;
    return history_.push(state_.data());
}

bool RewindRecorder::step_back(GBContext* ctx) {
    if (!ctx || ctx != machine_ || !snapshot_context_usable(ctx) || snapshot_state_size(ctx) != state_.size())
        return false;
    if (!history_.pop(state_.data())) return false;
    snapshot_apply_state(ctx, state_.data());
    return true;
}
