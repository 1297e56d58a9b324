// The held hotkeys and screenshots, with the rewind history they drive:
//   Rewind (held, F3 by default) steps back one recorded frame per presented
//   frame, silently;
//   Fast-forward (held, F4) runs at the highest game speed the menu offers;
//   Screenshot (F12) writes the game picture as a numbered PNG with the saves.
// Main thread only.
#pragma once

#include <SDL.h>

#include "platform/rewind/rewind_history.h"

struct GBContext;

// The top of the menu's game speed range, which held fast-forward runs at.
constexpr int FAST_FORWARD_PERCENT = 500;

// The key of HOTKEY_REWIND or HOTKEY_FAST_FORWARD went down or up.
void platform_hold_hotkey(int hotkey, bool down);
// Writes the machine's current picture and logs the path (or the failure).
void platform_save_screenshot(GBContext* ctx);
// Rewinding right now (the key is held and rewinding is switched on).
bool platform_rewinding();
// The fast-forward key is held.
bool platform_fast_forwarding();
// The recorded past, for inspection.
const RewindHistory& platform_rewind_history();
