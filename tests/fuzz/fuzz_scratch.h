// Helpers the file-reading fuzz targets share: a scratch file holding the
// input, so the code under test reads it through the same stdio calls the
// player uses, and the abort that marks a broken promise.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

inline void require(bool condition) {
    if (!condition) std::abort();
}

// "<tmp>/quarnel-fuzz-<pid>-<name>", one per process so parallel jobs do not
// share it. TMPDIR is honoured.
inline std::string fuzz_scratch_path(const char* name) {
    const char* dir = std::getenv("TMPDIR");
    return std::string(dir && *dir ? dir : "/tmp") + "/quarnel-fuzz-" + std::to_string(getpid()) + "-" + name;
}

// Writes `size` bytes to the scratch file `name` and returns its path.
inline std::string fuzz_scratch_file(const char* name, const uint8_t* data, size_t size) {
    const std::string path = fuzz_scratch_path(name);
    FILE* f = std::fopen(path.c_str(), "wb");
    require(f != nullptr);
    require(size == 0 || std::fwrite(data, 1, size, f) == size);
    require(std::fclose(f) == 0);
    return path;
}
