// The two extra item button engines by name: quarnel_sword_test for Oracle
// of Seasons and quarnel_ages_test for Oracle of Ages, each one ExtraEngine
// over its game's table, and the hooks the core calls for both. The
// three hooks go into the core's table by extra_items_install_hooks.
#pragma once

#include <cstdint>

#include "platform/extra_items/extra_item_engine.h"

struct GBContext;

namespace quarnel_sword_test {
ExtraEngine& engine();
bool enabled_for(GBContext* ctx);
bool owned_item(GBContext* ctx, int id);
bool held_for(GBContext* ctx, int id);
bool can_start(GBContext* ctx, int id);
// Per-frame input step while enabled: the open game controller's X, Y and
// shoulder buttons (extra_items_sdl.cpp).
void input_step(GBContext* ctx);
// Resets the engine and binds it to `ctx`.
void reset(GBContext* ctx);
const ExtraButtonState* button_states();
bool usable_item(int id);
// The engine's own call of the item routine is running.
bool call_running(GBContext* ctx);
}  // namespace quarnel_sword_test

namespace quarnel_ages_test {
ExtraEngine& engine();
bool enabled_for(GBContext* ctx);
bool owned_item(GBContext* ctx, int id);
bool held_for(GBContext* ctx, int id);
bool can_start(GBContext* ctx, int id);
void input_step(GBContext* ctx);
void reset(GBContext* ctx);
const ExtraButtonState* button_states();
bool usable_item(int id);
bool call_running(GBContext* ctx);
}  // namespace quarnel_ages_test

// The core's extra-item hooks: the Ages engine is asked first, then the
// Seasons one; only the engine enabled for ctx and owned by it acts.
bool quarnel_independent_sword_enter(GBContext* ctx);
bool quarnel_independent_sword_read(GBContext* ctx, uint16_t address, uint8_t* value);
uint8_t quarnel_independent_sword_assignment(GBContext* ctx, uint16_t address, uint8_t value);

// Puts the three hooks into the core's table, keeping the other entries.
void extra_items_install_hooks();
