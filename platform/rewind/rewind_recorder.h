// Rewinding a running machine: its states at frame boundaries go into a
// RewindHistory (see rewind_history.h) as snapshot states (the save-state
// payload without the preview picture), and stepping back applies the newest
// one in place. Plain C++ without SDL.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/rewind/rewind_history.h"

struct GBContext;

// The memory the player gives rewinding: about 60 seconds of play or more.
constexpr size_t REWIND_BUDGET_BYTES = 64u * 1024 * 1024;

class RewindRecorder {
public:
    explicit RewindRecorder(size_t budget = REWIND_BUDGET_BYTES) : budget_(budget) {}

    // Adds the machine's current state. A different machine, or one whose
    // state size changed (another cartridge), starts a new history. False
    // when the machine cannot be captured.
    bool record(GBContext* ctx);
    // Puts the machine back to the newest recorded state and forgets it.
    // False, machine unchanged, when nothing is left (or `ctx` is not the
    // recorded machine).
    bool step_back(GBContext* ctx);
    void clear() { history_.clear(); }

    const RewindHistory& history() const { return history_; }

private:
    size_t budget_;
    const GBContext* machine_ = nullptr;
    RewindHistory history_;
    std::vector<uint8_t> state_;
};
