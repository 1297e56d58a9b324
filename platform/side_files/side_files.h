// Battery RAM (".sav") and clock (".rtc") side files: the path rule and the
// file input and output behind the core's four persistence callbacks. Saving
// never truncates the previous file in place: the data is written whole to
// "<path>.tmp" in the same directory, flushed to the disk, and renamed over
// the old file, so a crash, a full disk or a power cut mid-write leaves the
// last good save. Main thread only.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr size_t SIDE_FILE_PATH_SIZE = 512;
constexpr char SIDE_FILE_RAM_EXTENSION[] = ".sav";
constexpr char SIDE_FILE_CLOCK_EXTENSION[] = ".rtc";

// "<dir><name><extension>" into `out` (SIDE_FILE_PATH_SIZE bytes), where
// `dir` is the side-file directory ending in a separator, or null/empty for
// the working directory, and everything of `name` up to and including its
// last '/' or '\\' is dropped so a cartridge title cannot leave the directory.
// False (and an empty `out`) when the path does not fit: a cut path would
// name another file.
bool side_file_path(char* out, const char* dir, const char* name, const char* extension);

// The name a game's side files take: its cartridge title without the blanks
// that pad it to its field ("MICROCITY    " gives "MICROCITY"); a title of
// blanks alone is kept as it is.
void side_file_game_name(const char* title, char* out, size_t size);

// A side file named before titles were trimmed: `padded` is renamed to
// `trimmed` when only the former exists. True when it was renamed.
bool side_file_adopt_padded(const char* padded, const char* trimmed);

// What reading a battery file found.
enum class BatteryFile { missing, loaded, wrong_size, unreadable };
struct BatteryRead {
    BatteryFile result = BatteryFile::missing;
    uint64_t file_size = 0;
    // The name a wrong-sized file was kept under; "" when it could not be
    // set aside (`error` says why) or the size was right.
    char kept_as[SIDE_FILE_PATH_SIZE + 16] = "";
    int error = 0;
};
// Reads the battery file `path` of exactly `size` bytes into `buffer`. A file
// of another size is never cut or padded: it is renamed to
// "<path>.wrong-size" (or "<path>.wrong-size-2", ... when that is taken), and
// what of it fits is read into `buffer` from there; the next save writes a
// new file of the right size beside it.
BatteryRead side_file_read_battery(const char* path, void* buffer, uint64_t size);

// Reads up to `size` bytes of `path` into `buffer`. False when the file cannot
// be opened or holds fewer than `size` bytes; a short file leaves the bytes it
// had in `buffer`.
bool side_file_read(const char* path, void* buffer, uint64_t size);

// Replaces `path` with exactly `size` bytes of `data` through "<path>.tmp":
// write, flush, fsync, close, rename. On any failure the temporary file is
// removed, the previous file stays as it was, the result is false and errno
// holds the reason of the step that failed.
bool side_file_write_atomic(const char* path, const void* data, uint64_t size);

// The callbacks' whole work: build the path for game `name` in `dir` with
// `extension`, then read or atomically write it.
bool side_file_load(const char* dir, const char* name, const char* extension, void* buffer, uint64_t size);
bool side_file_save(const char* dir, const char* name, const char* extension, const void* data, uint64_t size);
