// The "Asset Viewer" window (Tools > Asset Viewer): tiles, sprites, tile maps,
// palettes and the sound, decoded from the running machine every frame it is
// shown, with BMP exports and the WAV recording beside the executable.
#pragma once

struct GBContext;
struct SDL_Renderer;

// Remembers the renderer the viewer's textures are made with.
void asset_viewer_init(SDL_Renderer* renderer);
// Draws the window when it is visible and `ctx` is not null.
void asset_viewer_draw(GBContext* ctx);
void asset_viewer_set_visible(bool visible);
bool asset_viewer_is_visible();
// Destroys the textures and finishes an open recording.
void asset_viewer_shutdown();
