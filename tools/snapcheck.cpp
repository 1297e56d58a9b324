// Checks save-state files against a ROM the way the player loads them: every
// header and payload check, then the snapshot is applied to a machine running
// that ROM and one frame is run. One line per file; exit status 0 only when
// every file loads.
//
//   snapcheck ROM FILE...
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "core/vexl.h"
#include "core/utf8_file.h"
#include "platform/snapshot/snapshot.h"

namespace {

bool read_file(const char* path, std::vector<uint8_t>& out) {
    FILE* f = utf8_fopen(path, "rb");
    if (!f) return false;
    out.clear();
    uint8_t chunk[65536];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0) out.insert(out.end(), chunk, chunk + got);
    const bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    utf8_command_line(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: snapcheck ROM FILE...\n");
        return 2;
    }
    std::vector<uint8_t> rom;
    if (!read_file(argv[1], rom) || rom.empty()) {
        std::fprintf(stderr, "Cannot read ROM: %s\n", argv[1]);
        return 2;
    }
    GBContext* ctx = gb_context_create(nullptr);
    if (!ctx || !gb_context_load_rom(ctx, rom.data(), rom.size())) {
        std::fprintf(stderr, "Cannot load ROM: %s\n", argv[1]);
        return 2;
    }
    int failed = 0;
    for (int i = 2; i < argc; ++i) {
        FILE* f = utf8_fopen(argv[i], "rb");
        SlotHeader header{};
        std::vector<uint8_t> payload;
        SnapshotError why = SnapshotError::open_failed;
        const bool ok = f && snapshot_read_stream(f, ctx, header, payload, &why);
        if (f) std::fclose(f);
        if (ok) {
            snapshot_apply(ctx, header, payload.data());
            gb_run_frame(ctx);
            gb_reset_frame(ctx);
        }
        std::printf("%s: %s (error %d)\n", argv[i], ok ? "loads" : "REFUSED", int(why));
        failed += ok ? 0 : 1;
    }
    gb_context_destroy(ctx);
    return failed ? 1 : 0;
}
