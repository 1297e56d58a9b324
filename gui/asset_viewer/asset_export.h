// What the asset viewer says on screen after writing a file: the file's
// path on success, the path and the system's reason on failure. Plain code.
#pragma once

#include <string>

// "Saved PATH", or "Could not write PATH: REASON" with the reason for
// `error`, an errno value (0 when the system gave none).
std::string asset_export_result(const char* path, bool written, int error);
