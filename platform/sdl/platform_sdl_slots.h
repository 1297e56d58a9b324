// The SDL side of the save-state slots: the hooks the SDL-free slot module
// (platform/snapshot/snapshot_slots.h) runs through, and one preview texture per slot
// (1..16) that the GUI draws.
//
// platform_slots_start(ctx) runs once the context has its platform
// callbacks; platform_slots_stop() runs at shutdown while the renderer still
// exists. In between, the slot module calls back here to create, replace and
// destroy the textures whenever a slot's preview entry is rebuilt.
#pragma once

#include <cstdint>

struct GBContext;
struct SDL_Texture;
struct SnapshotHooks;

// Installs the hooks (side-file directory, extra-item guard and reset, audio
// ring flush, preview textures, SDL's millisecond tick) and binds `ctx` as
// the machine previews are checked against.
void platform_slots_start(GBContext* ctx);
// Destroys every preview texture, empties the preview entries, unbinds the
// context and removes the hooks.
void platform_slots_stop();
// The hooks platform_slots_start installs, for a caller that wants to run the
// same slots with one entry replaced (tests swap the tick source).
void platform_slots_hooks(SnapshotHooks* out);

// The preview texture of slot 1..16 (160 x 144 ARGB8888), null when the slot
// has no valid snapshot, no renderer exists or the upload failed. Rebuilds the
// slot's entry first when a save happened since it was built.
SDL_Texture* gb_slots_preview(int slot);
// The same for the autosave at rank 1..5, 1 being the newest.
SDL_Texture* gb_autosaves_preview(int rank);

// The selected slot, as F5 and F7 do; kept for callers outside the GUI.
bool gb_platform_save_state(GBContext* ctx);
bool gb_platform_load_state(GBContext* ctx);
