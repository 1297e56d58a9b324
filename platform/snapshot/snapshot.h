// Snapshot files: the whole emulated machine at a frame boundary in one file.
// A 48-byte header (`SlotHeader`) is followed by the payload: a 90-byte block
// of the context's scalar fields, every memory area, cartridge RAM, the
// picture unit's record, the sound chip's image and a copy of the finished
// picture for previews. All integers are little-endian.
//
// This header is the format and the file handling only: building a snapshot
// of a live machine, checking a file as hostile input, applying a checked
// snapshot in place, and replacing a file atomically. Slot numbers, status
// texts and autosaves live in snapshot_slots.h. No SDL here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "core/ppu.h"

struct GBContext;

struct SlotHeader {
    uint8_t magic[4];       // "KXB2"
    uint32_t version;       // SNAPSHOT_VERSION
    uint32_t rom_hash;      // FNV-1a of the whole loaded ROM image
    uint32_t rom_size;
    uint32_t context_size;  // SNAPSHOT_CONTEXT_SIZE_GUARD
    uint32_t ppu_size;      // sizeof(GBPPU)
    uint32_t audio_size;    // gb_audio_snapshot_size()
    uint32_t ram_size;      // cartridge RAM bytes, 0 when none
    uint32_t payload_size;
    uint32_t payload_hash;  // FNV-1a of the payload bytes
    int64_t saved_at;       // seconds since 1970-01-01 UTC
};

static_assert(sizeof(SlotHeader) == 48, "SlotHeader is a fixed 48-byte file record");
static_assert(offsetof(SlotHeader, version) == 4);
static_assert(offsetof(SlotHeader, rom_hash) == 8);
static_assert(offsetof(SlotHeader, rom_size) == 12);
static_assert(offsetof(SlotHeader, context_size) == 16);
static_assert(offsetof(SlotHeader, ppu_size) == 20);
static_assert(offsetof(SlotHeader, audio_size) == 24);
static_assert(offsetof(SlotHeader, ram_size) == 28);
static_assert(offsetof(SlotHeader, payload_size) == 32);
static_assert(offsetof(SlotHeader, payload_hash) == 36);
static_assert(offsetof(SlotHeader, saved_at) == 40);

constexpr uint8_t SNAPSHOT_MAGIC[4] = {'K', 'X', 'B', '2'};
constexpr uint32_t SNAPSHOT_VERSION = 3;
// Files of the version before still load: theirs is the same layout with an
// OAM DMA start never pending (the bytes that now hold it were reserved as 0),
// and the game goes on from the next instruction.
constexpr uint32_t SNAPSHOT_PREVIOUS_VERSION = 2;
constexpr size_t SNAPSHOT_HEADER_SIZE = sizeof(SlotHeader);
// Size guard for the machine context record; files carrying another value
// come from a build whose context differs.
constexpr uint32_t SNAPSHOT_CONTEXT_SIZE_GUARD = 312;
constexpr size_t SNAPSHOT_CONTEXT_BLOCK_SIZE = 90;
constexpr uint32_t SNAPSHOT_PPU_SIZE = sizeof(GBPPU);
constexpr size_t SNAPSHOT_PREVIEW_SIZE = 160 * 144 * 4;

// Payload offsets of the areas in front of the cartridge RAM.
constexpr size_t SNAPSHOT_WRAM_OFFSET = 90;
constexpr size_t SNAPSHOT_VRAM_OFFSET = 32858;
constexpr size_t SNAPSHOT_OAM_OFFSET = 49242;
constexpr size_t SNAPSHOT_HRAM_OFFSET = 49402;
constexpr size_t SNAPSHOT_IO_OFFSET = 49529;
constexpr size_t SNAPSHOT_ERAM_OFFSET = 49658;
// Payload bytes apart from cartridge RAM and the sound chip's image.
constexpr size_t SNAPSHOT_FIXED_PAYLOAD = SNAPSHOT_ERAM_OFFSET + SNAPSHOT_PPU_SIZE + SNAPSHOT_PREVIEW_SIZE;
static_assert(SNAPSHOT_FIXED_PAYLOAD == 257186);

