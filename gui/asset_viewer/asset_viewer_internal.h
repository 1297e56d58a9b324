// Shared between the viewer's window and its Audio tab.
#pragma once

#include <cstddef>

// "<directory of the executable><name>", or the bare name when SDL reports
// no directory.
void asset_export_path(char* out, size_t size, const char* name);
void asset_viewer_draw_audio_tab();
