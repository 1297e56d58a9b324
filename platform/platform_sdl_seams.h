// Entry points the front end calls into the two extra-item-button engines.
// platform_sdl_seams.cpp holds their neutral versions: every engine stays off.
#pragma once

#include <SDL.h>

#include <cstddef>
#include <cstdint>

struct GBContext;

// --- Extra item buttons -----------------------------------------------------------------
// One binding record per extra button, in the order X, Y, left shoulder, right shoulder.
struct ExtraButtonState {
    uint8_t held, active, latched, item;
};

namespace quarnel_sword_test {
bool enabled_for(GBContext* ctx);
// Per-frame input step while enabled.
void input_step(GBContext* ctx);
// Resets the engine and binds it to `ctx`.
void reset(GBContext* ctx);
const ExtraButtonState* button_states();
bool usable_item(int id);
}  // namespace quarnel_sword_test

namespace quarnel_ages_test {
bool enabled_for(GBContext* ctx);
void input_step(GBContext* ctx);
void reset(GBContext* ctx);
const ExtraButtonState* button_states();
bool usable_item(int id);
}  // namespace quarnel_ages_test
