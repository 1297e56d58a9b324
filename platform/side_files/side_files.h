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

// Reads up to `size` bytes of `path` into `buffer`. False when the file cannot
// be opened or holds fewer than `size` bytes; a short file leaves the bytes it
// had in `buffer`.
bool side_file_read(const char* path, void* buffer, uint64_t size);

// Replaces `path` with exactly `size` bytes of `data` through "<path>.tmp":
// write, flush, fsync, close, rename. On any failure the temporary file is
// removed, the previous file stays as it was, and the result is false.
bool side_file_write_atomic(const char* path, const void* data, uint64_t size);

// The callbacks' whole work: build the path for game `name` in `dir` with
// `extension`, then read or atomically write it.
bool side_file_load(const char* dir, const char* name, const char* extension, void* buffer, uint64_t size);
bool side_file_save(const char* dir, const char* name, const char* extension, const void* data, uint64_t size);
