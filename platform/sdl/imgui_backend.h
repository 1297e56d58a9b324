// The GUI library's two SDL2 backends (platform and SDL_Renderer) behind one
// small interface, so that the rest of the front end compiles unchanged
// against Debian's ImGui 1.86 and a 1.92 source tree.
#pragma once

#include <SDL.h>

// Checks the library's version and layout, creates the context, enables
// keyboard and gamepad navigation and starts both backends.
bool imgui_backend_init(SDL_Window* window, SDL_Renderer* renderer);
bool imgui_backend_process_event(const SDL_Event* event);
// Backend new-frame calls, then the library's NewFrame.
void imgui_backend_new_frame();
// The library's Render, then the renderer backend draws the draw data.
void imgui_backend_render(SDL_Renderer* renderer);
// Renderer backend, platform backend, then the context.
void imgui_backend_shutdown();
// True between init and shutdown.
bool imgui_backend_active();
// The GUI's text at `pixels` high: the bundled pixel font at 13 (or a whole
// multiple of it when the player has no TrueType font), the TrueType font at
// other sizes. Call between frames.
void imgui_backend_set_text_pixels(int pixels);
// Turns the library's gamepad navigation on or off.
void imgui_backend_set_gamepad_nav(bool enabled);
