// Hotkeys beyond the basic set, with the rewind history they drive:
//   F3  (held) rewinds, one recorded frame per presented frame, silently;
//   F4  (held) runs at the highest game speed the menu offers;
//   F12 writes the game picture as a numbered PNG beside the executable.
// None of them is a default game binding or one of Escape, F1, F2, F5, F7
// and F11. Main thread only.
#pragma once

#include <SDL.h>

#include "platform/rewind/rewind_history.h"

struct GBContext;

constexpr SDL_Scancode HOTKEY_REWIND = SDL_SCANCODE_F3;
constexpr SDL_Scancode HOTKEY_FAST_FORWARD = SDL_SCANCODE_F4;
constexpr SDL_Scancode HOTKEY_SCREENSHOT = SDL_SCANCODE_F12;
// The top of the menu's game speed range, which held fast-forward runs at.
constexpr int FAST_FORWARD_PERCENT = 500;

// A key went down (not a repeat) or up in the event loop.
void platform_extra_hotkey(SDL_Scancode key, bool down, GBContext* ctx);
// Writes the machine's current picture and logs the path (or the failure).
void platform_save_screenshot(GBContext* ctx);
// Rewinding right now (the key is held and rewinding is switched on).
bool platform_rewinding();
// The fast-forward key is held.
bool platform_fast_forwarding();
// The recorded past, for inspection.
const RewindHistory& platform_rewind_history();