// Why a file was refused; tests and diagnostics read it, callers only need
// the bool results.
enum class SnapshotError {
    none,
    not_usable,      // the running machine lacks a buffer, the picture unit or the sound chip
    open_failed,
    short_header,
    magic,
    version,
    other_rom,       // rom_size or rom_hash differ from the loaded ROM
    record_sizes,    // context_size or ppu_size differ from this build's
    audio_size,
    ram_size,        // another cartridge RAM size
    payload_size,    // payload_size does not match the sizes above
    short_payload,
    trailing_bytes,
    read_error,
    payload_hash,
    machine_state,   // a bank or cartridge field the running machine cannot take
};

// FNV-1a, 32-bit: offset basis 0x811C9DC5, prime 16777619.
uint32_t snapshot_fnv1a(const void* data, size_t size);

// A machine can be saved or loaded when it has a ROM image, every memory
// buffer, a picture unit, a sound chip and, when sized, cartridge RAM.
bool snapshot_context_usable(const GBContext* ctx);

// 257186 + ram_size + audio_size.
size_t snapshot_payload_size(uint64_t ram_size, size_t audio_size);

void snapshot_encode_header(const SlotHeader& header, uint8_t out[SNAPSHOT_HEADER_SIZE]);
SlotHeader snapshot_decode_header(const uint8_t in[SNAPSHOT_HEADER_SIZE]);

// The context block: scalar fields of the context, packed little-endian.
void snapshot_put_context_block(const GBContext* ctx, uint8_t out[SNAPSHOT_CONTEXT_BLOCK_SIZE]);
void snapshot_get_context_block(GBContext* ctx, const uint8_t in[SNAPSHOT_CONTEXT_BLOCK_SIZE]);

// The header a snapshot of `ctx` carries, payload hash and time left 0.
SlotHeader snapshot_expected_header(const GBContext* ctx);

// Builds header and payload of the running machine into `file` (resized to
// 48 + payload bytes, zero-filled first). False, with `file` emptied, when the
// machine is not usable or the sound chip refuses its image.
bool snapshot_build(const GBContext* ctx, int64_t saved_at, std::vector<uint8_t>& file);

// The machine state without file framing, for keeping recent states in
// memory: the payload up to and including the sound chip's image (no preview
// picture, no header, nothing hashed). Its size for `ctx` is
// snapshot_payload_size minus the preview. Writing returns false when the
// machine is not usable or the sound chip refuses its image; `out` must hold
// snapshot_state_size(ctx) bytes.
size_t snapshot_state_size(const GBContext* ctx);
bool snapshot_write_state(const GBContext* ctx, uint8_t* out);
// Applies a state written by snapshot_write_state for this same machine (no
// checks: it never left memory), as snapshot_apply does.
void snapshot_apply_state(GBContext* ctx, const uint8_t* state);

// Header checks against the running machine: magic, version, ROM identity,
// record sizes, cartridge RAM size and payload size.
SnapshotError snapshot_check_header(const GBContext* ctx, const SlotHeader& header);

// Payload checks: hash, then the fields that index memory (banks) and the
// cartridge type, which must be the loaded ROM's. `size` must be the
// header's payload size.
SnapshotError snapshot_check_payload(const GBContext* ctx, const SlotHeader& header, const uint8_t* payload,
                                     size_t size);

// Reads a whole snapshot from `file` with every check. On success the header
// and payload are returned; on failure `payload` is emptied. The stream is
// left open for the caller.
bool snapshot_read_stream(FILE* file, const GBContext* ctx, SlotHeader& header, std::vector<uint8_t>& payload,
                          SnapshotError* why = nullptr);

// The same checks on a file image already in memory (header + payload).
bool snapshot_parse(const GBContext* ctx, const uint8_t* data, size_t size, SlotHeader& header,
                    SnapshotError* why = nullptr);

// Overwrites the context's fields and buffer contents with a payload that
// passed the checks above; no buffer is reallocated. The preview picture is
// not used. Clears the context's `crashed` flag, which no file carries.
void snapshot_apply(GBContext* ctx, const SlotHeader& header, const uint8_t* payload);

// The preview picture: the last 92160 bytes of a payload, 160 x 144 pixels of
// 0xAARRGGBB, little-endian, row-major.
const uint8_t* snapshot_preview_pixels(const std::vector<uint8_t>& payload);

// Writes `size` bytes to "<path>.tmp", flushes and syncs it, then moves an
// existing `path` to "<path>.bak" and the temporary file to `path`. On any
// failure the temporary file is removed and the previous `path` is kept
// (put back from the backup if it had been moved); returns false.
bool snapshot_write_file(const char* path, const uint8_t* data, size_t size);
