// Times a save and a load of the whole machine through a slot file, as the
// player does them: build, hash, write, sync and rename; read, check and
// apply. Prints the median and 90th percentile of many runs in milliseconds,
// with the in-memory parts on their own.
//
//   bench_snapshot [runs] [directory]
//
// The machine runs a 1 MiB cartridge image (MBC5, 8 KiB battery RAM) that
// only spins, so the ROM hash costs what it costs for the real game.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/vexl.h"
#include "core/utf8_file.h"
#include "platform/snapshot/snapshot.h"
#include "platform/snapshot/snapshot_slots.h"

namespace {

std::string g_dir;

bool side_file(char* out, size_t size, const char* name) {
    const int n = std::snprintf(out, size, "%s%s", g_dir.c_str(), name);
    return n > 0 && size_t(n) < size;
}

std::vector<uint8_t> spinning_rom() {
    std::vector<uint8_t> rom(1 << 20, 0);
    for (size_t i = 0; i < rom.size(); ++i) rom[i] = uint8_t(i * 2654435761u >> 24);  // not all zero
    const uint8_t entry[] = {0x00, 0xC3, 0x50, 0x01};
    std::memcpy(&rom[0x100], entry, sizeof entry);
    std::memcpy(&rom[0x134], "BENCHMARK\0\0\0\0\0\0", 15);
    rom[0x143] = 0x80;
    rom[0x147] = 0x1B;  // MBC5 + RAM + battery
    rom[0x148] = 0x05;  // 1 MiB
    rom[0x149] = 0x02;  // 8 KiB
    rom[0x150] = 0x18;  // jr -2
    rom[0x151] = 0xFE;
    return rom;
}

struct Stats {
    double median, p90;
};

template <typename F>
Stats time_runs(int runs, F&& run) {
    std::vector<double> ms;
    ms.reserve(size_t(runs));
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        if (!run()) {
            std::fprintf(stderr, "run %d failed\n", i);
            std::exit(1);
        }
        ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms[ms.size() * 9 / 10]};
}

void print(const char* what, Stats s) { std::printf("%-44s median %7.3f ms   p90 %7.3f ms\n", what, s.median, s.p90); }

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 200;
    if (argc > 2) {
        g_dir = argv[2];
        if (!g_dir.empty() && g_dir.back() != '/') g_dir += '/';
    } else {
        char pattern[] = "/tmp/bench-snapshot-XXXXXX";
        if (!mkdtemp(pattern)) return 1;
        g_dir = std::string(pattern) + "/";
    }

    const std::vector<uint8_t> rom = spinning_rom();
    GBContext* ctx = gb_context_create(nullptr);
    if (!ctx || !gb_context_load_rom(ctx, rom.data(), rom.size())) return 1;
    for (int i = 0; i < 60; ++i) {
        gb_run_frame(ctx);
        gb_reset_frame(ctx);
    }

    SnapshotHooks hooks{};
    hooks.side_file_path = side_file;
    gb_slots_set_hooks(&hooks);
    gb_slots_select(1);
    std::fclose(stderr);  // one status line per save and load

    std::vector<uint8_t> file;
    snapshot_build(ctx, 0, file);
    std::printf("snapshot file: %zu bytes, ROM %zu bytes, cartridge RAM %llu bytes, %d runs, in %s\n", file.size(),
                rom.size(), static_cast<unsigned long long>(ctx->eram_size), runs, g_dir.c_str());

    print("save (build, hash, write, fsync, rename)", time_runs(runs, [&] { return slot_save_state_impl(ctx); }));
    print("load (read, check, apply)", time_runs(runs, [&] { return slot_load_state_impl(ctx); }));
    print("  build and hash in memory", time_runs(runs, [&] { return snapshot_build(ctx, 0, file); }));
    SlotHeader header;
    print("  check and apply in memory", time_runs(runs, [&] {
              if (!snapshot_parse(ctx, file.data(), file.size(), header)) return false;
              snapshot_apply(ctx, header, file.data() + SNAPSHOT_HEADER_SIZE);
              return true;
          }));
    print("  ROM hash alone", time_runs(runs, [&] { return snapshot_fnv1a(ctx->rom, ctx->rom_size) != 1; }));

    char path[512];
    for (const char* suffix : {"", ".bak", ".tmp"}) {
        if (slot_path(1, path, sizeof path)) utf8_remove((std::string(path) + suffix).c_str());
    }
    if (argc <= 2) rmdir(g_dir.c_str());
    gb_context_destroy(ctx);
    return 0;
}
