// Shared between the viewer's window and its Audio tab.
#pragma once

#include <cstddef>

// "<side-file folder><name>" (beside a portable executable, or the per-user
// folder); empty when that does not fit.
void asset_export_path(char* out, size_t size, const char* name);
void asset_viewer_draw_audio_tab();
