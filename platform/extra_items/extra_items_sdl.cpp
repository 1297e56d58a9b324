// The controller side of the extra item buttons: the game controller's X, Y
// and shoulder buttons, window focus and the GUI feed each engine's input step.
#include <SDL.h>

#include "platform/extra_items/extra_item_settings.h"
#include "platform/extra_items/extra_items.h"
#include "platform/sdl/platform_sdl_internal.h"

namespace {

constexpr SDL_GameControllerButton EXTRA_PAD_BUTTONS[EXTRA_BUTTON_COUNT] = {
    SDL_CONTROLLER_BUTTON_X, SDL_CONTROLLER_BUTTON_Y, SDL_CONTROLLER_BUTTON_LEFTSHOULDER,
    SDL_CONTROLLER_BUTTON_RIGHTSHOULDER};

ExtraPadInput read_pad() {
    ExtraPadInput pad{};
    pad.connected = g_gamepad != nullptr;
    pad.allowed = g_window_focused && !menu_gui_is_active();
    for (int b = 0; pad.connected && b < EXTRA_BUTTON_COUNT; ++b)
        pad.down[b] = SDL_GameControllerGetButton(g_gamepad, EXTRA_PAD_BUTTONS[b]) != 0;
    return pad;
}

}  // namespace

void quarnel_sword_test::input_step(GBContext* ctx) { extra_engine_step(engine(), ctx, read_pad()); }
void quarnel_ages_test::input_step(GBContext* ctx) { extra_engine_step(engine(), ctx, read_pad()); }
