/*
 * Builds the one-line status text the viewer shows after an export, using strerror for the
 * system's reason.
 */
#include "gui/asset_viewer/asset_export.h"

#include <cstring>

std::string asset_export_result(const char* path, bool written, int error) {
    if (written) return std::string("Saved ") + path;
    return std::string("Could not write ") + path + ": " +
           (error ? std::strerror(error) : "the file could not be written");
}
