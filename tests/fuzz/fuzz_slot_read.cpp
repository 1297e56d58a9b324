// libFuzzer target for reading snapshot files. Every input is read the way a
// slot file is (a stream with every check) and as an in-memory image; both
// must agree, and nothing may fault. An accepted snapshot is applied to the
// running machine, which then runs a frame: whatever a file that passes the
// checks carries, the machine must not address outside its buffers.
//
// Random bytes almost never get past the ROM and payload hashes, so most
// inputs are edits of a valid file instead. Input layout:
//   byte 0, mode: bit 7 = the rest is a raw file, used as is;
//                 bits 0-1 = where the edits land: 0 anywhere, 1 the header,
//                 2 the context block, 3 the picture unit's scalars and the
//                 sound chip; bit 2 = byte 1 changes the length (signed);
//                 bit 3 = recompute the payload hash after editing.
//   then 4-byte edits: 24-bit little-endian offset, new byte value.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/vexl.h"
#include "platform/snapshot/snapshot.h"

namespace {

void require(bool condition) {
    if (!condition) std::abort();
}

// A 32 KiB MBC5 image with 8 KiB of cartridge RAM whose program writes all
// over memory, so the base snapshot has live state everywhere.
std::vector<uint8_t> fuzz_rom() {
    std::vector<uint8_t> rom(0x8000, 0);
    const uint8_t entry[] = {0x00, 0xC3, 0x50, 0x01};
    std::memcpy(&rom[0x100], entry, sizeof entry);
    std::memcpy(&rom[0x134], "FUZZSLOT", 8);
    rom[0x143] = 0x80;
    rom[0x147] = 0x1B;
    rom[0x149] = 0x02;
    const uint8_t program[] = {
        0x3E, 0x0A, 0xEA, 0x00, 0x00,  // ld a,0x0A; ld (0x0000),a: cartridge RAM on
        0x3E, 0x80, 0xE0, 0x26,        // sound on
        0x3E, 0xF0, 0xE0, 0x17, 0x3E, 0x87, 0xE0, 0x19,  // pulse 2 on
        0x21, 0x00, 0x80,              // ld hl,0x8000
        0x7D, 0xAC, 0x22,              // loop: ld a,l; xor h; ld (hl+),a
        0x7C, 0xB7, 0x20, 0xF9,        // ld a,h; or a; jr nz,loop (runs to 0xFFFF then wraps)
        0x18, 0xFE,                    // jr -2
    };
    std::memcpy(&rom[0x150], program, sizeof program);
    return rom;
}

struct Fixture {
    GBContext* ctx = nullptr;
    std::vector<uint8_t> base;  // a valid snapshot file of ctx
    SlotHeader base_header{};
    // Reused between inputs: fresh 260 KiB buffers every time would spend
    // most of the run in the allocator.
    std::vector<uint8_t> file, payload;

    Fixture() {
        const std::vector<uint8_t> rom = fuzz_rom();
        ctx = gb_context_create(nullptr);
        require(ctx && gb_context_load_rom(ctx, rom.data(), rom.size()));
        for (int i = 0; i < 3; ++i) {
            gb_run_frame(ctx);
            gb_reset_frame(ctx);
        }
        require(snapshot_build(ctx, 0, base));
        require(snapshot_parse(ctx, base.data(), base.size(), base_header));
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

uint32_t edit_offset(const uint8_t* e) { return uint32_t(e[0] | e[1] << 8 | e[2] << 16); }

// Maps an edit's offset into the chosen region of `file`.
size_t place(int region, uint32_t offset, size_t file_size, uint64_t ram_size) {
    const size_t ppu = SNAPSHOT_HEADER_SIZE + SNAPSHOT_ERAM_OFFSET + size_t(ram_size);
    const size_t audio = ppu + SNAPSHOT_PPU_SIZE;
    switch (region) {
    case 1: return offset % SNAPSHOT_HEADER_SIZE;
    case 2: return SNAPSHOT_HEADER_SIZE + offset % SNAPSHOT_CONTEXT_BLOCK_SIZE;
    case 3: {
        const uint32_t o = offset % (162 + 168);  // GBPPU up to its index buffer, then the sound chip
        return o < 162 ? ppu + o : audio + (o - 162);
    }
    default: return offset % file_size;
    }
}

// Reads `bytes` as a stream, the way slot files are read.
bool read_as_stream(const GBContext* ctx, std::vector<uint8_t>& bytes, SlotHeader& header,
                    std::vector<uint8_t>& payload, SnapshotError& why) {
    FILE* f = bytes.empty() ? std::fopen("/dev/null", "rb") : fmemopen(bytes.data(), bytes.size(), "rb");
    require(f != nullptr);
    const bool ok = snapshot_read_stream(f, ctx, header, payload, &why);
    std::fclose(f);
    return ok;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    Fixture& fx = fixture();
    GBContext* ctx = fx.ctx;
    const uint8_t mode = data[0];
    std::vector<uint8_t>& file = fx.file;
    std::vector<uint8_t>& payload = fx.payload;
    if (mode & 0x80) {
        file.assign(data + 1, data + size);
    } else {
        file = fx.base;
        size_t at = 1;
        if ((mode & 0x04) && at < size) {
            const long length = long(file.size()) + int8_t(data[at++]);
            file.resize(size_t(length < 0 ? 0 : length), 0xA5);
        }
        for (; at + 4 <= size && !file.empty(); at += 4)
            file[place(mode & 3, edit_offset(data + at), file.size(), ctx->eram_size) % file.size()] = data[at + 3];
        if ((mode & 0x08) && file.size() >= SNAPSHOT_HEADER_SIZE) {
            const uint32_t h = snapshot_fnv1a(file.data() + SNAPSHOT_HEADER_SIZE, file.size() - SNAPSHOT_HEADER_SIZE);
            for (int i = 0; i < 4; ++i) file[36 + i] = uint8_t(h >> (8 * i));
        }
    }

    SlotHeader from_stream{}, from_memory{};
    SnapshotError stream_why = SnapshotError::none, memory_why = SnapshotError::none;
    const bool stream_ok = read_as_stream(ctx, file, from_stream, payload, stream_why);
    const bool memory_ok = snapshot_parse(ctx, file.data(), file.size(), from_memory, &memory_why);
    require(stream_ok == memory_ok);
    require(stream_why == memory_why);
    if (!stream_ok) {
        require(payload.empty());
        return 0;
    }
    require(std::memcmp(&from_stream, &from_memory, sizeof from_stream) == 0);
    require(payload.size() == from_stream.payload_size);
    require(from_stream.ram_size == ctx->eram_size);

    // Apply in place and run: the buffers stay where they are.
    uint8_t* const wram = ctx->wram;
    GBPPU* const ppu = ctx->ppu;
    snapshot_apply(ctx, from_stream, payload.data());
    require(ctx->wram == wram && ctx->ppu == ppu);
    gb_run_frame(ctx);
    gb_reset_frame(ctx);

    // Back to the base state for the next input.
    snapshot_apply(ctx, fx.base_header, fx.base.data() + SNAPSHOT_HEADER_SIZE);
    return 0;
}
