// Shared between the slot and autosave files: the installed hooks and the
// clocks read through them.
#pragma once

#include <cstdint>

#include "platform/snapshot/snapshot_slots.h"

extern SnapshotHooks g_snapshot_hooks;

uint32_t snapshot_ticks_ms();
int64_t snapshot_wall_clock();
// Why the last failed save failed, for the player: the system's reason, or
// "the file could not be written" when it gave none.
const char* snapshot_save_failure();
