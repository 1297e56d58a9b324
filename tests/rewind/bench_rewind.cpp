// Measures rewinding on a colourful program whose picture changes in every
// pixel row each frame (eight background palettes of four colours in
// diagonal bands, the whole background scrolled right and down every frame,
// a pulse and the noise channel retuned every frame), or on a ROM image
// given on the command line:
//   - the cost of recording one frame (settle the devices, write the state,
//     difference, compress, store), median and 99th percentile;
//   - the cost of one step back;
//   - memory per minute of play and how far back the player's 64 MiB reach.
//
//   bench_rewind [frames] [rom]
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/rewind/rewind_recorder.h"
#include "tests/core/test_snapshot_fixture.h"

namespace {

using snapshot_test::Assembler;

// The console shows 59.73 frames per second (70224 cycles at 4194304 Hz).
constexpr double FRAMES_PER_SECOND = 4194304.0 / 70224.0;

std::vector<uint8_t> colourful_rom() {
    RomSpec spec;
    spec.cart_type = 0x1B;
    spec.ram_size_code = 0x02;
    spec.title = "COLOURS";
    std::vector<uint8_t> rom = make_rom(spec);
    put_code(rom, 0x0100, {0x00, 0xC3, 0x50, 0x01});
    for (int c = 0; c < 32; ++c) {  // 32 colours, RGB555 little-endian
        const int r = (c * 5 + 3) % 32, g = (c * 11 + 7) % 32, b = (c * 23 + 13) % 32;
        const uint16_t v = uint16_t(r | g << 5 | b << 10);
        rom[0x0200 + 2 * c] = uint8_t(v);
        rom[0x0201 + 2 * c] = uint8_t(v >> 8);
    }
    Assembler a{rom, 0x0150};
    a.emit({0x3E, 0x80, 0xE0, 0x26, 0x3E, 0x77, 0xE0, 0x24, 0x3E, 0xFF, 0xE0, 0x25,  // sound on, all channels
            0x3E, 0x80, 0xE0, 0x16, 0x3E, 0xF0, 0xE0, 0x17, 0x3E, 0x00, 0xE0, 0x18, 0x3E, 0x87, 0xE0, 0x19,
            0x3E, 0xF0, 0xE0, 0x21, 0x3E, 0x55, 0xE0, 0x22, 0x3E, 0x80, 0xE0, 0x23,
            0x3E, 0x80, 0xE0, 0x68,   // BCPS: index 0, auto-increment
            0x21, 0x00, 0x02,         // ld hl,0x0200
            0x06, 0x40});             // ld b,64: eight palettes
    const size_t palette_loop = a.pc;
    a.emit({0x2A, 0xE0, 0x69, 0x05});
    a.jr(0x20, palette_loop);
    a.emit({0x21, 0x00, 0x80});       // tile data and map: l xor h
    const size_t fill = a.pc;
    a.emit({0x7D, 0xAC, 0x22, 0x7C, 0xFE, 0x9C});
    a.jr(0x20, fill);
    a.emit({0x3E, 0x01, 0xE0, 0x4F,   // VBK 1: the map's attributes
            0x21, 0x00, 0x98});
    const size_t attributes = a.pc;
    a.emit({0x7D, 0x84, 0xE6, 0x07, 0x22, 0x7C, 0xFE, 0x9C});  // palette (l + h) & 7
    a.jr(0x20, attributes);
    a.emit({0x3E, 0x00, 0xE0, 0x4F});
    const size_t main_loop = a.pc;
    a.emit({0xF0, 0x44, 0xFE, 0x90});
    a.jr(0x20, main_loop);
    a.emit({0xF0, 0x43, 0x3C, 0xE0, 0x43, 0xE0, 0x18, 0xF0, 0x42, 0xC6, 0x03, 0xE0, 0x42});
    const size_t leave_line = a.pc;
    a.emit({0xF0, 0x44, 0xFE, 0x90});
    a.jr(0x28, leave_line);
    a.jr(0x18, main_loop);
    return rom;
}

double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

// Wall time and this thread's CPU time: on a shared machine the wall time's
// tail is mostly other processes running in between.
struct Clock {
    std::chrono::steady_clock::time_point wall = std::chrono::steady_clock::now();
    timespec cpu = now_cpu();
    static timespec now_cpu() {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return t;
    }
    void add_to(std::vector<double>& wall_ms, std::vector<double>& cpu_ms) const {
        wall_ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wall).count());
        const timespec end = now_cpu();
        cpu_ms.push_back(double(end.tv_sec - cpu.tv_sec) * 1e3 + double(end.tv_nsec - cpu.tv_nsec) / 1e6);
    }
};

void report(const char* what, const std::vector<double>& wall_ms, const std::vector<double>& cpu_ms) {
    std::printf("%s: median %.3f ms, p99 %.3f ms wall; median %.3f ms, p99 %.3f ms CPU (%zu runs)\n", what,
                percentile(wall_ms, 0.5), percentile(wall_ms, 0.99), percentile(cpu_ms, 0.5),
                percentile(cpu_ms, 0.99), wall_ms.size());
}

}  // namespace

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::max(100, std::atoi(argv[1])) : 20000;
    std::vector<uint8_t> rom = colourful_rom();
    if (argc > 2) {
        std::ifstream in(argv[2], std::ios::binary);
        rom.assign(std::istreambuf_iterator<char>(in), {});
    }
    TestMachine machine{rom};
    if (!machine.ctx) return 2;
    for (int i = 0; i < 120; ++i) {  // past the program's set-up
        gb_run_frame(machine.ctx);
        gb_reset_frame(machine.ctx);
    }

    RewindRecorder rewind;  // the player's budget
    std::vector<double> record_ms, record_cpu_ms;
    const int minute = int(60 * FRAMES_PER_SECOND);
    size_t memory_after_minute = 0, deltas_in_minute = 0;
    int full_at = -1;
    for (int i = 0; i < frames; ++i) {
        const Clock clock;
        rewind.record(machine.ctx);
        clock.add_to(record_ms, record_cpu_ms);
        if (i > 0 && i <= minute) deltas_in_minute += rewind.history().last_delta_size();
        if (i == minute) memory_after_minute = rewind.history().memory_used();
        if (full_at < 0 && rewind.history().count() < size_t(i + 1)) full_at = i;
        gb_run_frame(machine.ctx);
        gb_reset_frame(machine.ctx);
    }
    const size_t kept = rewind.history().count();

    std::vector<double> step_ms, step_cpu_ms;
    for (int i = 0; i < 2000 && rewind.history().count() > 0; ++i) {
        const Clock clock;
        rewind.step_back(machine.ctx);
        clock.add_to(step_ms, step_cpu_ms);
    }

    std::printf("state: %zu bytes\n", rewind.history().state_size());
    report("record a frame", record_ms, record_cpu_ms);
    report("step back", step_ms, step_cpu_ms);
    if (frames > minute)
        std::printf("one minute (%d frames): %.2f MiB of differences, %.2f MiB in use, %.0f bytes per frame\n",
                    minute, double(deltas_in_minute) / 1048576.0, double(memory_after_minute) / 1048576.0,
                    double(deltas_in_minute) / minute);
    if (full_at >= 0)
        std::printf("64 MiB hold %zu frames = %.1f s of play (full after %d frames)\n", kept,
                    double(kept) / FRAMES_PER_SECOND, full_at);
    else
        std::printf("64 MiB not full after %d frames (%.1f s); %.2f MiB in use\n", frames,
                    double(frames) / FRAMES_PER_SECOND, double(rewind.history().memory_used()) / 1048576.0);
    return 0;
}
