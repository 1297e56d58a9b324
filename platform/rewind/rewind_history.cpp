#include "platform/rewind/rewind_history.h"

#include <zstd.h>

#include <cstring>

namespace {

// The fastest regular level: a difference between two frames is mostly
// zeros, which every level packs alike, and the per-frame cost matters more
// than the last percent of size.
constexpr int COMPRESSION_LEVEL = 1;

// dst ^= src, word by word with a byte tail.
void xor_into(uint8_t* dst, const uint8_t* src, size_t size) {
    size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        uint64_t a, b;
        std::memcpy(&a, dst + i, 8);
        std::memcpy(&b, src + i, 8);
        a ^= b;
        std::memcpy(dst + i, &a, 8);
    }
    for (; i < size; ++i) dst[i] ^= src[i];
}

}  // namespace

RewindHistory::RewindHistory() = default;

RewindHistory::~RewindHistory() {
    ZSTD_freeCCtx(cctx_);
    ZSTD_freeDCtx(dctx_);
}

size_t RewindHistory::fixed_bytes() const {
    return newest_.capacity() + delta_.capacity() + compressed_.capacity() + ZSTD_sizeof_CCtx(cctx_) +
           ZSTD_sizeof_DCtx(dctx_);
}

size_t RewindHistory::memory_used() const {
    if (!arena_) return 0;
    return fixed_bytes() + arena_used_ + deltas_.size() * sizeof(Delta);
}

bool RewindHistory::configure(size_t state_size, size_t budget) {
    clear();
    arena_.reset();
    arena_size_ = 0;
    state_size_ = 0;
    budget_ = budget;
    if (state_size == 0) return false;
    if (!cctx_) cctx_ = ZSTD_createCCtx();
    if (!dctx_) dctx_ = ZSTD_createDCtx();
    if (!cctx_ || !dctx_) return false;
    newest_.assign(state_size, 0);
    delta_.assign(state_size, 0);
    compressed_.assign(ZSTD_compressBound(state_size), 0);
    // The compressor sizes its tables on first use; use it once now so the
    // fixed part is known before the arena is sized.
    const size_t warm = ZSTD_compressCCtx(cctx_, compressed_.data(), compressed_.size(), delta_.data(), state_size,
                                          COMPRESSION_LEVEL);
    if (ZSTD_isError(warm)) return false;
    const size_t fixed = fixed_bytes();
    if (budget <= fixed + compressed_.size() + sizeof(Delta)) return false;
    arena_size_ = budget - fixed;
    // Left uninitialised: pages are only touched as differences arrive.
    arena_.reset(new (std::nothrow) uint8_t[arena_size_]);
    if (!arena_) {
        arena_size_ = 0;
        return false;
    }
    state_size_ = state_size;
    return true;
}

void RewindHistory::clear() {
    deltas_.clear();
    arena_used_ = 0;
    has_newest_ = false;
    last_delta_size_ = 0;
}

void RewindHistory::drop_oldest() {
    arena_used_ -= deltas_.front().size;
    deltas_.pop_front();
}

// Finds room for `size` bytes after the newest difference, wrapping to the
// arena's start when the end is too short, and drops the oldest differences
// that are in the way or that the budget (arena bytes plus the index of
// differences) has no room for any more.
bool RewindHistory::reserve(size_t size, size_t* offset) {
    if (size + sizeof(Delta) > arena_size_) return false;
    for (;;) {
        if (!deltas_.empty() && arena_used_ + (deltas_.size() + 1) * sizeof(Delta) + size > arena_size_) {
            drop_oldest();
            continue;
        }
        if (deltas_.empty()) {
            *offset = 0;
            return true;
        }
        const size_t head = deltas_.front().offset;
        const size_t tail = deltas_.back().offset + deltas_.back().size;
        if (head < tail) {  // live bytes in [head, tail)
            if (tail + size <= arena_size_) {
                *offset = tail;
                return true;
            }
            if (size <= head) {
                *offset = 0;
                return true;
            }
        } else if (tail + size <= head) {  // live bytes wrap: [head, end) and [0, tail)
            *offset = tail;
            return true;
        }
        drop_oldest();
    }
}

bool RewindHistory::push(const uint8_t* state) {
    if (!arena_) return false;
    last_delta_size_ = 0;
    if (has_newest_) {
        std::memcpy(delta_.data(), newest_.data(), state_size_);
        xor_into(delta_.data(), state, state_size_);
        const size_t packed =
            ZSTD_compressCCtx(cctx_, compressed_.data(), compressed_.size(), delta_.data(), state_size_,
                              COMPRESSION_LEVEL);
        size_t offset = 0;
        if (ZSTD_isError(packed) || !reserve(packed, &offset)) {
            clear();  // the chain back from this state is broken: start afresh
        } else {
            std::memcpy(arena_.get() + offset, compressed_.data(), packed);
            deltas_.push_back(Delta{offset, packed});
            arena_used_ += packed;
            last_delta_size_ = packed;
        }
    }
    std::memcpy(newest_.data(), state, state_size_);
    has_newest_ = true;
    return true;
}

bool RewindHistory::pop(uint8_t* out) {
    if (!has_newest_) return false;
    std::memcpy(out, newest_.data(), state_size_);
    if (deltas_.empty()) {
        has_newest_ = false;
        return true;
    }
    const Delta d = deltas_.back();
    const size_t n = ZSTD_decompressDCtx(dctx_, delta_.data(), state_size_, arena_.get() + d.offset, d.size);
    deltas_.pop_back();
    arena_used_ -= d.size;
    if (ZSTD_isError(n) || n != state_size_) {
        clear();  // cannot happen with our own data; never apply a wrong state
        return true;
    }
    xor_into(newest_.data(), delta_.data(), state_size_);
    return true;
}
