// The Seasons and Ages engines and the hooks the core calls for both.
#include "platform/extra_items/extra_items.h"

#include "core/game_hooks.h"

namespace {

// Each engine starts with only its game's table set; its other fields are empty, null, false or
// zero until the reset below.
ExtraEngine g_sword_engine = {&SEASONS_EXTRA, {}, {}, nullptr, false, 0, 0, 0, false, 0};
ExtraEngine g_ages_engine = {&AGES_EXTRA, {}, {}, nullptr, false, 0, 0, 0, false, 0};

// Both engines start reset, with their input tables filled in.
const bool g_engines_ready = [] {
    // A null context resets without binding a machine. This runs during static initialisation,
    // after both engines, which are defined earlier in this file.
    extra_engine_reset(g_sword_engine, nullptr);
    extra_engine_reset(g_ages_engine, nullptr);
    return true;
}();

}  // namespace

namespace quarnel_sword_test {
// The test namespaces only forward to the shared engine functions, passing the Seasons engine or
// its table; the Ages block mirrors them.
ExtraEngine& engine() { return g_sword_engine; }
bool enabled_for(GBContext* ctx) { return extra_engine_enabled_for(g_sword_engine, ctx); }
// Owned and usable checks take the game's table rather than the engine, so they do not depend on
// the engine's state.
bool owned_item(GBContext* ctx, int id) { return extra_owned(ctx, SEASONS_EXTRA, id); }
bool held_for(GBContext* ctx, int id) { return extra_engine_held_for(g_sword_engine, ctx, id); }
bool can_start(GBContext* ctx, int id) { return extra_engine_can_start(g_sword_engine, ctx, id); }
void reset(GBContext* ctx) { extra_engine_reset(g_sword_engine, ctx); }
const ExtraButtonState* button_states() { return g_sword_engine.bindings; }
bool usable_item(int id) { return extra_usable(SEASONS_EXTRA, id); }
bool call_running(GBContext* ctx) { return extra_engine_call_running(g_sword_engine, ctx); }
}  // namespace quarnel_sword_test

namespace quarnel_ages_test {
ExtraEngine& engine() { return g_ages_engine; }
bool enabled_for(GBContext* ctx) { return extra_engine_enabled_for(g_ages_engine, ctx); }
bool owned_item(GBContext* ctx, int id) { return extra_owned(ctx, AGES_EXTRA, id); }
bool held_for(GBContext* ctx, int id) { return extra_engine_held_for(g_ages_engine, ctx, id); }
bool can_start(GBContext* ctx, int id) { return extra_engine_can_start(g_ages_engine, ctx, id); }
void reset(GBContext* ctx) { extra_engine_reset(g_ages_engine, ctx); }
const ExtraButtonState* button_states() { return g_ages_engine.bindings; }
bool usable_item(int id) { return extra_usable(AGES_EXTRA, id); }
bool call_running(GBContext* ctx) { return extra_engine_call_running(g_ages_engine, ctx); }
}  // namespace quarnel_ages_test

bool quarnel_independent_sword_enter(GBContext* ctx) {
    // The || stops at the first engine that returns true, so the Seasons engine is asked only when
    // the Ages one declines.
    return extra_engine_enter(g_ages_engine, ctx) || extra_engine_enter(g_sword_engine, ctx);
}

bool quarnel_independent_sword_read(GBContext* ctx, uint16_t address, uint8_t* value) {
    return extra_engine_read(g_ages_engine, ctx, address, value) ||
           extra_engine_read(g_sword_engine, ctx, address, value);
}

uint8_t quarnel_independent_sword_assignment(GBContext* ctx, uint16_t address, uint8_t value) {
    // The write hook returns the byte to store rather than a handled flag, so enabled_for picks
    // the engine; otherwise the Seasons engine's result is returned, whether or not it is enabled.
    if (extra_engine_enabled_for(g_ages_engine, ctx)) return extra_engine_write(g_ages_engine, ctx, address, value);
    return extra_engine_write(g_sword_engine, ctx, address, value);
}

void extra_items_install_hooks() {
    // Starting from a copy of the current table replaces only the three extra-item entries.
    GBGameHooks hooks = g_game_hooks;
    hooks.independent_sword_enter = quarnel_independent_sword_enter;
    hooks.independent_sword_read = quarnel_independent_sword_read;
    hooks.independent_sword_assignment = quarnel_independent_sword_assignment;
    gb_set_game_hooks(&hooks);
}
