// Snapshot files on disk: reading one with every check, and replacing one
// atomically through "<name>.tmp" with the previous version kept as
// "<name>.bak".
#include "platform/snapshot/snapshot.h"
#include "core/utf8_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/vexl.h"

namespace {

void note(SnapshotError* why, SnapshotError error) {
    if (why) *why = error;
}

bool refuse(SnapshotError* why, SnapshotError error) {
    note(why, error);
    return false;
}

bool fail(SnapshotError* why, SnapshotError error, std::vector<uint8_t>& payload) {
    note(why, error);
    payload.clear();
    return false;
}

bool exists(const char* path) {
    struct stat st;
    return utf8_stat(path, &st) == 0;
}

// The temporary file, written whole and on disk before anything is renamed:
// a crash at any later point leaves either the old or the new file complete.
bool write_whole(const char* path, const uint8_t* data, size_t size) {
    FILE* f = utf8_fopen(path, "wb");
    if (!f) return false;
    bool ok = std::fwrite(data, 1, size, f) == size;
    ok = std::fflush(f) == 0 && ok;
    ok = utf8_fsync(f) == 0 && ok;
    ok = std::fclose(f) == 0 && ok;
    return ok;
}

}  // namespace

bool snapshot_read_stream(FILE* file, const GBContext* ctx, SlotHeader& header, std::vector<uint8_t>& payload,
                          SnapshotError* why) {
    note(why, SnapshotError::none);
    if (!file) return fail(why, SnapshotError::open_failed, payload);
    if (!snapshot_context_usable(ctx)) return fail(why, SnapshotError::not_usable, payload);
    uint8_t raw[SNAPSHOT_HEADER_SIZE];
    if (std::fread(raw, 1, sizeof raw, file) != sizeof raw) return fail(why, SnapshotError::short_header, payload);
    header = snapshot_decode_header(raw);
    // The payload size is trusted only after it matched the machine's sizes,
    // so a hostile header cannot make this allocate more than one snapshot.
    if (SnapshotError e = snapshot_check_header(ctx, header); e != SnapshotError::none)
        return fail(why, e, payload);
    payload.resize(header.payload_size);
    if (std::fread(payload.data(), 1, payload.size(), file) != payload.size())
        return fail(why, std::ferror(file) ? SnapshotError::read_error : SnapshotError::short_payload, payload);
    uint8_t extra;
    if (std::fread(&extra, 1, 1, file) != 0) return fail(why, SnapshotError::trailing_bytes, payload);
    if (std::ferror(file)) return fail(why, SnapshotError::read_error, payload);
    if (SnapshotError e = snapshot_check_payload(ctx, header, payload.data(), payload.size());
        e != SnapshotError::none)
        return fail(why, e, payload);
    return true;
}

bool snapshot_parse(const GBContext* ctx, const uint8_t* data, size_t size, SlotHeader& header, SnapshotError* why) {
    note(why, SnapshotError::none);
    if (!snapshot_context_usable(ctx)) return refuse(why, SnapshotError::not_usable);
    if (!data || size < SNAPSHOT_HEADER_SIZE) return refuse(why, SnapshotError::short_header);
    header = snapshot_decode_header(data);
    if (SnapshotError e = snapshot_check_header(ctx, header); e != SnapshotError::none) return refuse(why, e);
    const size_t rest = size - SNAPSHOT_HEADER_SIZE;
    if (rest < header.payload_size) return refuse(why, SnapshotError::short_payload);
    if (rest > header.payload_size) return refuse(why, SnapshotError::trailing_bytes);
    const SnapshotError e = snapshot_check_payload(ctx, header, data + SNAPSHOT_HEADER_SIZE, rest);
    return e == SnapshotError::none || refuse(why, e);
}

// Returns false with errno kept as the failing step left it.
static bool give_up(const std::string& temp) {
    const int error = errno;
    utf8_remove(temp.c_str());
    errno = error;
    return false;
}

bool snapshot_write_file(const char* path, const uint8_t* data, size_t size) {
    if (!path || !path[0] || (!data && size)) return false;
    const std::string temp = std::string(path) + ".tmp";
    const std::string backup = std::string(path) + ".bak";
    if (!write_whole(temp.c_str(), data, size)) return give_up(temp);
    if (exists(path)) {
        utf8_remove(backup.c_str());
        if (utf8_rename(path, backup.c_str()) != 0) return give_up(temp);
        if (utf8_rename(temp.c_str(), path) != 0) {
            const int error = errno;
            utf8_rename(backup.c_str(), path);
            errno = error;
            return give_up(temp);
        }
    } else if (utf8_rename(temp.c_str(), path) != 0) {
        return give_up(temp);
    }
    // The directory is not synced after the renames: on a power cut they may
    // be undone, which loses at most the newest save, never the previous one
    // (the temporary file itself is on disk before any rename), and the
    // directory sync would triple the time of a save.
    return true;
}
