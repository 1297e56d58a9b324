// FNV-1a, 32-bit: the ROM identity and payload check of snapshot files. On
// its own so the hash loop stays out of the fuzzer's coverage (see
// tests/fuzz/coverage_ignore_slot.txt).
#include "platform/snapshot/snapshot.h"

namespace {

constexpr uint32_t FNV_OFFSET_BASIS = 0x811C9DC5u;
constexpr uint32_t FNV_PRIME = 16777619u;

}  // namespace

uint32_t snapshot_fnv1a(const void* data, size_t size) {
    const uint8_t* p = static_cast<const uint8_t*>(data);
    uint32_t h = FNV_OFFSET_BASIS;
    for (size_t i = 0; i < size; ++i) {
        h ^= p[i];
        h *= FNV_PRIME;
    }
    return h;
}
