// Side-file paths, reading, and atomic replacement by rename.
#include "platform/side_files/side_files.h"
#include "core/utf8_file.h"

#ifndef _WIN32
#include <fcntl.h>
#include <unistd.h>
#endif

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

bool side_file_path(char* out, const char* dir, const char* name, const char* extension) {
    if (!out) return false;
    out[0] = '\0';
    if (!name || !extension) return false;
    const char* base = name;
    // Only the part after the last '/' or '\\' is kept, so "../x/GAME" gives "GAME", and a name
    // that ends in a separator gives an empty base.
    for (const char* p = name; *p; ++p)
        if (*p == '/' || *p == '\\') base = p + 1;
    const int n = (dir && dir[0]) ? std::snprintf(out, SIDE_FILE_PATH_SIZE, "%s%s%s", dir, base, extension)
                                  : std::snprintf(out, SIDE_FILE_PATH_SIZE, "%s%s", base, extension);
    // snprintf returns the length it wanted, so any n of SIDE_FILE_PATH_SIZE or more means the
    // path was cut. It is rejected rather than used.
    if (n < 0 || size_t(n) >= SIDE_FILE_PATH_SIZE) {
        out[0] = '\0';
        return false;
    }
    return true;
}

void side_file_game_name(const char* title, char* out, size_t size) {
    if (!out || !size) return;
    // The copy is cut to `size` by snprintf before trimming; a null title gives "".
    std::snprintf(out, size, "%s", title ? title : "");
    size_t len = std::strlen(out);
    while (len > 0 && out[len - 1] == ' ') --len;
    // When len reaches 0 the title was blanks alone, and the copy is left untouched.
    if (len > 0) out[len] = '\0';
}

static bool exists(const char* path) {
    struct stat st;
    return utf8_stat(path, &st) == 0;
}

bool side_file_adopt_padded(const char* padded, const char* trimmed) {
    if (!padded || !trimmed || std::strcmp(padded, trimmed) == 0) return false;
    // An existing trimmed file is never overwritten, and nothing happens when the padded file is
    // absent.
    return !exists(trimmed) && exists(padded) && utf8_rename(padded, trimmed) == 0;
}

BatteryRead side_file_read_battery(const char* path, void* buffer, uint64_t size) {
    BatteryRead read;
    struct stat st;
    // A file that cannot be stat'ed reads as missing with file_size 0, and `buffer` is not
    // touched.
    if (!path || !path[0] || utf8_stat(path, &st) != 0) return read;
    read.file_size = uint64_t(st.st_size);
    if (read.file_size == size) {
        read.result = side_file_read(path, buffer, size) ? BatteryFile::loaded : BatteryFile::unreadable;
        // errno from the failed read is kept for the caller's message.
        read.error = read.result == BatteryFile::loaded ? 0 : errno;
        return read;
    }
    read.result = BatteryFile::wrong_size;
    char kept[sizeof read.kept_as];
    // Candidate names are ".wrong-size", then ".wrong-size-2" up to ".wrong-size-99"; a taken name
    // is skipped, and a name that no longer fits or a failed rename ends the search.
    for (int n = 1; n < 100; ++n) {
        const int len = n == 1 ? std::snprintf(kept, sizeof kept, "%s.wrong-size", path)
                               : std::snprintf(kept, sizeof kept, "%s.wrong-size-%d", path, n);
        if (len < 0 || size_t(len) >= sizeof kept) break;
        if (exists(kept)) continue;
        if (utf8_rename(path, kept) != 0) break;
        std::memcpy(read.kept_as, kept, sizeof kept);
        // What fits is what the game gets; the rest of the buffer stays as it was.
        if (FILE* file = utf8_fopen(kept, "rb")) {
            // The result stays wrong_size even after this partial read; a file shorter than `size`
            // fills only its own length.
            if (size) (void)std::fread(buffer, 1, size_t(size), file);
            std::fclose(file);
        }
        return read;
    }
    // When every name was taken errno may still be 0, so EEXIST stands in as the reason.
    read.error = errno ? errno : EEXIST;
    return read;
}

bool side_file_read(const char* path, void* buffer, uint64_t size) {
    // A null buffer is refused only when bytes are wanted; with size 0, any file that opens
    // succeeds.
    if (!path || !path[0] || (!buffer && size)) return false;
    FILE* file = utf8_fopen(path, "rb");
    if (!file) return false;
    const size_t got = size ? std::fread(buffer, 1, size_t(size), file) : 0;
    std::fclose(file);
    return got == size;
}

// Makes the rename itself durable. Best effort: the data is already safe in
// either the old or the new file.
static void sync_parent_directory(const char* path) {
#ifdef _WIN32
    (void)path;  // Windows has no directory handle to sync: the rename is written through
#else
    char dir[SIDE_FILE_PATH_SIZE];
    const char* slash = std::strrchr(path, '/');
    if (!slash) {
        std::strcpy(dir, ".");
    } else {
        size_t len = size_t(slash - path);
        // "/a.sav" has its slash at 0, so the parent becomes "/" rather than "".
        if (len == 0) len = 1;  // the root directory
        if (len >= sizeof dir) return;
        std::memcpy(dir, path, len);
        dir[len] = '\0';
    }
    // Opening the directory itself and fsyncing it writes the renamed entry to disk. Any failure
    // here is ignored.
    const int fd = open(dir, O_RDONLY | O_DIRECTORY);
    if (fd < 0) return;
    fsync(fd);
    close(fd);
#endif
}

bool side_file_write_atomic(const char* path, const void* data, uint64_t size) {
    if (!path || !path[0] || (!data && size)) return false;
    // The eight extra bytes hold ".tmp" and its terminator beyond the longest path that fits.
    char temp[SIDE_FILE_PATH_SIZE + 8];
    const int n = std::snprintf(temp, sizeof temp, "%s.tmp", path);
    if (n < 0 || size_t(n) >= sizeof temp) return false;

    // Nothing was created when this fails, so there is nothing to remove.
    FILE* file = utf8_fopen(temp, "wb");
    if (!file) return false;
    bool ok = size == 0 || std::fwrite(data, 1, size_t(size), file) == size;
    // fflush and fclose run even after an earlier failure, so the file is always closed. fsync and
    // rename run only while every step so far has worked.
    ok = std::fflush(file) == 0 && ok;
    ok = ok && utf8_fsync(file) == 0;
    ok = std::fclose(file) == 0 && ok;
    ok = ok && utf8_rename(temp, path) == 0;
    if (!ok) {
        // errno is saved around utf8_remove so the caller sees why the write failed, not why the
        // removal did.
        const int error = errno;
        utf8_remove(temp);
        errno = error;
        return false;
    }
    // The directory is synced only after a successful rename.
    sync_parent_directory(path);
    return true;
}

bool side_file_load(const char* dir, const char* name, const char* extension, void* buffer, uint64_t size) {
    char path[SIDE_FILE_PATH_SIZE];
    // A path that does not fit fails before any file is opened.
    return side_file_path(path, dir, name, extension) && side_file_read(path, buffer, size);
}

bool side_file_save(const char* dir, const char* name, const char* extension, const void* data, uint64_t size) {
    char path[SIDE_FILE_PATH_SIZE];
    // Same path rule as side_file_load, so a file saved here is the one side_file_load reads back.
    return side_file_path(path, dir, name, extension) && side_file_write_atomic(path, data, size);
}
