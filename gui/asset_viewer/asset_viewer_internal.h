// Shared between the viewer's window and its Audio tab.
#pragma once

#include <cstddef>
#include <string>

// "<side-file folder><name>" (beside a portable executable, or the per-user
// folder); empty when that does not fit.
void asset_export_path(char* out, size_t size, const char* name);
void asset_viewer_draw_audio_tab();
enum class AssetTab { none, tiles, sprites, tilemaps, audio };
// Shows `text` (in the failure colour when `failed`) under the export
// buttons of `tab` until the next report.
void asset_viewer_report(AssetTab tab, const std::string& text, bool failed);
void asset_viewer_show_report(AssetTab tab);
