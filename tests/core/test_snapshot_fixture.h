// Shared by the snapshot tests: a small colour program that keeps changing
// its picture and its sound, a scratch directory for slot files, the hooks
// that point the slot code at it, and helpers to run frames and take a whole
// image of the machine.
#pragma once

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/frame_image.h"
#include "core/vexl.h"
#include "platform/snapshot/snapshot.h"
#include "platform/snapshot/snapshot_slots.h"
#include "tests/support/test_machine.h"

namespace snapshot_test {

// Emits code at a position and resolves relative jumps backwards.
struct Assembler {
    std::vector<uint8_t>& rom;
    size_t pc;
    void emit(std::initializer_list<uint8_t> bytes) {
        for (uint8_t b : bytes) rom.at(pc++) = b;
    }
    void jr(uint8_t opcode, size_t target) {
        const int offset = int(target) - int(pc + 2);
        emit({opcode, uint8_t(int8_t(offset))});
    }
};

// Turns on a pulse and the noise channel, loads a palette, fills tile data
// and the map with a pattern, then every frame at line 144 scrolls the
// background (right by 1, down by 3) and retunes the pulse channel, so each
// frame has its own picture and its own sound.
inline std::vector<uint8_t> program_rom(uint8_t cart_type = 0x1B, uint8_t ram_size_code = 0x02,
                                        const char* title = "SNAPTEST") {
    RomSpec spec;
    spec.cart_type = cart_type;
    spec.ram_size_code = ram_size_code;
    spec.title = title;
    std::vector<uint8_t> rom = make_rom(spec);
    put_code(rom, 0x0100, {0x00, 0xC3, 0x50, 0x01});
    put_code(rom, 0x0200, {0xFF, 0x7F, 0x1F, 0x00, 0xE0, 0x03, 0x00, 0x7C});  // white, red, green, blue
    Assembler a{rom, 0x0150};
    a.emit({0x3E, 0x80, 0xE0, 0x26,    // NR52: sound on
            0x3E, 0x77, 0xE0, 0x24,    // NR50: full volume both sides
            0x3E, 0xFF, 0xE0, 0x25,    // NR51: every channel both sides
            0x3E, 0x80, 0xE0, 0x16,    // NR21: 50 % duty
            0x3E, 0xF0, 0xE0, 0x17,    // NR22: volume 15, no envelope
            0x3E, 0x00, 0xE0, 0x18,    // NR23
            0x3E, 0x87, 0xE0, 0x19,    // NR24: trigger
            0x3E, 0xF0, 0xE0, 0x21,    // NR42
            0x3E, 0x55, 0xE0, 0x22,    // NR43
            0x3E, 0x80, 0xE0, 0x23,    // NR44: trigger noise
            0x3E, 0x80, 0xE0, 0x68,    // BCPS: index 0, auto-increment
            0x21, 0x00, 0x02,          // ld hl,0x0200
            0x06, 0x08});              // ld b,8
    const size_t palette_loop = a.pc;
    a.emit({0x2A, 0xE0, 0x69, 0x05});  // ld a,(hl+); ldh (BCPD),a; dec b
    a.jr(0x20, palette_loop);
    a.emit({0x21, 0x00, 0x80});        // ld hl,0x8000
    const size_t fill = a.pc;
    a.emit({0x7D, 0xAC, 0x22, 0x7C, 0xFE, 0x9C});  // ld a,l; xor h; ld (hl+),a; ld a,h; cp 0x9C
    a.jr(0x20, fill);
    const size_t main_loop = a.pc;
    a.emit({0xF0, 0x44, 0xFE, 0x90});  // ldh a,(LY); cp 144
    a.jr(0x20, main_loop);
    a.emit({0xF0, 0x43, 0x3C, 0xE0, 0x43, 0xE0, 0x18,   // SCX += 1, NR23 = SCX
            0xF0, 0x42, 0xC6, 0x03, 0xE0, 0x42});       // SCY += 3
    const size_t leave_line = a.pc;
    a.emit({0xF0, 0x44, 0xFE, 0x90});
    a.jr(0x28, leave_line);
    a.jr(0x18, main_loop);
    return rom;
}

inline std::vector<int16_t> g_samples;

inline void collect_sample(GBContext*, int16_t left, int16_t right) {
    g_samples.push_back(left);
    g_samples.push_back(right);
}

inline GBPlatformCallbacks sample_callbacks() {
    GBPlatformCallbacks callbacks{};
    callbacks.audio_sample = collect_sample;
    return callbacks;
}

// Runs `frames` frames; returns each frame's picture hash.
inline std::vector<uint32_t> run_frames(GBContext* ctx, int frames) {
    std::vector<uint32_t> hashes;
    for (int i = 0; i < frames; ++i) {
        gb_run_frame(ctx);
        hashes.push_back(gb_frame_hash(gb_get_framebuffer(ctx)));
        gb_reset_frame(ctx);
    }
    return hashes;
}

// Everything a snapshot carries, as bytes, with a fixed time: two equal
// images mean two machines in the same state.
inline std::vector<uint8_t> machine_image(const GBContext* ctx) {
    std::vector<uint8_t> file;
    EXPECT_TRUE(snapshot_build(ctx, 0, file));
    return file;
}

inline std::string g_slot_dir;

inline bool side_file_in_scratch(char* out, size_t size, const char* name) {
    const int n = std::snprintf(out, size, "%s%s", g_slot_dir.c_str(), name);
    return n > 0 && size_t(n) < size;
}

inline void remove_tree(const std::string& path) {
    if (DIR* dir = opendir(path.c_str())) {
        while (dirent* e = readdir(dir)) {
            const std::string name = e->d_name;
            if (name == "." || name == "..") continue;
            const std::string child = path + "/" + name;
            struct stat st;
            if (lstat(child.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
                remove_tree(child);
            else
                unlink(child.c_str());
        }
        closedir(dir);
    }
    rmdir(path.c_str());
}

inline bool file_exists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

inline std::vector<uint8_t> read_file(const std::string& path) {
    std::vector<uint8_t> bytes;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        uint8_t buffer[65536];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
        std::fclose(f);
    }
    return bytes;
}

inline void write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), f), bytes.size());
    std::fclose(f);
}

// A machine running the program, a scratch slot directory and the slot
// module in its start-up state pointed at that directory.
class SnapshotTest : public ::testing::Test {
protected:
    GBPlatformCallbacks callbacks = sample_callbacks();
    std::vector<uint8_t> rom = program_rom();
    TestMachine machine{rom, &callbacks};
    std::string dir;

    void SetUp() override {
        char pattern[] = "/tmp/snapshot-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = std::string(pattern) + "/";
        g_slot_dir = dir;
        SnapshotHooks hooks{};
        hooks.side_file_path = side_file_in_scratch;
        gb_slots_set_hooks(&hooks);
        gb_slots_reset();
        gb_slots_bind_context(machine.ctx);
        g_samples.clear();
    }

    void TearDown() override {
        gb_slots_set_hooks(nullptr);
        gb_slots_bind_context(nullptr);
        gb_slots_reset();
        remove_tree(dir.substr(0, dir.size() - 1));
    }

    std::string path(const char* name) const { return dir + name; }

    std::string slot_file(int slot) const {
        char name[64];
        EXPECT_TRUE(slot_file_name(slot, name, sizeof name));
        return dir + name;
    }
};

}  // namespace snapshot_test
