// The recent past of the machine for rewinding: a stack of equally sized
// states within a fixed memory budget. The newest state is kept whole; every
// older one is kept as its difference (XOR) from the state after it,
// compressed. Stepping back undoes the newest difference; when the budget is
// full the oldest difference is dropped, which costs nothing because no other
// state depends on it. Plain C++ without SDL; one thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

struct ZSTD_CCtx_s;
struct ZSTD_DCtx_s;

class RewindHistory {
public:
    RewindHistory();
    ~RewindHistory();
    RewindHistory(const RewindHistory&) = delete;
    RewindHistory& operator=(const RewindHistory&) = delete;

    // Prepares for states of `state_size` bytes within `budget` bytes in all
    // (the whole newest state, working buffers, compressor and the stored
    // differences). Empties the history. False when the budget cannot hold
    // the fixed part and one difference; the history then stays unusable.
    bool configure(size_t state_size, size_t budget);

    // Forgets every state (a loaded save state or a reset starts afresh).
    void clear();

    // Adds `state` (state_size() bytes) as the newest. Old states are dropped
    // as needed to stay within the budget. False when not configured.
    bool push(const uint8_t* state);

    // Copies the newest state into `out` (state_size() bytes) and removes
    // it, so the one before becomes the newest. False, with `out` untouched,
    // when the history is empty: rewinding stops at the oldest state.
    bool pop(uint8_t* out);

    size_t count() const { return deltas_.size() + (has_newest_ ? 1 : 0); }
    size_t state_size() const { return state_size_; }
    size_t budget() const { return budget_; }
    // Bytes in use now: the fixed part plus the stored differences and their index.
    size_t memory_used() const;
    // Compressed bytes of the difference the last push stored (0 for none).
    size_t last_delta_size() const { return last_delta_size_; }

private:
    struct Delta {
        size_t offset;  // in the arena
        size_t size;    // compressed bytes
    };

    size_t fixed_bytes() const;
    bool reserve(size_t size, size_t* offset);
    void drop_oldest();

    size_t state_size_ = 0;
    size_t budget_ = 0;
    size_t arena_size_ = 0;
    size_t arena_used_ = 0;  // bytes of live differences
    size_t last_delta_size_ = 0;
    bool has_newest_ = false;
    std::vector<uint8_t> newest_;
    std::vector<uint8_t> delta_;       // one uncompressed difference
    std::vector<uint8_t> compressed_;  // one compressed difference, worst case
    std::unique_ptr<uint8_t[]> arena_; // ring of compressed differences, oldest first
    std::deque<Delta> deltas_;
    ZSTD_CCtx_s* cctx_ = nullptr;
    ZSTD_DCtx_s* dctx_ = nullptr;
};
